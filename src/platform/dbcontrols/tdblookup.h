#pragma once

#include "platform/dbcontrols/tdbcontrol.h"
#include "platform/forms/controls/tcustomcombobox.h"
#include "platform/forms/controls/tcustomlistbox.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace kiv {

// The part both lookup controls share: the list to choose from (the rows of ListSource's data
// set, each its KeyField value and the DisplayText of the first of ListField "A;B", KeyField's
// own text when ListField is empty) and the chosen KeyValue, which is the linked field's value
// when DataSource and DataField are set. A KeyValue that is not in the list chooses nothing and
// shows an empty text. Choosing a row edits the field with its key.
class TDBLookupControl : public TDBFieldControl
{
public:
    TDataSource *ListSource() const;
    void SetListSource(TDataSource *source);
    const QString &ListField() const { return m_listField; }
    void SetListField(const QString &names);
    const QString &KeyField() const { return m_keyField; }
    void SetKeyField(const QString &name);
    const Variant &KeyValue() const { return m_keyValue; }
    void SetKeyValue(const Variant &value);

    Variant editorValue() const override { return m_keyValue; }
    bool valueIsNull() const override { return m_keyValue.isNull() || m_keyValue.isEmpty(); }
    bool valueIsEmpty() const override { return indexOfKey(m_keyValue) < 0; }

    // The list's texts, in the list data set's order.
    const QStringList &listTexts() const { return m_texts; }

protected:
    TDBLookupControl();
    ~TDBLookupControl() override;

    template<class T> static void describeLookup(ClassBuilder<T> &c)
    {
        describeDataLink(c);
        c.prop(QStringLiteral("KeyField"), &T::KeyField, &T::SetKeyField);
        c.prop(QStringLiteral("ListField"), &T::ListField, &T::SetListField);
        c.prop(QStringLiteral("ListSource"), &T::ListSource, &T::SetListSource);
    }

    // The control shows the list's texts, and the row chosen (-1: none).
    virtual void showList(const QStringList &texts) = 0;
    virtual void showChoice(int index) = 0;

    int indexOfKey(const Variant &key) const;
    // The user chose row `index`: the field is edited with its key (or the choice is undone).
    bool choose(int index);
    // The linked field's value became the key.
    void showFieldKey();
    void writeKey();

private:
    class ListLink;
    friend class ListLink;

    void loadList();

    std::unique_ptr<ListLink> m_listLink;
    QString m_listField;
    QString m_keyField;
    Variant m_keyValue;
    std::vector<Variant> m_keys;
    QStringList m_texts;
};

class TDBLookupListBox : public TCustomListBox, public TDBLookupControl
{
    KIV_CLASS(TDBLookupListBox, TCustomListBox)

public:
    static void describe(ClassBuilder<TDBLookupListBox> &c);

    void Click() override;

protected:
    explicit TDBLookupListBox(TComponent *owner);

    void DoExit() override;
    void showList(const QStringList &texts) override;
    void showChoice(int index) override;

private:
    void dataChange(TObject *) { showFieldKey(); }
    void editingChange(TObject *) { }
    void updateData(TObject *) { writeKey(); }
};

// A drop-down list of the lookup rows; its Text is the chosen row's text.
class TDBLookupComboBox : public TCustomComboBox, public TDBLookupControl
{
    KIV_CLASS(TDBLookupComboBox, TCustomComboBox)

public:
    static void describe(ClassBuilder<TDBLookupComboBox> &c);

protected:
    explicit TDBLookupComboBox(TComponent *owner);

    void Change() override;
    void DoExit() override;
    void showList(const QStringList &texts) override;
    void showChoice(int index) override;

private:
    void dataChange(TObject *) { showFieldKey(); }
    void editingChange(TObject *) { }
    void updateData(TObject *) { writeKey(); }
};

} // namespace kiv
