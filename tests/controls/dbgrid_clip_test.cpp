// The grid's clipboard text rules, apart from any grid.
#include "controls/grids/kivdbgridclip.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {
using namespace Qt::StringLiterals;

// Runs the clipboard's text functions on literal strings, mostly tables of input and expected
// result, with no grid, data set or clipboard. The first tests cover text going out: numbers lose
// their group separators, long digit strings gain a mark, and title lines lose their breaks. The
// later ones cover text coming in: which kind of paste the keys and text ask for, then the split
// into lines, cells and numbers. The tests share nothing but this one-character string.
const QString nbsp = QString(QChar(kGroupSpace));

// The separator argument takes the place of a point only: "12.5" with ',' gives "12,5", while
// "-12345,60" keeps its comma although '.' is asked for.
TEST(DBGridClipText, NumericCellsLoseGroupSeparators)
{
    struct Case
    {
        QString painted;
        QChar separator;
        QString expected;
    };
    const Case cases[] = {
        {u"-12"_s + nbsp + u"345,60"_s, u'.', u"-12345,60"_s},
        {u"1"_s + nbsp + u"234"_s + nbsp + u"567"_s, u'.', u"1234567"_s},
        {u"12.5"_s, QChar(u','), u"12,5"_s},
        {u"12.5"_s, u'.', u"12.5"_s},
        {u""_s, u'.', u""_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClipNumericText(c.painted, c.separator), c.expected) << c.painted.toStdString();
}

// A no-break space is one character, not a byte: the text stays valid and the same length + 1.
TEST(DBGridClipText, NoBreakSpaceIsACharacterNotAByte)
{
    // Twelve digits plus the mark make 13 characters, but 14 bytes in UTF-8, where the mark is the
    // pair C2 A0.
    const QString copied = ClipStringText(u"000123456789"_s);
    EXPECT_EQ(copied.size(), 13);
    EXPECT_EQ(copied.back(), QChar(0x00A0));
    EXPECT_EQ(copied.toUtf8(), QByteArray("000123456789\xC2\xA0"));
    // The Cyrillic letters that share the byte A0 in a UTF-8 text are left alone.
    EXPECT_EQ(ClipNumericText(u"р1"_s + nbsp + u"0"_s, u'.'), u"р10"_s);
}

TEST(DBGridClipText, LongDigitStringsAreMarkedAsText)
{
    struct Case
    {
        QString painted;
        bool marked;
    };
    // The mark needs twelve or more digits and nothing else. A blank, a minus sign or a letter
    // leaves the text as it was, and so does a length of eleven.
    const Case cases[] = {
        {u"000123456789"_s, true},
        {u"12345678901234567890"_s, true},
        {u"12345678901"_s, false}, // 11 digits
        {u"3000000000AB"_s, false}, // a letter
        {u"123456 789012"_s, false},
        {u"-12345678901"_s, false},
        {u""_s, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClipStringText(c.painted), c.marked ? c.painted + nbsp : c.painted)
            << c.painted.toStdString();
}

TEST(DBGridClipText, TitleLineJoinsHyphenatedWords)
{
    struct Case
    {
        QString line, expected;
    };
    // A hyphen goes only together with the break right after it, so "Кол-во" keeps its own. A
    // break without a hyphen vanishes with no blank in its place, hence "Ценаза". The tabs between
    // titles must survive, since they part the columns.
    const Case cases[] = {
        {u"Коли-\r\nчество\t"_s, u"Количество\t"_s},
        {u"Коли-\rчество\t"_s, u"Количество\t"_s},
        {u"Цена\r\nза шт.\t"_s, u"Ценаза шт.\t"_s},
        {u"Код\tИмя\n\t"_s, u"Код\tИмя\t"_s},
        {u"Кол-во\t"_s, u"Кол-во\t"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClipTitleLine(c.line), c.expected) << c.line.toStdString();
}

TEST(DBGridPasteText, ModeDecidesTheKind)
{
    struct Case
    {
        const char *name;
        TShiftState mode;
        QString text;
        TPasteKind kind;
    };
    // Ctrl+Shift wins over Alt and over line breaks, and Ctrl+Alt fills whatever the text holds.
    // In the other modes the text decides: a line break appends records, none means a single
    // value.
    const Case cases[] = {
        {"Ctrl+Shift, lines", {ssCtrl, ssShift}, u"a\r\nb"_s, TPasteKind::SingleValue},
        {"Ctrl+Shift+Alt", {ssCtrl, ssShift, ssAlt}, u"a"_s, TPasteKind::SingleValue},
        {"Ctrl+D", {ssCtrl, ssAlt}, u"a\r\nb"_s, TPasteKind::Fill},
        {"Ctrl+D one value", {ssCtrl, ssAlt}, u"5"_s, TPasteKind::Fill},
        {"plain, lines", {}, u"a\tb\r\n"_s, TPasteKind::Append},
        {"Shift+Insert, lines", {ssShift}, u"a\r\n"_s, TPasteKind::Append},
        {"Ctrl+V, lines", {ssCtrl}, u"a\nb"_s, TPasteKind::Append},
        {"Ctrl+V, one value", {ssCtrl}, u"abc"_s, TPasteKind::SingleValue},
        {"Alt alone", {ssAlt}, u"abc"_s, TPasteKind::SingleValue},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PasteKindOf(c.mode, c.text), c.kind) << c.name;
}

TEST(DBGridPasteText, LinesAndCells)
{
    struct Case
    {
        QString text;
        QStringList lines;
    };
    // A break at the very end closes the last line and opens no empty one, but an empty line in
    // the middle is kept.
    const Case cases[] = {
        {u"x\ty\r\np\tq\r\n"_s, {u"x\ty"_s, u"p\tq"_s}},
        {u"x\r\np"_s, {u"x"_s, u"p"_s}}, // a last line without its break
        {u"x\r\n"_s, {u"x"_s}},
        {u"a\r\n\r\nb\r\n"_s, {u"a"_s, u""_s, u"b"_s}},
        {u"z"_s, {u"z"_s}},
        {u""_s, {}},
        // Plain text from other programs breaks its lines with LF alone.
        {u"x\ty\np\tq\n"_s, {u"x\ty"_s, u"p\tq"_s}},
        {u"x\np"_s, {u"x"_s, u"p"_s}},
        {u"a\n\nb\n"_s, {u"a"_s, u""_s, u"b"_s}},
        // In the grid's own text a lone LF is a multi-line value's.
        {u"a\nb\tc\r\nd\r\n"_s, {u"a\nb\tc"_s, u"d"_s}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitPastedLines(c.text), c.lines) << c.text.toStdString();

    // The count fixes the number of cells: a surplus "w" is dropped, missing cells come back
    // empty, and a count of 0 gives no cells.
    EXPECT_EQ(PastedCells(u"x\ty\tz\tw"_s, 3), (QStringList {u"x"_s, u"y"_s, u"z"_s}));
    EXPECT_EQ(PastedCells(u"p\tq"_s, 3), (QStringList {u"p"_s, u"q"_s, u""_s}));
    EXPECT_EQ(PastedCells(u"p\tq\t"_s, 4), (QStringList {u"p"_s, u"q"_s, u""_s, u""_s}));
    EXPECT_TRUE(PastedCells(u"p"_s, 0).isEmpty());
    // Ordinary and no-break blanks both go, at the end as well; the sign and the decimal comma
    // stay.
    EXPECT_EQ(PastedNumber(u"1 200"_s), u"1200"_s);
    EXPECT_EQ(PastedNumber(u"-1"_s + nbsp + u"200,5 "_s), u"-1200,5"_s);
}

TEST(DBGridPasteText, TitleLineWithOrWithoutItsLastTab)
{
    // Just one closing tab may be missing. Otherwise the whole line must match, letter case
    // included.
    const QString title = u"Код\tИмя\t"_s;
    EXPECT_TRUE(IsPastedTitleLine(u"Код\tИмя\t"_s, title));
    EXPECT_TRUE(IsPastedTitleLine(u"Код\tИмя"_s, title));
    EXPECT_FALSE(IsPastedTitleLine(u"Код"_s, title));
    EXPECT_FALSE(IsPastedTitleLine(u"Код\tИмя\t\t"_s, title));
    EXPECT_FALSE(IsPastedTitleLine(u"код\tимя\t"_s, title));
}

} // namespace
} // namespace kiv
