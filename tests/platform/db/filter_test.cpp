// Filters: the expression grammar and its rules, refused texts, OnFilterRecord, FindFirst/Next.
#include "dbtestfixture.h"

namespace kiv::dbtest {
namespace {

// Five rows hold the near misses the tests rely on. Row 3 has Null in PRICE, D and ACTIVE, and row
// 4 in NAME and CODE, so a comparison that wrongly accepts Null shows up as an extra ID.
class Filtering : public DataSetTest
{
protected:
    void SetUp() override
    {
        m_dataSet = makeDataSet<TFixtureDataSet>(
            {{"ID", ftInteger}, {"NAME", ftString, 20}, {"STATENAME", ftString, 10},
                {"PRICE", ftFloat}, {"D", ftDate}, {"ACTIVE", ftBoolean}, {"CODE", ftString, 5}});
        const auto date
            = [](int y, int m, int d) { return Variant::fromDateTime(EncodeDate(y, m, d)); };
        // "Open" and "open" differ only by case, "10" and "010" are equal as numbers but not as
        // texts, and the NAME of row 5 contains the wildcard characters themselves. Changing a
        // value here shifts the expected IDs in several tests.
        m_dataSet->sourceRows = {
            {1, QStringLiteral("Alpha"), QStringLiteral("Open"), 10.5, date(2024, 1, 10), true,
                QStringLiteral("10")},
            {2, QStringLiteral("beta"), QStringLiteral("Closed"), 20, date(2024, 2, 1), false,
                QStringLiteral("010")},
            {3, QStringLiteral("Бета"), QStringLiteral("open"), Null(), Null(), Null(),
                QStringLiteral("9")},
            {4, Null(), QStringLiteral("Open"), 5, date(2023, 12, 31), true, Null()},
            {5, QStringLiteral("a_b%c"), QStringLiteral("Closed"), 0, date(2024, 1, 10), false,
                QStringLiteral("10")},
        };
        // The name is the prefix of the dataset's error messages; the refusal test expects them to
        // begin with "Goods: ".
        m_dataSet->SetName(QStringLiteral("Goods"));
        m_dataSet->Open();
    }
    QStringList ids() { return names(m_dataSet, "ID"); }

