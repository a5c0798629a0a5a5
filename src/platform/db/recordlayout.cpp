/*
 * Turns a list of column kinds into the fixed byte positions of a packed record, and prepares
 * empty records of that form. The constructor computes everything once; readers and writers then
 * find a value by its column's offset and its null bit by the column number alone.
 */
#include "platform/db/recordlayout.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace kiv {

std::uint32_t storeKindWidth(TStoreKind kind)
{
    switch (kind) {
    case TStoreKind::Bool:
        return 1;
    case TStoreKind::Int16:
    case TStoreKind::UInt16:
        return 2;
    // A Variant's slot holds its 4-byte index in the arena's pool, while texts and bytes hold an
    // 8-byte TArenaRef.
    case TStoreKind::Int32:
    case TStoreKind::Variant:
        return 4;
    case TStoreKind::Int64:
    case TStoreKind::Double:
    case TStoreKind::Currency:
    case TStoreKind::DateTime:
    case TStoreKind::Text:
    case TStoreKind::Bytes:
        return 8;
    }
    return 8;
}

bool storeKindOf(TFieldType type, TStoreKind &kind)
{
    const TFieldTypeTraits &traits = fieldTypeTraits(type);
    // On false, kind is left as the caller had it.
    if (traits.category == TFieldCategory::None)
        return false;
    kind = traits.store;
    return true;
}

bool isVariableKind(TStoreKind kind)
{
    return kind == TStoreKind::Text || kind == TStoreKind::Bytes || kind == TStoreKind::Variant;
}

TRecordLayout::TRecordLayout(std::vector<TStoreKind> kinds)
    : m_kinds(std::move(kinds))
    , m_offsets(m_kinds.size())
{
    const std::uint32_t nullBytes = std::uint32_t(m_kinds.size() + 7) / 8;
    std::vector<std::size_t> order(m_kinds.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort moves column numbers, not the columns, and being stable keeps equal widths in
    // column order. For Bool, Int32, Double the values start at 2, after the status and one null
    // byte: Double at 2, Int32 at 10, Bool at 14, a row of 15 bytes.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return storeKindWidth(m_kinds[a]) > storeKindWidth(m_kinds[b]);
    });
    std::uint32_t at = 1 + nullBytes;
    for (std::size_t column : order) {
        m_offsets[column] = at;
        at += storeKindWidth(m_kinds[column]);
        m_variableColumns = m_variableColumns || isVariableKind(m_kinds[column]);
    }
    m_rowSize = at;
    for (std::size_t column = 0; column < m_kinds.size(); ++column) {
        if (m_kinds[column] == TStoreKind::Text || m_kinds[column] == TStoreKind::Bytes)
            m_arenaColumns.push_back(int(column));
    }
}

void TRecordLayout::initRow(std::byte *row) const
{
    // Zeroed slots matter because the numeric getters of TRowView read them without testing the
    // null bit.
    std::memset(row, 0, m_rowSize);
    const std::size_t columns = m_kinds.size();
    for (std::size_t byte = 0; byte < (columns + 7) / 8; ++byte) {
        // The last null byte sets bits for existing columns only: 10 columns give 0xFF and then
        // 0x03.
        const std::size_t bits = std::min<std::size_t>(8, columns - byte * 8);
        row[1 + byte] = std::byte((1u << bits) - 1);
    }
}

} // namespace kiv
