/*
 * Runs the widget start-up steps as a whole and checks what is available while they are started
 * and what is gone after they stop. Class lookup by name, the list of access container classes and
 * the access control hook are each examined in both states. The forms layer is shut down first and
 * brought back at the end, because the steps start a forms layer of their own.
 */
#include "app/forms/widgetstartup.h"
#include "app/tstartup.h"
#include "data/services/tkivaccessobjects.h"
#include "platform/classes/classregistry.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/kernel/formsstartup.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"
#include "reports/forms/kivjobfr.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace kiv::widgetstartup_test {
using namespace Qt::StringLiterals;

// Searches by address, so only the exact class counts and a descendant of a listed class does not.
// The list is fetched on each call, which lets the same helper serve before and after the stop.
bool isContainer(const ClassInfo *cls)
{
    const auto &classes = AccessContainerClasses();
    return std::find(classes.begin(), classes.end(), cls) != classes.end();
}

// The widget steps run after the forms layer of the test main was shut down, and bring it back.
TEST(WidgetStartup, accessRightsReachFormsOnlyWhileTheStepIsStarted)
{
    DoneFormsLayer();
    {
        // The inner block ends the life of the startup object before the forms layer is
        // initialised again below.
        TStartup startup;
        AddWidgetStartupSteps(startup);
        // Compares the full list, so a step that is added, renamed or moved has to be entered here
        // at its place in the order.
        EXPECT_EQ(startup.stepNames(),
            (QStringList {u"forms"_s, u"data-aware controls"_s, u"grids"_s, u"data forms"_s,
                u"script forms"_s, u"access"_s, u"controls"_s, u"report window"_s,
                u"report progress"_s, u"report dialogs"_s, u"job frame"_s,
                u"control script classes"_s}));
        startup.start();
        // Stops here without an application, since the form created further down needs the started
        // layer.
        ASSERT_NE(Application(), nullptr);
        EXPECT_TRUE(isContainer(TForm::classInfo()));
        EXPECT_TRUE(isContainer(TTabSheet::classInfo()));
        EXPECT_NE(GetClass(u"TStringGrid"_s), nullptr) << "stored forms with grids read";
        EXPECT_NE(GetClass(u"TDBGrid"_s), nullptr) << "stored forms with data grids read";
        EXPECT_NE(GetClass(u"TKIVMenuItem"_s), nullptr) << "stored menus with script items read";
        EXPECT_NE(GetClass(u"TKIVDataSource"_s), nullptr) << "stored forms with data sources read";
        EXPECT_NE(GetClass(u"TDBLookupComboBox"_s), nullptr) << "data-aware controls read";
        EXPECT_NE(GetClass(u"tyDS"_s), nullptr) << "stored forms with data-set steps read";
        EXPECT_EQ(GetClass(u"TJobFrame"_s), TJobFrame::classInfo()) << "job panels read";

        const OwnedPtr<TKIVAccessObjects> registry(TKIVAccessObjects::Create());
        // Form ID 0, kind 1, not allowed. The plain form and panel below are matched by the zeros
        // for form and control code, so the question with kind 1 is denied.
        registry->AddRecord(std::make_unique<TKIVAccessObject>(
            TKIVAccessObject {0, 1, false, 1, 0, 0, u"Печать"_s}));
        OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
        form->SetCaption(u"&Документы"_s);
        TPanel *panel = TPanel::Create(form.get());
        panel->SetParent(form.get());
        EXPECT_FALSE(registry->IsAllowed(panel, u"Печать"_s, 1));
        // The form is the container above the panel, and its caption comes back without the
        // ampersand that marks the shortcut letter.
        EXPECT_EQ(AccessControlHook().parentCaptionOf(panel), u"Документы"_s);

        // From here on each earlier check is repeated with the opposite result. The form and the
        // registry stay alive across the stop, so the last question can be asked again.
        startup.stop();
        EXPECT_EQ(Application(), nullptr);
        EXPECT_FALSE(isContainer(TForm::classInfo()));
        EXPECT_FALSE(isContainer(TTabSheet::classInfo()));
        EXPECT_EQ(GetClass(u"TStringGrid"_s), nullptr);
        EXPECT_EQ(GetClass(u"TDBGrid"_s), nullptr);
        EXPECT_EQ(GetClass(u"TKIVMenuItem"_s), nullptr);
        EXPECT_EQ(GetClass(u"TKIVDataSource"_s), nullptr);
        EXPECT_EQ(GetClass(u"TDBLookupComboBox"_s), nullptr);
        EXPECT_EQ(GetClass(u"tyDS"_s), nullptr);
        EXPECT_EQ(GetClass(u"TJobFrame"_s), nullptr);
        // The denying record is still in the registry; the answer changes only because the panel's
        // form can no longer be found, and no form means no matching record.
        EXPECT_TRUE(registry->IsAllowed(panel, u"Печать"_s, 1)) << "no hook: no form";
        // Released before the forms layer returns. The form owns the panel, so that pointer is
        // invalid afterwards.
        form.reset();
    }
    InitFormsLayer();
}

} // namespace kiv::widgetstartup_test
