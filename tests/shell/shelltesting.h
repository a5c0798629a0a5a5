#pragma once

#include "data/connections/tkivappdata.h"
#include "data/datalayer.h"
#include "env/iapproots.h"
#include "env/iappscripts.h"
#include "env/kivenvintf.h"
#include "env/scriptvalues.h"
#include "env/setupmode.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/weakref.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/containers/tcustompanel.h"
#include "recordingprocdataset.h"
#include "shell/login/kivusers.h"
#include "shell/modules/kiv0dm.h"
#include "shell/modules/kivmdm.h"
#include "shell/setup/tkivsetupaliasestable.h"
#include "shell/shellstartup.h"
#include "shell/windows/kivbrowf.h"
#include "shell/windows/kivcbf.h"
#include "shell/windows/kivmainf.h"
#include "support/answeringpresenter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kiv::shelltest {

// A root of the fake application object: a component that leaves the list when freed.
class TFakeRoot : public TComponent
{
    KIV_CLASS(TFakeRoot, TComponent)

protected:
    using TComponent::TComponent;
};

// The browser frame a work window's stored form builds: registered with the main window while
// it lives; placed into a browser window, it leaves the login panel, as the real frame does.
class TFakeFrame : public TPanel
{
    KIV_CLASS(TFakeFrame, TPanel)

protected:
    using TPanel::TPanel;
    void Init() override
    {
        inherited::Init();
        RegisterBrowserFrame(this);
    }
    void BeforeDestruction() override
    {
        UnregisterBrowserFrame(this);
        inherited::BeforeDestruction();
    }
};

// The application object: records the roots it is asked to open and keeps them, newest last.
// Stored scripts are the texts of `scripts`. The work-window form builds the browser frame (as the
// demo's does) unless `buildsFrame` is off (an empty form, or one whose class is no class); a
// failing build leaves `failingNames` on the name stack. A root is opened only while `opens` is
// set (the real one opens none without its list).
class TFakeApp : public TComponent, public IrApp, public IrAppRoots
{
    KIV_CLASS(TFakeApp, TComponent)

public:
    static void describe(ClassBuilder<TFakeApp> &c)
    {
        c.implements<IrApp>();
        c.implements<IrAppRoots>();
    }

    QStringList opened;
    std::vector<WeakRef<TComponent>> roots;
    QHash<QString, QString> scripts;
    bool buildsFrame = true;
    bool opens = true;
    QStringList nameStack;
    // The failing build's names and its line (counted from 0, as the build counts).
    QStringList failingNames;
    int line = 0;

    void RunObjScript(Variant &, TObject *, const QString &, const QString &, TField *) override { }
    IrAppRoot *GetCurrentRoot() override { return nullptr; }
    IrAppRoot *GetComponentRoot(TComponent *) override { return nullptr; }
    QString GetScriptText(const QString &name) override
    {
        nameStack.append(name.trimmed());
        return scripts.value(name.trimmed());
    }
    QStringList GetNameStack() override { return nameStack; }
    void PopScriptName() override
    {
        if (!nameStack.isEmpty())
            nameStack.removeLast();
    }
    int GetLine() override { return line; }
    Variant OpenRoot(TComponent *owner, const QString &formScript, const QString &listId,
        TObject *master) override
    {
        opened.append(QStringLiteral("%1 %2 %3 %4")
                          .arg(owner ? owner->Name() : QStringLiteral("nil"), formScript, listId,
                              master ? QStringLiteral("master") : QStringLiteral("nil")));
        if (!opens)
            return {};
        TFakeRoot *root = TFakeRoot::Create(this);
        roots.emplace_back(root);
        if (formScript == QString::fromUtf16(kWorkWindowScript)) {
            nameStack += failingNames;
            if (buildsFrame) {
                TFakeFrame::Create(root);
                if (auto *window = dynamic_cast<TCustomBrowForm *>(owner))
                    window->LeaveLoginPanel();
            }
        }
        return ObjectToVariant(root);
    }
    TObject *GetLastRoot() override
    {
        while (!roots.empty() && !roots.back().get())
            roots.pop_back();
        return roots.empty() ? nullptr : roots.back().get();
    }

protected:
    using TComponent::TComponent;
};

// The data-set factory: every kind gives a recording procedure data set owned as asked.
class TFakeDataSets : public TComponent, public IrDataSets
{
    KIV_CLASS(TFakeDataSets, TComponent)

public:
    static void describe(ClassBuilder<TFakeDataSets> &c) { c.implements<IrDataSets>(); }

    std::vector<TDataSetKind> kinds;
    // Prepares every data set made.
    std::function<void(TRecordingProcDataSet *)> prepare;
    WeakRef<TRecordingProcDataSet> last;

    TDataSet *CreateDataSet(TDataSetKind kind, TObject *, TComponent *owner) override
    {
        kinds.push_back(kind);
        TRecordingProcDataSet *dataSet = TRecordingProcDataSet::Create(owner);
        if (prepare)
            prepare(dataSet);
        last = dataSet;
        return dataSet;
    }

protected:
    using TComponent::TComponent;
};

