/*
 * Checks text routines that take separated items apart, read named values and number ranges, fill
 * marks with hex digits and break text into lines. Two helpers drain a text, one by moving a
 * position through it and one by shortening it, and record every step, so both ways can be held
 * against one expected list. The other tests mostly run a table of inputs in one loop, with a
 * trace naming the failing row. Positions in the results are 1-based, and output variables often
 * start with old content to prove that a call replaces it.
 */
#include "reports/language/kivvornlib.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace {

// One reader call: the item it delivered and what it returned. The flag is true when a separator
// ended the item, so the last item comes with false and still counts.
struct ItemStep
{
    std::string item;
    bool found;
};

std::vector<ItemStep> readAllEsc(const std::string &text, char separator)
{
    std::vector<ItemStep> steps;
    int pos = 1;
    bool more = true;
    // The step is recorded before the flag is tested, which keeps the last item. The cap of 50
    // ends the loop even if a reader keeps returning true, and the surplus steps then fail the
    // comparison.
    while (more && steps.size() < 50) {
        AnsiString item;
        more = NextItemEsc(item, text, pos, separator);
        steps.push_back({item, more});
    }
    return steps;
}

// Takes the text by value because each cut removes the item and its separator from it. After the
// last item nothing may be left.
std::vector<ItemStep> cutAllEsc(std::string text, char separator)
{
    std::vector<ItemStep> steps;
    bool more = true;
    while (more && steps.size() < 50) {
        AnsiString item;
        more = CutItemEsc(item, text, separator);
        steps.push_back({item, more});
    }
    EXPECT_EQ(text, "");
    return steps;
}

// Comparing two vectors of steps needs this operator. It has to live in the namespace of ItemStep,
// where argument-dependent lookup finds it.
bool operator==(const ItemStep &a, const ItemStep &b)
{
    return a.item == b.item && a.found == b.found;
}

// GoogleTest finds this by its name and argument type and uses it in failure messages. The quotes
// make empty items and trailing blanks visible.
void PrintTo(const ItemStep &step, std::ostream *out)
{
    *out << '"' << step.item << "\" " << (step.found ? "true" : "false");
}

} // namespace

TEST(VornItemsEscape, NextAndCutAgree)
{
    struct EscCase
    {
        const char *name;
        std::string text;
        std::vector<ItemStep> expected;
    };
    // The run of backslashes right before a separator decides. An even run is halved and the
    // separator is real: four leave two and the item ends. An odd run leaves half, rounded down,
    // and a literal separator: three give one backslash and a comma. Backslashes elsewhere stay as
    // written.
    const EscCase cases[] = {
        {"escaped separator", "a\\,b,c", {{"a,b", true}, {"c", false}}},
        {"two backslashes: real separator", "a\\\\,b", {{"a\\", true}, {"b", false}}},
        {"three backslashes: literal", "a\\\\\\,b", {{"a\\,b", false}}},
        {"four backslashes", "a\\\\\\\\,b", {{"a\\\\", true}, {"b", false}}},
        {"backslash elsewhere kept", "a\\b,c\\", {{"a\\b", true}, {"c\\", false}}},
        {"single item", "x", {{"x", false}}},
        {"trailing separator", "x,", {{"x", true}, {"", false}}},
        {"empty text", "", {{"", false}}},
        {"empty items", ",,", {{"", true}, {"", true}, {"", false}}},
        {"escape at start", "\\,x", {{",x", false}}},
    };
    for (const EscCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAllEsc(c.text, ','), c.expected);
        EXPECT_EQ(cutAllEsc(c.text, ','), c.expected);
        // The same after an item of its own: the rule must not look before an item's start.
        std::vector<ItemStep> prefixed = {{"p\\", true}};
        prefixed.insert(prefixed.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(readAllEsc("p\\\\," + c.text, ','), prefixed);
        EXPECT_EQ(cutAllEsc("p\\\\," + c.text, ','), prefixed);
    }
}

TEST(VornItemsEscape, CutKeepsTheRest)
{
    // An empty rest does not mean that the items are finished: after "x," the call returned true,
    // so one more empty item is due. Only the returned flag tells.
    AnsiString text = "x,";
    AnsiString item;
    EXPECT_TRUE(CutItemEsc(item, text, ','));
    EXPECT_EQ(item, "x");
    EXPECT_EQ(text, "");

    // Only the item cut off is unescaped. The rest keeps its backslash, otherwise the second cut
    // would stop after "b" and not deliver "b,c".
    text = "a\\\\,b\\,c,d";
    EXPECT_TRUE(CutItemEsc(item, text, ','));
    EXPECT_EQ(item, "a\\");
    EXPECT_EQ(text, "b\\,c,d");
    EXPECT_TRUE(CutItemEsc(item, text, ','));
    EXPECT_EQ(item, "b,c");
    EXPECT_EQ(text, "d");
}

