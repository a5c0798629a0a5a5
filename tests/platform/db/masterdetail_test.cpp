// Lookup fields and master/detail links: by MasterSource and MasterFields, and by parameters.
#include "dbtestfixture.h"
#include "platform/db/tdetailparamslink.h"
#include "platform/db/tparams.h"
#include "platform/db/tstringfield.h"

namespace kiv::dbtest {
namespace {

// Tests how one data set follows another: through a lookup field, through MasterSource with
// MasterFields, and through parameters filled from a master. Each fixture builds a pair of sets in
// SetUp; a test then moves, edits or closes one side and reads what the other shows. TLinesQuery
// stands for the parameter way: it picks its rows while opening, so a new master key shows only
// after a reopen, which openCount makes visible.
class LookupFields : public DataSetTest
{
protected:
    void SetUp() override
    {
        m_kinds = makeDataSet<TFixtureDataSet>({{"ID", ftInteger}, {"TITLE", ftString, 20}});
        m_kinds->sourceRows = {{1, QStringLiteral("Tools")}, {2, QStringLiteral("Food")}};
        m_kinds->Open();
        m_goods = makeDataSet<TFixtureDataSet>({{"NAME", ftString, 20}, {"KIND_ID", ftInteger}});
        // The last row has a Null key, so its lookup finds nothing and KIND reads as empty text.
        m_goods->sourceRows = {{QStringLiteral("hammer"), 1}, {QStringLiteral("bread"), 2},
            {QStringLiteral("stone"), Null()}};
        // KIND has no column in sourceRows: its value is the TITLE of the m_kinds row whose ID
        // equals this row's KIND_ID.
        m_kind = TStringField::Create(owner());
        m_kind->SetFieldName(QStringLiteral("KIND"));
        m_kind->SetFieldKind(fkLookup);
        m_kind->SetLookupDataSet(m_kinds);
        m_kind->SetKeyFields(QStringLiteral("KIND_ID"));
        m_kind->SetLookupKeyFields(QStringLiteral("ID"));
        m_kind->SetLookupResultField(QStringLiteral("TITLE"));
        m_kind->SetDataSet(m_goods);
        m_goods->Open();
    }