// Handles what is pending (a released form's message) and the deletes it leaves.
inline void flushDeletes()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The application object with script sources: records the data sets registered as sources and,
// at each package compilation, "name text" of every package script (ROOTID beginning with ":")
// of every source, in order.
class TFakeScriptApp : public TFakeApp, public IrAppScripts
{
    KIV_CLASS(TFakeScriptApp, TFakeApp)

public:
    static void describe(ClassBuilder<TFakeScriptApp> &c) { c.implements<IrAppScripts>(); }

    std::vector<WeakRef<TDataSet>> sources;
    QStringList packages;
    int compiled = 0;

    void AddScriptDataSet(TDataSet *dataSet) override { sources.emplace_back(dataSet); }
    void RemoveScriptDataSet(TDataSet *dataSet) override
    {
        std::erase_if(
            sources, [dataSet](const WeakRef<TDataSet> &s) { return s.get() == dataSet; });
    }
    void CompilePackages() override
    {
        ++compiled;
        packages.clear();
        for (const WeakRef<TDataSet> &source : sources) {
            TDataSet *rows = source.get();
            for (rows->First(); !rows->Eof(); rows->Next()) {
                const QString name = rows->FieldByName(QStringLiteral("ROOTID"))->AsString();
                if (name.startsWith(u':'))
                    packages << name + u' '
                            + rows->FieldByName(QStringLiteral("SCRIPT"))->AsString();
            }
        }
    }

protected:
    using TFakeApp::TFakeApp;
};

// The root environment and the shell's classes, with the image lists every form names.
class ShellTest : public ::testing::Test
{
protected:
    ShellTest()
    {
        InitRootEnv();
        RegisterShellClasses();
        m_images.reset(TKIVMainDM::Create(nullptr));
    }
    ~ShellTest() override
    {
        m_images.reset();
        flushDeletes();
        UnregisterShellClasses();
        DoneSetup();
        DoneRootEnv();
        SetLoginFlags({});
        SetLoginAccepted(false);
        SetSetupModeActive(false);
        DoneDataLayer();
    }

    TKIVMainDM *images() const { return m_images.get(); }

private:
    OwnedPtr<TKIVMainDM> m_images;
};

// Handles every action of the lists it is given and notes its name, so no handler runs.
class TTakenActions : public TComponent
{
    KIV_CLASS(TTakenActions, TComponent)

public:
    static void describe(ClassBuilder<TTakenActions> &c)
    {
        c.method<&TTakenActions::ListExecute>(QStringLiteral("ListExecute"));
    }
    void ListExecute(TBasicAction *action, bool &handled)
    {
        names << action->Name();
        handled = true;
    }
    QStringList names;

protected:
    using TComponent::TComponent;
};

// The browser window over the fake application object and data-set factory, beside the main
// data module, with a presenter answering every question; the window goes before the module.
class BrowserWindowTest : public ShellTest
{
protected:
    BrowserWindowTest()
    {
        RootEnv()->setService<IrApp>(app.get());
        RootEnv()->setService<IrDataSets>(dataSets.get());
    }
    ~BrowserWindowTest() override
    {
        if (window.get())
            window->Free();
        mainModule.reset();
    }
    TBrowForm *open()
    {
        window = TBrowForm::Create(nullptr);
        return window.get();
    }

    OwnedPtr<TFakeApp> app {TFakeApp::Create(nullptr)};
    OwnedPtr<TFakeDataSets> dataSets {TFakeDataSets::Create(nullptr)};
    OwnedPtr<TMainDM> mainModule {TMainDM::Create(nullptr)};
    AnsweringPresenter presenter;
    ScopedMessagePresenter scopedPresenter {presenter};
    WeakRef<TBrowForm> window;
};

// An action as its form's text gives it.
struct ActionRow
{
    TAction *action;
    QString category;
    QString caption;
    QString hint;
    int image;
    TShortCut shortCut;
    bool enabled;
    bool visible;
};

// Every row's action as given, in the list.
inline void expectActions(const std::vector<ActionRow> &rows, TCustomActionList *list)
{
    for (const ActionRow &row : rows) {
        ASSERT_NE(row.action, nullptr);
        SCOPED_TRACE(qPrintable(row.action->Name()));
        EXPECT_EQ(row.action->Category(), row.category);
        EXPECT_EQ(row.action->Caption(), row.caption);
        EXPECT_EQ(row.action->Hint(), row.hint);
        EXPECT_EQ(row.action->ImageIndex(), row.image);
        EXPECT_EQ(row.action->ShortCut(), row.shortCut);
        EXPECT_EQ(row.action->Enabled(), row.enabled);
        EXPECT_EQ(row.action->Visible(), row.visible);
        EXPECT_EQ(row.action->ActionList(), list);
    }
}

} // namespace kiv::shelltest
