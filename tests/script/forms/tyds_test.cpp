/*
 * Tests the script step that performs one action, chosen by a TDSActionType, on the data set it is
 * given. The fixture prepares three records, a data source with insert, edit and delete actions,
 * and logging services for transactions and version control. run() executes a new step and returns
 * its code: 0 when the step went through, even if it had nothing to do, and 1 when a hidden action
 * refused it. Outcomes are then read from the data set, the shared log and the presenter's
 * requests.
 */
#include "data/bindings/tlistcontrol.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/rtti.h"
#include "platform/db/tdataset.h"
#include "scriptformsfixture.h"

namespace kiv::tytest {
namespace {

// A data set with an auto-save scope whose openings are counted.
class TScopedDataSet : public TMemDataSet, public ITransactionControl
{
    KIV_CLASS(TScopedDataSet, TMemDataSet)

public:
    static void describe(ClassBuilder<TScopedDataSet> &c) { c.implements<ITransactionControl>(); }
    // Counts BeginScope() calls only; ending or cancelling a scope does not lower it.
    int scopes = 0;
    void BeginScope() override { ++scopes; }
    void EndScope() override { }
    void CancelScope() override { }

protected:
    using TMemDataSet::TMemDataSet;
};

// A list control made directly on a data set, which the constructor passes on to TListControl. The
// copy actions need one, and bindListControl() creates it.
class TBoundListControl : public TListControl
{
    KIV_CLASS(TBoundListControl, TListControl)

protected:
    explicit TBoundListControl(TComponent *dataSet)
        : TListControl(dataSet)
    { }
};

// Three records (ID 10, 20, 30) seen through a form's data source with its three actions.
class TyDSTest : public ScriptFormsTest
{
protected:
    void SetUp() override
    {
        ScriptFormsTest::SetUp();
        data = TScopedDataSet::Create(owner());
        for (const char *name : {"ID", "BASEID", "TYPEID"})
            data->FieldDefs()->Add(QString::fromLatin1(name), ftInteger);
        data->FieldDefs()->Add(u"NAME"_s, ftString, 20);
        data->CreateDataSet();
        // BASEID starts null and TYPEID starts as 5, so that a continued copy, which changes both,
        // can be told from the original values.
        for (int i = 1; i <= 3; ++i)
            data->AppendRecord({i * 10, Variant::null(), 5, u"r%1"_s.arg(i)});
        // Leaves the cursor on the middle record, ID 20, so that a move in either direction shows
        // in id().
        data->First();
        data->Next();
        source = TKIVDataSource::Create(owner());
        source->SetDataSet(data);
        // All three start enabled and visible and so refuse nothing. A test hides one through its
        // entry in switches, and the change takes effect at the action's next update.
        insertAction = action(true, true);
        editAction = action(true, true);
        deleteAction = action(true, true);
        source->SetInsertAction(insertAction);
        source->SetEditAction(editAction);
        source->SetDeleteAction(deleteAction);
        // Both services write to the same list, which keeps the order between them; the prefix
        // tells their entries apart.
        transactions = TActionCtrlLog::Create(owner());
        transactions->prefix = u"trn "_s;
        transactions->log = &log;
        versions = TActionCtrlLog::Create(owner());
        versions->prefix = u"ver "_s;
        versions->log = &log;
        RootEnv()->setService<IrTrnCtrl>(transactions);
        RootEnv()->setService<IrVerCtrl>(versions);
    }
    void TearDown() override
    {
        // The list control was built on data, so it goes before the base class tears down. Left to
        // the member's destructor, it would outlive TearDown().
        listControl.reset();
        ScriptFormsTest::TearDown();
    }

    // The target may be null: the step then still runs and answers 0. The step is freed before
    // returning, so calls affect each other only through the data set and the fixture.
    std::int32_t run(TDSActionType type, TDataSet *target)
    {
        tyDS *ty = tyDS::Create(owner());
        ty->SetAction(type);
        ty->SetDataSet(target);
        const OwnedPtr<TYA> array(args());
        const std::int32_t code = ty->Execute(array.get());
        ty->Free();
        return code;
    }
    void bindListControl()
    {
        listControl.reset(TBoundListControl::Create(static_cast<TComponent *>(data)));
    }
    int id() const { return data->FieldByName(u"ID"_s)->AsInteger(); }

