#include "platform/db/rowwriter.h"

#include "platform/core/exceptions.h"

#include <QStringDecoder>

#include <cassert>
#include <limits>

namespace kiv {

namespace {

std::uint32_t checkedLength(qsizetype bytes)
{
    if (bytes < 0 || quint64(bytes) > std::numeric_limits<std::uint32_t>::max() - 8)
        throw EOutOfMemory(QStringLiteral("value too long"));
    return std::uint32_t(bytes);
}

} // namespace

void TRowWriter::setNull(int column)
{
    m_row[1 + column / 8] |= std::byte(1u << (column % 8));
}

void TRowWriter::storeBytes(int column, const void *data, std::uint32_t bytes)
{
    const std::uint32_t offset = m_layout->offset(column);
    if (!view().isNull(column)) {
        TArenaRef old;
        std::memcpy(&old, m_row + offset, sizeof old);
        if (m_arena->overwrite(old, data, bytes))
            return;
    }
    const TArenaRef ref = m_arena->store(data, bytes);
    std::memcpy(m_row + offset, &ref, sizeof ref);
    clearNull(column);
}

void TRowWriter::setText(int column, QStringView text)
{
    assert(m_layout->kind(column) == TStoreKind::Text);
    storeBytes(column, text.utf16(), checkedLength(text.size() * 2));
}

void TRowWriter::setTextUtf8(int column, const char *data, qsizetype size)
{
    assert(m_layout->kind(column) == TStoreKind::Text);
    const std::uint32_t room = checkedLength(size * 2);
    TArenaRef ref;
    auto *out = reinterpret_cast<char16_t *>(m_arena->allocate(room, ref));
    qsizetype i = 0;
    for (; i < size && static_cast<unsigned char>(data[i]) < 0x80; ++i)
        out[i] = char16_t(data[i]);
    qsizetype units = i;
    if (i < size) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QChar *end = decoder.appendToBuffer(
            reinterpret_cast<QChar *>(out + i), QByteArrayView(data + i, size - i));
        units = end - reinterpret_cast<QChar *>(out);
    }
    m_arena->shrink(ref, std::uint32_t(units * 2));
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
        setText(column, source.text(sourceColumn));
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

void TRowWriter::setDeleted()
{
    m_row[0] |= std::byte(TRecordLayout::kDeletedFlag);
}

} // namespace kiv
