/*
 * Checks how the text written as an argument of a report key becomes a number, a flag, a set, or a
 * value with a remainder. The lookup tests run tables of words through one function each, mostly
 * together with a key row and an argument position, after ansi has converted the word to the
 * engine's code page. The remaining tests look at the value lists behind those results: which row
 * and position each one hangs on, what entries it holds and how they are laid out. The tests share
 * no changing state, so they can run in any order.
 */
#include "reports/language/kivvornkeyargs.h"
#include "reports/language/kivvornkeys.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace kiv;

namespace {

// Key text is code page 1251: the cases are written as text and converted as the engine's
// reader would.
AnsiString ansi(std::u16string_view text)
{
    return toAnsi(QStringView(text.data(), qsizetype(text.size())));
}

// One case for the three tests whose function gives a single number. The word is held as UTF-16 so
// that Russian captions can be written as they are; ansi converts it only at the call.
struct IntCase
{
    const char *name;
    int row;
    // Counted from 0, while the case names count arguments from 1: "COLSIF argument 2" has
    // position 1.
    int position;
    std::u16string_view word;
    int expected;
};

// A word matches an entry by its name or its caption, and the entry's value comes back. Without a
// match the list's default is returned as it stands, and where no list is attached the result is
// -1. TOTAL's default is 0, the same number as its entry None, so that result alone does not tell
// an unknown word from a written None; MIN's default of -4 lies outside its values and does.
TEST(VornKeyArgs, ValueIndex)
{
    // Latin letters are compared without regard to case, Cyrillic ones exactly. "OK_и_Выход"
    // therefore reaches the caption Ok_и_Выход and gives 5, while "СУММА" misses Сумма and falls
    // back to 0. The last cases use rows and positions outside the table, which must give -1 just
    // like a missing list.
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
        // Puts the case name into the failure message, since the expectation's source line is the
        // same for the whole table.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyArgValueIndex(c.row, c.position, ansi(c.word)), c.expected);
    }
}

// For an unknown word the default is taken as a position in the entries, and the value of the
// entry there is the result. ROWSPAN.INCLUDE has default 1 and its second entry has value 0, so
// "x" gives 0; MASKCOLS has default 0 and its first entry is On, so "maybe" gives 1. Reordering
// the entries of such a list therefore changes what an unknown word means.
TEST(VornKeyArgs, ValueFlag)
{
    // Both names must denote one function; the cases below then hold for either name without being
    // run twice.
    static_assert(&KeyArgValueIndex2 == &KeyArgValueFlag);
    // The default of MIN's list, -4, is no position among its two entries, so an unknown word
    // there gives 0, as does a row without lists.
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

// A text that is no word of the list may still be a decimal number with an optional sign. The
// number has to fill the whole text and fit 32 bits: "2147483647" is accepted, while "2147483648"
// gives REPDEL's default of -4 instead of wrapping round. With no list attached numbers still
// work, and a text that is not a number gives 0, not the -1 of KeyArgValueIndex.
TEST(VornKeyArgs, ValueOrInt)
{
    // The lowest int is spelled -2147483647 - 1 because the literal 2147483648 does not fit in an
    // int, and the minus sign is applied only afterwards.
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

// An entry marked as prefix needs to match only the start of the word, and what follows goes to
// rest; an unmarked entry must match the whole word. So "Sheet:Итоги" gives 2 with Итоги left
// over, while "sheetx" matches neither Sheet nor Sheet: and gives the default 0 with the whole
// word in rest.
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
    // The prefix name Sheet: ends in a colon but its caption does not, so after the caption the
    // remainder follows directly. For HORIZONTAL.ELSE the default 2 is also the value of
    // AllInOne:, so the bare word "x" gives the same pair as "AllInOne:x" would: 2 and "x".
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
        // Filled beforehand so that a path which leaves the output untouched is caught, above all
        // a whole-word match, which has to clear it.
        AnsiString rest = "left over";
        EXPECT_EQ(KeyArgValuePrefix(c.row, c.position, ansi(c.word), rest), c.expected);
        EXPECT_EQ(rest, ansi(c.rest));
    }
}

