#include "reports/language/kivvornkeyargs.h"
#include "reports/language/kivvornkeys.h"

#include <gtest/gtest.h>
#include <string>

using namespace kiv;

namespace {

// Key text is code page 1251: the cases are written as text and converted as the engine's
// reader would.
AnsiString ansi(std::u16string_view text)
{
    return toAnsi(QStringView(text.data(), qsizetype(text.size())));
}

struct IntCase
{
    const char *name;
    int row;
    int position;
    std::u16string_view word;
    int expected;
};

TEST(VornKeyArgs, ValueIndex)
{
    const IntCase cases[] = {
        {"TOTAL, any case", keyTotal, 1, u"sumvisible", 3},
        {"TOTAL, unknown word", keyTotal, 1, u"Total", 0},
        {"TOTAL, last entry", keyTotal, 1, u"CALCNOTSHOW", 12},
        {"TOTAL, Russian caption", keyTotal, 1, u"СуммаВидимых", 3},
        {"MIN, unknown word", keyMin, 0, u"x", -4},
        {"MIN, SubRows", keyMin, 0, u"subrows", 1},
        {"GROUPBY.MAX argument 1", parGroupByMax, 0, u"Rows", 0},
        {"GROUPBY.MAX argument 3", parGroupByMax, 2, u"del", 3},
        {"GROUPBY.MAX argument 3, empty", parGroupByMax, 2, u"", 0},
        {"GROUPBY's MIN through its reference", parGroupByMin, 0, u"SubRows", 1},
        {"?.SHOW.KIND", parrShowKind, 0, u"okandexit", 5},
        {"?.SHOW.KIND, caption with Latin letters", parrShowKind, 0, u"OK_и_Выход", 5},
        {"COLSIF argument 2", keyColsIf, 1, u"AllZero", 3},
        {"COLSIF argument 3", keyColsIf, 2, u"Show", 4},
        {"REC argument 2", keyRec, 1, u"FIRST", 2},
        {"EQUALHIDE", parEqualHide, 0, u"all", 2},
        {"COLSIF argument 3, a caption", keyColsIf, 2, u"Скрыть", 1},
        {"a Cyrillic caption is not case-folded", keyTotal, 1, u"СУММА", 0},
        {"a row without lists", keyDB, 0, u"x", -1},
        {"an argument without a list", keyTotal, 0, u"Sum", -1},
        {"a position beyond the count", keyTotal, 2, u"Sum", -1},
        {"a negative position", keyTotal, -1, u"Sum", -1},
        {"a row outside the table", kKeyCount, 0, u"Sum", -1},
        {"a negative row", -1, 0, u"Sum", -1},
    };
    for (const IntCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyArgValueIndex(c.row, c.position, ansi(c.word)), c.expected);
    }
}

TEST(VornKeyArgs, ValueFlag)
{
    static_assert(&KeyArgValueIndex2 == &KeyArgValueFlag);
    const IntCase cases[] = {
        {"ROWSPAN.INCLUDE, unknown: the entry at the default", parRowSpanInclude, 0, u"x", 0},
        {"ROWSPAN.INCLUDE, the empty word", parRowSpanInclude, 0, u"", 0},
        {"ROWSPAN.INCLUDE, NULL", parRowSpanInclude, 0, u"NULL", 1},
        {"ROWSPAN.INCLUDE, caption", parRowSpanInclude, 0, u"ВключатьНулЗначение", 1},
        {"BREAKPAGE", keyBreakPage, 0, u"maybenext", 1},
        {"BREAKPAGE, empty", keyBreakPage, 0, u"", 0},
        {"BREAKPAGE, unknown", keyBreakPage, 0, u"later", 0},
        {"MASKCOLS argument 2, off", keyMaskCols, 1, u"off", 0},
        {"MASKCOLS argument 2, yes", keyMaskCols, 1, u"YES", 1},
        {"MASKCOLS argument 2, unknown: On at position 0", keyMaskCols, 1, u"maybe", 1},
        {"HORIZONTAL.ORDER, desc", parCrossOrder, 0, u"Desc", 0},
        {"HORIZONTAL.ORDER, unknown: Asc at position 0", parCrossOrder, 0, u"up", 1},
        {"CROSS reaches ORDER through its reference", FindKey("ORDER", keyCross), 0, u"asc", 1},
        {"AUTOWIDTH.STYLE, unknown", parAutoWidthStyle, 0, u"x", 0},
        {"AUTOWIDTH.STYLE", parAutoWidthStyle, 0, u"changemaskspan", 1},
        {"TEST.MODE", parTestMode, 0, u"Hidden", 1},
        {"TEST.MODE, empty", parTestMode, 0, u"", 0},
        {"GROUPBY.CONTINUE", parGroupByContinue, 0, u"nextpart", 1},
        {"HEAD.SHOWINGTOTAL, unknown: No at position 5", parHeadShowingTotal, 0, u"x", 0},
        {"HEAD.SHOWINGTOTAL, on", parHeadShowingTotal, 0, u"on", 1},
        {"a row without lists", keyDB, 0, u"NULL", 0},
        {"a row outside the table", -3, 0, u"NULL", 0},
        {"an index list's default outside the list", keyMin, 0, u"x", 0},
    };
    for (const IntCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(int(KeyArgValueFlag(c.row, c.position, ansi(c.word))), c.expected);
    }
}