    TFixtureDataSet *m_dataSet = nullptr;
};

struct FilterCase
{
    const char *filter;
    TFilterOptions options;
    QStringList ids;
};

TEST_F(Filtering, ExpressionsSelectTheirRows)
{
    const TFilterOptions noCase {foCaseInsensitive};
    // "and" binds tighter than "or": "ID = 1 or ID = 2 and ID = 3" keeps row 1, where reading left
    // to right would keep none. Comparisons with Null drop the row even when negated, so "NAME <>
    // 'x'" and "NAME not like '%a%'" both leave out row 4. The field's type decides how values
    // compare: PRICE < '6' is numeric, while CODE < 9 compares texts, so "10" and "010" come
    // before "9".
    const FilterCase cases[] = {
        {"ID = 2", {}, {"2"}},
        {"id=2", {}, {"2"}},
        {"ID <> 2", {}, {"1", "3", "4", "5"}},
        {"ID > 2 and ID <= 4", {}, {"3", "4"}},
        {"ID < 2 OR ID >= 5", {}, {"1", "5"}},
        {"not (ID = 1 or ID = 2)", {}, {"3", "4", "5"}},
        {"ID = 1 or ID = 2 and ID = 3", {}, {"1"}},
        {"(1=1)", {}, {"1", "2", "3", "4", "5"}},
        {"(1=1) and (1=0)", {}, {}},
        {"STATENAME='Open'", {}, {"1", "4"}},
        {"STATENAME='Open'", noCase, {"1", "3", "4"}},
        {"NAME = 'Al*'", {}, {"1"}},
        {"NAME = 'Al*'", {foNoPartialCompare}, {}},
        {"NAME <> 'x'", {}, {"1", "2", "3", "5"}},
        {"NAME like 'a%'", {}, {"5"}},
        {"NAME like 'a%'", noCase, {"1", "5"}},
        {"NAME like 'a*'", {}, {"5"}},
        {"NAME like '_eta'", {}, {"2"}},
        {"NAME like 'a_b%c'", {}, {"5"}},
        {"NAME not like '%a%'", {}, {"3"}},
        {"NAME like 'a\\_b\\%c' escape '\\'", {}, {"5"}},
        {"NAME like 'a\\_b\\%' escape '\\'", {}, {}},
        {"NAME like 'a\\_b\\%*' escape '\\'", {}, {"5"}},
        {"NAME like '%\\%%' escape '\\'", {}, {"5"}},
        {"NAME like '\\_eta' escape '\\'", {}, {}},
        {"NAME like '*b\\*' escape '\\'", {}, {}},
        {"NAME like 'a!_b%' escape '!'", {}, {"5"}},
        {"PRICE is null", {}, {"3"}},
        {"PRICE IS NOT NULL", {}, {"1", "2", "4", "5"}},
        {"NAME = null", {}, {}},
        {"ID in (1, 3, 7)", {}, {"1", "3"}},
        {"ID not in (1, 3)", {}, {"2", "4", "5"}},
        {"STATENAME in ('Open', 'open')", {}, {"1", "3", "4"}},
        {"PRICE > 10", {}, {"1", "2"}},
        {"PRICE = 10.5", {}, {"1"}},
        {"PRICE < '6'", {}, {"4", "5"}},
        {"PRICE >= -1", {}, {"1", "2", "4", "5"}},
        {"D = '2024-01-10'", {}, {"1", "5"}},
        {"D > '2024-01-01' and D < '2024-02-01'", {}, {"1", "5"}},
        {"D >= '2024-02-01 00:00:00'", {}, {"2"}},
        {"D = '10.01.2024'", {}, {"1", "5"}},
        {"[NAME] = 'beta'", {}, {"2"}},
        {"\"STATENAME\" = 'Closed'", {}, {"2", "5"}},
        {"NAME = 'it''s'", {}, {}},
        {"ACTIVE = 1", {}, {"1", "4"}},
        {"ACTIVE = 'false'", {}, {"2", "5"}},
        {"CODE = 10", {}, {"1", "5"}},
        {"CODE < 9", {}, {"1", "2", "5"}},
        {"NAME = STATENAME", {}, {}},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(std::string(c.filter) + (c.options.isEmpty() ? "" : " (options)"));
        // Filtering is off while the options and the text change, so neither is applied together
        // with a leftover from the case before; the pair takes effect at once in the last call.
        m_dataSet->SetFiltered(false);
        m_dataSet->SetFilterOptions(c.options);
        m_dataSet->SetFilter(QString::fromUtf8(c.filter));
        m_dataSet->SetFiltered(true);
        EXPECT_EQ(ids(), c.ids);
        // RecordCount counts the accepted rows only, not the five that were loaded.
        EXPECT_EQ(m_dataSet->RecordCount(), c.ids.size());
    }
}

// While filtering is off, SetFilter takes any text; the grammar is checked when SetFiltered(true)
// is called. A refusal there must leave filtering off and all five rows visible.
TEST_F(Filtering, TextOutsideTheGrammarIsRefusedWithItsPosition)
{
    struct Case
    {
        const char *filter;
        // Counted from 1, and one past the end when the text stops too early: "ID =" has four
        // characters and reports 5. An unclosed text reports its opening quote, so "NAME = 'abc"
        // gives 8.
        int position;
        DbMessage detail;
        // The piece of the filter that the detail message quotes; empty for details that quote
        // nothing.
        QString argument;
    };
    const Case cases[] = {
        {"ID =", 5, DbMessage::FilterOperandExpected, {}},
        {"ID = 1 and", 11, DbMessage::FilterOperandExpected, {}},
        {"ID == 1", 5, DbMessage::FilterOperandExpected, {}},
        {"ID 1", 4, DbMessage::FilterOperatorExpected, {}},
        {"ACTIVE", 7, DbMessage::FilterOperatorExpected, {}},
        {"(ID = 1", 8, DbMessage::FilterCloseExpected, {}},
        {"ID = 1 1", 8, DbMessage::FilterEndExpected, {}},
        {"NOPE = 1", 1, DbMessage::FilterUnknownField, QStringLiteral("NOPE")},
        {"NAME = 'abc", 8, DbMessage::FilterUnclosedText, {}},
        {"NAME like 5", 11, DbMessage::FilterTextExpected, {}},
        {"NAME like 'a' escape 'ab'", 22, DbMessage::FilterTextExpected, {}},
        {"ID in 1", 7, DbMessage::FilterOperatorExpected, {}},
        {"PRICE = 'many'", 9, DbMessage::FilterBadValue, QStringLiteral("'many'")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        m_dataSet->SetFilter(QString::fromUtf8(c.filter));
        QString detail
            = c.argument.isEmpty() ? dbMessage(c.detail) : dbMessage(c.detail, {c.argument});
        // This detail also names the field whose type the value does not fit. PRICE is written in,
        // so another case of this kind needs that field or a change here.
        if (c.detail == DbMessage::FilterBadValue)
            detail = dbMessage(c.detail, {c.argument, QStringLiteral("PRICE")});
        EXPECT_EQ(messageOf<EDatabaseError>([&] { m_dataSet->SetFiltered(true); }),
            QStringLiteral("Goods: ")
                + dbMessage(DbMessage::FilterSyntax, {QString::number(c.position), detail}));
        EXPECT_FALSE(m_dataSet->Filtered());
        EXPECT_EQ(m_dataSet->RecordCount(), 5);
    }
    // With filtering already on, SetFilter checks the new text at once. A refused text must change
    // nothing: the old filter stays set and still selects row 1.
    m_dataSet->SetFilter(QStringLiteral("ID = 1"));
    m_dataSet->SetFiltered(true);
    EXPECT_THROW(m_dataSet->SetFilter(QStringLiteral("ID = ")), EDatabaseError);
    EXPECT_EQ(m_dataSet->Filter(), QStringLiteral("ID = 1"));
    EXPECT_EQ(ids(), (QStringList {"1"}));
}

// Accepts rows with an even ID.
class TEvenRows : public TComponent
{
    KIV_CLASS(TEvenRows, TComponent)

public:
    // The handler reads the row being tested through the dataset, so while the event runs the
    // fields must show that row and not the one the user stands on.
    void filter(TDataSet *dataSet, bool &accept)
    {
        accept = dataSet->FieldByName(QStringLiteral("ID"))->AsInteger() % 2 == 0;
    }

protected:
    using TComponent::TComponent;
};

// A row must pass both the handler and the expression: even IDs give 2 and 4, "ID > 2" gives 3, 4
// and 5, and only 4 is in both.
TEST_F(Filtering, OnFilterRecordCombinesWithTheExpression)
{
    TEvenRows *even = TEvenRows::Create(owner());
    m_dataSet->SetOnFilterRecord(MakeMethod<&TEvenRows::filter>(even));
    EXPECT_EQ(ids().size(), 5) << "no effect while unfiltered";
    m_dataSet->SetFiltered(true);
    EXPECT_EQ(ids(), (QStringList {"2", "4"}));
    m_dataSet->SetFilter(QStringLiteral("ID > 2"));
    EXPECT_EQ(ids(), (QStringList {"4"}));
    // Without the expression the handler alone decides again, so row 2 comes back once the rows
    // are refreshed.
    m_dataSet->SetFilterText(QString());
    m_dataSet->Refresh();
    EXPECT_EQ(ids(), (QStringList {"2", "4"}));
}

// The Find methods use the filter text although Filtered is false: they step over rows 1, 3 and 4,
// which stay visible and counted.
TEST_F(Filtering, FindWalksTheAcceptedRowsWithoutFiltering)
{
    m_dataSet->SetFilter(QStringLiteral("STATENAME = 'Closed'"));
    const auto id = [&] { return m_dataSet->FieldByName(QStringLiteral("ID"))->AsInteger(); };
    EXPECT_TRUE(m_dataSet->FindFirst());
    EXPECT_EQ(id(), 2);
    EXPECT_TRUE(m_dataSet->FindNext());
    EXPECT_EQ(id(), 5);
    // Row 5 is the last match, so the search fails, clears Found and leaves the cursor where it
    // was.
    EXPECT_FALSE(m_dataSet->FindNext());
    EXPECT_FALSE(m_dataSet->Found());
    EXPECT_EQ(id(), 5);
    EXPECT_TRUE(m_dataSet->FindPrior());
    EXPECT_EQ(id(), 2);
    EXPECT_TRUE(m_dataSet->FindLast());
    EXPECT_EQ(id(), 5);
    EXPECT_FALSE(m_dataSet->Filtered());
    EXPECT_EQ(m_dataSet->RecordCount(), 5);
}

TEST_F(Filtering, SwitchingTheFilterMovesToTheFirstAcceptedRow)
{
    // The cursor starts on row 5, which the filter accepts as well; the move to row 3 therefore
    // comes from switching the filter and not from losing the current row.
    m_dataSet->Last();
    m_dataSet->SetFilter(QStringLiteral("ID >= 3"));
    m_dataSet->SetFiltered(true);
    EXPECT_EQ(m_dataSet->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    EXPECT_TRUE(m_dataSet->Bof());
    m_dataSet->Close();
    m_dataSet->Open();
    EXPECT_EQ(ids(), (QStringList {"3", "4", "5"})) << "a filter on when opening applies";
}

// A loader numbers its rows as they come; the visible rows are every row unless a filter is on or
// a row went in another way.
TEST_F(Filtering, RowsNumberedWhileLoadingAreTheVisibleRows)
{
    const struct
    {
        const char *name;
        // Position of the row that goes in without the loader, or -1 when there is none.
        int plainRowAt;
        const char *filter;
        QStringList ids;
    } cases[] = {
        {"every row", -1, nullptr, {"1", "2", "3", "4", "5"}},
        {"a filter on", -1, "ID >= 3", {"3", "4", "5"}},
        {"a row appended beside the loader", 2, nullptr, {"1", "2", "3", "4", "5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_dataSet->Close();
        // The filter text outlives its case: "ID >= 3" is still stored when the third case runs,
        // and only this call keeps it from hiding rows 1 and 2.
        m_dataSet->SetFiltered(false);
        m_dataSet->asLoader = true;
        m_dataSet->plainRowAt = c.plainRowAt;
        if (c.filter) {
            m_dataSet->SetFilter(QString::fromUtf8(c.filter));
            m_dataSet->SetFiltered(true);
        }
        m_dataSet->Open();
        EXPECT_EQ(ids(), c.ids);
        EXPECT_EQ(m_dataSet->RecordCount(), int(c.ids.size()));
        // Refresh has to come back to the row that was current, here the last one, ID 5 in each
        // case. The key is cleared afterwards so that the next case opens without it.
        m_dataSet->refetchKey = QStringLiteral("ID");
        m_dataSet->Last();
        m_dataSet->Refresh();
        EXPECT_EQ(ids(), c.ids) << "after a refresh";
        EXPECT_EQ(m_dataSet->FieldByName(QStringLiteral("ID"))->AsString(), c.ids.back())
            << "the row kept";
        m_dataSet->refetchKey.clear();
    }
}

} // namespace
} // namespace kiv::dbtest
