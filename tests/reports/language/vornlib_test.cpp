/*
 * Pins down the edge behaviour of the string helpers: searching, comparing, case folding, padding,
 * repeating, replacing and trimming. Positions count from 1, and a search that finds nothing gives
 * 0. Most tests are tables of rows run through one loop; the helpers in the anonymous namespace
 * give search routines with different parameters one signature, so that they can share a table.
 * Two kinds of case folding are kept apart throughout: one changes Latin letters only, the other
 * also matches Cyrillic ones.
 */
#include "reports/language/kivvornlib.h"

#include <gtest/gtest.h>
#include <string>

using namespace kiv;

namespace {

struct SearchCase
{
    const char *name;
    // The third argument is a start position or an end limit, depending on the routine; some
    // wrappers ignore it.
    int (*routine)(std::string_view, std::string_view, int);
    std::string sub;
    std::string text;
    int start;
    int expected;
};

int libLastPos(std::string_view sub, std::string_view text, int)
{
    return LastPos(sub, text);
}

// The row's start value is passed as the end limit, the last position a match may cover.
int libLastPosBefore(std::string_view sub, std::string_view text, int end)
{
    return LastPosBefore(end, sub, text);
}

int libCountNoCase(std::string_view sub, std::string_view text, int)
{
    return CountNoCase(sub, text);
}

// Both limits apply to where a match starts, so a row with start 2 allows matches starting at 2 to
// 5.
int libPosBetweenFolded(std::string_view sub, std::string_view text, int start)
{
    return PosBetween(sub, text, start, start + 3, TextCase::Folded);
}

int libPosBetweenExact(std::string_view sub, std::string_view text, int start)
{
    return PosBetween(sub, text, start, start + 3, TextCase::Exact);
}

// Cyrillic letters of code page 1251: "Ж" and "ж".
const std::string kBigZhe = "\xC6";
// The two bytes differ by 0x20, just as Latin upper and lower case do, so a fold that reached
// beyond A to Z would wrongly make them equal.
const std::string kSmallZhe = "\xE6";

} // namespace

TEST(VornLibSearch, Table)
{
    // LastPosBefore needs the whole match to lie within the limit: in "abxab" the limit 5 gives 4,
    // but with 4 the second "ab" would stick out, so the result is 1. CountNoCase goes on behind
    // each match, so "aa" occurs twice in "aAaA", not three times. PosFromNoCase folds Latin only,
    // while CountNoCase and TextCase::Folded fold Cyrillic too.
    const SearchCase cases[] = {
        {"PosFrom finds from start", PosFrom, "ab", "xabab", 3, 4},
        {"PosFrom at start", PosFrom, "ab", "xabab", 2, 2},
        {"PosFrom start below 1", PosFrom, "ab", "abab", -5, 1},
        {"PosFrom start beyond end", PosFrom, "ab", "abab", 5, 0},
        {"PosFrom empty sub", PosFrom, "", "abab", 1, 0},
        {"PosFrom sub longer than text", PosFrom, "abcde", "abc", 1, 0},
        {"PosFrom is case-sensitive", PosFrom, "AB", "abab", 1, 0},
        {"PosFromNoCase folds Latin", PosFromNoCase, "AB", "xxab", 1, 3},
        {"PosFromNoCase keeps Cyrillic", PosFromNoCase, kBigZhe, "a" + kSmallZhe, 1, 0},
        {"LastPos last occurrence", libLastPos, "ab", "abxab", 0, 4},
        {"LastPos empty sub", libLastPos, "", "abxab", 0, 0},
        {"LastPos absent", libLastPos, "q", "abxab", 0, 0},
        {"LastPosBefore ends at end", libLastPosBefore, "ab", "abxab", 5, 4},
        {"LastPosBefore ends before end", libLastPosBefore, "ab", "abxab", 4, 1},
        {"LastPosBefore end below length", libLastPosBefore, "ab", "abxab", 1, 0},
        {"LastPosBefore end beyond text", libLastPosBefore, "ab", "abxab", 99, 4},
        {"LastPosBefore empty sub", libLastPosBefore, "", "abxab", 5, 0},
        {"PosBetween inside range", libPosBetweenExact, "ab", "xxxab", 2, 4},
        {"PosBetween beyond last start", libPosBetweenExact, "ab", "xxxxxxab", 1, 0},
        {"PosBetween folds Cyrillic", libPosBetweenFolded, kSmallZhe, "x" + kBigZhe, 1, 2},
        {"PosBetween exact keeps Cyrillic", libPosBetweenExact, kSmallZhe, "x" + kBigZhe, 1, 0},
        {"CountNoCase non-overlapping", libCountNoCase, "aa", "aAaA", 0, 2},
        {"CountNoCase folds Cyrillic", libCountNoCase, kSmallZhe, kBigZhe + kSmallZhe, 0, 2},
        {"CountNoCase empty sub", libCountNoCase, "", "aaaa", 0, 0},
    };
    for (const SearchCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.routine(c.sub, c.text, c.start), c.expected);
    }
    EXPECT_EQ(CharPosFrom(';', "a;b;c", 3), 4);
    EXPECT_EQ(CharPosFrom(';', "a;b;c", 0), 2);
    EXPECT_EQ(CharPosFrom(';', "abc", 1), 0);
    // An "ab" does start at 3, but a range whose last start lies before its first is empty and
    // finds nothing.
    EXPECT_EQ(PosBetween("ab", "abab", 3, 2, TextCase::Exact), 0);
}