TEST(VornKeyArgs, ValueOrInt)
{
    const IntCase cases[] = {
        {"a word of the list", keyREPDEL, 0, u"all", -2},
        {"another word", keyREPDEL, 0, u"ALLBEFORE", -3},
        {"a caption", keyREPDEL, 0, u"Текущий", -1},
        {"a number", keyREPDEL, 0, u"5", 5},
        {"a negative number", keyREPDEL, 0, u"-7", -7},
        {"a number with its sign", keyREPDEL, 0, u"+7", 7},
        {"the largest", keyREPDEL, 0, u"2147483647", 2147483647},
        {"the smallest", keyREPDEL, 0, u"-2147483648", -2147483647 - 1},
        {"beyond 32 bits", keyREPDEL, 0, u"2147483648", -4},
        {"far beyond 32 bits", keyREPDEL, 0, u"99999999999999999999", -4},
        {"below 32 bits", keyREPDEL, 0, u"-2147483649", -4},
        {"a word", keyREPDEL, 0, u"five", -4},
        {"the empty word", keyREPDEL, 0, u"", -4},
        {"a blank before", keyREPDEL, 0, u" 5", -4},
        {"letters after", keyREPDEL, 0, u"5x", -4},
        {"two signs", keyREPDEL, 0, u"+-5", -4},
        {"a sign alone", keyREPDEL, 0, u"-", -4},
        {"hexadecimal", keyREPDEL, 0, u"$10", -4},
        {"a row without lists, a number", keyDB, 0, u"12", 12},
        {"a row without lists, a word", keyDB, 0, u"all", 0},
    };
    for (const IntCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyArgValueOrInt(c.row, c.position, ansi(c.word)), c.expected);
    }
}

