// A scan nobody hears and typed reads straight from the record take shortcuts; these tests hold
// them to what the whole sequence and the virtual getters do.
#include "dbtestfixture.h"
#include "platform/db/tbooleanfield.h"
#include "platform/db/tdatetimefield.h"
#include "platform/db/tfloatfield.h"
#include "platform/db/tintegerfield.h"
#include "platform/db/tlargeintfield.h"
#include "platform/db/tstringfield.h"

#include <algorithm>
#include <functional>
#include <ostream>

namespace kiv::dbtest {
namespace {

// Its own class, so every move takes the whole sequence; it notes the scroll events it hears.
class TLoudMemDataSet : public TMemDataSet
{
    KIV_CLASS(TLoudMemDataSet, TMemDataSet)

public:
    // Holds the info value of each scroll event in the order heard. The list expected at the end
    // of the scroll test shows it to be the signed distance really moved, so a move cut short at
    // either end is noted by its shortened length.
    std::vector<std::intptr_t> scrolls;
    int afterScrolls = 0;

    // Both overrides pass the call on to the base class. Without that the loud side's links and
    // handlers would fall silent, and the comparison with the quiet side would fail for the wrong
    // reason.
    void DataEvent(TDataEvent event, std::intptr_t info) override
    {
        if (event == deDataSetScroll)
            scrolls.push_back(info);
        TMemDataSet::DataEvent(event, info);
    }

protected:
    using TMemDataSet::TMemDataSet;
    // Counted apart from the scroll events because the two do not pair up one to one: an Insert
    // runs this hook without a matching entry in scrolls.
    void DoAfterScroll() override
    {
        ++afterScrolls;
        TMemDataSet::DoAfterScroll();
    }
};

// One side of a comparison: a data set of IDs 1..8 with names, and what its listeners heard.
struct Side
{
    TMemDataSet *dataSet = nullptr;
    // Declared before the link, which is given its address. The link's pointer refers to this very
    // object, so a Side should stay where it was built and not be copied or moved.
    QStringList log;
    TRecordingLink link {&log};
    TDataSource *source = nullptr;
    TEventLog *events = nullptr;

    // Condenses everything a user of the cursor can see into one string, so a single comparison
    // covers it and a mismatch prints both states in full. It reads ID and NAME, so the data set
    // must be open; on an empty one it reads whatever the fields answer without a row.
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

// Holds two data sets with the same rows, one of the plain class and one of the class with
// overridden hooks, and drives both through the same steps. The cursor, the links and the handlers
// carry over from step to step, so the order of the steps is part of the test.
class QuietScroll : public DataSetTest
{
protected:
    // T chooses the side: TMemDataSet for the quiet one, TLoudMemDataSet for the loud one.
    // Everything else is built alike, so the class is the only difference between them.
    template<class T> void fill(Side &side)
    {
        side.dataSet = makeDataSet<T>({{"ID", ftInteger}, {"NAME", ftString, 10}});
        side.dataSet->Open();
        for (int id = 1; id <= 8; ++id)
            side.dataSet->AppendRecord({id, QStringLiteral("n%1").arg(id)});
        // Appending leaves the cursor at the last row; the steps count their positions from row 1.
        side.dataSet->First();
        // No data source on the data set yet: the steps attach it.
        side.source = TDataSource::Create(owner());
        // A window of three rows is smaller than the eight in the set, so moves can land inside it
        // as well as force it to scroll.
        side.link.SetBufferCount(3);
        side.link.SetDataSource(side.source);
        // Created here but not attached, so the first steps run without scroll handlers. The step
        // that attaches it comes later.
        side.events = TEventLog::Create(owner());
    }

