/*
 * Checks the tree, components and report data modules against in-memory lists. TNodeQueries is
 * registered in the root environment as the data-set service, so the modules made here receive
 * TNodeQuery lists, whose parameters can be read back and whose opens and closes are counted. A
 * test drives a module and then compares those parameters and counters. The fixtures build on one
 * another: TreeDMTest installs the factory, CompDMTest adds an application object with roots, and
 * WizReportDMTest holds the report module. Each frees its module before the services behind it are
 * withdrawn.
 */
#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
#include "data/procfixture.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/rtti.h"
#include "platform/core/variant.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "platform/db/tparams.h"
#include "platform/forms/actions/tcustomaction.h"
#include "shell/modules/kivcompdm.h"
#include "shell/modules/kivtreedm.h"
#include "shell/modules/kivwizrepdm.h"
#include "shelltesting.h"
#include "support/fakeclsroot.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <vector>

namespace kiv::treedm_test {
using namespace Qt::StringLiterals;
using namespace kiv::shelltest;

// A procedure list without a server: parameters from its parameter text, reachable by index and
// name as the real list's are; its open answers rows of ("ID", "NAME") and counts opens and
// closes. `failing` makes the next opens raise as a refusing server would.
class TNodeQuery : public TMemDataSet, public IrParamDataSet, public ILocationControl
{
    KIV_CLASS(TNodeQuery, TMemDataSet)

public:
    static void describe(ClassBuilder<TNodeQuery> &c)
    {
        c.prop(u"UniqueKeyFields"_s, &TNodeQuery::UniqueKeyFields, &TNodeQuery::SetUniqueKeyFields);
        c.prop(u"ListID"_s, &TNodeQuery::listId, &TNodeQuery::SetListID);
        // Published as DataSource but stored as the data set's MasterSource, which the report
        // tests read back.
        c.prop(u"DataSource"_s, &TNodeQuery::MasterSource, &TNodeQuery::SetMasterSource);
        c.implements<IrParamDataSet>();
        c.implements<ILocationControl>();
        // ISelectProc is answered by the member object that exec() returns, while the two
        // interfaces above are the query's own bases.
        c.implementsBy<ISelectProc, &TNodeQuery::exec>();
    }

    // Both counters only grow, so a test either compares with a value taken just before the call
    // or expects the total since the list was made.
    int opens = 0;
    int closes = 0;
    bool failing = false;
    // The rows an open answers, by the first parameter's value (null: 0).
    std::map<int, std::vector<int>> rowsFor;

    QString UniqueKeyFields() const { return m_keys; }
    void SetUniqueKeyFields(const QString &keys) { m_keys = keys; }
    QString paramText() const { return m_paramText; }
    QString listId() const { return m_listId; }