    TFixtureDataSet *m_kinds = nullptr;
    TFixtureDataSet *m_goods = nullptr;
    TField *m_kind = nullptr;
};

TEST_F(LookupFields, ValueFollowsTheKeyAndWritingItSetsTheKey)
{
    EXPECT_EQ(names(m_goods, "KIND"), (QStringList {"Tools", "Food", ""}));
    m_goods->Edit();
    m_goods->FieldByName(QStringLiteral("KIND_ID"))->SetAsInteger(2);
    EXPECT_EQ(m_kind->AsString(), QStringLiteral("Food"));
    // Writing a lookup field works backwards: the title is searched in m_kinds, and its ID is
    // stored as the key, so KIND_ID goes from 2 back to 1.
    m_kind->SetAsString(QStringLiteral("Tools"));
    EXPECT_EQ(m_goods->FieldByName(QStringLiteral("KIND_ID"))->AsInteger(), 1);
    EXPECT_EQ(m_kind->AsString(), QStringLiteral("Tools"));
    m_goods->Post();
    EXPECT_TRUE(m_kind->CanModify());
    // KIND is written by way of KIND_ID, so a read-only key makes the lookup field unmodifiable
    // too.
    m_goods->FieldByName(QStringLiteral("KIND_ID"))->SetReadOnly(true);
    EXPECT_FALSE(m_kind->CanModify());
    EXPECT_EQ(m_kinds->FieldByName(QStringLiteral("TITLE"))->AsString(), QStringLiteral("Tools"))
        << "the lookup data set does not move";
}

TEST_F(LookupFields, CachedLookupsNeedARefresh)
{
    m_kind->SetLookupCache(true);
    m_kinds->Edit();
    m_kinds->FieldByName(QStringLiteral("TITLE"))->SetAsString(QStringLiteral("Instruments"));
    m_kinds->Post();
    // Refresh computes KIND again, but from the cached list, which still pairs ID 1 with the title
    // it had before the edit.
    m_goods->Refresh();
    EXPECT_EQ(m_kind->AsString(), QStringLiteral("Tools"));
    m_kind->RefreshLookupList();
    m_goods->Refresh();
    EXPECT_EQ(m_kind->AsString(), QStringLiteral("Instruments"));
}

TEST_F(LookupFields, RecalcLookupFieldTakesOnlyThatFieldAgainOnTheCurrentRecord)
{
    // Read before m_kinds changes, so the same title after the three ignored calls is a kept
    // result.
    ASSERT_EQ(m_kind->AsString(), QStringLiteral("Tools"));
    m_kinds->Edit();
    m_kinds->FieldByName(QStringLiteral("TITLE"))->SetAsString(QStringLiteral("Instruments"));
    m_kinds->Post();
    // Neither a field that is no lookup nor another set's field makes this set recompute.
    m_goods->RecalcLookupField(m_goods->FieldByName(QStringLiteral("KIND_ID")));
    m_kinds->RecalcLookupField(m_kind);
    m_goods->RecalcLookupField(nullptr);
    EXPECT_EQ(m_kind->AsString(), QStringLiteral("Tools"));
    m_goods->RecalcLookupField(m_kind);
    EXPECT_EQ(m_kind->AsString(), QStringLiteral("Instruments"));
    m_goods->Close();
    // A closed set has no current record to recompute; the call must return quietly.
    EXPECT_NO_THROW(m_goods->RecalcLookupField(m_kind));
}

TEST_F(LookupFields, FreeingTheLookupDataSetUnlinksIt)
{
    // The field refers to a set it does not own, so the link has to be cleared when that set goes,
    // or LookupDataSet would return a dangling pointer.
    m_kinds->Free();
    EXPECT_EQ(m_kind->LookupDataSet(), nullptr);
}

class MasterDetail : public DataSetTest
{
protected:
    // Order 1 has two lines that are not neighbours, orders 2 and 3 have one each. m_lines stays
    // closed so that a test can set up its link before opening.
    void SetUp() override
    {
        m_orders = namesDataSet({"first", "second", "third"});
        m_lines = makeDataSet<TFixtureDataSet>({{"ORDER_ID", ftInteger}, {"ITEM", ftString, 10}});
        m_lines->sourceRows = {{1, QStringLiteral("a")}, {2, QStringLiteral("b")},
            {1, QStringLiteral("c")}, {3, QStringLiteral("d")}};
        m_orders->Open();
    }

