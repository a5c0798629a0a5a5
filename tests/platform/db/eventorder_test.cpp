// The order of events of every data-set operation, as data sets, links and handlers hear it.
#include "dbtestfixture.h"

#include <functional>

namespace kiv::dbtest {
namespace {

// One row of the operation table. Setup brings a fresh set into the starting state, action
// performs the operation under test, and expected and state are what the log and the data set must
// show afterwards.
struct EventCase
{
    const char *name;
    // May be nullptr, as in the "open" row, and the action then meets the set still closed. The
    // log is passed in so that a row can attach a field once the set is open.
    std::function<void(TFixtureDataSet *, TEventLog *)> setup;
    std::function<void(TFixtureDataSet *)> action;
    // Compared as a whole list, so one extra, missing or swapped event fails the row. An empty
    // list demands silence.
    QStringList expected;
    TDataSetState state;
};

// Needs a set in dsEdit or dsInsert: writing a field in browse state raises NotEditing.
void setName(TDataSet *dataSet, const char *text)
{
    dataSet->FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromUtf8(text));
}

// The end of a successful post, shared by an explicit Post and by a Next that posts on its way, so
// both are held to the same order.
const QStringList kPostTail = {"link:EditingChanged", "link:DataSetChanged", "AfterPost"};

// Row names become test names through caseName, so they must stay distinct after that conversion;
// GoogleTest rejects duplicate names.
const EventCase kEventCases[] = {
    {"open", nullptr, [](TFixtureDataSet *d) { d->Open(); },
        {"BeforeOpen", "link:ActiveChanged", "AfterOpen", "AfterScroll"}, dsBrowse},
    {"open an empty set", [](TFixtureDataSet *d, TEventLog *) { d->sourceRows.clear(); },
        [](TFixtureDataSet *d) { d->Open(); }, {"BeforeOpen", "link:ActiveChanged", "AfterOpen"},
        dsBrowse},
    {"next", [](TFixtureDataSet *d, TEventLog *) { d->Open(); },
        [](TFixtureDataSet *d) { d->Next(); },
        {"link:CheckBrowseMode", "BeforeScroll", "link:DataSetScrolled(1)", "AfterScroll"},
        dsBrowse},
    {"next at the end",
        [](TFixtureDataSet *d, TEventLog *) {
            // From the last row Next has nowhere to go: CheckBrowseMode and BeforeScroll are still
            // heard, but no DataSetScrolled and no AfterScroll follow.
            d->Open();
            d->Last();
        },
        [](TFixtureDataSet *d) { d->Next(); }, {"link:CheckBrowseMode", "BeforeScroll"}, dsBrowse},
    {"first",
        [](TFixtureDataSet *d, TEventLog *) {
            // Starting on the last row makes First a real move. Links hear it as DataSetChanged,
            // not as the DataSetScrolled that Next sends.
            d->Open();
            d->Last();
        },
        [](TFixtureDataSet *d) { d->First(); },
        {"link:CheckBrowseMode", "BeforeScroll", "link:DataSetChanged", "AfterScroll"}, dsBrowse},
    {"insert",
        [](TFixtureDataSet *d, TEventLog *) {
            // Inserts from the second row. Links hear EditingChanged before OnNewRecord fills the
            // record and DataSetChanged after it.
            d->Open();
            d->Next();
        },
        [](TFixtureDataSet *d) { d->Insert(); },
        {"link:CheckBrowseMode", "BeforeInsert", "BeforeScroll", "link:EditingChanged",
            "OnNewRecord", "link:DataSetChanged", "AfterInsert", "AfterScroll"},
        dsInsert},
    {"edit on an empty set",
        [](TFixtureDataSet *d, TEventLog *) {
            // With no row to edit, Edit becomes an insert: the list equals that of the "insert"
            // row, BeforeEdit and AfterEdit stay silent, and the state ends as dsInsert.
            d->sourceRows.clear();
            d->Open();
        },
        [](TFixtureDataSet *d) { d->Edit(); },
        {"link:CheckBrowseMode", "BeforeInsert", "BeforeScroll", "link:EditingChanged",
            "OnNewRecord", "link:DataSetChanged", "AfterInsert", "AfterScroll"},
        dsInsert},
    {"edit", [](TFixtureDataSet *d, TEventLog *) { d->Open(); },
        [](TFixtureDataSet *d) { d->Edit(); },
        {"link:CheckBrowseMode", "BeforeEdit", "link:EditingChanged", "link:RecordChanged(nil)",
            "AfterEdit"},
        dsEdit},
    {"edit while editing",
        [](TFixtureDataSet *d, TEventLog *) {
            // The second Edit does nothing, so calling code may call Edit without asking for the
            // state first.
            d->Open();
            d->Edit();
        },
        [](TFixtureDataSet *d) { d->Edit(); }, {}, dsEdit},
    {"field change",
        [](TFixtureDataSet *d, TEventLog *log) {
            d->Open();
            d->Edit();
            // The field is attached after Open and Edit, so its handlers are in place for the one
            // write in the action. The link hears the field's name here, where Edit itself reports
            // nil.
            log->attachField(d->FieldByName(QStringLiteral("NAME")));
        },
        [](TFixtureDataSet *d) { setName(d, "x"); },
        {"NAME.OnValidate", "NAME.OnChange", "link:RecordChanged(NAME)"}, dsEdit},
    {"post",
        [](TFixtureDataSet *d, TEventLog *) {
            // UpdateData comes first in the expected list, so links can hand over what they hold
            // before BeforePost runs.
            d->Open();
            d->Edit();
            setName(d, "x");
        },
        [](TFixtureDataSet *d) { d->Post(); },
        QStringList {"link:UpdateData", "link:CheckBrowseMode", "BeforePost"} + kPostTail,
        dsBrowse},
    {"failing post",
        [](TFixtureDataSet *d, TEventLog *) {
            // The write fails after BeforePost, so OnPostError ends the list and nothing of
            // kPostTail is heard. The state stays dsEdit, which leaves the edit open for another
            // Post or a Cancel.
            d->failPost = true;
            d->Open();
            d->Edit();
            setName(d, "x");
        },
        [](TFixtureDataSet *d) {
            // The error is caught inside the action; if it escaped, the test would end before the
            // log and the state are compared.
            EXPECT_EQ(messageOf<EDatabaseError>([&] { d->Post(); }),
                QStringLiteral("Fixture: write failed"));
        },
        {"link:UpdateData", "link:CheckBrowseMode", "BeforePost", "OnPostError"}, dsEdit},
    {"cancel of an insert",
        [](TFixtureDataSet *d, TEventLog *) {
            // The pending row disappears without scroll events: links learn of it from
            // DataSetChanged alone.
            d->Open();
            d->Insert();
        },
        [](TFixtureDataSet *d) { d->Cancel(); },
        {"link:CheckBrowseMode", "BeforeCancel", "link:EditingChanged", "link:DataSetChanged",
            "AfterCancel"},
        dsBrowse},
    {"next from an untouched insert",
        [](TFixtureDataSet *d, TEventLog *) {
            // An insert nobody wrote to is cancelled, not posted. CheckBrowseMode is heard twice,
            // first from Next and then from the Cancel it triggers, whose own sequence begins with
            // it. Only after AfterCancel does the move by one row begin.
            d->Open();
            d->Insert();
        },
        [](TFixtureDataSet *d) { d->Next(); },
        {"link:CheckBrowseMode", "link:UpdateData", "link:CheckBrowseMode", "BeforeCancel",
            "link:EditingChanged", "link:DataSetChanged", "AfterCancel", "BeforeScroll",
            "link:DataSetScrolled(1)", "AfterScroll"},
        dsBrowse},
    {"next from a modified edit",
        [](TFixtureDataSet *d, TEventLog *) {
            // A modified edit is posted before the move. UpdateData is heard twice: once while
            // Next leaves the row and once as the start of the Post sequence. The scroll events
            // wait until AfterPost.
            d->Open();
            d->Edit();
            setName(d, "x");
        },
        [](TFixtureDataSet *d) { d->Next(); },
        QStringList {"link:CheckBrowseMode", "link:UpdateData", "link:UpdateData",
            "link:CheckBrowseMode", "BeforePost"}
            + kPostTail + QStringList {"BeforeScroll", "link:DataSetScrolled(1)", "AfterScroll"},
        dsBrowse},
    {"delete",
        [](TFixtureDataSet *d, TEventLog *) {
            // The delete events enclose the change: BeforeDelete precedes BeforeScroll, and
            // AfterDelete precedes AfterScroll.
            d->Open();
            d->Next();
        },
        [](TFixtureDataSet *d) { d->Delete(); },
        {"link:CheckBrowseMode", "BeforeDelete", "BeforeScroll", "link:DataSetChanged",
            "AfterDelete", "AfterScroll"},
        dsBrowse},
    {"refresh", [](TFixtureDataSet *d, TEventLog *) { d->Open(); },
        [](TFixtureDataSet *d) { d->Refresh(); },
        {"BeforeRefresh", "link:CheckBrowseMode", "link:DataSetChanged", "AfterRefresh"}, dsBrowse},
    {"close with a pending edit",
        [](TFixtureDataSet *d, TEventLog *) {
            // Close neither posts nor cancels the edit: no UpdateData, BeforePost or BeforeCancel
            // is heard, and the typed text is lost.
            d->Open();
            d->Edit();
            setName(d, "x");
        },
        [](TFixtureDataSet *d) { d->Close(); },
        {"BeforeClose", "link:ActiveChanged", "link:EditingChanged", "AfterClose"}, dsInactive},
};

class EventOrder : public DataSetTest, public ::testing::WithParamInterface<EventCase>
{ };

// Wires handlers and link to a closed set, runs the setup, empties the log, then runs the action.
// Each row gets its own data set, so a cleared sourceRows or a set failPost does not reach the
// next row.
TEST_P(EventOrder, OperationHearsItsSequence)
{
    const EventCase &c = GetParam();
    TFixtureDataSet *dataSet = namesDataSet({"a", "b", "c"});
    // Error messages begin with the component's name; the "failing post" row expects "Fixture:
    // write failed".
    dataSet->SetName(QStringLiteral("Fixture"));
    TEventLog *log = TEventLog::Create(owner());
    log->attach(dataSet);
    // The link writes into the same list as the handlers, which is what makes their relative order
    // comparable.
    TRecordingLink link(&log->log);
    link.SetDataSource(sourceFor(dataSet));
    // Calling an empty std::function would throw std::bad_function_call.
    if (c.setup)
        c.setup(dataSet, log);
    // Drops what the wiring and the setup recorded, so expected lists the action's events alone.
    log->log.clear();

    c.action(dataSet);

    EXPECT_EQ(log->log, c.expected);
    // The log cannot replace this check: "edit while editing" logs nothing, and "insert" logs the
    // same as "edit on an empty set".
    EXPECT_EQ(dataSet->State(), c.state);
}

INSTANTIATE_TEST_SUITE_P(Operations, EventOrder, ::testing::ValuesIn(kEventCases),
    [](const ::testing::TestParamInfo<EventCase> &param) { return caseName(param.param.name); });

class EventOutcome : public DataSetTest
{
protected:
    // Handed out closed, so each test opens it itself after setting the switches it needs.
    TFixtureDataSet *m_dataSet = namesDataSet({"a", "b", "c"});
};

TEST_F(EventOutcome, CancelledInsertLeavesRowsAndPositionAsTheyWere)
{
    m_dataSet->Open();
    m_dataSet->Next();
    m_dataSet->Insert();
    // The pending row takes the place of "b" as number 2, while RecordCount still answers 3
    // because the row is not posted yet.
    EXPECT_EQ(m_dataSet->RecNo(), 2);
    EXPECT_EQ(m_dataSet->RecordCount(), 3);
    m_dataSet->Cancel();
    EXPECT_EQ(m_dataSet->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("b"));
    EXPECT_EQ(names(m_dataSet), (QStringList {"a", "b", "c"}));
    // Cancelling an appended row must bring the cursor back to "c", the row it stood on, and not
    // leave it past the end.
    m_dataSet->Last();
    m_dataSet->Append();
    m_dataSet->Cancel();
    EXPECT_EQ(m_dataSet->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("c"));
}

TEST_F(EventOutcome, InsertedRowStaysWhereItWasInserted)
{
    m_dataSet->Open();
    m_dataSet->Next();
    m_dataSet->Insert();
    m_dataSet->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("new"));
    m_dataSet->Post();
    // The row goes in before the current one and stays there: "new" becomes number 2 and "b" moves
    // to 3.
    EXPECT_EQ(m_dataSet->RecNo(), 2);
    EXPECT_EQ(names(m_dataSet), (QStringList {"a", "new", "b", "c"}));
    EXPECT_EQ(m_dataSet->UpdateStatus(), usInserted);
}

