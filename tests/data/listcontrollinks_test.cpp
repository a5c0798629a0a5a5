/*
 * Drives in-memory data sets through scrolls, link assignments, master changes and data events,
 * and checks which list their list control is bound to afterwards. ListLinks loads the lists and
 * their link properties; documents() then sets list, link base and link ID on a closed data set,
 * opens it and fills it. A row naming the kind WAYBILL leads to WAYBILLS, because that list has a
 * property linking to WAYBILL. The last tests make a step on this path throw and check that the
 * state flag it uses is down again and that the next request is still carried out.
 */
#include "data/descriptors/tlinkedpropdesc.h"
#include "data/listcontrolfixture.h"
#include "foundation/kivlog.h"
#include "platform/classes/rtti.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"

#include <QTemporaryDir>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using datatest::messageOf;
using listctltest::KivListControls;
using listctltest::TListDataSet;

// Two kinds of documents, each with the list of its own rows; a row's kind names the list.
class ListLinks : public KivListControls
{
protected:
    void SetUp() override
    {
        loadLists(
            {{u"INVOICE"_s, u"Счёт"_s}, {u"WAYBILL"_s, u"Накладная"_s}, {u"INVOICES"_s, u"Счета"_s},
                {u"WAYBILLS"_s, u"Накладные"_s}, {u"DOCS"_s, u"Документы"_s}});
        // KIND and ROOTID tie each document list to its kind, so the kind INVOICE leads to
        // INVOICES and WAYBILL to WAYBILLS; nothing links to DOCS. WAYBILLS.KIND also names
        // SUBKIND as its next field, which makes a chain of two properties. NAME is 11 wide in one
        // list and 22 in the other, so a field's width tells whose properties were applied.
        loadProps({
            {u"INVOICES"_s, u"-LISTID-"_s, {}},
            {u"INVOICES"_s, u"KIND"_s,
                {{u"LINKLISTID"_s, u"INVOICE"_s}, {u"LINKID"_s, u"KIND"_s},
                    {u"LISTIDFIELDNAME"_s, u"KINDLISTID"_s}}},
            {u"INVOICES"_s, u"ROOTID"_s, {{u"LINKLISTID"_s, u"INVOICE"_s}}},
            {u"INVOICES"_s, u"NAME"_s, {{u"DISPLAYWIDTH"_s, 11}}},
            {u"WAYBILLS"_s, u"-LISTID-"_s, {}},
            {u"WAYBILLS"_s, u"KIND"_s,
                {{u"LINKLISTID"_s, u"WAYBILL"_s}, {u"LINKID"_s, u"KIND"_s},
                    {u"LISTIDFIELDNAME"_s, u"KINDLISTID"_s}, {u"NEXTFIELDNAME"_s, u"SUBKIND"_s}}},
            {u"WAYBILLS"_s, u"SUBKIND"_s,
                {{u"LINKLISTID"_s, u"WAYBILL"_s}, {u"LINKID"_s, u"SUB"_s}}},
            {u"WAYBILLS"_s, u"ROOTID"_s, {{u"LINKLISTID"_s, u"WAYBILL"_s}}},
            {u"WAYBILLS"_s, u"NAME"_s, {{u"DISPLAYWIDTH"_s, 22}}},
            {u"DOCS"_s, u"NAME"_s, {}},
        });
    }

    // Open, bound to `list` and following the link, with those rows. The link is set while the
    // data set is closed: following it reopens the data set, and in-memory rows go with that.
    TListDataSet *documents(const QString &name, const QString &list,
        const std::vector<std::vector<Variant>> &rows, TKIVLinkBase base = lbNone,
        const QString &linkID = {})
    {
        // Rows are given by position, so callers must keep this order: KINDLISTID, SUBKIND,
        // ROOTLISTID, NAME.
        TListDataSet *dataSet = listDataSet(name,
            {{u"KINDLISTID"_s, ftString}, {u"SUBKIND"_s, ftString}, {u"ROOTLISTID"_s, ftString},
                {u"NAME"_s, ftString}});
        TListControl *control = controlOf(dataSet);
        control->SetDescByName(list);
        control->SetLinkBase(base);
        control->SetLinkID(linkID);
        dataSet->Open();
        for (const std::vector<Variant> &row : rows)
            addRow(dataSet, row);
        // The tests count their moves from the first row, so the cursor goes back there once the
        // rows are in.
        dataSet->First();
        return dataSet;
    }
};

