// A scan nobody hears and typed reads straight from the record take shortcuts; these tests hold
// them to what the whole sequence and the virtual getters do.
#include "dbtestfixture.h"
#include "platform/db/tbooleanfield.h"
#include "platform/db/tdatetimefield.h"
#include "platform/db/tfloatfield.h"
#include "platform/db/tintegerfield.h"
#include "platform/db/tlargeintfield.h"

#include <functional>

namespace kiv::dbtest {
namespace {

// Its own class, so every move takes the whole sequence; it notes the scroll events it hears.
class TLoudMemDataSet : public TMemDataSet
{
    KIV_CLASS(TLoudMemDataSet, TMemDataSet)

public:
    std::vector<std::intptr_t> scrolls;
    int afterScrolls = 0;

    void DataEvent(TDataEvent event, std::intptr_t info) override
    {
        if (event == deDataSetScroll)
            scrolls.push_back(info);
        TMemDataSet::DataEvent(event, info);
    }

protected:
    using TMemDataSet::TMemDataSet;
    void DoAfterScroll() override
    {
        ++afterScrolls;
        TMemDataSet::DoAfterScroll();
    }
};

// DOUBLE is twice the ID.
class TDoubler : public TComponent
{
    KIV_CLASS(TDoubler, TComponent)

public:
    int calls = 0;
    void calc(TDataSet *dataSet)
    {
        ++calls;
        dataSet->FieldByName(QStringLiteral("DOUBLE"))
            ->SetAsInteger(dataSet->FieldByName(QStringLiteral("ID"))->AsInteger() * 2);
    }

protected:
    using TComponent::TComponent;
};

// One side of a comparison: a data set of IDs 1..8 with names, and what its listeners heard.
struct Side
{
    TMemDataSet *dataSet = nullptr;
    QStringList log;
    TRecordingLink link {&log};
    TDataSource *source = nullptr;
    TEventLog *events = nullptr;

    QString position() const
    {
        return QStringLiteral("%1 bof=%2 eof=%3 id=%4 name=%5 state=%6")
            .arg(dataSet->RecNo())
            .arg(dataSet->Bof())
            .arg(dataSet->Eof())
            .arg(dataSet->FieldByName(QStringLiteral("ID"))->AsInteger())
            .arg(dataSet->FieldByName(QStringLiteral("NAME"))->AsString())
            .arg(int(dataSet->State()));
    }
};

class QuietScroll : public DataSetTest
{
protected:
    template<class T> void fill(Side &side)
    {
        side.dataSet = makeDataSet<T>({{"ID", ftInteger}, {"NAME", ftString, 10}});
        side.dataSet->Open();
        for (int id = 1; id <= 8; ++id)
            side.dataSet->AppendRecord({id, QStringLiteral("n%1").arg(id)});
        side.dataSet->First();
        // No data source on the data set yet: the steps attach it.
        side.source = TDataSource::Create(owner());
        side.link.SetBufferCount(3);
        side.link.SetDataSource(side.source);
        side.events = TEventLog::Create(owner());
    }

    // Runs the step on both sides and compares what each answered, where it stands and what
    // its listeners heard.
    void both(const char *name, const std::function<QString(Side &)> &step)
    {
        SCOPED_TRACE(name);
        m_quiet.log.clear();
        m_loud.log.clear();
        m_quiet.events->log.clear();
        m_loud.events->log.clear();
        const QString quietAnswer = step(m_quiet);
        const QString loudAnswer = step(m_loud);
        EXPECT_EQ(quietAnswer, loudAnswer);
        EXPECT_EQ(m_quiet.position(), m_loud.position());
        EXPECT_EQ(m_quiet.log, m_loud.log);
        EXPECT_EQ(m_quiet.events->log, m_loud.events->log);
        if (m_quiet.link.Active()) {
            EXPECT_EQ(m_quiet.link.ActiveRecord(), m_loud.link.ActiveRecord());
            EXPECT_EQ(m_quiet.link.FirstRecord(), m_loud.link.FirstRecord());
        }
    }

    // The distances moved, in order.
    static QString moveBy(Side &side, std::initializer_list<int> distances)
    {
        QStringList moved;
        for (int distance : distances)
            moved << QString::number(side.dataSet->MoveBy(distance));
        return moved.join(u' ');
    }

