#pragma once

#include "platform/core/currency.h"
#include "platform/core/datetime.h"
#include "platform/core/variant.h"
#include "platform/db/dbtypes.h"
#include "platform/db/recordarena.h"
#include "platform/db/recordlayout.h"
#include "platform/db/storedtext.h"

#include <QByteArrayView>

#include <cstring>

namespace kiv {

// Read access to one record of a store or a record buffer. Valid while the record is not
// written and, for store records, until the next row is appended. Each getter expects the
// column's kind; a Null value reads as zero, false, an empty text or Null.
class TRowView
{
public:
    TRowView() = default;
    TRowView(const TRecordLayout *layout, const std::byte *row, const TRecordArena *arena)
        : m_layout(layout)
        , m_row(row)
        , m_arena(arena)
    { }

    bool isValid() const { return m_row != nullptr; }
    const TRecordLayout &layout() const { return *m_layout; }
    TUpdateStatus status() const
    {
        return TUpdateStatus(std::uint8_t(m_row[0]) & TRecordLayout::kStatusMask);
    }
    bool isDeleted() const { return (std::uint8_t(m_row[0]) & TRecordLayout::kDeletedFlag) != 0; }

    bool isNull(int column) const
    {
        return isNullAt(TRecordLayout::nullByte(column), TRecordLayout::nullMask(column));
    }
    // The null bit at its place (see TRecordLayout::nullByte), for readers that keep it.
    bool isNullAt(std::uint32_t byte, std::uint8_t mask) const
    {
        return (std::uint8_t(m_row[byte]) & mask) != 0;
    }
    bool boolean(int column) const { return read<std::uint8_t>(column) != 0; }
    std::int16_t int16(int column) const { return read<std::int16_t>(column); }
    std::uint16_t uint16(int column) const { return read<std::uint16_t>(column); }
    std::int32_t int32(int column) const { return read<std::int32_t>(column); }
    std::int64_t int64(int column) const { return read<std::int64_t>(column); }
    double float64(int column) const { return read<double>(column); }
    Currency currency(int column) const { return Currency::fromRaw(read<std::int64_t>(column)); }
    TDateTime dateTime(int column) const { return read<double>(column); }
    // The text in place, in its stored form (see TStoredText).
    TStoredText text(int column) const
    {
        return isNull(column) ? TStoredText() : textAt(m_layout->offset(column));
    }
    QByteArrayView bytes(int column) const
    {
        if (isNull(column))
            return {};
        const TArenaRef ref = read<TArenaRef>(column);
        return QByteArrayView(m_arena->data(ref), qsizetype(ref.length()));
    }
    // A value at a known offset of the record (a field keeps its column's offset).
    template<class T> T valueAt(std::uint32_t offset) const
    {
        T value;
        std::memcpy(&value, m_row + offset, sizeof(T));
        return value;
    }
    TStoredText textAt(std::uint32_t offset) const
    {
        const TArenaRef ref = valueAt<TArenaRef>(offset);
        return TStoredText(m_arena->data(ref), ref.length(), ref.isOneByte());
    }
    // The column's bytes in the record (its inline value or its arena reference).
    const std::byte *rawValue(int column) const { return m_row + m_layout->offset(column); }
    Variant variant(int column) const
    {
        return isNull(column) ? Null() : m_arena->variant(read<std::uint32_t>(column));
    }

    // Numeric kinds widened; 0 for Null and for kinds that are not numbers.
    std::int64_t asInt64(int column) const
    {
        if (isNull(column))
            return 0;
        switch (m_layout->kind(column)) {
        case TStoreKind::Bool:
            return boolean(column) ? 1 : 0;
        case TStoreKind::Int16:
            return int16(column);
        case TStoreKind::UInt16:
            return uint16(column);
        case TStoreKind::Int32:
            return int32(column);
        case TStoreKind::Int64:
            return int64(column);
        default:
            return 0;
        }
    }
    double asDouble(int column) const
    {
        if (isNull(column))
            return 0;
        switch (m_layout->kind(column)) {
        case TStoreKind::Double:
        case TStoreKind::DateTime:
            return float64(column);
        case TStoreKind::Currency:
            return currency(column).toDouble();
        default:
            return double(asInt64(column));
        }
    }
    // The value as the data-set layer hands it out: Null, or the Variant of the kind (varInteger
    // for every integer up to 32 bits, varInt64, varDouble, varCurrency, varDate, varBoolean, text,
    // a byte array).
    Variant value(int column) const;

    // Orders two values of the same column kind: Null first, text case-insensitively by Unicode.
    // Answers -1, 0 or +1.
    static int compare(const TRowView &a, const TRowView &b, int column);

private:
    template<class T> T read(int column) const
    {
        T value;
        std::memcpy(&value, m_row + m_layout->offset(column), sizeof(T));
        return value;
    }

    const TRecordLayout *m_layout = nullptr;
    const std::byte *m_row = nullptr;
    const TRecordArena *m_arena = nullptr;
};

} // namespace kiv