TEST_F(ListLinks, TheRowsListIDFieldSwitchesTheBoundListAsTheCursorMoves)
{
    TListDataSet *docs = documents(u"Docs"_s, u"INVOICES"_s,
        {{u"INVOICE"_s, Variant(), Variant(), u"счёт 1"_s},
            {u"WAYBILL"_s, u"SUB"_s, Variant(), u"накладная 1"_s},
            {u"NOWHERE"_s, Variant(), Variant(), u"ничья"_s}},
        lbLinkID, u" KIND "_s);
    TListControl *control = controlOf(docs);
    // The link ID was passed with a blank on either side and is kept trimmed.
    EXPECT_EQ(control->LinkID(), u"KIND"_s);
    datatest::RecordingLink &link = listen(docs);
    struct Step
    {
        const char *name;
        std::function<void()> move;
        QString list;
        QString tail;
        // Expected scroll distance; 0 leaves it unchecked, as for First().
        int scroll;
    };
    // The steps share one cursor and one bound list, so their order matters. Row 2 switches to
    // WAYBILLS, row 3 names an unknown kind and keeps it, and First() returns to INVOICES.
    // MoveBy(2) then goes from row 1 to row 3 without stopping at the waybill, so INVOICES is what
    // stays.
    const std::vector<Step> steps {
        {"to the waybill", [&] { docs->Next(); }, u"WAYBILLS"_s, u"SUB"_s, 1},
        // The chain is rebuilt from the row, so the tail empties though the list stays.
        {"to a kind no list knows", [&] { docs->Next(); }, u"WAYBILLS"_s, QString(), 1},
        {"back to the invoice", [&] { docs->First(); }, u"INVOICES"_s, QString(), 0},
        {"two ahead", [&] { docs->MoveBy(2); }, u"INVOICES"_s, QString(), 2},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        link.events.clear();
        s.move();
        EXPECT_EQ(boundName(docs), s.list);
        EXPECT_EQ(control->LinkIDTail(), s.tail);
        if (s.scroll != 0) {
            EXPECT_EQ(control->ScrollDistance(), s.scroll);
        }
        // The flag has to be down between moves, whether or not the move changed the list.
        EXPECT_FALSE(control->TestStateFlag(dfTableEvent));
    }
    // The loop ended on row 3 with INVOICES bound, so going to row 2 makes a fresh switch whose
    // effect on the fields can be seen.
    docs->First();
    docs->Next();
    EXPECT_EQ(docs->FieldByName(u"NAME"_s)->DisplayWidth(), 22) << "the new list was applied";
    // The linked list is the kind the row names, WAYBILL, and not WAYBILLS, the list bound because
    // of it.
    EXPECT_EQ(control->LinkedList(), listNamed(u"WAYBILL"_s));
}

TEST_F(ListLinks, OtherLinkBasesSelectNoList)
{
    // The row names WAYBILL while INVOICES is bound, so following it by mistake would show as a
    // switch to WAYBILLS.
    TListDataSet *docs = documents(u"Docs"_s, u"INVOICES"_s,
        {{u"WAYBILL"_s, u"SUB"_s, Variant(), u"накладная"_s}}, lbNone, u"KIND"_s);
    TListControl *control = controlOf(docs);
    for (TKIVLinkBase base : {lbNone, lbCustom, lbField, lbSource, lbMaster}) {
        SCOPED_TRACE(int(base));
        control->SetLinkBase(base);
        EXPECT_EQ(control->LinkedList(), nullptr);
        EXPECT_FALSE(control->UpdateLinkedList());
        EXPECT_EQ(boundName(docs), u"INVOICES"_s);
    }
}