// The text is split at commas and each item is looked up by itself; a known item sets the bit
// numbered by its value. The result is true only if every item was known, yet the bits of the
// known ones stay set: "windows,x,allowscenarios" gives false together with bits 5 and 20.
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
    // Blanks belong to the item, so " AllowSort" after a comma is unknown. An empty item is
    // unknown too, which makes the empty text and a trailing comma give false. Naming an item
    // twice is accepted, as its bit is simply set again.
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
        // Bit 200 lies beyond the values of the lists tested here, whose highest is 20. It must be
        // gone afterwards, also for a row without lists, so the function has to replace the set
        // and not add to it.
        set.set(200);
        EXPECT_EQ(KeyArgValueSet(c.row, 0, ansi(c.text), set), c.all);
        TKeyArgSet expected;
        for (const int position : c.positions)
            expected.set(std::size_t(position));
        EXPECT_EQ(set, expected);
    }
}

// The second argument is what comes back for a text that is none of the words. Using 7 keeps that
// fallback apart from the 0 and 1 of real words, so "1", the empty text and "yes " with its
// trailing blank are seen to be rejected and not read as on or off.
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

// Compares addresses, not contents: the two Boolean lists hold the same entries and differ in
// their default, so the address shows at once that a row got the right one. The null cases fix
// that an argument without a list stays so, for example COLSIF's first, although its second and
// third have one each.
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

