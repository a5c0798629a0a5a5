/*
 * Checks the application object, its roots and their form packs over the real forms layer. The
 * fixture makes a main form first and then the application object; a test creates roots through
 * root(), which leaves their arguments pending just before the constructor runs. The tests then
 * follow three things: packs of one name sharing a list of forms, global names resolving to the
 * real objects once a root exists, and a second run of the same script bringing its existing
 * window forward.
 */
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/kernel/formsstartup.h"
#include "platform/forms/kernel/tapplication.h"
#include "script/app/getkivapp.h"
#include "script/app/pendingrootargs.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "script/args/tya.h"
#include "scriptformsfixture.h"
#include "support/probeform.h"

namespace kiv::tytest {
namespace {

// The application object over the real forms: a main form made as the program makes it.
class AppRootForms : public ScriptFormsTest
{
protected:
    void SetUp() override
    {
        ScriptFormsTest::SetUp();
        registerProbes();
        // CreateForm fills mainForm in, and being the first form made it becomes the application's
        // main form. The classes are registered before GetKIVApp is called.
        Application()->CreateForm(mainForm);
        RegisterKIVAppClasses();
        app = GetKIVApp();
    }
    void TearDown() override
    {
        // Goes in reverse of SetUp: the application object before its classes. The forms layer is
        // then shut down and started again, so that the next test does not inherit this main form,
        // and the deletes still waiting are carried out last.
        DoneKIVApp();
        UnregisterKIVAppClasses();
        ScriptFormsTest::TearDown();
        DoneFormsLayer();
        InitFormsLayer();
        flushDeletes();
    }
    // A root with the script identifier as its arguments give it.
    TKIVRoot *root(const QString &scriptId = QString())
    {
        // The arguments travel through this pending slot and not through Create, so the two calls
        // must stay together and in this order.
        SetPendingRootArgs(TYA::CreateArgs(
            nullptr, {nullptr, nullptr, u"список"_s, u"ObjTable"_s, scriptId, u""_s, u""_s}));
        return TKIVRoot::Create(app);
    }
    // The owner decides where the form is counted: one owned by a pack belongs to that pack's
    // list.
    static TProbeForm *form(TComponent *owner, const QString &name)
    {
        TProbeForm *made = TForm::CreateNew<TProbeForm>(owner);
        made->SetName(name);
        return made;
    }

    TProbeForm *mainForm = nullptr;
    TKIVApp *app = nullptr;
};

TEST_F(AppRootForms, PacksOfOneNameInARootShareTheFirstOnesForms)
{
    TKIVRoot *made = root();
    TKIVPack *first = TKIVPack::Create(made);
    first->SetName(u"Steps"_s);
    made->AddTracked(first);
    // A second text of the root made a pack of the same name inside one of its components.
    TComponent *other = TComponent::Create(made);
    TKIVPack *second = TKIVPack::Create(other);
    // Differs in case from "Steps" and sits under another component, yet the two packs must be
    // treated as one.
    second->SetName(u"steps"_s);
    TProbeForm *one = form(first, u"One"_s);
    TProbeForm *two = form(second, u"Two"_s);
    TProbeForm *three = form(second, u"Three"_s);
    TComponent::Create(second); // no form: not in the list
    // One from the first pack plus Two and Three from the second make 3. The second pack reports
    // none of its own, because the shared list is kept by the first.
    EXPECT_EQ(first->FormCount(), 3);
    EXPECT_EQ(first->FirstForm(), one);
    EXPECT_EQ(first->LastForm(), three);
    EXPECT_EQ(second->OwnerPack(), first);
    EXPECT_EQ(second->FormCount(), 0);
    // Freeing a form must take it out of the shared list: Three moves from index 2 to 1 although
    // it belongs to the other pack.
    two->Free();
    EXPECT_EQ(first->FormCount(), 2);
    EXPECT_EQ(first->IndexOfForm(three), 1);
    // An unnamed pack keeps its own.
    TKIVPack *unnamed = TKIVPack::Create(made);
    form(unnamed, u"Own"_s);
    EXPECT_EQ(unnamed->FormCount(), 1);
    EXPECT_EQ(first->FormCount(), 2);
}

TEST_F(AppRootForms, ApplicationAndMasterAreTheRealObjects)
{
    ASSERT_NE(Application()->MainForm(), nullptr);
    // The Application object already exists here, so the null shows that the name becomes known
    // through a root.
    EXPECT_EQ(ResolveGlobalName(u"APPLICATION"_s), nullptr); // no root yet
    TKIVRoot *made = root();
    // Spelled in another case than above; global names ignore case.
    EXPECT_EQ(ResolveGlobalName(u"Application"_s), Application());
    EXPECT_EQ(made->Master(), mainForm);
    EXPECT_EQ(ResolveGlobalName(u"MASTER"_s), mainForm);
}

TEST_F(AppRootForms, ReusingAWindowBringsItsPageToTheFront)
{
    TPageControl *pages = TPageControl::Create(mainForm);
    pages->SetParent(mainForm);
    TTabSheet *sheets[2] = {TTabSheet::Create(mainForm), TTabSheet::Create(mainForm)};
    for (TTabSheet *sheet : sheets)
        sheet->SetPageControl(pages);
    TKIVRoot *other = root(u"Другое!"_s);
    TKIVRoot *window = root(u"Окно!"_s);
    TProbeForm *otherChild = form(other, u"OtherChild"_s);
    otherChild->SetFormStyle(fsMDIChild);
    otherChild->SetParent(sheets[1]);
    // Made before Child, so code that simply took the window's first form would pick the wrong
    // one.
    TProbeForm *dialog = form(window, u"Dialog"_s); // no MDI child: not the one shown
    TProbeForm *child = form(window, u"Child"_s);
    child->SetFormStyle(fsMDIChild);
    child->SetParent(sheets[0]);
    // Puts the other window's page in front, so the switch back to sheets[0] can be seen.
    pages->SetActivePage(sheets[1]);
    Variant result;
    // The script identifier and the list name match those of window, so this must reuse that root:
    // the count stays at 2 instead of growing to 3.
    RunObjScript(result, nullptr, u"Окно!"_s, u"список"_s, nullptr);
    EXPECT_EQ(app->RootCount(), 2);
    EXPECT_EQ(pages->ActivePage(), sheets[0]);
    EXPECT_EQ(child->WindowState(), wsMaximized);
    EXPECT_TRUE(child->Visible());
    EXPECT_FALSE(dialog->Visible());
    // The other root's child must be left as it was; only the reused window is maximized.
    EXPECT_NE(otherChild->WindowState(), wsMaximized);
}

} // namespace
} // namespace kiv::tytest