// Answers the link base a list control asks for, counting the questions.
class TLinkBaseChooser : public TComponent
{
    KIV_CLASS(TLinkBaseChooser, TComponent)

public:
    void choose(TObject *sender)
    {
        ++asked;
        // The answer goes back through the control's setter while its link base is being read. The
        // sender is cast without a check, so the handler may be attached to a TDBListControl and
        // nothing else.
        static_cast<TDBListControl *>(sender)->SetLinkBase(answer);
    }

    int asked = 0;
    // Differs from lbNone, so the first read already shows that the handler was asked.
    TKIVLinkBase answer = lbLink;

protected:
    using TComponent::TComponent;
};

TEST_F(ListLinks, TheLinkBaseHandlerRunsAtEveryRead)
{
    TListControl *control = controlOf(listDataSet(u"Docs"_s, {{u"NAME"_s, ftString}}));
    TLinkBaseChooser *chooser = TLinkBaseChooser::Create(owner());
    control->OnGetLinkBase = MakeMethod<&TLinkBaseChooser::choose>(chooser);
    EXPECT_EQ(control->LinkBase(), lbLink);
    chooser->answer = lbLinkID;
    // Reading the property by name goes through the handler as well.
    EXPECT_EQ(GetOrdProp(control, u"LinkBase"_s), int(lbLinkID));
    // One question for each of the two reads; setting the base inside the handler raises no
    // further one.
    EXPECT_EQ(chooser->asked, 2);
}

// A list with nothing to follow skips the chain at a scroll; dropping a link, or choosing the base
// in a handler, still takes the whole way.
TEST_F(ListLinks, AScrollFollowsWhatTheControlHasNow)
{
    // The kinds alternate, so each move asks for another list than the row before. That makes it
    // visible whether a scroll was followed or the old list simply stayed.
    TListDataSet *docs = documents(u"Docs"_s, u"INVOICES"_s,
        {{u"INVOICE"_s, Variant(), Variant(), u"счёт"_s},
            {u"WAYBILL"_s, u"SUB"_s, Variant(), u"накладная"_s},
            {u"INVOICE"_s, Variant(), Variant(), u"ещё счёт"_s},
            {u"WAYBILL"_s, u"SUB"_s, Variant(), u"ещё накладная"_s}},
        lbLinkID, u"KIND"_s);
    TListControl *control = controlOf(docs);
    docs->Next();
    ASSERT_EQ(boundName(docs), u"WAYBILLS"_s);
    ASSERT_EQ(control->LinkIDTail(), u"SUB"_s);

    control->SetLinkBase(lbNone);
    docs->Next();
    EXPECT_EQ(control->LinkIDTail(), QString()) << "the dropped link's tail is forgotten";
    EXPECT_EQ(boundName(docs), u"WAYBILLS"_s) << "nothing to follow keeps the list";
    // The distance is still kept up to date when there is no link to follow.
    EXPECT_EQ(control->ScrollDistance(), 1);

    TLinkBaseChooser *chooser = TLinkBaseChooser::Create(owner());
    chooser->answer = lbLinkID;
    control->OnGetLinkBase = MakeMethod<&TLinkBaseChooser::choose>(chooser);
    docs->Next();
    // A lower bound, since one scroll may read the link base more than once.
    EXPECT_GE(chooser->asked, 1) << "the handler is asked at a scroll";
    // WAYBILLS was bound before this move too, so the tail checked next is what proves that row 4
    // was followed.
    EXPECT_EQ(boundName(docs), u"WAYBILLS"_s);
    EXPECT_EQ(control->LinkIDTail(), u"SUB"_s) << "the handler's base is followed";
    // Back on row 3, which kept WAYBILLS while the link was dropped; with the handler's base it
    // now selects INVOICES.
    docs->Prior();
    EXPECT_EQ(boundName(docs), u"INVOICES"_s);
}

