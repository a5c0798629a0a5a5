/*
 * Declares the one-line edit and the protected hooks that a subclass with another kind of widget
 * can replace: CreateWidget, WidgetCreated, SaveWidgetState and AdjustSize. Setters store their
 * value and also pass it to an existing widget, so the order of setting properties and creating
 * the widget does not matter for them. SetText and the widget's own signal both end in Change,
 * which fires OnChange.
 */
#pragma once

#include "platform/forms/kernel/twincontrol.h"

namespace kiv {

// A one-line text box. Its text lives in the control until the widget exists and in the widget
// after; OnChange fires for every change, by the user or by code. With AutoSize its height
// follows the font.
class TCustomEdit : public TWinControl
{
    KIV_CLASS(TCustomEdit, TWinControl)

public:
    static void describe(ClassBuilder<TCustomEdit> &c);

    QString GetText() const override;
    void SetText(const QString &text) override;

    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);
    QChar PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(QChar c);
    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase charCase);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    bool AutoSelect() const { return m_autoSelect; }
    void SetAutoSelect(bool autoSelect) { m_autoSelect = autoSelect; }
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    bool Modified() const { return m_modified; }
    // Change sets this flag; clearing it is left to the caller.
    void SetModified(bool modified) { m_modified = modified; }

    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    QString SelText() const;
    // Replaces the selection, or inserts at the caret when nothing is selected.
    void SetSelText(const QString &text);
    void SelectAll();
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    virtual void Clear();

    TNotifyEvent OnChange;

protected:
    explicit TCustomEdit(TComponent *owner);

    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;
    void SaveWidgetState() override;
    QPalette::ColorRole colorRole() const override { return QPalette::Base; }
    bool clicksFromMouse() const override { return true; }
    void AdjustSize() override;
    bool widgetEvent(QObject *watched, QEvent *event) override;
    virtual void Change();
    // The text with CharCase applied.
    QString cased(const QString &text) const;

    // Selection for the time without a widget. With a QLineEdit present SelStart and SelLength
    // read the widget, so these two may lag behind the user until SaveWidgetState.
    int m_selStart = 0;
    int m_selLength = 0;

private:
    int m_maxLength = 0;
    // A null character means the text is shown as it is.
    QChar m_passwordChar;
    TEditCharCase m_charCase = ecNormal;
    bool m_readOnly = false;
    bool m_autoSelect = true;
    TBorderStyle m_borderStyle = bsSingle;
    bool m_modified = false;
};

class TEdit : public TCustomEdit
{
    KIV_CLASS(TEdit, TCustomEdit)

protected:
    using TCustomEdit::TCustomEdit;
};

} // namespace kiv