TEST(VornLibCompare, Table)
{
    EXPECT_TRUE(SameTextNoCase("Db", "dB"));
    EXPECT_FALSE(SameTextNoCase("Db", "dBx"));
    EXPECT_FALSE(SameTextNoCase(kBigZhe, kSmallZhe));
    // SameAsUpper and StartsWithUpper fold only their second argument, so the first must already
    // be in upper case.
    EXPECT_TRUE(SameAsUpper("DB", "db"));
    EXPECT_FALSE(SameAsUpper("db", "db")) << "the name is not folded";
    EXPECT_FALSE(SameAsUpper(kBigZhe, kSmallZhe)) << "Cyrillic is not folded";
    EXPECT_TRUE(StartsWithUpper("SEL", "select"));
    EXPECT_FALSE(StartsWithUpper("SEL", "se"));
    EXPECT_FALSE(StartsWithUpper("sel", "select"));
    EXPECT_TRUE(StartsWithNoCase("sel", "SELECT"));
    EXPECT_TRUE(SubstringAt("cd", "abcd", 3));
    EXPECT_FALSE(SubstringAt("cde", "abcd", 3));
    EXPECT_FALSE(SubstringAt("a", "abcd", 0));
    EXPECT_TRUE(SameSubstringAt("xabc", 2, 3, "abcz", 1));
    // Only three characters remain from position 2 of the first text, so a count of 4 cannot
    // match.
    EXPECT_FALSE(SameSubstringAt("xabc", 2, 4, "abcz", 1));
    EXPECT_FALSE(SameSubstringAt("xabc", 2, 3, "abcz", 9));
    EXPECT_TRUE(MatchAtNoCase("CD", "abcd", 3));
    EXPECT_FALSE(MatchAtNoCase("CD", "abcd", 4));

    struct CompareCase
    {
        const char *sub;
        const char *text;
        int pos;
        int expected;
    };
    // The result is 0 when the whole sub matches, even if the text goes on, and 1 when the text
    // ends first or the position is outside it. Otherwise it is the difference of the first
    // unequal letters in upper case. "DC" against "db" therefore also gives 1, so 1 alone does not
    // tell the two cases apart.
    const CompareCase compares[] = {
        {"DB", "-dbx", 2, 0}, // the text goes on: equal
        {"DBX", "-db", 2, 1}, // the text is shorter
        {"DC", "-db", 2, 'C' - 'B'},
        {"DA", "-db", 2, 'A' - 'B'},
        {"A", "abc", 0, 1}, // before the text: nothing to compare
        {"A", "abc", 9, 1},
        {"", "abc", 2, 0},
    };
    for (const CompareCase &c : compares) {
        SCOPED_TRACE(std::string(c.sub) + " in " + c.text);
        EXPECT_EQ(CompareAtNoCase(c.sub, c.text, c.pos), c.expected);
    }
    // CompareNoCase takes the whole of both texts: the first unequal letter decides, and after an
    // equal beginning the difference in length does, here 3 - 2 = 1 and 2 - 4 = -2.
    EXPECT_EQ(CompareNoCase("abc", "ABD"), 'C' - 'D');
    EXPECT_EQ(CompareNoCase("abc", "AB"), 1);
    EXPECT_EQ(CompareNoCase("ab", "ABcd"), -2);
    EXPECT_EQ(CompareNoCase("", ""), 0);
    // Bytes compare unsigned: a Cyrillic letter is above every Latin one.
    EXPECT_GT(CompareNoCase(kSmallZhe, "z"), 0);
}

