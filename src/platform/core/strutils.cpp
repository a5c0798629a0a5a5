/*
 * Implements comparison, trimming, slicing, replacement, quoting and splitting of text as free
 * functions that share no state. Positions arrive 1-based and are turned into Qt's 0-based ones
 * just before the Qt call. The slicing functions for characters and for UTF-8 bytes run through
 * the same three clamping templates; the byte versions encode the text, work on the bytes and
 * decode the result.
 */
#include "platform/core/strutils.h"

#include <algorithm>

namespace kiv {

namespace {

int sign(int value)
{
    // Qt's compare promises no more than the sign of its result. Here 7 gives 1 - 0 = 1 and -3
    // gives 0 - 1 = -1.
    return (value > 0) - (value < 0);
}

char16_t asciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c;
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
}

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= u' ';
}

// The clamping rules of Copy, Delete and Insert, shared by the character and the byte views.
template<typename Text> Text copyClamped(const Text &s, qsizetype index, qsizetype count)
{
    // Raising the index does not shorten the count: index -2 with count 3 still gives the first
    // three characters.
    index = std::max<qsizetype>(index, 1);
    if (count <= 0 || index > s.size())
        return Text();
    // From "abcde", index 4 and count 10 take min(10, 5 - 4 + 1) = 2 characters, "de". Taking the
    // minimum, not adding index and count, keeps a huge count from overflowing.
    return s.mid(index - 1, std::min(count, s.size() - index + 1));
}

template<typename Text> void deleteClamped(Text &s, qsizetype index, qsizetype count)
{
    if (index < 1 || index > s.size() || count <= 0)
        return;
    s.remove(index - 1, std::min(count, s.size() - index + 1));
}

template<typename Text> void insertClamped(const Text &source, Text &s, qsizetype index)
{
    // The upper bound is one past the last character: for "abc", index 10 becomes 4, and inserting
    // at 3 appends.
    s.insert(std::clamp<qsizetype>(index, 1, s.size() + 1) - 1, source);
}

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isIdentPart(QChar c)
{
    return isIdentStart(c) || (c >= u'0' && c <= u'9');
}

bool isIdentWithoutDots(QStringView ident)
{
    return !ident.isEmpty() && isIdentStart(ident.front())
        && std::all_of(ident.begin(), ident.end(), isIdentPart);
}

} // namespace

// Names in sorted lists share long prefixes ("список_1", "список_2"): the part where the texts
// agree code unit for code unit, or differ in ASCII case only, is walked here; Unicode folding
// starts where they first differ otherwise (a surrogate pair kept whole).
int AnsiCompareText(const QString &a, const QString &b)
{
    const QChar *pa = a.constData();
    const QChar *pb = b.constData();
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t ca = pa[i].unicode();
        const char16_t cb = pb[i].unicode();
        if (ca == cb)
            continue;
        // ASCII folding no longer decides here, since a non-ASCII character can fold to an ASCII
        // one: the Kelvin sign U+212A folds to "k".
        if (ca >= 0x80 || cb >= 0x80)
            break;
        // Lower case agrees with the folding of the Unicode comparison below. It also sets the
        // order of "_" (0x5F): before "a" (0x61) here, but after "A" (0x41) in CompareText, which
        // folds to upper case.
        const char16_t fa = asciiLower(ca);
        const char16_t fb = asciiLower(cb);
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    if (i == n)
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    // The texts agree on the unit before i, so if it is the first half of a pair, stepping back
    // one unit puts both whole characters into the comparison.
    if (i > 0 && pa[i - 1].isHighSurrogate())
        --i;
    return sign(QStringView(a).sliced(i).compare(QStringView(b).sliced(i), Qt::CaseInsensitive));
}

bool AnsiSameText(const QString &a, const QString &b)
{
    return AnsiCompareText(a, b) == 0;
}

int AnsiCompareStr(const QString &a, const QString &b)
{
    return sign(QString::compare(a, b, Qt::CaseSensitive));
}

int AnsiCompareTextOrder(const QString &a, const QString &b)
{
    const int folded = AnsiCompareText(a, b);
    // "abc" and "ABC" fold to equal texts, and the code units then give +1, since "a" is 0x61 and
    // "A" is 0x41.
    return folded != 0 ? folded : AnsiCompareStr(a, b);
}

QString AnsiUpperCase(const QString &s)
{
    return s.toUpper();
}

QString AnsiLowerCase(const QString &s)
{
    return s.toLower();
}

int CompareText(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = asciiUpper(a.at(i).unicode());
        const char16_t cb = asciiUpper(b.at(i).unicode());
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return sign(int(a.size() - b.size()));
}

bool SameText(const QString &a, const QString &b)
{
    // ASCII folding does not change the length, so texts of unequal length are told apart without
    // a walk.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int CompareStr(const QString &a, const QString &b)
{
    return AnsiCompareStr(a, b);
}

QString UpperCase(const QString &s)
{
    QString result = s;
    for (QChar &c : result)
        c = QChar(asciiUpper(c.unicode()));
    return result;
}

QString LowerCase(const QString &s)
{
    QString result = s;
    for (QChar &c : result)
        c = QChar(asciiLower(c.unicode()));
    return result;
}

QString Trim(const QString &s)
{
    return TrimRight(TrimLeft(s));
}

QString TrimLeft(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && isBlankOrControl(s.at(i)))
        ++i;
    return s.mid(i);
}