// Every value list entry by entry as its definition gives it: the key arguments it serves, its
// layout and default, and per entry the value, prefix mark, word, Russian caption and, where the
// definition gives one, the description.
TEST(VornKeyArgs, EveryListAsDefined)
{
    using Kind = TKeyArgListKind;
    struct Entry
    {
        int value;
        bool prefix;
        const char *name;
        std::u16string_view caption;
        const char16_t *help = nullptr; // not given by the definition: not compared
    };
    struct Case
    {
        const char *name;
        // Arguments that share one list are named together, and the whole comparison is made for
        // each. Reference rows can stand here too, as GROUPBY's BREAK and MIN do.
        std::vector<std::pair<int, int>> arguments; // key row, position from 0
        Kind kind;
        // What this number means depends on the function that reads the list: KeyArgValueIndex
        // returns it as the result, KeyArgValueFlag uses it as a position in the entries. The 1 of
        // ROWSPAN.INCLUDE therefore stands for its second entry, whose value is 0.
        int defaultValue;
        std::vector<Entry> entries;
    };
    // The Boolean words, in both copies.
    const std::vector<Entry> booleanWords = {
        {1, false, "On", u"Да"},
        {1, false, "True", u"Да"},
        {1, false, "Yes", u"Да"},
        {0, false, "Off", u"Нет"},
        {0, false, "False", u"Нет"},
        {0, false, "No", u"Нет"},
    };
    const Case cases[] = {
        {"Boolean words",
            {{parHeadShowing, 0}, {parTailShowing, 0}, {parInterfaceRepShowing, 0},
                {parShowingGroup, 0}, {keyMaskCols, 1}},
            Kind::Value, 0, booleanWords},
        {"Boolean words, default 5", {{parHeadShowingTotal, 0}, {parTailShowingHead, 0}},
            Kind::Value, 5, booleanWords},
        {"REC argument 2", {{keyRec, 1}}, Kind::Index, 0,
            {
                {0, false, "None", u"(НичегоНеДелать)"},
                {1, false, "Next", u"СледующаяЗапись"},
                {2, false, "First", u"ПерваяЗапись"},
            }},
        {"REPDEL argument 1", {{keyREPDEL, 0}}, Kind::Value, -4,
            {
                {-1, false, "Current", u"Текущий"},
                {-2, false, "All", u"Все"},
                {-3, false, "AllBefore", u"ВсеПредыдущие"},
            }},
        {"HORIZONTAL.ORDER", {{parCrossOrder, 0}}, Kind::Value, 0,
            {
                {1, false, "Asc", u"ПоВозрастанию"},
                {0, false, "Desc", u"ПоУбыванию"},
            }},
        {"HORIZONTAL.ELSE", {{parELSE, 0}}, Kind::Prefix, 2,
            {
                {1, false, "AutoCross", u"АвтоКросс"},
                {2, true, "AllInOne:", u"ВсеВОдном"},
            }},
        {"PACKVAR.EQUALHIDE", {{parEqualHide, 0}}, Kind::Index, 0,
            {
                {0, false, "None", u"(НеЗадано)"},
                {1, false, "Near", u"РядомСтоящие"},
                {2, false, "All", u"ВсеОдинаковые"},
            }},
        {"AUTOWIDTH.EXCLUDE", {{parAutoWidthExclude, 0}}, Kind::Index, 0,
            {
                {0, false, "Head", u"Шапка"},
                {1, false, "Total", u"Итоги"},
            }},
        {"AUTOWIDTH.STYLE", {{parAutoWidthStyle, 0}}, Kind::Value, 1,
            {
                {1, false, "ChangeMaskSpan", u"ИзменениеКоличестваКолонок"},
                {0, false, "ChangeWidth", u"ИзменениеШирины"},
            }},
        {"ROWSPAN.INCLUDE", {{parRowSpanInclude, 0}}, Kind::Value, 1,
            {
                {1, false, "Null", u"ВключатьНулЗначение"},
                {0, false, "", u"НеВключатьНулЗначение"},
            }},
        {"TOTAL argument 2", {{keyTotal, 1}}, Kind::Index, 0,
            {
                {0, false, "None", u"БезИтогов"},
                {1, false, "Sum", u"Сумма"},
                {2, false, "SumExist", u"СуммаСуществующих"},
                {3, false, "SumVisible", u"СуммаВидимых"},
                {4, false, "Average", u"Среднее"},
                {5, false, "AverageExist", u"СреднееПоСуществующим"},
                {6, false, "AverageNotNull", u"СреднееНеПустое"},
                {7, false, "AverageNotZero", u"СреднееНеНулевое"},
                {8, false, "Count", u"Количество"},
                {9, false, "CountExist", u"КоличествоСуществующих"},
                {10, false, "CountNotNull", u"КоличествоНеПустых"},
                {11, false, "CountNotZero", u"КоличествоНеНулевых"},
                {12, false, "CalcNotShow", u"ПодсчитыватьНеПечатать"},
            }},
        {"COLSIF argument 2", {{keyColsIf, 1}}, Kind::Index, 0,
            {
                {0, false, "None", u"(НеЗадано)", u"Условие не задано, скрытие не применяется"},
                {1, false, "AllNotExist", u"ВсеНесуществующие",
                    u"Если в данную колонку не попало ни одно значение"},
                {2, false, "AllNull", u"ВсеПустые"},
                {3, false, "AllZero", u"ВсеНулевые"},
            }},
        {"COLSIF argument 3", {{keyColsIf, 2}}, Kind::Index, 0,
            {
                {0, false, "None", u"(НеЗадано)"},
                {1, false, "Hide", u"Скрыть"},
                {2, false, "DelIfCantHide", u"УдалитьИлиСкрыть"},
                {3, false, "Del", u"Удалить"},
                {4, false, "Show", u"Показать"},
            }},
        {"OPTIONS.PROTECT", {{parOptionsProtect, 0}}, Kind::Index, 0,
            {
                {0, false, "Contents", u"Содержимое"},
                {1, false, "ReadOnly", u"ТолькоДляЧтения"},
                {2, false, "Remarks", u"Примечание"},
                {3, false, "ChangeStyles", u"ИзменениеСтилей"},
                {4, false, "Structure", u"Структура"},
                {5, false, "Windows", u"Окна"},
                {6, false, "SelectUnlock", u"ВыделениеЗаблокированных"},
                {7, false, "NoSelection", u"ВыделениеВсех"},
                {8, false, "AllowFormatCells", u"РазрФорматирЯчеек"},
                {9, false, "AllowSizeCols", u"РазрФорматирКолонок"},
                {10, false, "AllowSizeRows", u"РазрФорматирРядов"},
                {11, false, "AllowInsertCols", u"РазрВставкаКолонок"},
                {12, false, "AllowInsertRows", u"РазрВставкаРядов"},
                {13, false, "AllowInsertHyperlinks", u"РазрВставкаСсылок"},
                {14, false, "AllowDeleteCols", u"РазрУдалениеКолонок"},
                {15, false, "AllowDeleteRows", u"РазрУдалениеРядов"},
                {16, false, "AllowSort", u"РазрСортировка"},
                {17, false, "AllowFilter", u"РазрФильтрация"},
                {18, false, "AllowUsePivotTables", u"РазрСводнаяТаблица"},
                {19, false, "AllowObjects", u"РазрИзменениеОбъектов"},
                {20, false, "AllowScenarios", u"РазрИзменениеСценариев"},
            }},
        {"BREAK argument 1", {{keyBreak, 0}, {parGroupByBreak, 0}}, Kind::Prefix, 0,
            {
                {0, false, "None", u"(НеЗадано)"},
                {1, true, "AfterAll", u"ПослеВсейГруппы"},
            }},
        {"BREAK argument 2", {{keyBreak, 1}}, Kind::Prefix, 0,
            {
                {0, false, "None", u"(НеЗадано)"},
                {1, false, "Page", u"Страница"},
                {2, false, "Sheet", u"Excel-Лист"},
                {2, true, "Sheet:", u"Именованный-Excel-Лист"},
                {3, false, "File", u"Отчет"},
            }},
        {"BREAKPAGE", {{keyBreakPage, 0}}, Kind::Value, 1,
            {
                {1, false, "MayBeNext", u"МожетБытьДалее"},
                {0, false, "", u"ДалееНеБудет"},
            }},
        {"MIN argument 1, GROUPBY.MAX argument 1",
            {{keyMin, 0}, {parGroupByMax, 0}, {parGroupByMin, 0}}, Kind::Index, -4,
            {
                {0, false, "Rows", u"Рядов"},
                {1, false, "SubRows", u"СубРядов"},
            }},
        {"GROUPBY.MAX argument 3", {{parGroupByMax, 2}}, Kind::Index, 0,
            {
                {0, false, "NewGroup", u"НоваяГруппа"},
                {1, false, "Hide", u"Скрыть"},
                {2, false, "DelIfCantHide", u"УдалитьИлиСкрыть"},
                {3, false, "Del", u"Удалить"},
                {4, false, "Show", u"Показать"},
            }},
        {"GROUPBY.CONTINUE", {{parGroupByContinue, 0}}, Kind::Value, 1,
            {
                {1, false, "NextPart", u"СледующаяЧастьОтчета"},
                {0, false, "", u"ЭтаЖеЧастьОтчета"},
            }},
        {"?.SHOW.KIND", {{parrShowKind, 0}}, Kind::Index, 0,
            {
                {0, false, "ShowModal", u"Обычный"},
                {1, false, "ShowAndGo", u"ПоказатьНеОстанавливаясь"},
                {2, false, "KeepAfterShow", u"ОставлятьПослеДалее"},
                {3, false, "OkAndBack", u"Ok_и_Назад"},
                {4, false, "OkAndForward", u"Ok_и_Далее"},
                {5, false, "OkAndExit", u"Ok_и_Выход"},
            }},
        {"TEST.MODE", {{parTestMode, 0}}, Kind::Value, 1,
            {
                {1, false, "Hidden", u"НеПоказыватьОкноОшибок"},
                {0, false, "", u"ПоказыватьОкноОшибок"},
            }},
    };
    for (const Case &c : cases) {
        for (const auto &[row, position] : c.arguments) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::string(KeyMemberName(row)) + " "
                + std::to_string(position));
            const TKeyArgList *list = KeyArgList(row, position);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->Kind, c.kind);
            EXPECT_EQ(list->Default, c.defaultValue);
            // The sizes have to agree before the loop, which indexes the actual entries by the
            // expected count. Like the null check above, a failure here ends the whole test, so
            // later lists are not compared.
            ASSERT_EQ(list->Entries.size(), c.entries.size());
            for (std::size_t i = 0; i < c.entries.size(); ++i) {
                const Entry &want = c.entries[i];
                const TKeyArgEntry &have = list->Entries[i];
                SCOPED_TRACE(want.name);
                EXPECT_EQ(have.Value, want.value);
                EXPECT_EQ(have.Prefix, want.prefix);
                EXPECT_EQ(have.Name, want.name);
                EXPECT_EQ(have.Caption, want.caption);
                if (want.help) {
                    EXPECT_EQ(have.Help, std::u16string_view(want.help));
                }
            }
        }
    }
}

// In an index list the value of an entry equals its position, so a new entry must go where its
// number falls: AllowSort has value 16 because it is the seventeenth entry. No entry of such a
// list may be a prefix, since KeyArgValueIndex has no way to hand a remainder back.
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
    // Both lists view one array, so a word added for one is added for the other. An insertion
    // before No would also shift what default 5 points at.
    EXPECT_EQ(kBooleanWords.Entries.data(), kBooleanWordsDefault5.Entries.data());
    EXPECT_EQ(kBooleanWords.Default, 0);
    EXPECT_EQ(kBooleanWordsDefault5.Default, 5);
    // An entry dropped from the end would leave the remaining positions in step and pass the loop
    // above; the fixed sizes catch it.
    EXPECT_EQ(kProtectOptions.Entries.size(), 21u);
    EXPECT_EQ(kTotalKinds.Entries.size(), 13u);
    // Prefix lists are kept out of the position check because their values need not follow the
    // order: File is the fifth entry of the BREAK kinds but has value 3.
    for (const TKeyArgList *list : {&kBreakWhen, &kBreakKinds, &kCrossElse})
        EXPECT_EQ(list->Kind, TKeyArgListKind::Prefix);
}

} // namespace
