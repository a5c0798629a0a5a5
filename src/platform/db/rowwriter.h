#pragma once

#include "platform/db/rowview.h"

#include <QByteArrayView>
#include <QStringView>

#include <cstdint>

namespace kiv {

// Write access to one record of a store or a record buffer, typed per column kind, with no
// Variant on the way. Each setter expects the column's kind (checked by assertion); setting a
// value clears the column's null bit. Texts and bytes are copied into the record's arena; a
// shorter value replaces the old one in place. Store records: valid until the next append.
class TRowWriter
{
public:
    TRowWriter(const TRecordLayout *layout, std::byte *row, TRecordArena *arena)
        : m_layout(layout)
        , m_row(row)
        , m_arena(arena)
    { }

    TRowView view() const { return TRowView(m_layout, m_row, m_arena); }

    void setNull(int column);
    void setBool(int column, bool value) { write<std::uint8_t>(column, value ? 1 : 0); }
    void setInt16(int column, std::int16_t value) { write(column, value); }
    void setUInt16(int column, std::uint16_t value) { write(column, value); }
    void setInt32(int column, std::int32_t value) { write(column, value); }
    void setInt64(int column, std::int64_t value) { write(column, value); }
    void setDouble(int column, double value) { write(column, value); }
    void setCurrency(int column, Currency value) { write(column, value.raw()); }
    void setDateTime(int column, TDateTime value) { write(column, value); }
    // Kept one byte a character when every character has one (see TStoredText), else UTF-16.
    void setText(int column, QStringView text);
    // A text in its stored form, copied as it is.
    void setStoredText(int column, const TStoredText &text);
    // UTF-8 bytes decoded straight into the arena, in the one-byte form when the text fits it
    // (malformed sequences become U+FFFD). Empty texts, most of some results, take no call.
    void setTextUtf8(int column, const char *data, qsizetype size)
    {
        if (size != 0) {
            decodeText(column, data, size);
            return;
        }
        const TArenaRef empty = m_arena->emptyText();
        std::memcpy(m_row + m_layout->offset(column), &empty, sizeof empty);
        clearNull(column);
    }
    void setBytes(int column, QByteArrayView bytes);
    void setVariant(int column, const Variant &value);

    // A Variant converted to the column's kind (Null and Unassigned give Null); conversion
    // failures raise as the Variant conversions do.
    void setValue(int column, const Variant &value);
    // Copies the column of another record of the same kind (deep: texts and bytes are copied).
    void copyColumn(int column, const TRowView &source, int sourceColumn);

    void setStatus(TUpdateStatus status);

private:
    template<class T> void write(int column, T value)
    {
        std::memcpy(m_row + m_layout->offset(column), &value, sizeof(T));
        clearNull(column);
    }
    void clearNull(int column) { m_row[1 + column / 8] &= std::byte(~(1u << (column % 8))); }
    void storeBytes(int column, const void *data, std::uint32_t bytes, bool oneByte = false);
    void decodeText(int column, const char *data, qsizetype size);

    const TRecordLayout *m_layout;
    std::byte *m_row;
    TRecordArena *m_arena;
};

} // namespace kiv
