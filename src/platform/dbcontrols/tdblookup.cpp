/*
 * Lets the user pick a row from one data set and puts that row's key into the linked field.
 * ListLink watches the list data set, and loadList copies its keys and texts into two lists with
 * matching indexes, which each control displays through showList and showChoice. A pick goes from
 * Click or Change through choose to SetKeyValue, and writeKey later hands the key to the field. A
 * new field value arrives through showFieldKey and ends in the same SetKeyValue.
 */
#include "platform/dbcontrols/tdblookup.h"

#include "platform/classes/tstrings.h"
#include "platform/db/tdatalink.h"
#include "platform/db/tdataset.h"

#include <algorithm>

namespace kiv {

namespace {

void fillLookupItems(TStrings *items, const QStringList &texts)
{
    items->BeginUpdate();
    items->Clear();
    for (const QString &text : texts)
        items->Add(text);
    items->EndUpdate();
}

} // namespace

// Reads the list again whenever the list data set opens, closes or changes its rows; moving
// through it changes nothing.
class TDBLookupControl::ListLink : public TDataLink
{
public:
    explicit ListLink(TDBLookupControl *control)
        : m_control(control)
    { }

protected:
    void ActiveChanged() override { m_control->loadList(); }
    void DataSetChanged() override { m_control->loadList(); }
    void DataSetScrolled(int) override { }
    void RecordChanged(TField *) override { }

private:
    TDBLookupControl *m_control;
};

TDBLookupControl::TDBLookupControl()
    : m_listLink(std::make_unique<ListLink>(this))
{ }

// Defined here because destroying the unique_ptr needs the complete ListLink, which the header
// only declares.
TDBLookupControl::~TDBLookupControl() = default;

TDataSource *TDBLookupControl::ListSource() const
{
    return m_listLink->DataSource();
}

void TDBLookupControl::SetListSource(TDataSource *source)
{
    m_listLink->SetDataSource(source);
    loadList();
}

void TDBLookupControl::SetListField(const QString &names)
{
    m_listField = names;
    loadList();
}

void TDBLookupControl::SetKeyField(const QString &name)
{
    m_keyField = name;
    loadList();
}

void TDBLookupControl::SetKeyValue(const Variant &value)
{
    m_keyValue = value;
    // Selecting the row may raise Click or Change; the flag keeps that from being taken for a
    // pick. Setting the key here does not mark the field as changed; choose does that.
    m_showing = true;
    showChoice(indexOfKey(value));
    m_showing = false;
}

int TDBLookupControl::indexOfKey(const Variant &key) const
{
    // A Null or empty key chooses nothing, even if a row has such a key. Among rows with equal
    // keys the first one wins.
    if (key.isNull() || key.isEmpty())
        return -1;
    const auto found = std::find(m_keys.begin(), m_keys.end(), key);
    return found == m_keys.end() ? -1 : int(found - m_keys.begin());
}

// Each row through the link's window, so the list data set's cursor never moves. A data set
// being edited keeps the list read before.
void TDBLookupControl::loadList()
{
    // An inactive link gives a null data set, which passes the check below, so closing the list
    // data set empties the list.
    TDataSet *dataSet = m_listLink->Active() ? m_listLink->DataSet() : nullptr;
    if (dataSet && dataSet->State() != dsBrowse)
        return;
    m_keys.clear();
    m_texts.clear();
    TField *key = dataSet ? dataSet->FindField(m_keyField) : nullptr;
    // "A;B" gives "A", and an empty ListField falls back to the key field. A name that is not
    // found leaves the list empty.
    const QString listName = m_listField.section(QLatin1Char(';'), 0, 0);
    TField *text = dataSet ? (listName.isEmpty() ? key : dataSet->FindField(listName)) : nullptr;
    if (key && text) {
        // The loop reaches only rows inside the link's window, so the window is widened to the row
        // count: 40 rows ask for 40, and an empty data set still asks for 1.
        m_listLink->SetBufferCount(std::max(1, dataSet->RecordCount()));
        // While the link's active record is i, the fields read row i. The old position is put back
        // afterwards so they read the current row again.
        const int saved = m_listLink->ActiveRecord();
        for (int i = 0; i < m_listLink->RecordCount(); ++i) {
            m_listLink->SetActiveRecord(i);
            m_keys.push_back(key->Value());
            m_texts << text->DisplayText();
        }
        m_listLink->SetActiveRecord(saved);
    }
    m_showing = true;
    showList(m_texts);
    // m_keyValue outlives the reload: a key whose row is gone shows nothing, and is chosen again
    // once a later load brings the row back.
    showChoice(indexOfKey(m_keyValue));
    m_showing = false;
}

bool TDBLookupControl::choose(int index)
{
    // An index outside the list stands for no choice: with 3 rows, 2 is the last key, while -1 and
    // 3 give Null.
    const Variant key
        = index >= 0 && index < int(m_keys.size()) ? m_keys[std::size_t(index)] : Variant::null();
    // Without a linked field the pick just sets KeyValue. With one, the edit must start before
    // SetKeyValue, because the record shown again at that moment would put the field's old key
    // over the pick.
    if (Field()) {
        if (!userChanged())
            return false;
    }
    SetKeyValue(key);
    return true;
}

void TDBLookupControl::showFieldKey()
{
    const TField *field = Field();
    SetKeyValue(field ? field->Value() : Variant::null());
}

void TDBLookupControl::writeKey()
{
    Field()->SetValue(m_keyValue);
}

void TDBLookupListBox::describe(ClassBuilder<TDBLookupListBox> &c)
{
    describeLookup(c);
    c.inheritedProp(QStringLiteral("Items")).stored(false);
}

TDBLookupListBox::TDBLookupListBox(TComponent *owner)
    : TCustomListBox(owner)
{
    bindDataLink<&TDBLookupListBox::dataChange, &TDBLookupListBox::editingChange,
        &TDBLookupListBox::updateData>(this);
}

void TDBLookupListBox::showList(const QStringList &texts)
{
    fillLookupItems(Items(), texts);
}

void TDBLookupListBox::showChoice(int index)
{
    SetItemIndex(index);
}

void TDBLookupListBox::Click()
{
    // After a refused pick the field's row is shown again and the inherited Click is skipped. A
    // click raised by showChoice bypasses choose but still reaches the inherited Click.
    if (!m_showing && !choose(ItemIndex()))
        return;
    TCustomListBox::Click();
}

void TDBLookupListBox::DoExit()
{
    updateOnExit(this);
    TCustomListBox::DoExit();
}

void TDBLookupComboBox::describe(ClassBuilder<TDBLookupComboBox> &c)
{
    describeLookup(c);
    c.inheritedProp(QStringLiteral("Items")).stored(false);
    // The constructor sets this same style; the two must stay equal, as a value matching the
    // default is not stored.
    c.inheritedProp(QStringLiteral("Style")).defaultValue(csDropDownList);
    c.inheritedProp(QStringLiteral("Text")).stored(false);
    c.inheritedProp(QStringLiteral("ItemIndex")).stored(false);
}

TDBLookupComboBox::TDBLookupComboBox(TComponent *owner)
    : TCustomComboBox(owner)
{
    bindDataLink<&TDBLookupComboBox::dataChange, &TDBLookupComboBox::editingChange,
        &TDBLookupComboBox::updateData>(this);
    SetStyle(csDropDownList);
}

void TDBLookupComboBox::showList(const QStringList &texts)
{
    fillLookupItems(Items(), texts);
}

void TDBLookupComboBox::showChoice(int index)
{
    SetItemIndex(index);
}

void TDBLookupComboBox::Change()
{
    // A selection made by showChoice must not go through choose, or merely moving to another
    // record would start an edit.
    if (!m_showing && !choose(ItemIndex()))
        return;
    TCustomComboBox::Change();
}

void TDBLookupComboBox::DoExit()
{
    // A key the field refuses throws from here, so the inherited exit does not run while the focus
    // is due to come back.
    updateOnExit(this);
    TCustomComboBox::DoExit();
}

} // namespace kiv