    // Runs the step on both sides and compares what each answered, where it stands and what
    // its listeners heard.
    void both(const char *name, const std::function<QString(Side &)> &step)
    {
        SCOPED_TRACE(name);
        // Emptying all four logs first ties a difference to the step that caused it, not to one
        // before it. The events pointers are set by fill, which must have run on both sides.
        m_quiet.log.clear();
        m_loud.log.clear();
        m_quiet.events->log.clear();
        m_loud.events->log.clear();
        // The step runs to its end on one side before it starts on the other, so it may touch
        // nothing but the Side it is handed.
        const QString quietAnswer = step(m_quiet);
        const QString loudAnswer = step(m_loud);
        EXPECT_EQ(quietAnswer, loudAnswer);
        EXPECT_EQ(m_quiet.position(), m_loud.position());
        EXPECT_EQ(m_quiet.log, m_loud.log);
        EXPECT_EQ(m_quiet.events->log, m_loud.events->log);
        // The window's position is compared only while the link is active, which is from the step
        // that attaches the data source until the one that detaches it.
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

    // Both sides stay empty until the test calls fill, since the template argument that tells them
    // apart is chosen there.
    Side m_quiet;
    Side m_loud;
};

TEST_F(QuietScroll, MovesListenersAndEditsMatchTheWholeSequence)
{
    fill<TMemDataSet>(m_quiet);
    fill<TLoudMemDataSet>(m_loud);
    auto *loud = static_cast<TLoudMemDataSet *>(m_loud.dataSet);
    // Building the fixture also moves the cursor. Resetting both counters makes the totals checked
    // at the end cover the steps alone.
    loud->scrolls.clear();
    loud->afterScrolls = 0;

    // Starting at row 1, the moves up to the link's arrival stand at rows 2, 5, 3, 3, 8, 8, 1 and
    // 1. The three moves that cover no distance add nothing to the loud side's scrolls.
    both("next", [](Side &s) { return moveBy(s, {1}); });
    both("forward", [](Side &s) { return moveBy(s, {3}); });
    both("back", [](Side &s) { return moveBy(s, {-2}); });
    both("zero", [](Side &s) { return moveBy(s, {0}); });
    both("past the end", [](Side &s) { return moveBy(s, {20}); });
    both("at the end", [](Side &s) { return moveBy(s, {1}); });
    both("past the top", [](Side &s) { return moveBy(s, {-20}); });
    both("at the top", [](Side &s) { return moveBy(s, {-1}); });
    // The link is attached while the cursor is already on row 1 and before the move, so the move
    // to row 3 is the first one a link can hear.
    both("a link joins", [](Side &s) {
        s.source->SetDataSet(s.dataSet);
        return moveBy(s, {2});
    });
    both("heard inside the window", [](Side &s) { return moveBy(s, {-1}); });
    // Goes from row 2 to row 6. A window of three rows cannot hold both, so it has to scroll,
    // whereas the step before stayed within it.
    both("heard past the window", [](Side &s) { return moveBy(s, {4}); });
    // Controls stay disabled when the step returns, so the comparison itself is made in that
    // state. The loud override still hears both moves, -3 and 1, as its expected list shows.
    both("controls disabled", [](Side &s) {
        s.dataSet->DisableControls();
        return moveBy(s, {-3, 1});
    });
    // Enabling comes before the move, so the log of this step holds whatever the link hears from
    // EnableControls followed by the move from row 4 to row 5.
    both("controls enabled", [](Side &s) {
        s.dataSet->EnableControls();
        return moveBy(s, {1});
    });
    // From here on the link is inactive and both() skips the window checks. The move from row 5 to
    // row 3 has no link to hear it.
    both("the link leaves", [](Side &s) {
        s.source->SetDataSet(nullptr);
        return moveBy(s, {-2});
    });
    // The three moves cover a plain step, one cut short by the last row and one that cannot move
    // at all, so the logs also compare what handlers hear at the end.
    both("handlers join", [](Side &s) {
        s.events->attach(s.dataSet);
        return moveBy(s, {1, 10, 1});
    });
    both("handlers leave", [](Side &s) {
        // Clearing the two scroll handlers has to make the data set silent again for the move from
        // row 8 to row 4, even though handlers were attached before.
        s.dataSet->BeforeScroll = {};
        s.dataSet->AfterScroll = {};
        return moveBy(s, {-4});
    });
    // Leaving row 4 posts the pending change, and the move back brings the cursor onto it again,
    // so the position compared at the end reads the name "edited" from the stored row.
    both("a modified edit is posted", [](Side &s) {
        s.dataSet->Edit();
        s.dataSet->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("edited"));
        return moveBy(s, {1, -1});
    });
    // The insert was never modified, so the move drops it instead of posting it. The answer
    // carries the record count to show that no empty ninth row is left behind.
    both("an untouched insert is dropped", [](Side &s) {
        s.dataSet->Insert();
        const QString moved = moveBy(s, {1});
        return moved + QStringLiteral(" of %1").arg(s.dataSet->RecordCount());
    });
    // Compares the message of the exception that Next raises on a closed data set. It is opened
    // again within the step because both() reads the fields right afterwards.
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
    // Eighteen scrolls plus the one Insert.
    EXPECT_EQ(loud->afterScrolls, 19);
}

// Scans -----------------------------------------------------------------------------------------

// The listeners a scan may have: the calculated field's handler, the filter handler and a
// detail's row count note what they see in the side's log.
class TScanListener : public TComponent
{
    // A component of its own because the handlers are bound to an object with MakeMethod, and each
    // side needs an instance that writes to its own log.
    KIV_CLASS(TScanListener, TComponent)

public:
    // Must be set before the data set can calculate a row, as calc writes through it without a
    // check.
    QStringList *log = nullptr;
    // Logging the ID makes the number and order of the calculations comparable between the sides,
    // not just the values they produce.
    void calc(TDataSet *dataSet)
    {
        const std::int32_t id = dataSet->FieldByName(QStringLiteral("ID"))->AsInteger();
        *log << QStringLiteral("calc %1").arg(id);
        dataSet->FieldByName(QStringLiteral("DOUBLE"))->SetAsInteger(id * 2);
    }
    // Accepts IDs 1, 2, 4 and 5 out of 1 to 6. It logs nothing, so only the rows met show how it
    // was applied.
    void skipThirds(TDataSet *dataSet, bool &accept)
    {
        accept = dataSet->FieldByName(QStringLiteral("ID"))->AsInteger() % 3 != 0;
    }

protected:
    using TComponent::TComponent;
};

// One data set of the comparison with what its listeners heard.
struct ScanSide
{
    TMemDataSet *dataSet = nullptr;
    QStringList log;
    TRecordingLink link {&log};
    TEventLog *events = nullptr;
    // Owned by the test's owner like the other components here; the struct holds plain pointers
    // and frees nothing.
    TScanListener *listener = nullptr;
    // Stays null in every case but the one with a detail, and scan adds the row count column only
    // when it is set.
    TMemDataSet *detail = nullptr;
    // Read after the seven fields, with AsString.
    std::vector<TField *> extras;
};

// Each hook is a plain function pointer, so a lambda used for it cannot capture; what it needs
// comes in through the side and the owner. Null means there is nothing to do at that point.
struct ScanCase
{
    // Serves as the label in failure output and, passed through caseName, as the name of the test
    // instance.
    const char *name;
    // Before Open (fields), after the rows are in (everything else), after the scan.
    void (*beforeOpen)(ScanSide &side, TComponent *owner);
    void (*afterFill)(ScanSide &side, TComponent *owner);
    void (*afterScan)(ScanSide &side);
    // The IDs the scan meets, and the extra values each row reads ("" for none).
    std::vector<int> ids;
    // Compared by address with noExtra to tell a case without an extra column from one whose extra
    // value is empty.
    QString (*extra)(int id);
};

void PrintTo(const ScanCase &scanCase, std::ostream *out)
{
    *out << scanCase.name;
}

// Row 3 is Null in every field but ID.
QString rowText(int id)
{
    if (id == 3)
        return QStringLiteral("3 0  0 0 0 0");
    return QStringLiteral("%1 %2 n%1 %3 %4 %5 %6")
        .arg(id)
        .arg(std::int64_t(id) * 10000000000LL)
        .arg(id * 12345)
        .arg((7 - id) * 0.25)
        .arg(45000 + id)
        .arg(id % 2 == 0 ? 1 : 0);
}

// The field has to be there before Open, so this serves as a beforeOpen hook. The handler is bound
// to the side's listener, which must already exist.
void addCalcField(ScanSide &side, TComponent *owner)
{
    TField *doubled = TIntegerField::Create(owner);
    doubled->SetFieldName(QStringLiteral("DOUBLE"));
    doubled->SetFieldKind(fkCalculated);
    doubled->SetDataSet(side.dataSet);
    side.dataSet->OnCalcFields = MakeMethod<&TScanListener::calc>(side.listener);
    // Makes scan read the field in each row; a case that wants the calculation without the read
    // empties the list again.
    side.extras.push_back(doubled);
}

// Joins the ID of the scanned set to the ID of a small second set. Only IDs 1 and 4 have a title
// there; the other rows look up nothing and read as an empty text.
void addLookupField(ScanSide &side, TComponent *owner)
{
    TMemDataSet *titles = TMemDataSet::Create(owner);
    defineFields(titles, {{"ID", ftInteger}, {"TITLE", ftString, 10}});
    titles->Open();
    // ID 4 goes in ahead of ID 1, so the lookup must find its row by key and cannot rely on the
    // titles running in step with the scan.
    titles->AppendRecord({4, QStringLiteral("four")});
    titles->AppendRecord({1, QStringLiteral("one")});
    TField *title = TStringField::Create(owner);
    title->SetFieldName(QStringLiteral("TITLE"));
    title->SetFieldKind(fkLookup);
    title->SetLookupDataSet(titles);
    title->SetKeyFields(QStringLiteral("ID"));
    title->SetLookupKeyFields(QStringLiteral("ID"));
    title->SetLookupResultField(QStringLiteral("TITLE"));
    title->SetDataSet(side.dataSet);
    side.extras.push_back(title);
}

// Like the link of the scroll test it keeps three rows, half of the six in the set, so the window
// has to scroll during the scan and the active record noted for each row means something.
void attachLink(ScanSide &side, TComponent *owner)
{
    TDataSource *source = TDataSource::Create(owner);
    source->SetDataSet(side.dataSet);
    side.link.SetBufferCount(3);
    side.link.SetDataSource(source);
}

// Builds a detail that follows the scanned set through a data source: its ORDER_ID is matched with
// the master's ID. Of its three rows two belong to ID 4 and one to ID 1, so the other master rows
// show a count of 0.
void addDetail(ScanSide &side, TComponent *owner)
{
    TDataSource *source = TDataSource::Create(owner);
    source->SetDataSet(side.dataSet);
    auto *detail = TFixtureDataSet::Create(owner);
    defineFields(detail, {{"ORDER_ID", ftInteger}, {"ITEM", ftString, 5}});
    detail->sourceRows
        = {{4, QStringLiteral("a")}, {1, QStringLiteral("b")}, {4, QStringLiteral("c")}};
    // Names the detail's side of the relation, which SetMasterFields then pairs with the master's
    // ID. Both are in place before the Open, so the detail opens already bound to the current
    // master row.
    detail->SetIndexFieldNames(QStringLiteral("ORDER_ID"));
    detail->SetMasterFields(QStringLiteral("ID"));
    detail->SetMasterSource(source);
    detail->Open();
    side.detail = detail;
}

// A named function rather than a lambda because the test compares its address to decide whether a
// row has an extra column at all.
QString noExtra(int)
{
    return {};
}

// Each entry adds one kind of listener or ordering to the same six rows. The IDs are listed in the
// order the scan must meet them, so the sorted case begins with row 3, whose QTY is Null, and then
// runs from 6 down to 1.
const ScanCase kScanCases[] = {
    {"plain", nullptr, nullptr, nullptr, {1, 2, 3, 4, 5, 6}, noExtra},
    {"filter expression", nullptr,
        [](ScanSide &side, TComponent *) {
            // Row 3 passes as its ID is set, although its other fields are Null. That leaves 3, 4
            // and 6.
            side.dataSet->SetFilter(QStringLiteral("ID > 2 AND ID <> 5"));
            side.dataSet->SetFiltered(true);
        },
        nullptr, {3, 4, 6}, noExtra},
    {"filter handler", nullptr,
        [](ScanSide &side, TComponent *) {
            side.dataSet->SetOnFilterRecord(MakeMethod<&TScanListener::skipThirds>(side.listener));
            side.dataSet->SetFiltered(true);
        },
        nullptr, {1, 2, 4, 5}, noExtra},
    {"local sort, Null first", nullptr,
        [](ScanSide &side, TComponent *) {
            side.dataSet->SetIndexFieldNames(QStringLiteral("QTY"));
        },
        nullptr, {3, 6, 5, 4, 2, 1}, noExtra},
    {"calculated field", addCalcField, nullptr, nullptr, {1, 2, 3, 4, 5, 6},
        [](int id) { return QString::number(id * 2); }},
    // OnCalcFields runs for every row the cursor reaches, read or not.
    {"calculated field not read",
        [](ScanSide &side, TComponent *owner) {
            addCalcField(side, owner);
            // With the field out of the list nothing in the scan reads it, so only the "calc"
            // lines of the log can show that the handler ran alike on both sides.
            side.extras.clear();
        },
        nullptr, nullptr, {1, 2, 3, 4, 5, 6}, noExtra},
    {"lookup field", addLookupField, nullptr, nullptr, {1, 2, 3, 4, 5, 6},
        [](int id) {
            return id == 1 ? QStringLiteral("one") : id == 4 ? QStringLiteral("four") : QString();
        }},
    {"data link", nullptr, attachLink, nullptr, {1, 2, 3, 4, 5, 6}, noExtra},
    {"data link, controls disabled", nullptr,
        [](ScanSide &side, TComponent *owner) {
            // The link joins first and the controls are disabled after it, so the scan runs with a
            // link that is attached but held back. They are enabled again after the last row,
            // still before the logs are compared.
            attachLink(side, owner);
            side.dataSet->DisableControls();
        },
        [](ScanSide &side) { side.dataSet->EnableControls(); }, {1, 2, 3, 4, 5, 6}, noExtra},
    {"scroll handlers", nullptr,
        [](ScanSide &side, TComponent *) { side.events->attach(side.dataSet); }, nullptr,
        {1, 2, 3, 4, 5, 6}, noExtra},
    {"detail", nullptr, addDetail, nullptr, {1, 2, 3, 4, 5, 6},
        [](int id) {
            // The counts come from the detail's three rows: two for ID 4, one for ID 1.
            return QString::number(id == 4 ? 2 : id == 1 ? 1 : 0);
        }},
};

// Runs every entry of the case table against a plain and a loud data set. prepare builds a side,
// scan walks it, and the test compares the results with the expected rows and the logs with each
// other.
class ScanPaths : public DataSetTest, public ::testing::WithParamInterface<ScanCase>
{
protected:
    template<class T> void prepare(ScanSide &side)
    {
        const ScanCase &c = GetParam();
        side.dataSet = makeDataSet<T>(
            {{"ID", ftInteger}, {"CODE", ftLargeint}, {"NAME", ftString, 10}, {"PRICE", ftCurrency},
                {"QTY", ftFloat}, {"STAMP", ftDateTime}, {"ACTIVE", ftBoolean}});
        side.events = TEventLog::Create(owner());
        side.listener = TScanListener::Create(owner());
        // Set ahead of beforeOpen and Open, because a calculated field can call the handler from
        // then on.
        side.listener->log = &side.log;
        if (c.beforeOpen)
            c.beforeOpen(side, owner());
        side.dataSet->Open();
        // By name: calculated and lookup fields come first.
        const char *names[] = {"ID", "CODE", "NAME", "PRICE", "QTY", "STAMP", "ACTIVE"};
        for (int id = 1; id <= 6; ++id) {
            // Row 3 carries only its ID. The values of the other rows follow the formulas in
            // rowText, and the two must be changed together.
            const std::vector<Variant> values = id == 3
                ? std::vector<Variant> {id, Null(), Null(), Null(), Null(), Null(), Null()}
                : std::vector<Variant> {id, std::int64_t(id) * 10000000000LL,
                    QStringLiteral("n%1").arg(id), Currency::fromRaw(id * 12345), (7 - id) * 0.25,
                    Variant::fromDateTime(45000 + id), id % 2 == 0};
            side.dataSet->Append();
            for (std::size_t i = 0; i < values.size(); ++i)
                side.dataSet->FieldByName(QString::fromUtf8(names[i]))->SetValue(values[i]);
            side.dataSet->Post();
        }
        // Filters, sorting, links and details come after the fill, so they act on complete rows
        // and do not disturb the appending.
        if (c.afterFill)
            c.afterFill(side, owner());
        // Filling the set may already have logged calculations and events. Only what the scan
        // causes is to be compared.
        side.log.clear();
        side.events->log.clear();
    }