TEST(VornLibCase, LatinOnly)
{
    // The "1" is joined separately because a hexadecimal escape takes in all hex digits that
    // follow it.
    const std::string mixed = "aZ" + kSmallZhe + kBigZhe + "\xB8" + "1";
    EXPECT_EQ(StrUpper(mixed), "AZ" + kSmallZhe + kBigZhe + "\xB8" + "1");
    EXPECT_EQ(StrLower(mixed), "az" + kSmallZhe + kBigZhe + "\xB8" + "1");
    AnsiString s = "key";
    const AnsiString other = s;
    // MakeUpper changes its argument in place and returns that same object, while the copy made
    // before must keep its old text.
    EXPECT_EQ(&MakeUpper(s), &s);
    EXPECT_EQ(s, "KEY");
    EXPECT_EQ(other, "key");
}

TEST(VornLibPadding, Table)
{
    struct PadCase
    {
        const char *name;
        AnsiString (*routine)(std::string_view, int);
        const char *text;
        int n;
        const char *expected;
    };
    // A text that is too long keeps its beginning under every alignment, also with RightText.
    // Centring "ab" in 5 leaves 3 blanks, split into 3 / 2 = 1 on the left and 2 on the right. A
    // width of zero or less gives an empty text.
    const PadCase cases[] = {
        {"left pads", LeftText, "ab", 5, "ab   "},
        {"left cuts", LeftText, "abcdef", 4, "abcd"},
        {"right pads", RightText, "ab", 5, "   ab"},
        {"right keeps the beginning", RightText, "abcdef", 4, "abcd"},
        {"centre smaller half left", CenterText, "ab", 5, " ab  "},
        {"centre even", CenterText, "ab", 6, "  ab  "},
        {"centre cuts", CenterText, "abcdef", 4, "abcd"},
        {"zero width", CenterText, "ab", 0, ""},
        {"negative width", RightText, "ab", -3, ""},
        {"empty text", LeftText, "", 3, "   "},
    };
    for (const PadCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.routine(c.text, c.n), c.expected);
    }
    // Starts with old content to show that the Set forms replace the result and do not append to
    // it.
    AnsiString result = "old";
    SetCenterText(result, "x", 4);
    EXPECT_EQ(result, " x  ");
    SetLeftText(result, "x", 2);
    EXPECT_EQ(result, "x ");
    SetRightText(result, "x", 2);
    EXPECT_EQ(result, " x");
}

