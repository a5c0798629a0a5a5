#pragma once

#include "platform/classes/tobject.h"

#include <QString>

#include <vector>

namespace kiv {

class TDataSet;
class TField;

// The fields of a data set, in their order. Does not own them: default fields are owned by the
// data set, persistent ones by whoever created them; a freed field leaves the list.
class TFields : public TObject
{
    KIV_CLASS(TFields, TObject)

public:
    explicit TFields(TDataSet *dataSet)
        : m_dataSet(dataSet)
    { }

    TDataSet *DataSet() const { return m_dataSet; }
    int Count() const { return int(m_fields.size()); }
    // Raises EListError for an index out of range.
    TField *Fields(int index) const;
    TField *operator[](int index) const { return Fields(index); }
    int IndexOf(const TField *field) const;
    // Ignores case; nil when absent.
    TField *FindField(const QString &name) const;
    // Raises "Field not found" naming the field, with the data set's name in front.
    TField *FieldByName(const QString &name) const;
    TField *FieldByNumber(int fieldNo) const;
    void Add(TField *field);
    void Remove(TField *field);
    // Moves a field, clamped into range.
    void SetFieldIndex(TField *field, int index);
    auto begin() const { return m_fields.begin(); }
    auto end() const { return m_fields.end(); }

private:
    TDataSet *m_dataSet;
    std::vector<TField *> m_fields;
};

} // namespace kiv
