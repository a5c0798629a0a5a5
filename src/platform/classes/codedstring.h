#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace kiv {

// A string of the text form as its pieces arrive: quoted characters and #codes, over any number
// of tokens joined by "+". Codes 128-255 stand for bytes, as the class library writes a UTF-8
// string: where the whole string, with the other characters in UTF-8, is valid UTF-8, they are
// read as UTF-8; otherwise each is a character of code page 1251 (Windows-era writers). Codes
// up to 127 and above 255 are characters (UTF-16 units).
class CodedString
{
public:
    void append(QStringView text);
    void appendByte(std::uint8_t byte);
    void append(const CodedString &other);

    QString decoded() const;

private:
    struct Piece
    {
        bool isBytes = false;
        QString text;
        QByteArray bytes;
    };

    Piece &last(bool isBytes);

    std::vector<Piece> m_pieces;
};

} // namespace kiv
