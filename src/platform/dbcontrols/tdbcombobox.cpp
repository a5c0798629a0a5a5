/*
 * Ties a combo box and a list box to a field's text. The combo box's value is its text, whether or
 * not an item matches, while the list box's is the text of the chosen item. dataChange shows the
 * field with m_showing set, so that Change and Click start an edit only for the user's own
 * changes.
 */
#include "platform/dbcontrols/tdbcombobox.h"

#include "platform/classes/tstrings.h"

namespace kiv {

void TDBComboBox::describe(ClassBuilder<TDBComboBox> &c)
{
    describeDataLink(c);
    // The field supplies the text and the chosen item, so neither is stored with the form.
    c.inheritedProp(QStringLiteral("Text")).stored(false);
    c.inheritedProp(QStringLiteral("ItemIndex")).stored(false);
}

TDBComboBox::TDBComboBox(TComponent *owner)
    : TCustomComboBox(owner)
{
    bindDataLink<&TDBComboBox::dataChange, &TDBComboBox::editingChange, &TDBComboBox::updateData>(
        this);
}

void TDBComboBox::dataChange(TObject *)
{
    const TField *field = Field();
    m_showing = true;
    SetText(field ? field->Text() : QString());
    m_showing = false;
}

Variant TDBComboBox::editorValue() const
{
    return textValue(GetText());
}

void TDBComboBox::updateData(TObject *)
{
    writeText(GetText());
}

void TDBComboBox::Change()
{
    if (!m_showing) {
        // If no edit can start, the link is reset and the inherited Change is not called. Modified
        // comes only once the edit is under way.
        if (!startEditKeeping(this)) {
            m_dataLink->Reset();
            return;
        }
        m_dataLink->Modified();
    }
    TCustomComboBox::Change();
}

bool TDBComboBox::WantsKey(Word key, TShiftState shift) const
{
    return wantsEscape(key) || TCustomComboBox::WantsKey(key, shift);
}

void TDBComboBox::KeyDown(Word &key, TShiftState shift)
{
    TCustomComboBox::KeyDown(key, shift);
    // The inherited handler runs first; a key it has set to 0 is used up and goes no further.
    if (key != 0 && textKeyDown(key, shift))
        SelectAll();
}

void TDBComboBox::KeyPress(QChar &key)
{
    TCustomComboBox::KeyPress(key);
    if (!key.isNull())
        textKeyPress(key);
}

void TDBComboBox::DoExit()
{
    updateOnExit(this);
    TCustomComboBox::DoExit();
}

void TDBListBox::describe(ClassBuilder<TDBListBox> &c)
{
    describeDataLink(c);
}

TDBListBox::TDBListBox(TComponent *owner)
    : TCustomListBox(owner)
{
    bindDataLink<&TDBListBox::dataChange, &TDBListBox::editingChange, &TDBListBox::updateData>(
        this);
}

QString TDBListBox::chosenText() const
{
    const int index = ItemIndex();
    // With no item chosen, or an index out of range, the text is empty.
    return index >= 0 && index < Items()->Count() ? Items()->Strings(index) : QString();
}

void TDBListBox::showText(const QString &text)
{
    m_showing = true;
    // A text not among the items gives -1, which leaves no item chosen.
    SetItemIndex(Items()->IndexOf(text));
    m_showing = false;
}

void TDBListBox::dataChange(TObject *)
{
    const TField *field = Field();
    showText(field && !field->IsNull() ? field->Text() : QString());
}

Variant TDBListBox::editorValue() const
{
    return textValue(chosenText());
}

void TDBListBox::updateData(TObject *)
{
    writeText(chosenText());
}

void TDBListBox::Click()
{
    if (!m_showing) {
        // Copied before userChanged, which may show the record again and move the choice; showText
        // then restores it by text.
        const QString chosen = chosenText();
        if (!userChanged())
            return;
        showText(chosen);
    }
    TCustomListBox::Click();
}

void TDBListBox::DoExit()
{
    updateOnExit(this);
    TCustomListBox::DoExit();
}

} // namespace kiv
