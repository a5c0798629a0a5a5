// The text half of kivlib: ";"-lists, pieces of separated texts, number texts, generated keys,
// the working date, blank variants and the suffixes of style texts.

#include "foundation/foundationmessages.h"
#include "foundation/kivlib.h"
#include "foundation/kivlibmore.h"
#include "foundation/kivsys.h"
#include "platform/classes/decodetext.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/datetimetext.h"
#include "platform/core/environment.h"
#include "platform/core/exceptions.h"
#include "platform/core/filepath.h"
#include "platform/core/fileutils.h"
#include "platform/core/floattext.h"
#include "platform/core/format.h"
#include "platform/core/numbertext.h"
#include "platform/core/stream.h"
#include "platform/core/strutils.h"
#include "platform/core/valuemessages.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// An empty text counts as not taken, so the separator stands only between two non-empty texts: "a"
// and "" give "a", not "a;".
QString joinTaken(
    const QString &a, const QString &b, bool takeA, bool takeB, const QString &separator)
{
    const bool useA = takeA && !a.isEmpty();
    const bool useB = takeB && !b.isEmpty();
    if (useA && useB)
        return a + separator + b;
    if (useA)
        return a;
    if (useB)
        return b;
    return {};
}

// -1 when absent; an empty separator is never found.
qsizetype findSeparator(const QString &text, const QString &separator)
{
    return separator.isEmpty() ? -1 : text.indexOf(separator);
}

// The first character of the text, a surrogate pair taken whole.
QString firstCharacter(const QString &text)
{
    // The size is tested first, so that an empty text is never indexed and a lone high surrogate
    // is taken as one unit.
    const qsizetype length = text.size() > 1 && text.at(0).isHighSurrogate() ? 2 : 1;
    return text.left(length);
}

// 0 stands for "not set"; WorkDate then answers today's date.
double g_workDate = 0;
// The value behind the last key given out, shared by all modes; NewUniqueKey only ever raises it.
double g_lastKeyValue = 0;

// Mode 0 writes the value as a decimal number, mode 16 its 64 bits as 16 hexadecimal digits, and
// any other mode the same bits as 12 digits of base 41.
QString keyText(double value, int mode)
{
    // The width pads with blanks on the left, so a value of five whole digits starts with four
    // blanks.
    if (mode == 0)
        return Format(u"%20.10f"_s, {value});
    const auto bits = std::bit_cast<std::uint64_t>(value);
    QString text;
    if (mode == 16) {
        // The highest four bits come first, so the texts of positive values sort as the values do.
        for (int shift = 60; shift >= 0; shift -= 4)
            text += DigitChar(int((bits >> shift) & 0xF));
        return text;
    }
    // Each 16-bit word takes three digits, enough because 41 * 41 * 41 = 68921 exceeds 65535. A
    // word of 1000 gives the digits 0, 24 and 16, written "0OG".
    for (int shift = 48; shift >= 0; shift -= 16) {
        const int word = int((bits >> shift) & 0xFFFF);
        text += DigitChar(word / 1681);
        text += DigitChar(word / 41 % 41);
        text += DigitChar(word % 41);
    }
    return text;
}

// The value after `last` whose key text is the next one in the mode: the step grows from one unit
// in the last place until the text changes, so it never passes a text in between.
double nextKeyValue(double last, int mode)
{
    const QString lastText = keyText(last, mode);
    double step = std::nextafter(last, std::numeric_limits<double>::infinity()) - last;
    // In the modes that write the bits the first step already changes the text. Mode 0 shows ten
    // decimals, while one unit near 45000 is about 7e-12, so there the step may have to double a
    // few times.
    while (keyText(last + step, mode) == lastText)
        step *= 2;
    return last + step;
}

// The bits are combined by ParseFontStyleSuffix, for which 0 marks the character that ends the
// suffix.
int styleBit(QChar c)
{
    switch (c.toUpper().unicode()) {
    case u'B':
        return 1;
    case u'I':
        return 2;
    case u'S':
        return 4;
    case u'U':
        return 8;
    default:
        return 0;
    }
}

// NaN and the infinities as FloatToStr writes them, in any case; nothing for other texts.
std::optional<double> specialFloat(const QString &text)
{
    const QString word = Trim(text).toUpper();
    if (word == u"NAN"_s)
        return std::numeric_limits<double>::quiet_NaN();
    if (word == u"INF"_s)
        return std::numeric_limits<double>::infinity();
    if (word == u"-INF"_s)
        return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

} // namespace

// ---- Lists and texts ------------------------------------------------------------------------

