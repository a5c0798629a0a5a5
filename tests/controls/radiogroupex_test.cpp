// The report dialogs' radio group: what it publishes and how its buttons are reached.
#include "controls/controlsstartup.h"
#include "controls/radiogroupex.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/tstrings.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/kernel/tcustomform.h"

#include <gtest/gtest.h>

namespace kiv::radiogroupex_test {
using namespace Qt::StringLiterals;

class RadioGroupEx : public testing::Test
{
protected:
    // Registering puts the classes where GetClass finds them by name; TearDown takes them out
    // again, so that no test depends on an earlier one.
    void SetUp() override { RegisterControlsClasses(); }
    void TearDown() override { UnregisterControlsClasses(); }
};

// The members the class library's radio group publishes that this layer has (it has no docking
// and no right-to-left reading).
TEST_F(RadioGroupEx, publishesTheRadioGroupsMembersAndNothingOfItsOwn)
{
    const ClassInfo *cls = GetClass(u"TRadioGroupEx"_s);
    ASSERT_EQ(cls, TRadioGroupEx::classInfo()) << "registered for form texts";
    for (const QString &name : {u"Align"_s, u"Anchors"_s, u"Caption"_s, u"Color"_s, u"Columns"_s,
             u"Constraints"_s, u"DragMode"_s, u"Enabled"_s, u"Font"_s, u"ItemIndex"_s, u"Items"_s,
             u"ParentColor"_s, u"ParentFont"_s, u"ParentShowHint"_s, u"PopupMenu"_s, u"ShowHint"_s,
             u"TabOrder"_s, u"TabStop"_s, u"Visible"_s, u"OnClick"_s, u"OnDblClick"_s,
             u"OnDragDrop"_s, u"OnDragOver"_s, u"OnEndDrag"_s, u"OnEnter"_s, u"OnExit"_s,
             u"OnMouseDown"_s, u"OnMouseMove"_s, u"OnMouseUp"_s, u"OnStartDrag"_s})
        EXPECT_NE(cls->findProperty(name), nullptr) << name.toStdString();
    // The lookups above also find inherited properties. This loop adds that none is declared by
    // the class itself, so whatever it publishes comes from its base classes.
    for (const PropInfo *prop : cls->properties())
        EXPECT_NE(prop->declaringClass(), cls) << prop->name().toStdString();
}

TEST_F(RadioGroupEx, theButtonOfAlternativeIIsTheGroupsIthChild)
{
    OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
    TRadioGroupEx *group = TRadioGroupEx::Create(form.get());
    group->SetParent(form.get());
    group->Items()->Add(u"Первый"_s);
    group->Items()->Add(u"Второй"_s);
    group->Items()->Add(u"Третий"_s);
    // The index counts from 0, so 1 picks the second alternative, whose button is expected to be
    // checked below.
    group->SetItemIndex(1);
    // Asserted first because the loop indexes the children. Three items give exactly three child
    // controls, with nothing else among them to shift the numbering.
    ASSERT_EQ(group->ControlCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(group->Controls(i), group->Buttons(i));
        EXPECT_EQ(group->Buttons(i)->Caption(), group->Items()->Strings(i));
    }
    EXPECT_TRUE(group->Buttons(1)->Checked());
    // Disabled through the child list and read back through Buttons: both lead to the same object,
    // so a single alternative can be switched off by its child index.
    group->Controls(2)->SetEnabled(false);
    EXPECT_FALSE(group->Buttons(2)->Enabled());
}

} // namespace kiv::radiogroupex_test
