#include "controls/kivctrls.h"
#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
#include "data/registry/tkivdesclist.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivco.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/supports.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tmemdataset.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/kernel/postmessage.h"
#include "platform/forms/kernel/tcustomform.h"
#include "shell/modules/kivobjdm.h"
#include "shell/windows/kivbasef.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

namespace kiv::objdmmodule_test {
using namespace Qt::StringLiterals;
using namespace kiv::shelltest;

// A root of the application object: records what the module asks of it.
class TRecordingRoot : public TComponent, public IrAppRoot
{
    KIV_CLASS(TRecordingRoot, TComponent)

public:
    static void describe(ClassBuilder<TRecordingRoot> &c) { c.implements<IrAppRoot>(); }

    QStringList *trail = nullptr;
    bool changingNode = false;
    TComponent *held = nullptr;

    void RunObjScript(Variant &, TObject *, const QString &, const QString &, TField *) override { }
    TDataSet *GetValuesDataSet() override { return nullptr; }
    QString GetMasterText(int) override { return {}; }
    TStrings *GetMasterLists() override { return nullptr; }
    bool GetMasterListActive() override { return true; }
    void SetMasterText(int index, const QString &text) override
    {
        trail->append(u"master %1 %2"_s.arg(index).arg(text));
    }
    void HoldNodeComponent(TComponent *component) override
    {
        held = component;
        trail->append(u"hold "_s + component->Name());
    }
    void ReleaseNodeComponent(TComponent *component) override
    {
        held = nullptr;
        trail->append(u"release "_s + component->Name());
    }
    bool GetNowChangeNode() override { return changingNode; }

protected:
    using TComponent::TComponent;
};

// The application object: records every script build and root opening in one trail. A build
// puts a named panel into the component it builds into (a window control), a script named in
// `failing` raises instead.
class TRecordingApp : public TComponent, public IrApp, public IrAppRoots
{
    KIV_CLASS(TRecordingApp, TComponent)

public:
    static void describe(ClassBuilder<TRecordingApp> &c)
    {
        c.implements<IrApp>();
        c.implements<IrAppRoots>();
    }

    QStringList trail;
    std::set<QString> failing;
    // Scripts whose build fails with an error no handler of stored forms catches.
    std::set<QString> crashing;
    QStringList messages;
    bool buildsNothing = false;

