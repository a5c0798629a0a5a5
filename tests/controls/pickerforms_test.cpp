/*
 * Puts probe forms into the picker slots and checks how long the form behind each slot lives. A
 * test sets a form class for a slot and executes the slot; the form made from that class notes
 * itself on creation and closes its modal showing at once with the preset answer. The notes are
 * static members of the probe class, shared by the tests, so TearDown has to empty the slots, free
 * the surviving forms and reset the notes. The calculator and the calendar keep their form between
 * calls, while the search form is gone after each showing.
 */
#include "controls/pickerforms.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/weakref.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/messagebox.h"

#include <QList>

#include <gtest/gtest.h>

namespace kiv {
namespace {

// Ends its modal showing at once with the answer set, counting the forms made and shown.
class TPickerProbeForm : public TForm
{
    KIV_CLASS(TPickerProbeForm, TForm)
public:
    // Static because the forms are made from the class by the code under test, so a test has no
    // instance to prepare beforehand.
    static inline int answer = mrOk;
    // Plain pointers for comparing and counting; a form listed here may already be freed, so they
    // must not be followed.
    static inline QList<TCustomForm *> shown;
    // Weak references turn null when their form is freed, which lets alive() count the survivors.
    static inline QList<WeakRef<TCustomForm>> made;

protected:
    using TForm::TForm;
    void DoCreate() override
    {
        TForm::DoCreate();
        made << WeakRef<TCustomForm>(this);
    }
    void DoShow() override
    {
        TForm::DoShow();
        // A form shown without a modal loop has nothing to end and is not counted.
        if (!Modal())
            return;
        shown << this;
        // Set while the form is being shown, the result ends the modal loop without any user input
        // and comes back as the result of the execution.
        SetModalResult(answer);
    }
};

class TOtherPickerForm : public TPickerProbeForm
{
    KIV_CLASS(TOtherPickerForm, TPickerProbeForm)
protected:
    using TPickerProbeForm::TPickerProbeForm;
};

class PickerForms : public ::testing::Test
{
protected:
    void SetUp() override { RegisterClasses<TPickerProbeForm, TOtherPickerForm>(); }
    void TearDown() override
    {
        // The slots are emptied before the forms are freed, so none of them still names a probe
        // class afterwards. One test also calls this between its rounds.
        for (PickerForm picker : {PickerForm::Calculator, PickerForm::Calendar, PickerForm::Search})
            SetPickerFormClass(picker, nullptr);
        for (const WeakRef<TCustomForm> &form : TPickerProbeForm::made)
            if (TCustomForm *alive = form.get())
                alive->Free();
        TPickerProbeForm::made.clear();
        TPickerProbeForm::shown.clear();
        TPickerProbeForm::answer = mrOk;
    }
    static int alive()
    {
        int count = 0;
        for (const WeakRef<TCustomForm> &form : TPickerProbeForm::made)
            count += form ? 1 : 0;
        return count;
    }
};

TEST_F(PickerForms, AnEmptySlotShowsNothing)
{
    for (PickerForm picker : {PickerForm::Calculator, PickerForm::Calendar, PickerForm::Search}) {
        EXPECT_EQ(PickerFormClass(picker), nullptr);
        EXPECT_EQ(ExecutePickerForm(picker), mrNone);
        EXPECT_EQ(PickerFormInstance(picker), nullptr);
    }
    EXPECT_TRUE(TPickerProbeForm::made.isEmpty());
}

TEST_F(PickerForms, TheCalculatorAndTheCalendarAreMadeOnceAndKept)
{
    for (PickerForm picker : {PickerForm::Calculator, PickerForm::Calendar}) {
        SCOPED_TRACE(picker == PickerForm::Calculator ? "calculator" : "calendar");
        // Starts the round afresh: the calendar's round needs an empty made list and the answer
        // back at mrOk.
        TearDown();
        SetPickerFormClass(picker, TPickerProbeForm::classInfo());
        EXPECT_EQ(PickerFormClass(picker), TPickerProbeForm::classInfo());
        EXPECT_EQ(ExecutePickerForm(picker), mrOk);
        ASSERT_EQ(TPickerProbeForm::made.size(), 1);
        TCustomForm *first = TPickerProbeForm::made[0].get();
        EXPECT_EQ(PickerFormInstance(picker), first);
        TPickerProbeForm::answer = mrCancel;
        EXPECT_EQ(ExecutePickerForm(picker), mrCancel);
        // The same form twice: the second call showed the kept one, and the new answer came from
        // that second showing.
        EXPECT_EQ(TPickerProbeForm::shown, QList<TCustomForm *>({first, first}));
        EXPECT_EQ(TPickerProbeForm::made.size(), 1);

        // A freed form is forgotten; the next call makes another.
        first->Free();
        EXPECT_EQ(PickerFormInstance(picker), nullptr);
        EXPECT_EQ(ExecutePickerForm(picker), mrCancel);
        ASSERT_EQ(TPickerProbeForm::made.size(), 2);
        EXPECT_EQ(PickerFormInstance(picker), TPickerProbeForm::made[1].get());

        // Another class forgets the form of the former one and makes its own.
        SetPickerFormClass(picker, TOtherPickerForm::classInfo());
        EXPECT_EQ(PickerFormInstance(picker), nullptr);
        EXPECT_EQ(ExecutePickerForm(picker), mrCancel);
        ASSERT_EQ(TPickerProbeForm::made.size(), 3);
        EXPECT_TRUE(TPickerProbeForm::made[2]->InheritsFrom(TOtherPickerForm::classInfo()));
        // Three were made: the first was freed above, the second was forgotten by its slot but not
        // freed, and the third is the current one.
        EXPECT_EQ(alive(), 2);
    }
}

TEST_F(PickerForms, TheSearchDialogIsFreedAfterEachShowing)
{
    SetPickerFormClass(PickerForm::Search, TPickerProbeForm::classInfo());
    EXPECT_EQ(ExecutePickerForm(PickerForm::Search), mrOk);
    EXPECT_EQ(ExecutePickerForm(PickerForm::Search), mrOk);
    EXPECT_EQ(TPickerProbeForm::shown.size(), 2);
    EXPECT_EQ(TPickerProbeForm::made.size(), 2);
    // Two calls made two forms, and neither outlived its showing.
    EXPECT_EQ(alive(), 0);
    EXPECT_EQ(PickerFormInstance(PickerForm::Search), nullptr);
}

TEST_F(PickerForms, TheSlotsAreApart)
{
    SetPickerFormClass(PickerForm::Calculator, TPickerProbeForm::classInfo());
    SetPickerFormClass(PickerForm::Calendar, TOtherPickerForm::classInfo());
    // The order of these two calls fixes the indexes below: made[0] is the calculator's form and
    // made[1] the calendar's.
    ExecutePickerForm(PickerForm::Calculator);
    ExecutePickerForm(PickerForm::Calendar);
    ASSERT_EQ(TPickerProbeForm::made.size(), 2);
    EXPECT_EQ(PickerFormInstance(PickerForm::Calculator), TPickerProbeForm::made[0].get());
    EXPECT_EQ(PickerFormInstance(PickerForm::Calendar), TPickerProbeForm::made[1].get());
    EXPECT_EQ(PickerFormInstance(PickerForm::Search), nullptr);
    EXPECT_EQ(PickerFormClass(PickerForm::Search), nullptr);
}

} // namespace
} // namespace kiv