TEST_F(ListLinks, AssigningFromAnotherListControlCopiesOnlyAssignTitles)
{
    TListControl *from = controlOf(listDataSet(u"From"_s, {{u"NAME"_s, ftString}}));
    TListControl *to = controlOf(listDataSet(u"To"_s, {{u"NAME"_s, ftString}}));
    // The source gets a value for the link base, link ID, options and list that the target does
    // not have, so one that crossed over would show below.
    from->SetAssignTitles(false);
    from->SetLinkBase(lbLinkID);
    from->SetLinkID(u"KIND"_s);
    from->SetOptions({dcoFixedObjectName});
    from->SetDescByName(u"INVOICES"_s);
    to->Assign(from);
    EXPECT_FALSE(to->AssignTitles());
    EXPECT_EQ(to->LinkID(), QString());
    EXPECT_EQ(to->LinkBase(), lbNone);
    EXPECT_EQ(to->Options(), TKIVDBControlOptions());
    EXPECT_EQ(to->ListDesc(), nullptr);
}

TEST_F(ListLinks, TheMastersListSelectsThroughItsLinks)
{
    TListDataSet *heads
        = documents(u"Heads"_s, u"INVOICE"_s, {{Variant(), Variant(), Variant(), u"шапка"_s}});
    TDataSource *source = TDataSource::Create(owner());
    source->SetDataSet(heads);
    // The lines have no KINDLISTID column, so their own row cannot name a kind; the selection has
    // to come from the list bound to the master.
    TListDataSet *lines
        = listDataSet(u"Lines"_s, {{u"SUBKIND"_s, ftString}, {u"NAME"_s, ftString}});
    TListControl *control = controlOf(lines);
    control->SetDescByName(u"DOCS"_s);
    control->SetLinkBase(lbLink);
    control->SetLinkID(u"KIND"_s);
    lines->SetMasterSource(source);
    lines->Open();
    addRow(lines, {u"SUB"_s, u"строка"_s});
    struct Case
    {
        const char *name;
        QString master;
        QString expected;
    };
    // The cases build on one another: no property links to DOCS, so the last one keeps the
    // WAYBILLS bound by the case before it.
    const Case cases[] = {
        {"invoice head", u"INVOICE"_s, u"INVOICES"_s},
        {"waybill head", u"WAYBILL"_s, u"WAYBILLS"_s},
        {"an unlinked head keeps the list", u"DOCS"_s, u"WAYBILLS"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controlOf(heads)->SetDescByName(c.master);
        // The event makes the lines look at their master again after its list was changed.
        SendDataEvent(lines, deDataSetChange, 0);
        EXPECT_EQ(boundName(lines), c.expected);
        // The master's list is the linked one even for DOCS, where it selects nothing.
        EXPECT_EQ(control->LinkedList(), listNamed(c.master));
    }
    lines->SetMasterSource(nullptr);
    EXPECT_EQ(control->LinkedList(), nullptr) << "no master, no list";
}

TEST_F(ListLinks, TheSourceLinkLooksTheRootListUpAmongAllLists)
{
    // The link base is lbNone, yet this link ID is followed: it takes the kind from the row's
    // ROOTLISTID column.
    TListDataSet *docs = documents(u"Docs"_s, u"DOCS"_s,
        {{Variant(), Variant(), u"WAYBILL"_s, u"накладная"_s}}, lbNone, u"Источник"_s);
    TListControl *control = controlOf(docs);
    // DOCS, the bound list, has no ROOTID property. The search finds the one in WAYBILLS, whose
    // LINKLISTID equals the row's WAYBILL; the ROOTID of INVOICES links to INVOICE and does not
    // match.
    EXPECT_EQ(control->LinkPropByTail(QString()),
        listNamed(u"WAYBILLS"_s)->Props()->PropByName(u"ROOTID"_s));
    SendDataEvent(docs, dePropertyChange, datatest::infoOf(control));
    EXPECT_EQ(boundName(docs), u"WAYBILLS"_s);
    // The first open was in documents(), the second came with the switch of lists.
    EXPECT_EQ(docs->openCount, 2) << "reopened on the new list";
}

TEST_F(ListLinks, TheSourceLinkNamesTheMissingRootListField)
{
    TListDataSet *docs = listDataSet(u"Bare"_s, {{u"NAME"_s, ftString}});
    controlOf(docs)->SetDescByName(u"DOCS"_s);
    docs->Open();
    addRow(docs, {u"x"_s});
    // The data set is already open with a row, so the assignment follows the link at once and the
    // exception comes out of SetLinkID itself.
    EXPECT_EQ(messageOf([&] { controlOf(docs)->SetLinkID(u"Источник"_s); }),
        u"Bare: Поле/свойство 'ROOTLISTID' не найдено"_s);
}

TEST_F(ListLinks, TheListIDFieldSwitchesAndUnbinds)
{
    // Here the column holds the name of the list to bind, not a kind that has to be looked up
    // through link properties.
    TListDataSet *rows
        = listDataSet(u"Mixed"_s, {{u"-LISTID-"_s, ftString}, {u"NAME"_s, ftString}});
    TListControl *control = controlOf(rows);
    control->SetDescByName(u"INVOICES"_s);
    rows->Open();
    addRow(rows, {u"INVOICES"_s, u"счёт"_s});
    addRow(rows, {u"waybills"_s, u"накладная"_s});
    addRow(rows, {u"NOWHERE"_s, u"ничья"_s});
    addRow(rows, {u"INVOICES"_s, u"снова счёт"_s});
    control->BindPropControls();
    ASSERT_EQ(control->SubListField(), rows->FieldByName(u"-LISTID-"_s));
    // The lower-case waybills still finds WAYBILLS. NOWHERE unbinds the control, unlike an unknown
    // kind in a followed link, which keeps the list, and the fourth row binds INVOICES again from
    // nothing.
    const QString expected[] = {u"INVOICES"_s, u"WAYBILLS"_s, u"<none>"_s, u"INVOICES"_s};
    rows->First();
    for (const QString &name : expected) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(boundName(rows), name);
        rows->Next();
    }
    // The cursor is on the last row, so INVOICES is bound when the new record takes its name.
    rows->Append();
    EXPECT_EQ(rows->FieldByName(u"-LISTID-"_s)->AsString(), u"INVOICES"_s)
        << "a new record names the bound list";
    rows->Cancel();
}