    // First, then Next up to EOF, every field through its typed accessor; the listeners note
    // the link's active record and the detail's rows at each row.
    static QStringList scan(ScanSide &side)
    {
        TDataSet *dataSet = side.dataSet;
        // The fields are looked up once, outside the loop, so the loop does nothing but step and
        // read.
        TField *id = dataSet->FieldByName(QStringLiteral("ID"));
        TField *code = dataSet->FieldByName(QStringLiteral("CODE"));
        // The cast gives access to textView. It holds because NAME is defined as ftString in
        // prepare.
        auto *name = static_cast<TStringField *>(dataSet->FieldByName(QStringLiteral("NAME")));
        TField *price = dataSet->FieldByName(QStringLiteral("PRICE"));
        TField *qty = dataSet->FieldByName(QStringLiteral("QTY"));
        TField *stamp = dataSet->FieldByName(QStringLiteral("STAMP"));
        TField *active = dataSet->FieldByName(QStringLiteral("ACTIVE"));
        QStringList rows;
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            // Checks the view against the string in each row, including row 3, where a null view
            // and an empty string count as equal.
            EXPECT_EQ(name->textView().toString(), name->AsString());
            QString row = QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                              .arg(id->AsInteger())
                              .arg(code->AsLargeInt())
                              .arg(name->AsString())
                              .arg(price->AsCurrency().raw())
                              .arg(qty->AsFloat())
                              .arg(stamp->AsDateTime())
                              .arg(active->AsBoolean() ? 1 : 0);
            // Each extra adds a space and its text, so an empty value leaves a trailing space. The
            // expected row is built the same way.
            for (TField *extra : side.extras)
                row += u' ' + extra->AsString();
            if (side.detail)
                row += u' ' + QString::number(side.detail->RecordCount());
            rows << row;
            // Goes into the side's log rather than into the row, since the window is compared
            // between the two sides and not with a fixed expectation.
            if (side.link.Active())
                side.log << QStringLiteral("active record %1").arg(side.link.ActiveRecord());
        }
        // The cursor stays on the last row at EOF, so RecNo equals the number of rows met. In a
        // filtered scan it counts the rows that pass: 3 for the filter expression.
        rows << QStringLiteral("end at %1, bof=%2").arg(dataSet->RecNo()).arg(dataSet->Bof());
        // Runs inside scan so that what it triggers, such as the events of enabling the controls,
        // is in the log before the comparison.
        if (GetParam().afterScan)
            GetParam().afterScan(side);
        return rows;
    }
};

TEST_P(ScanPaths, ValuesAndEventsMatchTheWholeSequence)
{
    const ScanCase &c = GetParam();
    ScanSide quiet;
    ScanSide loud;
    prepare<TMemDataSet>(quiet);
    prepare<TLoudMemDataSet>(loud);

    QStringList expected;
    for (int id : c.ids) {
        const QString extra = c.extra(id);
        // Testing for noExtra and not for an empty text matters in the lookup case: ID 2 has an
        // empty title, and its row must still end in the separating space.
        expected << (c.extra == noExtra ? rowText(id) : rowText(id) + u' ' + extra);
    }
    expected << QStringLiteral("end at %1, bof=0").arg(c.ids.size());
    // Both sides are held to the fixed rows, so an error they share would still be caught. The
    // logs are only compared with each other, and only after both scans, when they are complete.
    EXPECT_EQ(scan(quiet), expected);
    EXPECT_EQ(scan(loud), expected);
    EXPECT_EQ(quiet.log, loud.log);
    EXPECT_EQ(quiet.events->log, loud.events->log);
}

// The case names contain spaces and commas, which GoogleTest does not allow in the name of a test
// instance, hence the call to caseName.
INSTANTIATE_TEST_SUITE_P(Cases, ScanPaths, ::testing::ValuesIn(kScanCases),
    [](const ::testing::TestParamInfo<ScanCase> &param) { return caseName(param.param.name); });

// A system-style field that changes how values are read.
class TShiftedIntegerField : public TIntegerField
{
    KIV_CLASS(TShiftedIntegerField, TIntegerField)

public:
    // The shift also applies to Null, which the base getter reads as 0, so a Null row must answer
    // 1000. A shortcut that returned 0 for Null without asking would be noticed.
    std::int32_t GetAsInteger() const override { return TIntegerField::GetAsInteger() + 1000; }

protected:
    using TIntegerField::TIntegerField;
};

class TInvertedBooleanField : public TBooleanField
{
    KIV_CLASS(TInvertedBooleanField, TBooleanField)

public:
    // Inverts Null as well: the base getter reads it as false, so this one answers true.
    bool GetAsBoolean() const override { return !TBooleanField::GetAsBoolean(); }

protected:
    using TBooleanField::TBooleanField;
};

// Fields I, L, F, C, B and D, one of each typed read's kind; their typed reads, or the getters
// these stand for, as one text.
class DirectFieldRead : public DataSetTest
{
protected:
    // Returns the data set still closed; the tests open it themselves. The order of the fields is
    // the order in which the two functions below index them.
    TMemDataSet *makeEveryReadKind()
    {
        return makeDataSet({{"I", ftInteger}, {"L", ftLargeint}, {"F", ftFloat}, {"C", ftCurrency},
            {"B", ftBoolean}, {"D", ftDateTime}});
    }
    // Expects the six fields in the order I, L, F, C, B, D. The currency goes in as its raw
    // integer, so no rounding in the text can hide a difference, and the boolean appears as 1 or
    // 0.
    static QString typedReads(const std::vector<TField *> &fields)
    {
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(fields[0]->AsInteger())
            .arg(fields[1]->AsLargeInt())
            .arg(fields[2]->AsFloat())
            .arg(fields[3]->AsCurrency().raw())
            .arg(fields[4]->AsBoolean())
            .arg(fields[5]->AsDateTime());
    }
    // Has to keep the same format and order as typedReads, since the tests compare the two texts
    // directly.
    static QString getterReads(const std::vector<TField *> &fields)
    {
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(fields[0]->GetAsInteger())
            .arg(fields[1]->GetAsLargeInt())
            .arg(fields[2]->GetAsFloat())
            .arg(fields[3]->GetAsCurrency().raw())
            .arg(fields[4]->GetAsBoolean())
            .arg(fields[5]->GetAsDateTime());
    }
};

TEST_F(DirectFieldRead, TypedReadsAnswerAsTheGettersInEveryRowAndState)
{
    TMemDataSet *dataSet = makeEveryReadKind();
    dataSet->Open();
    // The value in L is 1099511627776, beyond 32 bits, and the date has a fractional part, so a
    // read that cuts either short gives a different text.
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
    const auto reads = [&] { return typedReads({i, l, f, c, b, d}); };
    const auto getters = [&] { return getterReads({i, l, f, c, b, d}); };

    QStringList seen;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        EXPECT_EQ(reads(), getters());
        seen << reads();
    }
    // The fixed texts guard against typed reads and getters agreeing on the same wrong value,
    // which the comparison in the loop cannot see.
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
    // The three changes cover a value replaced, one turned over and one cleared, while L, F and D
    // keep the stored values. The row therefore reads "42 -5 -0.5 0 1 1.5".
    i->SetAsInteger(42);
    b->SetAsBoolean(true);
    c->Clear();
    EXPECT_EQ(reads(), getters());
    EXPECT_EQ(reads(), QStringLiteral("42 -5 -0.5 0 1 1.5"));
    // A link drawing another row while the edit is pending, and back to the edit.
    dataSet->SetActiveRecord(0);
    EXPECT_EQ(reads(), seen[0]);
    dataSet->UpdateCursorPos();
    EXPECT_EQ(reads(), QStringLiteral("42 -5 -0.5 0 1 1.5"));
    // After this the reads must come from the stored row again, which was untouched throughout the
    // edit.
    dataSet->Cancel();
    EXPECT_EQ(reads(), seen[2]);

