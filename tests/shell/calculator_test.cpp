/*
 * Checks how a variant is turned into display text, and how the calculator form evaluates
 * formulas, keeps its history and hands back a result. The form tests drive the controls directly:
 * text goes into the combo box, a carriage return goes to its key handler, and captions, button
 * states and the stored result are read back. Arguments and answers travel through one
 * pending-arguments slot outside the form, filled before the form is shown and read after it is
 * confirmed. Modal runs queue their clicks before the call that blocks.
 */
#include "controls/kivpanel.h"
#include "foundation/forms/kivlibforms.h"
#include "platform/classes/tstrings.h"
#include "platform/core/currency.h"
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/core/formatsettings.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/controls/tcustomcombobox.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/ui/messagebox.h"
#include "script/args/tya.h"
#include "script/args/tyrholders.h"
#include "script/compiler/tclscompiler.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/trootcls.h"
#include "shell/dialogs/kivcalcf.h"
#include "shell/modules/kivmdm.h"
#include "shelltesting.h"

#include <QTimer>

namespace kiv::calculator_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

TEST(VariantDisplayText, everyKindAsTheTableSays)
{
    // The expected texts depend on the decimal comma, the digit grouping and the date order, so
    // default-constructed settings are put in force before any row is formatted.
    ScopedFormatSettings pinned {TFormatSettings {}};
    // The grouping character is U+00A0; an ordinary space would look the same in a failure message
    // but compare unequal.
    const QString nbsp = QString(QChar(0x00A0));
    struct Row
    {
        const char *name;
        Variant value;
        QString display;
        QString plain; // "-" when the plain text stays as it was
    };
    // The number of decimals depends on the kind: 1234.5 shows three as a single and six as a
    // double. Currency shows two, so raw 12345678, which is 1234.5678, displays as 1 234,57 while
    // its plain text keeps all four and has no grouping. Kinds without a text of their own display
    // one space, not an empty string.
    const Row rows[] {
        {"small integer", Variant(short(-12)), u"-12"_s, u"-12"_s},
        {"integer", Variant(123456), u"123456"_s, u"123456"_s},
        {"int64", Variant(5000000000LL), u"5000000000"_s, u"5000000000"_s},
        {"single", Variant(1234.5F), u"1"_s + nbsp + u"234,500"_s, u"1234,5"_s},
        {"double", Variant(1234.5), u"1"_s + nbsp + u"234,500000"_s, u"1234,5"_s},
        {"currency", Variant(Currency::fromRaw(12345678)), u"1"_s + nbsp + u"234,57"_s,
            u"1234,5678"_s},
        {"date only", Variant::fromDateTime(EncodeDate(2024, 3, 5)), u"05.03.2024"_s, u"-"_s},
        {"date and time", Variant::fromDateTime(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0)),
            u"05.03.2024 14:07:09"_s, u"-"_s},
        {"time only", Variant::fromDateTime(EncodeTime(8, 30, 0, 0)), u"08:30:00"_s, u"-"_s},
        {"ole string", Variant::fromOleStr(u"abc"_s), u"'abc'"_s, u"-"_s},
        {"string", Variant(u"Текст"_s), u"'Текст'"_s, u"-"_s},
        {"error", Variant::fromError(5), u"(VError)"_s, u"-"_s},
        {"true", Variant(true), u"Да!"_s, u"-"_s},
        {"false", Variant(false), u"Нет!"_s, u"-"_s},
        // Only a kind of exactly $2000 reads "(VArray)"; arrays of a typed element are "other".
        {"array of integers", VarArrayCreate({0, 1}, varInteger), u" "_s, u"-"_s},
        {"array of variants", VarArrayOf({Variant(1)}), u" "_s, u"-"_s},
        {"empty", Variant(), u" "_s, u"-"_s},
        {"null", Variant::null(), u" "_s, u"-"_s},
        {"byte", Variant((unsigned char)(7)), u" "_s, u"-"_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Seeded anew for each row, so text left by the previous row cannot pass for something
        // this call wrote.
        QString plain = u"-"_s;
        EXPECT_EQ(VariantDisplayText(row.value, plain), row.display);
        EXPECT_EQ(plain, row.plain);
    }
}

