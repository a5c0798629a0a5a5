#pragma once

#include "platform/forms/controls/tcustommemo.h"

namespace kiv {

// A memo over a rich-text widget; Lines hold its plain text.
class TCustomRichEdit : public TCustomMemo
{
    KIV_CLASS(TCustomRichEdit, TCustomMemo)

protected:
    using TCustomMemo::TCustomMemo;

    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;
    QString widgetText() const override;
    void setWidgetText(const QString &text) override;
};

class TRichEdit : public TCustomRichEdit
{
    KIV_CLASS(TRichEdit, TCustomRichEdit)

protected:
    using TCustomRichEdit::TCustomRichEdit;
};

} // namespace kiv
