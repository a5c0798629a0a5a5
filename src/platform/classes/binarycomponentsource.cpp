/*
 * Reads the binary component form piece by piece, through a buffer that fill renews from the
 * stream. For each object the caller takes readHead, then properties until endOfProperties and
 * readPropertiesEnd, then child objects until endOfChildren and readChildrenEnd; finish comes
 * last. Values are passed as events to a StreamValueEvents, either a builder that collects one
 * property or a tee that copies it to a sink. m_layout follows along to number the lines, and
 * errors are reported with the line of the current element.
 */
#include "platform/classes/binarycomponentsource.h"

#include "platform/classes/decodetext.h"
#include "platform/classes/extendedfloat.h"
#include "platform/classes/streamingmessages.h"
#include "platform/core/codepage.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace kiv {

using namespace streamingmsg;

namespace {

constexpr char kFormSignature[] = "TPF0";
constexpr std::uint8_t kFlagsPrefixMark = 0xF0;
constexpr std::int64_t kBufferSize = 64 * 1024;

// Only signed integer tags count; vaQWord is not accepted as a child position or an order value.
bool isIntegerTag(std::uint8_t tag)
{
    return tag == vaInt8 || tag == vaInt16 || tag == vaInt32 || tag == vaInt64;
}

} // namespace

// Reading begins at the stream's current position, and the end is fixed now: data added to the
// stream later is not seen.
BinaryComponentSource::BinaryComponentSource(TStream *stream)
    : m_stream(stream)
    , m_end(stream->Size())
    , m_bufferStart(stream->Position())
{ }

void BinaryComponentSource::readSignature()
{
    char signature[4] = {};
    for (char &c : signature) {
        // Calls fill directly and not readByte, so a stream that is too short is reported as a
        // wrong format, like a wrong signature.
        if (!fill())
            throw EInvalidImage(text(kInvalidStreamFormat));
        c = char(m_buffer.at(m_pos++));
    }
    if (std::memcmp(signature, kFormSignature, 4) != 0)
        throw EInvalidImage(text(kInvalidStreamFormat));
}

void BinaryComponentSource::fail(const QString &message) const
{
    throw EReadError(onLine(message, m_elementLine));
}

// Makes sure a byte is at hand; false at the end of the stream.
bool BinaryComponentSource::fill()
{
    if (m_pos < m_buffer.size())
        return true;
    // The old buffer is used up at this point, so the new one starts right after it. With 100000
    // bytes to read, the first fill takes 65536 and the second 34464; after that the request is
    // for 0 and the answer is false.
    m_bufferStart += m_buffer.size();
    m_pos = 0;
    m_buffer = m_stream->ReadBytes(
        std::min(kBufferSize, std::max<std::int64_t>(0, m_end - m_bufferStart)));
    return !m_buffer.isEmpty();
}

std::uint8_t BinaryComponentSource::peekByte()
{
    if (!fill())
        fail(text(kStreamTruncated));
    return std::uint8_t(m_buffer.at(m_pos));
}

std::uint8_t BinaryComponentSource::readByte()
{
    const std::uint8_t byte = peekByte();
    ++m_pos;
    return byte;
}

QByteArray BinaryComponentSource::readBytes(std::int64_t count)
{
    // Checked before the reserve below, so a damaged length fails at once and does not ask for a
    // huge block of memory.
    if (count < 0 || count > m_end - position())
        fail(text(kStreamTruncated));
    QByteArray bytes;
    bytes.reserve(qsizetype(count));
    while (bytes.size() < count) {
        // The stream can still give less than its size promised.
        if (!fill())
            fail(text(kStreamTruncated));
        const qsizetype n
            = qsizetype(std::min<std::int64_t>(count - bytes.size(), m_buffer.size() - m_pos));
        bytes.append(m_buffer.constData() + m_pos, n);
        m_pos += n;
    }
    return bytes;
}

template<class T> T BinaryComponentSource::readNumber()
{
    // Built up unsigned and converted at the end, which restores the sign: FE FF becomes 0xFFFE,
    // or -2 as a 16-bit integer.
    std::make_unsigned_t<T> bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= std::make_unsigned_t<T>(std::make_unsigned_t<T>(readByte()) << (8 * i));
    return T(bits);
}

std::int32_t BinaryComponentSource::readLength()
{
    return readNumber<std::int32_t>();
}

QString BinaryComponentSource::readShortString()
{
    // A length of 0 gives an empty string, which readScalar relies on to find the end of a set.
    return utf8OrAnsi(readBytes(readByte()));
}

