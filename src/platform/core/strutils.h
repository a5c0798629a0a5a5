#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

namespace kiv {

// Case rules. Two families for program text:
// - Unicode (simple case folding; Cyrillic and "Ё"/"ё" fold): component, class, field, parameter,
//   list and script names, case-insensitive string lists, INI sections and keys, Locate.
// - ASCII only (Cyrillic unchanged): upper-casing of property names, keyword tables, CompareText.
// Comparisons answer -1, 0 or +1.

int AnsiCompareText(const QString &a, const QString &b);
bool AnsiSameText(const QString &a, const QString &b);
int AnsiCompareStr(const QString &a, const QString &b);
// The order of case-insensitive sorted lists: AnsiCompareText, and between texts that differ only
// in case, AnsiCompareStr (the original code points), so that the order does not depend on the
// order of insertion. Zero only for identical texts.
int AnsiCompareTextOrder(const QString &a, const QString &b);
QString AnsiUpperCase(const QString &s);
QString AnsiLowerCase(const QString &s);

int CompareText(const QString &a, const QString &b);
bool SameText(const QString &a, const QString &b);
int CompareStr(const QString &a, const QString &b);
QString UpperCase(const QString &s);
QString LowerCase(const QString &s);

// Positions below are 1-based, as in the script language; 0 means "not found".

// Characters up to and including the blank (controls too) are trimmed.
QString Trim(const QString &s);
QString TrimLeft(const QString &s);
QString TrimRight(const QString &s);

// An empty substring is never found.
qsizetype Pos(const QString &substr, const QString &s);
// Searches from offset; an offset below 1 or past the end finds nothing.
qsizetype PosEx(const QString &substr, const QString &s, qsizetype offset = 1);

// An index below 1 counts as 1; the count is clamped to the end; a negative count is empty.
QString Copy(const QString &s, qsizetype index, qsizetype count);
// An index outside 1..length changes nothing.
void Delete(QString &s, qsizetype index, qsizetype count);
// An index below 1 inserts in front, past the end appends.
void Insert(const QString &source, QString &s, qsizetype index);

enum TReplaceFlag { rfReplaceAll = 0x1, rfIgnoreCase = 0x2 };
Q_DECLARE_FLAGS(TReplaceFlags, TReplaceFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TReplaceFlags)

// Without rfReplaceAll only the first occurrence is replaced; rfIgnoreCase follows the Unicode
// family. An empty pattern replaces nothing.
QString StringReplace(const QString &s, const QString &oldPattern, const QString &newPattern,
    TReplaceFlags flags = {});

QString StringOfChar(QChar c, qsizetype count);

// Encloses in quotes, doubling the quotes inside.
QString QuotedStr(const QString &s);
QString AnsiQuotedStr(const QString &s, QChar quote);
// The inverse: the text up to the closing quote with doubled quotes made single. A text that does
// not begin with the quote, or has no closing quote, comes back unchanged.
QString AnsiDequotedStr(const QString &s, QChar quote);

// Letters (Unicode letters included: component names may be Cyrillic), "_" and, after the first
// character, the digits 0-9. With Allow, dots may join such identifiers.
enum class IdentDots { Refuse, Allow };
bool IsValidIdent(const QString &ident, IdentDots dots = IdentDots::Refuse);

// Character classes of number and program texts: ASCII only, so that Arabic-Indic or full-width
// digits and the no-break space never count where a parser expects "0"-"9" or a blank.
inline bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}
inline bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}
// Letters and digits of any script, and "_": the characters of a word in SQL and log texts.
inline bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}
// 0-15 for "0"-"9", "A"-"F" and "a"-"f"; -1 for any other character.
inline int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// Splits on CR LF, CR and LF. A final line break ends the last line and adds no empty line.
QStringList splitLines(QStringView text);

// The position of the first UTF-16 surrogate that is not half of a pair, or -1. The conversion
// to UTF-8 turns such a unit into another character, so a text holding one does not come back.
qsizetype loneSurrogateAt(QStringView text);

// Byte views: the script routines that count UTF-8 bytes work on the UTF-8 encoding of the text
// and decode the result. A slice that cuts a character decodes the cut bytes to U+FFFD each
// sequence. Positions and counts are in bytes and clamp as their character counterparts do.
qsizetype utf8Length(const QString &s);
QString utf8Copy(const QString &s, qsizetype index, qsizetype count);
void utf8Delete(QString &s, qsizetype index, qsizetype count);
void utf8Insert(const QString &source, QString &s, qsizetype index);
// Cuts to the byte length or pads with NUL bytes.
void utf8SetLength(QString &s, qsizetype length);
// The first byte with a-z made A-Z; other letters are unchanged; an empty text gives "".
QString utf8UpCase(const QString &s);

} // namespace kiv