    void RunObjScript(Variant &, TObject *, const QString &, const QString &, TField *) override { }
    IrAppRoot *GetCurrentRoot() override { return nullptr; }
    IrAppRoot *GetComponentRoot(TComponent *component) override
    {
        for (TComponent *at = component; at; at = at->Owner())
            if (auto *root = dynamic_cast<TRecordingRoot *>(at))
                return root;
        return nullptr;
    }
    TComponent *RunScript(TComponent *component, const QString &name) override
    {
        trail.append(u"run %1 %2"_s.arg(
            component->Name().isEmpty() ? u"(panel)"_s : component->Name(), name));
        if (failing.contains(name))
            throw Exception(u"нет такой формы: "_s + name);
        if (crashing.contains(name))
            throw std::runtime_error("сбой");
        auto *parent = dynamic_cast<TWinControl *>(component);
        if (parent && !buildsNothing) {
            TPanel *built = TPanel::Create(component);
            built->SetCaption(name);
            built->SetAlign(alTop);
            built->SetHeight(30);
            built->SetParent(parent);
        }
        return component;
    }
    QStringList GetLoadMessages() override { return messages; }
    void ClearLoadMessages() override { trail.append(u"clear"_s); }
    int GetMessageNumber() override { return 7; }
    Variant OpenRoot(TComponent *owner, const QString &formScript, const QString &listId,
        TObject *master) override
    {
        const bool main = owner && owner == Application()->MainForm();
        trail.append(u"open %1 %2 %3 %4"_s.arg(main ? u"main"_s : u"other"_s, formScript, listId,
            master ? master->ClassName() : u"nil"_s));
        return {};
    }
    TObject *GetLastRoot() override { return nullptr; }

protected:
    using TComponent::TComponent;
};

// The settings panel: records the load messages it is handed.
class TRecordingSetupPanel : public TComponent, public IrSetupFr
{
    KIV_CLASS(TRecordingSetupPanel, TComponent)

public:
    static void describe(ClassBuilder<TRecordingSetupPanel> &c) { c.implements<IrSetupFr>(); }
    QStringList shown;
    void ShowLoadMessages(const QString &lastLine, int number, const QString &messages) override
    {
        shown.append(u"%1|%2|%3"_s.arg(lastLine).arg(number).arg(messages));
    }

protected:
    using TComponent::TComponent;
};

// The main window's services: only its settings panel (none until one is attached).
class TSetupMainF : public TComponent, public IrMainF
{
    KIV_CLASS(TSetupMainF, TComponent)

public:
    static void describe(ClassBuilder<TSetupMainF> &c) { c.implements<IrMainF>(); }
    IrSetupFr *panel = nullptr;
    void AttachSetupPanel(IrSetupFr *p) override { panel = p; }
    void DetachSetupPanel(IrSetupFr *) override { panel = nullptr; }
    bool HasSetupPanel() override { return panel; }
    IrSetupFr *GetSetupPanel() override { return panel; }
    IrSetupFr *RequireSetupPanel() override
    {
        if (!panel)
            throw Exception(QString::fromUtf16(kSetupPanelNotFound));
        return panel;
    }
    TComponent *ActiveChild() override { return nullptr; }
    TComponent *GetCurrentComponent() override { return nullptr; }
    void SetCurrentComponent(TComponent *) override { }

protected:
    using TComponent::TComponent;
};

// The window the module builds into: it handles the rebuild message as the main window does and
// counts it.
class TClientForm : public TForm
{
    KIV_CLASS(TClientForm, TForm)

public:
    static void describe(ClassBuilder<TClientForm> &c)
    {
        c.message<&TClientForm::AMUpdateClientsMessage>(AMUpdateClients);
    }
    int updates = 0;
    void AMUpdateClientsMessage(TMessage &message)
    {
        ++updates;
        auto *module = reinterpret_cast<TObject *>(message.WParam);
        auto *dataSet = reinterpret_cast<TObject *>(message.LParam);
        if (IsAlive(module) && IsAlive(dataSet))
            Supports<IUpdateClient>(module)->UpdateClient(static_cast<TDataSet *>(dataSet), true);
    }

protected:
    using TForm::TForm;
};

// One object row's columns.
struct Row
{
    QString list;
    QString panel;
    QString form;
    QString parent = {};
};

// A root owning the client form, whose panel is the module's client, and a module under the
// root (named "TreeDM", so that its table rebuilds the window) whose object table is a data set
// of the given rows.
class ObjDM : public ShellTest
{
protected:
    ObjDM()
    {
        RootEnv()->setService<IrApp>(app.get());
        RootEnv()->setService<IrDataSets>(factory.get());
        factory->prepare = [this](TRecordingProcDataSet *dataSet) {
            dataSet->columns
                = {{u"ID"_s, ftInteger}, {u"OBJLISTID"_s, ftString}, {u"PANELSCRIPTID"_s, ftString},
                    {u"SCRIPTID"_s, ftString}, {u"PARENTID"_s, ftString}};
            int id = 0;
            for (const Row &row : rows)
                dataSet->rows.push_back({++id, nullable(row.list), nullable(row.panel),
                    nullable(row.form), nullable(row.parent)});
        };
        root->trail = &app->trail;
        root->SetName(u"Root"_s);
        form = TForm::CreateNew<TClientForm>(root.get());
        form->SetName(u"ClientForm"_s);
        form->SetBounds(0, 0, 400, 300);
        client = TPanel::Create(form);
        client->SetName(u"Client"_s);
        client->SetAlign(alClient);
        client->SetParent(form);
        if (!Application()->MainForm()) {
            TForm *main = nullptr;
            Application()->CreateForm(main);
            mainForm.reset(main);
        }
    }
    ~ObjDM() override
    {
        mainForm.reset();
        module.reset();
        root.reset();
        RootEnv()->setService<IrApp>(nullptr);
        RootEnv()->setService<IrDataSets>(nullptr);
    }