TEST_F(EventOutcome, RefetchingRefreshKeepsTheRowByKey)
{
    // With this key set, Refresh reads sourceRows again and finds the current row by its ID.
    m_dataSet->refetchKey = QStringLiteral("ID");
    m_dataSet->Open();
    m_dataSet->Next();
    const TBookmark before = m_dataSet->GetBookmark();
    // A row in front moves "b" from number 2 to 3. A refresh that kept only the record number
    // would now stand on "a".
    m_dataSet->sourceRows.insert(m_dataSet->sourceRows.begin(), {0, QStringLiteral("new")});
    m_dataSet->Refresh();
    EXPECT_EQ(m_dataSet->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("b"));
    EXPECT_EQ(m_dataSet->RecNo(), 3);
    EXPECT_FALSE(m_dataSet->BookmarkValid(before)) << "refetched rows are new rows";
    // The source is now new, a, b, c, so index 2 is "b", the row under the cursor.
    m_dataSet->sourceRows.erase(m_dataSet->sourceRows.begin() + 2);
    m_dataSet->Refresh();
    EXPECT_EQ(m_dataSet->RecNo(), 1) << "a row that is gone leaves the cursor on the first";
    EXPECT_EQ(names(m_dataSet), (QStringList {"new", "a", "c"}));
}