    TFixtureDataSet *m_orders = nullptr;
    TFixtureDataSet *m_lines = nullptr;
};

TEST_F(MasterDetail, MasterFieldsShowTheRowsOfTheMastersCurrentRow)
{
    // MasterFields names the master's field and IndexFieldNames the detail's field compared with
    // it: ID 1 selects the lines with ORDER_ID 1, "a" and "c".
    m_lines->SetMasterFields(QStringLiteral("ID"));
    m_lines->SetIndexFieldNames(QStringLiteral("ORDER_ID"));
    m_lines->SetMasterSource(sourceFor(m_orders));
    m_lines->Open();
    EXPECT_EQ(names(m_lines, "ITEM"), (QStringList {"a", "c"}));
    m_orders->Next();
    EXPECT_EQ(names(m_lines, "ITEM"), (QStringList {"b"}));
    m_orders->Last();
    EXPECT_EQ(names(m_lines, "ITEM"), (QStringList {"d"}));
    // The appended order has no ID yet, so no line matches it; Cancel returns to the third order
    // and its line.
    m_orders->Append();
    EXPECT_TRUE(m_lines->IsEmpty());
    m_orders->Cancel();
    EXPECT_EQ(names(m_lines, "ITEM"), (QStringList {"d"}));
    m_orders->Close();
    EXPECT_EQ(m_lines->RecordCount(), 4) << "without an open master every row shows";
}

TEST_F(MasterDetail, SourcesThatWouldCloseACircleAreRefused)
{
    m_lines->SetMasterSource(sourceFor(m_orders));
    TDataSource *lines = sourceFor(m_lines);
    EXPECT_EQ(messageOf<EDatabaseError>([&] { m_orders->SetMasterSource(lines); }),
        dbMessage(DbMessage::CircularLink));
    // The shortest circle: a set as its own master.
    EXPECT_THROW(m_orders->SetMasterSource(sourceFor(m_orders)), EDatabaseError);
}

// A detail that, like a query, selects its rows by the parameter ID (the master's key) when it
// opens.
class TLinesQuery : public TFixtureDataSet
{
    KIV_CLASS(TLinesQuery, TFixtureDataSet)

public:
    // The whole table. sourceRows holds just the rows picked by the latest open, because
    // InternalOpen clears and refills it.
    std::vector<std::vector<Variant>> allRows;
    TParams *Params() const { return m_params.get(); }
    TDataSource *GetDataSource() const override { return m_link.DataSource(); }
    void SetDataSource(TDataSource *source) { m_link.SetDataSource(source); }

protected:
    explicit TLinesQuery(TComponent *owner)
        : TFixtureDataSet(owner)
    {
        // Made without a type: the link later gives it that of the master's field. The lower-case
        // name still answers to "ID", since parameter names ignore case.
        m_params->CreateParam(ftUnknown, QStringLiteral("id"), ptInput);
    }
    void runDestruction() override
    {
        // The link lets go of its source before the base class is torn down, while m_params, which
        // it points at, still exists.
        m_link.SetDataSource(nullptr);
        TFixtureDataSet::runDestruction();
    }
    void InternalOpen() override
    {
        // The order matters: the master's value goes into the parameter, the rows are picked by
        // it, and then the base class opens on sourceRows. A value of 2 picks "b" alone; Null
        // picks nothing.
        m_link.applyMasterValues();
        const Variant wanted = m_params->ParamByName(QStringLiteral("ID"))->Value();
        sourceRows.clear();
        for (const std::vector<Variant> &row : allRows) {
            if (!wanted.isNull() && VarSameValue(row[0], wanted))
                sourceRows.push_back(row);
        }
        TFixtureDataSet::InternalOpen();
    }

private:
    // Must stay declared before m_link, which takes its raw pointer on construction; members are
    // destroyed in reverse, so the link goes first.
    OwnedPtr<TParams> m_params {TParams::Create(this)};
    TDetailParamsLink m_link {this, m_params.get()};
};

TEST_F(MasterDetail, ParametersFromTheMasterReopenTheDetailWhenItsRowChanges)
{
    auto *query = makeDataSet<TLinesQuery>({{"ORDER_ID", ftInteger}, {"ITEM", ftString, 10}});
    query->allRows = m_lines->sourceRows;
    query->SetDataSource(sourceFor(m_orders));
    query->Open();
    EXPECT_EQ(names(query, "ITEM"), (QStringList {"a", "c"}));
    EXPECT_EQ(query->Params()->Items(0)->DataType(), ftInteger);
    // A value taken from the master leaves the parameter unbound, so the next master row may
    // replace it. SetValue, used further down, binds it.
    EXPECT_FALSE(query->Params()->Items(0)->Bound());
    m_orders->Next();
    EXPECT_EQ(names(query, "ITEM"), (QStringList {"b"}));
    EXPECT_EQ(query->openCount, 2);
    m_orders->Edit();
    m_orders->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("renamed"));
    m_orders->Post();
    EXPECT_EQ(query->openCount, 2) << "a master change that keeps the key does not reopen";
    m_orders->Edit();
    // The key changes here without the master moving: the parameter goes from 2 to 3, and the
    // detail reopens with "d".
    m_orders->FieldByName(QStringLiteral("ID"))->SetAsInteger(3);
    m_orders->Post();
    EXPECT_EQ(names(query, "ITEM"), (QStringList {"d"}));

    query->Params()->Items(0)->SetValue(1);
    query->Close();
    query->Open();
    m_orders->First();
    EXPECT_EQ(names(query, "ITEM"), (QStringList {"a", "c"})) << "a bound parameter stays";
    m_orders->Close();
    // Closing the master closes this detail, whereas one linked by MasterSource stays open and
    // shows every row.
    EXPECT_FALSE(query->Active());
}

} // namespace
} // namespace kiv::dbtest