TEST(VornLibPadding, JoinLeftCenterRight)
{
    struct JoinCase
    {
        const char *name;
        const char *left;
        const char *centre;
        const char *right;
        int n;
        const char *expected;
    };
    // Plain placement gives the left text (N - C) / 2 characters and the right text the rest. For
    // "centre moves left" that is 4 and 5, so "rrrrr" would touch the centre; the expected line
    // has 3 and 6, which leaves a blank. In "rooms differ by one" the left text of 5 is cut to the
    // plain room of 4. With an empty centre the left text goes first, and the right one gets what
    // remains.
    const JoinCase cases[] = {
        {"all fit", "L", "CC", "R", 10, "L   CC   R"},
        // N - C odd: plain placement puts the smaller half left.
        {"odd room", "L", "C", "R", 6, "L C  R"},
        {"empty centre, sides overlap", "abcdef", "", "uvwxyz", 8, "abcdefuv"},
        {"empty centre, sides fit", "ab", "", "yz", 6, "ab  yz"},
        {"empty centre, left too long", "abcdefghij", "", "yz", 6, "abcdef"},
        {"centre as wide as the line", "a", "CCCCCC", "b", 4, "CCCC"},
        // The right text does not fit its room: the centre moves left.
        {"centre moves left", "a", "CC", "rrrrr", 11, "a  CC rrrrr"},
        // The left text does not fit its room: the centre moves right.
        {"centre moves right", "lllllll", "CC", "b", 13, "lllllll CC  b"},
        // The left text fits the room of the decision, which is one wider than the room of the
        // placement: it is cut.
        {"rooms differ by one", "lllll", "CC", "b", 11, "llllCC    b"},
        // Too long together: plain placement cuts.
        {"sides too long", "llllll", "CC", "rrrrrr", 10, "llllCCrrrr"},
    };
    for (const JoinCase &c : cases) {
        SCOPED_TRACE(c.name);
        const AnsiString line = JoinLeftCenterRight(c.left, c.centre, c.right, c.n);
        EXPECT_EQ(line, c.expected);
        // The Set form must give the same line as the returning form for each row.
        AnsiString twin;
        SetJoinLeftCenterRight(twin, c.left, c.centre, c.right, c.n);
        EXPECT_EQ(twin, line);
    }
    // Whatever the texts, a line narrower than its left text is exactly N characters.
    for (int n = 1; n < 14; ++n) {
        for (const char *centre : {"", "C", "CCC"}) {
            SCOPED_TRACE(n);
            EXPECT_EQ(JoinLeftCenterRight("lef", centre, "righ", n).size(), std::size_t(n));
        }
    }
}

// RepeatToLength cuts the last copy to reach the exact length. An empty pattern cannot fill
// anything and gives an empty text.
TEST(VornLibRepeatReplace, Table)
{
    EXPECT_EQ(RepeatToLength("ab", 5), "ababa");
    EXPECT_EQ(RepeatToLength("-", 3), "---");
    EXPECT_EQ(RepeatToLength("abc", 6), "abcabc");
    EXPECT_EQ(RepeatToLength("ab", 0), "");
    EXPECT_EQ(RepeatToLength("ab", -2), "");
    EXPECT_EQ(RepeatToLength("", 5), "");

    struct RangeCase
    {
        const char *name;
        int from;
        int to;
        const char *expected;
    };
    // Both ends are inclusive, so an end one below the start removes nothing and inserts before
    // the start. Limits outside the text are pulled in: -3 to 1 replaces only the "a", and 9 to 12
    // appends.
    const RangeCase ranges[] = {
        {"replace middle", 2, 3, "aXYd"},
        {"insert", 2, 1, "aXYbcd"},
        {"grow at end", 4, 4, "abcXY"},
        {"append beyond end", 9, 12, "abcdXY"},
        {"from below 1", -3, 1, "XYbcd"},
        {"to beyond end", 3, 99, "abXY"},
    };
    for (const RangeCase &c : ranges) {
        SCOPED_TRACE(c.name);
        // Created anew for each row because ReplaceRange changes it in place.
        AnsiString s = "abcd";
        ReplaceRange(s, "XY", c.from, c.to);
        EXPECT_EQ(s, c.expected);
    }

    AnsiString result;
    // Inserted text is not searched again: each "a" becomes "aa" once, giving six letters, and
    // "aaaa" shrinks to "aa", not further to "a". An empty pattern leaves the text as it is.
    ReplaceAll(result, "aaa", "a", "aa");
    EXPECT_EQ(result, "aaaaaa");
    ReplaceAll(result, "abcabc", "abc", "x");
    EXPECT_EQ(result, "xx");
    ReplaceAll(result, "abc", "", "x");
    EXPECT_EQ(result, "abc");
    ReplaceAll(result, "aXbXc", "X", "");
    EXPECT_EQ(result, "abc");
    ReplaceAll(result, "aaaa", "aa", "a");
    EXPECT_EQ(result, "aa");

    // Value semantics: the text handed in is not changed through a shared buffer.
    const AnsiString source = "long text long";
    AnsiString copy = source;
    // The result is also the source text here, so the routine must not destroy its input while it
    // still reads it.
    ReplaceAll(copy, copy, "long", "s");
    EXPECT_EQ(copy, "s text s");
    EXPECT_EQ(source, "long text long");
}

