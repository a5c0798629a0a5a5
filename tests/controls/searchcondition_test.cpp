/*
 * Checks how typed search values become an SQL filter, a readable text and a state mask. Small
 * functions build a column with its values, the tables put such columns into a
 * TSearchConditionInput, and CollectSearchConditions turns that into one result to compare.
 * Filters are compared character by character, blanks included, so a change of spacing in the
 * builder fails here. A value that cannot be converted gives no exception but a rejected cell and
 * a message box; the fixture's presenter records the boxes, so tests can count them and read their
 * text.
 */
#include "controls/searchcondition.h"
#include "dbtree_testing.h"
#include "platform/ui/messagebox.h"

#include <QString>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kiv {
namespace {

using dbtreetest::RecordingPresenter;

// Values are filled in by position: field name, caption, role, display format, kind and the typed
// values. Each value is one alternative for the column.
TSearchConditionVector city(QStringList values = {}, int role = 0)
{
    return {u"CITY"_s, u"Город"_s, role, {}, TSearchFieldKind::String, values};
}
TSearchConditionVector price(QStringList values = {}, int role = 0)
{
    return {u"PRICE"_s, u"Цена"_s, role, {}, TSearchFieldKind::Float, values};
}
// The format has a day but no time, so the filter compares the column directly, without the cast
// that a date with time may need.
TSearchConditionVector docDate(QStringList values = {}, int role = 0)
{
    return {u"DOCDATE"_s, u"Дата"_s, role, u"dd.mm.yyyy"_s, TSearchFieldKind::Date, values};
}
// A flag column shown as "Да;Нет".
TSearchConditionVector active(QStringList values = {})
{
    // The format holds the two shown texts, true first. Both can be typed instead of 1 and 0, in
    // either case of letters.
    return {u"ACTIVE"_s, u"Действует"_s, 0, u"Да;Нет"_s, TSearchFieldKind::Boolean, values};
}
TSearchConditionVector created(QStringList values = {})
{
    // The format includes a time, so a value typed with a day alone is compared with the date part
    // of the column.
    return {u"CREATED"_s, u"Создан"_s, 0, u"dd.mm.yyyy hh:nn"_s, TSearchFieldKind::Date, values};
}

struct BuilderCase
{
    const char *name;
    std::vector<TSearchConditionVector> vectors;
    QString filter;
    // Rows that give {} here leave the readable text unchecked.
    QString display; // not checked when null
    // Rows that end before this field run as PostgreSQL without an application server.
    TDatabaseKind kind = TDatabaseKind::PostgreSQL;
    bool appServer = false;
};

class SearchConditionBuilder : public ::testing::Test
{
protected:
    RecordingPresenter presenter;
    // Declared after the presenter it refers to, and so destroyed before it.
    ScopedMessagePresenter scoped {presenter};
};

TEST_F(SearchConditionBuilder, ValueTable)
{
    // Alternatives of a column are joined by "or" inside one pair of brackets, columns by "and".
    // Role 1 comes first and is closed by (1=1), role 2 follows with (2=2), and role 0 stands
    // last; a marker appears once its role has a column, even one with no values. The readable
    // text keeps the order of the columns and has no markers. In "01.03.2026 08:00..17:30" the
    // second side has no date and takes the one of the first. With the application server a single
    // number keeps its comma, but ranges and lists are converted.
    const BuilderCase cases[] = {
        {"alternatives of one property", {city({u"Мос*"_s, u"Тул*"_s})},
            u"( CITY  like 'Мос%' or  CITY  like 'Тул%')"_s,
            u"(Город = 'Мос*' или Город = 'Тул*')"_s},
        {"two properties", {city({u"Ив*"_s}), price({u"100..200"_s})},
            u"( CITY  like 'Ив%') and ( PRICE  >= 100 and PRICE <= 200)"_s,
            u"(Город = 'Ив*') и (Цена >= 100 и Цена <= 200)"_s},
        {"numeric range with comma", {price({u"2,5..10"_s})}, u"( PRICE  >= 2.5 and PRICE <= 10)"_s,
            u"(Цена >= 2,5 и Цена <= 10)"_s},
        {"float blanks removed", {price({u"1 000,5..2 000"_s})},
            u"( PRICE  >= 1000.5 and PRICE <= 2000)"_s, {}},
        {"operator not equal", {price({u"<>0"_s})}, u"( PRICE  <> 0)"_s, u"(Цена <> 0)"_s},
        {"operator ge", {price({u">=5"_s})}, u"( PRICE  >= 5)"_s, {}},
        {"operator keeps range dots", {city({u">a..b"_s})}, u"( CITY  > 'a..b')"_s, {}},
        {"is null any case", {price({u"is null"_s})}, u"( PRICE IS NULL)"_s, u"(Цена IS NULL)"_s},
        {"null", {city({u"NULL"_s})}, u"( CITY IS NULL)"_s, {}},
        {"hash after blanks", {city({u"  #Орёл"_s})}, u"( CITY  <> 'Орёл')"_s,
            u"(Город <> 'Орёл')"_s},
        {"string list", {city({u"Тула;Орёл"_s})}, u"( CITY  IN ('Тула','Орёл'))"_s,
            u"(Город из ('Тула','Орёл'))"_s},
        {"string list with an empty item", {city({u"Тула;"_s})}, u"( CITY  IN ('Тула',''))"_s, {}},
        {"numeric list", {price({u"1;2,5;3"_s})}, u"( PRICE  IN (1,2.5,3))"_s,
            u"(Цена из (1,2,5,3))"_s},
        {"single numeric comma", {price({u"5,5"_s})}, u"( PRICE  = 5.5)"_s, u"(Цена = 5,5)"_s},
        {"apostrophe cannot end the literal", {city({u"x' or 1=1 --"_s})},
            u"( CITY  like 'x'' or 1=1 --')"_s, {}},
        {"apostrophe in a list and a range", {city({u"a'b;c"_s, u"a'..b'"_s})},
            u"( CITY  IN ('a''b','c') or  CITY  >= 'a''' and CITY <= 'b''')"_s, {}},
        {"like signs typed mean themselves", {city({u"100%_a\\b[c"_s})},
            u"( CITY  like '100\\%\\_a\\\\b\\[c' escape '\\')"_s, {}},
        {"star stays the wildcard beside an escaped sign", {city({u"*5%*"_s})},
            u"( CITY  like '%5\\%%' escape '\\')"_s, u"(Город = '*5%*')"_s},
        // The readable text showed a typed "%" as "*", a prefix search the list never made.
        {"a typed percent reads as typed", {city({u"100%"_s, u"a%;b_"_s, u"=50%"_s})},
            u"( CITY  like '100\\%' escape '\\' or  CITY  IN ('a%','b_') or  CITY  = '50%')"_s,
            u"(Город = '100%' или Город из ('a%','b_') или Город = '50%')"_s},
        {"quote and backslash in one pattern", {city({u"O'B\\"_s})},
            u"( CITY  like 'O''B\\\\' escape '\\')"_s, {}},
        {"an operator compares without a pattern", {city({u"=a_b%"_s})}, u"( CITY  = 'a_b%')"_s,
            {}},
        // A star after an operator became "%": "=Болт 8*40" looked for "Болт 8%40".
        {"a star after an operator means itself", {city({u"=Болт 8*40"_s, u"#*"_s})},
            u"( CITY  = 'Болт 8*40' or  CITY  <> '*')"_s,
            u"(Город = 'Болт 8*40' или Город <> '*')"_s},
        {"raw text as written", {city({u"\\ CITY in (select 1)"_s})},
            u"( CITY  CITY in (select 1))"_s, u"(Город CITY in (select 1))"_s},
        {"date single", {docDate({u"05.03.2026"_s})}, u"( DOCDATE  = '2026-03-05')"_s,
            u"(Дата = '05.03.2026')"_s},
        {"day part range on the server kind 3", {created({u"01.03.2026..05.03.2026"_s})},
            u"( cast(CREATED as date)  >= '2026-03-01' and cast(CREATED as date) <= '2026-03-05')"_s,
            u"(Создан >= '01.03.2026' и Создан <= '05.03.2026')"_s},
        {"day part range on the server kind 1", {created({u"01.03.2026..05.03.2026"_s})},
            u"( cast(cast(cast(CREATED as float) as int) as datetime)  >= '2026-03-01' and "
            u"cast(cast(cast(CREATED as float) as int) as datetime) <= '2026-03-05')"_s,
            {}, TDatabaseKind::Other},
        {"time range takes the start's date", {created({u"01.03.2026 08:00..17:30"_s})},
            u"( CREATED  >= '2026-03-01 08:00:00' and CREATED <= '2026-03-01 17:30:00')"_s, {}},
        {"day part goes to its own alternative",
            {created({u"01.03.2026 08:00"_s, u"02.03.2026"_s})},
            u"( CREATED  = '2026-03-01 08:00:00' or  cast(CREATED as date)  = '2026-03-02')"_s, {}},
        {"date list", {docDate({u"01.03.2026;02.03.2026"_s})},
            u"( DOCDATE  IN ('2026-03-01','2026-03-02'))"_s,
            u"(Дата из ('01.03.2026','02.03.2026'))"_s},
        {"roles with markers", {city({}, 1), price({u">100"_s}, 2), docDate({}, 0)},
            u"(1=1) and ( PRICE  > 100) and(2=2)"_s, u"(Цена > 100)"_s},
        {"roles without conditions", {city({}, 1), price({}, 2)}, u"(1=1) and(2=2)"_s, u""_s},
        {"role 0 last, readable text of all roles", {city({u"Тула"_s}, 0), price({u"1"_s}, 1)},
            u"( PRICE  = 1) and(1=1) and ( CITY  like 'Тула')"_s,
            u"(Город = 'Тула') и (Цена = 1)"_s},
        {"application server keeps a single comma", {price({u"7,25"_s})}, u"( PRICE  = 7,25)"_s, {},
            TDatabaseKind::PostgreSQL, true},
        {"application server converts a range and a list", {price({u"1,5..2,5"_s, u"1,5;2"_s})},
            u"( PRICE  >= 1.5 and PRICE <= 2.5 or  PRICE  IN (1.5,2))"_s, {},
            TDatabaseKind::PostgreSQL, true},
        {"empty cells only", {city({u""_s, u""_s})}, u""_s, u""_s},
        // The values list offers the shown texts; PostgreSQL has no boolean = integer.
        {"flag by its shown text", {active({u"Да"_s})}, u"( ACTIVE  = true)"_s,
            u"(Действует = Да)"_s},
        {"flag text in another case", {active({u" нет "_s})}, u"( ACTIVE  = false)"_s, {}},
        {"flag by number", {active({u"1"_s, u"0"_s})}, u"( ACTIVE  = true or  ACTIVE  = false)"_s,
            u"(Действует = 1 или Действует = 0)"_s},
        {"flag with an operator", {active({u"<>Нет"_s})}, u"( ACTIVE  <> false)"_s, {}},
        {"flag list and range", {active({u"Да;Нет"_s, u"0..Да"_s})},
            u"( ACTIVE  IN (true,false) or  ACTIVE  >= false and ACTIVE <= true)"_s,
            u"(Действует из (Да,Нет) или Действует >= 0 и Действует <= Да)"_s},
        {"flag on another server", {active({u"Да"_s, u"Нет"_s})},
            u"( ACTIVE  = 1 or  ACTIVE  = 0)"_s, {}, TDatabaseKind::Other},
        {"flag null", {active({u"null"_s})}, u"( ACTIVE IS NULL)"_s, {}},
    };
    for (const BuilderCase &c : cases) {
        SCOPED_TRACE(c.name);
        TSearchConditionInput input;
        input.vectors = c.vectors;
        input.serverKind = c.kind;
        input.appServerMode = c.appServer;
        const TSearchConditionResult r = CollectSearchConditions(input);
        EXPECT_FALSE(r.rejected.has_value());
        EXPECT_EQ(r.filterText, c.filter);
        // A filter made of the two markers alone counts as no condition. The prefix does not catch
        // "(1=1) and ( PRICE  > 100)", because there a blank follows "and".
        EXPECT_EQ(r.hasConditions, !c.filter.isEmpty() && !c.filter.startsWith(u"(1=1) and(2=2)"));
        if (!c.display.isNull()) {
            EXPECT_EQ(r.displayText, c.display);
        }
    }
    // Checked once after the whole table: no accepted value may open a message box.
    EXPECT_TRUE(presenter.boxes.isEmpty()) << presenter.boxes.join(u'|').toStdString();
}

// An apostrophe was once written as a double quote into the SQL text, searching for another name.
TEST_F(SearchConditionBuilder, ApostropheIsDoubledNotTurnedIntoDoubleQuote)
{
    TSearchConditionInput input;
    input.vectors = {city({u"Д'Арк*"_s})};
    const TSearchConditionResult r = CollectSearchConditions(input);
    EXPECT_EQ(r.filterText, u"( CITY  like 'Д''Арк%')"_s);
    // The readable text does show the apostrophe as a double quote; only the filter, which is SQL,
    // has to keep the name as typed.
    EXPECT_EQ(r.displayText, u"(Город = 'Д\"Арк*')"_s);
}

TEST_F(SearchConditionBuilder, RawTextIsCutAt999Characters)
{
    TSearchConditionInput input;
    // The leading backslash marks raw text and is not counted: of the 1200 characters after it 999
    // remain.
    input.vectors = {city({u"\\"_s + QString(1200, u'x')})};
    // Raw text follows the column name and one blank, with no operator and no quotes added.
    EXPECT_EQ(CollectSearchConditions(input).filterText, u"( CITY "_s + QString(999, u'x') + u")");
}

struct RejectCase
{
    const char *name;
    std::vector<TSearchConditionVector> vectors;
    // The column's index and then the value's index, both from 0: the second value of the first
    // column is {0, 1}.
    TSearchCellRef cell;
    QString message;
};

TEST_F(SearchConditionBuilder, RejectedValueStopsAtItsCellWithOneBox)
{
    // Collecting stops at the first value that cannot be converted, and the message quotes the
    // part at fault, not the whole cell: for "01.03.2026 08:00..25:00" it is "01.03.2026 25:00",
    // the second side after the start's date was added.
    const RejectCase cases[] = {
        {"impossible date", {city({u"Тула"_s}), docDate({u"31.02.2026"_s})}, {1, 0},
            u"Неверное значение даты \"31.02.2026\""_s},
        {"bad number in column 2", {price({u"1"_s, u"abc"_s})}, {0, 1},
            u"Неверное числовое значение \"abc\""_s},
        {"range with an empty side", {price({u"..5"_s})}, {0, 0},
            u"Неверное числовое значение \"\""_s},
        {"operator with nothing after it", {price({u">"_s})}, {0, 0},
            u"Неверное числовое значение \"\""_s},
        {"list with an empty date", {docDate({u"01.03.2026;"_s})}, {0, 0},
            u"Неверное значение даты \"\""_s},
        {"bad time at the end", {created({u"01.03.2026 08:00..25:00"_s})}, {0, 0},
            u"Неверное значение даты/времени \"01.03.2026 25:00\""_s},
        // Role 1 is built twice (its own part and the readable pass): still one box.
        {"rejected in a role", {price({u"x"_s}, 1), city({u"a"_s})}, {0, 0},
            u"Неверное числовое значение \"x\""_s},
        {"flag text that is neither", {active({u"Да"_s, u"Может быть"_s})}, {0, 1},
            u"Неверное числовое значение \"Может быть\""_s},
    };
    for (const RejectCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The presenter is shared by all rows, so the box of the previous row has to go first.
        presenter.boxes.clear();
        TSearchConditionInput input;
        input.vectors = c.vectors;
        const TSearchConditionResult r = CollectSearchConditions(input);
        // Ends the test here when nothing was rejected, because the next check reads the
        // optional's value.
        ASSERT_TRUE(r.rejected.has_value());
        EXPECT_EQ(*r.rejected, c.cell);
        // Comparing the whole list checks the number of boxes along with the text.
        EXPECT_EQ(presenter.boxes, QStringList {c.message});
    }
}

// One input is reused and changed step by step, so each part starts from the fields the previous
// one left set.
TEST_F(SearchConditionBuilder, StatesJoinEveryPartAndCutTheMask)
{
    // Each entry has a name, a tag and whether it is checked.
    const std::vector<TSearchStateBox> boxes
        = {{u"Открыт"_s, 1, true}, {u"Закрыт"_s, 2, true}, {u"Отменён"_s, 3, false}};
    TSearchConditionInput input;
    input.vectors = {price()};
    input.hasStates = true;
    input.states = boxes;

    TSearchConditionResult r = CollectSearchConditions(input);
    // With no other condition the states stand without brackets; the unchecked third state is left
    // out.
    EXPECT_EQ(r.filterText, u"STATENAME='Открыт' or STATENAME='Закрыт'"_s);
    EXPECT_EQ(r.displayText, u"Состояние='Открыт' или Состояние='Закрыт'"_s);
    // The character at index n tells whether the state with tag n is checked: tags 1 and 2 give
    // "0110". Nothing has tag 0, so the first is "0", and the length is the highest tag plus one.
    EXPECT_EQ(r.stateMask, u"0110"_s);

    input.vectors = {price({u">100"_s})};
    r = CollectSearchConditions(input);
    // The brackets are needed now: "and" binds tighter than "or", so without them the price would
    // limit only the first state.
    EXPECT_EQ(r.filterText, u"( PRICE  > 100) and (STATENAME='Открыт' or STATENAME='Закрыт')"_s);
    EXPECT_EQ(r.displayText, u"(Цена > 100) и (Состояние='Открыт' или Состояние='Закрыт')"_s);

    // Tag 0 counts in the mask only; none checked gives the empty state.
    input.vectors = {price()};
    input.states = {{u"Все"_s, 0, true}, {u"Открыт"_s, 1, false}};
    r = CollectSearchConditions(input);
    EXPECT_EQ(r.filterText, u"STATENAME=''"_s);
    EXPECT_EQ(r.displayText, u"Состояние=''"_s);
    // Tag 0 is checked and tag 1 is not, and the highest tag of 1 makes the mask two characters
    // long.
    EXPECT_EQ(r.stateMask, u"10"_s);

    // The all-states box turns the state part off.
    input.allStatesChecked = true;
    r = CollectSearchConditions(input);
    EXPECT_EQ(r.filterText, u""_s);
    // The mask goes together with the filter part, although a state in the list is still checked.
    EXPECT_EQ(r.stateMask, u""_s);

    // A state name with an apostrophe stays one literal.
    input.allStatesChecked = false;
    input.states = {{u"Д'Арк"_s, 1, true}};
    // The all-states flag had to be cleared first, as it would have left the state part out.
    EXPECT_EQ(CollectSearchConditions(input).filterText, u"STATENAME='Д''Арк'"_s);
}

// Integers and BCD share the Numeric kind while ftFloat has its own, the three date types become
// one kind, and memo and fixed-width fields are searched as strings.
TEST(SearchFieldKind, ByFieldType)
{
    const std::pair<TFieldType, TSearchFieldKind> cases[] = {
        {ftString, TSearchFieldKind::String},
        {ftWideMemo, TSearchFieldKind::String},
        {ftFixedChar, TSearchFieldKind::String},
        {ftDate, TSearchFieldKind::Date},
        {ftTimeStamp, TSearchFieldKind::Date},
        {ftDateTime, TSearchFieldKind::Date},
        {ftFloat, TSearchFieldKind::Float},
        {ftInteger, TSearchFieldKind::Numeric},
        {ftBCD, TSearchFieldKind::Numeric},
        {ftBoolean, TSearchFieldKind::Boolean},
    };
    // The rows have no names, so the type's number identifies the one that fails.
    for (const auto &[type, kind] : cases)
        EXPECT_EQ(SearchFieldKindOf(type), kind) << int(type);
}

} // namespace
} // namespace kiv