TEST_F(ListLinks, ANextPropertyCycleEndsWithOneLogRecord)
{
    TListDataSet *docs = documents(u"Docs"_s, u"WAYBILLS"_s,
        {{u"WAYBILL"_s, u"SUB"_s, Variant(), u"накладная"_s}}, lbLinkID, u"KIND"_s);
    TListControl *control = controlOf(docs);
    // The directory is declared before the log so that it outlives it. The log is put in place
    // after documents() has run, so records from the setup are not counted.
    QTemporaryDir dir;
    DiagnosticLog log([&] { return dir.path(); });
    ScopedDiagnosticLog scoped(log);
    TListDesc *waybills = listNamed(u"WAYBILLS"_s);
    TPropDesc *kind = waybills->Props()->PropByName(u"KIND"_s);
    TPropDesc *sub = waybills->Props()->PropByName(u"SUBKIND"_s);
    // KIND already has SUBKIND as its next property, so this closes the loop KIND, SUBKIND, KIND.
    sub->Link()->SetNextPropDesc(kind);
    ASSERT_EQ(kind->Link()->NextPropDesc(), sub);
    control->LinkPropByChain();
    // A second round through the loop would show here as a repeated value.
    EXPECT_EQ(control->LinkIDTail(), u"SUB"_s) << "each property's value once";
    const QStringList lines = datatest::logLinesIn(dir.path());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(u"WAYBILLS"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(u"KIND"_s));
}

// ---- The state flags come down on every exit ----------------------------------------------------

class ListLinkFaults : public ListLinks
{
protected:
    // Bound to INVOICES, following the kind link, without a ROOTLISTID column; one invoice row.
    TListDataSet *invoices()
    {
        TListDataSet *dataSet = listDataSet(u"Docs"_s,
            {{u"KINDLISTID"_s, ftString}, {u"SUBKIND"_s, ftString}, {u"NAME"_s, ftString}});
        TListControl *control = controlOf(dataSet);
        control->SetDescByName(u"INVOICES"_s);
        // The base is set but the link ID is still empty, so a test starts the following itself
        // with SetLinkID.
        control->SetLinkBase(lbLinkID);
        refill(dataSet);
        return dataSet;
    }
    // Can be called in whatever state a failure left behind: it opens a closed data set first,
    // since the emptiness check needs it open, and adds the row only if none is there.
    void refill(TListDataSet *dataSet)
    {
        if (!dataSet->Active())
            dataSet->Open();
        if (dataSet->IsEmpty())
            addRow(dataSet, {u"INVOICE"_s, Variant(), u"счёт"_s});
    }
};

