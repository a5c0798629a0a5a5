#include "platform/classes/textcomponentsink.h"

#include "platform/classes/streamingtexts.h"
#include "platform/core/exceptions.h"
#include "platform/core/floattext.h"
#include "platform/core/formatsettings.h"
#include "platform/core/stream.h"

#include <algorithm>
#include <cmath>

namespace kiv {

namespace {

// Source characters per line of a split string, bytes per line of binary data.
constexpr qsizetype kStringLineLength = 64;
constexpr qsizetype kBinaryLineLength = 32;

const TFormatSettings &pointSettings()
{
    static const TFormatSettings settings = [] {
        TFormatSettings s;
        s.DecimalSeparator = u'.';
        return s;
    }();
    return settings;
}

// Fixed with 18 decimals, as the class library writes floats; a value too small to keep its
// significant digits there goes in exponent form. The choice follows the value rounded to
// `precision` digits, so that a text read back chooses the same.
QString floatText(double value, int precision)
{
    const QString general = FloatToStrF(value, ffGeneral, precision, 0, pointSettings());
    const double rounded = std::fabs(general.toDouble());
    if (rounded != 0 && rounded < std::pow(10.0, precision - 19))
        return general;
    return FloatToStrF(value, ffFixed, precision, 18, pointSettings());
}

QString numberText(const StreamValue &value)
{
    switch (value.type) {
    case vaExtended:
        return floatText(value.number, 16);
    case vaSingle:
        return floatText(value.number, 7) + u's';
    case vaDate:
        return floatText(value.number, 16) + u'd';
    case vaCurrency:
        // The raw amount in ten-thousandths, as the class library writes it.
        return QString::number(value.integer) + u'c';
    case vaQWord:
        return QString::number(std::uint64_t(value.integer));
    default:
        return QString::number(value.integer);
    }
}

bool isPlain(uint c)
{
    return c >= u' ' && c < 0x7F;
}

// One piece of a string: runs of printable ASCII in quotes ('' for a quote), every other
// character as #code.
QString quotedPiece(const QList<uint> &codes, qsizetype from, qsizetype to)
{
    QString piece;
    bool quoted = false;
    for (qsizetype i = from; i < to; ++i) {
        const uint c = codes.at(i);
        if (isPlain(c) != quoted) {
            piece += u'\'';
            quoted = !quoted;
        }
        if (!quoted)
            piece += u'#' + QString::number(c);
        else
            piece += c == u'\'' ? QStringLiteral("''") : QString(QChar(char16_t(c)));
    }
    if (quoted)
        piece += u'\'';
    return piece;
}

QString headText(const StreamObjectHead &head)
{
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

} // namespace

TextComponentSink::TextComponentSink(TStream *stream)
    : m_stream(stream)
{ }

void TextComponentSink::beginObject(const StreamObjectHead &head)
{
    startLine(m_depth);
    m_text += headText(head);
    endLine();
    ++m_depth;
    flush();
}

void TextComponentSink::property(const StreamProperty &property)
{
    startLine(m_depth);
    writeProperty(property, m_depth);
    endLine();
    flush();
}

void TextComponentSink::endObject()
{
    --m_depth;
    startLine(m_depth);
    m_text += QStringLiteral("end");
    endLine();
    flush();
}

void TextComponentSink::startLine(int level)
{
    m_text += QString(level * 2, u' ');
}

void TextComponentSink::endLine()
{
    m_text += QStringLiteral("\r\n");
    ++m_lines;
}

void TextComponentSink::writeProperty(const StreamProperty &property, int level)
{
    m_text += property.name + QStringLiteral(" = ");
    writeValue(property.value, level);
}

void TextComponentSink::writeValue(const StreamValue &value, int level)
{
    switch (value.type) {
    case vaList:
        writeList(value, level);
        return;
    case vaCollection:
        writeCollection(value, level);
        return;
    case vaBinary:
        writeBinary(value.bytes, level);
        return;
    case vaSet:
        m_text += u'[' + value.names.join(QStringLiteral(", ")) + u']';
        return;
    case vaIdent:
        m_text += value.text;
        return;
    case vaFalse:
        m_text += QStringLiteral("False");
        return;
    case vaTrue:
        m_text += QStringLiteral("True");
        return;
    case vaNil:
        m_text += QStringLiteral("nil");
        return;
    case vaNull:
        m_text += QStringLiteral("Null");
        return;
    default:
        break;
    }
    if (value.isString())
        writeString(value.text, level);
    else if (value.isFiniteNumber())
        m_text += numberText(value);
    else
        throw EWriteError(streamtexts::text(streamtexts::kInvalidNumber));
}

// A string of more than 64 characters starts on the next line, one level deeper, and goes on in
// pieces of 64 characters joined by " +".
void TextComponentSink::writeString(const QString &text, int level)
{
    const QList<uint> codes = text.toUcs4();
    if (codes.isEmpty()) {
        m_text += QStringLiteral("''");
        return;
    }
    const bool multiLine = codes.size() > kStringLineLength;
    for (qsizetype from = 0; from < codes.size(); from += kStringLineLength) {
        if (multiLine) {
            endLine();
            startLine(level + 1);
        }
        const qsizetype to = std::min(from + kStringLineLength, codes.size());
        m_text += quotedPiece(codes, from, to);
        if (to < codes.size())
            m_text += QStringLiteral(" +");
    }
}

void TextComponentSink::writeList(const StreamValue &value, int level)
{
    m_text += u'(';
    for (const StreamValue &item : value.items) {
        endLine();
        startLine(level + 1);
        writeValue(item, level + 1);
    }
    m_text += u')';
}

void TextComponentSink::writeCollection(const StreamValue &value, int level)
{
    m_text += u'<';
    for (const StreamItem &item : value.collection) {
        endLine();
        startLine(level + 1);
        m_text += QStringLiteral("item");
        if (item.hasOrder)
            m_text += QStringLiteral(" [%1]").arg(item.order);
        for (const StreamProperty &property : item.properties) {
            endLine();
            startLine(level + 2);
            writeProperty(property, level + 2);
        }
        endLine();
        startLine(level + 1);
        m_text += QStringLiteral("end");
    }
    m_text += u'>';
}

void TextComponentSink::writeBinary(const QByteArray &bytes, int level)
{
    m_text += u'{';
    for (qsizetype from = 0; from < bytes.size(); from += kBinaryLineLength) {
        endLine();
        startLine(level + 1);
        m_text += QString::fromLatin1(bytes.mid(from, kBinaryLineLength).toHex().toUpper());
    }
    m_text += u'}';
}

void TextComponentSink::flush()
{
    if (m_stream)
        m_stream->WriteBuffer(m_text.toUtf8());
    m_text.clear();
}

} // namespace kiv