// The calculator over the real formula calculation of the script engine.
class Calculator : public ShellTest
{
protected:
    // The declaration model and the compiler class are in place before the form is made, and the
    // destructor takes things down in the opposite order.
    Calculator()
    {
        InitDeclarationModel();
        SetCompilerClass(&TCodeCompiler::Create);
        form.reset(TCalculatorForm::Create(nullptr));
    }
    ~Calculator() override
    {
        // Reset by hand because a member is otherwise destroyed after the destructor body, when
        // the model and the compiler class would already be gone.
        form.reset();
        // The slot lives outside the fixture, so arguments left in it would reach the next test.
        DiscardPendingDialogArgs();
        SetCompilerClass(nullptr);
        DoneDeclarationModel();
    }

    // Runs the show handler without opening a window. The slot is filled first because the handler
    // picks its arguments up there; nullptr stands for opening without any.
    void show(TYA *args)
    {
        SetPendingDialogArgs(args);
        form->FormShow(form.get());
    }
    // Stands in for typing a formula and pressing Enter. Evaluation happens inside the handler
    // call, so an exception from a bad formula reaches the caller.
    void enter(const QString &text)
    {
        form->CalcComboBox->SetText(text);
        QChar key(u'\r');
        form->CalcComboBox->OnKeyPress(form->CalcComboBox, key);
    }
    // Counts exact matches instead of testing for presence, so a formula added twice shows up as
    // 2.
    int historyCount(const QString &text) const
    {
        int count = 0;
        TStrings *items = form->CalcComboBox->Items();
        for (int i = 0; i < items->Count(); ++i)
            count += items->Strings(i) == text ? 1 : 0;
        return count;
    }

    OwnedPtr<TCalculatorForm> form;
};

TEST_F(Calculator, formHasItsCaptionsPresetsAndLooks)
{
    EXPECT_EQ(form->Caption(), u"Калькулятор"_s);
    EXPECT_EQ(form->ClientHeight(), 135);
    EXPECT_EQ(form->ActiveControl(), form->CalcComboBox);
    ASSERT_NE(form->Panel2, nullptr);
    EXPECT_EQ(form->Panel2->Caption(), u"Формула:  "_s);
    EXPECT_EQ(form->Panel2->Width(), 80);
    EXPECT_EQ(form->Panel2->Alignment(), taRightJustify);
    EXPECT_EQ(form->ResultLabel->Caption(), u"Результат:  "_s);
    EXPECT_EQ(form->ResultValue->Caption(), u"Результат вычислений"_s);
    EXPECT_EQ(form->ResultLabel->Parent(), form->TopPanel);
    EXPECT_EQ(form->ResultValue->Parent(), form->TopPanel);
    const QStringList presets {u"roundsum2(25,0.01)"_s, u"IntToHex(JCls.JT.Version,8)"_s,
        u"IntToHex(JCls.JT.MajorVersion,4)"_s, u"JCls.JT.MinorVersion"_s, u"JCls.JT.MicroVersion"_s,
        u":VBScript: kivv.roundsum1(25.4542,0.01)"_s, u"LoadDataFromStend('','RecID=''1111''')"_s,
        u"DoXMLTransform(TestXML,TestXSL)"_s, u"KIVParams.Values['REG']"_s,
        u":JScript: kivv.KIVParams.Values('REG')"_s};
    TStrings *items = form->CalcComboBox->Items();
    // Fatal on a mismatch, because the loop below indexes the expected list by the combo box's own
    // count.
    ASSERT_EQ(items->Count(), presets.size());
    for (int i = 0; i < items->Count(); ++i)
        EXPECT_EQ(items->Strings(i), presets[i]);
}

