#include "platform/db/rowwriter.h"

#include "platform/core/exceptions.h"
#include "platform/db/dbmessages.h"

#include <QStringDecoder>

#include <cassert>
#include <cstring>
#include <string_view>

namespace kiv {

namespace {

std::uint32_t checkedLength(qsizetype bytes)
{
    if (bytes < 0 || quint64(bytes) > TArenaRef::kMaxLength)
        throw EOutOfMemory(dbMessage(DbMessage::ValueTooLong));
    return std::uint32_t(bytes);
}

// A text with a character the one-byte form lacks, or with malformed bytes, in UTF-16: out of
// the way of the one-byte path, which then saves no registers for it.
[[gnu::noinline]] TArenaRef decodeWide(TRecordArena &arena, const char *data, qsizetype size)
{
    // No more units than bytes.
    auto *out = reinterpret_cast<char16_t *>(arena.room(checkedLength(size * 2)));
    std::size_t units = 0;
    if (!decodeUtf8(std::string_view(data, std::size_t(size)), out, units)) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QChar *end
            = decoder.appendToBuffer(reinterpret_cast<QChar *>(out), QByteArrayView(data, size));
        units = std::size_t(end - reinterpret_cast<QChar *>(out));
    }
    return arena.commit(std::uint32_t(units * 2));
}

} // namespace

void TRowWriter::setNull(int column)
{
    m_row[1 + column / 8] |= std::byte(1u << (column % 8));
    // A Null fixed-width value keeps zero bytes, the typed reads' answer for Null, so that they
    // take the slot of a stored row without testing its bit (see TField::plainRead). Texts,
    // bytes and Variants are read only after their bit.
    const TStoreKind kind = m_layout->kind(column);
    if (!isVariableKind(kind))
        std::memset(m_row + m_layout->offset(column), 0, storeKindWidth(kind));
}

void TRowWriter::storeBytes(int column, const void *data, std::uint32_t bytes, bool oneByte)
{
    const std::uint32_t offset = m_layout->offset(column);
    if (!view().isNull(column)) {
        TArenaRef old;
        std::memcpy(&old, m_row + offset, sizeof old);
        if (m_arena->overwrite(old, data, bytes, oneByte)) {
            std::memcpy(m_row + offset, &old, sizeof old);
            return;
        }
    }
    const TArenaRef ref = m_arena->store(data, bytes, oneByte);
    std::memcpy(m_row + offset, &ref, sizeof ref);
    clearNull(column);
}

void TRowWriter::setText(int column, QStringView text)
{
    assert(m_layout->kind(column) == TStoreKind::Text);
    const std::uint32_t size = checkedLength(text.size() * 2) / 2;
    if (view().isNull(column)) {
        // A value not set yet (a new or a calculated row) is narrowed straight into the arena;
        // the room is kept only when every character has its byte.
        auto *out = reinterpret_cast<std::uint8_t *>(m_arena->room(size));
        if (onebyte::encode(text, out)) {
            const TArenaRef ref = m_arena->commit(size, true);
            std::memcpy(m_row + m_layout->offset(column), &ref, sizeof ref);
            clearNull(column);
            return;
        }
    } else {
        // Over a set value: narrowed aside first, then written over it where it fits.
        constexpr std::uint32_t kOnStack = 256;
        if (size <= kOnStack) {
            std::uint8_t narrow[kOnStack];
            if (onebyte::encode(text, narrow)) {
                storeBytes(column, narrow, size, true);
                return;
            }
        } else {
            QByteArray narrow(qsizetype(size), Qt::Uninitialized);
            if (onebyte::encode(text, reinterpret_cast<std::uint8_t *>(narrow.data()))) {
                storeBytes(column, narrow.constData(), size, true);
                return;
            }
        }
    }
    storeBytes(column, text.utf16(), size * 2, false);
}

void TRowWriter::setStoredText(int column, const TStoredText &text)
{
    assert(m_layout->kind(column) == TStoreKind::Text);
    storeBytes(column, text.data(), text.byteCount(), text.isOneByte());
}

void TRowWriter::decodeText(int column, const char *data, qsizetype size)
{
    assert(m_layout->kind(column) == TStoreKind::Text);
    // Decoded at the end of the arena and kept there: no character takes more than its bytes
    // in the one-byte form.
    const std::uint32_t bytes = checkedLength(size);
    std::size_t chars = 0;
    const TArenaRef ref = onebyte::decodeUtf8(std::string_view(data, std::size_t(size)),
                              reinterpret_cast<std::uint8_t *>(m_arena->room(bytes)), chars)
        ? m_arena->commit(std::uint32_t(chars), true)
        : decodeWide(*m_arena, data, size);
    std::memcpy(m_row + m_layout->offset(column), &ref, sizeof ref);
    clearNull(column);
}

void TRowWriter::setBytes(int column, QByteArrayView bytes)
{
    assert(m_layout->kind(column) == TStoreKind::Bytes);
    storeBytes(column, bytes.data(), checkedLength(bytes.size()));
}

void TRowWriter::setVariant(int column, const Variant &value)
{
    assert(m_layout->kind(column) == TStoreKind::Variant);
    if (value.isNull() || value.isEmpty()) {
        setNull(column);
        return;
    }
    if (!view().isNull(column)) {
        std::uint32_t index = 0;
        std::memcpy(&index, m_row + m_layout->offset(column), sizeof index);
        m_arena->variant(index) = value;
        return;
    }
    write(column, m_arena->addVariant(value));
}

void TRowWriter::setValue(int column, const Variant &value)
{
    if (value.isNull() || value.isEmpty()) {
        setNull(column);
        return;
    }
    switch (m_layout->kind(column)) {
    case TStoreKind::Bool:
        setBool(column, value.toBool());
        break;
    case TStoreKind::Int16:
        setInt16(column, std::int16_t(value.toInt()));
        break;
    case TStoreKind::UInt16:
        setUInt16(column, std::uint16_t(value.toInt()));
        break;
    case TStoreKind::Int32:
        setInt32(column, value.toInt());
        break;
    case TStoreKind::Int64:
        setInt64(column, value.toInt64());
        break;
    case TStoreKind::Double:
        setDouble(column, value.toDouble());
        break;
    case TStoreKind::Currency:
        setCurrency(column, value.toCurrency());
        break;
    case TStoreKind::DateTime:
        setDateTime(column, value.toDateTime());
        break;
    case TStoreKind::Text:
        setText(column, value.isText() ? QStringView(value.textRef()) : value.toString());
        break;
    case TStoreKind::Bytes:
        setBytes(column, value.isArray() ? VarArrayToBytes(value) : value.toString().toLatin1());
        break;
    case TStoreKind::Variant:
        setVariant(column, value);
        break;
    }
}

void TRowWriter::copyColumn(int column, const TRowView &source, int sourceColumn)
{
    if (source.isNull(sourceColumn)) {
        setNull(column);
        return;
    }
    switch (m_layout->kind(column)) {
    case TStoreKind::Text:
        setStoredText(column, source.text(sourceColumn));
        break;
    case TStoreKind::Bytes:
        setBytes(column, source.bytes(sourceColumn));
        break;
    case TStoreKind::Variant:
        setVariant(column, source.variant(sourceColumn));
        break;
    default: {
        std::memcpy(m_row + m_layout->offset(column), source.rawValue(sourceColumn),
            storeKindWidth(m_layout->kind(column)));
        clearNull(column);
        break;
    }
    }
}

void TRowWriter::setStatus(TUpdateStatus status)
{
    m_row[0] = (m_row[0] & std::byte(~TRecordLayout::kStatusMask)) | std::byte(status);
}

} // namespace kiv
