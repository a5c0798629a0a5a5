#include "platform/classes/binarycomponentsink.h"

#include "platform/classes/extendedfloat.h"
#include "platform/classes/streamingtexts.h"
#include "platform/core/codepage.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"

#include <bit>

namespace kiv {

using namespace streamtexts;

namespace {

constexpr char kSignature[] = "TPF0";
constexpr std::uint8_t kPrefixMark = 0xF0;

void appendByte(QByteArray &out, std::uint8_t byte)
{
    out.append(char(byte));
}

template<class T> void appendLittleEndian(QByteArray &out, T value)
{
    const auto bits = std::make_unsigned_t<T>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        appendByte(out, std::uint8_t(bits >> (8 * i)));
}

void appendShortString(QByteArray &out, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > 255)
        throw EWriteError(streamtexts::text(kNameTooLong));
    appendByte(out, std::uint8_t(bytes.size()));
    out.append(bytes);
}

void appendInteger(QByteArray &out, std::int64_t value)
{
    const TValueType type = StreamValue::fromInteger(value).type;
    appendByte(out, type);
    switch (type) {
    case vaInt8:
        appendLittleEndian(out, std::int8_t(value));
        break;
    case vaInt16:
        appendLittleEndian(out, std::int16_t(value));
        break;
    case vaInt32:
        appendLittleEndian(out, std::int32_t(value));
        break;
    default:
        appendLittleEndian(out, value);
        break;
    }
}

void appendUtf16(QByteArray &out, TValueType type, const QString &text)
{
    appendByte(out, type);
    appendLittleEndian(out, std::int32_t(text.size()));
    for (QChar c : text)
        appendLittleEndian(out, std::uint16_t(c.unicode()));
}

// Plain text goes single-byte (code page 1251 for what it maps); anything the page lacks as
// UTF-16.
void appendString(QByteArray &out, const StreamValue &value)
{
    if (value.type == vaUTF8String) {
        const QByteArray bytes = value.text.toUtf8();
        appendByte(out, vaUTF8String);
        appendLittleEndian(out, std::int32_t(bytes.size()));
        out.append(bytes);
        return;
    }
    qsizetype unmapped = 0;
    const AnsiString ansi = value.type == vaString || value.type == vaLString
        ? toAnsi(value.text, &unmapped)
        : AnsiString();
    if (value.type == vaWString || value.type == vaUString || unmapped > 0) {
        appendUtf16(out, value.type == vaUString ? vaUString : vaWString, value.text);
        return;
    }
    if (ansi.size() <= 255) {
        appendByte(out, vaString);
        appendByte(out, std::uint8_t(ansi.size()));
    } else {
        appendByte(out, vaLString);
        appendLittleEndian(out, std::int32_t(ansi.size()));
    }
    out.append(ansi.data(), qsizetype(ansi.size()));
}

void appendProperty(QByteArray &out, const StreamProperty &property);

void appendValue(QByteArray &out, const StreamValue &value)
{
    if (value.isInteger() && value.type != vaQWord) {
        appendInteger(out, value.integer);
        return;
    }
    if (value.isString()) {
        appendString(out, value);
        return;
    }
    if (!value.isFiniteNumber())
        throw EWriteError(streamtexts::text(kInvalidNumber));
    appendByte(out, value.type);
    switch (value.type) {
    case vaQWord:
    case vaCurrency:
        appendLittleEndian(out, value.integer);
        break;
    case vaExtended:
        for (std::uint8_t byte : doubleToExtended(value.number))
            appendByte(out, byte);
        break;
    case vaSingle:
        appendLittleEndian(out, std::bit_cast<std::uint32_t>(float(value.number)));
        break;
    case vaDate:
        appendLittleEndian(out, std::bit_cast<std::uint64_t>(value.number));
        break;
    case vaIdent:
        appendShortString(out, value.text);
        break;
    case vaBinary:
        appendLittleEndian(out, std::int32_t(value.bytes.size()));
        out.append(value.bytes);
        break;
    case vaSet:
        for (const QString &name : value.names)
            appendShortString(out, name);
        appendByte(out, 0);
        break;
    case vaList:
        for (const StreamValue &item : value.items)
            appendValue(out, item);
        appendByte(out, vaNull);
        break;
    case vaCollection:
        for (const StreamItem &item : value.collection) {
            if (item.hasOrder)
                appendInteger(out, item.order);
            appendByte(out, vaList);
            for (const StreamProperty &property : item.properties)
                appendProperty(out, property);
            appendByte(out, vaNull);
        }
        appendByte(out, vaNull);
        break;
    default:
        break;
    }
}

void appendProperty(QByteArray &out, const StreamProperty &property)
{
    appendShortString(out, property.name);
    appendValue(out, property.value);
}

} // namespace

BinaryComponentSink::BinaryComponentSink(TStream *stream)
    : m_stream(stream)
{ }

void BinaryComponentSink::writeSignature()
{
    m_stream->WriteBuffer(kSignature, 4);
}

void BinaryComponentSink::beginObject(const StreamObjectHead &head)
{
    QByteArray out;
    // A class name of 240 bytes or more would read as a flags byte: it gets an empty one first.
    if (!head.flags.isEmpty() || head.className.toUtf8().size() >= kPrefixMark) {
        appendByte(out, std::uint8_t(kPrefixMark | head.flags.bits()));
        if (head.flags.contains(ffChildPos))
            appendInteger(out, head.childPos);
    }
    appendShortString(out, head.className);
    appendShortString(out, head.name);
    flush(out);
}

void BinaryComponentSink::property(const StreamProperty &property)
{
    QByteArray out;
    appendProperty(out, property);
    flush(out);
}

void BinaryComponentSink::endProperties()
{
    QByteArray out;
    appendByte(out, vaNull);
    flush(out);
}

void BinaryComponentSink::endObject()
{
    endProperties();
}

void BinaryComponentSink::flush(const QByteArray &out)
{
    m_stream->WriteBuffer(out);
}

} // namespace kiv