TEST_F(Calculator, enterShowsTheResultAndOkNeedsArguments)
{
    show(nullptr);
    enter(u"2+2"_s);
    EXPECT_EQ(form->ResultValue->Caption(), u"4"_s);
    EXPECT_EQ(form->LastFormula(), u"2+2"_s);
    EXPECT_FALSE(form->OkBtn->Enabled()) << "opened without arguments";
    EXPECT_EQ(historyCount(u"2+2"_s), 1);
    enter(u"2+2"_s);
    EXPECT_EQ(historyCount(u"2+2"_s), 1) << "a formula in the history is not added twice";

    // OK needs both an argument list and a numeric result. A text argument is enough for the
    // first, and 2+2 then supplies the second.
    show(TYA::CreateArgs(nullptr, {u"x"_s}));
    enter(u"2+2"_s);
    EXPECT_TRUE(form->OkBtn->Enabled());
    enter(u"'текст'"_s);
    EXPECT_EQ(form->ResultValue->Caption(), u"'текст'"_s);
    EXPECT_FALSE(form->OkBtn->Enabled()) << "a text is no number";
    // The last formula evaluated before OK, giving 42. The edits below send no Enter, so 2*2
    // merely differs from it, and typing 2*21 back matches it again.
    enter(u"2*21"_s);
    // Editing the formula disables OK until it is the evaluated one again.
    form->CalcComboBox->SetText(u"2*2"_s);
    form->CalcComboBoxChange(form->CalcComboBox);
    EXPECT_FALSE(form->OkBtn->Enabled());
    form->CalcComboBox->SetText(u"2*21"_s);
    form->CalcComboBoxChange(form->CalcComboBox);
    EXPECT_TRUE(form->OkBtn->Enabled());

    form->OkBtnClick(form->OkBtn);
    TYA *result = PendingDialogArgs();
    ASSERT_NE(result, nullptr);
    // The answer holds the form, the button and, on top, the number. The count is checked fatally
    // because the entries are then indexed and cast unchecked.
    ASSERT_EQ(result->Count(), 3);
    EXPECT_EQ(static_cast<tyrObject *>(result->ValueAt(0))->Value(), form.get());
    EXPECT_EQ(static_cast<tyrObject *>(result->ValueAt(1))->Value(), form->OkBtn);
    EXPECT_EQ(result->Top()->AsVariant().toInt(), 42);
}