TEST_F(ListLinkFaults, MissingRootListIDLeftTheTableFlagSet)
{
    TListDataSet *docs = invoices();
    TListControl *control = controlOf(docs);
    EXPECT_EQ(messageOf([&] { control->SetLinkID(u"Источник"_s); }),
        u"Docs: Поле/свойство 'ROOTLISTID' не найдено"_s);
    EXPECT_FALSE(control->TestStateFlag(dfTableEvent));
    // Taken after the failed call, so that only the reopen caused by the next assignment is
    // counted.
    const int opened = docs->openCount;
    control->SetLinkID(u"KIND"_s);
    EXPECT_EQ(docs->openCount, opened + 1) << "the link was followed again";
    // The row's kind leads to the list already bound, so the name cannot show that the link was
    // followed; the open count does.
    EXPECT_EQ(boundName(docs), u"INVOICES"_s);
}

TEST_F(ListLinkFaults, AFailingReopenLeftTheTableFlagSet)
{
    TListDataSet *docs = invoices();
    TListControl *control = controlOf(docs);
    // Assigning the link ID reopens the data set, so the failure strikes in the middle of the
    // switch.
    docs->failOpen = true;
    EXPECT_EQ(messageOf([&] { control->SetLinkID(u"KIND"_s); }), u"open failed"_s);
    EXPECT_FALSE(control->TestStateFlag(dfTableEvent));
    EXPECT_FALSE(control->TestStateFlag(dfFormatEvent));
    docs->failOpen = false;
    refill(docs);
    // Empties the link ID first, so that assigning KIND below is a change even if the failed call
    // kept that value.
    control->SetLinkID(QString());
    const int opened = docs->openCount;
    control->SetLinkID(u"KIND"_s);
    EXPECT_EQ(docs->openCount, opened + 1);
    // A width no loaded property asks for; 11, the width in INVOICES, can come back only if the
    // list's properties are applied once more.
    docs->FieldByName(u"NAME"_s)->SetDisplayWidth(1);
    SendDataEvent(docs, dePropertyChange, datatest::infoOf(docs));
    EXPECT_EQ(docs->FieldByName(u"NAME"_s)->DisplayWidth(), 11) << "properties applied again";
}

// A data link whose layout handling fails.
class FailingLayoutLink : public TDataLink
{
public:
    bool fail = true;

protected:
    void DataEvent(TDataEvent event, std::intptr_t info) override
    {
        // Throws before the inherited handler sees the event; other events, and this one once fail
        // is off, go through as usual.
        if (event == deLayoutChange && fail)
            throw Exception(u"layout failed"_s);
        TDataLink::DataEvent(event, info);
    }
};

TEST_F(ListLinkFaults, AFailingApplyLeftTheFormatFlagSet)
{
    TListDataSet *docs = invoices();
    TListControl *control = controlOf(docs);
    TDataSource *source = TDataSource::Create(owner());
    source->SetDataSet(docs);
    FailingLayoutLink link;
    link.SetDataSource(source);
    // Applying the properties sends a layout change to the data links, so the link's exception
    // travels back through the event to this caller.
    EXPECT_EQ(messageOf([&] { SendDataEvent(docs, dePropertyChange, datatest::infoOf(docs)); }),
        u"layout failed"_s);
    EXPECT_FALSE(control->TestStateFlag(dfFormatEvent));
    link.fail = false;
    docs->FieldByName(u"NAME"_s)->SetDisplayWidth(1);
    // The event names the list descriptor this time, where the failing one named the data set;
    // either leads to the properties being applied.
    SendDataEvent(docs, dePropertyChange, datatest::infoOf(control->ListDesc()));
    EXPECT_EQ(docs->FieldByName(u"NAME"_s)->DisplayWidth(), 11);
    // The link is a local object while the source belongs to owner(), so the link lets go of the
    // source before it goes out of scope.
    link.SetDataSource(nullptr);
}

} // namespace
} // namespace kiv
