/*
 * Declares a combo box whose list belongs to the control while the QComboBox shows a copy of it.
 * Setters store their value and pass it on to the widget if there is one, and WidgetCreated
 * applies the stored values to a new widget. Loading a form is a special case: index and text are
 * kept as read until Loaded applies them.
 */
#pragma once

#include "platform/forms/kernel/twincontrol.h"

#include <memory>

namespace kiv {

class TStringList;
// Declared only, so code that works on Items() must include the string list's own header.
class TStrings;

// A drop-down list with (csDropDown, csSimple) or without (csDropDownList) an edit part. Items,
// ItemIndex and Text live in the control until the widget exists and stay in step with it;
// OnChange fires when the text or the chosen item changes.
class TCustomComboBox : public TWinControl
{
    KIV_CLASS(TCustomComboBox, TWinControl)

public:
    static void describe(ClassBuilder<TCustomComboBox> &c);

    // The control keeps ownership; the pointer is valid as long as the control lives.
    TStrings *Items() const;
    void SetItems(TStrings *items);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QString GetText() const override;
    void SetText(const QString &text) override;
    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle style);
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int height) { m_itemHeight = height; }
    int DropDownCount() const { return m_dropDownCount; }
    void SetDropDownCount(int count);
    bool DroppedDown() const;
    void SetDroppedDown(bool dropped);
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    QString SelText() const;
    void SelectAll();
    void Clear();

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;

protected:
    explicit TCustomComboBox(TComponent *owner);
    ~TCustomComboBox() override;

    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;
    void SaveWidgetState() override;
    void Loaded() override;
    QPalette::ColorRole colorRole() const override { return QPalette::Base; }
    // Fires OnChange; the one place for a subclass to step in when the user changes text or
    // choice.
    virtual void Change();

private:
    void itemsChanged(TObject *sender);
    void fillWidget();

    std::unique_ptr<TStringList> m_items;
    int m_itemIndex = -1;
    TComboBoxStyle m_style = csDropDown;
    bool m_sorted = false;
    int m_maxLength = 0;
    int m_itemHeight = 16;
    int m_dropDownCount = 8;
    // True while the control itself changes the widget, so the signal handlers return at once.
    bool m_filling = false;
};

class TComboBox : public TCustomComboBox
{
    KIV_CLASS(TComboBox, TCustomComboBox)

protected:
    using TCustomComboBox::TCustomComboBox;
};

} // namespace kiv
