#pragma once

#include "platform/classes/townedcollection.h"
#include "platform/db/dbtypes.h"

#include <QString>

namespace kiv {

class TComponent;
class TDataSet;
class TField;

// The definition of one column of a data set: what Open creates a default field from, and what
// a persistent data field binds to by name.
class TFieldDef : public TCollectionItem
{
    KIV_CLASS(TFieldDef, TCollectionItem)

public:
    static void describe(ClassBuilder<TFieldDef> &c);

    const QString &Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    TFieldType DataType() const { return m_dataType; }
    void SetDataType(TFieldType type) { m_dataType = type; }
    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }
    int Precision() const { return m_precision; }
    void SetPrecision(int precision) { m_precision = precision; }
    bool Required() const { return m_required; }
    void SetRequired(bool required) { m_required = required; }
    // 1-based.
    int FieldNo() const { return Index() + 1; }
    QString GetDisplayName() const override { return m_name; }
    // Name, type, size, precision and Required of another definition.
    void Assign(TPersistent *source) override;

    // A field of the data set's field class for the type, named and sized after the definition.
    TField *CreateField(TComponent *owner, TDataSet *dataSet) const;

protected:
    explicit TFieldDef(TCollection *collection)
        : TCollectionItem(collection)
    { }

private:
    QString m_name;
    TFieldType m_dataType = ftUnknown;
    int m_size = 0;
    int m_precision = 0;
    bool m_required = false;
};

class TFieldDefs : public TOwnedCollection
{
    KIV_CLASS(TFieldDefs, TOwnedCollection)

public:
    TFieldDef *Items(int index) const
    {
        return static_cast<TFieldDef *>(TCollection::Items(index));
    }
    TFieldDef *AddFieldDef() { return TCollection::Add<TFieldDef>(); }
    // Raises on a closed data set's duplicate name.
    TFieldDef *Add(const QString &name, TFieldType type, int size = 0, bool required = false);
    // Ignores case; -1 or nil when absent.
    int IndexOf(const QString &name) const;
    TFieldDef *Find(const QString &name) const;
    TDataSet *DataSet() const;

protected:
    explicit TFieldDefs(TDataSet *dataSet);
};

} // namespace kiv
