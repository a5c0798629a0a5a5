#pragma once

#include "platform/dbcontrols/tdbcontrol.h"
#include "platform/forms/controls/tcustomcombobox.h"
#include "platform/forms/controls/tcustomlistbox.h"

namespace kiv {

// A combo box over one field: it shows the field's text (a list-only style chooses the item of
// that text, none when the text is not among the items); choosing or typing edits the field.
class TDBComboBox : public TCustomComboBox, public TDBFieldControl
{
    KIV_CLASS(TDBComboBox, TCustomComboBox)

public:
    static void describe(ClassBuilder<TDBComboBox> &c);

    Variant editorValue() const override;
    bool valueIsNull() const override { return textIsNull(GetText()); }
    bool valueIsEmpty() const override { return GetText().isEmpty(); }

    bool WantsKey(Word key, TShiftState shift) const override;
    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;

protected:
    explicit TDBComboBox(TComponent *owner);

    void Change() override;
    void DoExit() override;

private:
    void dataChange(TObject *sender);
    void editingChange(TObject *) { }
    void updateData(TObject *sender);
};

// A list box over one field: the item equal to the field's text is chosen (none when the text is
// not among the items); choosing an item writes its text.
class TDBListBox : public TCustomListBox, public TDBFieldControl
{
    KIV_CLASS(TDBListBox, TCustomListBox)

public:
    static void describe(ClassBuilder<TDBListBox> &c);

    Variant editorValue() const override;
    bool valueIsNull() const override { return textIsNull(chosenText()); }
    bool valueIsEmpty() const override { return ItemIndex() < 0; }

    void Click() override;

protected:
    explicit TDBListBox(TComponent *owner);

    void DoExit() override;

private:
    void dataChange(TObject *sender);
    void editingChange(TObject *) { }
    void updateData(TObject *sender);
    QString chosenText() const;
    void showText(const QString &text);
};

} // namespace kiv