TEST(VornItemsEscape, CharEscapeAndPositions)
{
    AnsiString item;
    int pos = 1;
    EXPECT_TRUE(NextItemEscChar(item, "a^;b;c", pos, ';', '^'));
    EXPECT_EQ(item, "a;b");
    // The separator at 5 ends the first item, so reading goes on at 6. After the last item the
    // position is 7, one past the text, and a further call yields an empty item with false.
    EXPECT_EQ(pos, 6);
    EXPECT_FALSE(NextItemEscChar(item, "a^;b;c", pos, ';', '^'));
    EXPECT_EQ(item, "c");
    EXPECT_EQ(pos, 7);
    EXPECT_FALSE(NextItemEscChar(item, "a^;b;c", pos, ';', '^'));
    EXPECT_EQ(item, "");
    // A position outside the text is brought back into range: 99 becomes 4, one past "abc", and -4
    // reads from the first character.
    pos = 99;
    EXPECT_FALSE(NextItemEsc(item, "abc", pos, ','));
    EXPECT_EQ(pos, 4);
    pos = -4;
    EXPECT_TRUE(NextItemEsc(item, "a,b", pos, ','));
    EXPECT_EQ(item, "a");

    // The second argument is the 1-based position of the last character looked at, and the run is
    // counted backwards from there. At 3 both backslashes count, at 4 the "b" ends the run at
    // once, and 9 is cut to the length.
    EXPECT_EQ(CountBackslashesBefore("a\\\\b", 3), 2);
    EXPECT_EQ(CountBackslashesBefore("a\\\\b", 4), 0);
    EXPECT_EQ(CountBackslashesBefore("\\\\", 0), 0);
    EXPECT_EQ(CountBackslashesBefore("\\\\", 9), 2);
    EXPECT_EQ(CountCharRunBefore("a^^^", 4, '^'), 3);
}

TEST(VornItemsPlain, NextItemAndSplit)
{
    std::vector<ItemStep> steps;
    int pos = 1;
    bool more = true;
    while (more) {
        AnsiString item;
        more = NextItem(item, "a,,b", pos, ',');
        steps.push_back({item, more});
    }
    EXPECT_EQ(steps, (std::vector<ItemStep> {{"a", true}, {"", true}, {"b", false}}));
    EXPECT_EQ(pos, 5);

    std::vector<AnsiString> items;
    // The limit of 2 drops "c" altogether; it is not joined to the last item. An empty text still
    // gives one empty item.
    EXPECT_EQ(SplitEsc(items, "a,b,c", ',', 2), 2);
    EXPECT_EQ(items, (std::vector<AnsiString> {"a", "b"}));
    EXPECT_EQ(SplitEsc(items, "a\\,b,c", ',', 5), 2);
    EXPECT_EQ(items, (std::vector<AnsiString> {"a,b", "c"}));
    EXPECT_EQ(SplitEsc(items, "", ',', 5), 1);
    EXPECT_EQ(items, (std::vector<AnsiString> {""}));
}

TEST(VornItemsNamed, Table)
{
    struct NamedCase
    {
        const char *name;
        const char *text;
        const char *expected;
    };
    // Names match without regard to case. A name that is only the start of a longer one is passed
    // over and the search goes on, as with "colour" before "col". The default "0" is for a missing
    // name; a name without a value gives an empty text.
    const NamedCase cases[] = {
        {"COL", "col=5;width=3", "5"},
        {"W", "col=5;width=3", "0"}, // the character after the name is not the key separator
        {"WIDTH", "col=5;width=3", "3"},
        {"COL", "col;x=1", ""}, // the name alone
        {"X", "a=1;x=a\\;b", "a;b"},
        {"Y", "", "0"},
        {"COL", "colour=1;col=2", "2"},
    };
    for (const NamedCase &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + c.text);
        EXPECT_EQ(GetNamedItem(c.name, c.text, '=', ';', '\\', "0"), c.expected);
    }
}