    static Variant nullable(const QString &text)
    {
        return text.isEmpty() ? Variant(Null()) : Variant(text);
    }

    // The module over the rows (kept in `module`), checked as the tree's module is.
    TObjDM *makeModule(const QString &name = u"TreeDM"_s, bool checked = true)
    {
        module.reset();
        TObjDM *made = TObjDM::Create(root.get());
        made->SetName(name);
        made->SetClient(client);
        made->ViewClientAction->SetChecked(checked);
        module.reset(made);
        moduleRef = made;
        return made;
    }

    OwnedPtr<TRecordingApp> app {TRecordingApp::Create(nullptr)};
    OwnedPtr<TFakeDataSets> factory {TFakeDataSets::Create(nullptr)};
    OwnedPtr<TRecordingRoot> root {TRecordingRoot::Create(nullptr)};
    OwnedPtr<TComponent> module;
    OwnedPtr<TCustomForm> mainForm;
    WeakRef<TObjDM> moduleRef;
    std::vector<Row> rows;
    TClientForm *form = nullptr;
    TPanel *client = nullptr;
    AnsweringPresenter presenter;
    ScopedMessagePresenter scopedPresenter {presenter};
};

TEST_F(ObjDM, theModulesActionsAndItsObjectTable)
{
    TObjDM *dm = makeModule();
    ASSERT_NE(dm->ObjTable(), nullptr);
    EXPECT_EQ(dm->ObjTable()->Name(), u"ObjTable"_s);
    EXPECT_EQ(dm->ObjDS->DataSet(), dm->ObjTable());
    EXPECT_EQ(dm->ObjDS->DeleteAction(), dm->ObjDA);
    EXPECT_EQ(dm->ObjDS->EditAction(), dm->ObjEA);
    EXPECT_EQ(dm->ObjDS->InsertAction(), dm->ObjIA);
    EXPECT_EQ(factory->kinds, std::vector<TDataSetKind> {TDataSetKind(5)});
    TAction *view = dm->ViewClientAction;
    EXPECT_EQ(view->Tag(), 1);
    EXPECT_EQ(view->Category(), u"*\\Вид"_s);
    EXPECT_EQ(view->Caption(), u"Содержимое"_s);
    EXPECT_EQ(view->Hint(), u"Отобразить/скрыть содержимое"_s);
    EXPECT_EQ(view->ImageIndex(), 313);
    EXPECT_EQ(view->ShortCut(), TShortCut(0x8000 | 'Y'));
    EXPECT_TRUE(view->AutoCheck());
    EXPECT_FALSE(view->Visible());
    EXPECT_EQ(dm->ObjDA->Caption(), u"ObjDA"_s);
    EXPECT_EQ(dm->ObjEA->Caption(), u"ObjEA"_s);
    EXPECT_EQ(dm->ObjIA->Caption(), u"ObjIA"_s);
    // Created by name, as the stored forms do.
    EXPECT_EQ(GetClass(u"TObjDM"_s), TObjDM::classInfo());
}

// What each row builds: the scripts in order, a root of its own, or nothing.
TEST_F(ObjDM, whatARowBuildsAsADecisionTable)
{
    struct Case
    {
        const char *name;
        Row row;
        QString owner;
        bool checked;
        bool hold;
        bool busy;
        bool build;
        bool result;
        QStringList trail;
    };
    const auto panelScripts = [](const QString &script) {
        return QStringList {u"clear"_s, u"run (panel) ..ПанельПеред"_s, u"run (panel) "_s + script,
            u"run (panel) ..ПанельПосле"_s};
    };
    const QStringList hold {u"hold ClientForm"_s};
    const QStringList release {u"release ClientForm"_s};
    const QString tree = u"TreeDM"_s;
    const std::vector<Case> cases = {
        {"single dot opens a window of its own", {u"l"_s, u".окно"_s, u"ф"_s}, tree, true, false,
            false, true, true, {u"open main .окно l TKIVDataSource"_s}},
        {"single dot without build only answers", {u"l"_s, u".окно"_s, QString()}, tree, true,
            false, false, false, true, {}},
        {"two dots build into the content panel", {u"l"_s, u"..п"_s, QString()}, tree, true, false,
            false, true, true,
            hold + QStringList {u"master 2 l"_s} + panelScripts(u"..п"_s) + release},
        {"form and panel", {u"l"_s, u"п"_s, u"ф"_s}, tree, true, false, false, true, true,
            hold + QStringList {u"master 2 l"_s} + panelScripts(u"п"_s)
                + QStringList {u"run Root ф"_s} + release},
        {"form only", {u"l"_s, QString(), u"ф"_s}, tree, true, false, false, true, true,
            hold + QStringList {u"master 2 l"_s, u"run Root ф"_s} + release},
        {"panel only", {u"l"_s, u"п"_s, QString()}, tree, true, false, false, true, true,
            hold + QStringList {u"master 2 l"_s} + panelScripts(u"п"_s) + release},
        {"neither", {u"l"_s, QString(), QString()}, tree, true, false, false, true, false,
            hold + release},
        {"the access-rights parent", {u"l"_s, u"п"_s, u"ф"_s, u"-300000"_s}, tree, true, false,
            false, true, true,
            hold + QStringList {u"master 2 фп_справочник"_s} + panelScripts(u"..ЭлементыДоступа"_s)
                + release},
        {"an owner outside the gate", {u"l"_s, u"п"_s, u"ф"_s}, u"ObjDM"_s, true, false, false,
            true, false, {}},
        {"busy", {u"l"_s, u"п"_s, u"ф"_s}, tree, true, false, true, true, false, {}},
        {"content hidden: no list, nothing built", {u"l"_s, u"п"_s, u"ф"_s}, tree, false, false,
            false, true, false, hold + release},
        {"content hidden but held", {u"l"_s, u"п"_s, QString()}, tree, false, true, false, true,
            true, hold + QStringList {u"master 2 l"_s} + panelScripts(u"п"_s) + release},
        {"build off answers", {u"l"_s, u"п"_s, u"ф"_s}, tree, true, false, false, false, true, {}},
        {"build off without anything to build", {u"l"_s, QString(), QString()}, tree, true, false,
            false, false, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rows = {c.row};
        TObjDM *dm = makeModule(c.owner, c.checked);
        // Opened without its events: the call below is the one under test.
        dm->ObjTable()->AfterOpen = {};
        dm->ObjTable()->AfterScroll = {};
        if (c.hold)
            dm->BeginHold();
        if (c.busy)
            dm->BeginBusy();
        dm->ObjTable()->Open();
        app->trail.clear();
        EXPECT_EQ(dm->UpdateClient(dm->ObjTable(), c.build), c.result);
        EXPECT_EQ(app->trail, c.trail);
        EXPECT_EQ(root->held, nullptr);
        // The same object again rebuilds nothing.
        if (c.build && !c.trail.isEmpty() && !c.row.panel.startsWith(u"."_s)) {
            app->trail.clear();
            EXPECT_FALSE(dm->UpdateClient(dm->ObjTable(), true));
            EXPECT_EQ(app->trail, QStringList {});
        }
    }
}

// Scrolls before the window runs its queue: one rebuild message waits; without a window the
// rebuild runs at once.
TEST_F(ObjDM, rowChangesQueueOneRebuildAndRunAtOnceWithoutAWindow)
{
    rows = {{u"l1"_s, u"п1"_s, QString()}, {u"l2"_s, u"п2"_s, QString()},
        {u"l3"_s, u"п3"_s, QString()}, {u"l4"_s, u"п4"_s, QString()},
        {u"l4"_s, u"п4"_s, QString()}};
    TObjDM *dm = makeModule();
    dm->ObjTable()->Open();
    EXPECT_EQ(form->updates, 1);
    EXPECT_EQ(dm->Remembered().ListID, u"l1"_s);

    form->HandleNeeded();
    ASSERT_TRUE(form->HandleAllocated());
    for (int i = 0; i < 3; ++i)
        dm->ObjTable()->Next();
    EXPECT_EQ(PendingMessageCount(form, AMUpdateClients), 1);
    EXPECT_EQ(form->updates, 1);
    flushDeletes();
    EXPECT_EQ(PendingMessageCount(form, AMUpdateClients), 0);
    EXPECT_EQ(form->updates, 2);
    EXPECT_EQ(dm->Remembered().ListID, u"l4"_s);
    // Moving to another row of the remembered object queues nothing.
    dm->ObjTable()->Next();
    ASSERT_EQ(dm->ObjTable()->RecNo(), 5);
    EXPECT_EQ(PendingMessageCount(form, AMUpdateClients), 0);
}

// A module freed before its message is handled leaves the message with nothing to do.
TEST_F(ObjDM, aModuleFreedWhileItsRebuildWaitsIsNotCalled)
{
    rows = {{u"l1"_s, u"п1"_s, QString()}, {u"l2"_s, u"п2"_s, QString()}};
    TObjDM *dm = makeModule();
    form->HandleNeeded();
    dm->ObjTable()->Open();
    EXPECT_EQ(PendingMessageCount(form, AMUpdateClients), 1);
    module.reset();
    app->trail.clear();
    flushDeletes();
    EXPECT_EQ(form->updates, 1);
    EXPECT_EQ(app->trail, QStringList {});
}

// Without a client, a client form or with the module busy nothing is queued.
TEST_F(ObjDM, nothingIsQueuedWithoutAClient)
{
    rows = {{u"l1"_s, u"п1"_s, QString()}};
    TObjDM *dm = makeModule();
    dm->SetClient(nullptr);
    dm->ObjTable()->Open();
    EXPECT_EQ(form->updates, 0);
    EXPECT_TRUE(dm->Remembered() == TObjIdentifiers {});
    // A client that is freed is forgotten.
    TPanel *other = TPanel::Create(form);
    other->SetParent(form);
    dm->SetClient(other);
    other->Free();
    EXPECT_EQ(dm->Client(), nullptr);
    dm->ObjTable()->Close();
    dm->ObjTable()->Open();
    EXPECT_EQ(form->updates, 0);
}

// The content switch: unchecking clears the list, so the next rebuild hides the content; a hold
// keeps the list until it ends.
TEST_F(ObjDM, theContentSwitchAndTheHold)
{
    rows = {{u"l"_s, u"п"_s, QString()}};
    TObjDM *dm = makeModule();
    dm->ObjTable()->Open();
    ASSERT_NE(dm->ContentPanel(), nullptr);
    EXPECT_TRUE(dm->ContentPanel()->Visible());
    EXPECT_TRUE(dm->ViewClientAction->Visible());

    app->trail.clear();
    dm->ViewClientAction->Execute(); // unchecks itself
    EXPECT_FALSE(dm->ViewClientAction->Checked());
    EXPECT_TRUE(dm->ViewClientAction->Enabled());
    EXPECT_EQ(dm->Remembered().ListID, QString());
    EXPECT_FALSE(dm->ContentPanel()->Visible());
    EXPECT_EQ(dm->ContentPanel()->ControlCount(), 0);
    EXPECT_EQ(app->trail, (QStringList {u"hold ClientForm"_s, u"release ClientForm"_s}));

    app->trail.clear();
    dm->BeginHold();
    EXPECT_EQ(dm->Remembered().ListID, u"l"_s);
    EXPECT_TRUE(app->trail.contains(u"run (panel) п"_s));
    // Built while hidden: the panel holds the build but stays hidden.
    EXPECT_GT(dm->ContentPanel()->ControlCount(), 0);
    EXPECT_FALSE(dm->ContentPanel()->Visible());
    app->trail.clear();
    dm->BeginHold(); // not the first: nothing
    EXPECT_EQ(app->trail, QStringList {});
    dm->EndHold();
    EXPECT_EQ(dm->HoldCount(), 0);
    EXPECT_EQ(dm->Remembered().ListID, QString());
}

// The held node component is released on every way out, unless the root is changing node.
TEST_F(ObjDM, theNodeComponentIsReleasedOnEveryWayOut)
{
    struct Case
    {
        const char *name;
        bool changingNode;
        bool otherFailure;
        bool released;
    };
    const std::vector<Case> cases = {
        {"a rebuild", false, false, true},
        {"a failure that is no load error", false, true, true},
        {"during a node change", true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rows = {{u"l"_s, u"п"_s, QString()}};
        TObjDM *dm = makeModule();
        dm->ObjTable()->AfterOpen = {};
        dm->ObjTable()->AfterScroll = {};
        dm->ObjTable()->Open();
        root->changingNode = c.changingNode;
        // A failure no handler of stored forms catches leaves the rebuild.
        if (c.otherFailure)
            app->crashing = {u"п"_s};
        app->trail.clear();
        if (c.otherFailure)
            EXPECT_THROW(dm->UpdateClient(dm->ObjTable(), true), std::runtime_error);
        else
            EXPECT_TRUE(dm->UpdateClient(dm->ObjTable(), true));
        EXPECT_EQ(app->trail.contains(u"release ClientForm"_s), c.released);
        EXPECT_EQ(root->held != nullptr, !c.released);
        app->crashing.clear();
        root->changingNode = false;
        root->held = nullptr;
    }
}

// The main window's settings panel gets the load messages; without one (no component of the
// program attaches one) the user is told which node's panel or form failed, and the form is
// built all the same. Regression: the rebuild raised "Панель настроек не найдена".
TEST_F(ObjDM, loadMessagesGoToTheSettingsPanel)
{
    rows = {{u"l"_s, u"п"_s, u"ф"_s}};
    DescLists()->AddListDesc(u"l"_s);
    app->messages = {u"первая"_s, u"последняя"_s};
    const OwnedPtr<TSetupMainF> mainF(TSetupMainF::Create(nullptr));
    const OwnedPtr<TRecordingSetupPanel> panel(TRecordingSetupPanel::Create(nullptr));
    RootEnv()->setService<IrMainF>(mainF.get());
    for (const bool withPanel : {false, true}) {
        SCOPED_TRACE(withPanel ? "with a settings panel" : "without one");
        mainF->panel = withPanel ? panel.get() : nullptr;
        TObjDM *dm = makeModule();
        dm->ObjTable()->AfterOpen = {};
        dm->ObjTable()->AfterScroll = {};
        dm->ObjTable()->Open();
        app->trail.clear();
        presenter.requests.clear();
        EXPECT_TRUE(dm->UpdateClient(dm->ObjTable(), true));
        // The panel's build is reported before the form is built, and the form's after it.
        const QString shown = u"последняя|7|первая\nпоследняя"_s;
        EXPECT_EQ(panel->shown, withPanel ? (QStringList {shown, shown}) : QStringList());
        const QString told
            = u"Узел «l»: панель построена с ошибкой (сохранённая форма «последняя»)."_s;
        QStringList boxes;
        for (const AnsweringPresenter::Request &request : presenter.requests)
            boxes << request.text;
        EXPECT_EQ(boxes, withPanel ? QStringList() : (QStringList {told, told}));
        EXPECT_TRUE(app->trail.contains(u"run Root ф"_s));
        EXPECT_EQ(root->held, nullptr);
    }
    RootEnv()->setService<IrMainF>(nullptr);
}

// Permissions: "DA" and "EA" in the object's data set, "IA" in its master, up the chain; the
// first found is kept until its data set is freed.
TEST_F(ObjDM, permissionColumnsShowAndHideTheActions)
{
    TObjDM *dm = makeModule();
    OwnedPtr<TComponent> data(TComponent::Create(nullptr));
    const auto table = [&](const std::vector<std::pair<QString, bool>> &columns) {
        TMemDataSet *set = TMemDataSet::Create(data.get());
        for (const auto &[name, value] : columns)
            set->FieldDefs()->Add(name, ftBoolean, 0);
        set->FieldDefs()->Add(u"ID"_s, ftInteger, 0);
        set->Open();
        set->Append();
        for (const auto &[name, value] : columns)
            set->FieldByName(name)->SetValue(value);
        set->Post();
        return set;
    };
    struct Case
    {
        const char *name;
        std::vector<std::pair<QString, bool>> own;
        std::vector<std::pair<QString, bool>> master;
        bool da;
        bool ea;
        bool ia;
    };
    const std::vector<Case> cases = {
        {"no columns: all visible", {}, {}, true, true, true},
        {"false hides", {{u"DA"_s, false}, {u"EA"_s, false}}, {{u"IA"_s, false}}, false, false,
            false},
        {"true shows", {{u"DA"_s, true}, {u"EA"_s, true}}, {{u"IA"_s, true}}, true, true, true},
        {"from the master", {}, {{u"DA"_s, false}, {u"IA"_s, false}}, false, true, false},
        {"own IA does not count", {{u"IA"_s, false}}, {}, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMemDataSet *master = table(c.master);
        TMemDataSet *own = table(c.own);
        TDataSource *source = TDataSource::Create(data.get());
        source->SetDataSet(master);
        own->SetMasterSource(source);
        // The object table's master holds "IA"; the data source's set is the object's.
        auto *objTable = dynamic_cast<TMemDataSet *>(dm->ObjTable());
        ASSERT_NE(objTable, nullptr);
        objTable->SetMasterSource(source);
        dm->ObjDS->SetDataSet(own);
        dm->ObjDA->Update();
        dm->ObjEA->Update();
        dm->ObjIA->Update();
        EXPECT_EQ(dm->ObjDA->Visible(), c.da);
        EXPECT_EQ(dm->ObjEA->Visible(), c.ea);
        EXPECT_EQ(dm->ObjIA->Visible(), c.ia);
        // Freed: the next update looks again.
        objTable->SetMasterSource(nullptr);
        dm->ObjDS->SetDataSet(nullptr);
        own->Free();
        master->Free();
        source->Free();
    }
}

// The content panel: a whole-client panel without an outer bevel, or 300 high at the bottom
// when the client is itself a whole-client splitter panel; shown only with a control in it and
// the content checked.
TEST_F(ObjDM, theContentPanelAndItsPlace)
{
    struct Case
    {
        const char *name;
        bool splitterClient;
        TAlign clientAlign;
        QString panelScript;
        bool checked;
        TAlign align;
        int height;
        bool visible;
    };
    const std::vector<Case> cases = {
        {"plain client", false, alClient, u"п"_s, true, alClient, -1, true},
        {"whole-client splitter", true, alClient, u"п"_s, true, alBottom, 300, true},
        {"splitter at the top", true, alTop, u"п"_s, true, alClient, -1, true},
        {"hidden content", false, alClient, u"п"_s, false, alClient, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TWinControl *place = c.splitterClient
            ? static_cast<TWinControl *>(TSplitterPanel::Create(form))
            : static_cast<TWinControl *>(TPanel::Create(form));
        place->SetAlign(c.clientAlign);
        place->SetParent(form);
        rows = {{u"l"_s, c.panelScript, QString()}};
        TObjDM *dm = makeModule(u"TreeDM"_s, c.checked);
        dm->SetClient(place);
        if (!c.checked)
            dm->BeginHold(); // keeps the list while the content is hidden
        dm->ObjTable()->Open();
        if (!c.checked)
            dm->UpdateClient(dm->ObjTable(), true);
        TWinControl *panel = dm->ContentPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Owner(), place);
        EXPECT_EQ(panel->Parent(), place);
        EXPECT_NE(dynamic_cast<TSplitterPanel *>(panel), nullptr);
        EXPECT_EQ(static_cast<TCustomPanel *>(panel)->BevelOuter(), bvNone);
        EXPECT_EQ(panel->Align(), c.align);
        if (c.height > 0) {
            EXPECT_EQ(panel->Height(), c.height);
        }
        EXPECT_EQ(panel->Visible(), c.visible);
        EXPECT_EQ(panel->ControlCount(), 3);
        module.reset();
        place->Free();
    }
    // A panel script that builds nothing leaves the panel hidden.
    app->failing = {};
    rows = {{u"l"_s, u"пусто"_s, QString()}};
    TObjDM *dm = makeModule();
    dm->ObjTable()->AfterOpen = {};
    dm->ObjTable()->AfterScroll = {};
    dm->ObjTable()->Open();
    app->buildsNothing = true;
    dm->UpdateClient(dm->ObjTable(), true);
    ASSERT_NE(dm->ContentPanel(), nullptr);
    EXPECT_FALSE(dm->ContentPanel()->Visible());
    app->buildsNothing = false;
    module.reset();
}

// A failing panel script: the attention box with its prefix, and the form script is still
// built; what the panel had built stays.
TEST_F(ObjDM, aFailingPanelScriptIsShownAndTheFormStillBuilt)
{
    rows = {{u"l"_s, u"сломанная"_s, u"ф"_s}};
    DescLists()->AddListDesc(u"l"_s);
    app->failing = {u"сломанная"_s};
    TObjDM *dm = makeModule();
    dm->ObjTable()->Open();
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_TRUE(presenter.requests[0].text.startsWith(u"Ошибка загрузки панели:"_s))
        << presenter.requests[0].text.toStdString();
    EXPECT_TRUE(presenter.requests[0].text.contains(u"нет такой формы: сломанная"_s));
    EXPECT_TRUE(app->trail.contains(u"run Root ф"_s));
    EXPECT_FALSE(app->trail.contains(u"run (panel) ..ПанельПосле"_s));
    ASSERT_NE(dm->ContentPanel(), nullptr);
    EXPECT_EQ(dm->ContentPanel()->ControlCount(), 1); // "..ПанельПеред"
    EXPECT_TRUE(dm->ContentPanel()->Visible());

    rows = {{u"l"_s, u"п"_s, u"плохая"_s}};
    app->failing = {u"плохая"_s};
    presenter.requests.clear();
    makeModule()->ObjTable()->Open();
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_TRUE(presenter.requests[0].text.startsWith(u"Ошибка загрузки формы:"_s));
}

// Controls of other owners on the client make way for the content panel, and come back when a
// row has no panel.
TEST_F(ObjDM, foreignControlsAreHiddenAndShown)
{
    OwnedPtr<TComponent> other(TComponent::Create(nullptr));
    TPanel *foreign = TPanel::Create(other.get());
    foreign->SetParent(client);
    rows = {{u"l"_s, u"п"_s, QString()}, {u"l2"_s, QString(), u"ф"_s}};
    TObjDM *dm = makeModule();
    dm->ObjTable()->Open();
    EXPECT_FALSE(foreign->Visible());
    EXPECT_TRUE(dm->ContentPanel()->Visible());
    dm->ObjTable()->Next();
    EXPECT_TRUE(foreign->Visible());
    EXPECT_FALSE(dm->ContentPanel()->Visible());
    // Not on a client named "TreeListViewPanel".
    client->SetName(u"TreeListViewPanel"_s);
    dm->ObjTable()->Prior();
    EXPECT_TRUE(foreign->Visible());
}

} // namespace kiv::objdmmodule_test