    Side m_quiet;
    Side m_loud;
};

TEST_F(QuietScroll, MovesListenersAndEditsMatchTheWholeSequence)
{
    fill<TMemDataSet>(m_quiet);
    fill<TLoudMemDataSet>(m_loud);
    auto *loud = static_cast<TLoudMemDataSet *>(m_loud.dataSet);
    loud->scrolls.clear();
    loud->afterScrolls = 0;

    both("next", [](Side &s) { return moveBy(s, {1}); });
    both("forward", [](Side &s) { return moveBy(s, {3}); });
    both("back", [](Side &s) { return moveBy(s, {-2}); });
    both("zero", [](Side &s) { return moveBy(s, {0}); });
    both("past the end", [](Side &s) { return moveBy(s, {20}); });
    both("at the end", [](Side &s) { return moveBy(s, {1}); });
    both("past the top", [](Side &s) { return moveBy(s, {-20}); });
    both("at the top", [](Side &s) { return moveBy(s, {-1}); });
    both("a link joins", [](Side &s) {
        s.source->SetDataSet(s.dataSet);
        return moveBy(s, {2});
    });
    both("heard inside the window", [](Side &s) { return moveBy(s, {-1}); });
    both("heard past the window", [](Side &s) { return moveBy(s, {4}); });
    both("controls disabled", [](Side &s) {
        s.dataSet->DisableControls();
        return moveBy(s, {-3, 1});
    });
    both("controls enabled", [](Side &s) {
        s.dataSet->EnableControls();
        return moveBy(s, {1});
    });
    both("the link leaves", [](Side &s) {
        s.source->SetDataSet(nullptr);
        return moveBy(s, {-2});
    });
    both("handlers join", [](Side &s) {
        s.events->attach(s.dataSet);
        return moveBy(s, {1, 10, 1});
    });
    both("handlers leave", [](Side &s) {
        s.dataSet->BeforeScroll = {};
        s.dataSet->AfterScroll = {};
        return moveBy(s, {-4});
    });
    both("a modified edit is posted", [](Side &s) {
        s.dataSet->Edit();
        s.dataSet->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("edited"));
        return moveBy(s, {1, -1});
    });
    both("an untouched insert is dropped", [](Side &s) {
        s.dataSet->Insert();
        const QString moved = moveBy(s, {1});
        return moved + QStringLiteral(" of %1").arg(s.dataSet->RecordCount());
    });
    both("closed", [](Side &s) {
        s.dataSet->Close();
        const QString answer = messageOf<EDatabaseError>([&] { s.dataSet->Next(); });
        s.dataSet->Open();
        return answer;
    });

    // The override of the hooks heard every move, and AfterScroll also after Insert (the set
    // opened again at the end is empty).
    EXPECT_EQ(loud->scrolls,
        (std::vector<std::intptr_t> {1, 3, -2, 5, -7, 2, -1, 4, -3, 1, 1, -2, 1, 4, -4, 1, -1, 1}));
    EXPECT_EQ(loud->afterScrolls, 19);
}

TEST_F(QuietScroll, CalculatedFieldsAreComputedForEveryRowScanned)
{
    TMemDataSet *dataSet = makeDataSet({{"ID", ftInteger}});
    TField *doubled = TIntegerField::Create(owner());
    doubled->SetFieldName(QStringLiteral("DOUBLE"));
    doubled->SetFieldKind(fkCalculated);
    doubled->SetDataSet(dataSet);
    TDoubler *doubler = TDoubler::Create(owner());
    dataSet->OnCalcFields = MakeMethod<&TDoubler::calc>(doubler);
    dataSet->Open();
    for (int id = 1; id <= 5; ++id) {
        dataSet->Append();
        dataSet->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        dataSet->Post();
    }

    // Each row is calculated as the scan reaches it, read or not.
    doubler->calls = 0;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) { }
    EXPECT_EQ(doubler->calls, 5);

    QStringList seen;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        seen << QStringLiteral("%1:%2")
                    .arg(dataSet->FieldByName(QStringLiteral("ID"))->AsInteger())
                    .arg(doubled->AsInteger());
    EXPECT_EQ(seen, (QStringList {"1:2", "2:4", "3:6", "4:8", "5:10"}));
}

// A system-style field that changes how values are read.
class TShiftedIntegerField : public TIntegerField
{
    KIV_CLASS(TShiftedIntegerField, TIntegerField)

public:
    std::int32_t GetAsInteger() const override { return TIntegerField::GetAsInteger() + 1000; }

protected:
    using TIntegerField::TIntegerField;
};

