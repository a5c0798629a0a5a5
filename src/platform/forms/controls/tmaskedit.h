#pragma once

#include "platform/forms/controls/editmask.h"
#include "platform/forms/controls/tcustomedit.h"

namespace kiv {

// An edit under an edit mask in the class library's syntax (converted for Qt). EditText is what
// the edit shows; Text leaves the mask's literals out when the mask's second field is "0".
class TMaskEdit : public TCustomEdit
{
    KIV_CLASS(TMaskEdit, TCustomEdit)

public:
    static void describe(ClassBuilder<TMaskEdit> &c);

    const QString &EditMask() const { return m_editMask; }
    void SetEditMask(const QString &mask);
    QString EditText() const { return TCustomEdit::GetText(); }
    void SetEditText(const QString &text) { TCustomEdit::SetText(text); }
    QString GetText() const override;

protected:
    using TCustomEdit::TCustomEdit;

    void WidgetCreated() override;

private:
    QString m_editMask;
    QtEditMask m_converted;
};

} // namespace kiv
