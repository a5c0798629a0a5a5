/*
 * Keeps an edit mask both as assigned and in its converted Qt form, and uses the converted form to
 * set up the line edit and to strip literals from the text read back.
 */
#include "platform/forms/controls/tmaskedit.h"

#include <QLineEdit>

namespace kiv {

void TMaskEdit::describe(ClassBuilder<TMaskEdit> &c)
{
    c.prop(QStringLiteral("EditMask"), &TMaskEdit::EditMask, &TMaskEdit::SetEditMask);
}

void TMaskEdit::SetEditMask(const QString &mask)
{
    m_editMask = mask;
    m_converted = ConvertEditMask(mask);
    if (auto *edit = qobject_cast<QLineEdit *>(widget()))
        edit->setInputMask(m_converted.inputMask);
}

QString TMaskEdit::GetText() const
{
    const QString text = TCustomEdit::GetText();
    if (m_converted.saveLiterals || m_converted.inputMask.isEmpty())
        return text;
    return StripMaskLiterals(text, m_converted.inputMask);
}

void TMaskEdit::WidgetCreated()
{
    auto *edit = static_cast<QLineEdit *>(widget());
    // A mask assigned before the widget existed reaches it here.
    edit->setInputMask(m_converted.inputMask);
    TCustomEdit::WidgetCreated();
}

} // namespace kiv