    ISelectProc *exec() { return &m_executor; }
    // Null before Init and again once runDestruction has begun, because the control lives only
    // between the two.
    IrDataParams *GetParams() override { return m_control; }
    void RefreshParams() override { }
    void ParamsHook() override { }
    QString GetListID() override { return m_listId; }
    void SetListID(const QString &listId) override { m_listId = listId; }

protected:
    explicit TNodeQuery(TComponent *owner)
        : TMemDataSet(owner)
    { }
    void Init() override
    {
        TMemDataSet::Init();
        m_control = proctest::TParamsLocation::Create(this);
        // The control is pointed at the list m_params owns, so a value set through GetParams() is
        // the one DoAfterOpen reads when it picks the rows.
        m_control->params = m_params.get();
    }
    void runDestruction() override
    {
        // The control goes before the base teardown and its pointer is cleared, so GetParams()
        // answers null from then on and not a freed object.
        if (m_control)
            m_control->Free();
        m_control = nullptr;
        TMemDataSet::runDestruction();
    }
    void InternalOpen() override
    {
        // A refused open raises before the counter and the field definitions are touched, so it is
        // not counted in opens.
        if (failing)
            throw Exception(u"Узел не найден"_s);
        ++opens;
        // Cleared first so that a re-open defines the two fields afresh and does not add them to
        // those of the previous open.
        FieldDefs()->Clear();
        FieldDefs()->Add(u"ID"_s, ftInteger, 0);
        FieldDefs()->Add(u"NAME"_s, ftString, 40);
        TMemDataSet::InternalOpen();
    }
    void DoAfterOpen() override
    {
        // The first parameter picks the answer: with rowsFor[5] = {5} and Ident at 5 the list
        // holds one row, ID 5 and NAME "узел 5". A list without parameters, or with a blank first
        // one, uses key 0.
        const Variant first = m_params->Count() > 0 ? m_params->Items(0)->Value() : Variant();
        const int key = VarIsBlank(first) ? 0 : first.toInt();
        // Loading the answer is no scroll of the reader's.
        const auto before = BeforeScroll;
        const auto after = AfterScroll;
        BeforeScroll = {};
        AfterScroll = {};
        // Indexing the map adds an empty entry for an unknown key, so a node with no rows given
        // opens as an active, empty list and raises nothing.
        for (const int id : rowsFor[key]) {
            Append();
            FieldByName(u"ID"_s)->SetValue(id);
            FieldByName(u"NAME"_s)->SetValue(u"узел %1"_s.arg(id));
            Post();
        }
        // The cursor returns to the first row while the scroll handlers are still off. Restoring
        // them earlier would report this move as a scroll and could send the object table to
        // another root.
        First();
        BeforeScroll = before;
        AfterScroll = after;
        // The base runs last, so whatever it fires finds the rows loaded and the scroll handlers
        // back in place.
        TMemDataSet::DoAfterOpen();
    }
    void DoBeforeClose() override
    {
        ++closes;
        TMemDataSet::DoBeforeClose();
    }

private:
    class Executor : public ISelectProc
    {
    public:
        explicit Executor(TNodeQuery &owner)
            : m_owner(owner)
        { }
        HRESULT QueryInterface(const InterfaceId &, void **object) override
        {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        QString GetData() override { return {}; }
        void SetData(const QString &) override { }
        QString GetName() override { return {}; }
        void SetName(const QString &) override { }
        QString GetParams() override { return m_owner.m_paramText; }
        // Setting the text also builds the parameters from it: ":Ident, :FILTER, :TOP, :ID" gives
        // four, in that order, which the tests then look up by name.
        void SetParams(const QString &text) override
        {
            m_owner.m_paramText = text;
            m_owner.m_params->ParseSQL(text, true);
        }

    private:
        TNodeQuery &m_owner;
    };

    OwnedPtr<TParams> m_params {TParams::Create(this)};
    proctest::TParamsLocation *m_control = nullptr;
    Executor m_executor {*this};
    QString m_listId;
    QString m_paramText;
    QString m_keys;
};

// The data-set factory of the tests: node queries, in the order made.
class TNodeQueries : public TComponent, public IrDataSets
{
    KIV_CLASS(TNodeQueries, TComponent)

public:
    static void describe(ClassBuilder<TNodeQueries> &c) { c.implements<IrDataSets>(); }
    std::vector<TDataSetKind> kinds;

    // Every kind yields the same class, and the kind asked for is only recorded for a test to
    // check. The new query belongs to the given owner, which frees it with its other components.
    TDataSet *CreateDataSet(TDataSetKind kind, TObject *, TComponent *owner) override
    {
        kinds.push_back(kind);
        return TNodeQuery::Create(owner);
    }

protected:
    using TComponent::TComponent;
};

// Keeps the node-query factory registered for the length of one test. The factory is declared
// before the module and is built before the constructor body hands it to the root environment.
class TreeDMTest : public ShellTest
{
protected:
    TreeDMTest() { RootEnv()->setService<IrDataSets>(factory.get()); }
    ~TreeDMTest() override
    {
        // The module goes while its data-set service is still registered. The service is then
        // withdrawn before the factory member is destroyed, so the environment keeps no pointer to
        // a freed object.
        module.reset();
        RootEnv()->setService<IrDataSets>(nullptr);
    }