int PosInList(const QString &value, const QString &list)
{
    // Both sides are folded to upper case and the list gets a closing ";", so that its last item
    // is found like the others.
    const QString item = AnsiUpperCase(value);
    const QString items = AnsiUpperCase(list) + u';';
    if (item == items)
        return 1;
    // Separators on both sides keep "AB" from being found inside "ABC" or "CAB".
    const qsizetype at = items.indexOf(u';' + item + u';');
    if (at >= 0)
        return int(at) + 1;
    // The first item has no ";" before it and needs its own test.
    return items.startsWith(item + u';') ? 1 : 0;
}

bool InList(const QString &value, const QString &list)
{
    return PosInList(value, list) > 0;
}

QString JoinSemicolon(const QString &a, const QString &b, bool takeA, bool takeB)
{
    return joinTaken(a, b, takeA, takeB, u";"_s);
}

QString JoinComma(const QString &a, const QString &b, bool takeA, bool takeB)
{
    return joinTaken(a, b, takeA, takeB, u", "_s);
}

// Answers the piece at the 1-based position and moves the position behind the delimiter. On "a;b"
// position 1 gives "a" and becomes 3, then "b" and becomes 4, one past the end, which is how
// callers see that nothing is left.
QString ReadDelimited(const QString &text, const QString &delimiter, int &position)
{
    const qsizetype start = std::max(position, 1) - 1;
    // An empty delimiter would be found at the start itself and leave the position where it was,
    // so the loop in SplitToStrings would never end; it is treated as absent instead.
    const qsizetype at = delimiter.isEmpty() ? -1 : text.indexOf(delimiter, start);
    if (at < 0) {
        position = int(text.size()) + 1;
        return start < text.size() ? text.mid(start) : QString();
    }
    position = int(at + delimiter.size()) + 1;
    return text.mid(start, at - start);
}

void SplitToStrings(TStrings *strings, const QString &text, const QString &delimiter)
{
    if (!strings)
        return;
    int position = 1;
    // A delimiter at the very end adds no empty piece, while one in the middle does: "a;b;" gives
    // two strings, "a;;b" three. An empty text adds none.
    while (position <= text.size())
        strings->Add(ReadDelimited(text, delimiter, position));
}

OwnedPtr<TStringList> SplitToList(const QString &text, const QString &delimiter)
{
    OwnedPtr<TStringList> list(TStringList::Create());
    SplitToStrings(list.get(), text, delimiter);
    return list;
}

// The index is 0-based. Items before it are read and dropped, and an index past the last item
// gives "", the same answer as for an empty item.
QString ListItemAt(const QString &list, int index)
{
    if (index < 0)
        return {};
    int position = 1;
    for (int skipped = 0; skipped < index; ++skipped) {
        if (position > list.size())
            return {};
        ReadDelimited(list, u";"_s, position);
    }
    return ReadDelimited(list, u";"_s, position);
}

// The number is 1-based, and anything below 1 reads as 1. Each round cuts one piece off the front:
// for number 2 of "a;b;c" the rest becomes "b;c", and its first piece "b" is the answer. Too high
// a number gives "".
QString ExtractPiece(const QString &text, const QString &separator, int number)
{
    QString rest = text;
    for (;; --number) {
        const qsizetype at = findSeparator(rest, separator);
        if (number <= 1)
            return at < 0 ? rest : rest.left(at);
        if (at < 0)
            return {};
        rest = rest.mid(at + separator.size());
    }
}

QString TextBefore(const QString &text, const QString &separator)
{
    const qsizetype at = findSeparator(text, separator);
    return at < 0 ? text : text.left(at);
}

QString TextAfterLast(const QString &text, const QString &separator)
{
    QString rest = text;
    // The search runs from the front, which matters when separators overlap: "x---y" with "--"
    // leaves "-y", where a search from the end would leave "y".
    for (qsizetype at = findSeparator(rest, separator); at >= 0;
         at = findSeparator(rest, separator))
        rest = rest.mid(at + separator.size());
    return rest;
}

// Keeps the first word and shortens up to two following ones to initials: "Surname Name
// Patronymic" gives "Surname N.P.". Further words are dropped.
QString ShortPersonName(const QString &fullName)
{
    const QString name = Trim(fullName);
    const qsizetype blank = name.indexOf(u' ');
    // A single word comes back as it was passed, outer blanks included.
    if (blank < 0)
        return fullName;
    QString result = name.left(blank) + u' ';
    QString rest = name.mid(blank + 1);
    for (int initials = 0; initials < 2; ++initials) {
        // Several blanks between words would otherwise yield a blank as the initial.
        rest = TrimLeft(rest);
        if (rest.isEmpty())
            break;
        result += firstCharacter(rest) + u'.';
        const qsizetype next = rest.indexOf(u' ');
        if (next < 0)
            break;
        rest = rest.mid(next + 1);
    }
    return result;
}

bool IsNumber(const QString &text)
{
    double value = 0;
    return TryStrToFloat(text, value);
}