    TScopedDataSet *data = nullptr;
    TKIVDataSource *source = nullptr;
    TAction *insertAction = nullptr;
    TAction *editAction = nullptr;
    TAction *deleteAction = nullptr;
    TActionCtrlLog *transactions = nullptr;
    TActionCtrlLog *versions = nullptr;
    OwnedPtr<TBoundListControl> listControl;
};

TEST_F(TyDSTest, TheActionTypeIsAPublishedEnumerationInItsOrder)
{
    const QStringList names {u"nbFirst"_s, u"nbPrior"_s, u"nbNext"_s, u"nbLast"_s, u"nbInsert"_s,
        u"nbDelete"_s, u"nbEdit"_s, u"nbPost"_s, u"nbCancel"_s, u"nbRefresh"_s,
        u"nbCheckBrowseMode"_s, u"nbDisableControls"_s, u"nbEnableControls"_s, u"nbOpen"_s,
        u"nbClose"_s, u"nbApplyChanges"_s, u"nbExecSQL"_s, u"nbStartTransaction"_s, u"nbCommit"_s,
        u"nbRollback"_s, u"nbAppend"_s, u"nbInsertCopy"_s, u"nbAppendCopy"_s, u"nbInsertCont"_s,
        u"nbAppendCont"_s, u"nbStartVerCtrl"_s, u"nbStopVerCtrl"_s};
    tyDS *ty = tyDS::Create(owner());
    // The position in the list is the expected ordinal: nbFirst is 0, nbInsert is 4 and
    // nbStopVerCtrl is 26. Inserting, moving or renaming a value in the enumeration breaks this
    // test.
    for (int i = 0; i < names.size(); ++i) {
        SetEnumProp(ty, u"Action"_s, names[i]);
        EXPECT_EQ(int(ty->Action()), i) << names[i].toStdString();
        EXPECT_EQ(GetEnumProp(ty, u"Action"_s), names[i]);
    }
    EXPECT_EQ(GetClass(u"tyDS"_s), tyDS::classInfo());
}

TEST_F(TyDSTest, NavigationMovesTheDataSet)
{
    // Each step starts where the one before it stopped: from 20 to the first record, 10, on to 20,
    // to the last, 30, and back to 20. Reordering the pairs changes the expected IDs.
    for (const auto &[type, expected] :
        std::initializer_list<std::pair<TDSActionType, int>> {{dsactions::nbFirst, 10},
            {dsactions::nbNext, 20}, {dsactions::nbLast, 30}, {dsactions::nbPrior, 20}}) {
        EXPECT_EQ(run(type, data), 0);
        EXPECT_EQ(id(), expected) << int(type);
    }
}

TEST_F(TyDSTest, EditingActionsChangeTheDataSetsState)
{
    EXPECT_EQ(run(dsactions::nbEdit, data), 0);
    EXPECT_EQ(data->State(), dsEdit);
    data->FieldByName(u"NAME"_s)->SetAsString(u"новое"_s);
    EXPECT_EQ(run(dsactions::nbPost, data), 0);
    EXPECT_EQ(data->State(), dsBrowse);
    EXPECT_EQ(data->FieldByName(u"NAME"_s)->AsString(), u"новое"_s);
    // Posting a browsing data set does nothing.
    EXPECT_EQ(run(dsactions::nbPost, data), 0);

    EXPECT_EQ(run(dsactions::nbInsert, data), 0);
    EXPECT_EQ(data->State(), dsInsert);
    EXPECT_EQ(run(dsactions::nbCancel, data), 0);
    EXPECT_EQ(data->State(), dsBrowse);
    EXPECT_EQ(run(dsactions::nbAppend, data), 0);
    EXPECT_EQ(data->State(), dsInsert);
    // The new record has a changed field when nbCheckBrowseMode runs, which posts it instead of
    // dropping it: the count goes from 3 to 4.
    data->FieldByName(u"ID"_s)->SetAsInteger(40);
    EXPECT_EQ(run(dsactions::nbCheckBrowseMode, data), 0);
    EXPECT_EQ(data->RecordCount(), 4);

    EXPECT_EQ(run(dsactions::nbDelete, data), 0);
    EXPECT_EQ(data->RecordCount(), 3);
    EXPECT_EQ(run(dsactions::nbRefresh, data), 0);
    EXPECT_TRUE(presenter.requests.isEmpty());
}

TEST_F(TyDSTest, ControlsAndOpening)
{
    EXPECT_EQ(run(dsactions::nbDisableControls, data), 0);
    EXPECT_TRUE(data->ControlsDisabled());
    EXPECT_EQ(run(dsactions::nbEnableControls, data), 0);
    EXPECT_FALSE(data->ControlsDisabled());
    EXPECT_EQ(run(dsactions::nbClose, data), 0);
    EXPECT_FALSE(data->Active());
    EXPECT_EQ(run(dsactions::nbOpen, data), 0);
    EXPECT_TRUE(data->Active());
}

TEST_F(TyDSTest, TransactionsAndVersionControl)
{
    // With a data set: apply, commit and rollback do nothing; the scope opens for both.
    for (TDSActionType type :
        {dsactions::nbApplyChanges, dsactions::nbCommit, dsactions::nbRollback})
        EXPECT_EQ(run(type, data), 0);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(run(dsactions::nbStartTransaction, data), 0);
    EXPECT_EQ(run(dsactions::nbExecSQL, data), 0);
    EXPECT_EQ(data->scopes, 2);
    EXPECT_EQ(run(dsactions::nbStartVerCtrl, data), 0);
    EXPECT_EQ(run(dsactions::nbStopVerCtrl, data), 0);
    EXPECT_EQ(log, QStringList({u"ver start"_s, u"ver stop"_s}));

    // Without one only commit and rollback act.
    log.clear();
    // Walks all 27 ordinals, which relies on the enumeration having no gaps. A null data set must
    // not be an error for any of them, and version control, which did act with a data set above,
    // stays silent.
    for (int type = dsactions::nbFirst; type <= dsactions::nbStopVerCtrl; ++type)
        EXPECT_EQ(run(TDSActionType(type), nullptr), 0) << type;
    EXPECT_EQ(log, QStringList({u"trn commit"_s, u"trn rollback"_s}));
    // Still 2 from the first half: no step fell back on the fixture's data set.
    EXPECT_EQ(data->scopes, 2);
    EXPECT_EQ(id(), 20);
    EXPECT_EQ(data->State(), dsBrowse);
}

TEST_F(TyDSTest, CopiesGoThroughTheListControl)
{
    // Without a list control nothing is copied.
    EXPECT_EQ(run(dsactions::nbInsertCopy, data), 0);
    EXPECT_EQ(data->State(), dsBrowse);
    bindListControl();
    EXPECT_EQ(run(dsactions::nbInsertCopy, data), 0);
    EXPECT_EQ(data->State(), dsInsert);
    data->Cancel();
    EXPECT_EQ(run(dsactions::nbAppendCopy, data), 0);
    EXPECT_EQ(data->State(), dsInsert);
    data->Cancel();
}

TEST_F(TyDSTest, AContinuedCopyRemembersTheCopiedRecord)
{
    bindListControl();
    for (TDSActionType type : {dsactions::nbInsertCont, dsactions::nbAppendCont}) {
        SCOPED_TRACE(int(type));
        data->Locate(u"ID"_s, 20, {});
        EXPECT_EQ(run(type, data), 0);
        ASSERT_EQ(data->State(), dsInsert);
        // The copy's BASEID takes the ID of its source, 20. TYPEID goes from 5 to a stored 0, and
        // the IsNull check tells that 0 from an empty field.
        EXPECT_EQ(data->FieldByName(u"BASEID"_s)->AsInteger(), 20);
        EXPECT_FALSE(data->FieldByName(u"TYPEID"_s)->IsNull());
        EXPECT_EQ(data->FieldByName(u"TYPEID"_s)->AsInteger(), 0);
        data->Cancel();
    }
    // A record whose ID is 0 is not continued.
    data->Edit();
    data->FieldByName(u"ID"_s)->SetAsInteger(0);
    data->Post();
    EXPECT_EQ(run(dsactions::nbInsertCont, data), 0);
    EXPECT_EQ(data->State(), dsBrowse);
}

TEST_F(TyDSTest, HiddenActionsRefuseWithTheirTexts)
{
    bindListControl();
    struct Case
    {
        TDSActionType type;
        TAction *action;
        QString text;
    };
    // Eight types share three actions: the insert action covers six of them, each with its own
    // text.
    const std::vector<Case> cases {
        {dsactions::nbInsert, insertAction, u"Вставка запрещена!"_s},
        {dsactions::nbAppend, insertAction, u"Добавление запрещено!"_s},
        {dsactions::nbDelete, deleteAction, u"Удаление запрещено!"_s},
        {dsactions::nbEdit, editAction, u"Редактирование запрещено!"_s},
        {dsactions::nbInsertCopy, insertAction, u"Вставка копии запрещена!"_s},
        {dsactions::nbAppendCopy, insertAction, u"Добавление копии запрещено!"_s},
        {dsactions::nbInsertCont, insertAction, u"Вставка полной копии запрещена!"_s},
        {dsactions::nbAppendCont, insertAction, u"Добавление полной копии запрещено!"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        presenter.requests.clear();
        switches[c.action]->show = false;
        // A refusal shows exactly one message and leaves the state, the record count and the
        // cursor alone.
        EXPECT_EQ(run(c.type, data), 1);
        ASSERT_EQ(presenter.requests.size(), 1);
        EXPECT_EQ(presenter.requests[0].text, c.text);
        EXPECT_EQ(presenter.requests[0].caption, u"Внимание!"_s);
        EXPECT_EQ(data->State(), dsBrowse);
        EXPECT_EQ(data->RecordCount(), 3);
        EXPECT_EQ(id(), 20);
        switches[c.action]->show = true;
    }
    // A disabled action that is visible does not refuse.
    switches[deleteAction]->enable = false;
    // Only visibility counts here, unlike for an accept action, where a disabled one refuses as
    // well.
    EXPECT_EQ(run(dsactions::nbDelete, data), 0);
    EXPECT_EQ(data->RecordCount(), 2);
}

TEST_F(TyDSTest, TheDataSourceIsLookedUpWhenItRuns)
{
    tyDS *ty = tyDS::Create(owner());
    ty->SetAction(dsactions::nbDelete);
    ty->SetDataSet(data);
    // The step was set up while this source existed, so a reference taken in SetDataSet() would
    // now be stale.
    source->Free();
    const OwnedPtr<TYA> array(args());
    // No data source: nothing refuses.
    EXPECT_EQ(ty->Execute(array.get()), 0);
    EXPECT_EQ(data->RecordCount(), 2);
    // A data source made afterwards is found.
    TKIVDataSource *later = TKIVDataSource::Create(owner());
    later->SetDataSet(data);
    TAction *hidden = action(true, false);
    later->SetDeleteAction(hidden);
    EXPECT_EQ(ty->Execute(array.get()), 1);
    EXPECT_EQ(data->RecordCount(), 2);
    // One of another data set is not.
    TMemDataSet *other = dataSet({{u"ID"_s, ftInteger}});
    later->SetDataSet(other);
    // The hidden delete action now belongs to the source of another data set, so the delete goes
    // ahead and 2 records become 1.
    EXPECT_EQ(ty->Execute(array.get()), 0);
    EXPECT_EQ(data->RecordCount(), 1);
    EXPECT_EQ(tyDS::DataSourceOf(data), nullptr);
    EXPECT_EQ(tyDS::DataSourceOf(other), later);
}

TEST_F(TyDSTest, ATYDSConsultsNeitherItsEventsNorTheGate)
{
    tyDS *ty = recorded<tyDS>(owner(), u"D"_s, 0, true);
    // An accept action that is disabled and hidden would refuse elsewhere; here the cursor still
    // moves to the last record.
    ty->SetAcceptAction(action(false, false));
    ty->SetAction(dsactions::nbLast);
    ty->SetDataSet(data);
    const OwnedPtr<TYA> array(args());
    EXPECT_EQ(ty->Execute(array.get()), 0);
    EXPECT_EQ(id(), 30);
    // Only the scan's OnScanIt and AfterIt remain its own.
    EXPECT_EQ(log, QStringList({u"D:scan(0)"_s, u"D:after"_s}));
}

} // namespace
} // namespace kiv::tytest
