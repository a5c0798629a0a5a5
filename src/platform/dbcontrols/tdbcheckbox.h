#pragma once

#include "platform/dbcontrols/tdbcontrol.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/controls/tcustomradiogroup.h"

#include <memory>

namespace kiv {

// A check box over a Boolean field, or over any field whose text is one of ValueChecked or
// ValueUnchecked (each a list "Д;Да", compared without case; the first is written). Null, or a
// text in neither list, shows grayed; grayed writes Null. A click the data set cannot take
// (read-only) is undone.
class TDBCheckBox : public TCustomCheckBox, public TDBFieldControl
{
    KIV_CLASS(TDBCheckBox, TCustomCheckBox)

public:
    static void describe(ClassBuilder<TDBCheckBox> &c);

    const QString &ValueChecked() const { return m_valueChecked; }
    void SetValueChecked(const QString &value);
    const QString &ValueUnchecked() const { return m_valueUnchecked; }
    void SetValueUnchecked(const QString &value);

    Variant editorValue() const override;
    bool valueIsNull() const override { return State() == cbGrayed; }
    bool valueIsEmpty() const override { return valueIsNull(); }

    void Click() override;

protected:
    explicit TDBCheckBox(TComponent *owner);

    void DoExit() override;

private:
    void dataChange(TObject *sender);
    void editingChange(TObject *) { }
    void updateData(TObject *sender);
    TCheckBoxState fieldState() const;

    QString m_valueChecked;
    QString m_valueUnchecked;
};

// A radio group whose checked item is the field's value: item i stands for Values[i], or for
// its own caption when Values has no line i. A value among none checks no item (ItemIndex -1).
class TDBRadioGroup : public TCustomRadioGroup, public TDBFieldControl
{
    KIV_CLASS(TDBRadioGroup, TCustomRadioGroup)

public:
    static void describe(ClassBuilder<TDBRadioGroup> &c);

    TStrings *Values() const;
    void SetValues(TStrings *values);
    const QString &Value() const { return m_value; }
    void SetValue(const QString &value);

    Variant editorValue() const override;
    bool valueIsNull() const override { return textIsNull(m_value); }
    bool valueIsEmpty() const override { return ItemIndex() < 0; }

    void Click() override;

protected:
    explicit TDBRadioGroup(TComponent *owner);
    ~TDBRadioGroup() override;

    void Loaded() override;
    void DoExit() override;

private:
    void dataChange(TObject *sender);
    void editingChange(TObject *) { }
    void updateData(TObject *sender);
    void valuesChanged(TObject *sender);
    // The value item `index` stands for.
    QString itemValue(int index) const;
    // Checks the item of m_value, as a display change (no edit).
    void showValue();

    std::unique_ptr<TStringList> m_values;
    QString m_value;
};

} // namespace kiv
