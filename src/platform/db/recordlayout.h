#pragma once

#include "platform/core/fieldtypetraits.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kiv {

// The kind that keeps values of a field type; false for types no field can hold (cursors, ADT,
// arrays, references, nested data sets, interfaces).
bool storeKindOf(TFieldType type, TStoreKind &kind);
bool isVariableKind(TStoreKind kind);
// Bytes of the column's slot in a record.
std::uint32_t storeKindWidth(TStoreKind kind);

// The byte layout of a record: byte 0 holds the update status (bits 0-1) and the deleted flag,
// then one null bit per column (set = Null), then the values, widest first. Records are packed
// (values are read and written with memcpy), which keeps a million-row store small.
class TRecordLayout
{
public:
    static constexpr std::uint8_t kStatusMask = 0x03;
    static constexpr std::uint8_t kDeletedFlag = 0x80;

    TRecordLayout() = default;
    explicit TRecordLayout(std::vector<TStoreKind> kinds);

    // Where a column's null bit is: the byte of the record and the bit's mask in it.
    static std::uint32_t nullByte(int column) { return 1 + unsigned(column) / 8; }
    static std::uint8_t nullMask(int column) { return std::uint8_t(1u << (unsigned(column) % 8)); }

    int columnCount() const { return int(m_kinds.size()); }
    TStoreKind kind(int column) const { return m_kinds[std::size_t(column)]; }
    std::uint32_t offset(int column) const { return m_offsets[std::size_t(column)]; }
    std::uint32_t rowSize() const { return m_rowSize; }
    bool hasVariableColumns() const { return m_variableColumns; }
    // The text and bytes columns, whose values live in the arena.
    const std::vector<int> &arenaColumns() const { return m_arenaColumns; }

    // Status 0 and every column Null.
    void initRow(std::byte *row) const;

private:
    std::vector<TStoreKind> m_kinds;
    std::vector<std::uint32_t> m_offsets;
    std::vector<int> m_arenaColumns;
    std::uint32_t m_rowSize = 1;
    bool m_variableColumns = false;
};

} // namespace kiv
