/*
 * Turns the events of a component being written into tagged binary data. The append helpers encode
 * names and values into m_out, and flush passes the bytes to the stream at the end of each head,
 * property and closing marker, or sooner when a scalar fills the buffer. The caller's order of
 * events is the layout of the output: nothing here checks that each begin has its end.
 * BinaryComponentSource reads the same form back.
 */
#include "platform/classes/binarycomponentsink.h"

#include "platform/classes/extendedfloat.h"
#include "platform/classes/streamingmessages.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"

namespace kiv {

using namespace streamingmsg;

namespace {

constexpr char kSignature[] = "TPF0";
constexpr std::uint8_t kPrefixMark = 0xF0;

void appendByte(QByteArray &out, std::uint8_t byte)
{
    out.append(char(byte));
}

// Lowest byte first, whatever the machine's own order: the 16-bit value 300 (0x012C) goes out as
// 2C 01. The unsigned copy keeps negative values' bits as they are.
template<class T> void appendLittleEndian(QByteArray &out, T value)
{
    const auto bits = std::make_unsigned_t<T>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        appendByte(out, std::uint8_t(bits >> (8 * i)));
}

void appendShortString(QByteArray &out, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // The limit is on UTF-8 bytes, not characters, since the length has to fit in one byte.
    if (bytes.size() > 255)
        throw EWriteError(streamingmsg::text(kNameTooLong));
    appendByte(out, std::uint8_t(bytes.size()));
    out.append(bytes);
}

void appendInteger(QByteArray &out, std::int64_t value)
{
    // The tag fixes how many bytes follow, so both must come from the same choice: a reader takes
    // the width from the tag alone.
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

// Every string as its UTF-8 bytes, as the class library writes a string property.
void appendString(QByteArray &out, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // 255 bytes still fit the one-byte length; 256 need the long form with a four-byte length.
    if (bytes.size() <= 255) {
        appendByte(out, vaString);
        appendByte(out, std::uint8_t(bytes.size()));
    } else {
        appendByte(out, vaLString);
        appendLittleEndian(out, std::int32_t(bytes.size()));
    }
    out.append(bytes);
}

void appendExtended(QByteArray &out, const ExtendedBytes &bytes)
{
    appendByte(out, vaExtended);
    for (std::uint8_t byte : bytes)
        appendByte(out, byte);
}

// Single, currency and date go as extended too: older readers refuse their own tags.
void appendNumber(QByteArray &out, const StreamValue &value)
{
    // Refused here because the reader also rejects numbers that are not finite.
    if (!value.isFiniteNumber())
        throw EWriteError(streamingmsg::text(kInvalidNumber));
    switch (value.type) {
    case vaExtended:
        appendExtended(out, value.extended);
        break;
    case vaCurrency:
        // A currency is held in the integer field, so it needs its own conversion and not the one
        // for doubles.
        appendExtended(out, currencyToExtended(value.integer));
        break;
    case vaQWord:
        appendByte(out, vaQWord);
        appendLittleEndian(out, value.integer);
        break;
    default:
        appendExtended(out, doubleToExtended(value.number));
        break;
    }
}

void appendScalar(QByteArray &out, const StreamValue &value)
{
    // An unsigned 64-bit value must keep its own tag, so it does not go through appendInteger,
    // which picks a signed one.
    if (value.isInteger() && value.type != vaQWord) {
        appendInteger(out, value.integer);
        return;
    }
    if (value.isString()) {
        appendString(out, value.text);
        return;
    }
    if (value.isNumber()) {
        appendNumber(out, value);
        return;
    }
    // For tags without a case below, the tag itself is the whole value.
    appendByte(out, value.type);
    switch (value.type) {
    case vaIdent:
        appendShortString(out, value.text);
        break;
    case vaBinary:
        appendLittleEndian(out, std::int32_t(value.bytes.size()));
        out.append(value.bytes);
        break;
    case vaSet:
        // The closing zero byte reads as an empty short string, so an empty name inside the set
        // would end it early.
        for (const QString &name : value.names)
            appendShortString(out, name);
        appendByte(out, 0);
        break;
    default:
        break;
    }
}

// A threshold for writing out, not a limit: a single larger value is still gathered whole before
// it goes.
constexpr qsizetype kFlushSize = 64 * 1024;

} // namespace

BinaryComponentSink::BinaryComponentSink(TStream *stream)
    : m_stream(stream)
{ }

void BinaryComponentSink::writeSignature()
{
    // Goes straight to the stream, past m_out, so it has to come before any buffered output. The
    // count 4 leaves out the literal's closing zero.
    m_stream->WriteBuffer(kSignature, 4);
}

void BinaryComponentSink::beginObject(const StreamObjectHead &head)
{
    // A class name of 240 bytes or more would read as a flags byte: it gets an empty one first.
    if (!head.flags.isEmpty() || head.className.toUtf8().size() >= kPrefixMark) {
        // The mark fills the high four bits and the flags the low ones. A 240-byte class name
        // without flags gives F0 as the empty flags byte, then F0 again as its length.
        appendByte(m_out, std::uint8_t(kPrefixMark | head.flags.bits()));
        if (head.flags.contains(ffChildPos))
            appendInteger(m_out, head.childPos);
    }
    appendShortString(m_out, head.className);
    appendShortString(m_out, head.name);
    flush();
}

void BinaryComponentSink::endProperties()
{
    appendByte(m_out, vaNull);
    flush();
}

void BinaryComponentSink::endObject()
{
    appendByte(m_out, vaNull);
    flush();
}

void BinaryComponentSink::beginProperty(const QString &name)
{
    // Stays in the buffer until the value follows; a name too long for a short string throws
    // before anything of it is added.
    appendShortString(m_out, name);
}

void BinaryComponentSink::endProperty()
{
    flush();
}

void BinaryComponentSink::scalar(const StreamValue &value)
{
    appendScalar(m_out, value);
    flushIfFull();
}

void BinaryComponentSink::beginList()
{
    appendByte(m_out, vaList);
}

void BinaryComponentSink::endList()
{
    // The end marker is the same byte as the null tag, which is how a reader tells the end from
    // another element.
    appendByte(m_out, vaNull);
}

void BinaryComponentSink::beginCollection()
{
    appendByte(m_out, vaCollection);
}

// An item: its order value when it has one, then its properties as a list.
void BinaryComponentSink::beginItem(std::optional<std::int64_t> order)
{
    // Needs no mark of its own: a reader sees an integer tag where the list tag would otherwise
    // stand.
    if (order)
        appendInteger(m_out, *order);
    appendByte(m_out, vaList);
}

void BinaryComponentSink::endItem()
{
    appendByte(m_out, vaNull);
}

void BinaryComponentSink::endCollection()
{
    appendByte(m_out, vaNull);
}

void BinaryComponentSink::flushIfFull()
{
    // Checked after each scalar, so a long list goes out in pieces before its property ends.
    if (m_out.size() >= kFlushSize)
        flush();
}

void BinaryComponentSink::flush()
{
    m_stream->WriteBuffer(m_out);
    m_out.clear();
}

} // namespace kiv