TEST(VornKeyArgs, ValuePrefix)
{
    static_assert(&KeyArgPrefixValue == &KeyArgValuePrefix);
    struct Case
    {
        const char *name;
        int row;
        int position;
        std::u16string_view word;
        int expected;
        std::u16string_view rest;
    };
    const Case cases[] = {
        {"BREAK 2, whole word", keyBreak, 1, u"Sheet", 2, u""},
        {"BREAK 2, prefix", keyBreak, 1, u"Sheet:Итоги", 2, u"Итоги"},
        {"BREAK 2, prefix in another case", keyBreak, 1, u"SHEET:x", 2, u"x"},
        {"BREAK 2, prefix and nothing after", keyBreak, 1, u"sheet:", 2, u""},
        {"BREAK 2, no match", keyBreak, 1, u"sheetx", 0, u"sheetx"},
        {"BREAK 2, page", keyBreak, 1, u"page", 1, u""},
        {"BREAK 2, file", keyBreak, 1, u"File", 3, u""},
        {"BREAK 2, the prefix caption", keyBreak, 1, u"Именованный-Excel-ЛистИтоги", 2, u"Итоги"},
        {"BREAK 2, the whole-word caption", keyBreak, 1, u"Excel-Лист", 2, u""},
        {"BREAK 1, prefix", keyBreak, 0, u"AfterAll5", 1, u"5"},
        {"BREAK 1, none", keyBreak, 0, u"none", 0, u""},
        {"BREAK 1 through GROUPBY's reference", parGroupByBreak, 0, u"afterall", 1, u""},
        {"HORIZONTAL.ELSE", parELSE, 0, u"autocross", 1, u""},
        {"HORIZONTAL.ELSE, prefix", parELSE, 0, u"AllInOne:Всего", 2, u"Всего"},
        {"HORIZONTAL.ELSE, no match", parELSE, 0, u"x", 2, u"x"},
        {"a row without lists", keyDB, 0, u"Sheet:x", 0, u"Sheet:x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AnsiString rest = "left over";
        EXPECT_EQ(KeyArgValuePrefix(c.row, c.position, ansi(c.word), rest), c.expected);
        EXPECT_EQ(rest, ansi(c.rest));
    }
}

TEST(VornKeyArgs, ValueSet)
{
    struct Case
    {
        const char *name;
        int row;
        std::u16string_view text;
        std::vector<int> positions;
        bool all;
    };
    const Case cases[] = {
        {"two options", parOptionsProtect, u"Contents,AllowSort", {0, 16}, true},
        {"items are not trimmed", parOptionsProtect, u"Contents, AllowSort", {0}, false},
        {"the empty text is one empty item", parOptionsProtect, u"", {}, false},
        {"a trailing comma is an empty item", parOptionsProtect, u"Windows,", {5}, false},
        {"an unknown item", parOptionsProtect, u"windows,x,allowscenarios", {5, 20}, false},
        {"an item twice", parOptionsProtect, u"contents,CONTENTS", {0}, true},
        {"AUTOWIDTH.EXCLUDE", parAutoWidthExclude, u"Head,Total", {0, 1}, true},
        {"AUTOWIDTH.EXCLUDE, a caption", parAutoWidthExclude, u"Итоги", {1}, true},
        {"a row without lists", keyDB, u"Head", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TKeyArgSet set;
        set.set(200);
        EXPECT_EQ(KeyArgValueSet(c.row, 0, ansi(c.text), set), c.all);
        TKeyArgSet expected;
        for (const int position : c.positions)
            expected.set(std::size_t(position));
        EXPECT_EQ(set, expected);
    }
}

TEST(VornKeyArgs, OnOffWord)
{
    const std::pair<std::u16string_view, int> cases[] = {
        {u"YES", 1},
        {u"on", 1},
        {u"True", 1},
        {u"off", 0},
        {u"FALSE", 0},
        {u"nO", 0},
        {u"Да", 1},
        {u"Нет", 0},
        {u"1", 7},
        {u"", 7},
        {u"yes ", 7},
    };
    for (const auto &[word, expected] : cases) {
        SCOPED_TRACE(ansi(word));
        EXPECT_EQ(ParseOnOffWord(ansi(word), 7), expected);
    }
}

TEST(VornKeyArgs, ListsAttachedWhereTheKeysReadThem)
{
    struct Case
    {
        int row;
        int position;
        const TKeyArgList *list;
    };
    const Case cases[] = {
        {parHeadShowing, 0, &kBooleanWords},
        {parShowingGroup, 0, &kBooleanWords},
        {parTailShowing, 0, &kBooleanWords},
        {parInterfaceRepShowing, 0, &kBooleanWords},
        {keyMaskCols, 1, &kBooleanWords},
        {keyMaskCols, 0, nullptr},
        {parHeadShowingTotal, 0, &kBooleanWordsDefault5},
        {parTailShowingHead, 0, &kBooleanWordsDefault5},
        {keyRec, 1, &kRecMoves},
        {keyREPDEL, 0, &kRepDelKinds},
        {parCrossOrder, 0, &kCrossOrders},
        {parELSE, 0, &kCrossElse},
        {parEqualHide, 0, &kEqualHideKinds},
        {parAutoWidthExclude, 0, &kAutoWidthParts},
        {parAutoWidthStyle, 0, &kAutoWidthStyles},
        {parRowSpanInclude, 0, &kRowSpanInclude},
        {keyTotal, 1, &kTotalKinds},
        {keyTotal, 0, nullptr},
        {keyColsIf, 0, nullptr},
        {keyColsIf, 1, &kColsIfConditions},
        {keyColsIf, 2, &kColsIfActions},
        {parOptionsProtect, 0, &kProtectOptions},
        {keyBreak, 0, &kBreakWhen},
        {keyBreak, 1, &kBreakKinds},
        {keyBreakPage, 0, &kBreakPageNext},
        {keyMin, 0, &kMinUnits},
        {keyMin, 1, nullptr},
        {parGroupByMax, 0, &kMinUnits},
        {parGroupByMax, 1, nullptr},
        {parGroupByMax, 2, &kMaxActions},
        {parGroupByContinue, 0, &kContinueParts},
        {parrShowKind, 0, &kShowKinds},
        {parTestMode, 0, &kTestModes},
        {keyTotalLevel, 1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(KeyMemberName(c.row)) + " " + std::to_string(c.position));
        EXPECT_EQ(KeyArgList(c.row, c.position), c.list);
    }
}

TEST(VornKeyArgs, ListLayouts)
{
    const TKeyArgList *indexLists[]
        = {&kRecMoves, &kEqualHideKinds, &kAutoWidthParts, &kTotalKinds, &kColsIfConditions,
            &kColsIfActions, &kProtectOptions, &kMinUnits, &kMaxActions, &kShowKinds};
    for (const TKeyArgList *list : indexLists) {
        EXPECT_EQ(list->Kind, TKeyArgListKind::Index);
        for (std::size_t i = 0; i < list->Entries.size(); ++i) {
            EXPECT_EQ(list->Entries[i].Value, int(i)) << list->Entries[i].Name;
            EXPECT_FALSE(list->Entries[i].Prefix);
        }
    }
    EXPECT_EQ(kBooleanWords.Entries.data(), kBooleanWordsDefault5.Entries.data());
    EXPECT_EQ(kBooleanWords.Default, 0);
    EXPECT_EQ(kBooleanWordsDefault5.Default, 5);
    EXPECT_EQ(kProtectOptions.Entries.size(), 21u);
    EXPECT_EQ(kTotalKinds.Entries.size(), 13u);
    for (const TKeyArgList *list : {&kBreakWhen, &kBreakKinds, &kCrossElse})
        EXPECT_EQ(list->Kind, TKeyArgListKind::Prefix);
}

} // namespace
