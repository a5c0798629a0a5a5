#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>
#include <string>
#include <string_view>

namespace kiv {

// Single-byte text in code page 1251: one byte is one character. The report engine works on it
// and converts at its edges.
using AnsiString = std::string;

// The Cyrillic single-byte code pages. Bytes 0x00-0x7F are ASCII in all of them; every byte
// 0x80-0xFF maps to one character (code page 1251 has no character at 0x98: it maps to U+0098 so
// that every byte survives a round trip through text).
enum class CodePage { Windows1251, Dos866, Koi8R, Koi8U, Iso8859_5 };

// The character written for a character the target code page lacks.
inline constexpr char kUnmappedByte = '?';

QString fromCodePage(std::string_view bytes, CodePage page);

// Characters outside the page become "?"; a character outside the Basic Multilingual Plane
// counts as one. When given, unmapped receives the number of characters replaced.
std::string toCodePage(QStringView text, CodePage page, qsizetype *unmapped = nullptr);

// Byte to byte through the characters both pages share; others become "?".
std::string recodeCodePage(
    std::string_view bytes, CodePage from, CodePage to, qsizetype *unmapped = nullptr);

inline QString fromAnsi(std::string_view bytes)
{
    return fromCodePage(bytes, CodePage::Windows1251);
}

inline AnsiString toAnsi(QStringView text, qsizetype *unmapped = nullptr)
{
    return toCodePage(text, CodePage::Windows1251, unmapped);
}

// UTF-16 little-endian bytes as stored in "Unicode" data files. No byte-order mark is expected or
// removed; an odd final byte is ignored.
QString fromUtf16LE(QByteArrayView bytes);

// Single-byte case tables of code page 1251: LatinOnly folds a-z alone (the report engine's own
// table); Cyrillic also folds every letter pair of the page, "Ё"/"ё" included.
enum class Cp1251Case { LatinOnly, Cyrillic };

using ByteTable = std::array<unsigned char, 256>;

const ByteTable &cp1251UpperTable(Cp1251Case rule);
const ByteTable &cp1251LowerTable(Cp1251Case rule);
AnsiString cp1251UpperCase(std::string_view text, Cp1251Case rule);
AnsiString cp1251LowerCase(std::string_view text, Cp1251Case rule);

} // namespace kiv
