// Script global variables and the progress binding: what the two libraries register, the store's
// freeing rules, and both as scripts reach them through the harness.
#include "data/datasets/kivlookup.h"
#include "data/datasets/tkivzeossplist.h"
#include "data/registry/tkivdatalistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "data/registry/tkivpropdesc.h"
#include "data/services/settingsstore.h"
#include "data/services/tprogressitem.h"
#include "env/scriptregistration.h"
#include "env/trootenv.h"
#include "foundation/kivco.h"
#include "foundation/kivsys.h"
#include "foundation/tfaststringlist.h"
#include "foundation/tobjlist.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/clock.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "scriptharness.h"
#include "scripthost/dsprocscriptlib.h"
#include "scripthost/globalsscriptlib.h"
#include "scripthost/progressscriptlib.h"
#include "support/fakeclsroot.h"
#include "support/testenv.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// A fake class root stands in as the host of the root environment and writes each registration
// call to its log as one line of text. A test calls a library's Register function and compares
// that log, so what is registered, in which order and with which parameter marks are checked
// together, without running a script.
class GlobalsAndProgressLibraries : public testing::Test
{
protected:
    void SetUp() override
    {
        // The environment has to exist before a host can be put into it, and TearDown takes it
        // down again, so each test starts with a new one.
        InitRootEnv();
        RootEnv()->SetHost(host);
    }
    void TearDown() override { DoneRootEnv(); }

    // Built before SetUp runs and released after TearDown, so the log stays readable for the whole
    // test, whatever the environment does with its own reference.
    std::shared_ptr<scripttest::FakeClsRoot> host = std::make_shared<scripttest::FakeClsRoot>();
};

// The whole log is compared, so an extra row fails the test just as a missing one does.
// TProgressItem is described before the first routine whose signature names it.
TEST_F(GlobalsAndProgressLibraries, ProgressRegistersItsClassesThenItsRoutines)
{
    RegisterProgressScriptLib();
    // The parentheses around the list are needed: without them the preprocessor would split the
    // macro's arguments at the commas inside the braces.
    EXPECT_EQ(host->log,
        (QStringList {u"ClassDescOf TProgressItem"_s, u"ClassDescOf TObjList"_s,
            u"AddFunc NewProgress:TProgressItem proc [0 0]"_s,
            u"AddProc TProgressItem.IncProgress proc [2]"_s,
            u"AddProc TProgressItem.breakProgress proc [2]"_s,
            u"AddProc FreeProgress proc [2]"_s}));
}

TEST_F(GlobalsAndProgressLibraries, GlobalsRegistersTGVThenItsRoutinesAndProperties)
{
    RegisterGlobalsScriptLib();
    EXPECT_EQ(host->log,
        (QStringList {u"ClassDescOf TGV"_s, u"AddFunc GetGlobal proc [0 0]"_s,
            u"AddProc SetGlobal proc [0 0 0]"_s, u"AddFunc GetGlobalObject proc [0 0]"_s,
            u"AddProc SetGlobalObject proc [0 0 0]"_s, u"AddProp TGV.NAME proc proc"_s,
            u"AddProp TGV.SCOPE:TComponent proc proc"_s}));
    // The log shows only what went to the host. Reading a stored text finds classes by name in the
    // class registry, so that effect is checked separately.
    EXPECT_NE(FindClass(u"TGV"_s), nullptr) << "stored forms can place it";
}

// The store itself, without scripts.
class GlobalStore : public testing::Test
{
protected:
    // The store goes first, while the components it may refer to are still alive, and then the
    // components that the test has not freed itself.
    void TearDown() override
    {
        DoneGlobalVariables();
        for (TComponent *component : owned)
            component->Free();
    }
    // The component has no owner, so the list in the fixture is what frees it. A test that wants
    // it gone earlier has to use freeComponent.
    TComponent *newComponent(const QString &name)
    {
        TComponent *component = TComponent::Create(nullptr);
        component->SetName(name);
        owned.push_back(component);
        return component;
    }
    // Taken off the list before it is freed, or TearDown would free it a second time. Calling Free
    // directly on a listed component would cause the same double free.
    void freeComponent(TComponent *component)
    {
        std::erase(owned, component);
        component->Free();
    }
    // Counts the scopes, not the variables; the global scope counts as one once it holds
    // something. GlobalVariables() makes a store when there is none, so this also works after
    // DoneGlobalVariables and then gives 0.
    static int scopeCount() { return GlobalVariables()->Keys()->Count(); }

