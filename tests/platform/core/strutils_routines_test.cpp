/*
 * Pins the string helpers by exact results, in two groups: routines that index text by character
 * from one, and utf8 routines that take the same kind of index and count but measure them in bytes
 * of the UTF-8 form. Most tests walk a table of rows, and a trace naming the row tells which one
 * failed inside the loop. Helpers that edit their argument in place get a fresh string, or go on
 * from the state the previous step left, so the order of those steps matters.
 */
#include "platform/core/strutils.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

TEST(StrUtilsRoutines, trimRemovesBlanksAndControlsOnly)
{
    // U+0001 and a blank stand inside the text to show that only the ends are trimmed. At the
    // right end the blank and the line feed go, and the no-break space then stops the trimming.
    const QString s = u"\t\r\n  слово \x01 x\u00A0 \n"_s;
    EXPECT_EQ(Trim(s), u"слово \x01 x\u00A0"_s); // the no-break space is above the blank
    EXPECT_EQ(TrimLeft(s), u"слово \x01 x\u00A0 \n"_s);
    EXPECT_EQ(TrimRight(s), u"\t\r\n  слово \x01 x\u00A0"_s);
    // QString compares null and empty as equal, so this holds for either kind of empty result.
    EXPECT_EQ(Trim(u" \t "_s), QString());
}

struct PosRow
{
    const char *name;
    QString substr;
    QString s;
    // One-based place where the search starts. The result still counts from the start of the
    // string: from offset 3 in "абаб" the "б" is reported as 4.
    qsizetype offset;
    qsizetype expected;
};

TEST(StrUtilsRoutines, posCountsFromOne)
{
    // Offsets outside the text are not clamped: 0 and 5 both give 0, "not found", although "а"
    // does occur in the four letters.
    const PosRow rows[] = {
        {"first", u"б"_s, u"абаб"_s, 1, 2},
        {"from offset", u"б"_s, u"абаб"_s, 3, 4},
        {"at offset", u"б"_s, u"абаб"_s, 4, 4},
        {"missing", u"в"_s, u"абаб"_s, 1, 0},
        {"empty substring", QString(), u"абаб"_s, 1, 0},
        {"offset zero", u"а"_s, u"абаб"_s, 0, 0},
        {"offset past end", u"а"_s, u"абаб"_s, 5, 0},
        {"case counts", u"А"_s, u"абаб"_s, 1, 0},
    };
    for (const PosRow &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(PosEx(r.substr, r.s, r.offset), r.expected);
        // Pos takes no offset and has to agree with PosEx started at 1, so only those rows can be
        // compared.
        if (r.offset == 1) {
            EXPECT_EQ(Pos(r.substr, r.s), r.expected);
        }
    }
}

struct EditRow
{
    const char *name;
    qsizetype index;
    qsizetype count;
    QString copy;
    QString afterDelete;
};

TEST(StrUtilsRoutines, copyAndDeleteClamp)
{
    const QString s = u"Привет"_s;
    // Copy and Delete treat an index below one differently. Copy moves it to 1 and keeps the full
    // count, so index 0 with count 2 gives "Пр", while Delete leaves the text untouched. Both cut
    // a count that runs past the end.
    const EditRow rows[] = {
        {"middle", 2, 3, u"рив"_s, u"Пет"_s},
        {"count past end", 5, 10, u"ет"_s, u"Прив"_s},
        {"index zero", 0, 2, u"Пр"_s, u"Привет"_s},
        {"negative index", -3, 1, u"П"_s, u"Привет"_s},
        {"index past end", 7, 1, QString(), u"Привет"_s},
        {"zero count", 2, 0, QString(), u"Привет"_s},
        {"negative count", 2, -1, QString(), u"Привет"_s},
        {"last", 6, 1, u"т"_s, u"Приве"_s},
    };
    for (const EditRow &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Copy(s, r.index, r.count), r.copy);
        // Delete changes its argument, so each row works on its own copy and the next row still
        // sees the whole word.
        QString edited = s;
        Delete(edited, r.index, r.count);
        EXPECT_EQ(edited, r.afterDelete);
    }
}

TEST(StrUtilsRoutines, insertClampsItsIndex)
{
    const struct
    {
        // Clamped to the range from 1 to length plus one. For three letters 4 is the place just
        // after the last, and 9 lands there too.
        qsizetype index;
        QString expected;
    } rows[] = {{-1, u"XДом"_s}, {1, u"XДом"_s}, {2, u"ДXом"_s}, {4, u"ДомX"_s}, {9, u"ДомX"_s}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.index);
        QString s = u"Дом"_s;
        Insert(u"X"_s, s, r.index);
        EXPECT_EQ(s, r.expected);
    }
}

