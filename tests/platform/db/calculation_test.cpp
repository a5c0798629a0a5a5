// Calculated and lookup fields row by row: what a calculation reads and writes, the lookup fields
// taken before it, fields added, removed or changed between opens, and a calculation that raises.
#include "dbtestfixture.h"
#include "platform/db/tstringfield.h"

#include <functional>
#include <map>

namespace kiv::dbtest {
namespace {

using namespace Qt::StringLiterals;

// LABEL from CODE and NAME, and the lookup KIND when the data set has one; notes what each
// calculation read back of its own value and how often each row was calculated.
class TLabeller : public TComponent
{
    KIV_CLASS(TLabeller, TComponent)

public:
    int failOn = 0;
    std::map<int, int> counts;
    std::map<int, QString> readBack;

    void calc(TDataSet *dataSet)
    {
        const int id = dataSet->FieldByName(u"ID"_s)->AsInteger();
        ++counts[id];
        if (id == failOn)
            DatabaseError(u"no label for %1"_s.arg(id), dataSet);
        QString label = dataSet->FieldByName(u"CODE"_s)->AsString() + u' '
            + dataSet->FieldByName(u"NAME"_s)->AsString();
        if (TField *kind = dataSet->FindField(u"KIND"_s))
            label += u" / "_s + kind->AsString();
        TField *target = dataSet->FieldByName(u"LABEL"_s);
        target->SetAsString(label);
        readBack[id] = target->AsString();
    }
    // A layout change right after the open, as a list's controls make when they lay out fields.
    void relabel(TDataSet *dataSet)
    {
        dataSet->FieldByName(u"NAME"_s)->SetDisplayLabel(u"Наименование"_s);
    }

protected:
    using TComponent::TComponent;
};

const QString kLongGoodsName = u"Очень длинное наименование "_s.repeated(50);

struct GoodsRow
{
    int id;
    QString code;
    Variant name;
    Variant kindId;
};

const std::vector<GoodsRow> kGoods = {
    {1, u"К-1"_s, u"Наименование товара № 1"_s, 1},
    {2, u"К-2"_s, Null(), 2},
    {3, u"K-3"_s, u"Müller & Söhne"_s, Null()},
    {4, u"К-4"_s, kLongGoodsName, 1},
    {5, u"К-5"_s, u""_s, 3},
};

const std::map<int, QString> kGoodsKinds = {{1, u"Инструмент"_s}, {2, u"Еда"_s}};

// What the label shows of KIND: nothing (no such field), its looked-up title, or the empty value
// of a KIND that is no lookup.
enum class Kind { None, Looked, Empty };

QString goodsLabel(const GoodsRow &row, Kind kindShown)
{
    QString label = row.code + u' ' + (row.name.isNull() ? QString() : row.name.toString());
    if (kindShown == Kind::Empty)
        label += u" / "_s;
    if (kindShown == Kind::Looked) {
        const auto kind
            = row.kindId.isNull() ? kGoodsKinds.end() : kGoodsKinds.find(row.kindId.toInt());
        label += u" / "_s + (kind == kGoodsKinds.end() ? QString() : kind->second);
    }
    return label;
}

class Calculation : public DataSetTest
{
public:
    void SetUp() override
    {
        m_kinds = makeDataSet<TFixtureDataSet>({{"ID", ftInteger}, {"TITLE", ftString, 20}});
        for (const auto &[id, title] : kGoodsKinds)
            m_kinds->sourceRows.push_back({id, title});
        m_kinds->Open();
        m_goods = makeDataSet<TFixtureDataSet>({{"ID", ftInteger}, {"CODE", ftString, 10},
            {"NAME", ftString, 2000}, {"KIND_ID", ftInteger}});
        for (const GoodsRow &row : kGoods)
            m_goods->sourceRows.push_back({row.id, row.code, row.name, row.kindId});
        m_label = TStringField::Create(owner());
        m_label->SetFieldName(u"LABEL"_s);
        m_label->SetSize(3000);
        m_label->SetFieldKind(fkCalculated);
        m_label->SetDataSet(m_goods);
        m_labeller = TLabeller::Create(owner());
        m_goods->OnCalcFields = MakeMethod<&TLabeller::calc>(m_labeller);
    }
    TField *addKind()
    {
        TField *kind = TStringField::Create(owner());
        kind->SetFieldName(u"KIND"_s);
        kind->SetFieldKind(fkLookup);
        kind->SetLookupDataSet(m_kinds);
        kind->SetKeyFields(u"KIND_ID"_s);
        kind->SetLookupKeyFields(u"ID"_s);
        kind->SetLookupResultField(u"TITLE"_s);
        kind->SetDataSet(m_goods);
        return kind;
    }
    // Each row's label as read after its calculation, or "raised: <message>"; from First, or
    // from the row the open left current.
    QStringList walk(bool fromFirst = true)
    {
        QStringList labels;
        const auto attempt = [&](const std::function<void()> &step) {
            try {
                step();
                return true;
            } catch (const EDatabaseError &error) {
                labels << u"raised: "_s + error.message();
                return false;
            }
        };
        // A move whose calculation raises has moved: the row is read all the same.
        for (std::size_t i = 0; i < kGoods.size(); ++i) {
            if (i > 0 || fromFirst)
                attempt([&] { i == 0 ? m_goods->First() : m_goods->Next(); });
            attempt([&] { labels << m_label->AsString(); });
        }
        return labels;
    }

