/*
 * Collects a string from Unicode text and raw bytes whose encoding is settled only in decoded,
 * once all parts are known. Neighbouring parts of one kind share a piece, so a character given
 * byte by byte stays whole.
 */
#include "platform/classes/codedstring.h"

#include "platform/core/codepage.h"

#include <QStringDecoder>

#include <algorithm>

namespace kiv {

CodedString::Piece &CodedString::last(bool isBytes)
{
    if (m_pieces.empty() || m_pieces.back().isBytes != isBytes)
        m_pieces.push_back(Piece {isBytes, {}, {}});
    return m_pieces.back();
}

void CodedString::append(QStringView text)
{
    // Empty text must not open a piece, or it would split a run of bytes.
    if (!text.isEmpty())
        last(false).text.append(text);
}

void CodedString::appendByte(std::uint8_t byte)
{
    last(true).bytes.append(char(byte));
}

void CodedString::append(const CodedString &other)
{
    for (const Piece &piece : other.m_pieces) {
        if (piece.isBytes)
            last(true).bytes.append(piece.bytes);
        else
            append(piece.text);
    }
}

QString CodedString::decoded() const
{
    const bool hasBytes = std::any_of(
        m_pieces.begin(), m_pieces.end(), [](const Piece &piece) { return piece.isBytes; });
    if (hasBytes) {
        QByteArray utf8;
        // Text joins the bytes as UTF-8, so one decoding pass covers the whole: the bytes D0 9F
        // become U+041F.
        for (const Piece &piece : m_pieces)
            utf8 += piece.isBytes ? piece.bytes : piece.text.toUtf8();
        // Stateless makes a sequence cut off at the end count as an error.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(utf8);
        if (!decoder.hasError())
            return text;
    }
    QString result;
    for (const Piece &piece : m_pieces) {
        if (piece.isBytes)
            result
                += fromAnsi(std::string_view(piece.bytes.constData(), size_t(piece.bytes.size())));
        else
            result += piece.text;
    }
    return result;
}

} // namespace kiv
