/*
 * Turns a sequence of begin, value and end calls into indented text, or only counts its lines when
 * there is no stream. Calls must nest properly: m_depth follows the objects, while m_open holds
 * the lists, collections and items still open and the level each one indents from. Inside an open
 * value a line is left unfinished until the next element ends it, which lets closing brackets
 * follow the last value directly. Both modes must advance m_lines alike, or nextLine would give
 * different answers for the same data.
 */
#include "platform/classes/textcomponentsink.h"

#include "platform/classes/streamingmessages.h"
#include "platform/classes/streamnumbertext.h"
#include "platform/core/codepage.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"

#include <algorithm>
#include <array>

namespace kiv {

namespace {

// Characters per line of a split string (UTF-16 units), bytes per line of binary data.
constexpr qsizetype kStringLineLength = 64;
// Counted in bytes, each of which takes two hex digits, so a full line shows 64 digits.
constexpr qsizetype kBinaryLineLength = 32;
constexpr qsizetype kTextFlushSize = 64 * 1024;

bool isPlain(char16_t c)
{
    return c >= u' ' && c < 0x7F;
}

// U+0080-U+00FF that code page 1251 keeps at the same place: a #nnn code of it reads back as
// that character, the other codes of the range as letters of the code page.
bool keepsItsCode(char16_t c)
{
    // Built once, on first use, by decoding each byte from 0x80 to 0xFF and noting whether it
    // yields the character of the same number.
    static const std::array<bool, 128> table = [] {
        std::array<bool, 128> result {};
        for (int i = 0; i < 128; ++i) {
            const char byte = char(0x80 + i);
            result[size_t(i)] = fromAnsi(std::string_view(&byte, 1)) == QChar(char16_t(0x80 + i));
        }
        return result;
    }();
    // The range tests come first because they guard the table index. U+00A9 passes and is written
    // as #169; U+00E9 does not, since byte 0xE9 is a Cyrillic letter there.
    return c >= 0x80 && c <= 0xFF && table[c - 0x80];
}

bool isQuoted(char16_t c)
{
    return isPlain(c) || (c >= 0x80 && c <= 0xFF && !keepsItsCode(c));
}

// One piece of a string: runs of quoted characters in quotes ('' for a quote), every other
// character as #code.
QString quotedPiece(QStringView text)
{
    // The text a, line feed, b, quote becomes 'a'#10'b'''. A quote mark is added only where the
    // kind of character changes, and once more at the end if a run is still open.
    QString piece;
    bool quoted = false;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (isQuoted(c) != quoted) {
            piece += u'\'';
            quoted = !quoted;
        }
        if (!quoted)
            piece += u'#' + QString::number(c);
        else
            piece += c == u'\'' ? QStringLiteral("''") : QString(ch);
    }
    if (quoted)
        piece += u'\'';
    return piece;
}

QString numberText(const StreamValue &value)
{
    // The type decides which field holds the value and how it is read: vaCurrency passes its raw
    // integer on, and a vaQWord stored as -1 prints as 18446744073709551615.
    switch (value.type) {
    case vaExtended:
        return extendedStreamText(value.extended);
    case vaSingle:
        return singleStreamText(float(value.number));
    case vaDate:
        return doubleStreamText(value.number);
    case vaCurrency:
        return currencyStreamText(value.integer);
    case vaQWord:
        return QString::number(std::uint64_t(value.integer));
    default:
        return QString::number(value.integer);
    }
}

QString headText(const StreamObjectHead &head)
{
    // Inherited wins when both flags are set. A full head reads "inherited OkButton: TButton [2]";
    // without a name only the class follows the keyword.
    QString text = head.flags.contains(ffInherited)
        ? QStringLiteral("inherited ")
        : (head.flags.contains(ffInline) ? QStringLiteral("inline ") : QStringLiteral("object "));
    if (!head.name.isEmpty())
        text += head.name + QStringLiteral(": ");
    text += head.className;
    if (head.flags.contains(ffChildPos))
        text += QStringLiteral(" [%1]").arg(head.childPos);
    return text;
}

qsizetype pieceCount(qsizetype size, qsizetype pieceSize)
{
    // Rounds up: 65 characters in pieces of 64 give 128 / 64 = 2, and an empty value gives 0.
    return (size + pieceSize - 1) / pieceSize;
}

} // namespace

TextComponentSink::TextComponentSink(TStream *stream)
    : m_stream(stream)
{ }

void TextComponentSink::beginObject(const StreamObjectHead &head)
{
    startLine(m_depth);
    put(headText(head));
    endLine();
    ++m_depth;
    flush();
}

void TextComponentSink::endObject()
{
    // The depth drops first, so that "end" lines up with the head of its object.
    --m_depth;
    startLine(m_depth);
    put(QLatin1StringView("end"));
    endLine();
    flush();
}

void TextComponentSink::beginProperty(const QString &name)
{
    // In an item the previous line, the item's head or its last property, is still open and has to
    // be ended first. Elsewhere the line before has already been finished.
    if (!m_open.empty() && m_open.back().kind == Open::Item) {
        endLine();
        startLine(m_open.back().level + 1);
    } else {
        startLine(m_depth);
    }
    put(name);
    put(QLatin1StringView(" = "));
}

void TextComponentSink::endProperty()
{
    // Inside a collection the line stays open; the next property or the item's end finishes it.
    if (m_open.empty()) {
        endLine();
        flush();
    }
}