    // Public: the table's steps work on the fixture.
    TFixtureDataSet *m_kinds = nullptr;
    TFixtureDataSet *m_goods = nullptr;
    TField *m_label = nullptr;
    TLabeller *m_labeller = nullptr;
};

TEST_F(Calculation, EachRowIsCalculatedOnceFromTheFieldsItHasAtThatOpen)
{
    struct Case
    {
        const char *name;
        // Before the first open, and between the first open and the second.
        std::function<void(Calculation &)> before;
        std::function<void(Calculation &)> between;
        Kind kindFirst;
        Kind kindSecond;
    };
    const auto none = [](Calculation &) {};
    const std::vector<Case> cases = {
        {"calculated alone", none, none, Kind::None, Kind::None},
        {"a lookup beside it", [](Calculation &t) { t.addKind(); }, none, Kind::Looked,
            Kind::Looked},
        {"the lookup freed between opens", [](Calculation &t) { t.addKind(); },
            [](Calculation &t) { t.m_goods->FieldByName(u"KIND"_s)->Free(); }, Kind::Looked,
            Kind::None},
        {"a lookup added between opens", none, [](Calculation &t) { t.addKind(); }, Kind::None,
            Kind::Looked},
        {"the lookup made calculated between opens", [](Calculation &t) { t.addKind(); },
            [](Calculation &t) { t.m_goods->FieldByName(u"KIND"_s)->SetFieldKind(fkCalculated); },
            Kind::Looked, Kind::Empty},
        {"a field laid out again right after the open",
            [](Calculation &t) {
                t.m_goods->AfterOpen = MakeMethod<&TLabeller::relabel>(t.m_labeller);
            },
            none, Kind::None, Kind::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.before(*this);
        for (const int open : {1, 2}) {
            SCOPED_TRACE(open);
            const Kind kind = open == 1 ? c.kindFirst : c.kindSecond;
            if (open == 2) {
                m_goods->Close();
                c.between(*this);
            }
            m_labeller->counts.clear();
            m_labeller->readBack.clear();
            m_goods->Open();
            QStringList expected;
            for (const GoodsRow &row : kGoods)
                expected << goodsLabel(row, kind);
            EXPECT_EQ(walk(false), expected);
            for (const GoodsRow &row : kGoods) {
                EXPECT_EQ(m_labeller->counts[row.id], 1) << "row " << row.id;
                EXPECT_EQ(m_labeller->readBack[row.id], expected[row.id - 1]) << "row " << row.id;
            }
            // A walk from First again (a whole change) calculates each row once more.
            EXPECT_EQ(walk(), expected);
            for (const GoodsRow &row : kGoods)
                EXPECT_EQ(m_labeller->counts[row.id], 2) << "row " << row.id;
        }
    }
}

// A lookup field freed while the data set is open is no longer taken once the rows are
// calculated again.
TEST_F(Calculation, ALookupFreedWhileOpenIsNoLongerTaken)
{
    TField *kind = addKind();
    m_goods->Open();
    QStringList expected;
    for (const GoodsRow &row : kGoods)
        expected << goodsLabel(row, Kind::Looked);
    ASSERT_EQ(walk(), expected);
    kind->Free();
    m_goods->Refresh();
    expected.clear();
    for (const GoodsRow &row : kGoods)
        expected << goodsLabel(row, Kind::None);
    EXPECT_EQ(walk(), expected);
}

// Writing the looked-up title sets the key of the row that has it; a title no row has is
// refused and the key kept, and only Null or an empty text clears it.
TEST_F(Calculation, WritingALookupFieldFindsTheKeyOrRefusesAnUnknownTitle)
{
    TField *kind = addKind();
    m_goods->Open();
    struct Case
    {
        const char *name;
        Variant written;
        bool refused;
        Variant keyAfter; // KIND_ID of row 1, whose kind was 1
    };
    const Case cases[] = {
        {"a title of the list", Variant(u"Еда"_s), false, Variant(2)},
        {"a title no row has", Variant(u"л"_s), true, Variant(1)},
        {"a title's first letters only", Variant(u"Ед"_s), true, Variant(1)},
        {"an empty text", Variant(u""_s), false, Null()},
        {"Null", Null(), false, Null()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_goods->First();
        m_goods->Edit();
        if (c.refused) {
            EXPECT_THROW(kind->SetAsVariant(c.written), EDatabaseError);
        } else {
            EXPECT_NO_THROW(kind->SetAsVariant(c.written));
        }
        EXPECT_EQ(m_goods->State(), dsEdit);
        const Variant key = m_goods->FieldByName(u"KIND_ID"_s)->Value();
        EXPECT_EQ(key.isNull(), c.keyAfter.isNull());
        if (!c.keyAfter.isNull()) {
            EXPECT_EQ(key.toInt(), c.keyAfter.toInt());
        }
        m_goods->Cancel();
    }
}

TEST_F(Calculation, ARowWhoseCalculationRaisesKeepsNoValueAndRaisesAgain)
{
    addKind();
    m_labeller->failOn = 2;
    m_goods->Open();
    const QString raised = u"raised: no label for 2"_s;
    QStringList expected;
    for (const GoodsRow &row : kGoods) {
        if (row.id == 2)
            expected << raised << raised;
        else
            expected << goodsLabel(row, Kind::Looked);
    }
    EXPECT_EQ(walk(), expected);
    EXPECT_EQ(m_goods->State(), dsBrowse);
    m_labeller->failOn = 0;
    m_goods->First();
    m_goods->Next();
    EXPECT_EQ(m_label->AsString(), goodsLabel(kGoods[1], Kind::Looked))
        << "the row is calculated anew";
}

// The row an open lands on raises: the open reports it and leaves the data set open, browsing,
// its rows readable; closing and opening again works.
TEST_F(Calculation, AnOpenWhoseFirstRowRaisesLeavesTheDataSetOpen)
{
    m_labeller->failOn = 1;
    EXPECT_EQ(messageOf<EDatabaseError>([&] { m_goods->Open(); }), u"no label for 1"_s);
    EXPECT_TRUE(m_goods->Active());
    EXPECT_EQ(m_goods->State(), dsBrowse);
    EXPECT_EQ(messageOf<EDatabaseError>([&] { m_label->AsString(); }), u"no label for 1"_s);
    m_goods->Next();
    EXPECT_EQ(m_label->AsString(), goodsLabel(kGoods[1], Kind::None));
    m_labeller->failOn = 0;
    m_goods->Close();
    m_goods->Open();
    EXPECT_EQ(m_label->AsString(), goodsLabel(kGoods[0], Kind::None));
}

} // namespace
} // namespace kiv::dbtest
