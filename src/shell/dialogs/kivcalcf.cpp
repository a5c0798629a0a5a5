/*
 * Turns a typed formula, or a value passed as an argument, into a kept result and a text for
 * display. Enter in the combo box sends the text to the registered script evaluator when it begins
 * with a colon and otherwise to the root object's CalcFormula. Both routes end in ShowResult, as
 * does a usable argument found by FormShow. ShowResult keeps the value and the formula it came
 * from: the change handler compares that formula with the box, and OkBtnClick hands over the kept
 * value without evaluating again.
 */
#include "shell/dialogs/kivcalcf.h"

#include "controls/kivpanel.h"
#include "platform/classes/tstrings.h"
#include "platform/core/currency.h"
#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/core/floattext.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/controls/tcustomcombobox.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "script/args/tya.h"
#include "script/args/tyrholders.h"
#include "script/declarations/trootcls.h"
#include "shell/shellmessages.h"

#include <cmath>

namespace kiv {

using namespace Qt::StringLiterals;

namespace kivcalcf {

std::shared_ptr<IExternalScriptEvaluator> &evaluator()
{
    // Built at the first call, so a registration made during static initialisation already finds
    // the slot.
    static std::shared_ptr<IExternalScriptEvaluator> slot;
    return slot;
}

QString dateText(TDateTime value)
{
    // The whole part counts days and the fraction is the time of day: 0.25 shows 06:00:00 alone,
    // 2.0 a date alone, and 2.25 both.
    const double day = std::trunc(value);
    const double time = value - day;
    if (day == 0)
        return FormatDateTime(u"hh:nn:ss"_s, value);
    return FormatDateTime(time == 0 ? u"dd.mm.yyyy"_s : u"dd.mm.yyyy hh:nn:ss"_s, value);
}

bool isNumberKind(const Variant &value)
{
    const TVarType kind = value.type();
    // Relies on the numeric order of the type codes; varDate, the code after varCurrency, falls
    // outside.
    return kind >= varSmallint && kind <= varCurrency;
}

} // namespace kivcalcf

QString VariantDisplayText(const Variant &value, QString &plainText)
{
    switch (value.type()) {
    case varSmallint:
    case varInteger:
    case varInt64:
        plainText = QString::number(value.toInt64());
        return plainText;
    case varSingle:
        // The plain text has no thousands separators, so it can go back into the box as a formula;
        // the returned text is grouped and has fixed decimals.
        plainText = FloatToStr(value.toDouble());
        return FormatFloat(u",0.000"_s, value.toDouble());
    case varDouble:
        plainText = FloatToStr(value.toDouble());
        return FormatFloat(u",0.000000"_s, value.toDouble());
    case varCurrency:
        plainText = CurrToStr(value.toCurrency());
        return FormatCurr(u",0.00"_s, value.toCurrency());
    case varDate:
        return kivcalcf::dateText(value.toDateTime());
    case varOleStr:
    case varString:
        return u"'"_s + value.toString() + u"'"_s;
    case varDispatch:
        return u"(VDispatch)"_s;
    case varError:
        return u"(VError)"_s;
    case varBoolean:
        return value.toBool() ? u"Да!"_s : u"Нет!"_s;
    case varUnknown:
        return u"(VUnknown)"_s;
    case varArray:
        return u"(VArray)"_s;
    case varByRef:
        return u"(VPointer)"_s;
    default:
        return u" "_s;
    }
}

void SetExternalScriptEvaluator(std::shared_ptr<IExternalScriptEvaluator> evaluator)
{
    // Replaces the evaluator held before; pointers got earlier from ExternalScriptEvaluator do not
    // keep it alive.
    kivcalcf::evaluator() = std::move(evaluator);
}

IExternalScriptEvaluator *ExternalScriptEvaluator()
{
    return kivcalcf::evaluator().get();
}

void TCalculatorForm::describe(ClassBuilder<TCalculatorForm> &c)
{
    c.method<&TCalculatorForm::CalcComboBoxChange>(u"CalcComboBoxChange"_s);
    c.method<&TCalculatorForm::CalcComboBoxKeyPress>(u"CalcComboBoxKeyPress"_s);
    c.field(u"CalcPanel"_s, &TCalculatorForm::CalcPanel);
    c.field(u"Panel2"_s, &TCalculatorForm::Panel2);
    c.field(u"CalcComboBox"_s, &TCalculatorForm::CalcComboBox);
    c.field(u"ResultLabel"_s, &TCalculatorForm::ResultLabel);
    c.field(u"ResultValue"_s, &TCalculatorForm::ResultValue);
}

void TCalculatorForm::FormShow(TObject *sender)
{
    inherited::FormShow(sender);
    // The single blank marks "no number shown": ShowResult overwrites it for numeric kinds, while
    // a string or a date leaves it.
    m_plainText = u" "_s;
    TYR *top = Args()->Top();
    if (auto *holder = dynamic_cast<tyrVariant *>(top))
        ShowResult(holder->Value());
    else if (auto *number = dynamic_cast<tyrFloat *>(top))
        ShowResult(Variant(number->Value()));
    else if (auto *integer = dynamic_cast<tyrInteger *>(top))
        ShowResult(Variant(integer->Value()));
    if (m_plainText != u" "_s) {
        // Matching the remembered formula to the box's new text lets CalcComboBoxChange see the
        // two as equal.
        m_lastFormula = m_plainText;
        CalcComboBox->SetText(m_plainText);
        m_plainText = u" "_s;
    }
}

void TCalculatorForm::CalcComboBoxKeyPress(TObject *, QChar &key)
{
    if (key != QChar(u'\r'))
        return;
    QString text = CalcComboBox->Text();
    Variant result;
    if (text.startsWith(u':')) {
        text.remove(0, 1);
        // For ":L:a:b" the language is "L" and the expression "a:b", since the search stops at the
        // first colon left. Without a second colon nothing is evaluated and the old result stays.
        const qsizetype colon = text.indexOf(u':');
        if (colon < 0)
            return;
        const QString language = text.left(colon);
        IExternalScriptEvaluator *evaluator = ExternalScriptEvaluator();
        if (!evaluator)
            throw Exception(QString::fromUtf16(shellmsg::kNoScriptLanguage).arg(language));
        result = evaluator->ParseExpression(text.mid(colon + 1), language, Handle());
    } else {
        TRootCls *root = RootCls();
        if (!root)
            throw Exception(QString::fromUtf16(shellmsg::kNoFormulas));
        root->CalcFormula(result, text);
    }
    ShowResult(result);
}

void TCalculatorForm::ShowResult(const Variant &value)
{
    m_calcResult = value;
    const QString text = CalcComboBox->Text();
    TStrings *history = CalcComboBox->Items();
    bool known = false;
    for (int i = 0; i < history->Count() && !known; ++i)
        known = history->Strings(i) == text;
    if (!known) {
        history->Add(text);
        CalcComboBox->SetText(text);
    }
    m_displayText = VariantDisplayText(value, m_plainText);
    ResultValue->SetCaption(m_displayText);
    m_lastFormula = text;
    // The number test uses the value's kind, so a string of digits does not enable OK here.
    OkBtn->SetEnabled(Args() && Args()->Count() > 0 && kivcalcf::isNumberKind(value));
}

void TCalculatorForm::CalcComboBoxChange(TObject *)
{
    const QString text = CalcComboBox->Text();
    // After "2+2" is evaluated, typing "2+23" disables OK, and removing the 3 makes the texts
    // equal again.
    OkBtn->SetEnabled(!m_lastFormula.isEmpty() && !text.isEmpty() && m_lastFormula == text);
}

void TCalculatorForm::OkBtnClick(TObject *sender)
{
    inherited::OkBtnClick(sender);
    SetPendingDialogArgs(TYA::CreateArgs(nullptr, {this, sender, m_calcResult}));
}

} // namespace kiv
