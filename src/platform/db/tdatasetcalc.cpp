// TDataSet: calculated and lookup fields of the buffered rows.
#include "platform/db/tdatalink.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"

#include <algorithm>

namespace kiv {

const TRowBuffer *TDataSet::calcRecord(RowId row) const
{
    if (!hasCalcFields() || row == TRecordStore::kNoRow)
        return nullptr;
    if (isEditRow(row)) {
        if (!m_editCalcValid) {
            m_editCalcValid = true;
            try {
                calculateRow(row, m_editCalc);
            } catch (...) {
                m_editCalcValid = false;
                throw;
            }
        }
        return &m_editCalc;
    }
    const auto found = m_calcCache.find(row);
    if (found != m_calcCache.end())
        return &found->second;
    TRowBuffer record;
    calculateRow(row, record);
    return &m_calcCache.insert_or_assign(row, std::move(record)).first->second;
}

void TDataSet::calculateRow(RowId row, TRowBuffer &target) const
{
    target.reset(&m_calcLayout);
    StateGuard guard(this, dsCalcFields, row);
    auto *self = const_cast<TDataSet *>(this);
    self->m_calcTarget = &target;
    calculateLookupFields();
    self->DoOnCalcFields();
}

void TDataSet::calculateLookupFields() const
{
    for (TField *field : *m_fields) {
        if (field->FieldKind() != fkLookup)
            continue;
        const Variant value = field->lookupValue();
        TRowWriter writer = m_calcTarget->writer();
        writer.setValue(field->storeColumn(), value);
    }
}

void TDataSet::RecalcLookupField(TField *field)
{
    if (!field || field->DataSet() != this || field->FieldKind() != fkLookup
        || m_state == dsInactive || !hasCalcFields())
        return;
    const RowId row = cursorRow();
    if (row == TRecordStore::kNoRow)
        return;
    // A record not calculated yet is calculated whole, this field with the rest.
    const bool calculated = isEditRow(row) ? m_editCalcValid : m_calcCache.contains(row);
    auto *record = const_cast<TRowBuffer *>(calcRecord(row));
    if (calculated) {
        StateGuard guard(this, dsCalcFields, row);
        m_calcTarget = record;
        const Variant value = field->lookupValue();
        record->writer().setValue(field->storeColumn(), value);
    }
    if (!ControlsDisabled() && !m_dataSources.empty())
        notifySources(deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

void TDataSet::ensureCalculated(int first, int count)
{
    if (!hasCalcFields())
        return;
    const int end = std::min(first + count, int(m_order.size()));
    for (int position = std::max(first, 0); position < end; ++position)
        calcRecord(m_order[std::size_t(position)]);
}

void TDataSet::pruneCalcCache()
{
    std::size_t buffered = 1;
    const std::vector<TDataLink *> links = allLinks();
    for (const TDataLink *link : links)
        buffered += std::size_t(link->BufferCount());
    if (m_calcCache.size() <= 2 * buffered + 64)
        return;
    std::unordered_map<RowId, TRowBuffer> kept;
    const auto keep = [&](int position) {
        if (position < 0 || std::size_t(position) >= m_order.size())
            return;
        const auto found = m_calcCache.find(m_order[std::size_t(position)]);
        if (found != m_calcCache.end())
            kept.insert_or_assign(found->first, std::move(found->second));
    };
    keep(m_cursor);
    for (const TDataLink *link : links) {
        for (int i = 0; i < link->BufferCount(); ++i)
            keep(link->FirstRecord() + i);
    }
    m_calcCache = std::move(kept);
}

} // namespace kiv
