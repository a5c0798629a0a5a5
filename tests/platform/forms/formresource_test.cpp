/*
 * Checks how a form class is built from a text resource registered for it. `Create` reads the
 * resource, binds the published fields and then runs the create handler, while `CreateNew` skips
 * all of that. The fixture registers one good and one faulty resource for each test and removes
 * them afterwards. The probe log shows whether and when the handler ran.
 */
#include "platform/classes/findglobalcomponent.h"
#include "platform/forms/kernel/formresources.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tscreen.h"
#include "support/probeform.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;

// Its components come from ":/forms/resourceform.txt"; OnCreate logs whether its field is bound.
class TResourceForm : public TForm
{
    KIV_CLASS(TResourceForm, TForm)
public:
    // Publishes the handler and the field under the names by which the resource reader looks them
    // up.
    static void describe(ClassBuilder<TResourceForm> &c)
    {
        c.method<&TResourceForm::FormCreate>(u"FormCreate"_s);
        c.field(u"Button1"_s, &TResourceForm::Button1);
    }
    void FormCreate(TObject *)
    {
        // Logs "unbound" if the handler runs before the reader has set the field, so the text
        // proves the order of the two steps.
        probeLog().append(u"create "_s + (Button1 ? Button1->Name() : u"unbound"_s));
    }
    TButton *Button1 = nullptr;

protected:
    using TForm::TForm;
};

// Its resource names a property no class has.
class TBadResourceForm : public TForm
{
    KIV_CLASS(TBadResourceForm, TForm)
protected:
    using TForm::TForm;
};

namespace {

class FormResource : public ::testing::Test
{
protected:
    void SetUp() override
    {
        probeLog().clear();
        RegisterClasses<TResourceForm, TBadResourceForm>();
        RegisterFormResource(TResourceForm::classInfo(), u":/forms/resourceform.txt"_s);
        RegisterFormResource(TBadResourceForm::classInfo(), u":/forms/badresourceform.txt"_s);
    }
    void TearDown() override
    {
        UnregisterFormResource(TResourceForm::classInfo());
        UnregisterFormResource(TBadResourceForm::classInfo());
        // Carries out deletions still pending, so no widget of this test is counted in the next.
        flushDeletes();
    }
};

TEST_F(FormResource, creatingByClassReadsTheResourceBindsFieldsThenRunsOnCreate)
{
    OwnedPtr<TResourceForm> form(TResourceForm::Create(nullptr));
    EXPECT_EQ(probeLog(), QStringList {u"create Button1"_s});
    EXPECT_EQ(form->Caption(), u"Из"_s);
    ASSERT_NE(form->Button1, nullptr);
    EXPECT_EQ(form->Button1->Parent(), form.get());
    // Reading the resource sets up components only; neither the form nor its button has a window
    // handle yet.
    EXPECT_FALSE(form->HandleAllocated());
    EXPECT_FALSE(form->Button1->HandleAllocated());
    // Found by name as the first part of "Form.Component" paths.
    EXPECT_EQ(FindGlobalComponent(u"ResourceForm"_s), form.get());
    form.reset();
    EXPECT_EQ(FindGlobalComponent(u"ResourceForm"_s), nullptr);
}

TEST_F(FormResource, createNewReadsNothing)
{
    OwnedPtr<TResourceForm> form(TForm::CreateNew<TResourceForm>(nullptr));
    EXPECT_EQ(form->Button1, nullptr);
    EXPECT_EQ(form->ComponentCount(), 0);
    EXPECT_TRUE(probeLog().isEmpty());
}

TEST_F(FormResource, aBadResourceFailsWithItsLineAndFreesThePartlyBuiltForm)
{
    // Both counts are taken before the attempt, so the test depends only on what the failed
    // creation leaves behind.
    const int forms = Screen()->FormCount();
    const qsizetype widgets = QApplication::allWidgets().size();
    try {
        TBadResourceForm::Create(nullptr);
        FAIL() << "created from a bad resource";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(u"Colour"_s)) << e.message().toStdString();
        // The message has to give the line number along with the unknown property.
        EXPECT_TRUE(e.message().contains(u"4"_s)) << e.message().toStdString();
    }
    // Widgets queued for deletion would still be in the count without this.
    flushDeletes();
    EXPECT_EQ(Screen()->FormCount(), forms);
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
    EXPECT_EQ(FindGlobalComponent(u"ResourceForm"_s), nullptr);
}

} // namespace
} // namespace kiv
