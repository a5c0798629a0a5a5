// Data links: the window of buffered rows, calculated fields per buffered row, data events and
// their arguments, DisableControls, data sources and field links.
#include "dbtestfixture.h"
#include "platform/db/tfielddatalink.h"
#include "platform/db/tintegerfield.h"
#include "platform/db/tstringfield.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

namespace kiv::dbtest {
namespace {

class LinkWindow : public DataSetTest
{
protected:
    void SetUp() override
    {
        m_dataSet = makeDataSet<TFixtureDataSet>({{"ID", ftInteger}});
        for (int id = 1; id <= 20; ++id)
            m_dataSet->sourceRows.push_back({id});
        m_link.SetBufferCount(5);
        m_link.SetDataSource(sourceFor(m_dataSet));
        m_dataSet->Open();
        m_log.clear();
    }
    int idAt(int record)
    {
        const int active = m_link.ActiveRecord();
        m_link.SetActiveRecord(record);
        const int id = m_dataSet->FieldByName(QStringLiteral("ID"))->AsInteger();
        m_link.SetActiveRecord(active);
        return id;
    }

    QStringList m_log;
    TRecordingLink m_link {&m_log};
    TFixtureDataSet *m_dataSet = nullptr;
};

TEST_F(LinkWindow, SlidesOnlyWhenTheActiveRowLeavesIt)
{
    struct Step
    {
        const char *name;
        std::function<void(TDataSet *)> move;
        int active;
        int first;
        const char *heard;
    };
    const Step steps[] = {
        {"inside", [](TDataSet *d) { d->MoveBy(3); }, 3, 0, "link:DataSetScrolled(0)"},
        {"to the last row", [](TDataSet *d) { d->Next(); }, 4, 0, "link:DataSetScrolled(0)"},
        {"one past", [](TDataSet *d) { d->Next(); }, 4, 1, "link:DataSetScrolled(1)"},
        {"far forward", [](TDataSet *d) { d->MoveBy(7); }, 4, 8, "link:DataSetScrolled(7)"},
        {"back inside", [](TDataSet *d) { d->MoveBy(-2); }, 2, 8, "link:DataSetScrolled(0)"},
        {"back past the top", [](TDataSet *d) { d->MoveBy(-5); }, 0, 5, "link:DataSetScrolled(-3)"},
        {"last", [](TDataSet *d) { d->Last(); }, 4, 15, "link:DataSetChanged"},
        {"first", [](TDataSet *d) { d->First(); }, 0, 0, "link:DataSetChanged"},
        {"record number", [](TDataSet *d) { d->SetRecNo(11); }, 4, 6, "link:DataSetChanged"},
        {"locate inside", [](TDataSet *d) { d->Locate(QStringLiteral("ID"), 8, {}); }, 1, 6,
            "link:DataSetChanged"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        m_log.clear();
        step.move(m_dataSet);
        ASSERT_FALSE(m_log.isEmpty());
        EXPECT_EQ(m_log.first(), QStringLiteral("link:CheckBrowseMode"));
        EXPECT_EQ(m_log.mid(1), QStringList {QString::fromUtf8(step.heard)});
        EXPECT_EQ(m_link.ActiveRecord(), step.active);
        EXPECT_EQ(m_link.FirstRecord(), step.first);
        EXPECT_EQ(m_link.RecordCount(), 5);
        EXPECT_EQ(idAt(step.active), m_dataSet->RecNo());
    }
}

TEST_F(LinkWindow, StaysFullWhenRowsGoAndShowsEachRowByActiveRecord)
{
    m_dataSet->Last();
    m_dataSet->Delete();
    EXPECT_EQ(m_link.FirstRecord(), 14);
    EXPECT_EQ(m_link.ActiveRecord(), 4);
    for (int record = 0; record < 5; ++record)
        EXPECT_EQ(idAt(record), 15 + record);
    EXPECT_EQ(m_dataSet->FieldByName(QStringLiteral("ID"))->AsInteger(), 19)
        << "setting ActiveRecord back restores the current row";
    m_link.SetBufferCount(30);
    EXPECT_EQ(m_link.FirstRecord(), 0);
    EXPECT_EQ(m_link.RecordCount(), 19);
    m_dataSet->Append();
    EXPECT_EQ(m_link.RecordCount(), 20) << "the new row is in the window";
}

// Fills DOUBLE with twice the ID and notes which rows it calculated.
class TCalculator : public TComponent
{
    KIV_CLASS(TCalculator, TComponent)

public:
    QStringList calculated;
    TDataSetState stateSeen = dsInactive;
    void calc(TDataSet *dataSet)
    {
        stateSeen = dataSet->State();
        const int id = dataSet->FieldByName(QStringLiteral("ID"))->AsInteger();
        calculated << QString::number(id);
        dataSet->FieldByName(QStringLiteral("DOUBLE"))->SetAsInteger(id * 2);
    }

protected:
    using TComponent::TComponent;
};

TEST_F(LinkWindow, OnCalcFieldsRunsOnceForEveryBufferedRow)
{
    m_dataSet->Close();
    TField *doubled = TIntegerField::Create(owner());
    doubled->SetFieldName(QStringLiteral("DOUBLE"));
    doubled->SetFieldKind(fkCalculated);
    doubled->SetDataSet(m_dataSet);
    TCalculator *calculator = TCalculator::Create(owner());
    m_dataSet->OnCalcFields = MakeMethod<&TCalculator::calc>(calculator);

    m_dataSet->Open();
    EXPECT_EQ(calculator->calculated, (QStringList {"1", "2", "3", "4", "5"}));
    EXPECT_EQ(calculator->stateSeen, dsCalcFields);
    EXPECT_EQ(m_dataSet->State(), dsBrowse);
    for (int record = 0; record < 5; ++record) {
        m_link.SetActiveRecord(record);
        EXPECT_EQ(doubled->AsInteger(), (record + 1) * 2);
    }
    m_link.SetActiveRecord(0);
    calculator->calculated.clear();
    m_dataSet->MoveBy(4);
    EXPECT_TRUE(calculator->calculated.isEmpty());
    m_dataSet->MoveBy(2);
    calculator->calculated.sort();
    EXPECT_EQ(calculator->calculated, (QStringList {"6", "7"}));

    m_dataSet->Edit();
    EXPECT_EQ(messageOf<EDatabaseError>([&] { doubled->SetAsInteger(1); }),
        dbMessage(DbMessage::CalcFieldWrite, {QStringLiteral("DOUBLE")}));
    calculator->calculated.clear();
    m_dataSet->FieldByName(QStringLiteral("ID"))->SetAsInteger(100);
    EXPECT_EQ(calculator->calculated, (QStringList {"100"}));
    EXPECT_EQ(doubled->AsInteger(), 200);
    m_dataSet->SetAutoCalcFields(false);
    m_dataSet->FieldByName(QStringLiteral("ID"))->SetAsInteger(50);
    EXPECT_EQ(doubled->AsInteger(), 200) << "without AutoCalcFields a change does not recalculate";
}

// Counts the calculations per ID; the label is set on even IDs only, so that a record reused for
// another row must not keep the label of the row before.
class TLabelCalculator : public TComponent
{
    KIV_CLASS(TLabelCalculator, TComponent)

public:
    std::map<int, int> counts;
    void calc(TDataSet *dataSet)
    {
        const int id = dataSet->FieldByName(QStringLiteral("ID"))->AsInteger();
        ++counts[id];
        if (id % 2 == 0)
            dataSet->FieldByName(QStringLiteral("LABEL"))
                ->SetAsString(QStringLiteral("метка %1").arg(id).repeated(id % 7 + 1));
    }

protected:
    using TComponent::TComponent;
};

TEST_F(LinkWindow, LongScansCalculateEachRowOnceAndReadItsOwnValues)
{
    constexpr int kRows = 400;
    TMemDataSet *dataSet = makeDataSet({{"ID", ftInteger}});
    TField *label = TStringField::Create(owner());
    label->SetFieldName(QStringLiteral("LABEL"));
    label->SetSize(200);
    label->SetFieldKind(fkCalculated);
    label->SetDataSet(dataSet);
    auto *calculator = TLabelCalculator::Create(owner());
    dataSet->OnCalcFields = MakeMethod<&TLabelCalculator::calc>(calculator);
    dataSet->Open();
    TField *idField = dataSet->FieldByName(QStringLiteral("ID"));
    for (int id = 1; id <= kRows; ++id) {
        dataSet->Append();
        idField->SetAsInteger(id);
        dataSet->Post();
    }
    const auto expected = [](int id) {
        return id % 2 == 0 ? QStringLiteral("метка %1").arg(id).repeated(id % 7 + 1) : QString();
    };
    // The first row whose label is not its own, read twice.
    const auto wrongRow = [&] {
        const int id = idField->AsInteger();
        const bool right = label->IsNull() == (id % 2 != 0) && label->AsString() == expected(id)
            && label->AsString() == expected(id);
        return right ? 0 : id;
    };

    struct Pass
    {
        const char *name;
        std::function<void()> step;
        std::function<bool()> done;
        std::function<void()> start;
    };
    const Pass passes[] = {
        {"forward", [&] { dataSet->Next(); }, [&] { return dataSet->Eof(); },
            [&] { dataSet->First(); }},
        {"backward", [&] { dataSet->Prior(); }, [&] { return dataSet->Bof(); },
            [&] { dataSet->Last(); }},
    };
    for (const Pass &pass : passes) {
        SCOPED_TRACE(pass.name);
        calculator->counts.clear();
        int wrong = 0;
        int rows = 0;
        for (pass.start(); !pass.done(); pass.step()) {
            if (const int id = wrongRow(); id != 0 && wrong == 0)
                wrong = id;
            ++rows;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(rows, kRows);
        // Once per row however often it is read. First and Last tell a data-set change, which
        // drops the calculated records after the row they move to was calculated: that row
        // alone may be calculated twice.
        EXPECT_EQ(int(calculator->counts.size()), kRows);
        const int startId = pass.name == std::string_view("forward") ? 1 : kRows;
        EXPECT_LE(calculator->counts[startId], 2);
        calculator->counts.erase(startId);
        const auto most = std::max_element(calculator->counts.begin(), calculator->counts.end(),
            [](const auto &a, const auto &b) { return a.second < b.second; });
        EXPECT_EQ(most->second, 1) << "row " << most->first;
    }

    // A window of ten rows at the end: its rows stay calculated while the cursor scans on.
    TRecordingLink window {&m_log};
    window.SetBufferCount(10);
    window.SetDataSource(sourceFor(dataSet));
    dataSet->Last();
    calculator->counts.clear();
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) { }
    calculator->counts.clear();
    for (int record = 0; record < window.BufferCount(); ++record) {
        window.SetActiveRecord(record);
        EXPECT_EQ(wrongRow(), 0);
    }
    EXPECT_TRUE(calculator->counts.empty());
}

TEST_F(LinkWindow, DisabledControlsHearOneChangeAtTheEnd)
{
    m_dataSet->DisableControls();
    m_dataSet->DisableControls();
    m_dataSet->Next();
    m_dataSet->Edit();
    m_dataSet->FieldByName(QStringLiteral("ID"))->SetAsInteger(99);
    m_dataSet->Last();
    m_dataSet->First();
    m_dataSet->EnableControls();
    EXPECT_TRUE(m_dataSet->ControlsDisabled());
    EXPECT_TRUE(m_log.isEmpty());
    m_dataSet->EnableControls();
    EXPECT_FALSE(m_dataSet->ControlsDisabled());
    EXPECT_EQ(m_log, QStringList {"link:DataSetChanged"});
    m_dataSet->EnableControls();
    EXPECT_EQ(m_log, QStringList {"link:DataSetChanged"}) << "unpaired EnableControls is ignored";
}

TEST_F(LinkWindow, EnablingReportsAStateAndLayoutChangeHeldBack)
{
    m_dataSet->DisableControls();
    m_dataSet->Edit();
    m_dataSet->FieldByName(QStringLiteral("ID"))->SetVisible(false);
    m_dataSet->EnableControls();
    EXPECT_EQ(m_log, (QStringList {"link:EditingChanged", "link:LayoutChanged"}));
}

TEST_F(LinkWindow, EventsReachTheLinkWithTheirArguments)
{
    TField *id = m_dataSet->FieldByName(QStringLiteral("ID"));
    m_link.events.clear();
    m_dataSet->MoveBy(2);
    m_dataSet->Edit();
    id->SetAsInteger(5);
    id->FocusControl();
    TComponent *descriptor = TComponent::Create(owner());
    m_dataSet->DataEvent(dePropertyChange, reinterpret_cast<std::intptr_t>(descriptor));
    m_dataSet->DataEvent(deConnectChange, 77);
    const std::vector<std::pair<TDataEvent, std::intptr_t>> expected = {
        {deCheckBrowseMode, 0},
        {deDataSetScroll, 2},
        {deCheckBrowseMode, 0},
        {deUpdateState, 0},
        {deRecordChange, 0},
        {deFieldChange, reinterpret_cast<std::intptr_t>(id)},
        {deFocusControl, 0},
        {dePropertyChange, reinterpret_cast<std::intptr_t>(descriptor)},
        {deConnectChange, 77},
    };
    // The focus event carries the address of a field reference: the link read the field from it.
    EXPECT_TRUE(m_log.contains(QStringLiteral("link:FocusControl(ID)")));
    for (auto &[event, info] : m_link.events) {
        if (event == deFocusControl)
            info = 0;
    }
    EXPECT_EQ(m_link.events, expected);
}

// Notes what a data source reports.
class TSourceWatcher : public TComponent
{
    KIV_CLASS(TSourceWatcher, TComponent)

public:
    QStringList heard;
    void dataChange(TObject *, TField *field)
    {
        heard << QStringLiteral("data:") + (field ? field->FieldName() : QStringLiteral("nil"));
    }
    void stateChange(TObject *sender)
    {
        heard << QStringLiteral("state:%1").arg(static_cast<TDataSource *>(sender)->State());
    }

protected:
    using TComponent::TComponent;
};

TEST_F(LinkWindow, DataSourceReportsStateAndDataAndCanBeDisabled)
{
    TDataSource *source = m_link.DataSource();
    TSourceWatcher *watcher = TSourceWatcher::Create(owner());
    source->OnDataChange = MakeMethod<&TSourceWatcher::dataChange>(watcher);
    source->OnStateChange = MakeMethod<&TSourceWatcher::stateChange>(watcher);
    source->Edit();
    m_dataSet->FieldByName(QStringLiteral("ID"))->SetAsInteger(3);
    m_dataSet->Post();
    EXPECT_EQ(
        watcher->heard, (QStringList {"state:2", "data:nil", "data:ID", "state:1", "data:nil"}));
    source->SetEnabled(false);
    EXPECT_FALSE(m_link.Active());
    m_log.clear();
    m_dataSet->Next();
    EXPECT_TRUE(m_log.isEmpty());
    source->SetAutoEdit(false);
    source->SetEnabled(true);
    EXPECT_TRUE(m_link.Active());
    EXPECT_FALSE(m_link.Edit());
    EXPECT_EQ(m_dataSet->State(), dsBrowse);
}

TEST_F(LinkWindow, FreeingTheDataSetDeactivatesTheLink)
{
    m_dataSet->Free();
    EXPECT_FALSE(m_link.Active());
    EXPECT_EQ(m_link.DataSet(), nullptr);
}

// A link that notes when it hears a scroll and, the first time, may run an action.
class TActingLink : public TDataLink
{
public:
    TActingLink(QStringList *heard, int number)
        : m_heard(heard)
        , m_number(number)
    { }
    std::function<void()> action;

protected:
    void DataSetScrolled(int) override
    {
        *m_heard << QString::number(m_number);
        if (auto run = std::exchange(action, nullptr))
            run();
    }

private:
    QStringList *m_heard;
    int m_number;
};

// Listeners present when a scroll begins hear it once each, in order, unless one of them made
// another leave first; one that joins meanwhile hears only the next. Alike for data sources on
// the data set (each with its link) and for links on one source, also past a handful of them.
TEST_F(LinkWindow, ListenersThatComeOrGoWhileOneIsTold)
{
    enum class Act { LeaveSelf, LeaveNext, LeaveFirst, Join };
    struct Case
    {
        const char *name;
        bool sources;
        int count;
        int actor;
        Act act;
        const char *heard;
        const char *heardNext;
    };
    const Case cases[] = {
        {"one source leaves", true, 1, 0, Act::LeaveSelf, "0", ""},
        {"one source, one joins", true, 1, 0, Act::Join, "0", "0,99"},
        {"first of two makes the second leave", true, 2, 0, Act::LeaveNext, "0", "0"},
        {"second of two makes the first leave", true, 2, 1, Act::LeaveFirst, "0,1", "1"},
        {"ten sources, the third leaves", true, 10, 2, Act::LeaveSelf, "0,1,2,3,4,5,6,7,8,9",
            "0,1,3,4,5,6,7,8,9"},
        {"ten sources, the ninth drops the tenth", true, 10, 8, Act::LeaveNext, "0,1,2,3,4,5,6,7,8",
            "0,1,2,3,4,5,6,7,8"},
        {"ten sources, one joins", true, 10, 4, Act::Join, "0,1,2,3,4,5,6,7,8,9",
            "0,1,2,3,4,5,6,7,8,9,99"},
        {"one link leaves", false, 1, 0, Act::LeaveSelf, "0", ""},
        {"one link, one joins", false, 1, 0, Act::Join, "0", "0,99"},
        {"first of two links drops the second", false, 2, 0, Act::LeaveNext, "0", "0"},
        {"ten links, the last drops the first", false, 10, 9, Act::LeaveFirst,
            "0,1,2,3,4,5,6,7,8,9", "1,2,3,4,5,6,7,8,9"},
        {"ten links, the first drops the second", false, 10, 0, Act::LeaveNext, "0,2,3,4,5,6,7,8,9",
            "0,2,3,4,5,6,7,8,9"},
        {"ten links, one joins", false, 10, 9, Act::Join, "0,1,2,3,4,5,6,7,8,9",
            "0,1,2,3,4,5,6,7,8,9,99"},
    };
    m_link.SetDataSource(nullptr);
    TFixtureDataSet *other = namesDataSet({"a", "b"});
    other->Open();
    TDataSource *otherSource = sourceFor(other);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_dataSet->First();
        QStringList heard;
        std::vector<std::unique_ptr<TActingLink>> links;
        TDataSource *shared = c.sources ? nullptr : sourceFor(m_dataSet);
        // Moves a listener over to another open data set (where it would hear the scroll if it
        // were still told), or adds one numbered 99.
        const auto leave = [&](int at) {
            TActingLink *link = links[std::size_t(at)].get();
            if (c.sources)
                link->DataSource()->SetDataSet(other);
            else
                link->SetDataSource(otherSource);
        };
        const auto join = [&] {
            links.push_back(std::make_unique<TActingLink>(&heard, 99));
            links.back()->SetDataSource(c.sources ? sourceFor(m_dataSet) : shared);
        };
        for (int i = 0; i < c.count; ++i) {
            links.push_back(std::make_unique<TActingLink>(&heard, i));
            links.back()->SetDataSource(c.sources ? sourceFor(m_dataSet) : shared);
        }
        TActingLink *actor = links[std::size_t(c.actor)].get();
        switch (c.act) {
        case Act::LeaveSelf:
            actor->action = [&, at = c.actor] { leave(at); };
            break;
        case Act::LeaveNext:
            actor->action = [&, at = c.actor + 1] { leave(at); };
            break;
        case Act::LeaveFirst:
            actor->action = [&] { leave(0); };
            break;
        case Act::Join:
            actor->action = join;
            break;
        }
        m_dataSet->Next();
        EXPECT_EQ(heard.join(u','), QString::fromUtf8(c.heard));
        heard.clear();
        m_dataSet->Next();
        EXPECT_EQ(heard.join(u','), QString::fromUtf8(c.heardNext));
        EXPECT_EQ(other->RecNo(), 1);
        for (const auto &link : links) {
            if (c.sources && link->DataSource())
                link->DataSource()->SetDataSet(nullptr);
        }
        if (shared)
            shared->SetDataSet(nullptr);
    }
}

// Notes the notifications of a field link.
class TControlProbe : public TComponent
{
    KIV_CLASS(TControlProbe, TComponent)

public:
    QStringList heard;
    void dataChange(TObject *) { heard << QStringLiteral("data"); }
    void updateData(TObject *) { heard << QStringLiteral("update"); }
    void editingChange(TObject *) { heard << QStringLiteral("editing"); }

protected:
    using TComponent::TComponent;
};

TEST_F(LinkWindow, FieldLinkFollowsItsField)
{
    TControlProbe *probe = TControlProbe::Create(owner());
    TFieldDataLink fieldLink;
    fieldLink.OnDataChange = MakeMethod<&TControlProbe::dataChange>(probe);
    fieldLink.OnUpdateData = MakeMethod<&TControlProbe::updateData>(probe);
    fieldLink.OnEditingChange = MakeMethod<&TControlProbe::editingChange>(probe);
    fieldLink.SetDataSource(m_link.DataSource());
    fieldLink.SetFieldName(QStringLiteral("id"));
    EXPECT_EQ(fieldLink.Field(), m_dataSet->FieldByName(QStringLiteral("ID")));
    probe->heard.clear();
    EXPECT_TRUE(fieldLink.Edit());
    fieldLink.Modified();
    m_dataSet->Post();
    EXPECT_EQ(probe->heard, (QStringList {"editing", "data", "update", "editing", "data"}));
    fieldLink.Field()->SetReadOnly(true);
    EXPECT_FALSE(fieldLink.CanModify());
    EXPECT_FALSE(fieldLink.Edit());
    EXPECT_THROW(fieldLink.SetFieldName(QStringLiteral("NOPE")), EDatabaseError);
}

// A reopen while controls are disabled ends in a layout change; a field that survives it (a
// persistent one, or a new one allocated where the old one was freed) still shows the new record.
TEST_F(LinkWindow, FieldLinkShowsTheRecordAfterAReopenThatKeptItsField)
{
    TMemDataSet *dataSet = makeDataSet({{"ID", ftInteger}});
    TField *id = TIntegerField::Create(owner());
    id->SetFieldName(QStringLiteral("ID"));
    id->SetDataSet(dataSet);
    dataSet->Open();
    dataSet->AppendRecord({1});
    TDataSource *source = TDataSource::Create(owner());
    source->SetDataSet(dataSet);
    TControlProbe *probe = TControlProbe::Create(owner());
    TFieldDataLink fieldLink;
    fieldLink.OnDataChange = MakeMethod<&TControlProbe::dataChange>(probe);
    fieldLink.SetDataSource(source);
    fieldLink.SetFieldName(QStringLiteral("ID"));
    ASSERT_EQ(fieldLink.Field(), id);
    probe->heard.clear();
    dataSet->DisableControls();
    dataSet->Close();
    dataSet->Open();
    dataSet->EnableControls();
    EXPECT_EQ(fieldLink.Field(), id);
    EXPECT_EQ(probe->heard, QStringList {QStringLiteral("data")});
}

} // namespace
} // namespace kiv::dbtest