QString TrimRight(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && isBlankOrControl(s.at(n - 1)))
        --n;
    return s.left(n);
}

qsizetype Pos(const QString &substr, const QString &s)
{
    return PosEx(substr, s, 1);
}

qsizetype PosEx(const QString &substr, const QString &s, qsizetype offset)
{
    if (substr.isEmpty() || offset < 1 || offset > s.size())
        return 0;
    // indexOf answers -1 on a miss, which the added 1 turns into 0. For "b" in "abcb" from offset
    // 3, the search starts at 2, finds 3 and answers 4.
    return s.indexOf(substr, offset - 1) + 1;
}

QString Copy(const QString &s, qsizetype index, qsizetype count)
{
    return copyClamped(s, index, count);
}

void Delete(QString &s, qsizetype index, qsizetype count)
{
    deleteClamped(s, index, count);
}

void Insert(const QString &source, QString &s, qsizetype index)
{
    insertClamped(source, s, index);
}

QString StringReplace(
    const QString &s, const QString &oldPattern, const QString &newPattern, TReplaceFlags flags)
{
    // QString::replace with an empty pattern would insert the new text around every character.
    if (oldPattern.isEmpty())
        return s;
    const Qt::CaseSensitivity cs
        = flags.testFlag(rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString result = s;
    if (flags.testFlag(rfReplaceAll))
        return result.replace(oldPattern, newPattern, cs);
    const qsizetype at = s.indexOf(oldPattern, 0, cs);
    if (at >= 0)
        result.replace(at, oldPattern.size(), newPattern);
    return result;
}

QString StringOfChar(QChar c, qsizetype count)
{
    return count > 0 ? QString(count, c) : QString();
}

QString QuotedStr(const QString &s)
{
    return AnsiQuotedStr(s, u'\'');
}

QString AnsiQuotedStr(const QString &s, QChar quote)
{
    QString result = s;
    // The inner quotes are doubled before the outer ones are added, or those would be doubled too:
    // it's becomes 'it''s'.
    result.replace(quote, QString(2, quote));
    return quote + result + quote;
}

QString AnsiDequotedStr(const QString &s, QChar quote)
{
    if (s.isEmpty() || s.front() != quote)
        return s;
    QString result;
    for (qsizetype i = 1; i < s.size(); ++i) {
        if (s.at(i) != quote) {
            result += s.at(i);
        } else if (i + 1 < s.size() && s.at(i + 1) == quote) {
            result += quote;
            ++i;
        } else {
            // A quote that is not doubled closes the text, and what follows it is dropped: 'it''s'
            // tail gives it's.
            return result;
        }
    }
    // The end came without a closing quote. In 'ab'' the last two quotes count as one doubled
    // quote, so the text comes back as it was.
    return s;
}

bool IsValidIdent(const QString &ident, IdentDots dots)
{
    if (dots == IdentDots::Refuse)
        return isIdentWithoutDots(ident);
    // Splitting keeps empty parts, and an empty part is no identifier, so "a..b", ".a" and "a."
    // are refused.
    const QList<QStringView> parts = QStringView(ident).split(u'.');
    return std::all_of(parts.begin(), parts.end(), isIdentWithoutDots);
}

qsizetype loneSurrogateAt(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isSurrogate())
            continue;
        // A complete pair is skipped as a whole; a high half without its low half, or a low half
        // met first, is the answer.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else
            return i;
    }
    return -1;
}

QStringList splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start).toString());
        // CR LF counts as one break, so its LF adds no empty line: "a", CR LF, "b", LF, LF, "c"
        // gives "a", "b", "" and "c".
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // After a final break start equals the size and nothing is added; an empty text gives an empty
    // list.
    if (start < text.size())
        lines.append(text.mid(start).toString());
    return lines;
}

qsizetype utf8Length(const QString &s)
{
    return s.toUtf8().size();
}

QString utf8Copy(const QString &s, qsizetype index, qsizetype count)
{
    return QString::fromUtf8(copyClamped(s.toUtf8(), index, count));
}

void utf8Delete(QString &s, qsizetype index, qsizetype count)
{
    QByteArray bytes = s.toUtf8();
    deleteClamped(bytes, index, count);
    s = QString::fromUtf8(bytes);
}

void utf8Insert(const QString &source, QString &s, qsizetype index)
{
    QByteArray bytes = s.toUtf8();
    // The source is encoded as well, because the index counts bytes: in "Яб" index 3 lies between
    // the letters, each two bytes long.
    insertClamped(source.toUtf8(), bytes, index);
    s = QString::fromUtf8(bytes);
}

void utf8SetLength(QString &s, qsizetype length)
{
    QByteArray bytes = s.toUtf8();
    bytes.resize(std::max<qsizetype>(length, 0), '\0');
    s = QString::fromUtf8(bytes);
}

QString utf8UpCase(const QString &s)
{
    return UpperCase(QString::fromUtf8(s.toUtf8().left(1)));
}

} // namespace kiv