TEST_F(Calculator, failingFormulasKeepThePreviousResultAndTheHistory)
{
    show(TYA::CreateArgs(nullptr, {1}));
    enter(u"3*3"_s);
    ASSERT_EQ(form->ResultValue->Caption(), u"9"_s);
    // Taken after 3*3 has joined the list, so it covers the presets plus that formula.
    const int presets = form->CalcComboBox->Items()->Count();
    struct Row
    {
        QString text;
        QString error; // empty: nothing happens at all
    };
    // An error of "*" accepts any message. The second row names a language between two colons and
    // is refused by name; the third lacks the closing colon and passes without an exception or a
    // change.
    const Row rows[] {
        {u"2 +* ("_s, u"*"_s},
        {u":VBScript: kivv.roundsum1(25.4542,0.01)"_s, u"Язык сценариев недоступен: VBScript"_s},
        {u":VBScript kivv.roundsum1(1,2)"_s, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(qPrintable(row.text));
        if (row.error.isEmpty()) {
            enter(row.text);
        } else {
            try {
                enter(row.text);
                ADD_FAILURE() << "no error";
            } catch (const Exception &error) {
                if (row.error != u"*"_s) {
                    EXPECT_EQ(error.message(), row.error);
                }
            }
        }
        EXPECT_EQ(form->ResultValue->Caption(), u"9"_s);
        EXPECT_EQ(form->CalcResult().toInt(), 9);
        EXPECT_EQ(form->CalcComboBox->Items()->Count(), presets);
    }
}

TEST_F(Calculator, aNumberArgumentBecomesTheResultAndTheFormula)
{
    // The text is passed over and 12.5 is taken as the result, then written into the combo box
    // with a decimal comma.
    show(TYA::CreateArgs(nullptr, {u"поле"_s, 12.5}));
    EXPECT_EQ(form->CalcResult().toDouble(), 12.5);
    EXPECT_EQ(form->CalcComboBox->Text(), u"12,5"_s);
    EXPECT_EQ(form->LastFormula(), u"12,5"_s);
    EXPECT_EQ(form->PlainText(), u" "_s);
    // The same form is shown again, so the 12,5 expected below is left over from the first
    // showing.
    show(TYA::CreateArgs(nullptr, {u"только текст"_s}));
    EXPECT_EQ(form->CalcComboBox->Text(), u"12,5"_s) << "a text argument shows nothing";
}

TEST_F(Calculator, confirmedModallyItAnswersCancelledItLeavesNothing)
{
    // Ownership leaves the fixture for the two modal runs and returns through the reset at the
    // end, so the destructor still frees the form before the model.
    TCustomForm *kept = form.release();
    SetPendingDialogArgs(TYA::CreateArgs(nullptr, {1}));
    // ExecuteForm does not return until the dialog closes, so the input is queued beforehand and
    // runs once the modal event loop is turning.
    QTimer::singleShot(0, [kept] {
        auto *calc = static_cast<TCalculatorForm *>(kept);
        calc->CalcComboBox->SetText(u"2+2"_s);
        QChar key(u'\r');
        calc->CalcComboBox->OnKeyPress(calc->CalcComboBox, key);
        calc->OkBtn->Click();
    });
    EXPECT_EQ(ExecuteForm(TCalculatorForm::classInfo(), kept), mrOk);
    ASSERT_NE(PendingDialogArgs(), nullptr);
    EXPECT_EQ(PendingDialogArgs()->Top()->AsVariant().toInt(), 4);

    // Reading the slot does not empty it, so the first answer is still there when the second run
    // starts; cancelling must leave nullptr, not that old 4.
    QTimer::singleShot(0, [kept] { static_cast<TCalculatorForm *>(kept)->CancelBtn->Click(); });
    EXPECT_EQ(ExecuteForm(TCalculatorForm::classInfo(), kept), mrCancel);
    EXPECT_EQ(PendingDialogArgs(), nullptr);
    form.reset(static_cast<TCalculatorForm *>(kept));
}

TEST_F(Calculator, theMainModulesActionOpensItAfterDroppingWaitingArguments)
{
    OwnedPtr<TMainDM> module(TMainDM::Create(nullptr));
    SetPendingDialogArgs(TYA::CreateArgs(nullptr, {1}));
    // Looked at again after the module is destroyed, when a raw pointer could not tell whether the
    // form still exists.
    WeakRef<TCalculatorForm> shown;
    // Starts as true so that the check below fails if the callback never finds a form.
    bool hadArguments = true;
    QTimer::singleShot(0, [&shown, &hadArguments] {
        for (int i = 0; i < Screen()->FormCount(); ++i) {
            auto *calc = dynamic_cast<TCalculatorForm *>(Screen()->Forms(i));
            // The fixture's own form is on the screen's list too but is not shown; visibility
            // singles out the one the action opened.
            if (calc && calc->Visible())
                shown = calc;
        }
        if (TCalculatorForm *calc = shown.get()) {
            hadArguments = calc->Args()->Count() > 0;
            calc->CancelBtn->Click();
        }
    });
    module->CalcAction->Execute();
    ASSERT_NE(shown.get(), nullptr) << "shown modally";
    EXPECT_FALSE(hadArguments) << "the action drops what waited in the slot";
    EXPECT_EQ(PendingDialogArgs(), nullptr);
    // Made once and kept for the next call.
    TCalculatorForm *first = shown.get();
    QTimer::singleShot(0, [first] { first->CancelBtn->Click(); });
    module->CalcAction->Execute();
    // Hidden forms count as well: one from the fixture and one from the module give 2, and a form
    // built anew by the second Execute would make it 3.
    int made = 0;
    for (int i = 0; i < Screen()->FormCount(); ++i)
        made += Screen()->Forms(i)->InheritsFrom(TCalculatorForm::classInfo()) ? 1 : 0;
    EXPECT_EQ(made, 2) << "the fixture's and the module's one";
    EXPECT_NE(first, form.get());
    module.reset();
    // If the form outlives the module, it is freed here, before the fixture takes down the
    // compiler class and the model.
    if (TCalculatorForm *kept = shown.get())
        kept->Free();
}

} // namespace kiv::calculator_test