TEST(VornLibSmall, Table)
{
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank(" \t\r\n"));
    EXPECT_FALSE(IsBlank(" x "));
    EXPECT_FALSE(IsBlank("\xA0")); // a no-break space is above 32

    // The explicit length of 9 is needed because a plain literal would end at its leading NUL.
    // Trimming removes that NUL along with the blanks, and the blank inside "ab c" stays.
    AnsiString s = std::string("\0 \tab c\r\n", 9);
    TrimInPlace(s);
    EXPECT_EQ(s, "ab c");
    s = "   ";
    TrimInPlace(s);
    EXPECT_EQ(s, "");

    // The result is the position of the word's last character, or -1 when the word runs to the end
    // of the text, so callers must handle -1 before using it as a position. A start of 0 acts like
    // 1.
    EXPECT_EQ(WordEndPos("abc;d", 1), 3);
    EXPECT_EQ(WordEndPos("abc", 1), -1);
    EXPECT_EQ(WordEndPos("a>b", 1), 1);
    EXPECT_EQ(WordEndPos("ab cd", 4), -1);
    EXPECT_EQ(WordEndPos("ab cd", 0), 2);
    EXPECT_EQ(WordEndPos("", 1), -1);

    // Without a blank outside quotes the result is the length plus 1: 7 for the six characters
    // with an unclosed quote, 1 for an empty text. The part before the result is thus the whole
    // text.
    EXPECT_EQ(PosBlankOutsideQuotes("a \"b c\" d"), 2);
    EXPECT_EQ(PosBlankOutsideQuotes("\"b c\" d"), 6);
    EXPECT_EQ(PosBlankOutsideQuotes("\"b c d"), 7);
    EXPECT_EQ(PosBlankOutsideQuotes(""), 1);

    s.clear();
    // The separator goes in only when the target already holds text, so the first call adds no
    // leading blank; AddLine does the same with a line break.
    AddWithBlank(s, "a");
    AddWithBlank(s, "b");
    EXPECT_EQ(s, "a b");
    s.clear();
    AddLine(s, "a");
    AddLine(s, "b");
    EXPECT_EQ(s, "a\r\nb");

    EXPECT_EQ(IfEmptyStr("", "d"), "d");
    EXPECT_EQ(IfEmptyStr("x", "d"), "x");
    EXPECT_EQ(AssignStr("x"), "x");
    AssignStr(s, "y");
    EXPECT_EQ(s, "y");
    // Cuts at the first separator. If the separator is empty or absent, the whole text comes back.
    EXPECT_EQ(HeadBefore("b=2=3", "="), "b");
    EXPECT_EQ(HeadBefore("b=2", ""), "b=2");
    EXPECT_EQ(HeadBefore("b=2", ";"), "b=2");
    EXPECT_EQ(HeadBefore("a::b", "::"), "a");
}