TEST(StrUtilsRoutines, stringReplaceFlags)
{
    // Three spellings of one word separate the flags: only the middle one matches exactly. "Ё"
    // lies outside the contiguous А-Я block, so case folding limited to that block would miss it.
    const QString s = u"Ёж и ёж и ЁЖ"_s;
    EXPECT_EQ(StringReplace(s, u"ёж"_s, u"кот"_s), u"Ёж и кот и ЁЖ"_s);
    EXPECT_EQ(StringReplace(s, u"ёж"_s, u"кот"_s, rfIgnoreCase), u"кот и ёж и ЁЖ"_s);
    // Replacing all still changes one word here, because case counts unless rfIgnoreCase is given
    // as well.
    EXPECT_EQ(StringReplace(s, u"ёж"_s, u"кот"_s, rfReplaceAll), u"Ёж и кот и ЁЖ"_s);
    EXPECT_EQ(
        StringReplace(s, u"ёж"_s, u"кот"_s, rfReplaceAll | rfIgnoreCase), u"кот и кот и кот"_s);
    // An empty pattern matches nowhere, so the text comes back as it was.
    EXPECT_EQ(StringReplace(s, QString(), u"x"_s, rfReplaceAll), s);
    // The replacement is not searched again.
    EXPECT_EQ(StringReplace(u"aa"_s, u"a"_s, u"aa"_s, rfReplaceAll), u"aaaa"_s);
}

TEST(StrUtilsRoutines, quotingRoundTrips)
{
    EXPECT_EQ(StringOfChar(u'ж', 3), u"жжж"_s);
    EXPECT_EQ(StringOfChar(u'ж', -1), QString());
    EXPECT_EQ(QuotedStr(u"O'Hara"_s), u"'O''Hara'"_s);
    EXPECT_EQ(AnsiQuotedStr(u"a\"b"_s, u'"'), u"\"a\"\"b\""_s);

    // Text after the closing quote is dropped, and text without an opening or a closing quote
    // comes back unchanged. Three quotes at the end read as a doubled pair and then the closing
    // one; two read as a pair alone, which leaves the text unclosed.
    const struct
    {
        QString quoted;
        QString expected;
    } rows[] = {
        {u"'O''Hara'"_s, u"O'Hara"_s},
        {u"''"_s, QString()},
        {u"'abc' tail"_s, u"abc"_s},
        {u"no quotes"_s, u"no quotes"_s},
        {u"'unclosed"_s, u"'unclosed"_s},
        {u"'ends with doubled'''"_s, u"ends with doubled'"_s},
        {u"'doubled, unclosed''"_s, u"'doubled, unclosed''"_s},
        {QString(), QString()},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.quoted.toStdString());
        EXPECT_EQ(AnsiDequotedStr(r.quoted, u'\''), r.expected);
    }
}

TEST(StrUtilsRoutines, isValidIdentAcceptsUnicodeLetters)
{
    const struct
    {
        QString ident;
        bool plain;
        // Expected with IdentDots::Allow. A dot needs a valid part on both sides, so a doubled,
        // leading or trailing dot fails in this mode too.
        bool dotted;
    } rows[] = {
        {u"Form1"_s, true, true}, {u"_x"_s, true, true}, {u"дерево_корни"_s, true, true},
        {u"ЁлкаЁ2"_s, true, true}, {u"1abc"_s, false, false}, {QString(), false, false},
        {u"a b"_s, false, false}, {u"a-b"_s, false, false}, {u"Form.Button1"_s, false, true},
        {u"Form..Button1"_s, false, false}, {u"Form."_s, false, false}, {u".Form"_s, false, false},
        {u"a\u0661"_s, false, false}, // an Arabic-Indic digit is not one of 0-9
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.ident.toStdString());
        EXPECT_EQ(IsValidIdent(r.ident), r.plain);
        EXPECT_EQ(IsValidIdent(r.ident, IdentDots::Allow), r.dotted);
    }
}