TEST_F(EventOutcome, ClosingDropsThePendingEdit)
{
    m_dataSet->Open();
    m_dataSet->Edit();
    m_dataSet->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("x"));
    m_dataSet->Close();
    m_dataSet->Open();
    EXPECT_EQ(m_dataSet->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("a"));
}

// Raises the silent abort from BeforeEdit or BeforeInsert.
class TAborter : public TComponent
{
    KIV_CLASS(TAborter, TComponent)

public:
    void abort(TDataSet *) { Abort(); }
    // Writes a value before it fails, so a test can tell a dropped record from one kept half
    // filled.
    void failNewRecord(TDataSet *dataSet)
    {
        dataSet->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("half"));
        DatabaseError(QStringLiteral("no new record"));
    }

protected:
    using TComponent::TComponent;
};

TEST_F(EventOutcome, AbortInABeforeHandlerLeavesTheStateAlone)
{
    TAborter *aborter = TAborter::Create(owner());
    m_dataSet->Open();
    m_dataSet->BeforeEdit = MakeMethod<&TAborter::abort>(aborter);
    m_dataSet->BeforeInsert = MakeMethod<&TAborter::abort>(aborter);
    EXPECT_THROW(m_dataSet->Edit(), EAbort);
    EXPECT_EQ(m_dataSet->State(), dsBrowse);
    // Append passes through BeforeInsert too. The abort comes before the state changes or a row is
    // added, so the count stays 3.
    EXPECT_THROW(m_dataSet->Append(), EAbort);
    EXPECT_EQ(m_dataSet->State(), dsBrowse);
    EXPECT_EQ(m_dataSet->RecordCount(), 3);
}