TEST(VornItemsRange, ParseIntRangeAndMarks)
{
    // Stands in a bound that could not be read. A single number fills both bounds, while "-5" is
    // taken as a range with an empty first bound, so negative numbers are refused.
    constexpr int kMark = std::numeric_limits<int>::min();
    struct RangeCase
    {
        const char *text;
        bool ok;
        int first;
        int last;
    };
    const RangeCase cases[] = {
        {"5", true, 5, 5},
        {" 3 - 7 ", true, 3, 7},
        {"3-x", false, 3, kMark},
        {"x", false, kMark, kMark},
        {"", false, kMark, kMark},
        {"-5", false, kMark, 5},
        {"99999999999", false, kMark, kMark},
    };
    for (const RangeCase &c : cases) {
        SCOPED_TRACE(c.text);
        int first = 0;
        int last = 0;
        EXPECT_EQ(ParseIntRange(c.text, first, last), c.ok);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }

    int first = -1;
    int last = -1;
    // The marks need not be adjacent: first and last are the outermost ones, at 4 and 8, with
    // other characters between them. Without marks both are set to 0.
    EXPECT_EQ(CountMarks("rep??.t?t", first, last), 3);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 8);
    EXPECT_EQ(CountMarks("none", first, last), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);

    AnsiString result;
    // The last argument is the least number of digits, padded with zeros. Digits go into the marks
    // from the left: two marks take "1A" and lose "2B", while surplus marks stay as "?".
    FillMarksHex(result, "rep??.txt", 0x1A2B, 4);
    EXPECT_EQ(result, "rep1A.txt");
    FillMarksHex(result, "r??????", 0x1A2B, 4);
    EXPECT_EQ(result, "r1A2B??");
    FillMarksHex(result, "r????", 0xB, 3);
    EXPECT_EQ(result, "r00B?");
    FillMarksHex(result, "r?", 0xB, 0);
    EXPECT_EQ(result, "rB");
}

TEST(VornItemsWrap, CharacterClasses)
{
    const std::string wordEnds = "!'()*+,-./:;<=>?[\\]|\"\x82";
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const auto byte = static_cast<unsigned char>(c);
        // The line break codes must be tested first, since 10 and 13 are also below 32 and would
        // otherwise count as blanks.
        TWordWrapKindChars expected = wwkcText;
        if (c == 10 || c == 13)
            expected = wwkcSep;
        else if (c <= 32)
            expected = wwkcSpace;
        else if (wordEnds.find(static_cast<char>(c)) != std::string::npos)
            expected = wwkcWordEnd;
        EXPECT_EQ(WordWrapKind(byte), expected);
        EXPECT_EQ(IsCutBreakChar(byte), expected != wwkcText);
        // This set differs from the word-wrap classes: "}" breaks here but is plain text there,
        // while a tab or "(" is a break there but not here.
        EXPECT_EQ(IsWrapBreakChar(byte),
            std::string(" ,.;:!*/)]}").find(static_cast<char>(c)) != std::string::npos && c != 0);
    }
}

TEST(VornItemsWrap, WrapToWidth)
{
    struct WrapCase
    {
        const char *name;
        const char *text;
        const char *suffix;
        int width;
        const char *expected;
    };
    // The suffix counts towards the width like text: "cdef" fills a width of 4, so "x" moves to a
    // line of its own. Padding with "_" is added only when the suffix is empty or blank.
    const WrapCase cases[] = {
        {"fits, padded", "abc def", "", 10, "abc def___"},
        {"blank suffix pads", "ab", " ", 5, "ab __"},
        {"suffix not blank: no padding", "ab", ":", 5, "ab:"},
        {"breaks at a blank, dropping it", "abc def ghi", "x", 5, "abc\r\ndef\r\nghix"},
        {"break character stays", "ab,cdefgh", "x", 5, "ab,\r\ncdefg\r\nhx"},
        {"hard cut", "abcdefghij", "x", 4, "abcd\r\nefgh\r\nijx"},
        {"exactly the width", "abcd", "x", 5, "abcdx"},
        // Only the blank at the break goes; the next line starts after the blanks.
        {"one blank dropped at the break", "ab    cdef", "x", 4, "ab \r\ncdef\r\nx"},
        {"zero width breaks nothing", "abc def", "x", 0, "abc defx"},
    };
    for (const WrapCase &c : cases) {
        SCOPED_TRACE(c.name);
        AnsiString result = "old";
        WrapToWidth(result, c.text, c.suffix, c.width);
        EXPECT_EQ(result, c.expected);
    }
}

