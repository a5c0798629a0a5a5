/*
 * Keeps the fields of a data set as an ordered list of plain pointers and finds them by position,
 * name or number with linear searches. Nothing here frees a field. Moving a field tells the data
 * set that the list changed, whereas Add and Remove leave that to their caller.
 */
#include "platform/db/tfields.h"

#include "platform/classes/classesmessages.h"
#include "platform/core/exceptions.h"
#include "platform/db/dbmessages.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"

#include <algorithm>

namespace kiv {

TField *TFields::Fields(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
    return m_fields[std::size_t(index)];
}

int TFields::IndexOf(const TField *field) const
{
    const auto at = std::find(m_fields.begin(), m_fields.end(), field);
    return at == m_fields.end() ? -1 : int(at - m_fields.begin());
}

TField *TFields::FindField(const QString &name) const
{
    for (TField *field : m_fields) {
        // The first match in list order wins.
        if (QString::compare(field->FieldName(), name, Qt::CaseInsensitive) == 0)
            return field;
    }
    return nullptr;
}

TField *TFields::FieldByName(const QString &name) const
{
    TField *field = FindField(name);
    if (!field)
        DatabaseError(DbMessage::FieldNotFound, {name}, m_dataSet);
    return field;
}

TField *TFields::FieldByNumber(int fieldNo) const
{
    for (TField *field : m_fields) {
        if (field->FieldNo() == fieldNo)
            return field;
    }
    return nullptr;
}

void TFields::Add(TField *field)
{
    m_fields.push_back(field);
}

void TFields::Remove(TField *field)
{
    // A field that is not in the list is no error.
    std::erase(m_fields, field);
}

void TFields::SetFieldIndex(TField *field, int index)
{
    const int current = IndexOf(field);
    if (current < 0)
        return;
    // The field was found, so Count() is at least 1 and the clamp bounds are in order.
    index = std::clamp(index, 0, Count() - 1);
    if (index == current)
        return;
    // The index is the final position: moving A to 2 in A B C D leaves B C D after the erase, then
    // B C A D.
    m_fields.erase(m_fields.begin() + current);
    m_fields.insert(m_fields.begin() + index, field);
    if (m_dataSet)
        m_dataSet->fieldListChanged();
}

} // namespace kiv
