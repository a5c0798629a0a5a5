/*
 * Tells the form of a component stream from a short look at its first bytes, then puts the
 * position back so that a reader can start from the same place.
 */
#include "platform/classes/streamformat.h"

#include "platform/core/stream.h"

#include <QByteArray>

namespace kiv {

namespace {

constexpr qsizetype kProbeSize = 64;

bool startsWithHeadWord(const QByteArray &bytes)
{
    // The word must end there: a blank, a control character or the end of the bytes follows, so
    // "objects" does not match.
    for (const char *word : {"object", "inherited", "inline"}) {
        const QByteArray head(word);
        if (bytes.size() >= head.size() && bytes.left(head.size()).toLower() == head) {
            const char next = bytes.size() > head.size() ? bytes.at(head.size()) : ' ';
            if (std::uint8_t(next) <= ' ')
                return true;
        }
    }
    return false;
}

} // namespace

TStreamOriginalFormat TestStreamFormat(TStream *stream)
{
    const std::int64_t start = stream->Position();
    QByteArray bytes = stream->ReadBytes(kProbeSize);
    stream->SetPosition(start);
    if (bytes.startsWith("TPF0"))
        return sofBinary;
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    qsizetype at = bom ? 3 : 0;
    // The unsigned cast keeps bytes from 0x80 up from comparing as negative and passing for
    // blanks.
    while (at < bytes.size() && std::uint8_t(bytes.at(at)) <= ' ')
        ++at;
    if (!startsWithHeadWord(bytes.mid(at)))
        return sofUnknown;
    return bom ? sofUTF8Text : sofText;
}

} // namespace kiv
