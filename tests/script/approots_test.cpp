#include "appfixture.h"
#include "compprep_fixture.h"
#include "data/connections/appservermode.h"
#include "data/descriptors/tlistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "data/registry/tkiventrydesc.h"
#include "data/services/tkivaccessobjects.h"
#include "env/iapproots.h"
#include "env/scriptvalues.h"
#include "platform/classes/componentstreaming.h"
#include "platform/classes/findglobalcomponent.h"
#include "platform/classes/supports.h"
#include "platform/core/streamstring.h"
#include "script/app/getkivapp.h"
#include "script/app/pendingrootargs.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "script/app/tkivscript.h"
#include "script/args/tya.h"
#include "script/hosting/tscriptdataset.h"

namespace kiv::hostingtest {
namespace {

// What the fake forms hooks call an MDI child; the class name the client-form rule counts.
class TClientForm : public TComponent
{
    KIV_CLASS(TClientForm, TComponent)

protected:
    using TComponent::TComponent;
};

// A dialog: a modal form of the fake hooks.
class TRootTestDialog : public TComponent
{
    KIV_CLASS(TRootTestDialog, TComponent)

protected:
    using TComponent::TComponent;
};

// A runner that answers when its Answer is set, and records that it was asked.
class TRootTestRunner : public TComponent, public IrRunner
{
    KIV_CLASS(TRootTestRunner, TComponent)

public:
    static void describe(ClassBuilder<TRootTestRunner> &c) { c.implements<IrRunner>(); }
    static inline QStringList *asked = nullptr;
    Variant answer;

    void RunObjScript(
        Variant &result, TObject *, const QString &scriptId, const QString &, TField *) override
    {
        if (asked)
            asked->append(Name() + u":"_s + scriptId);
        if (!VarIsEmpty(answer))
            result = answer;
    }

protected:
    using TComponent::TComponent;
};

QStringList g_rootShown;
TComponent *g_mainForm = nullptr;
TComponent *g_application = nullptr;

// The application object with the script sources, a registry of two lists with entry keys, the
// compiler, and forms hooks that record what they are asked to show.
class Roots : public PreparationTest
{
protected:
    void SetUp() override
    {
        PreparationTest::SetUp();
        RegisterClass(TClientForm::classInfo());
        RegisterClass(TRootTestDialog::classInfo());
        RegisterClass(TRootTestRunner::classInfo());
        g_rootShown.clear();
        g_mainForm = TScriptTestBox::Create(owner());
        g_mainForm->SetName(u"MainForm"_s);
        g_application = TScriptTestBox::Create(owner());
        g_application->SetName(u"TheApplication"_s);
        ScriptFormsHooks hooks;
        hooks.formKind = [](TComponent *component) {
            if (dynamic_cast<TClientForm *>(component))
                return ScriptFormKind::MdiChild;
            return dynamic_cast<TRootTestDialog *>(component) ? ScriptFormKind::Modal
                                                              : ScriptFormKind::NoForm;
        };
        hooks.showModal = [](TComponent *form) { g_rootShown << u"modal "_s + form->Name(); };
        hooks.showMaximized
            = [](TComponent *form) { g_rootShown << u"maximized "_s + form->Name(); };
        hooks.mainForm = [] { return g_mainForm; };
        hooks.application = [] { return g_application; };
        SetScriptFormsHooks(hooks);
        registry = DescLists();
        registry->AddListDesc(u"контрагенты"_s)->EntryDesc()->SetKey(u"Карточка;Запасная"_s);
        registry->AddListDesc(u"товары"_s);
        app = GetKIVApp();
    }
    void TearDown() override
    {
        DoneKIVApp();
        TRootTestRunner::asked = nullptr;
        UnRegisterClass(TRootTestRunner::classInfo());
        UnRegisterClass(TRootTestDialog::classInfo());
        UnRegisterClass(TClientForm::classInfo());
        PreparationTest::TearDown();
    }
    void addSource(std::vector<std::pair<QString, QString>> rows)
    {
        app->AddScriptDataSet(TScriptDataSet::Create(scriptTable(owner(), std::move(rows))));
    }
    TKIVRoot *open(const QString &scripts, const QString &lists, TObject *sender = nullptr,
        TObject *field = nullptr)
    {
        Variant result;
        app->OpenRoot(result, sender, scripts, lists, field);
        return dynamic_cast<TKIVRoot *>(VariantToObject(result));
    }
    QStringList rootNames() const
    {
        QStringList names;
        for (int i = 0; i < app->RootCount(); ++i)
            names << app->Root(i)->Name();
        return names;
    }
    static QStringList ownedNames(TComponent *component)
    {
        QStringList names;
        for (int i = 0; i < component->ComponentCount(); ++i)
            names << component->Components(i)->Name();
        return names;
    }

    TKIVDescList *registry = nullptr;
    TKIVApp *app = nullptr;
};

TEST_F(Roots, GetKIVAppFillsTheSlotAndAdoptsTheRegistry)
{
    EXPECT_EQ(app->Name(), u"KIVApp"_s);
    EXPECT_EQ(GetKIVApp(), app);
    EXPECT_EQ(RootService<IrApp>(), static_cast<IrApp *>(app));
    EXPECT_EQ(registry->Owner(), app);
    EXPECT_EQ(Supports<IRootApp>(app)->GetAccessObjects(),
        static_cast<IAccessObjects *>(app->AccessObjects()));
    EXPECT_NE(app->AccessObjects(), nullptr);
    DoneKIVApp();
    EXPECT_EQ(KIVAppIfAny(), nullptr);
    EXPECT_EQ(RootService<IrApp>(), nullptr);
    // The registry went with its owner.
    EXPECT_EQ(RootService<IrLists>(), nullptr);
    app = GetKIVApp();
    EXPECT_NE(app, nullptr);
}

} // namespace
} // namespace kiv::hostingtest
