// Feeds arbitrary bytes to the component reader (which takes the text and the binary form) and
// to the converters.
//
// Besides crashes and sanitizer reports, a run fails (abort) when
// - a failed read leaves a component of the fixture family alive;
// - components read from a text do not write back to a text that reads into components that
//   write the same text again;
// - a text the converter accepts (or the text of a binary input) does not settle after one trip
//   through the binary form (binary → text → binary → text gives the same text twice).

#include "platform/classes/componentstreaming.h"
#include "platform/classes/treader.h"
#include "platform/classes/twriter.h"
#include "platform/core/exceptions.h"
#include "platform/core/streamstring.h"
#include "streamingfixture.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

using namespace kiv;
using namespace kiv::streamingfixture;

namespace {

std::optional<QByteArray> readAndWriteBack(const QByteArray &text)
{
    try {
        TMemoryStream input(text);
        TReader reader(&input);
        OwnedPtr<TComponent> root(reader.ReadRootComponent(nullptr));
        TStringStream output;
        TWriter writer(&output, sofText);
        writer.WriteRootComponent(root.get());
        return output.bytes();
    } catch (const Exception &) {
        return std::nullopt;
    }
}

QByteArray textToBinary(const QByteArray &text)
{
    TMemoryStream input(text);
    TMemoryStream output;
    ObjectTextToBinary(&input, &output);
    return output.bytes();
}

QByteArray binaryToText(const QByteArray &binary)
{
    TMemoryStream input(binary);
    TMemoryStream output;
    ObjectBinaryToText(&input, &output);
    return output.bytes();
}

void checkReader(const QByteArray &text)
{
    const int alive = trace().alive;
    const std::optional<QByteArray> written = readAndWriteBack(text);
    trace().log.clear();
    if (trace().alive != alive)
        std::abort();
    if (written && readAndWriteBack(*written) != written)
        std::abort();
    trace().log.clear();
}

void checkConverters(const QByteArray &input)
{
    QByteArray binary = input;
    try {
        if (!input.startsWith("TPF0"))
            binary = textToBinary(input);
        else
            binary = textToBinary(binaryToText(input));
    } catch (const Exception &) {
        return;
    }
    const QByteArray once = binaryToText(binary);
    if (binaryToText(textToBinary(once)) != once)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool registered = [] {
        registerStreamingFixture();
        return true;
    }();
    (void)registered;
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    checkReader(text);
    checkConverters(text);
    return 0;
}
