/*
 * Holds the code words that key arguments accept and turns an argument's word into a number, a
 * position or a set of positions. A lookup first finds the list for the key row and argument
 * position, then searches its entries by name and by Russian caption. The lookups differ mainly in
 * what they do without a match: some return the list's default as it is, one treats it as an entry
 * position, and one tries to read the word as an integer first. The lists are constants, so the
 * lookups share no changing state.
 */
#include "reports/language/kivvornkeyargs.h"

#include "reports/language/kivvornkeys.h"
#include "reports/language/kivvornlib.h"

#include <charconv>

namespace kiv {

namespace {

using Kind = TKeyArgListKind;

// clang-format off
constexpr TKeyArgEntry kBooleanEntries[] = {
    {1, false, "On", u"Да", u""},
    {1, false, "True", u"Да", u""},
    {1, false, "Yes", u"Да", u""},
    {0, false, "Off", u"Нет", u""},
    {0, false, "False", u"Нет", u""},
    {0, false, "No", u"Нет", u""},
};
constexpr TKeyArgEntry kRecMoveEntries[] = {
    {0, false, "None", u"(НичегоНеДелать)", u""},
    {1, false, "Next", u"СледующаяЗапись", u""},
    {2, false, "First", u"ПерваяЗапись", u""},
};
// The values are negative and the list's default is -4, so a result of -4 is distinct from the
// values of all three words.
constexpr TKeyArgEntry kRepDelEntries[] = {
    {-1, false, "Current", u"Текущий", u""},
    {-2, false, "All", u"Все", u""},
    {-3, false, "AllBefore", u"ВсеПредыдущие", u""},
};
constexpr TKeyArgEntry kCrossOrderEntries[] = {
    {1, false, "Asc", u"ПоВозрастанию", u""},
    {0, false, "Desc", u"ПоУбыванию", u""},
};
// "AllInOne:Rest" gives value 2 and the remainder "Rest" through KeyArgValuePrefix. The plain word
// "Rest" gives the same pair, because the default is also 2 and an unmatched word is handed back
// whole.
constexpr TKeyArgEntry kCrossElseEntries[] = {
    {1, false, "AutoCross", u"АвтоКросс", u""},
    {2, true, "AllInOne:", u"ВсеВОдном", u""},
};
constexpr TKeyArgEntry kEqualHideEntries[] = {
    {0, false, "None", u"(НеЗадано)", u""},
    {1, false, "Near", u"РядомСтоящие", u""},
    {2, false, "All", u"ВсеОдинаковые", u""},
};
constexpr TKeyArgEntry kAutoWidthPartEntries[] = {
    {0, false, "Head", u"Шапка", u""},
    {1, false, "Total", u"Итоги", u""},
};
constexpr TKeyArgEntry kAutoWidthStyleEntries[] = {
    {1, false, "ChangeMaskSpan", u"ИзменениеКоличестваКолонок", u""},
    {0, false, "ChangeWidth", u"ИзменениеШирины", u""},
};
// An entry with an empty name matches only the empty argument by name, so leaving the argument
// empty is a choice of its own and not a failed lookup.
constexpr TKeyArgEntry kRowSpanIncludeEntries[] = {
    {1, false, "Null", u"ВключатьНулЗначение", u""},
    {0, false, "", u"НеВключатьНулЗначение", u""},
};
// In an index list the value has to equal the position, since KeyArgValueIndex returns the
// position and other lookups return the value. A new entry in the middle means renumbering those
// after it.
constexpr TKeyArgEntry kTotalKindEntries[] = {
    {0, false, "None", u"БезИтогов", u""},
    {1, false, "Sum", u"Сумма", u""},
    {2, false, "SumExist", u"СуммаСуществующих", u""},
    {3, false, "SumVisible", u"СуммаВидимых", u""},
    {4, false, "Average", u"Среднее", u""},
    {5, false, "AverageExist", u"СреднееПоСуществующим", u""},
    {6, false, "AverageNotNull", u"СреднееНеПустое", u""},
    {7, false, "AverageNotZero", u"СреднееНеНулевое", u""},
    {8, false, "Count", u"Количество", u""},
    {9, false, "CountExist", u"КоличествоСуществующих", u""},
    {10, false, "CountNotNull", u"КоличествоНеПустых", u""},
    {11, false, "CountNotZero", u"КоличествоНеНулевых", u""},
    {12, false, "CalcNotShow", u"ПодсчитыватьНеПечатать", u""},
};
constexpr TKeyArgEntry kColsIfConditionEntries[] = {
    {0, false, "None", u"(НеЗадано)", u"Условие не задано, скрытие не применяется"},
    {1, false, "AllNotExist", u"ВсеНесуществующие",
        u"Если в данную колонку не попало ни одно значение"},
    {2, false, "AllNull", u"ВсеПустые", u""},
    {3, false, "AllZero", u"ВсеНулевые", u""},
};
constexpr TKeyArgEntry kColsIfActionEntries[] = {
    {0, false, "None", u"(НеЗадано)", u""},
    {1, false, "Hide", u"Скрыть", u""},
    {2, false, "DelIfCantHide", u"УдалитьИлиСкрыть", u""},
    {3, false, "Del", u"Удалить", u""},
    {4, false, "Show", u"Показать", u""},
};
// KeyArgValueSet records positions, so the order of these entries decides which bit each option
// sets.
constexpr TKeyArgEntry kProtectOptionEntries[] = {
    {0, false, "Contents", u"Содержимое", u""},
    {1, false, "ReadOnly", u"ТолькоДляЧтения", u""},
    {2, false, "Remarks", u"Примечание", u""},
    {3, false, "ChangeStyles", u"ИзменениеСтилей", u""},
    {4, false, "Structure", u"Структура", u""},
    {5, false, "Windows", u"Окна", u""},
    {6, false, "SelectUnlock", u"ВыделениеЗаблокированных", u""},
    {7, false, "NoSelection", u"ВыделениеВсех", u""},
    {8, false, "AllowFormatCells", u"РазрФорматирЯчеек", u""},
    {9, false, "AllowSizeCols", u"РазрФорматирКолонок", u""},
    {10, false, "AllowSizeRows", u"РазрФорматирРядов", u""},
    {11, false, "AllowInsertCols", u"РазрВставкаКолонок", u""},
    {12, false, "AllowInsertRows", u"РазрВставкаРядов", u""},
    {13, false, "AllowInsertHyperlinks", u"РазрВставкаСсылок", u""},
    {14, false, "AllowDeleteCols", u"РазрУдалениеКолонок", u""},
    {15, false, "AllowDeleteRows", u"РазрУдалениеРядов", u""},
    {16, false, "AllowSort", u"РазрСортировка", u""},
    {17, false, "AllowFilter", u"РазрФильтрация", u""},
    {18, false, "AllowUsePivotTables", u"РазрСводнаяТаблица", u""},
    {19, false, "AllowObjects", u"РазрИзменениеОбъектов", u""},
    {20, false, "AllowScenarios", u"РазрИзменениеСценариев", u""},
};
// The prefix has no separator: "AfterAll" alone matches with an empty remainder, and "AfterAll2"
// leaves "2".
constexpr TKeyArgEntry kBreakWhenEntries[] = {
    {0, false, "None", u"(НеЗадано)", u""},
    {1, true, "AfterAll", u"ПослеВсейГруппы", u""},
};
// "Sheet" must be the whole word, while "Sheet:" takes a name after it: "Sheet:Totals" fails the
// first, matches the second and gives value 2 with "Totals". Because the two share a value, "File"
// stands at position 4 but has value 3, so position and value are not interchangeable here.
constexpr TKeyArgEntry kBreakKindEntries[] = {
    {0, false, "None", u"(НеЗадано)", u""},
    {1, false, "Page", u"Страница", u""},
    {2, false, "Sheet", u"Excel-Лист", u""},
    {2, true, "Sheet:", u"Именованный-Excel-Лист", u""},
    {3, false, "File", u"Отчет", u""},
};
constexpr TKeyArgEntry kBreakPageEntries[] = {
    {1, false, "MayBeNext", u"МожетБытьДалее", u""},
    {0, false, "", u"ДалееНеБудет", u""},
};
constexpr TKeyArgEntry kMinUnitEntries[] = {
    {0, false, "Rows", u"Рядов", u""},
    {1, false, "SubRows", u"СубРядов", u""},
};
constexpr TKeyArgEntry kMaxActionEntries[] = {
    {0, false, "NewGroup", u"НоваяГруппа", u""},
    {1, false, "Hide", u"Скрыть", u""},
    {2, false, "DelIfCantHide", u"УдалитьИлиСкрыть", u""},
    {3, false, "Del", u"Удалить", u""},
    {4, false, "Show", u"Показать", u""},
};
constexpr TKeyArgEntry kContinueEntries[] = {
    {1, false, "NextPart", u"СледующаяЧастьОтчета", u""},
    {0, false, "", u"ЭтаЖеЧастьОтчета", u""},
};
constexpr TKeyArgEntry kShowKindEntries[] = {
    {0, false, "ShowModal", u"Обычный", u""},
    {1, false, "ShowAndGo", u"ПоказатьНеОстанавливаясь", u""},
    {2, false, "KeepAfterShow", u"ОставлятьПослеДалее", u""},
    {3, false, "OkAndBack", u"Ok_и_Назад", u""},
    {4, false, "OkAndForward", u"Ok_и_Далее", u""},
    {5, false, "OkAndExit", u"Ok_и_Выход", u""},
};
constexpr TKeyArgEntry kTestModeEntries[] = {
    {1, false, "Hidden", u"НеПоказыватьОкноОшибок", u""},
    {0, false, "", u"ПоказыватьОкноОшибок", u""},
};
// clang-format on

// Which text of an entry a pass compares.
enum class Pass { Name, Caption };

// Whether the entry takes the word, and what follows its name when it is a prefix entry.
bool takes(const TKeyArgEntry &entry, Pass pass, std::string_view word, std::string_view *rest)
{
    // Declared outside the branch because name is only a view and must not outlive the bytes it
    // points to.
    AnsiString caption;
    std::string_view name = entry.Name;
    if (pass == Pass::Caption) {
        caption = toAnsi(QStringView(entry.Caption.data(), qsizetype(entry.Caption.size())));
        name = caption;
    }
    if (!entry.Prefix) {
        // A whole-word entry leaves nothing over, so the remainder is emptied here even if the
        // comparison then fails.
        if (rest)
            *rest = {};
        return SameTextNoCase(name, word);
    }
    if (!StartsWithNoCase(name, word))
        return false;
    if (rest)
        *rest = word.substr(name.size());
    return true;
}

// The position of the first entry taking the word (names before captions), or -1.
int findEntry(const TKeyArgList *list, std::string_view word, std::string_view *rest = nullptr)
{
    if (!list)
        return -1;
    // The passes form the outer loop so that a name in a late entry beats a caption in an earlier
    // one.
    for (const Pass pass : {Pass::Name, Pass::Caption}) {
        for (std::size_t i = 0; i < list->Entries.size(); ++i) {
            if (takes(list->Entries[i], pass, word, rest))
                return static_cast<int>(i);
        }
    }
    return -1;
}

// Lets lookups treat an absent list as one whose default is 0.
std::int32_t defaultOf(const TKeyArgList *list)
{
    return list ? list->Default : 0;
}

} // namespace

constinit const TKeyArgList kBooleanWords {Kind::Value, 0, kBooleanEntries};
// The default is read in two ways. KeyArgValueFlag takes 5 as a position, reaches "No" and returns
// 0, whereas KeyArgValueOrInt returns 5 itself. With kBooleanWords the default 0 leads
// KeyArgValueFlag to "On", which is 1.
constinit const TKeyArgList kBooleanWordsDefault5 {Kind::Value, 5, kBooleanEntries};
constinit const TKeyArgList kRecMoves {Kind::Index, 0, kRecMoveEntries};
constinit const TKeyArgList kRepDelKinds {Kind::Value, -4, kRepDelEntries};
constinit const TKeyArgList kCrossOrders {Kind::Value, 0, kCrossOrderEntries};
constinit const TKeyArgList kCrossElse {Kind::Prefix, 2, kCrossElseEntries};
constinit const TKeyArgList kEqualHideKinds {Kind::Index, 0, kEqualHideEntries};
constinit const TKeyArgList kAutoWidthParts {Kind::Index, 0, kAutoWidthPartEntries};
// As a position, the default 1 points to the second entry, whose value is 0; returned directly, it
// is 1. The other two-entry value lists with default 1 behave the same way.
constinit const TKeyArgList kAutoWidthStyles {Kind::Value, 1, kAutoWidthStyleEntries};
constinit const TKeyArgList kRowSpanInclude {Kind::Value, 1, kRowSpanIncludeEntries};
constinit const TKeyArgList kTotalKinds {Kind::Index, 0, kTotalKindEntries};
constinit const TKeyArgList kColsIfConditions {Kind::Index, 0, kColsIfConditionEntries};
constinit const TKeyArgList kColsIfActions {Kind::Index, 0, kColsIfActionEntries};
constinit const TKeyArgList kProtectOptions {Kind::Index, 0, kProtectOptionEntries};
constinit const TKeyArgList kBreakWhen {Kind::Prefix, 0, kBreakWhenEntries};
constinit const TKeyArgList kBreakKinds {Kind::Prefix, 0, kBreakKindEntries};
constinit const TKeyArgList kBreakPageNext {Kind::Value, 1, kBreakPageEntries};
// No entry stands at position -4, so KeyArgValueIndex returns -4 for an unknown word and
// KeyArgValueFlag returns 0.
constinit const TKeyArgList kMinUnits {Kind::Index, -4, kMinUnitEntries};
constinit const TKeyArgList kMaxActions {Kind::Index, 0, kMaxActionEntries};
constinit const TKeyArgList kContinueParts {Kind::Value, 1, kContinueEntries};
constinit const TKeyArgList kShowKinds {Kind::Index, 0, kShowKindEntries};
constinit const TKeyArgList kTestModes {Kind::Value, 1, kTestModeEntries};

const TKeyArgList *KeyArgList(int row, int position)
{
    const int key = ResolveKeyRow(row);
    // The count comes from the resolved row, since a reference row's own count is negative and
    // would reject every position.
    if (key < 0 || position < 0 || position >= kKeyDefs[key].ArgCount || !kKeyDefs[key].ArgDefs)
        return nullptr;
    const TPropKeyArg *arg = kKeyDefs[key].ArgDefs[position];
    return arg ? arg->Values : nullptr;
}

int KeyArgValueIndex(int row, int position, std::string_view word)
{
    const TKeyArgList *list = KeyArgList(row, position);
    if (!list)
        return -1;
    const int found = findEntry(list, word);
    // The default is returned unchecked and need not be a valid position, so test it before using
    // it as an index.
    return found >= 0 ? found : list->Default;
}

std::uint8_t KeyArgValueFlag(int row, int position, std::string_view word)
{
    const TKeyArgList *list = KeyArgList(row, position);
    int found = findEntry(list, word);
    if (found < 0)
        found = defaultOf(list);
    // Covers an absent list as well as a default that is no position in the list, such as -4.
    if (!list || found < 0 || found >= static_cast<int>(list->Entries.size()))
        return 0;
    // Only the low 8 bits survive: a value of -1 comes back as 255.
    return static_cast<std::uint8_t>(list->Entries[static_cast<std::size_t>(found)].Value);
}

int KeyArgValueOrInt(int row, int position, std::string_view word)
{
    const TKeyArgList *list = KeyArgList(row, position);
    const int found = findEntry(list, word);
    // A match implies that the list exists, because findEntry returns -1 without one.
    if (found >= 0)
        return list->Entries[static_cast<std::size_t>(found)].Value;
    std::string_view digits = word;
    // std::from_chars does not accept a leading plus sign, so "+12" is read as "12".
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole word must be a number that fits: "12a", "+" and "3000000000" all give the default.
    // The last condition rejects "+-5", which would pass as -5 once the plus is gone.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()
        || (digits.size() < word.size() && digits.front() == '-'))
        return defaultOf(list);
    return value;
}