class TInvertedBooleanField : public TBooleanField
{
    KIV_CLASS(TInvertedBooleanField, TBooleanField)

public:
    bool GetAsBoolean() const override { return !TBooleanField::GetAsBoolean(); }

protected:
    using TBooleanField::TBooleanField;
};

class DirectFieldRead : public DataSetTest
{ };

TEST_F(DirectFieldRead, TypedReadsAnswerAsTheGettersInEveryRowAndState)
{
    TMemDataSet *dataSet = makeDataSet({{"I", ftInteger}, {"L", ftLargeint}, {"F", ftFloat},
        {"C", ftCurrency}, {"B", ftBoolean}, {"D", ftDateTime}});
    dataSet->Open();
    dataSet->AppendRecord(
        {7, 1LL << 40, 2.5, Currency::fromRaw(12345), true, Variant::fromDateTime(45000.5)});
    dataSet->AppendRecord({Null(), Null(), Null(), Null(), Null(), Null()});
    dataSet->AppendRecord(
        {-3, -5LL, -0.5, Currency::fromRaw(-1), false, Variant::fromDateTime(1.5)});
    TField *i = dataSet->FieldByName(QStringLiteral("I"));
    TField *l = dataSet->FieldByName(QStringLiteral("L"));
    TField *f = dataSet->FieldByName(QStringLiteral("F"));
    TField *c = dataSet->FieldByName(QStringLiteral("C"));
    TField *b = dataSet->FieldByName(QStringLiteral("B"));
    TField *d = dataSet->FieldByName(QStringLiteral("D"));
    const auto reads = [&] {
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(i->AsInteger())
            .arg(l->AsLargeInt())
            .arg(f->AsFloat())
            .arg(c->AsCurrency().raw())
            .arg(b->AsBoolean())
            .arg(d->AsDateTime());
    };
    const auto getters = [&] {
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(i->GetAsInteger())
            .arg(l->GetAsLargeInt())
            .arg(f->GetAsFloat())
            .arg(c->GetAsCurrency().raw())
            .arg(b->GetAsBoolean())
            .arg(d->GetAsDateTime());
    };

    QStringList seen;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        EXPECT_EQ(reads(), getters());
        seen << reads();
    }
    EXPECT_EQ(seen,
        (QStringList {
            "7 1099511627776 2.5 12345 1 45000.5", "0 0 0 0 0 0", "-3 -5 -0.5 -1 0 1.5"}));

    // A row a link switches to, and back.
    dataSet->SetActiveRecord(0);
    EXPECT_EQ(reads(), seen[0]);
    dataSet->UpdateCursorPos();
    EXPECT_EQ(reads(), seen[2]);

    // The record being edited, not the stored row; the stored row again after Cancel.
    dataSet->Edit();
    i->SetAsInteger(42);
    b->SetAsBoolean(true);
    c->Clear();
    EXPECT_EQ(reads(), getters());
    EXPECT_EQ(reads(), QStringLiteral("42 -5 -0.5 0 1 1.5"));
    dataSet->Cancel();
    EXPECT_EQ(reads(), seen[2]);

    // A new row.
    dataSet->Append();
    EXPECT_EQ(reads(), QStringLiteral("0 0 0 0 0 0"));
    l->SetAsLargeInt(9);
    EXPECT_EQ(reads(), getters());
    EXPECT_EQ(l->AsLargeInt(), 9);
    dataSet->Post();
    EXPECT_EQ(l->AsLargeInt(), 9);
}

TEST_F(DirectFieldRead, OverriddenGettersAreStillAsked)
{
    TMemDataSet *dataSet = makeDataSet({{"ID", ftInteger}, {"FLAG", ftBoolean}});
    TField *id = TShiftedIntegerField::Create(owner());
    id->SetFieldName(QStringLiteral("ID"));
    id->SetDataSet(dataSet);
    TField *flag = TInvertedBooleanField::Create(owner());
    flag->SetFieldName(QStringLiteral("FLAG"));
    flag->SetDataSet(dataSet);
    dataSet->Open();
    dataSet->AppendRecord({5, true});
    dataSet->AppendRecord({Null(), Null()});

    dataSet->First();
    EXPECT_EQ(id->AsInteger(), 1005);
    EXPECT_FALSE(flag->AsBoolean());
    dataSet->Next();
    EXPECT_EQ(id->AsInteger(), 1000);
    EXPECT_TRUE(flag->AsBoolean());
}

} // namespace
} // namespace kiv::dbtest