    // A new row.
    dataSet->Append();
    EXPECT_EQ(reads(), QStringLiteral("0 0 0 0 0 0"));
    l->SetAsLargeInt(9);
    EXPECT_EQ(reads(), getters());
    EXPECT_EQ(l->AsLargeInt(), 9);
    dataSet->Post();
    // Read once more after the Post: the value now comes from the stored row instead of the record
    // being inserted.
    EXPECT_EQ(l->AsLargeInt(), 9);
}

// Without a stored row to read (empty, inserting, editing) the typed reads and the text
// view ask the data set, also for a column whose null bit lies far into the record: under the
// sanitizers nothing reads past what stands for "no stored row".
TEST_F(DirectFieldRead, ReadsWithoutAStoredRowAskTheDataSetInEveryColumn)
{
    // Even columns are strings and odd ones integers, so the last two, C598 and C599, give one of
    // each kind as far into the record as possible.
    constexpr int kColumns = 600;
    TMemDataSet *dataSet = TMemDataSet::Create(owner());
    for (int column = 0; column < kColumns; ++column)
        dataSet->FieldDefs()->Add(
            QStringLiteral("C%1").arg(column), column % 2 == 0 ? ftString : ftInteger, 10);
    // Puts the typed read, the getter, the null flag and the text view into one line. The view
    // appears twice, as quoted text and as its own null flag, because an empty view and a null
    // view print alike.
    const auto reads = [&] {
        const TField *number = dataSet->FieldByName(QStringLiteral("C%1").arg(kColumns - 1));
        const auto *text = static_cast<const TStringField *>(
            dataSet->FieldByName(QStringLiteral("C%1").arg(kColumns - 2)));
        return QStringLiteral("%1 %2 %3 '%4' %5")
            .arg(number->AsInteger())
            .arg(number->GetAsInteger())
            .arg(number->IsNull())
            .arg(text->textView())
            .arg(text->textView().isNull());
    };
    // Filled in by the first step, since the fields are there only after Open. The later steps
    // change the values through these pointers.
    TField *number = nullptr;
    TField *text = nullptr;
    struct Step
    {
        const char *name;
        std::function<void()> run;
        QString expected;
    };
    // Each step starts from the state the one before it left, so they can be neither reordered nor
    // run singly. The value 5 and its text are typed in once, posted, cleared in an edit and
    // brought back by Cancel.
    const Step steps[] = {
        {"open, no rows",
            [&] {
                dataSet->Open();
                number = dataSet->Fields(kColumns - 1);
                text = dataSet->Fields(kColumns - 2);
            },
            QStringLiteral("0 0 1 '' 1")},
        {"inserting",
            [&] {
                dataSet->Append();
                number->SetAsInteger(5);
                text->SetAsString(QStringLiteral("пять"));
            },
            QStringLiteral("5 5 0 'пять' 0")},
        {"posted", [&] { dataSet->Post(); }, QStringLiteral("5 5 0 'пять' 0")},
        {"editing, cleared",
            [&] {
                dataSet->Edit();
                number->Clear();
                text->Clear();
            },
            QStringLiteral("0 0 1 '' 1")},
        {"cancelled", [&] { dataSet->Cancel(); }, QStringLiteral("5 5 0 'пять' 0")},
        {"emptied", [&] { dataSet->Delete(); }, QStringLiteral("0 0 1 '' 1")},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        EXPECT_EQ(reads(), step.expected);
    }
}

// A stored value made Null reads as Null through the typed reads, whichever way it was cleared
// and in whatever order the rows are read; a value set after Null reads back.
TEST_F(DirectFieldRead, StoredValuesMadeNullReadAsNull)
{
    TMemDataSet *dataSet = makeEveryReadKind();
    dataSet->Open();
    dataSet->AppendRecord(
        {7, 1LL << 40, 2.5, Currency::fromRaw(12345), true, Variant::fromDateTime(45000.5)});
    dataSet->AppendRecord({8, 9LL, 1.5, Currency::fromRaw(3), true, Variant::fromDateTime(2.0)});
    dataSet->AppendRecord(
        {-3, -5LL, -0.5, Currency::fromRaw(-1), true, Variant::fromDateTime(1.5)});
    // In the order of the definitions, which the steps rely on: index 1 is L, 2 is F, 3 is C and 4
    // is B.
    std::vector<TField *> fields;
    for (int i = 0; i < dataSet->FieldCount(); ++i)
        fields.push_back(dataSet->Fields(i));
    const auto reads = [&] { return typedReads(fields); };
    const auto getters = [&] { return getterReads(fields); };
    // Takes a RecNo, which starts at 1 and follows the current order of the rows. Once the set is
    // sorted, the same number can mean another record.
    const auto editRow = [&](int recNo, const std::function<void()> &change) {
        dataSet->SetRecNo(recNo);
        dataSet->Edit();
        change();
        dataSet->Post();
    };
    struct Step
    {
        const char *name;
        std::function<void()> run;
        QStringList expected;
    };
    const Step steps[] = {
        {"every field cleared and posted",
            [&] {
                editRow(1, [&] {
                    for (TField *field : fields)
                        field->Clear();
                });
            },
            {"0 0 0 0 0 0", "8 9 1.5 3 1 2", "-3 -5 -0.5 -1 1 1.5"}},
        {"Null through the value",
            [&] {
                editRow(2, [&] {
                    for (TField *field : fields)
                        field->SetValue(Null());
                });
            },
            {"0 0 0 0 0 0", "0 0 0 0 0 0", "-3 -5 -0.5 -1 1 1.5"}},
        {"a clear cancelled",
            [&] {
                dataSet->SetRecNo(3);
                dataSet->Edit();
                for (TField *field : fields)
                    field->Clear();
                // The edit cleared every field of row 3, yet all its stored values must still be
                // there.
                dataSet->Cancel();
            },
            {"0 0 0 0 0 0", "0 0 0 0 0 0", "-3 -5 -0.5 -1 1 1.5"}},
        {"a value after Null", [&] { editRow(1, [&] { fields[1]->SetAsLargeInt(11); }); },
            {"0 11 0 0 0 0", "0 0 0 0 0 0", "-3 -5 -0.5 -1 1 1.5"}},
        {"one field cleared between values", [&] { editRow(3, [&] { fields[4]->Clear(); }); },
            {"0 11 0 0 0 0", "0 0 0 0 0 0", "-3 -5 -0.5 -1 0 1.5"}},
        {"a new row cleared before its post",
            [&] {
                dataSet->Append();
                fields[0]->SetAsInteger(4);
                fields[2]->SetAsFloat(0.25);
                // B is given a value and cleared before the row was ever stored. After the Post it
                // must read as Null, not as the true it held for a moment. L, C and D are never
                // set and read as 0.
                fields[4]->SetAsBoolean(true);
                fields[4]->Clear();
                dataSet->Post();
            },
            {"0 11 0 0 0 0", "0 0 0 0 0 0", "-3 -5 -0.5 -1 0 1.5", "4 0 0.25 0 0 0"}},
        // Null first.
        {"sorted", [&] { dataSet->SetIndexFieldNames(QStringLiteral("I;L")); },
            {"0 0 0 0 0 0", "0 11 0 0 0 0", "-3 -5 -0.5 -1 0 1.5", "4 0 0.25 0 0 0"}},
        {"a sorted row cleared", [&] { editRow(3, [&] { fields[3]->Clear(); }); },
            {"0 0 0 0 0 0", "0 11 0 0 0 0", "-3 -5 -0.5 0 0 1.5", "4 0 0.25 0 0 0"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        QStringList seen;
        // The full scan after each step also reads the rows the step did not touch, so a Null that
        // spilled over to a neighbour would show.
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            EXPECT_EQ(reads(), getters());
            seen << reads();
        }
        EXPECT_EQ(seen, step.expected);
    }
}

// A typed read of another kind than the field's own converts as the getter does (or raises as
// it does), in a stored row, a row being edited and a new one.
TEST_F(DirectFieldRead, ReadsOfAnotherKindAnswerAsTheGetters)
{
    TMemDataSet *dataSet = makeEveryReadKind();
    dataSet->Open();
    dataSet->AppendRecord(
        {7, 1LL << 40, 2.5, Currency::fromRaw(12345), true, Variant::fromDateTime(45000.5)});
    // Turns a raised exception into plain text, so a conversion that fails can be compared like
    // one that succeeds. It records only that something was raised, not its type or message.
    const auto outcome = [](const std::function<QString()> &read) {
        try {
            return read();
        } catch (const Exception &) {
            return QStringLiteral("raised");
        }
    };
    using Read = QString (*)(const TField *);
    // Pairs each typed read with its getter. The lambdas capture nothing, which lets them convert
    // to the function pointers of the struct.
    const struct
    {
        const char *name;
        Read typed;
        Read getter;
    } kinds[] = {
        {"Integer", [](const TField *f) { return QString::number(f->AsInteger()); },
            [](const TField *f) { return QString::number(f->GetAsInteger()); }},
        {"LargeInt", [](const TField *f) { return QString::number(f->AsLargeInt()); },
            [](const TField *f) { return QString::number(f->GetAsLargeInt()); }},
        {"Float", [](const TField *f) { return QString::number(f->AsFloat()); },
            [](const TField *f) { return QString::number(f->GetAsFloat()); }},
        {"Currency", [](const TField *f) { return QString::number(f->AsCurrency().raw()); },
            [](const TField *f) { return QString::number(f->GetAsCurrency().raw()); }},
        {"Boolean", [](const TField *f) { return QString::number(f->AsBoolean()); },
            [](const TField *f) { return QString::number(f->GetAsBoolean()); }},
        {"DateTime", [](const TField *f) { return QString::number(f->AsDateTime()); },
            [](const TField *f) { return QString::number(f->GetAsDateTime()); }},
    };
    // Reads each of the six fields as each of the six kinds, 36 pairs, of which six are a field's
    // own kind. The label names the state, the field and the kind, as a failure could not be
    // placed otherwise.
    const auto compare = [&](const char *where) {
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            const TField *field = dataSet->Fields(i);
            for (const auto &kind : kinds) {
                SCOPED_TRACE(testing::Message()
                    << where << ", " << field->FieldName().toStdString() << " as " << kind.name);
                EXPECT_EQ(outcome([&] { return kind.typed(field); }),
                    outcome([&] { return kind.getter(field); }));
            }
        }
    };
    dataSet->First();
    compare("stored");
    // The values the raw bytes of another kind would misread.
    EXPECT_EQ(dataSet->FieldByName(QStringLiteral("I"))->AsFloat(), 7.0);
    EXPECT_EQ(dataSet->FieldByName(QStringLiteral("F"))->AsInteger(), 2);
    // A raw value of 12345 stands for 1.2345, as the currency keeps four decimals in an integer.
    EXPECT_EQ(dataSet->FieldByName(QStringLiteral("C"))->AsFloat(), 1.2345);
    // The pending 9 differs from the stored 7, so a read that went to the stored row would not
    // match the getter.
    dataSet->Edit();
    dataSet->FieldByName(QStringLiteral("I"))->SetAsInteger(9);
    compare("editing");
    dataSet->Post();
    compare("posted");
    dataSet->Append();
    // Only F is set, so this pass compares the conversions of a negative fraction and, in the
    // other five fields, of Null.
    dataSet->FieldByName(QStringLiteral("F"))->SetAsFloat(-1.5);
    compare("inserting");
}

TEST_F(DirectFieldRead, OverriddenGettersAreStillAsked)
{
    TMemDataSet *dataSet = makeDataSet({{"ID", ftInteger}, {"FLAG", ftBoolean}});
    // The fields are created by hand under the names of the defined columns and attached before
    // Open, so the data set works with these classes instead of the standard ones.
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
    // Null reads as 0 and false in the base getters, so the overrides turn it into 1000 and true.
    EXPECT_EQ(id->AsInteger(), 1000);
    EXPECT_TRUE(flag->AsBoolean());
}

} // namespace
} // namespace kiv::dbtest