QString BinaryComponentSource::readText(std::int64_t count)
{
    return utf8OrAnsi(readBytes(count));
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
    // Counts the objects now open; readChildrenEnd takes one off again.
    if (++m_objects > kMaxStreamDepth)
        fail(text(kTooDeep));
    // A byte from F0 to FF is a flags byte and anything lower is the length of the class name, so
    // longer class names need a flags byte before them.
    if ((peekByte() & 0xF0) == kFlagsPrefixMark) {
        // Only the low three bits are kept as flags; bit 3 is ignored.
        head.flags = TFilerFlags::fromBits(readByte() & 0x07);
        if (head.flags.contains(ffChildPos)) {
            const std::uint8_t tag = readByte();
            if (!isIntegerTag(tag))
                fail(text(kInvalidValue));
            head.childPos = readScalar(tag).integer;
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
    // Only looks at the byte; readPropertiesEnd has to consume it.
    return peekByte() == vaNull;
}

QString BinaryComponentSource::propertyStart()
{
    m_elementLine = m_layout.nextLine();
    return readShortString();
}

StreamProperty BinaryComponentSource::readProperty()
{
    StreamProperty property;
    property.line = m_elementLine = m_layout.nextLine();
    property.name = propertyStart();
    StreamValueBuilder builder;
    // Starts at the number of open objects, so nested objects and nested values share one depth
    // limit.
    readValue(builder, m_objects);
    property.value = builder.take();
    // The layout is told once the value is complete, so a property that fails to read is not
    // counted.
    m_layout.property(property);
    return property;
}

// The value goes on to the sink as it is read; the layout counts its lines alongside.
void BinaryComponentSource::copyProperty(ComponentSink &sink)
{
    const QString name = propertyStart();
    StreamValueTee out(sink, m_layout);
    out.beginProperty(name);
    readValue(out, m_objects);
    out.endProperty();
}

void BinaryComponentSource::readPropertiesEnd()
{
    m_elementLine = m_layout.nextLine();
    readEndMarker();
    m_layout.endProperties();
}

bool BinaryComponentSource::endOfChildren()
{
    // The same test serves here, because a child object starts with its flags byte or the length
    // of its class name, and zero means there are no more.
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
    // The buffer reads ahead, so the stream is put back to the first byte not used; whatever
    // follows can then be read by others.
    m_stream->SetPosition(position());
}

void BinaryComponentSource::readValue(StreamValueEvents &out, int depth)
{
    // With one object open, a property's value has depth 1 and an element of its list 2. A
    // collection item also has depth 2, but the values of its properties have 3.
    if (depth >= kMaxStreamDepth)
        fail(text(kTooDeep));
    const std::uint8_t tag = readByte();
    switch (tag) {
    case vaList:
        readList(out, depth);
        return;
    case vaCollection:
        readCollection(out, depth);
        return;
    default:
        out.scalar(readScalar(tag));
    }
}

// Every value but lists and collections, after its tag.
StreamValue BinaryComponentSource::readScalar(std::uint8_t tag)
{
    StreamValue value = StreamValue::ofType(TValueType(tag));
    switch (tag) {
    case vaNull:
    case vaNil:
    case vaFalse:
    case vaTrue:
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
        // Replaces the whole value, including the type set above.
        value = StreamValue::fromExtended(bytes);
        break;
    }
    case vaSingle:
        // The bits are reinterpreted, not converted: the integer only serves to put the bytes in
        // order.
        value.number = std::bit_cast<float>(readNumber<std::uint32_t>());
        break;
    case vaDate:
        value.number = std::bit_cast<double>(readNumber<std::uint64_t>());
        break;
    case vaString:
        value.text = readText(readByte());
        break;
    case vaLString:
        value.text = readText(readLength());
        break;
    case vaWString:
    case vaUString: {
        const std::int32_t units = readLength();
        // The length counts 16-bit units, so 5 units take 10 bytes. It is widened before doubling,
        // as 0x40000000 units would overflow 32 bits; a negative length becomes -1, which
        // readBytes refuses.
        value.text = fromUtf16LE(readBytes(units < 0 ? -1 : std::int64_t(units) * 2));
        break;
    }
    case vaUTF8String:
        // This tag states its encoding, so the text is decoded as UTF-8 without the ANSI
        // alternative used for vaString.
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
    default:
        fail(text(kInvalidValueTag).arg(tag));
    }
    // Applies to every scalar read here, so infinities and NaN never reach the sink or the layout.
    if (!value.isFiniteNumber())
        fail(text(kInvalidNumber));
    return value;
}

void BinaryComponentSource::readList(StreamValueEvents &out, int depth)
{
    out.beginList();
    while (peekByte() != vaNull)
        readValue(out, depth + 1);
    // Steps over the end marker; peekByte has just made sure that it is in the buffer.
    ++m_pos;
    out.endList();
}

void BinaryComponentSource::readCollection(StreamValueEvents &out, int depth)
{
    out.beginCollection();
    while (peekByte() != vaNull)
        readItem(out, depth + 1);
    ++m_pos;
    out.endCollection();
}

// An item: an optional order value, then its properties as a list.
void BinaryComponentSource::readItem(StreamValueEvents &out, int depth)
{
    std::optional<std::int64_t> order;
    // The order value is optional, and only the tag tells: an integer tag means it is there, and
    // the list tag must follow in either case.
    if (isIntegerTag(peekByte()))
        order = readScalar(readByte()).integer;
    if (readByte() != vaList)
        fail(text(kInvalidValue));
    out.beginItem(order);
    while (peekByte() != vaNull) {
        // A property name cannot be empty here, since its zero length byte would be taken for the
        // end of the item.
        out.beginProperty(readShortString());
        readValue(out, depth + 1);
        out.endProperty();
    }
    ++m_pos;
    out.endItem();
}

} // namespace kiv
