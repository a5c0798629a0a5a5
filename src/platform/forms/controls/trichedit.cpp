/*
 * Backs a memo with a QTextEdit while exchanging only plain text with it, in both directions.
 */
#include "platform/forms/controls/trichedit.h"

#include "platform/ui/exceptionboundary.h"

#include <QTextEdit>

namespace kiv {

QWidget *TCustomRichEdit::CreateWidget(QWidget *parentWidget)
{
    auto *edit = new QTextEdit(parentWidget);
    edit->setAcceptRichText(true);
    return edit;
}

void TCustomRichEdit::WidgetCreated()
{
    TCustomMemo::WidgetCreated();
    auto *edit = static_cast<QTextEdit *>(widget());
    edit->setTabChangesFocus(!WantTabs());
    edit->setLineWrapMode(WordWrap() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    edit->setReadOnly(ReadOnly());
    QObject::connect(edit, &QTextEdit::textChanged, guarded([this] {
        // textChanged also fires for formatting and for text set from code, so SetText runs only
        // when the plain text differs from the control's.
        if (widgetText() != GetText())
            SetText(widgetText());
    }));
}

QString TCustomRichEdit::widgetText() const
{
    const auto *edit = qobject_cast<const QTextEdit *>(widget());
    return edit ? edit->toPlainText() : QString();
}

void TCustomRichEdit::setWidgetText(const QString &text)
{
    // setPlainText drops the formatting and the undo history, so text that is already equal is
    // left alone.
    if (auto *edit = qobject_cast<QTextEdit *>(widget()); edit && edit->toPlainText() != text)
        edit->setPlainText(text);
}

} // namespace kiv