namespace kiv::dbtest {
namespace {

// A forward scan asks for the rows ahead of the cursor before it reads them; whatever the order,
// the Null values among them, the deleted rows and the row taken back after a cancelled append,
// each row reads its own values (and under the sanitizers nothing reads outside the store).
class ReadAheadScan : public DataSetTest
{ };

TEST_F(ReadAheadScan, EveryRowReadsItsOwnValuesInEveryOrder)
{
    // 300 shares no factor with 37, so the keys are the numbers 0 to 299, each once, in scattered
    // order: IDs 0, 1 and 2 get 0, 37 and 74, and ID 9 gets 33. Sorting by key thus sends the scan
    // back and forth through the stored rows.
    constexpr int kRows = 300;
    TMemDataSet *dataSet = makeDataSet({{"ID", ftInteger}, {"KEY", ftInteger},
        {"NAME", ftString, 20}, {"DATA", ftVarBytes, 8}, {"NOTE", ftMemo}});
    dataSet->Open();
    const auto nameOf = [](int id) { return QStringLiteral("имя %1").arg(id); };
    const auto dataOf = [](int id) { return QByteArray::number(id * 7); };
    for (int id = 0; id < kRows; ++id) {
        // The Nulls recur at different intervals, every third NAME, every fifth DATA and every
        // second NOTE, so neighbouring rows differ in which values they have. The note repeats the
        // name forty times to make a long text.
        dataSet->AppendRecord({id, (id * 37) % kRows, id % 3 == 0 ? Null() : Variant(nameOf(id)),
            id % 5 == 0 ? Null() : VarArrayFromBytes(dataOf(id)),
            id % 2 == 0 ? Null() : Variant(nameOf(id).repeated(40))});
    }
    TField *idField = dataSet->FieldByName(QStringLiteral("ID"));
    TField *key = dataSet->FieldByName(QStringLiteral("KEY"));
    auto *name = static_cast<TStringField *>(dataSet->FieldByName(QStringLiteral("NAME")));
    TField *data = dataSet->FieldByName(QStringLiteral("DATA"));
    TField *note = dataSet->FieldByName(QStringLiteral("NOTE"));
    // The keys of the rows seen, in order, and the first row whose values are not its own.
    const auto scan = [&](QString &wrong) {
        std::vector<int> keys;
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            const int id = idField->AsInteger();
            keys.push_back(key->AsInteger());
            const bool right = key->AsInteger() == (id * 37) % kRows
                && (id % 3 == 0 ? name->IsNull() : name->textView() == nameOf(id))
                && (id % 5 == 0 ? data->IsNull() : VarArrayToBytes(data->AsVariant()) == dataOf(id))
                && (id % 2 == 0 ? note->IsNull() : note->AsString() == nameOf(id).repeated(40));
            if (!right && wrong.isEmpty())
                wrong = QString::number(id);
        }
        return keys;
    };