    // Holds only components made through newComponent. A TGV created with a form as its owner is
    // not listed, because it goes with that form.
    std::vector<TComponent *> owned;
};

TEST_F(GlobalStore, NamesIgnoreCaseAndScopesKeepTheirOwnValues)
{
    TGlobalVariables *store = GlobalVariables();
    TComponent *form = newComponent(u"Form1"_s);
    TComponent *other = newComponent(u"Form2"_s);
    // The two names differ only in case, so only the scope keeps the second call from overwriting
    // the 5.
    store->SetValue(u"X"_s, Variant(5), nullptr);
    store->SetValue(u"x"_s, Variant(u"form's"_s), form);
    struct Case
    {
        const char *name;
        QString variable;
        TObject *scope;
        Variant expected;
    };
    const Case cases[] = {
        {"global, other case", u"x"_s, nullptr, Variant(5)},
        {"the form's own", u"X"_s, form, Variant(u"form's"_s)},
        {"a scope that never set it", u"X"_s, other, Variant::null()},
        {"a name never set", u"Y"_s, nullptr, Variant::null()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Variant value = store->GetValue(c.variable, c.scope);
        // The type is compared as well as the text: a number 5 that came back as the text "5"
        // would pass the second check alone.
        EXPECT_EQ(value.type(), c.expected.type());
        EXPECT_EQ(value.toString(), c.expected.toString());
    }
    EXPECT_EQ(scopeCount(), 2) << "the global scope and the form's; reading makes none";
    // The second argument of ScopeCollection says whether to make a missing scope. With false it
    // only looks, and gives nullptr when there is none, so a check does not change what it checks.
    EXPECT_EQ(store->ScopeCollection(form, false)->ScopeObject(), form);
    // The global scope has no object behind it and goes by the fixed key "0".
    EXPECT_EQ(store->ScopeCollection(nullptr, false)->ScopeKey(), u"0"_s);
}

TEST_F(GlobalStore, AFreedScopeTakesItsVariables)
{
    TGlobalVariables *store = GlobalVariables();
    TComponent *form = newComponent(u"Form1"_s);
    store->SetValue(u"A"_s, Variant(1), form);
    store->SetValue(u"B"_s, Variant(2), form);
    store->SetValue(u"G"_s, Variant(3), nullptr);
    ASSERT_EQ(scopeCount(), 2);
    // Freeing the form is the only step here: no call to the store is made, so the store has to
    // learn of it by itself. A and B go with the form's scope, the count falls from 2 to 1, and G
    // stays.
    freeComponent(form);
    EXPECT_EQ(scopeCount(), 1);
    EXPECT_EQ(store->GetValue(u"G"_s, nullptr).toInt(), 3);
    // The new form has the same name as the freed one, and may even get its address. Neither may
    // lead to the old variables, since a scope belongs to one object and not to its name.
    TComponent *next = newComponent(u"Form1"_s);
    EXPECT_TRUE(store->GetValue(u"A"_s, next).isNull()) << "a new form starts empty";
}

TEST_F(GlobalStore, AFreedObjectTakesItsVariableAndTheEmptiedScope)
{
    TGlobalVariables *store = GlobalVariables();
    TComponent *held = newComponent(u"Held"_s);
    // Not a component, so it is not in the owned list. The test frees it below as one of the steps
    // it checks.
    TObjList *list = TObjList::Create();
    TComponent *form = newComponent(u"Form1"_s);
    store->SetObject(u"O"_s, held, nullptr);
    store->SetObject(u"L"_s, list, form);
    // A second variable in the form's scope, so that losing the list later does not empty that
    // scope. The global scope gets only the one object, which lets the test see both outcomes.
    store->SetValue(u"Plain"_s, Variant(7), form);
    EXPECT_EQ(store->GetObject(u"o"_s, nullptr), held);
    EXPECT_EQ(store->GetObject(u"L"_s, form), list);
    ASSERT_EQ(scopeCount(), 2);

    freeComponent(held);
    EXPECT_EQ(store->GetObject(u"O"_s, nullptr), nullptr);
    // An empty scope is not kept. A pointer to a collection is therefore good only while the scope
    // still has a variable, and code that removes one must look the scope up again.
    EXPECT_EQ(store->ScopeCollection(nullptr, false), nullptr)
        << "the global scope went with its last variable";
    store->SetValue(u"Again"_s, Variant(1), nullptr);
    EXPECT_NE(store->ScopeCollection(nullptr, false), nullptr) << "and is made again";

    // A companion-backed object: the variable goes, the scope keeps its other variable.
    list->Free();
    // The scope held L and Plain. With the list freed only Plain is left, so the count is 1 and
    // the scope itself remains.
    TVariantCollection *formScope = store->ScopeCollection(form, false);
    ASSERT_NE(formScope, nullptr);
    EXPECT_EQ(formScope->Count(), 1);
    EXPECT_EQ(store->GetObject(u"L"_s, form), nullptr);
}

TEST_F(GlobalStore, APlainValueStoredOverAnObjectOutlivesThatObject)
{
    TGlobalVariables *store = GlobalVariables();
    TComponent *held = newComponent(u"Held"_s);
    store->SetObject(u"V"_s, held, nullptr);
    // Storing the 9 has to end the tie between the variable and the component. If the old link
    // stayed, freeing the component on the next line would remove V together with its new value.
    store->SetValue(u"V"_s, Variant(9), nullptr);
    freeComponent(held);
    EXPECT_EQ(store->GetValue(u"V"_s, nullptr).toInt(), 9);
}

// A scope that cannot be linked (no component stands for it): its key resolves to nothing once
// it is freed, even for a new object at the same address.
TEST_F(GlobalStore, TheKeyOfAFreedScopeReachesNoObject)
{
    TGlobalVariables *store = GlobalVariables();
    TStringList *scope = TStringList::Create();
    RegisterAlive(scope);
    // With true the scope is made even though no variable is stored in it yet.
    TVariantCollection *collection = store->ScopeCollection(scope, true);
    EXPECT_EQ(collection->ScopeObject(), scope);
    EXPECT_NE(collection->ScopeKey(), u"0"_s);
    scope->Free();
    // The allocator may hand out the address just freed, which is the case the key must tell
    // apart. It does not have to, and the checks below hold either way.
    TStringList *next = TStringList::Create();
    RegisterAlive(next);
    // The collection is still there after its scope was freed, unlike the scope of a component,
    // which goes at once. It is only out of reach: its key finds no object, and a lookup for the
    // new list does not arrive at it.
    EXPECT_EQ(collection->ScopeObject(), nullptr);
    EXPECT_EQ(store->ScopeCollection(next, false), nullptr);
    next->Free();
}

TEST_F(GlobalStore, ShutDownUnlinksWhatTheVariablesHeld)
{
    TComponent *held = newComponent(u"Held"_s);
    TComponent *form = newComponent(u"Form"_s);
    // The store is fetched anew instead of being kept in a local pointer, because the next line
    // destroys it.
    GlobalVariables()->SetObject(u"O"_s, held, form);
    DoneGlobalVariables();
    // Both components outlive the store here. Had shut-down left a link behind, freeing them would
    // call into a store that no longer exists.
    freeComponent(held);
    freeComponent(form);
    EXPECT_EQ(scopeCount(), 0) << "a new store after shut-down";
}

TEST_F(GlobalStore, TGVPublishesItsParentAndMovesWithItsNameAndScope)
{
    TGlobalVariables *store = GlobalVariables();
    TComponent *form = newComponent(u"Form1"_s);
    TComponent *root = newComponent(u"Root"_s);
    // The form is the owner and, two lines later, also the parent. The owner decides when the TGV
    // is freed; the parent is the object its variable publishes.
    TGV *gv = TGV::Create(form);
    gv->SetName(u"Shared"_s);
    gv->SetParentComponent(form);
    EXPECT_EQ(store->GetObject(u"shared"_s, nullptr), form);
    EXPECT_EQ(gv->GetScope(), nullptr);

    // Renaming moves the variable: the old name must stop answering, or a script could still reach
    // the form by it.
    gv->SetName(u"Other"_s);
    EXPECT_EQ(store->GetObject(u"Shared"_s, nullptr), nullptr) << "the old name is gone";
    EXPECT_EQ(store->GetObject(u"Other"_s, nullptr), form);

    // Setting a scope moves the variable out of the global one. It was the only variable there, so
    // the global scope disappears as well.
    gv->SetScope(root);
    EXPECT_EQ(gv->GetScope(), root);
    EXPECT_EQ(store->GetObject(u"Other"_s, root), form);
    EXPECT_EQ(store->ScopeCollection(nullptr, false), nullptr)
        << "the global scope went with its only variable";
    // The pointer is kept to show that setting the same scope again leaves the very same item in
    // place, rather than removing it and making an equal one.
    TVariantCollectionItem *variable = gv->Variable();
    gv->SetScope(root);
    EXPECT_EQ(gv->Variable(), variable) << "an unchanged scope changes nothing";

    // The scope goes: the component keeps no variable, and renaming it only renames it.
    freeComponent(root);
    EXPECT_EQ(gv->Variable(), nullptr);
    EXPECT_EQ(gv->GetScope(), nullptr);
    gv->SetName(u"Third"_s);
    EXPECT_EQ(gv->Name(), u"Third"_s);
    // The rename must not quietly make a new variable in the global scope, so the count stays 0.
    EXPECT_EQ(scopeCount(), 0);
}

TEST_F(GlobalStore, TGVNamesItsVariableAfterTheParentAndGoesWithIt)
{
    TGlobalVariables *store = GlobalVariables();
    TComponent *form = newComponent(u"MainForm"_s);
    TGV *gv = TGV::Create(form);
    // The TGV was given no name, so the variable takes the parent's, and is found in another case
    // too.
    gv->SetParentComponent(form);
    EXPECT_EQ(store->GetObject(u"MAINFORM"_s, nullptr), form);
    // The owned TGV goes with the form, and so does the variable, which was both made by the TGV
    // and pointing to the form. That double ending must leave no scope behind.
    freeComponent(form);
    EXPECT_EQ(store->GetObject(u"MainForm"_s, nullptr), nullptr);
    EXPECT_EQ(scopeCount(), 0);
}

// Both libraries as scripts reach them in the harness's started system.
class GlobalsAndProgressScripts : public testing::Test
{
protected:
    // Leaves only a program name, so options given to the test runner do not reach the scripts. A
    // run gets its own options through Run.
    void SetUp() override { setProgramArguments({u"kivscript"_s}); }
};

TEST_F(GlobalsAndProgressScripts, RunAsTheSystemRunsThem)
{
    struct Case
    {
        const char *name;
        const char *program;
        QByteArray output;
    };
    // In the level of maximum 0 one step takes the current value to 1, past the maximum, and the
    // second FreeProgress meets an empty stack without an error. In the break case the outer level
    // goes from 1 to 0 when the inner one breaks, the third level starts at 0 because two are
    // still open, and after three FreeProgress calls the next level starts at 1.
    const Case cases[] = {
        {"a global set as x is read as X",
            "begin SetGlobal('x', 5, nil); Echo(GetGlobal('X', nil)) end.", "5\n"},
        {"a missing global is Null", "begin Echo(VarIsNull(GetGlobal('none', nil))) end.",
            "True\n"},
        {"two scopes and a freed scope",
            "var B: TObjList; begin B := NewObject('TObjList');"
            " SetGlobal('v', 1, nil); SetGlobal('v', 2, B);"
            " Echo(GetGlobal('V', nil)); Echo(GetGlobal('V', B)); FreeObject(B);"
            " B := NewObject('TObjList'); Echo(VarIsNull(GetGlobal('V', B)));"
            " FreeObject(B); Echo(GetGlobal('v', nil)) end.",
            "1\n2\nTrue\n1\n"},
        {"an object variable goes with its object",
            "var O: TObjList; begin O := NewObject('TObjList'); SetGlobalObject('o', O, nil);"
            " Echo(GetGlobalObject('O', nil) = O); FreeObject(O);"
            " Echo(GetGlobalObject('O', nil) = nil) end.",
            "True\nTrue\n"},
        {"a plain value read as an object is nil",
            "begin SetGlobal('n', 12345, nil); Echo(GetGlobalObject('n', nil) = nil) end.",
            "True\n"},
        {"a level of maximum 0, stepped and freed",
            "var P: TProgressItem; begin P := NewProgress('Загрузка', 0); P.IncProgress;"
            " Echo(P.Caption); Echo(P.MaxValue); Echo(P.CurValue); Echo(P.Step); FreeProgress;"
            " FreeProgress; Echo('done') end.",
            "Загрузка\n0\n1\n1\ndone\n"},
        {"a break holds until a level is pushed onto an empty stack",
            "var P, Q, R: TProgressItem; begin P := NewProgress('outer', 10);"
            " Q := NewProgress('inner', 5); Echo(P.ProgressEnabled); Q.breakProgress;"
            " Echo(P.ProgressEnabled); R := NewProgress('third', 1); Echo(R.ProgressEnabled);"
            " FreeProgress; FreeProgress; FreeProgress; P := NewProgress('again', 1);"
            " Echo(P.ProgressEnabled); FreeProgress end.",
            // Published through type information: the Boolean as its ordinal.
            "1\n0\n0\n1\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each case runs in a newly started system that ends with the
        // pass.
        scriptharness::System system;
        const scriptharness::Outcome outcome
            = scriptharness::Run({u"-m"_s, u"-"_s}, QByteArray(c.program));
        EXPECT_EQ(outcome.output.toStdString(), c.output.toStdString());
        EXPECT_EQ(outcome.exitCode, scriptharness::ExitValue);
    }
}

// A stored text placing a TGV publishes the text's component; the script renames it and moves
// it into the scope of a component of the same text.
TEST_F(GlobalsAndProgressScripts, ATGVInAStoredTextPublishesItsParent)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fixture = folder.filePath(u"gv.txt"_s);
    QFile file(fixture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("object Fixture: TComponent\n"
               "  object Shared: TGV\n"
               "  end\n"
               "  object Holder: TMemDataSet\n"
               "  end\n"
               "end\n");
    // Closing writes out the buffered text; the run opens the file by its path and would otherwise
    // find it incomplete.
    file.close();
    scriptharness::System system;
    // Six Echo calls and the printed Result make the seven lines expected below. The script never
    // sets a parent: placing Shared inside Fixture in the text is enough to publish Fixture.
    const scriptharness::Outcome outcome = scriptharness::Run({u"-f"_s, fixture, u"-r"_s,
        u"begin Echo(GetGlobalObject('shared', nil) = Fixture); Shared.NAME := 'Renamed';"
        " Echo(GetGlobalObject('Shared', nil) = nil); Echo(GetGlobalObject('RENAMED', nil) = "
        "Fixture);"
        " Echo(Shared.SCOPE = nil); Shared.SCOPE := Holder; Echo(Shared.SCOPE = Holder);"
        " Echo(GetGlobalObject('Renamed', nil) = nil);"
        " Result := GetGlobalObject('Renamed', Holder) = Fixture end;"_s});
    EXPECT_EQ(outcome.output.toStdString(), "True\nTrue\nTrue\nTrue\nTrue\nTrue\nTrue\n");
}

// Classes are registered by name from the class registry: the test holds all but the text
// styles (a widget library's) and tyUpdateLinks, which are left out.
TEST_F(GlobalsAndProgressLibraries, DsProcRegistersItsRowsAndTheClassesTheProcessHolds)
{
    std::vector<const ClassInfo *> added;
    // Only classes the registry lacks are added and remembered, so the clean-up below removes just
    // those and leaves alone what was registered before the test.
    for (const ClassInfo *cls : {TKIVZeosSPList::classInfo(), TKIVApp::classInfo(),
             TKIVRoot::classInfo(), TKIVListDesc::classInfo(), TKIVPropDesc::classInfo(),
             TKIVDescList::classInfo(), TKIVLookup::classInfo(), TKIVLookupZeos::classInfo()}) {
        if (!GetClass(cls->name())) {
            RegisterClass(cls);
            added.push_back(cls);
        }
    }
    RegisterDsProcScriptLib();
    for (const ClassInfo *cls : added)
        UnRegisterClass(cls);
    QStringList rows;
    bool ours = false;
    for (const QString &line : host->log) {
        // The field classes and constants of the data layer come first.
        ours = ours || line.contains(u"TDataSet.SetParVal "_s);
        if (ours)
            rows.append(line);
    }
    // Joined into one text with a row on each line, so that a failure shows the differing rows.
    EXPECT_EQ(rows.join(u'\n').toStdString(),
        QStringList(
            {u"AddProc TDataSet.SetParVal proc [0 0]"_s,
                u"AddProc TDataSet.SetParVals proc [0 3]"_s,
                u"AddFunc TDataSet.GetDataSource proc [2]"_s,
                u"AddFunc TDataSet.GetParVal proc [0]"_s, u"AddFunc TDataSet.GetParam proc [0 0]"_s,
                u"AddProc TDataSet.SetParam proc [0 0 0]"_s, u"ClassDescOf TKIVZeosSPList"_s,
                u"AddFunc TZAbstractRODataset.GetParam proc [0 0]"_s,
                u"AddProc TZAbstractRODataset.SetParam proc [0 0 0]"_s,
                u"AddFunc KIVApp:TKIVApp proc [2]"_s, u"ClassDescOf TKIVApp"_s,
                u"ClassDescOf TKIVRoot"_s, u"AddFunc TKIVApp.RunScript:TComponent proc [0 0]"_s,
                u"AddFunc TKIVApp.GetScriptText:string proc [0]"_s,
                u"AddProc RunObjScript proc [0 0 0 0]"_s,
                u"AddProc TComponent.SetValueA proc [0 0]"_s,
                u"AddProc TComponent.SetValueN proc [0 0]"_s,
                u"AddProc TComponent.SetValueI proc [0 0]"_s,
                u"AddProc TComponent.SetValueD proc [0 0]"_s,
                u"AddProc TComponent.SetValueT proc [0 0]"_s,
                u"AddProc TComponent.SetValueL proc [0 0]"_s,
                u"AddFunc TComponent.GetValueA proc [0]"_s,
                u"AddFunc TComponent.GetValueN proc [0]"_s,
                u"AddFunc TComponent.GetValueI proc [0]"_s,
                u"AddFunc TComponent.GetValueD proc [0]"_s,
                u"AddFunc TComponent.GetValueT proc [0]"_s,
                u"AddFunc TComponent.GetValueL proc [0]"_s, u"ClassDescOf TKIVListDesc"_s,
                u"ClassDescOf TKIVPropDesc"_s, u"ClassDescOf TKIVDescList"_s,
                u"ClassDescOf tyUpdateLinks"_s, u"AddProc RefreshTempLists proc [2]"_s,
                u"AddFunc FindListDesc proc [0]"_s,
                u"AddFunc TField.PropControl:TPropControl proc [2]"_s,
                u"AddFunc TField.PropDesc:TPropDesc proc [2]"_s,
                u"AddFunc TField.PropDescOwner:TKIVPropDesc proc [2]"_s,
                u"AddFunc TDataSet.FindFieldByParam:TField proc [0 0]"_s,
                u"RegisterEventPackage TKIVListEventPackage"_s, u"ClassDescOf TY"_s,
                u"RegisterEventPackage TYEventPackage"_s, u"ClassDescOf TKIVLookup"_s,
                u"ClassDescOf TKIVLookupZeos"_s})
            .join(u'\n')
            .toStdString());
}

// Stands for the widget library's splitter panel, which this headless test does not link.
class TSplitterPanel : public TComponent
{
    // The name is what counts here, since the library looks the class up by it. The test uses only
    // the class information and makes no instance.
    KIV_CLASS(TSplitterPanel, TComponent)

protected:
    explicit TSplitterPanel(TComponent *owner)
        : TComponent(owner)
    { }
};

TEST_F(GlobalsAndProgressLibraries, ControlClassesOnlyThoseTheProcessHolds)
{
    // With no such class in the registry the call adds nothing and does not fail.
    RegisterControlScriptClasses();
    EXPECT_TRUE(host->log.isEmpty()) << host->log.join(u' ').toStdString();
    RegisterClass(TSplitterPanel::classInfo());
    RegisterControlScriptClasses();
    UnRegisterClass(TSplitterPanel::classInfo());
    EXPECT_EQ(host->log, QStringList {u"ClassDescOf TSplitterPanel"_s});
}

// Remembers each help text with the name of the row it went on.
class HelpLog : public scripttest::FakeItem
{
public:
    // Keeps a reference to the log, not a copy, since it has to see rows added later. The log must
    // therefore outlive this object.
    explicit HelpLog(const QStringList &log)
        : m_log(log)
    { }
    void SetCaption(const QString &text) override
    {
        // Relies on the row being logged before its help text is set, so the last line is the
        // right one. The second word is the name: "AddProc TDataSet.SetParVal proc [0 0]" gives
        // "TDataSet.SetParVal". On an empty log there would be no last line to read.
        lines.append(m_log.last().section(u' ', 1, 1) + u" = "_s + text);
    }
    QStringList lines;

private:
    const QStringList &m_log;
};

TEST_F(GlobalsAndProgressLibraries, DsProcHelpTextsAsStored)
{
    HelpLog help(host->log);
    host->answer = &help;
    RegisterDsProcScriptLib();
    // The host lives until the fixture ends but the help log only to the end of this test, so the
    // pointer is cleared.
    host->answer = nullptr;
    // The first two are written with a Latin c as their second letter, as stored.
    EXPECT_EQ(help.lines,
        (QStringList {u"TDataSet.SetParVal = Уcтановка параметра"_s,
            u"TDataSet.SetParVals = Уcтановка параметров"_s,
            u"TDataSet.GetDataSource = Получение DataSource/MasterSource"_s,
            u"TDataSet.GetParVal = Получение параметра"_s, u"RunObjScript = Запуск SCRIPT'а"_s,
            u"FindListDesc = Поиск описателя списка по его коду"_s}));
    // The two letters look the same on screen. If both the library's text and the expected one
    // were retyped with the Cyrillic letter, the comparison above would still pass, and this one
    // would fail.
    EXPECT_FALSE(help.lines.front().contains(u"Ус"_s)) << "no Cyrillic es";
}

TEST_F(GlobalsAndProgressScripts, ParametersByPositionOrByName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fixture = folder.filePath(u"params.txt"_s);
    QFile file(fixture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The list's parameters stand at positions 0 to 3: a, b, c and one whose name is the digit 2.
    // That name lets a test tell the number 2, which means c, from the text '2', which means the
    // last one.
    file.write("object Fixture: TComponent\n"
               "  object List: TKIVZeosQLocation\n"
               "    SQL.Strings = (\n"
               "      'select :a, :b, :c, :2')\n"
               "  end\n"
               "  object Query: TZQuery\n"
               "    SQL.Strings = (\n"
               "      'select :a')\n"
               "  end\n"
               "  object Mem: TMemDataSet\n"
               "    object MemID: TIntegerField\n"
               "      FieldName = 'ID'\n"
               "    end\n"
               "  end\n"
               "end\n");
    file.close();
    struct Case
    {
        const char *name;
        QString script;
        QByteArray output;
    };
    // In the second case the text '2' sets the parameter at position 3, so reading position 3
    // gives y while position 2, which is c, is still Null. In the third, 'b' is set and read back
    // as 'B', and equals position 1.
    const Case cases[] = {
        {"the number 2 is the third parameter",
            u"begin List.SetParVal(2, 'x'); Result := List.GetParVal('c') end;"_s, "x\n"},
        {"the text 2 names a parameter",
            u"begin List.SetParVal('2', 'y'); Echo(List.GetParVal(3)); Result := VarIsNull(List.GetParVal(2)) end;"_s,
            "y\nTrue\n"},
        {"GetParam ignores its second argument",
            u"begin List.SetParam('b', 7, False); Result := List.GetParam('B', 'anything') = List.GetParVal(1) end;"_s,
            "True\n"},
        {"no master source", u"begin Result := List.GetDataSource = nil end;"_s, "True\n"},
        {"a plain field has no property control or descriptor",
            u"begin Result := (Mem.FIELDBYNAME('ID').PropControl = nil) and "
            u"(Mem.FIELDBYNAME('ID').PropDesc = "
            u"nil)"
            " and (Mem.FIELDBYNAME('ID').PropDescOwner = nil) and (Mem.FindFieldByParam('k', 'v') = nil) end;"_s,
            "True\n"},
        {"a statement's own parameter list",
            u"begin Query.SetParam('A', 5, False); Result := Query.GetParam('a', nil) end;"_s,
            "5\n"},
        {"a statement's unknown parameter", u"begin Query.SetParam('nope', 5, False) end;"_s,
            "Query: Parameter \"nope\" not found\n.4:tiConstEntry\n"},

    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptharness::System system;
        const scriptharness::Outcome outcome
            = scriptharness::Run({u"-f"_s, fixture, u"-r"_s, c.script});
        // Only the output is compared, not the exit code; the last case ends in an error, whose
        // text is what it expects.
        EXPECT_EQ(outcome.output.toStdString(), c.output.toStdString());
    }
}

// The settings rows over a settings table the test registers: missing keys give their defaults,
// a setter appends the key's row.
TEST_F(GlobalsAndProgressScripts, SettingsRowsReadAndWriteTheStore)
{
    scriptharness::System system;
    // Made without an owner, so the test has to free it, after taking it out of the settings
    // store.
    TMemDataSet *settings = TMemDataSet::Create(nullptr);
    settings->FieldDefs()->Add(u"ROOTID"_s, ftString, 40);
    settings->FieldDefs()->Add(u"VSTRING"_s, ftString, 100);
    settings->FieldDefs()->Add(u"VFLOAT"_s, ftFloat);
    settings->FieldDefs()->Add(u"VINTEGER"_s, ftInteger);
    settings->FieldDefs()->Add(u"VDATE"_s, ftDateTime);
    settings->FieldDefs()->Add(u"VTIME"_s, ftDateTime);
    settings->FieldDefs()->Add(u"VBOOLEAN"_s, ftBoolean);
    settings->Open();
    AddSettingsDataSet(settings);
    // A fixed moment, so that Date and Time cannot pass midnight between two readings.
    const FixedClock clock(EncodeDate(2026, 6, 15) + 0.5);
    // Declared after the clock it puts in force, so it is destroyed first and the clock is never
    // gone while still in use.
    const ScopedClock frozen(clock);
    // The first four reads meet no stored key and give today's date, 0, an empty text and False.
    // Then each setter is followed by a read of the same key; 'n' is read as 'N', so keys ignore
    // case.
    const scriptharness::Outcome outcome = scriptharness::Run(
        {u"-f"_s, kivtest::besideExecutable(KIV_SCRIPT_CORPUS "/fixtures/goods.txt"), u"-r"_s,
            u"begin Echo(Fixture.GetValueD('missing') = Date); Echo(Fixture.GetValueN('n'));"
            " Echo(Fixture.GetValueA('a') = ''); Echo(Fixture.GetValueL('l'));"
            " Fixture.SetValueN('n', 2.5); Echo(Fixture.GetValueN('N'));"
            " Fixture.SetValueA('a', 'текст'); Echo(Fixture.GetValueA('a'));"
            " Fixture.SetValueI('i', 42); Echo(Fixture.GetValueI('i'));"
            " Fixture.SetValueL('l', True); Echo(Fixture.GetValueL('l'));"
            " Fixture.SetValueD('d', EncodeDate(2024, 3, 1)); Echo(Fixture.GetValueD('d'));"
            " Result := Fixture.GetValueT('missing') = Time end;"_s});
    EXPECT_EQ(outcome.output.toStdString(),
        "True\n0\nTrue\nFalse\n2.5\nтекст\n42\nTrue\n2024-03-01\nTrue\n");
    // The five setters use the keys n, a, i, l and d. Reading a missing key, as the first four
    // lines and the last one do, adds no row.
    EXPECT_EQ(settings->RecordCount(), 5) << "one row per key set";
    // Taken out before it is freed, or the settings store would be left with a pointer to a freed
    // dataset.
    RemoveSettingsDataSet(settings);
    settings->Free();
}

} // namespace
} // namespace kiv