TEST(VornItemsWrap, WrapTextToLines)
{
    struct LinesCase
    {
        const char *name;
        const char *text;
        int width;
        // Zero means no limit. Otherwise the text beyond the last allowed line is lost:
        // "abcdefghi" at width 3 with two lines drops "ghi".
        int maxLines;
        WrapMode mode;
        std::vector<AnsiString> expected;
    };
    // In word wrap a blank wins over a later punctuation mark: the window "a b,c" breaks after
    // "a", not after the comma. A blank is dropped at the break, punctuation stays on its line.
    // Empty text or zero width still gives one empty line.
    const LinesCase cases[] = {
        {"hard cut", "abcdef", 3, 0, WrapMode::HardCut, {"abc", "def"}},
        {"hard cut, break at the width", "abc\r\nd", 3, 0, WrapMode::HardCut, {"abc", "d"}},
        {"hard cut, LF inside", "ab\ncdef", 3, 0, WrapMode::HardCut, {"ab", "cde", "f"}},
        {"hard cut, empty line kept", "ab\n\ncd", 5, 0, WrapMode::HardCut, {"ab", "", "cd"}},
        {"hard cut, at most two", "abcdefghi", 3, 2, WrapMode::HardCut, {"abc", "def"}},
        {"word wrap", "ab cd,efgh", 5, 0, WrapMode::WordWrap, {"ab", "cd,", "efgh"}},
        {"word wrap, blank after the window", "abc def", 3, 0, WrapMode::WordWrap, {"abc", "def"}},
        {"word wrap, blank before a later word end", "a b,cdef", 5, 0, WrapMode::WordWrap,
            {"a", "b,", "cdef"}},
        {"word wrap, no break: hard cut", "abcdefg", 3, 0, WrapMode::WordWrap, {"abc", "def", "g"}},
        {"word wrap, CR LF inside", "ab\r\ncd", 10, 0, WrapMode::WordWrap, {"ab", "cd"}},
        {"word wrap, leading blanks skipped", "  ab", 10, 0, WrapMode::WordWrap, {"ab"}},
        {"word wrap, at most one", "ab cd ef", 2, 1, WrapMode::WordWrap, {"ab"}},
        {"tab is no break", "ab\tcdef", 4, 0, WrapMode::WordWrap, {"ab\tc", "def"}},
        {"empty text", "", 5, 0, WrapMode::WordWrap, {""}},
        {"zero width", "abc", 0, 0, WrapMode::HardCut, {""}},
    };
    for (const LinesCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<AnsiString> lines = {"stale"};
        WrapTextToLines(lines, c.text, c.width, c.maxLines, c.mode);
        EXPECT_EQ(lines, c.expected);
    }
}

TEST(VornItemsWrap, CutFirstLine)
{
    struct CutCase
    {
        const char *name;
        const char *text;
        int width;
        WordBreak wordBreak;
        const char *line;
        const char *rest;
        // The width is changed by the call when a line break ends the line: 6 comes back as 4 for
        // the text whose CR is the fourth character. A caller cutting line after line has to set
        // it again each time.
        int widthAfter;
    };
    const CutCase cases[] = {
        {"word break at a blank", "ab cdef", 4, WordBreak::On, "ab", "cdef", 4},
        {"whole text fits", "abc", 3, WordBreak::On, "abc", "", 3},
        {"no word break: hard cut", "ab cdef", 4, WordBreak::Off, "ab c", "def", 4},
        {"line break inside", "ab \r\n  cd", 6, WordBreak::On, "ab", "cd", 4},
        {"break right after the width", "abcd efg", 4, WordBreak::On, "abcd", "efg", 4},
        {"punctuation after the width is cut", "abcd,efg", 4, WordBreak::On, "abcd", ",efg", 4},
        {"punctuation stays on the line", "ab,cdefg", 4, WordBreak::On, "ab,", "cdefg", 4},
        {"no break character", "abcdefg", 4, WordBreak::On, "abcd", "efg", 4},
    };
    for (const CutCase &c : cases) {
        SCOPED_TRACE(c.name);
        AnsiString line = "stale";
        AnsiString text = c.text;
        int width = c.width;
        CutFirstLine(line, text, width, c.wordBreak);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(text, c.rest);
        EXPECT_EQ(width, c.widthAfter);
    }
}

// Every cell of a text report passes through these: a megabyte must not take quadratic time.
TEST(VornItemsWrap, LongTextInOnePass)
{
    std::string text;
    while (text.size() < (1u << 20))
        text += "lorem ipsum, dolor sit amet consectetur; ";
    std::vector<AnsiString> lines;
    WrapTextToLines(lines, text, 80, 0, WrapMode::WordWrap);
    // No line exceeds 80 characters and breaks drop blanks, so there must be more lines than the
    // size divided by 80.
    ASSERT_GT(lines.size(), text.size() / 80);
    std::size_t letters = 0;
    for (const AnsiString &line : lines) {
        ASSERT_LE(line.size(), 80u);
        letters += line.size();
    }
    // Wrapping may lose only the blanks at the breaks, so at least nine tenths of the characters
    // must remain.
    EXPECT_GT(letters, text.size() * 9 / 10);

    std::string items;
    while (items.size() < (1u << 20))
        items += "a\\,b,";
    int pos = 1;
    AnsiString item;
    int count = 0;
    while (NextItemEsc(item, items, pos, ','))
        ++count;
    // Each five-character group holds one escaped and one real comma and so makes one item. The
    // empty item after the final comma returns false and is not counted.
    EXPECT_EQ(count, static_cast<int>(items.size() / 5));
    EXPECT_EQ(CenterText(text, 1 << 21).size(), std::size_t(1) << 21);
}