    struct Case
    {
        const char *name;
        std::function<void()> setUp;
        std::size_t rows;
        bool byKey;
    };
    // The cases accumulate: the order by key stays in force from the second one on, and the
    // deleted rows stay deleted for the last.
    const Case cases[] = {
        {"appended order", [] {}, kRows, false},
        {"by key", [&] { dataSet->SetIndexFieldNames(QStringLiteral("KEY")); }, kRows, true},
        {"by key, every fourth row deleted",
            [&] {
                // The loop has no step of its own. Delete already brings the following row under
                // the cursor, and a Next after it would skip that row.
                for (dataSet->First(); !dataSet->Eof();) {
                    if (idField->AsInteger() % 4 == 0)
                        dataSet->Delete();
                    else
                        dataSet->Next();
                }
            },
            kRows - kRows / 4, true},
        {"after a cancelled append",
            [&] {
                dataSet->Append();
                // The pending row is dropped by Cancel, so the count stays at the 225 rows left
                // after deleting 75 of the 300.
                idField->SetAsInteger(kRows);
                dataSet->Cancel();
            },
            kRows - kRows / 4, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        QString wrong;
        const std::vector<int> keys = scan(wrong);
        EXPECT_EQ(wrong, QString());
        EXPECT_EQ(keys.size(), c.rows);
        if (c.byKey) {
            // Checked only for the cases in key order; in appended order the keys jump about by
            // design.
            EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        }
    }
}

} // namespace
} // namespace kiv::dbtest

