/*
 * Checks how the shell's base form hands its services to the controls, with the control classes
 * registered and without them. Once they are registered, the form's selection object carries the
 * form's own actions, references attached to a component owned by the form lead back to it, and a
 * panel that hosts a client window enters the form's panel list. Registration is global state, so
 * it is undone after the form has gone.
 */
#include "controls/controlsstartup.h"
#include "controls/kivActnCtrls.h"
#include "controls/kivpanel.h"
#include "controls/xkivformrefs.h"
#include "foundation/kivsys.h"
#include "platform/forms/actions/tcustomaction.h"
#include "shell/windows/kivbasef.h"
#include "shelltesting.h"

#include <gtest/gtest.h>

namespace kiv::formrefs_test {
using namespace Qt::StringLiterals;
using shelltest::ShellTest;

// The shell's base form with the references the controls' start-up makes.
class BaseFormRefs : public ShellTest
{ };

TEST_F(BaseFormRefs, AFramesReferencesAndPanelsFindTheFormsServices)
{
    // Without this call Selection() and PanelList() are null, as the next test shows.
    RegisterControlsClasses();
    {
        OwnedPtr<TBaseForm> form(TBaseForm::Create(nullptr));
        auto *refs = dynamic_cast<TXKIVFormRefs *>(form->Selection());
        ASSERT_NE(refs, nullptr);
        EXPECT_EQ(refs->SelectAction(), form->SelectAction);
        EXPECT_EQ(refs->SearchAction(), form->SearchAction);
        EXPECT_EQ(refs->CopyRecAction(), form->CopyRecAction);

        TComponent *frame = TComponent::Create(form.get());
        OwnedPtr<TXKIVFrameRefs> frameRefs(TXKIVFrameRefs::Create());
        frameRefs->Attach(frame);
        EXPECT_EQ(frameRefs->Selection(), form->Selection());
        EXPECT_EQ(frameRefs->HostForm(), form.get());

        // The interface is asked for by its GUID text alone, and the answer must be the same list
        // that PanelList() gives.
        const InterfaceId byGuid {"{EA831780-7433-4F80-B7F6-C330CBAC4E8E}", nullptr};
        void *found = nullptr;
        ASSERT_TRUE(QueryObjectInterface(form.get(), byGuid, &found));
        EXPECT_EQ(found, form->PanelList());
        TKIVPanel *panel = TKIVPanel::Create(form.get());
        panel->HostClientWindow(TKIVxForm::Create(form.get()));
        EXPECT_EQ(form->PanelList()->Count(), 1);
        EXPECT_EQ(form->PanelList()->Items(0), panel);
        // frameRefs outlives the form here, so it has to drop its pointer when the form goes.
        form.reset();
        EXPECT_EQ(frameRefs->Selection(), nullptr) << "the form went first";
    }
    UnregisterControlsClasses();
}

TEST_F(BaseFormRefs, ABaseFormWithoutTheControlsOpensAndCloses)
{
    OwnedPtr<TBaseForm> form(TBaseForm::Create(nullptr));
    EXPECT_EQ(form->Selection(), nullptr);
    EXPECT_EQ(form->PanelList(), nullptr);
    IKIVPanelList *list = nullptr;
    EXPECT_FALSE(QueryObjectInterface(form.get(), list));
    form->Show();
    form->FormShow(form.get());
    form->SearchAction->Execute();
    form->Close();
}

} // namespace kiv::formrefs_test