    // The fixture owns the result. Create runs before reset lets go of the previous module, so the
    // two exist side by side for a moment; afterwards pointers to the earlier module and its lists
    // are dead.
    TTreeDM *makeModule()
    {
        module.reset(TTreeDM::Create(nullptr));
        return module.get();
    }
    // Null when the data set is not a TNodeQuery, which the tests assert on before they use the
    // result.
    static TNodeQuery *query(TDataSet *dataSet) { return dynamic_cast<TNodeQuery *>(dataSet); }
    static Variant param(TDataSet *dataSet, const QString &name)
    {
        return GetParamValue(dataSet, name);
    }

    OwnedPtr<TNodeQueries> factory {TNodeQueries::Create(nullptr)};
    OwnedPtr<TTreeDM> module;
};

TEST_F(TreeDMTest, theFourListsOverTheTreeProcedures)
{
    TTreeDM *dm = makeModule();
    EXPECT_EQ(dm->Name(), u"TreeDM"_s);
    // The module must ask the factory four times, each time for kind 5. The record is not cleared
    // between modules, so this holds only while the test makes a single one.
    EXPECT_EQ(factory->kinds, std::vector<TDataSetKind>(4, TDataSetKind(5)));
    struct Case
    {
        TDataSet *dataSet;
        TDataSource *source;
        QString name;
        QString list;
        QString params;
        QString keys;
    };
    // The order inside each parameter text matters as well as the names: GotoNode fills parameters
    // by position, so the object table needs Ident first and FILTER second.
    const std::vector<Case> cases = {
        {dm->ObjTable(), dm->ObjDS, u"ObjTable"_s, u"дерево_элемент"_s,
            u":Ident, :FILTER, :TOP, :ID"_s, u"ID"_s},
        {dm->RootQ(), dm->RootDS, u"RootQ"_s, u"дерево_корни"_s, u":Root"_s, QString()},
        {dm->PathQ(), dm->PathDS, u"PathQ"_s, u"дерево_путь"_s, u":Root, :Ident"_s, QString()},
        {dm->NodesQ(), dm->NodesDS, u"NodesQ"_s, u"дерево_потомки"_s, u":Ident"_s, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_NE(query(c.dataSet), nullptr);
        ASSERT_NE(c.source, nullptr);
        EXPECT_EQ(c.dataSet->Name(), c.name);
        EXPECT_EQ(c.dataSet->Owner(), dm);
        EXPECT_EQ(c.source->DataSet(), c.dataSet);
        EXPECT_EQ(GetDataSetListID(c.dataSet), c.list);
        EXPECT_EQ(query(c.dataSet)->paramText(), c.params);
        EXPECT_EQ(query(c.dataSet)->UniqueKeyFields(), c.keys);
        EXPECT_EQ(c.dataSet->Tag(), -1);
    }
    EXPECT_TRUE(dm->ViewClientAction->Checked());
    EXPECT_EQ(GetClass(u"TTreeDM"_s), TTreeDM::classInfo());
}

// The object table starts on node 5 (its rows opened once); each case moves it and counts the
// re-opens it caused.
TEST_F(TreeDMTest, gotoNodeAsATable)
{
    struct Case
    {
        const char *name;
        Variant value;
        bool force;
        bool reopens;
        Variant ident; // the first parameter afterwards
        Variant filter; // the second
        bool topCleared; // "TOP" was set to 9 before the call
        bool noParams = false;
    };
    const Variant none = Null();
    // Values go in by position: {7, "к"} puts 7 in Ident and "к" in FILTER, and TOP, which was not
    // given, becomes null. A 0 keeps Ident at 5 yet re-opens even unforced. Five values against
    // four parameters are turned down in spite of force, but TOP is cleared all the same. An empty
    // array and a null leave everything alone, so TOP keeps its 9.
    const std::vector<Case> cases = {
        {"the same node, not forced", 5, false, false, 5, none, true},
        {"the same node, forced", 5, true, true, 5, none, true},
        {"another node", 7, false, true, 7, none, true},
        {"0 re-opens where it is", 0, false, true, 5, none, true},
        {"0 forced", 0, true, true, 5, none, true},
        {"two values against four parameters", VarArrayOf({7, u"к"_s}), false, true, 7, u"к"_s,
            true},
        {"the current two values", VarArrayOf({5, Null()}), false, false, 5, none, true},
        {"the current two values, forced", VarArrayOf({5, Null()}), true, true, 5, none, true},
        {"more values than parameters", VarArrayOf({7, 1, 2, 3, 4}), true, false, 5, none, true},
        {"an empty array", VarArrayCreate({0, -1}, varVariant), true, false, 5, none, false},
        {"a null", Null(), true, false, 5, none, false},
        {"no parameters", 7, true, false, none, none, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TTreeDM *dm = makeModule();
        TDataSet *table = dm->ObjTable();
        // An empty parameter text leaves no place for the value 7, so even a forced call must not
        // re-open the table.
        if (c.noParams)
            SetSelectProcParams(table, QString());
        else
            SetParamValue(table, u"Ident"_s, 5, ftInteger);
        table->Open();
        // Set after the open, so a null TOP at the end can only come from the GotoNode call.
        if (!c.noParams)
            SetParamValue(table, u"TOP"_s, 9, ftInteger);
        // Taken after the set-up open, so only what GotoNode does is counted; one re-open is one
        // close and one open.
        const int opens = query(table)->opens;
        const int closes = query(table)->closes;
        dm->GotoNode(c.value, c.force);
        EXPECT_EQ(query(table)->opens - opens, c.reopens ? 1 : 0);
        EXPECT_EQ(query(table)->closes - closes, c.reopens ? 1 : 0);
        // Accepted or turned down, a call must leave the table open and its controls enabled.
        EXPECT_TRUE(table->Active());
        EXPECT_FALSE(table->ControlsDisabled());
        if (c.noParams)
            continue;
        EXPECT_TRUE(VarValuesEqual(param(table, u"Ident"_s), c.ident));
        EXPECT_TRUE(VarValuesEqual(param(table, u"FILTER"_s), c.filter));
        EXPECT_EQ(VarIsNull(param(table, u"TOP"_s)), c.topCleared);
    }
}

TEST_F(TreeDMTest, aRefusedNodeLeavesTheTableWhereItWas)
{
    TTreeDM *dm = makeModule();
    TDataSet *table = dm->ObjTable();
    TNodeQuery *q = query(table);
    q->rowsFor[5] = {5};
    SetParamValue(table, u"Ident"_s, 5, ftInteger);
    table->Open();
    q->failing = true;
    // The refusal must reach the caller, and Ident must read 5 afterwards, not the 7 that could
    // not be opened. Otherwise the parameter would name a node the table never showed.
    EXPECT_THROW(dm->GotoNode(7, false), Exception);
    EXPECT_TRUE(VarValuesEqual(param(table, u"Ident"_s), 5));
    q->failing = false;
    // Forced because Ident is already 5, and an unforced move to the current node need not open
    // anything.
    dm->GotoNode(5, true);
    ASSERT_TRUE(table->Active());
    EXPECT_EQ(table->FieldByName(u"ID"_s)->AsInteger(), 5);
}

// Scripts reach GotoNode as a method of the tree module: the routine the start-up registers moves
// the object table as the native call does, and refuses an object of another class.
TEST_F(TreeDMTest, gotoNodeIsAScriptMethod)
{
    auto host = std::make_shared<scripttest::FakeClsRoot>();
    // The host has to be in place before the registration, whose calls are then read from its log.
    RootEnv()->SetHost(host);
    RegisterShellScriptClasses();
    // The frame bases are script classes too, so that stored texts make them by name.
    for (const QString &frame : {u"TActionFrame"_s, u"TGroupBoxFrame"_s, u"TDBGroupBoxFrame"_s,
             u"TToolFrame"_s, u"TTabFrame"_s}) {
        EXPECT_TRUE(host->log.contains(u"ClassDescOf "_s + frame)) << qPrintable(frame);
        EXPECT_NE(GetClass(frame), nullptr) << qPrintable(frame);
    }
    // Comparing the whole filtered list also shows that GotoNode is registered once and not twice.
    EXPECT_EQ(
        host->log.filter(u"GotoNode"_s), QStringList {u"AddProc TTreeDM.GotoNode proc [0 0]"_s});

    TTreeDM *dm = makeModule();
    TDataSet *table = dm->ObjTable();
    SetParamValue(table, u"Ident"_s, 5, ftInteger);
    table->Open();
    struct Case
    {
        Variant node;
        bool force;
        int reopens;
    };
    // The cases share one table, so their order counts. From 5 the first moves to 7, the second
    // finds it there and does nothing, the third re-opens by force, and the null is ignored even
    // when forced. Ident therefore reads 7 after each of them.
    const Case cases[] {{7, false, 1}, {7, false, 0}, {7, true, 1}, {Null(), true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.force);
        const int opens = query(table)->opens;
        Variant args[2] {c.node, c.force};
        // Starts as 1 so that an empty result proves the routine cleared it.
        Variant result = 1;
        TreeDMGotoNodeRoutine(result, dm, args, 1);
        EXPECT_EQ(query(table)->opens - opens, c.reopens);
        EXPECT_TRUE(VarValuesEqual(param(table, u"Ident"_s), 7));
        EXPECT_TRUE(result.isEmpty());
    }
    Variant args[2] {5, true};
    Variant result;
    // The factory is a component but no tree module, so the routine must raise, and the forced
    // move to 5 must not reach the table, which stays on 7.
    EXPECT_THROW(TreeDMGotoNodeRoutine(result, factory.get(), args, 1), Exception);
    EXPECT_TRUE(VarValuesEqual(param(table, u"Ident"_s), 7));
}

TEST_F(TreeDMTest, theRootIdentifier)
{
    TTreeDM *dm = makeModule();
    TDataSet *table = dm->ObjTable();
    // A null root reads 0, and reading opens the roots.
    EXPECT_EQ(dm->RootIdent(), 0);
    EXPECT_TRUE(dm->RootQ()->Active());

    // N goes to the roots and the path, the table's first parameter is cleared and it opens on N.
    SetParamValue(table, u"Ident"_s, 4, ftInteger);
    // Ident is at 4 and the table still closed, so reading 3 with a single open shows that the
    // table went straight to the new root.
    dm->SetRootIdent(3);
    EXPECT_TRUE(VarValuesEqual(param(dm->RootQ(), u"Root"_s), 3));
    EXPECT_TRUE(VarValuesEqual(param(dm->PathQ(), u"Root"_s), 3));
    EXPECT_TRUE(VarValuesEqual(param(table, u"Ident"_s), 3));
    EXPECT_EQ(query(table)->opens, 1);
    // No rows were given to the roots list, so it is empty here and the 3 cannot come from a row's
    // ID.
    EXPECT_EQ(dm->RootIdent(), 3);

    // 0 re-applies the current root: the cleared parameter makes it differ, so the table opens
    // again on it.
    dm->SetRootIdent(0);
    EXPECT_TRUE(VarValuesEqual(param(table, u"Ident"_s), 3));
    EXPECT_EQ(query(table)->opens, 2);
    EXPECT_EQ(dm->RootIdent(), 3);
}

TEST_F(TreeDMTest, scrollingTheRootsFollowsToAnotherRootOnly)
{
    TTreeDM *dm = makeModule();
    TDataSet *table = dm->ObjTable();
    TNodeQuery *roots = query(dm->RootQ());
    // Root is null in this test, so the rows stand under key 0. The repeated -2 separates a mere
    // scroll from a change of root.
    roots->rowsFor[0] = {-1, -2, -2};
    SetParamValue(table, u"Ident"_s, 5, ftInteger);
    table->Open();
    const int opens = query(table)->opens;

    dm->RootQ()->Open(); // the first scroll: nothing remembered yet
    EXPECT_EQ(query(table)->opens, opens);
    dm->RootQ()->Next(); // -1 to -2: the table follows
    EXPECT_EQ(query(table)->opens, opens + 1);
    EXPECT_TRUE(VarValuesEqual(param(table, u"Ident"_s), -2));
    dm->RootQ()->Next(); // -2 to -2: stays
    EXPECT_EQ(query(table)->opens, opens + 1);
    // The jump passes over the middle row, so the table goes from -2 to -1 with one re-open.
    dm->RootQ()->First(); // back to -1
    EXPECT_EQ(query(table)->opens, opens + 2);
    EXPECT_TRUE(VarValuesEqual(param(table, u"Ident"_s), -1));
}

TEST_F(TreeDMTest, theGlobalModuleIsTheLastMadeUntilFreed)
{
    EXPECT_EQ(TreeDM(), nullptr);
    OwnedPtr<TTreeDM> first {TTreeDM::Create(nullptr)};
    EXPECT_EQ(TreeDM(), first.get());
    {
        OwnedPtr<TTreeDM> second {TTreeDM::Create(nullptr)};
        EXPECT_EQ(TreeDM(), second.get());
    }
    // The older one is not made global again: the last made was freed.
    EXPECT_EQ(TreeDM(), nullptr);
    OwnedPtr<TTreeDM> third {TTreeDM::Create(nullptr)};
    // Freeing a module that is not the global one must leave the global pointer alone; only the
    // end of the third clears it.
    first.reset();
    EXPECT_EQ(TreeDM(), third.get());
    third.reset();
    EXPECT_EQ(TreeDM(), nullptr);
}

TEST_F(TreeDMTest, controlsComeBackForEveryListButTheObjectTable)
{
    TTreeDM *dm = makeModule();
    for (TDataSet *dataSet : {dm->ObjTable(), dm->RootQ(), dm->NodesQ()}) {
        dataSet->DisableControls();
        dm->EnsureControls(dataSet);
        // Only the object table is expected to stay disabled: EnsureControls must leave it as it
        // is and undo the DisableControls of the other lists.
        EXPECT_EQ(dataSet->ControlsDisabled(), dataSet == dm->ObjTable())
            << dataSet->Name().toStdString();
    }
}

// The components' module under the last root of the application object, whose object module is
// "ObjDM".
class CompDMTest : public TreeDMTest
{
protected:
    CompDMTest() { RootEnv()->setService<IrApp>(app.get()); }
    ~CompDMTest() override
    {
        // The components' module goes while the application object is still registered, and the
        // base destructor withdraws the data-set service only after that.
        comp.reset();
        RootEnv()->setService<IrApp>(nullptr);
    }
    // The application owns the new root and the root owns the returned object module, so a test
    // must not free it. Each call adds another root, and the one added last is where the modules
    // look for their master.
    TObjDM *addRootWithObjects()
    {
        TComponent *root = TFakeRoot::Create(app.get());
        app->roots.emplace_back(root);
        return TObjDM::Create(root);
    }

    OwnedPtr<TFakeApp> app {TFakeApp::Create(nullptr)};
    OwnedPtr<TCompDM> comp;
};

TEST_F(CompDMTest, theElementsUnderTheLastRootsObjects)
{
    // This root is here to be passed over: a module that took the first root would get another
    // ObjDS and fail the comparison below.
    addRootWithObjects();
    TObjDM *objects = addRootWithObjects(); // the last root's
    comp.reset(TCompDM::Create(nullptr));
    EXPECT_EQ(comp->Name(), u"CompDM"_s);
    TDataSet *table = comp->ObjTable();
    ASSERT_NE(query(table), nullptr);
    EXPECT_EQ(table->DataSource(), objects->ObjDS);
    // The text read into the module after the list was set names the elements' list.
    EXPECT_EQ(GetDataSetListID(table), u"фп_элементы"_s);
    EXPECT_EQ(query(table)->paramText(), u":ID, NULL, :FILTER, :ORDER"_s);
    EXPECT_EQ(query(table)->UniqueKeyFields(), u"ID"_s);
    EXPECT_EQ(comp->ObjDS->DataSet(), table);
    // Kept for the stored forms: published and written as they are.
    SetOrdProp(comp.get(), u"RefreshTree"_s, 1);
    EXPECT_TRUE(comp->RefreshTree);
    EXPECT_TRUE(IsPublishedProp(comp.get(), u"NoRefreshTree"_s));
    EXPECT_EQ(GetClass(u"TCompDM"_s), TCompDM::classInfo());
}

TEST_F(CompDMTest, withoutARootOrItsObjectsThereIsNoMaster)
{
    // Two ways to have no master: here there is no root at all, further down a root that lacks the
    // object module. In both the module must still be made with a null DataSource, and its list
    // must still open.
    comp.reset(TCompDM::Create(nullptr));
    EXPECT_EQ(comp->ObjTable()->DataSource(), nullptr);
    EXPECT_EQ(GetDataSetListID(comp->ObjTable()), u"фп_элементы"_s);
    comp.reset();
    app->roots.emplace_back(TFakeRoot::Create(app.get())); // a root without "ObjDM"
    comp.reset(TCompDM::Create(nullptr));
    EXPECT_EQ(comp->ObjTable()->DataSource(), nullptr);
    comp->ObjTable()->Open();
    EXPECT_TRUE(comp->ObjTable()->Active());
}

TEST_F(CompDMTest, aParentBeingInsertedIsPostedBeforeItsComponent)
{
    TObjDM *objects = addRootWithObjects();
    comp.reset(TCompDM::Create(nullptr));
    TDataSet *parent = objects->ObjTable();
    parent->Open();
    parent->Insert();
    parent->FieldByName(u"ID"_s)->SetValue(40);
    TDataSet *table = comp->ObjTable();
    table->Open();
    // Opening the components alone must not post the parent; that is left to the insert below.
    ASSERT_EQ(parent->State(), dsInsert);
    // This insert must post the parent first: it goes from dsInsert to dsBrowse and its count
    // becomes 1, the row with ID 40, while the component's own new row stays in dsInsert.
    table->Insert();
    EXPECT_EQ(parent->State(), dsBrowse);
    EXPECT_EQ(parent->RecordCount(), 1);
    EXPECT_EQ(table->State(), dsInsert);
    table->Cancel();
    // A parent in edit is left as it is.
    parent->Edit();
    table->Insert();
    EXPECT_EQ(parent->State(), dsEdit);
    table->Cancel();
    parent->Cancel();
}

// The report scenario's module under the last root's object module: the report objects follow
// the current object and take the module's tag, the reports wait for their "BASEID".
class WizReportDMTest : public CompDMTest
{
protected:
    // Runs before the base destructors, so the report module is gone before the application and
    // data-set services are withdrawn.
    ~WizReportDMTest() override { reports.reset(); }
    TNodeQuery *objects() const { return query(reports->ObjTable()); }

    OwnedPtr<TWizReportDM> reports;
};

TEST_F(WizReportDMTest, theReportObjectsFollowTheObjectAndTheReportsStandAlone)
{
    addRootWithObjects();
    TObjDM *current = addRootWithObjects(); // the last root's
    reports.reset(TWizReportDM::Create(nullptr));
    struct Case
    {
        TDataSet *dataSet;
        TDataSource *source;
        QString name;
        QString list;
        QString params;
        TDataSource *master;
        std::intptr_t tag;
    };
    // ObjTable must name the ObjDS of the last root, so a module that took the first root's would
    // fail. RepTable must have no master, and its BASEID stays null until something sets it.
    const Case cases[] = {
        {reports->ObjTable(), reports->ObjDS, u"ObjTable"_s, u"отчет_к"_s,
            u"NULL, :BASEID, :SPBASEID"_s, current->ObjDS, -1},
        {reports->RepTable(), reports->RepDS, u"RepTable"_s, u"фп_отчеты"_s,
            u"NULL, :BASEID, NULL, NULL, NULL"_s, nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TNodeQuery *list = query(c.dataSet);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->Name(), c.name);
        EXPECT_EQ(c.source->DataSet(), c.dataSet);
        EXPECT_EQ(list->listId(), c.list);
        EXPECT_EQ(list->paramText(), c.params);
        EXPECT_EQ(list->UniqueKeyFields(), u"ID"_s);
        EXPECT_EQ(list->MasterSource(), c.master);
        EXPECT_EQ(list->Tag(), c.tag);
    }
    EXPECT_TRUE(VarIsNull(GetParamValue(reports->RepTable(), u"BASEID"_s)))
        << "the scenario gives the reports' object";
    EXPECT_EQ(GetClass(u"TWizReportDM"_s), TWizReportDM::classInfo());
    EXPECT_EQ(GetClass(u"TWizReportForm"_s), TWizReportForm::classInfo());
}

TEST_F(WizReportDMTest, theTagIsTheReportObjectsParameterBeforeAndAfterOpening)
{
    addRootWithObjects();
    reports.reset(TWizReportDM::Create(nullptr));
    TNodeQuery *list = objects();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(VarIsNull(GetParamValue(list, u"SPBASEID"_s)));
    // Written as stored forms and scripts write it: through the published property.
    SetOrdProp(reports.get(), u"Tag"_s, 7);
    EXPECT_EQ(reports->Tag(), 7);
    EXPECT_EQ(GetOrdProp(reports.get(), u"Tag"_s), 7);
    EXPECT_FALSE(list->Active()) << "setting the tag opens nothing";
    const Variant prepared = GetParamValue(list, u"SPBASEID"_s);
    EXPECT_EQ(prepared.toInt(), 7);
    // The type is checked separately because toInt() alone would not show that the parameter holds
    // an integer.
    EXPECT_EQ(VarType(prepared), varInteger);

    list->Open();
    EXPECT_EQ(GetParamValue(list, u"SPBASEID"_s).toInt(), 7);
    // A new tag reaches the parameter at once but does not re-read an open list: opens stays at 1
    // while SPBASEID goes from 7 to -45.
    reports->SetTag(-45);
    EXPECT_EQ(list->opens, 1) << "an open list is not read again";
    EXPECT_EQ(GetParamValue(list, u"SPBASEID"_s).toInt(), -45);
    list->Close();
    // The second open reads with the new tag, and SPBASEID still being -45 shows that re-opening
    // does not put the old value back.
    list->Open();
    EXPECT_EQ(list->opens, 2);
    EXPECT_EQ(GetParamValue(list, u"SPBASEID"_s).toInt(), -45);
}

TEST_F(WizReportDMTest, withoutTheObjectModuleTheReportObjectsHaveNoMaster)
{
    app->roots.emplace_back(TFakeRoot::Create(app.get())); // a root without "ObjDM"
    // Making the module must succeed with no object module to attach to, and its list must open
    // without a master.
    reports.reset(TWizReportDM::Create(nullptr));
    EXPECT_EQ(objects()->MasterSource(), nullptr);
    reports->ObjTable()->Open();
    EXPECT_TRUE(reports->ObjTable()->Active());
}

} // namespace kiv::treedm_test