namespace kiv::dbtest {
namespace {

// A forward scan steps to the next record by its size while the rows run on in one chunk of the
// store; across chunks, over deleted rows and in another order it finds each record anew. Past
// two chunks of even the narrowest rows (65536 rows a chunk at most), every row reads its own
// values, and BOF, EOF and RecNo follow the steps.
class StepScan : public DataSetTest
{ };

TEST_F(StepScan, EveryRowAcrossChunksReadsItsOwnValues)
{
    // Makes 131372 rows, which is two full chunks of 65536 and 300 rows in a third.
    constexpr int kRows = 2 * 65536 + 300;
    // Keys fall as the ids rise: the order by key runs against the store.
    const auto keyOf = [](int id) { return 3 * (kRows - id) + 1; };
    TMemDataSet *dataSet = makeDataSet({{"ID", ftInteger}, {"KEY", ftInteger}});
    dataSet->Open();
    for (int id = 0; id < kRows; ++id)
        dataSet->AppendRecord({id, keyOf(id)});
    TField *idField = dataSet->FieldByName(QStringLiteral("ID"));
    TField *key = dataSet->FieldByName(QStringLiteral("KEY"));

    struct Case
    {
        const char *name;
        std::function<void()> setUp;
        std::function<bool(int)> kept;
        bool descending;
    };
    // The deletions of the second case remain in the third, which is why both use the same rule
    // for the rows kept. 132 rows go: 131 whose ID ends in 999, and ID 65536.
    const Case cases[] = {
        {"appended order", [] {}, [](int) { return true; }, false},
        {"every 1000th row and a chunk's first row deleted",
            [&] {
                for (dataSet->First(); !dataSet->Eof();) {
                    const int id = idField->AsInteger();
                    if (id % 1000 == 999 || id == 65536)
                        dataSet->Delete();
                    else
                        dataSet->Next();
                }
            },
            [](int id) { return id % 1000 != 999 && id != 65536; }, false},
        {"by key, against the store", [&] { dataSet->SetIndexFieldNames(QStringLiteral("KEY")); },
            [](int id) { return id % 1000 != 999 && id != 65536; }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        std::vector<int> expected;
        for (int id = 0; id < kRows; ++id) {
            if (c.kept(id))
                expected.push_back(id);
        }
        if (c.descending)
            std::reverse(expected.begin(), expected.end());
        std::size_t seen = 0;
        // The position in the scan of the first row that was wrong, or -1. One check after the
        // loop replaces over a hundred thousand inside it.
        int firstWrong = -1;
        dataSet->First();
        EXPECT_TRUE(dataSet->Bof());
        for (; !dataSet->Eof(); dataSet->Next()) {
            const int id = idField->AsInteger();
            // The size is tested first, so a scan that returns too many rows does not index past
            // the end of the list. RecNo starts at 1, hence the added one, and BOF must be gone
            // from the second row on.
            const bool right = seen < expected.size() && id == expected[seen]
                && key->AsInteger() == keyOf(id) && dataSet->RecNo() == int(seen) + 1
                && (seen == 0 || !dataSet->Bof());
            if (!right && firstWrong < 0)
                firstWrong = int(seen);
            ++seen;
        }
        EXPECT_EQ(firstWrong, -1);
        EXPECT_EQ(seen, expected.size());
        // At the end the cursor stays on the last row; Prior leaves EOF.
        EXPECT_EQ(idField->AsInteger(), expected.back());
        // A further Next at EOF must change nothing: the flag stays set and the cursor stays on
        // the last row.
        dataSet->Next();
        EXPECT_TRUE(dataSet->Eof());
        EXPECT_EQ(idField->AsInteger(), expected.back());
        // Since the cursor was still on the last row, Prior goes to the one before it, the second
        // to last expected ID, and not to the last row again.
        dataSet->Prior();
        EXPECT_FALSE(dataSet->Eof());
        EXPECT_EQ(idField->AsInteger(), expected[expected.size() - 2]);
    }
}

} // namespace
} // namespace kiv::dbtest