TEST(StrUtilsRoutines, splitLinesAcceptsEveryBreak)
{
    const struct
    {
        const char *name;
        QString text;
        // A break ends a line and does not begin another: "a\r\n" is one line, a lone break is one
        // empty line, and empty text has no lines.
        QStringList lines;
    } rows[] = {
        {"LF", u"a\nb"_s, {u"a"_s, u"b"_s}},
        {"CR", u"a\rb"_s, {u"a"_s, u"b"_s}},
        {"CR LF", u"a\r\nb"_s, {u"a"_s, u"b"_s}},
        {"LF CR is two breaks", u"a\n\rb"_s, {u"a"_s, QString(), u"b"_s}},
        {"final break", u"a\r\n"_s, {u"a"_s}},
        {"empty lines kept", u"\n\nx"_s, {QString(), QString(), u"x"_s}},
        {"empty text", QString(), {}},
        {"only a break", u"\r\n"_s, {QString()}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(splitLines(r.text), r.lines);
    }
}

TEST(StrUtilsByteView, countsUtf8Bytes)
{
    const QString dom = u"Дом"_s; // D0 94 D0 BE D0 BC
    EXPECT_EQ(utf8Length(dom), 6);
    EXPECT_EQ(utf8Length(u"ab"_s), 2);
    EXPECT_EQ(utf8Copy(dom, 1, 2), u"Д"_s);
    // The count is cut at the last byte, so this takes bytes 3 to 6. In the next check index 0 is
    // read as 1.
    EXPECT_EQ(utf8Copy(dom, 3, 10), u"ом"_s);
    EXPECT_EQ(utf8Copy(dom, 0, 4), u"До"_s);
}

TEST(StrUtilsByteView, sliceAcrossACharacterDecodesToReplacement)
{
    const QString dom = u"Дом"_s;
    // Bytes 2 and 3 are the tail of "Д" and the head of "о".
    EXPECT_EQ(utf8Copy(dom, 2, 2), u"\uFFFD\uFFFD"_s);
    EXPECT_EQ(utf8Copy(dom, 1, 1), u"\uFFFD"_s);

    QString cut = dom;
    // Five bytes keep two whole letters and the lone lead byte D0 of the third, which decodes to
    // one replacement character.
    utf8SetLength(cut, 5);
    EXPECT_EQ(cut, u"До\uFFFD"_s);

    QString deleted = dom;
    utf8Delete(deleted, 2, 1);
    EXPECT_EQ(deleted, u"\uFFFDом"_s);
    // Deleting the tail of one character and the head of the next joins the rest again.
    deleted = dom;
    // Bytes 94 and D0 go. The D0 left from "Д" then pairs with BE, which spells "о" only because
    // both letters share that lead byte.
    utf8Delete(deleted, 2, 2);
    EXPECT_EQ(deleted, u"ом"_s);
}

TEST(StrUtilsByteView, editsOnWholeCharacters)
{
    QString s = u"Дом"_s;
    utf8Delete(s, 3, 2);
    EXPECT_EQ(s, u"Дм"_s);
    utf8Insert(u"ё"_s, s, 3);
    EXPECT_EQ(s, u"Дём"_s);
    utf8SetLength(s, 2);
    EXPECT_EQ(s, u"Д"_s);
    // Growing from two bytes to four pads with zero bytes, each of which decodes to a U+0000
    // character.
    utf8SetLength(s, 4);
    EXPECT_EQ(s, u"Д\0\0"_s);
}

TEST(StrUtilsByteView, upCaseTakesTheFirstByteAndFoldsLatinOnly)
{
    EXPECT_EQ(utf8UpCase(u"abc"_s), u"A"_s);
    EXPECT_EQ(utf8UpCase(u"Z"_s), u"Z"_s);
    EXPECT_EQ(utf8UpCase(u"1"_s), u"1"_s);
    // The first byte of "д" is D0, which is no character by itself.
    EXPECT_EQ(utf8UpCase(u"дом"_s), u"\uFFFD"_s);
    EXPECT_EQ(utf8UpCase(QString()), QString());
}

// The character classes the number and program parsers share: the edges of each range, and the
// look-alikes outside ASCII that must not pass for digits or blanks.
TEST(StrUtilsRoutines, characterClassesKeepToTheirRanges)
{
    const struct
    {
        const char *name;
        char16_t c;
        bool digit;
        bool spaceOrTab;
        // Wider than the digit and hex columns: letters of other scripts and digits outside ASCII
        // count as word characters, though neither of those columns takes them.
        bool word;
        // Minus one marks a character that is no hexadecimal digit; letters A to F give 10 to 15
        // in either case.
        int hex;
    } rows[] = {
        {"zero", u'0', true, false, true, 0},
        {"nine", u'9', true, false, true, 9},
        {"before zero", u'/', false, false, false, -1},
        {"after nine", u':', false, false, false, -1},
        {"upper A", u'A', false, false, true, 10},
        {"upper F", u'F', false, false, true, 15},
        {"upper G", u'G', false, false, true, -1},
        {"lower a", u'a', false, false, true, 10},
        {"lower f", u'f', false, false, true, 15},
        {"lower g", u'g', false, false, true, -1},
        {"before A", u'@', false, false, false, -1},
        {"before a", u'`', false, false, false, -1},
        {"underscore", u'_', false, false, true, -1},
        {"space", u' ', false, true, false, -1},
        {"tab", u'\t', false, true, false, -1},
        {"line feed", u'\n', false, false, false, -1},
        {"carriage return", u'\r', false, false, false, -1},
        {"no-break space", u'\u00A0', false, false, false, -1},
        {"Arabic-Indic five", u'\u0665', false, false, true, -1},
        {"full-width one", u'\uFF11', false, false, true, -1},
        {"full-width A", u'\uFF21', false, false, true, -1},
        {"Cyrillic a", u'а', false, false, true, -1},
        {"Cyrillic yo", u'Ё', false, false, true, -1},
        {"minus", u'-', false, false, false, -1},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const QChar c(r.c);
        EXPECT_EQ(isAsciiDigit(c), r.digit);
        EXPECT_EQ(isSpaceOrTab(c), r.spaceOrTab);
        EXPECT_EQ(isWordChar(c), r.word);
        EXPECT_EQ(hexDigitValue(c), r.hex);
    }
}

} // namespace
} // namespace kiv
