#pragma once

#include "platform/classes/talignment.h"
#include "platform/dbcontrols/tdbcontrol.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/controls/tcustommemo.h"
#include "platform/forms/controls/tmaskedit.h"

namespace kiv {

// An edit over one field: the field's DisplayText while the edit is not focused, its Text (under
// the field's EditMask) while it is; its Alignment. Typing puts the data set into edit mode (or
// is refused when the field cannot be modified); the text is written on leaving the edit and
// before a post; Escape drops the change. An empty text written over a Null field keeps it Null.
class TDBEdit : public TMaskEdit, public TDBFieldControl
{
    KIV_CLASS(TDBEdit, TMaskEdit)

public:
    static void describe(ClassBuilder<TDBEdit> &c);

    bool ReadOnly() const { return TDBFieldControl::ReadOnly(); }
    void SetReadOnly(bool readOnly);
    TAlignment Alignment() const { return m_alignment; }

    Variant editorValue() const override;
    bool valueIsNull() const override;
    bool valueIsEmpty() const override { return GetText().isEmpty(); }

    bool WantsKey(Word key, TShiftState shift) const override;
    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;

protected:
    explicit TDBEdit(TComponent *owner);

    void WidgetCreated() override;
    void Change() override;
    void DoEnter() override;
    void DoExit() override;

private:
    void dataChange(TObject *sender);
    void editingChange(TObject *sender);
    void updateData(TObject *sender);
    void applyAlignment();

    TAlignment m_alignment = taLeftJustify;
    bool m_focused = false;
};

// A label showing one field's DisplayText.
class TDBText : public TCustomLabel, public TDBFieldControl
{
    KIV_CLASS(TDBText, TCustomLabel)

public:
    static void describe(ClassBuilder<TDBText> &c);

    Variant editorValue() const override { return fieldValue(); }
    bool valueIsNull() const override { return editorValue().isNull(); }
    bool valueIsEmpty() const override { return GetText().isEmpty(); }
    bool isReadOnly() const override { return true; }

protected:
    explicit TDBText(TComponent *owner);

private:
    void dataChange(TObject *sender);
    void editingChange(TObject *) { }
    void updateData(TObject *) { }
};

// A memo over a text (or memo) field: its whole AsString; editing as in TDBEdit.
class TDBMemo : public TCustomMemo, public TDBFieldControl
{
    KIV_CLASS(TDBMemo, TCustomMemo)

public:
    static void describe(ClassBuilder<TDBMemo> &c);

    bool ReadOnly() const { return TDBFieldControl::ReadOnly(); }
    void SetReadOnly(bool readOnly);

    Variant editorValue() const override;
    bool valueIsNull() const override;
    bool valueIsEmpty() const override { return GetText().isEmpty(); }

    bool WantsKey(Word key, TShiftState shift) const override;
    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;

protected:
    explicit TDBMemo(TComponent *owner);

    void Change() override;
    void DoExit() override;

private:
    void dataChange(TObject *sender);
    void editingChange(TObject *sender);
    void updateData(TObject *sender);
};

} // namespace kiv
