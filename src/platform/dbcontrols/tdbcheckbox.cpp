/*
 * Ties a check box and a radio group to a field. The field's value comes in through dataChange and
 * goes back through updateData. While the code itself sets a state it holds m_showing true, by
 * which Click tells a display change from the user's own. A user's click first asks userChanged to
 * begin the change, then puts back the state the user chose.
 */
#include "platform/dbcontrols/tdbcheckbox.h"

#include "platform/classes/tstringlist.h"

namespace kiv {

namespace {

const QString kTrueText = QStringLiteral("True");
const QString kFalseText = QStringLiteral("False");

// The first of the values "A;B", the one a check box writes.
QString firstListedValue(const QString &values)
{
    return values.section(QLatin1Char(';'), 0, 0);
}

bool isListedValue(const QString &text, const QString &values)
{
    // Parts are neither trimmed nor dropped when empty: "Y; Yes" lists " Yes" with its space, and
    // "Y;" also matches an empty text.
    const QStringList list = values.split(QLatin1Char(';'));
    return std::any_of(list.begin(), list.end(),
        [&](const QString &value) { return value.compare(text, Qt::CaseInsensitive) == 0; });
}

} // namespace

void TDBCheckBox::describe(ClassBuilder<TDBCheckBox> &c)
{
    describeDataLink(c);
    // Both value lists go into a stored form only when they differ from "True" and "False".
    c.prop(
         QStringLiteral("ValueChecked"), &TDBCheckBox::ValueChecked, &TDBCheckBox::SetValueChecked)
        .stored([](TDBCheckBox &box) { return box.m_valueChecked != kTrueText; });
    c.prop(QStringLiteral("ValueUnchecked"), &TDBCheckBox::ValueUnchecked,
         &TDBCheckBox::SetValueUnchecked)
        .stored([](TDBCheckBox &box) { return box.m_valueUnchecked != kFalseText; });
    // The field gives the state.
    c.inheritedProp(QStringLiteral("Checked")).stored(false);
    c.inheritedProp(QStringLiteral("State")).stored(false);
}

TDBCheckBox::TDBCheckBox(TComponent *owner)
    : TCustomCheckBox(owner)
    , m_valueChecked(kTrueText)
    , m_valueUnchecked(kFalseText)
{
    bindDataLink<&TDBCheckBox::dataChange, &TDBCheckBox::editingChange, &TDBCheckBox::updateData>(
        this);
    // Set around the change so that a Click it causes is not taken for the user's and starts no
    // edit.
    m_showing = true;
    SetState(cbGrayed);
    m_showing = false;
}

void TDBCheckBox::SetValueChecked(const QString &value)
{
    m_valueChecked = value;
    // The same field text may mean another state under the new list, so it is judged again.
    dataChange(nullptr);
}

void TDBCheckBox::SetValueUnchecked(const QString &value)
{
    m_valueUnchecked = value;
    dataChange(nullptr);
}

TCheckBoxState TDBCheckBox::fieldState() const
{
    const TField *field = Field();
    if (!field || field->IsNull())
        return cbGrayed;
    // A Boolean field goes by its value; the two lists play no part.
    if (field->DataType() == ftBoolean)
        return field->AsBoolean() ? cbChecked : cbUnchecked;
    const QString text = field->Text();
    // The checked list is tried first, so a text in both lists shows checked. With "Y;Yes" and
    // "N;No", "yes" is checked, "NO" unchecked and "maybe" grayed.
    if (isListedValue(text, m_valueChecked))
        return cbChecked;
    if (isListedValue(text, m_valueUnchecked))
        return cbUnchecked;
    return cbGrayed;
}

void TDBCheckBox::dataChange(TObject *)
{
    m_showing = true;
    SetState(fieldState());
    m_showing = false;
}

Variant TDBCheckBox::editorValue() const
{
    const TField *field = Field();
    if (State() == cbGrayed)
        return Variant::null();
    if (field && field->DataType() == ftBoolean)
        return Variant(Checked());
    // With "Y;Yes" a checked box gives "Y". A list whose first part is empty gives Null.
    const QString text = firstListedValue(Checked() ? m_valueChecked : m_valueUnchecked);
    return text.isEmpty() ? Variant::null() : Variant(text);
}

void TDBCheckBox::updateData(TObject *)
{
    TField *field = Field();
    const Variant value = editorValue();
    if (value.isNull())
        field->Clear();
    else if (field->DataType() == ftBoolean)
        field->SetAsBoolean(Checked());
    else
        field->SetEditText(value.toString());
}

void TDBCheckBox::Click()
{
    if (!m_showing) {
        // Starting the edit shows the record again; the user's state then comes back.
        // A box grayed by a Null cycles through grayed; without AllowGrayed the user means on.
        const TCheckBoxState chosen = State() == cbGrayed && !AllowGrayed() ? cbChecked : State();
        // False means the change was not accepted: the inherited Click is then skipped, so no
        // click is reported.
        if (!userChanged())
            return;
        m_showing = true;
        SetState(chosen);
        m_showing = false;
    }
    // Reached for display changes as well, which skip the block above.
    TCustomCheckBox::Click();
}

void TDBCheckBox::DoExit()
{
    updateOnExit(this);
    TCustomCheckBox::DoExit();
}

void TDBRadioGroup::describe(ClassBuilder<TDBRadioGroup> &c)
{
    describeDataLink(c);
    c.prop(QStringLiteral("Values"), &TDBRadioGroup::Values, &TDBRadioGroup::SetValues);
    c.prop(QStringLiteral("Value"), &TDBRadioGroup::Value, &TDBRadioGroup::SetValue).stored(false);
    c.inheritedProp(QStringLiteral("ItemIndex")).stored(false);
}

TDBRadioGroup::TDBRadioGroup(TComponent *owner)
    : TCustomRadioGroup(owner)
    , m_values(std::make_unique<TStringList>())
{
    // Any change to the lines, including the Assign in SetValues, leads to valuesChanged.
    m_values->OnChange = MakeMethod<&TDBRadioGroup::valuesChanged>(this);
    bindDataLink<&TDBRadioGroup::dataChange, &TDBRadioGroup::editingChange,
        &TDBRadioGroup::updateData>(this);
}

TDBRadioGroup::~TDBRadioGroup() = default;

TStrings *TDBRadioGroup::Values() const
{
    return m_values.get();
}

void TDBRadioGroup::SetValues(TStrings *values)
{
    m_values->Assign(values);
}

QString TDBRadioGroup::itemValue(int index) const
{
    if (index < 0)
        return {};
    // With the Values "1", "2" and the captions One, Two, Three, item 1 stands for "2" and item 2
    // for "Three".
    if (index < m_values->Count())
        return m_values->Strings(index);
    return index < Items()->Count() ? Items()->Strings(index) : QString();
}

void TDBRadioGroup::SetValue(const QString &value)
{
    // Changes only what is shown; the field is written in updateData.
    m_value = value;
    showValue();
}

void TDBRadioGroup::showValue()
{
    int found = -1;
    for (int i = 0; i < Items()->Count() && found < 0; ++i) {
        // The match is exact, case included, unlike the check box's, and the first matching item
        // wins.
        if (itemValue(i) == m_value)
            found = i;
    }
    m_showing = true;
    SetItemIndex(found);
    m_showing = false;
}

void TDBRadioGroup::valuesChanged(TObject *)
{
    // During loading the items and Values may be incomplete, so the match waits for Loaded.
    if (!isLoading())
        showValue();
}

void TDBRadioGroup::Loaded()
{
    TCustomRadioGroup::Loaded();
    showValue();
}

void TDBRadioGroup::dataChange(TObject *)
{
    const TField *field = Field();
    SetValue(field ? field->Text() : QString());
}

Variant TDBRadioGroup::editorValue() const
{
    return textValue(m_value);
}

void TDBRadioGroup::updateData(TObject *)
{
    // Writes m_value and not the checked item's value, so a text that no item stands for is kept
    // as it is.
    writeText(m_value);
}

void TDBRadioGroup::Click()
{
    if (!m_showing) {
        // Read before userChanged, which may show the record again and so move the checked item.
        const int chosen = ItemIndex();
        if (!userChanged())
            return;
        // Set only now, as a dataChange during userChanged would have overwritten it with the
        // field's text.
        m_value = itemValue(chosen);
        m_showing = true;
        SetItemIndex(chosen);
        m_showing = false;
    }
    TCustomRadioGroup::Click();
}

void TDBRadioGroup::DoExit()
{
    updateOnExit(this);
    TCustomRadioGroup::DoExit();
}

} // namespace kiv