// Each value of a list starts a line of its own.
void TextComponentSink::beforeValue()
{
    // Only a list breaks the line here. A property's value stays behind its " = ".
    if (!m_open.empty() && m_open.back().kind == Open::List) {
        endLine();
        startLine(m_open.back().level + 1);
    }
}

void TextComponentSink::scalar(const StreamValue &value)
{
    beforeValue();
    switch (value.type) {
    case vaBinary:
        writeBinary(value.bytes);
        return;
    case vaSet:
        put(u'[' + value.names.join(QStringLiteral(", ")) + u']');
        return;
    case vaIdent:
        put(value.text);
        return;
    case vaFalse:
        put(QLatin1StringView("False"));
        return;
    case vaTrue:
        put(QLatin1StringView("True"));
        return;
    case vaNil:
        put(QLatin1StringView("nil"));
        return;
    case vaNull:
        put(QLatin1StringView("Null"));
        return;
    default:
        break;
    }
    // The number check stands before the counting test, so a value that cannot be written raises
    // in a counting run too.
    if (value.isString())
        writeString(value.text);
    else if (!value.isFiniteNumber())
        throw EWriteError(streamingmsg::text(streamingmsg::kInvalidNumber));
    else if (!counting())
        put(numberText(value));
}

void TextComponentSink::beginList()
{
    beforeValue();
    put(QLatin1StringView("("));
    // The level is taken after beforeValue, which may just have started a deeper line for a nested
    // list.
    m_open.push_back({Open::List, m_lineLevel});
}

void TextComponentSink::endList()
{
    put(QLatin1StringView(")"));
    m_open.pop_back();
}

void TextComponentSink::beginCollection()
{
    beforeValue();
    put(QLatin1StringView("<"));
    m_open.push_back({Open::Collection, m_lineLevel});
}

void TextComponentSink::beginItem(std::optional<std::int64_t> order)
{
    // Needs the collection on top of m_open, as its level places the item one step deeper.
    const int level = m_open.back().level + 1;
    endLine();
    startLine(level);
    put(QLatin1StringView("item"));
    if (order)
        put(QStringLiteral(" [%1]").arg(*order));
    m_open.push_back({Open::Item, level});
}

void TextComponentSink::endItem()
{
    // Copied before the pop, which destroys the entry. The line is left open after "end", so a
    // following endCollection gives "end>".
    const int level = m_open.back().level;
    m_open.pop_back();
    endLine();
    startLine(level);
    put(QLatin1StringView("end"));
}

void TextComponentSink::endCollection()
{
    put(QLatin1StringView(">"));
    m_open.pop_back();
}

// A string of more than 64 characters starts on the next line, one level deeper, and goes on in
// pieces of 64 characters joined by " +".
void TextComponentSink::writeString(const QString &text)
{
    // The loop below would write nothing at all for an empty string.
    if (text.isEmpty()) {
        put(QLatin1StringView("''"));
        return;
    }
    const bool multiLine = text.size() > kStringLineLength;
    if (counting()) {
        // Must match the line ends of the loop below, one for each piece: 130 characters add 3,
        // and 64 add none.
        m_lines += multiLine ? int(pieceCount(text.size(), kStringLineLength)) : 0;
        return;
    }
    // Fixed before the loop because startLine changes m_lineLevel; otherwise each piece would be
    // indented deeper than the last.
    const int level = m_lineLevel + 1;
    for (qsizetype from = 0; from < text.size(); from += kStringLineLength) {
        if (multiLine) {
            endLine();
            startLine(level);
        }
        // A cut may fall inside a surrogate pair without harm, since each half is written as its
        // own # code anyway.
        const qsizetype to = std::min(from + kStringLineLength, text.size());
        put(quotedPiece(QStringView(text).mid(from, to - from)));
        if (to < text.size())
            put(QLatin1StringView(" +"));
    }
}

void TextComponentSink::writeBinary(const QByteArray &bytes)
{
    put(QLatin1StringView("{"));
    if (counting()) {
        // One line end for each started run of 32 bytes, as in the loop below: 33 bytes add 2, and
        // empty data stays "{}" on the same line.
        m_lines += int(pieceCount(bytes.size(), kBinaryLineLength));
    } else {
        const int level = m_lineLevel + 1;
        for (qsizetype from = 0; from < bytes.size(); from += kBinaryLineLength) {
            endLine();
            startLine(level);
            m_out += bytes.mid(from, kBinaryLineLength).toHex().toUpper();
        }
    }
    put(QLatin1StringView("}"));
}

void TextComponentSink::put(QLatin1StringView text)
{
    if (!counting())
        m_out.append(text.data(), text.size());
}

void TextComponentSink::put(const QString &text)
{
    if (!counting())
        m_out += text.toUtf8();
}

void TextComponentSink::startLine(int level)
{
    m_lineLevel = level;
    if (!counting())
        m_out.append(qsizetype(level) * 2, ' ');
}

void TextComponentSink::endLine()
{
    // Counted before the mode is tested, so writing and counting runs agree.
    ++m_lines;
    if (counting())
        return;
    m_out.append("\r\n", 2);
    // Tested only at line ends, so the buffer can pass the limit by the length of a line.
    if (m_out.size() >= kTextFlushSize)
        flush();
}

void TextComponentSink::flush()
{
    if (!counting() && !m_out.isEmpty())
        m_stream->WriteBuffer(m_out);
    m_out.truncate(0);
}

} // namespace kiv
