#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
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
#include "shell/kivbasef.h"
#include "shell/kivobjdm.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>
#include <optional>
#include <set>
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
    QStringList messages;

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
        if (auto *parent = dynamic_cast<TWinControl *>(component)) {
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

// A stand-in of the splitter panel for the tests that need the class before it is registered.
class TSplitterPanel : public TPanel
{
    KIV_CLASS(TSplitterPanel, TPanel)

protected:
    using TPanel::TPanel;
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

    // The module over the rows, checked as the tree's module is; its table open on the first.
    TObjDM *makeModule(const QString &name = u"TreeDM"_s, bool checked = true)
    {
        TObjDM *made = TObjDM::Create(root.get());
        made->SetName(name);
        made->SetClient(client);
        made->ViewClientAction->SetChecked(checked);
        module.reset();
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
        const OwnedPtr<TComponent> owned(dm);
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

} // namespace kiv::objdmmodule_test
