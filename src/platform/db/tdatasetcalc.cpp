// TDataSet: calculated and lookup fields of the buffered rows.
#include "platform/db/tdatalink.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"

#include <QVarLengthArray>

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
    // A record the cache let go of, with its memory: a scan calculates row after row without
    // allocating (see pruneCalcCache).
    if (m_calcSpare.empty()) {
        TRowBuffer record;
        calculateRow(row, record);
        return &m_calcCache.insert_or_assign(row, std::move(record)).first->second;
    }
    CalcNode node = std::move(m_calcSpare.back());
    m_calcSpare.pop_back();
    node.key() = row;
    calculateRow(row, node.mapped());
    auto inserted = m_calcCache.insert(std::move(node));
    if (!inserted.inserted) {
        // The calculation itself read the row's calculated values: the newer ones hold.
        inserted.position->second = std::move(inserted.node.mapped());
        m_calcSpare.push_back(std::move(inserted.node));
    }
    return &inserted.position->second;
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
    // By index: a lookup may free or add fields, and the list is found again then.
    for (std::size_t i = 0; i < m_lookupFields.size(); ++i) {
        TField *field = m_lookupFields[i];
        const Variant value = field->lookupValue();
        TRowWriter writer = m_calcTarget->writer();
        writer.setValue(field->storeColumn(), value);
    }
}

void TDataSet::findLookupFields()
{
    m_lookupFields.clear();
    for (TField *field : *m_fields) {
        if (field->FieldKind() == fkLookup)
            m_lookupFields.push_back(field);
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
    // The smallest limit, before the links are counted: most steps of a scan end here.
    constexpr std::size_t kSlack = 64;
    if (m_calcCache.size() <= 2 + kSlack)
        return;
    std::size_t buffered = 1;
    const std::vector<TDataLink *> links = allLinks();
    for (const TDataLink *link : links)
        buffered += std::size_t(link->BufferCount());
    const std::size_t limit = 2 * buffered + kSlack;
    if (m_calcCache.size() <= limit)
        return;
    // The rows still shown: the current one and every link's window.
    QVarLengthArray<RowId, 64> shown;
    const auto keep = [&](int position) {
        if (position >= 0 && std::size_t(position) < m_order.size())
            shown.push_back(m_order[std::size_t(position)]);
    };
    keep(m_cursor);
    for (const TDataLink *link : links) {
        for (int i = 0; i < link->BufferCount(); ++i)
            keep(link->FirstRecord() + i);
    }
    std::sort(shown.begin(), shown.end());
    for (auto it = m_calcCache.begin(); it != m_calcCache.end();) {
        const auto next = std::next(it);
        if (!std::binary_search(shown.begin(), shown.end(), it->first)) {
            CalcNode node = m_calcCache.extract(it);
            if (m_calcSpare.size() < limit)
                m_calcSpare.push_back(std::move(node));
        }
        it = next;
    }
}

} // namespace kiv
