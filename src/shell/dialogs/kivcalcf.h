#pragma once

#include "platform/core/variant.h"
#include "shell/dialogs/kivresf.h"

#include <memory>

class QWidget;

namespace kiv {

class TComboBox;
class TLabel;

// The display text of a value in the calculator's result line. Kinds with a plain form of their
// own (numbers) also set `plainText`, which the calculator then offers as the next formula;
// other kinds leave it as it is.
QString VariantDisplayText(const Variant &value, QString &plainText);

// What evaluates ":Lang:expr" formulas; none is registered, so such a formula raises
// "Язык сценариев недоступен: <Lang>".
class IExternalScriptEvaluator
{
public:
    virtual ~IExternalScriptEvaluator() = default;
    virtual Variant ParseExpression(
        const QString &expression, const QString &language, QWidget *window)
        = 0;
};
void SetExternalScriptEvaluator(std::shared_ptr<IExternalScriptEvaluator> evaluator);
IExternalScriptEvaluator *ExternalScriptEvaluator();

// The formula calculator "Калькулятор": Enter evaluates the box's text and shows the result; OK
// (when it was opened with arguments and the result is a number) hands back [form, sender,
// result].
class TCalculatorForm : public TResultForm
{
    KIV_CLASS(TCalculatorForm, TResultForm)

public:
    static void describe(ClassBuilder<TCalculatorForm> &c);

    void FormShow(TObject *sender) override;
    void OkBtnClick(TObject *sender) override;
    void CalcComboBoxChange(TObject *sender);
    void CalcComboBoxKeyPress(TObject *sender, QChar &key);
    void ShowResult(const Variant &value);

    const Variant &CalcResult() const { return m_calcResult; }
    const QString &DisplayText() const { return m_displayText; }
    const QString &PlainText() const { return m_plainText; }
    const QString &LastFormula() const { return m_lastFormula; }

    TPanel *CalcPanel = nullptr;
    TPanel *Panel2 = nullptr;
    TComboBox *CalcComboBox = nullptr;
    TLabel *ResultLabel = nullptr;
    TLabel *ResultValue = nullptr;

protected:
    using TResultForm::TResultForm;

private:
    Variant m_calcResult;
    QString m_displayText;
    QString m_plainText = QStringLiteral(" ");
    QString m_lastFormula;
};

} // namespace kiv