int KeyArgValuePrefix(int row, int position, std::string_view word, AnsiString &rest)
{
    const TKeyArgList *list = KeyArgList(row, position);
    std::string_view after;
    const int found = findEntry(list, word, &after);
    // An unmatched word is kept whole in rest, so the caller can still use it as free text.
    if (found < 0) {
        rest = AnsiString(word);
        return defaultOf(list);
    }
    rest = AnsiString(after);
    return list->Entries[static_cast<std::size_t>(found)].Value;
}

bool KeyArgValueSet(int row, int position, std::string_view text, TKeyArgSet &set)
{
    const TKeyArgList *list = KeyArgList(row, position);
    set.reset();
    bool all = true;
    AnsiString item;
    int pos = 1;
    bool more = true;
    while (more) {
        // The item is looked up before more is tested, so the last one counts too.
        // "Contents,Bad,Windows" sets positions 0 and 5 and returns false; an unknown item does
        // not stop the loop.
        more = NextItem(item, text, pos, ',');
        const int found = findEntry(list, item);
        // The bound matters because bitset::set throws for a position outside the set.
        if (found >= 0 && found < static_cast<int>(set.size()))
            set.set(static_cast<std::size_t>(found));
        else
            all = false;
    }
    return all;
}

int ParseOnOffWord(std::string_view word, int defaultValue)
{
    // Searches the Boolean words directly, without a key row. The caller's defaultValue replaces
    // the list's own default.
    const int found = findEntry(&kBooleanWords, word);
    return found >= 0 ? kBooleanWords.Entries[static_cast<std::size_t>(found)].Value : defaultValue;
}

} // namespace kiv
