#include "platform/classes/binarycomponentsource.h"

#include "platform/classes/decodetext.h"
#include "platform/classes/extendedfloat.h"
#include "platform/classes/streamingtexts.h"
#include "platform/core/codepage.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace kiv {

using namespace streamtexts;

namespace {

constexpr char kSignature[] = "TPF0";
constexpr std::uint8_t kPrefixMark = 0xF0;

bool isIntegerTag(std::uint8_t tag)
{
    return tag == vaInt8 || tag == vaInt16 || tag == vaInt32 || tag == vaInt64;
}

} // namespace

BinaryComponentSource::BinaryComponentSource(TStream *stream)
    : m_stream(stream)
    , m_start(stream->Position())
    , m_data(stream->ReadBytes())
{ }

void BinaryComponentSource::readSignature()
{
    if (m_data.size() - m_pos < 4 || std::memcmp(m_data.constData() + m_pos, kSignature, 4) != 0)
        throw EInvalidImage(text(kInvalidStreamFormat));
    m_pos += 4;
}

void BinaryComponentSource::fail(const QString &message) const
{
    throw EReadError(onLine(message, m_elementLine));
}

std::uint8_t BinaryComponentSource::peekByte()
{
    if (m_pos >= m_data.size())
        fail(text(kStreamTruncated));
    return std::uint8_t(m_data.at(m_pos));
}

std::uint8_t BinaryComponentSource::readByte()
{
    const std::uint8_t byte = peekByte();
    ++m_pos;
    return byte;
}

QByteArray BinaryComponentSource::readBytes(std::int64_t count)
{
    if (count < 0 || count > m_data.size() - m_pos)
        fail(text(kStreamTruncated));
    const QByteArray bytes = m_data.mid(m_pos, qsizetype(count));
    m_pos += qsizetype(count);
    return bytes;
}

template<class T> T BinaryComponentSource::readNumber()
{
    const QByteArray bytes = readBytes(sizeof(T));
    std::make_unsigned_t<T> bits = 0;
    for (int i = int(sizeof(T)) - 1; i >= 0; --i)
        bits = std::make_unsigned_t<T>((bits << 8) | std::uint8_t(bytes.at(i)));
    return T(bits);
}

std::int32_t BinaryComponentSource::readLength()
{
    return readNumber<std::int32_t>();
}

QString BinaryComponentSource::readShortString()
{
    return decodeText(readBytes(readByte()));
}

void BinaryComponentSource::readEndMarker()
{
    if (readByte() != vaNull)
        fail(text(kListEndExpected));
}

StreamObjectHead BinaryComponentSource::readHead()
{
    StreamObjectHead head;
    head.line = m_elementLine = m_layout.nextLine();
    if (++m_objects > kMaxStreamDepth)
        fail(text(kTooDeep));
    if ((peekByte() & 0xF0) == kPrefixMark) {
        head.flags = TFilerFlags::fromBits(readByte() & 0x07);
        if (head.flags.contains(ffChildPos)) {
            const StreamValue position = readValue(0);
            if (!position.isInteger())
                fail(text(kInvalidValue));
            head.childPos = position.integer;
        }
    }
    head.className = readShortString();
    head.name = readShortString();
    m_layout.beginObject(head);
    return head;
}

bool BinaryComponentSource::endOfProperties()
{
    m_elementLine = m_layout.nextLine();
    return peekByte() == vaNull;
}

StreamProperty BinaryComponentSource::readProperty()
{
    StreamProperty property;
    property.line = m_elementLine = m_layout.nextLine();
    property.name = readShortString();
    property.value = readValue(m_objects);
    m_layout.property(property);
    return property;
}

void BinaryComponentSource::readPropertiesEnd()
{
    m_elementLine = m_layout.nextLine();
    readEndMarker();
    m_layout.endProperties();
}

bool BinaryComponentSource::endOfChildren()
{
    return endOfProperties();
}

void BinaryComponentSource::readChildrenEnd()
{
    m_elementLine = m_layout.nextLine();
    readEndMarker();
    --m_objects;
    m_layout.endObject();
}

void BinaryComponentSource::finish()
{
    m_stream->SetPosition(m_start + m_pos);
}

StreamValue BinaryComponentSource::readValue(int depth)
{
    if (depth >= kMaxStreamDepth)
        fail(text(kTooDeep));
    const std::uint8_t tag = readByte();
    StreamValue value = StreamValue::ofType(TValueType(tag));
    switch (tag) {
    case vaNull:
    case vaNil:
    case vaFalse:
    case vaTrue:
        break;
    case vaList:
        while (peekByte() != vaNull)
            value.items.push_back(readValue(depth + 1));
        ++m_pos;
        break;
    case vaInt8:
        value.integer = readNumber<std::int8_t>();
        break;
    case vaInt16:
        value.integer = readNumber<std::int16_t>();
        break;
    case vaInt32:
        value.integer = readNumber<std::int32_t>();
        break;
    case vaInt64:
    case vaQWord:
    case vaCurrency:
        value.integer = readNumber<std::int64_t>();
        break;
    case vaExtended: {
        ExtendedBytes bytes;
        for (std::uint8_t &byte : bytes)
            byte = readByte();
        value.number = extendedToDouble(bytes);
        break;
    }
    case vaSingle:
        value.number = std::bit_cast<float>(readNumber<std::uint32_t>());
        break;
    case vaDate:
        value.number = std::bit_cast<double>(readNumber<std::uint64_t>());
        break;
    case vaString: {
        const QByteArray bytes = readBytes(readByte());
        value.text = fromAnsi(std::string_view(bytes.constData(), size_t(bytes.size())));
        break;
    }
    case vaLString: {
        const QByteArray bytes = readBytes(readLength());
        value.text = fromAnsi(std::string_view(bytes.constData(), size_t(bytes.size())));
        break;
    }
    case vaWString:
    case vaUString: {
        const std::int32_t units = readLength();
        value.text = fromUtf16LE(readBytes(units < 0 ? -1 : std::int64_t(units) * 2));
        break;
    }
    case vaUTF8String:
        value.text = QString::fromUtf8(readBytes(readLength()));
        break;
    case vaIdent:
        value.text = readShortString();
        break;
    case vaBinary:
        value.bytes = readBytes(readLength());
        break;
    case vaSet:
        for (QString name = readShortString(); !name.isEmpty(); name = readShortString())
            value.names.append(name);
        break;
    case vaCollection:
        return readCollection(depth);
    default:
        fail(text(kInvalidValueTag).arg(tag));
    }
    if (!value.isFiniteNumber())
        fail(text(kInvalidNumber));
    return value;
}

StreamValue BinaryComponentSource::readCollection(int depth)
{
    StreamValue value = StreamValue::ofType(vaCollection);
    while (peekByte() != vaNull)
        value.collection.push_back(readItem(depth + 1));
    ++m_pos;
    return value;
}

// An item: an optional order value, then its properties as a list.
StreamItem BinaryComponentSource::readItem(int depth)
{
    StreamItem item;
    if (isIntegerTag(peekByte())) {
        item.hasOrder = true;
        item.order = readValue(depth).integer;
    }
    if (readByte() != vaList)
        fail(text(kInvalidValue));
    while (peekByte() != vaNull) {
        StreamProperty property;
        property.name = readShortString();
        property.value = readValue(depth + 1);
        item.properties.push_back(std::move(property));
    }
    ++m_pos;
    return item;
}

} // namespace kiv