TEST_F(EventOutcome, FailingNewRecordDropsTheRowAndReturnsToBrowse)
{
    TAborter *aborter = TAborter::Create(owner());
    m_dataSet->Open();
    m_dataSet->Next();
    m_dataSet->OnNewRecord = MakeMethod<&TAborter::failNewRecord>(aborter);
    EXPECT_EQ(
        messageOf<EDatabaseError>([&] { m_dataSet->Insert(); }), QStringLiteral("no new record"));
    EXPECT_EQ(m_dataSet->State(), dsBrowse);
    // The record holding "half" is gone and the cursor is back on the row that was current before
    // Insert.
    EXPECT_EQ(m_dataSet->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("b"));
    EXPECT_EQ(names(m_dataSet), (QStringList {"a", "b", "c"}));
}

// A data set that keeps such a record: it stands in insert state with what was filled, the
// events of a finished insert are heard, the failure still reaches the caller; Cancel leaves the
// rows as they were. An abort drops the record all the same.
TEST_F(EventOutcome, AFailingNewRecordStaysWhenTheDataSetKeepsIt)
{
    TAborter *aborter = TAborter::Create(owner());
    TEventLog *events = TEventLog::Create(owner());
    m_dataSet->keepFailedNewRecord = true;
    m_dataSet->Open();
    m_dataSet->Next();
    // Attached after Open and Next, so their events stay out of the list compared below.
    events->attach(m_dataSet);
    // Takes the slot over from the log, which is why OnNewRecord is missing from the expected
    // events.
    m_dataSet->OnNewRecord = MakeMethod<&TAborter::failNewRecord>(aborter);
    EXPECT_EQ(
        messageOf<EDatabaseError>([&] { m_dataSet->Insert(); }), QStringLiteral("no new record"));
    EXPECT_EQ(m_dataSet->State(), dsInsert);
    EXPECT_EQ(m_dataSet->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("half"));
    // What OnNewRecord fills in does not count as a modification, although NAME already reads
    // "half".
    EXPECT_FALSE(m_dataSet->Modified());
    EXPECT_EQ(
        events->log, (QStringList {"BeforeInsert", "BeforeScroll", "AfterInsert", "AfterScroll"}));
    m_dataSet->Cancel();
    EXPECT_EQ(m_dataSet->State(), dsBrowse);
    EXPECT_EQ(m_dataSet->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("b"));
    EXPECT_EQ(names(m_dataSet), (QStringList {"a", "b", "c"}));

    // keepFailedNewRecord is still on here, yet EAbort drops the record, unlike EDatabaseError
    // above.
    m_dataSet->OnNewRecord = MakeMethod<&TAborter::abort>(aborter);
    EXPECT_THROW(m_dataSet->Append(), EAbort);
    EXPECT_EQ(m_dataSet->State(), dsBrowse);
    EXPECT_EQ(names(m_dataSet), (QStringList {"a", "b", "c"}));
}