QString IncNumberText(const QString &text)
{
    const std::int64_t value = StrToInt64(text);
    // Tested before adding, because signed overflow is undefined in C++.
    if (value == std::numeric_limits<std::int64_t>::max())
        throw EIntOverflow(valueMessage(ValueMessage::IntOverflow));
    // The old length is the least width, so leading zeros survive: "007" gives "008", and "999"
    // grows to "1000".
    return IntToZeroPadded(value + 1, int(text.size()));
}

int FloatCompare(double a, double b)
{
    // Differences up to and including the tolerance count as equal. A NaN fails both tests below
    // and so compares as 0 with everything.
    const double difference = a - b;
    if (difference < -kFloatTolerance)
        return -1;
    if (difference > kFloatTolerance)
        return 1;
    return 0;
}

long double FloatPower(long double base, long double exponent)
{
    // Written as a negation so that NaN is refused along with zero and negative bases, for which
    // the logarithm gives no finite real number.
    if (!(base > 0))
        throw EInvalidOp(QString::fromUtf16(foundationmsg::kPowerBase));
    return std::exp(exponent * std::log(base));
}

QString ProgramDir()
{
    return programFolder();
}

QString ProgramFilePath(const QString &fileName)
{
    // A name that exists as given wins over the program's folder. The folder is joined without
    // adding a separator, and the resulting path is not checked for existence.
    return FileExists(fileName) ? fileName : ProgramDir() + fileName;
}

QString IntToZeroPadded(std::int64_t value, int width)
{
    QString digits = QString::number(value);
    const bool negative = value < 0;
    // The sign is cut from the text rather than the value negated, since the lowest 64-bit integer
    // has no positive counterpart.
    if (negative)
        digits.remove(0, 1);
    // The sign counts towards the width: -5 in width 4 gives "-005". Longer numbers are never cut.
    const int zeros = width - int(digits.size()) - (negative ? 1 : 0);
    if (zeros > 0)
        digits.prepend(QString(zeros, u'0'));
    return negative ? u'-' + digits : digits;
}

QString FloatFigures(double value)
{
    // Only an exact zero gives ""; 0.001 still prints as "0.00", padded to 15 characters.
    return value == 0 ? QString() : Format(u"%15.2f"_s, {value});
}

QString DateText(TDateTime date)
{
    return FormatDateTimeLocal(u"dd.mm.yyyy"_s, date);
}

// ---- Keys, the working date, variants -------------------------------------------------------

QChar DigitChar(int value)
{
    // 55 is the code of "A" less 10, so 10 gives "A" and 35 "Z". The base 41 keys go on to 40,
    // which is "_".
    return value < 10 ? QChar(u'0' + value) : QChar(55 + value);
}

int CharDigit(QChar c)
{
    if (isAsciiDigit(c))
        return c.unicode() - u'0';
    // Undoes DigitChar without folding case or checking an upper bound: "a" gives 42, beyond any
    // digit of the keys.
    return c >= u'A' ? c.unicode() - 55 : -1;
}

QString NewUniqueKey(int mode)
{
    double value = Now();
    // The clock may stand still, go back, or move by less than the text shows. In each case the
    // key continues from the last value, so keys of one mode do not repeat within a run.
    if (value <= g_lastKeyValue || keyText(value, mode) == keyText(g_lastKeyValue, mode))
        value = nextKeyValue(g_lastKeyValue, mode);
    g_lastKeyValue = value;
    return keyText(value, mode);
}

QString NewKey()
{
    return NewUniqueKey(0);
}

TDateTime WorkDate()
{
    return g_workDate != 0 ? g_workDate : Date();
}

void SetWorkDate(TDateTime date)
{
    // Setting 0 takes the working date away again.
    g_workDate = date;
}

bool HasWorkDate()
{
    return g_workDate != 0;
}

void ClearVariant(Variant &value)
{
    value = Variant();
}

void ClearVariants(std::span<Variant> values)
{
    for (Variant &value : values)
        ClearVariant(value);
}

bool VarArrayIsBlank(const Variant &value)
{
    if (!value.isArray())
        return VarIsBlank(value);
    // An array without elements counts as blank, since the loop finds nothing to object to.
    const int count = VarElementCount(value);
    for (int position = 0; position < count; ++position) {
        if (!VarIsBlank(VarElement(value, position)))
            return false;
    }
    return true;
}

void AlignEmptyVarType(const Variant &a, const Variant &b)
{
    if (VarIsBlank(a))
        VarAsType(a, VarType(b));
    else if (VarIsBlank(b))
        VarAsType(b, VarType(a));
}

// ---- Style suffixes ----------------------------------------------------------------------------

