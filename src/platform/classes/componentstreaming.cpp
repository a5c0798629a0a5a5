/*
 * Converts component streams between text and binary form, and writes or skips the resource header
 * in front of the binary form. A conversion pairs a source with a sink and lets copyObject drive
 * both; components go through TWriter and TReader instead. The header precedes data whose length
 * is not yet known, so it is written with an empty size, then the data follows, then the size is
 * filled in. A stream that receives a resource must therefore allow seeking back.
 */
#include "platform/classes/componentstreaming.h"

#include "platform/classes/binarycomponentsink.h"
#include "platform/classes/binarycomponentsource.h"
#include "platform/classes/streamingmessages.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/textcomponentsink.h"
#include "platform/classes/textcomponentsource.h"
#include "platform/classes/treader.h"
#include "platform/classes/twriter.h"
#include "platform/core/exceptions.h"
#include "platform/core/streamfile.h"
#include "platform/core/streammemory.h"

#include <cstdint>

namespace kiv {

using namespace streamingmsg;

namespace {

constexpr std::uint8_t kOrdinalMark = 0xFF;
constexpr std::uint16_t kResourceType = 10;
constexpr std::uint16_t kResourceFlags = 0x1030;

// A stream that ends inside the header raises the same error as one with wrong contents, so
// callers need no length check.
std::uint8_t headerByte(TStream *stream)
{
    std::uint8_t byte = 0;
    if (stream->Read(&byte, 1) != 1)
        throw EInvalidImage(text(kInvalidStreamFormat));
    return byte;
}

std::uint32_t headerNumber(TStream *stream, int size)
{
    std::uint32_t value = 0;
    // Lowest byte first: the bytes 0A 00 give 10.
    for (int i = 0; i < size; ++i)
        value |= std::uint32_t(headerByte(stream)) << (8 * i);
    return value;
}

void appendNumber(QByteArray &out, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        out.append(char(value >> (8 * i)));
}

// Writes the header with its size left open; answers where the size goes.
std::int64_t writeResourceHeader(TStream *stream, const QString &name)
{
    QByteArray header;
    header.append(char(kOrdinalMark));
    appendNumber(header, kResourceType, 2);
    header.append(name.toUpper().toLatin1());
    header.append('\0');
    appendNumber(header, kResourceFlags, 2);
    stream->WriteBuffer(header);
    // Taken after the flags, so it points at the four zero bytes written next as a placeholder.
    const std::int64_t sizeAt = stream->Position();
    stream->WriteBuffer(QByteArray(4, '\0'));
    return sizeAt;
}

void finishResourceHeader(TStream *stream, std::int64_t sizeAt)
{
    const std::int64_t end = stream->Position();
    QByteArray size;
    // The size leaves out its own four bytes: with sizeAt 20 and end 124 it is 100.
    appendNumber(size, std::uint32_t(end - sizeAt - 4), 4);
    stream->SetPosition(sizeAt);
    stream->WriteBuffer(size);
    // Without this, the next write would land on the data just behind the size field.
    stream->SetPosition(end);
}

} // namespace

void ObjectTextToBinary(TStream *input, TStream *output)
{
    TextComponentSource source(input);
    BinaryComponentSink sink(output);
    sink.writeSignature();
    copyObject(source, sink);
    source.finish();
}

void ObjectBinaryToText(TStream *input, TStream *output)
{
    BinaryComponentSource source(input);
    source.readSignature();
    TextComponentSink sink(output);
    copyObject(source, sink);
    source.finish();
}

void ReadResourceHeader(TStream *stream)
{
    if (headerByte(stream) != kOrdinalMark || headerNumber(stream, 2) != kResourceType)
        throw EInvalidImage(text(kInvalidStreamFormat));
    // The mark in this place means that a two-byte number stands where the name would be.
    if (headerByte(stream) == kOrdinalMark)
        headerNumber(stream, 2);
    else
        while (headerByte(stream) != 0) { }
    // Flags and size are consumed only to reach the data; their values are not compared with
    // anything.
    headerNumber(stream, 2);
    headerNumber(stream, 4);
}

void ObjectResourceToText(TStream *input, TStream *output)
{
    ReadResourceHeader(input);
    ObjectBinaryToText(input, output);
}

void ObjectTextToResource(TStream *input, TStream *output)
{
    // The header needs the class name, which is known only once the text is parsed, so the binary
    // form is built in memory first. Malformed text thus raises before the output receives a byte.
    TMemoryStream binary;
    ObjectTextToBinary(input, &binary);
    binary.SetPosition(0);
    BinaryComponentSource head(&binary);
    head.readSignature();
    const std::int64_t sizeAt = writeResourceHeader(output, head.readHead().className);
    output->WriteBuffer(binary.bytes());
    finishResourceHeader(output, sizeAt);
}

void WriteComponent(TStream *stream, TComponent *instance)
{
    TWriter writer(stream);
    writer.WriteRootComponent(instance);
}

TComponent *ReadComponent(TStream *stream, TComponent *instance)
{
    TReader reader(stream);
    return reader.ReadRootComponent(instance);
}

void WriteComponentRes(TStream *stream, const QString &name, TComponent *instance)
{
    // With an empty name `instance` is asked for its class, so it must not be nil. If writing the
    // component raises, the size field stays zero.
    const std::int64_t sizeAt
        = writeResourceHeader(stream, name.isEmpty() ? instance->ClassName() : name);
    WriteComponent(stream, instance);
    finishResourceHeader(stream, sizeAt);
}

TComponent *ReadComponentRes(TStream *stream, TComponent *instance)
{
    ReadResourceHeader(stream);
    return ReadComponent(stream, instance);
}

void WriteComponentResFile(const QString &fileName, TComponent *instance)
{
    TFileStream stream(fileName, fmCreate);
    WriteComponentRes(&stream, QString(), instance);
}

TComponent *ReadComponentResFile(const QString &fileName, TComponent *instance)
{
    TFileStream stream(fileName, fmOpenRead);
    return ReadComponentRes(&stream, instance);
}

} // namespace kiv