TEST_F(EventOutcome, OperationsNeedTheRightState)
{
    // The set has no name yet, so the message stands without the "Names: " prefix that the later
    // ones carry.
    EXPECT_EQ(
        messageOf<EDatabaseError>([&] { m_dataSet->Next(); }), dbMessage(DbMessage::DataSetClosed));
    m_dataSet->SetName(QStringLiteral("Names"));
    m_dataSet->Open();
    EXPECT_EQ(messageOf<EDatabaseError>([&] { m_dataSet->Post(); }),
        QStringLiteral("Names: ") + dbMessage(DbMessage::NotEditing));
    EXPECT_EQ(messageOf<EDatabaseError>(
                  [&] { m_dataSet->FieldByName(QStringLiteral("ID"))->SetAsInteger(5); }),
        QStringLiteral("Names: ") + dbMessage(DbMessage::NotEditing));
    m_dataSet->SetReadOnly(true);
    EXPECT_EQ(messageOf<EDatabaseError>([&] { m_dataSet->Edit(); }),
        QStringLiteral("Names: ") + dbMessage(DbMessage::DataSetReadOnly));
    m_dataSet->SetReadOnly(false);
    // Delete leaves the cursor on a remaining row, so the loop ends with an empty set and the next
    // Delete has nothing to remove.
    while (!m_dataSet->IsEmpty())
        m_dataSet->Delete();
    EXPECT_EQ(messageOf<EDatabaseError>([&] { m_dataSet->Delete(); }),
        QStringLiteral("Names: ") + dbMessage(DbMessage::DataSetEmpty));
}

TEST_F(EventOutcome, RequiredFieldIsCheckedAfterBeforePost)
{
    m_dataSet->SetName(QStringLiteral("Names"));
    m_dataSet->Open();
    TField *name = m_dataSet->FieldByName(QStringLiteral("NAME"));
    name->SetRequired(true);
    // The message names the field by this label and not by its field name.
    name->SetDisplayLabel(QStringLiteral("Имя"));
    m_dataSet->Append();
    EXPECT_EQ(messageOf<EDatabaseError>([&] { m_dataSet->Post(); }),
        QStringLiteral("Names: ") + dbMessage(DbMessage::FieldRequired, {QStringLiteral("Имя")}));
    // A refused Post keeps the insert open, so the value can still be supplied.
    EXPECT_EQ(m_dataSet->State(), dsInsert);
    // Required refuses Null, not empty text: assigning an empty string is enough for the Post to
    // pass.
    name->SetAsString(QString());
    m_dataSet->Post();
    EXPECT_EQ(m_dataSet->State(), dsBrowse);
}

TEST_F(EventOutcome, MoveByAnswersTheDistanceMovedAndSetsTheEnds)
{
    m_dataSet->sourceRows.push_back({4, QStringLiteral("d")});
    m_dataSet->Open();
    EXPECT_TRUE(m_dataSet->Bof());
    EXPECT_EQ(m_dataSet->MoveBy(2), 2);
    EXPECT_FALSE(m_dataSet->Bof());
    // From row 3 of 4 only one step is left, so the answer is 1 and not the 5 asked for, and Eof
    // is set.
    EXPECT_EQ(m_dataSet->MoveBy(5), 1);
    EXPECT_TRUE(m_dataSet->Eof());
    EXPECT_EQ(m_dataSet->MoveBy(1), 0);
    // From row 4 back to row 1 is three steps, hence -3.
    EXPECT_EQ(m_dataSet->MoveBy(-10), -3);
    EXPECT_TRUE(m_dataSet->Bof());
    EXPECT_EQ(m_dataSet->RecNo(), 1);
    m_dataSet->SetRecNo(3);
    EXPECT_EQ(m_dataSet->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("c"));
    // Two steps lead from row 3 to row 1, yet Bof stays false: arriving on the first row by Prior
    // does not set it, only trying to go past it does.
    m_dataSet->Prior();
    m_dataSet->Prior();
    EXPECT_FALSE(m_dataSet->Bof());
    m_dataSet->Prior();
    EXPECT_TRUE(m_dataSet->Bof());
    EXPECT_EQ(m_dataSet->RecNo(), 1);
}

} // namespace
} // namespace kiv::dbtest