int ParseFontSizeSuffix(const QString &text, int &position, int defaultSize)
{
    // Reads digits backwards from the 1-based position: "Arial12" at 7 gives 12 and leaves the
    // position at 5, on the last character before the number. Without digits the position stays
    // and the default is answered.
    const int end = position;
    int at = end;
    while (at >= 1 && at <= text.size() && isAsciiDigit(text.at(at - 1)))
        --at;
    if (at == end)
        return defaultSize;
    position = at;
    // Digits reaching back to the start of the text leave no name before them; the answer is then
    // 0 and not the number.
    if (at == 0)
        return 0;
    bool ok = false;
    // A number too large for int gives the default, though the position has already moved past its
    // digits.
    const int size = text.mid(at, end - at).toInt(&ok);
    return ok ? size : defaultSize;
}

// Collects style letters backwards in any order, repeats being harmless: "ArialBI" at 7 gives 2 |
// 1 = 3 and leaves the position at 5.
int ParseFontStyleSuffix(const QString &text, int &position)
{
    int style = 0;
    while (position >= 1 && position <= text.size()) {
        const int bit = styleBit(text.at(position - 1));
        if (bit == 0)
            return style;
        style |= bit;
        --position;
    }
    // A text of style letters alone runs down to 0, which is raised to 1 here.
    position = std::max(position, 1);
    return style;
}

// Looks at one character and, unlike the size and style readers, does not move the position.
int ParseAlignSuffix(const QString &text, int position)
{
    if (position < 1 || position > text.size())
        return 0;
    switch (text.at(position - 1).unicode()) {
    case u'C':
    case u'c':
        return 2;
    case u'R':
    case u'r':
        return 1;
    default:
        return 0;
    }
}

// ---- Further texts and numbers -------------------------------------------------------------

double TextToFloat(const QString &text)
{
    if (const std::optional<double> special = specialFloat(text))
        return *special;
    return StrToFloat(text);
}

float TextToSingle(const QString &text)
{
    const double value = TextToFloat(text);
    // Infinities and NaN pass, as float has them too; a finite 1e39 is refused, because converting
    // it would be out of range.
    if (std::isfinite(value) && std::fabs(value) > double(std::numeric_limits<float>::max()))
        throw EConvertError(valueMessage(ValueMessage::InvalidFloat).arg(text));
    return float(value);
}

QString CommaToPoint(const QString &text)
{
    QString result = text;
    return result.replace(u',', u'.');
}

int MonthIndex(TDateTime date)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    // March 2024 gives 2024 * 12 + 2 = 24290, so consecutive months differ by 1 across a year's
    // end as well.
    return year * 12 + month - 1;
}

TDateTime MonthIndexToDate(int index)
{
    // Floor division, so that an index below 0 gives a year the encoding refuses.
    const int year = index >= 0 ? index / 12 : -((11 - index) / 12);
    // The month stays within 1 to 12 below 0 too: -1 gives year -1 and month 12.
    return EncodeDate(year, index - year * 12 + 1, 1);
}

QString TextFrom(const QString &text, int position)
{
    return Copy(text, position, text.size());
}

QString TextBeforeLastDot(const QString &text)
{
    // Any dot counts, one in a folder's name as well: "a.b/c" gives "a".
    const qsizetype dot = text.lastIndexOf(u'.');
    return dot < 0 ? text : text.left(dot);
}

QString StreamText(TStream *stream)
{
    if (!stream)
        return {};
    stream->SetPosition(0);
    return decodeText(stream->ReadBytes());
}

int CompareTextStart(const QString &a, const QString &b, int count)
{
    // QString::left takes a negative length as the whole text, so a negative count is raised to 0,
    // where all texts compare equal.
    const int length = std::max(count, 0);
    return AnsiCompareText(a.left(length), b.left(length));
}

bool HasCommandLineSwitch(const QString &name)
{
    if (name.isEmpty())
        return false;
    // Starts at 1 because argument 0 is the program itself.
    for (int index = 1; index <= ParamCount(); ++index) {
        const QString argument = ParamStr(index);
        // Just one leading character is dropped and the rest must match in full, so neither
        // "--name" nor "/name=1" is the switch "name".
        if ((argument.startsWith(u'/') || argument.startsWith(u'-'))
            && AnsiSameText(argument.mid(1), name))
            return true;
    }
    return false;
}

QString ProgramPathNoExt()
{
    return ChangeFileExt(programPath(), QString());
}

TComponent *FindComponentOfList(TComponent *root, const QString &names)
{
    if (!root)
        return nullptr;
    int position = 1;
    while (position <= names.size()) {
        // Blanks around a name are ignored and empty items skipped; the order of the list decides
        // which component is found first.
        const QString name = Trim(ReadDelimited(names, u";"_s, position));
        if (TComponent *found = name.isEmpty() ? nullptr : root->FindComponent(name))
            return found;
    }
    return nullptr;
}

} // namespace kiv
