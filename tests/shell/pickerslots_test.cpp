/*
 * Runs the modal calculator and calendar through ExecutePickerForm, passing the arguments in and
 * the answer out through the shared pending dialog arguments. As the call blocks until the dialog
 * closes, each test first queues a zero-delay timer, which fires inside the modal loop, finds the
 * open form through PickerFormInstance, enters a value and clicks a button. The fixture provides
 * the declaration model, the compiler class and a fake data set service, and clears the shared
 * state afterwards.
 */
#include "controls/kivpanel.h"
#include "controls/pickerforms.h"
#include "data/datasets/kivdshelpers.h"
#include "foundation/kivlib.h"
#include "platform/core/datetime.h"
#include "platform/forms/controls/tcalendar.h"
#include "platform/forms/controls/tcustomcombobox.h"
#include "platform/ui/messagebox.h"
#include "script/args/tya.h"
#include "script/args/tyrholders.h"
#include "script/compiler/tclscompiler.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/trootcls.h"
#include "shell/dialogs/kivcalcf.h"
#include "shell/dialogs/kivdatef.h"
#include "shell/dialogs/kivsearchf.h"
#include "shelltesting.h"

#include <QTimer>

namespace kiv::pickerslots_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// The calculator and the calendar opened through the picker slots as a grid's select action
// opens them: the arguments are (references, grid, the field's value), the calendar's with a
// trailing integer 1; the answer's top is the value to write back.
class PickerSlots : public ShellTest
{
protected:
    PickerSlots()
    {
        InitDeclarationModel();
        SetCompilerClass(&TCodeCompiler::Create);
        RootEnv()->setService<IrDataSets>(dataSets.get());
        dataSets->prepare = [](TRecordingProcDataSet *dataSet) {
            dataSet->columns = {{u"SPDATE"_s, ftDateTime}};
            dataSet->rows = {{Variant::null()}};
        };
    }
    // The picker forms outlive their modal runs, so they are freed here, before the model and
    // compiler class go; otherwise the next test would meet a form already used. The service
    // pointer is cleared while dataSets, a member destroyed after this body, still exists.
    ~PickerSlots() override
    {
        for (PickerForm picker : {PickerForm::Calculator, PickerForm::Calendar})
            if (TCustomForm *form = PickerFormInstance(picker))
                form->Free();
        DiscardPendingDialogArgs();
        SetWorkDate(0);
        RootEnv()->setService<IrDataSets>(nullptr);
        SetCompilerClass(nullptr);
        DoneDeclarationModel();
    }

    // The grid-side arguments: two objects standing for the references and the grid, then the
    // field's value (a float holder) and, for the calendar, an integer holder.
    static TYA *gridArgs(double value, bool calendar = false)
    {
        // Typed as an object pointer so that the first two arguments are passed as objects, though
        // null ones.
        TObject *const none = nullptr;
        return calendar ? TYA::CreateArgs(nullptr, {none, none, value, 1})
                        : TYA::CreateArgs(nullptr, {none, none, value});
    }

    OwnedPtr<TFakeDataSets> dataSets {TFakeDataSets::Create(nullptr)};
};

TEST_F(PickerSlots, TheShellFillsTheSlotsWhileItsClassesAreRegistered)
{
    EXPECT_EQ(PickerFormClass(PickerForm::Calculator), TCalculatorForm::classInfo());
    EXPECT_EQ(PickerFormClass(PickerForm::Calendar), TCalendarForm::classInfo());
    EXPECT_EQ(PickerFormClass(PickerForm::Search), TSearchForm::classInfo());
    // The slots are shared by the whole process, so the classes must be registered again at the
    // end. The checks between are EXPECTs, which don't leave the test early and skip that.
    UnregisterShellClasses();
    EXPECT_EQ(PickerFormClass(PickerForm::Calculator), nullptr);
    EXPECT_EQ(PickerFormClass(PickerForm::Calendar), nullptr);
    EXPECT_EQ(PickerFormClass(PickerForm::Search), nullptr);
    RegisterShellClasses();
}

TEST_F(PickerSlots, TheCalculatorAnswersTheFieldsNewValueAndIsKept)
{
    SetPendingDialogArgs(gridArgs(12.5));
    QString shownFirst;
    QTimer::singleShot(0, [&shownFirst] {
        auto *calc = static_cast<TCalculatorForm *>(PickerFormInstance(PickerForm::Calculator));
        shownFirst = calc->CalcComboBox->Text();
        calc->CalcComboBox->SetText(u"2*21"_s);
        // The key goes straight to the box's handler, as Return typed after the formula, before OK
        // closes the dialog; 2*21 comes back as 42.
        QChar key(u'\r');
        calc->CalcComboBox->OnKeyPress(calc->CalcComboBox, key);
        calc->OkBtn->Click();
    });
    EXPECT_EQ(ExecutePickerForm(PickerForm::Calculator), mrOk);
    EXPECT_EQ(shownFirst, u"12,5"_s) << "the field's value offered as the formula";
    ASSERT_NE(PendingDialogArgs(), nullptr);
    EXPECT_EQ(PendingDialogArgs()->Top()->AsVariant().toInt(), 42);
    TCustomForm *kept = PickerFormInstance(PickerForm::Calculator);
    ASSERT_NE(kept, nullptr);

    // Cancelled, the same form leaves no answer.
    SetPendingDialogArgs(gridArgs(1.0));
    QTimer::singleShot(0, [] {
        static_cast<TCalculatorForm *>(PickerFormInstance(PickerForm::Calculator))
            ->CancelBtn->Click();
    });
    EXPECT_EQ(ExecutePickerForm(PickerForm::Calculator), mrCancel);
    // After Cancel the arguments passed in are gone too, so a null here tells a cancelled run from
    // an answered one.
    EXPECT_EQ(PendingDialogArgs(), nullptr);
    EXPECT_EQ(PickerFormInstance(PickerForm::Calculator), kept);
}

TEST_F(PickerSlots, TheCalendarOpensOnTheFieldsDateAndAnswersTheDayChosen)
{
    const TDateTime march5 = EncodeDate(2024, 3, 5);
    const TDateTime chosen = EncodeDate(2024, 4, 1);
    // A date counts whole days and its fraction is the time, so adding 0.5 means noon on 5 March.
    // The calendar must show the bare date, and the answer is 1 April with no half day carried
    // over.
    SetPendingDialogArgs(gridArgs(double(march5) + 0.5, true));
    TDateTime shown = 0;
    QTimer::singleShot(0, [&shown, chosen] {
        auto *calendar = static_cast<TCalendarForm *>(PickerFormInstance(PickerForm::Calendar));
        shown = calendar->MonthCalendar->Date();
        calendar->MonthCalendar->SetDate(chosen);
        calendar->OkBtn->Click();
    });
    EXPECT_EQ(ExecutePickerForm(PickerForm::Calendar), mrOk);
    EXPECT_EQ(shown, march5);
    ASSERT_NE(PendingDialogArgs(), nullptr);
    EXPECT_EQ(PendingDialogArgs()->Top()->AsFloat(), chosen);
    EXPECT_FALSE(HasWorkDate()) << "a grid's calendar is no working-date dialog";
}

} // namespace kiv::pickerslots_test
