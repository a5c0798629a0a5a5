/*
 * Pins down the small parsers that turn the words and arguments of report templates into numbers,
 * flags and split-up texts. Most tests walk a table of inputs and expected results, and print the
 * input on failure so that the row can be found. Two habits run through the functions under test:
 * text positions count from 1, and results beyond the return value come back through reference
 * arguments. Many variables are therefore given a wrong value before the call, to show whether the
 * function wrote to them.
 */
#include "platform/core/exceptions.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvorncore.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace {

TEST(VornArgParsers, CodeWords)
{
    // These parsers share one signature, so a plain function pointer lets them run through a
    // single table. Matching ignores case but needs the whole word: "hid" and "wrapped" are
    // refused although they nearly fit. A refused word gives the parser's fallback, which is 0 or
    // a constant such as rhtNone, wNoWrap or cstNone.
    struct Case
    {
        int (*parse)(std::string_view);
        const char *word;
        int expected;
    };
    // An extension needs its dot, so "rtf" gives 0. Colours are read as decimal, as hexadecimal
    // after "$", or by name, with red in the lowest byte: "red" is 0x0000FF, the same number as
    // "255". The value 4294967296 is 2 to the power of 32 and no longer fits 32 bits, so it gives
    // kNoColor just as an unknown name does.
    const Case cases[] = {
        {ParseHAlign, "left", haLeft},
        {ParseHAlign, "Center", haCenter},
        {ParseHAlign, "RIGHT", haRight},
        {ParseHAlign, "top", 0},
        {ParseVAlign, "middle", vaMiddle},
        {ParseVAlign, "BOTTOM", vaBottom},
        {ParseVAlign, "left", 0},
        {ParseHideMode, "delifcanthide", rhtDelIfCantHide},
        {ParseHideMode, "SHOW", rhtShow},
        {ParseHideMode, "hid", rhtNone},
        {ParseLineStyle, "solid", lsSolid},
        {ParseLineStyle, "ThinSpaceThickSpaceThin", lsThinSpaceThickSpaceThin},
        {ParseLineStyle, "engrave", 19},
        {ParseLineStyle, "none", 0},
        {ParseRowKind, "visible", rekVisible},
        {ParseRowKind, "", rekNone},
        {ParseRestoreKind, "OnlyForward", rvkOnlyForward},
        {ParseRestoreKind, "no", rvkNo},
        {ParseRestoreKind, "yes", 0},
        {ParseWrapMode, "wrap", wWrap},
        {ParseWrapMode, "", wNoWrap},
        {ParseWrapMode, "wrapped", wNoWrap},
        {ParseSplitMode, "break", cstBreak},
        {ParseSplitMode, "Wrap", cstWrap},
        {ParseSplitMode, "cut", cstNone},
        {FormatByName, "html", rtHTML},
        {FormatByName, "nosuch", 0},
        {ReportTypeByExt, ".htm", rtHTML},
        {ReportTypeByExt, ".REP", rtVorn},
        {ReportTypeByExt, ".fods", rtFlatODS},
        {ReportTypeByExt, "rtf", 0},
        {ParseColor, "255", 255},
        {ParseColor, "$FF", 255},
        {ParseColor, "red", 0x0000FF},
        {ParseColor, "SkyBlue", 0xF0CAA6},
        {ParseColor, "MedGray", 0xA4A0A0},
        {ParseColor, "pink", kNoColor},
        {ParseColor, "4294967296", kNoColor},
        {ParseColor, "99999999999999999999", kNoColor},
        {ParseColor, "", kNoColor},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.parse(c.word), c.expected) << c.word;
}

TEST(VornArgParsers, WordsWithMoreThanOneResult)
{
    // The odd starting values show which argument is written. "bottom" sets the vertical one and
    // leaves h at 7, "center" counts as horizontal, and an unknown word leaves both as they were.
    int h = 7, v = 8;
    EXPECT_TRUE(ParseAlign("bottom", h, v));
    EXPECT_EQ(h, 7);
    EXPECT_EQ(v, vaBottom);
    EXPECT_TRUE(ParseAlign("center", h, v));
    EXPECT_EQ(h, haCenter);
    EXPECT_FALSE(ParseAlign("justify", h, v));
    EXPECT_EQ(h, haCenter);
    EXPECT_EQ(v, vaBottom);

    // The second argument is the result for a word that names no text alignment.
    EXPECT_EQ(ParseTextAlignment("right", 9), 1);
    EXPECT_EQ(ParseTextAlignment("middle", 9), 9);

    struct SectionCase
    {
        const char *text;
        int section;
        int offset;
    };
    // The number after "+" is the offset and may be negative, as in "+-1". Text that is not a
    // number gives offset 0 but keeps the section, while the 2 in "ttext2" belongs to the
    // section's name.
    for (const SectionCase &c : {SectionCase {"body+2", glBody, 2},
             SectionCase {"BODY+x", glBody, 0}, SectionCase {"FOOT", glNone, 0},
             SectionCase {"ttext2", glTText2, 0}, SectionCase {"hhead+-1", glHHead, -1}}) {
        // Starting from 99 shows that the offset is written even when no section is recognized.
        int offset = 99;
        EXPECT_EQ(ParseReportSection(c.text, offset), c.section) << c.text;
        EXPECT_EQ(offset, c.offset) << c.text;
    }

    // Starting from true shows that "span" clears the flag. "HideTextAndBorders" and "hidetext"
    // both return 2, so callers can tell them apart by the flag alone.
    bool borders = true;
    EXPECT_EQ(ParseRowSpanMode("span", borders), 1);
    EXPECT_FALSE(borders);
    EXPECT_EQ(ParseRowSpanMode("HideTextAndBorders", borders), 2);
    EXPECT_TRUE(borders);
    EXPECT_EQ(ParseRowSpanMode("hidetext", borders), 2);
    EXPECT_FALSE(borders);

    EXPECT_EQ(ParseFieldType("date"), ftDateTime);
    EXPECT_EQ(ParseFieldType("Integer"), ftInteger);
    EXPECT_EQ(ParseFieldType("text"), ftString);
    TFieldType type = ftUnknown;
    EXPECT_TRUE(ParseFieldTypeLetter("float", type));
    EXPECT_EQ(type, ftFloat);
    EXPECT_TRUE(ParseFieldTypeLetter("b", type));
    EXPECT_EQ(type, ftBoolean);
    // An unknown letter returns false but still changes the type, here from ftBoolean to ftString.
    // A caller that wants to keep its earlier type has to save it first.
    EXPECT_FALSE(ParseFieldTypeLetter("x", type));
    EXPECT_EQ(type, ftString);
    EXPECT_FALSE(ParseFieldTypeLetter("", type));

    // The two boolean parsers are not mirror images. ParseBool takes "1" and "y" as false, whereas
    // ParseBoolDefTrue knows "0" and "n" as false and lets an unknown or empty word count as true.
    for (const char *word : {"true", "On", "YES"})
        EXPECT_TRUE(ParseBool(word)) << word;
    for (const char *word : {"1", "y", ""})
        EXPECT_FALSE(ParseBool(word)) << word;
    for (const char *word : {"0", "false", "No", "n", "OFF"})
        EXPECT_FALSE(ParseBoolDefTrue(word)) << word;
    for (const char *word : {"", "1", "maybe"})
        EXPECT_TRUE(ParseBoolDefTrue(word)) << word;
    EXPECT_EQ(BoolText(true), "true");
    EXPECT_EQ(BoolText(false), "false");

    // There are 1440 twips to an inch of 25.4 mm, so 10 mm is 566.93, rounded to 567. A fraction
    // such as "1.5" is not accepted and throws.
    EXPECT_EQ(MillimetresToTwips("10"), 567);
    EXPECT_EQ(MillimetresToTwips("0"), 0);
    EXPECT_THROW(MillimetresToTwips("1.5"), EConvertError);
}

TEST(VornArgParsers, FieldReferences)
{
    struct Case
    {
        const char *text;
        TFieldRef expected;
    };
    // The prefix ends at "~", the format at the last colon and the table at the first dot after
    // it, so "x~a:b:c.d.e" gives format A:B, table C and field D.E. Options start at the last "?"
    // and split at their first "=", which is why "f?a=1?k=V=2" keeps "F?A=1" as its field and
    // "V=2" as its value. An option without "=" is dropped, and a missing table becomes A. Prefix
    // and value keep their case; the other parts are upper-cased.
    const Case cases[] = {
        {"2~FMT:b.summa?k=v", {"B", "SUMMA", "2", "FMT", "K", "v"}},
        {"name", {"A", "NAME", "", "", "", ""}},
        {"t.f?noequals", {"T", "F", "", "", "", ""}},
        {"x~a:b:c.d.e", {"C", "D.E", "x", "A:B", "", ""}},
        {"f?a=1?k=V=2", {"A", "F?A=1", "", "", "K", "V=2"}},
    };
    for (const Case &c : cases) {
        const TFieldRef ref = ParseFieldRef(c.text);
        EXPECT_EQ(ref.Table, c.expected.Table) << c.text;
        EXPECT_EQ(ref.Field, c.expected.Field) << c.text;
        EXPECT_EQ(ref.Prefix, c.expected.Prefix) << c.text;
        EXPECT_EQ(ref.Format, c.expected.Format) << c.text;
        EXPECT_EQ(ref.Key, c.expected.Key) << c.text;
        EXPECT_EQ(ref.Value, c.expected.Value) << c.text;
    }
    // Two references are the same when prefix, table and field agree, ignoring case. Format and
    // options do not count, and a missing table is taken as A before comparing.
    EXPECT_TRUE(SameFieldRef("l~FMT:a.x", "L~a.X?k=1"));
    EXPECT_TRUE(SameFieldRef("x", "A.X"));
    EXPECT_FALSE(SameFieldRef("1~a.x", "2~a.x"));
    EXPECT_FALSE(SameFieldRef("a.x", "b.x"));

    // This simpler split keeps the case of its input. False means there was no dot, but both
    // results are still filled in, with A as the table.
    AnsiString table, field;
    EXPECT_TRUE(SplitTableField("t.f.g", table, field));
    EXPECT_EQ(table, "t");
    EXPECT_EQ(field, "f.g");
    EXPECT_FALSE(SplitTableField("f", table, field));
    EXPECT_EQ(table, "A");
    EXPECT_EQ(field, "f");
}

TEST(VornArgParsers, FieldLists)
{
    struct Case
    {
        int kind;
        int level;
        const char *table;
        const char *field;
        const char *item;
        bool matches;
    };
    // An item without a table stands for table A, so "x" does not match B.X. The prefix must suit
    // the kind: kind -2 needs "l~", which kind 0 refuses, and kind 1 at level 3 takes "3~" but not
    // "2~". A prefix that is neither a number nor a known letter does not match.
    const Case items[] = {
        {0, 0, "A", "X", "x", true},
        {0, 0, "A", "X", "a.X", true},
        {0, 0, "B", "X", "x", false},
        {-2, 0, "A", "X", "x", false},
        {-2, 0, "A", "X", "l~x", true},
        {0, 0, "A", "X", "L~x", false},
        {1, 3, "A", "X", "3~A.x", true},
        {1, 3, "A", "X", "2~A.x", false},
        {0, 0, "A", "X", "0~A.x", true},
        {0, 0, "A", "X", "q~A.x", false},
    };
    for (const Case &c : items)
        EXPECT_EQ(FieldItemMatches(c.kind, c.level, c.table, c.field, c.item), c.matches) << c.item;

    struct ListCase
    {
        const char *field;
        const char *list;
        int position;
        bool included;
    };
    // A field named in the list wins over a star, whether the star stands before or after it: X is
    // excluded at position 2 although the star at 1 would include it. Without such an entry the
    // last star counts, so Q is found at 4 and not at 2. A comma inside a name is written with a
    // backslash before it.
    const ListCase lists[] = {
        {"X", "*, -A.X, B.Y", 2, false},
        {"Z", "*, -A.X, B.Y", 1, true},
        {"Y", "a.x, y, *", 2, true},
        {"Q", "a.x, *, y, *", 4, true},
        {"Q", "a.x, y", -1, false},
        {"X,Y", "a.b, x\\,y", 2, true},
    };
    for (const ListCase &c : lists) {
        // The flag starts as the opposite of the expected value, so the call has to write it even
        // when it finds nothing and returns -1.
        bool included = !c.included;
        EXPECT_EQ(FindInFieldList(0, 0, "A", c.field, c.list, included), c.position) << c.list;
        EXPECT_EQ(included, c.included) << c.list << " " << c.field;
    }
}

TEST(VornArgParsers, ColumnLists)
{
    // A missing start means column 1 and a missing end means up to the last column, so "(|5)" is 1
    // to 5 and "(4)" is 4 to the end. A semicolon raises the level by one for the items after it,
    // while a comma keeps it. "CROSS:3:F" carries both a number and a name, "cross:7" a number
    // alone.
    const std::string text = "A(2|TOEND); CROSS:3:F, B (|5), cross:7, C(4)";
    struct Item
    {
        std::string name;
        int from, to, cross, level;
    };
    const std::vector<Item> expected
        = {{"A", 2, kColListToEnd, -1, 0}, {"F", 1, kColListToEnd, 3, 1}, {"B", 1, 5, -1, 1},
            {"", 1, kColListToEnd, 7, 1}, {"C", 4, kColListToEnd, -1, 1}};
    // The caller keeps the reading state: pos and level pass from one call to the next and must
    // not be reset in between.
    int pos = 1, level = 0;
    TColListItem item;
    std::vector<Item> read;
    // The limit of ten items ends the loop if a faulty reader stops moving forward. The size check
    // below then reports it.
    while (NextColListItem(text, pos, level, item) && read.size() < 10)
        read.push_back({item.Name, item.From, item.To, item.Cross, level});
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, expected[i].name) << i;
        EXPECT_EQ(read[i].from, expected[i].from) << i;
        EXPECT_EQ(read[i].to, expected[i].to) << i;
        EXPECT_EQ(read[i].cross, expected[i].cross) << i;
        EXPECT_EQ(read[i].level, expected[i].level) << i;
    }
    // Positions before the first character or just past the end give false instead of reading
    // outside the text.
    for (int bad : {-1, 0, int(text.size()) + 1})
        EXPECT_FALSE(NextColListItem(text, bad, level, item)) << bad;

    AnsiString name, args;
    // The name is trimmed and upper-cased, while the arguments keep their case and inner brackets.
    // A name without brackets is valid and has empty arguments, but unclosed or reversed brackets
    // make the call fail.
    EXPECT_TRUE(SplitNameArgs(" sum (a, (b)) ", name, args));
    EXPECT_EQ(name, "SUM");
    EXPECT_EQ(args, "a, (b)");
    EXPECT_TRUE(SplitNameArgs("plain", name, args));
    EXPECT_EQ(name, "PLAIN");
    EXPECT_EQ(args, "");
    EXPECT_FALSE(SplitNameArgs("f(a", name, args));
    EXPECT_FALSE(SplitNameArgs(")f(", name, args));
}

TEST(VornArgParsers, Escaping)
{
    // Punctuation gets a backslash, but a double quote is written as its hexadecimal code 0022, so
    // the result holds no quote that could end a surrounding attribute.
    EXPECT_EQ(EscapeCssString("#,##0.00;\"x\"(y)/[z]\\"),
        "\\#\\,\\#\\#0\\.00\\;\\0022x\\0022\\(y\\)\\/\\[z\\]\\\\");
    struct Case
    {
        const char *text;
        const char *expected;
    };
    // A bracket that already has its escape sign is left alone. In "!!]" the two signs form a pair
    // of their own, so the bracket is still bare and gets a third. A single sign at the end is
    // doubled, since it would otherwise escape whatever follows the text.
    const Case cases[] = {
        {"a[b]c", "a![b!]c"},
        {"a![b", "a![b"},
        {"!!]", "!!!]"},
        {"x!", "x!!"},
        {"!a", "!a"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EscapeLikeBrackets(c.text, '!'), c.expected) << c.text;
}

TEST(VornArgParsers, MarkupFragments)
{
    // Rows are found in either case and keep their other attributes. The track tag begins with the
    // same letters as a row and must stay unchanged.
    AnsiString html = "<table><tr><td>1</td></tr><TR class=x><td>2</td></tr><track></table>";
    SetHtmlRowsStyle(html, 2, true);
    EXPECT_EQ(html,
        "<table><tr style='display:none;mso-outline-level:2;'><td>1</td></tr>"
        "<TR class=x style='display:none;mso-outline-level:2;'><td>2</td></tr><track></table>");
    // Level 0 without hiding still adds a style attribute, only an empty one. A tag that is never
    // closed, as below, is left as it was.
    AnsiString plain = "<tr>";
    SetHtmlRowsStyle(plain, 0, false);
    EXPECT_EQ(plain, "<tr style=''>");
    AnsiString open = "<tr";
    SetHtmlRowsStyle(open, 1, false);
    EXPECT_EQ(open, "<tr");

    // A row with a span mark counts as that many rows, so one plain row and one marked 3 make 4.
    EXPECT_EQ(CountFragmentRows(false, "<tr><td>a</td></tr><tr style='mso-xlrowspan:3'></tr>"), 4);
    EXPECT_EQ(CountFragmentRows(false, "<TR><td style='mso-xlrowspan:1'></td></TR>"), 1);
    // The repeated row counts 5 and the plain one 1. The row group shares their first letters but
    // is no row.
    EXPECT_EQ(CountFragmentRows(true,
                  "<table:table-row table:number-rows-repeated=\"5\"></table:table-row>"
                  "<table:table-row ><table:table-row-group>"),
        6);
    EXPECT_EQ(CountFragmentRows(true, "<table:table-rows "), 0);

    struct AttrCase
    {
        const char *text;
        const char *name;
        int pos;
        bool found;
        const char *value;
        int end;
    };
    // The end is the position of the tag's closing bracket, or one past the text if there is none:
    // "<td" gives 4 and an empty text 1. The search stays within one tag, so b is not found from
    // position 1 but is found from 9, where the second tag starts. An unquoted value stops before
    // "/>".
    const AttrCase attrs[] = {
        {"<td colspan = \"2\" class='a b'>", "CLASS", 1, true, "a b", 30},
        {"<td colspan = \"2\" class='a b'>", "colspan", 1, true, "2", 30},
        {"x<img src=pic.png/>", "src", 2, true, "pic.png", 19},
        {"<td a=1><td b=2>", "b", 1, false, "", 8},
        {"<td a=1><td b=2>", "b", 9, true, "2", 16},
        {"<td nowrap width=5", "width", 1, true, "5", 19},
        {"<td", "x", 1, false, "", 4},
        {"", "x", 1, false, "", 1},
    };
    for (const AttrCase &c : attrs) {
        AnsiString value;
        int end = -1;
        EXPECT_EQ(GetTagAttribute(c.text, c.name, value, c.pos, end), c.found) << c.text;
        // Nothing is expected of the value after a failed search, but the end must be right in
        // both cases.
        if (c.found) {
            EXPECT_EQ(value, c.value) << c.text;
        }
        EXPECT_EQ(end, c.end) << c.text;
    }

    // The marker position is that of the backslash, counted from 1. A word takes its digits along,
    // as in "b0", and plain text such as "bold" is passed over.
    const std::string rtf = "{\\rtf1\\ansi \\b bold\\b0}";
    int pos = 1, markerPos = 0;
    AnsiString word;
    std::vector<std::string> words;
    while (NextRtfControlWord(rtf, pos, "\\", word, markerPos) && words.size() < 10)
        words.push_back(word + "@" + std::to_string(markerPos));
    EXPECT_EQ(words, (std::vector<std::string> {"rtf1@2", "ansi@7", "b@13", "b0@20"}));
    pos = int(rtf.size()) + 1;
    EXPECT_FALSE(NextRtfControlWord(rtf, pos, "\\", word, markerPos));
    pos = 1;
    // A marker longer than the whole text must give false, not a read past the end.
    EXPECT_FALSE(NextRtfControlWord("\\", pos, "\\x", word, markerPos));
}

TEST(VornArgParsers, ColumnLetters)
{
    struct Case
    {
        int n;
        const char *letters;
    };
    // The letters have no zero, so 26 is Z and 27 is already AA; 28 is 1 * 26 + 2, or AB, and 702
    // is 26 * 26 + 26, or ZZ. Numbers below 1 give an empty text and are therefore left out of the
    // way back.
    const Case cases[] = {{-5, ""}, {0, ""}, {1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"},
        {52, "AZ"}, {53, "BA"}, {702, "ZZ"}};
    for (const Case &c : cases) {
        EXPECT_EQ(ColumnLetters(c.n), c.letters) << c.n;
        if (c.n >= 1) {
            EXPECT_EQ(LettersToColumn(c.letters, -1), c.n) << c.letters;
        }
    }
    // The second argument is returned for anything but letters, for an empty text, and for a run
    // of letters whose number would overflow.
    EXPECT_EQ(LettersToColumn("ab", -1), 28);
    EXPECT_EQ(LettersToColumn("A1", -1), -1);
    EXPECT_EQ(LettersToColumn("", -1), -1);
    EXPECT_EQ(LettersToColumn(std::string(50, 'A'), -1), -1);
}

TEST(VornArgParsers, SplitText)
{
    struct Case
    {
        const char *text;
        const char *separator;
        int mode;
        int width;
        std::vector<std::string> lines;
        int count;
    };
    // Mode 1 splits at separators and cuts by width only if there is one: "abcdef" stays whole at
    // width 4, "abcdef|x" does not. Mode 2 cuts by width without needing a separator. Mode 3
    // prefers to break at a blank, which stays in the text, and cuts a word only when no blank
    // fits. A text that stays in one piece returns 1 and leaves the lines empty, so the caller has
    // to use the text itself.
    const Case cases[] = {
        {"a|bb|c", "|", 1, 0, {"a", "bb", "c"}, 3},
        {"abcdef|x", "|", 1, 4, {"abcd", "ef", "x"}, 3},
        {"abcdef", "|", 1, 4, {}, 1},
        {"abcdef", "|", 2, 4, {"abcd", "ef"}, 2},
        {"abc", "|", 2, 4, {}, 1},
        {"ab cdef gh", "|", 3, 6, {"ab ", "cdef ", "gh"}, 3},
        {"abcde fg", "|", 3, 5, {"abcde", " fg"}, 2},
        {"abcdefgh", "|", 3, 3, {"abc", "def", "gh"}, 3},
        {"", "|", 1, 0, {}, 1},
    };
    for (const Case &c : cases) {
        std::vector<AnsiString> lines;
        EXPECT_EQ(SplitText(&lines, c.text, c.separator, c.mode, c.width), c.count) << c.text;
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), c.lines) << c.text;
        // Without a list to fill, the same call just counts the lines.
        EXPECT_EQ(SplitText(nullptr, c.text, c.separator, c.mode, c.width), c.count) << c.text;
    }
}

class FixedWidths : public TCharMetrics
{
public:
    // Giving W ten times the width of the other characters lets the sum show which of them were
    // measured.
    double CharWidth(unsigned char c) const override { return c == 'W' ? 10 : 1; }
    double FontHeight() const override { return 12; }
};

TEST(VornArgParsers, TextRangeWidth)
{
    const FixedWidths sizes;
    // Both ends of the range are included and count from 1, so 2 to 3 covers the two W and gives
    // 20. Ends outside the text are cut back to it, as with 3 to 99, which is 10 + 1. A reversed
    // range has no width.
    EXPECT_DOUBLE_EQ(TextRangeWidth(sizes, "aWWb", 2, 3), 20);
    EXPECT_DOUBLE_EQ(TextRangeWidth(sizes, "aWWb", 1, 4), 22);
    EXPECT_DOUBLE_EQ(TextRangeWidth(sizes, "aWWb", 3, 99), 11);
    EXPECT_DOUBLE_EQ(TextRangeWidth(sizes, "aWWb", 4, 2), 0);
    EXPECT_DOUBLE_EQ(TextRangeWidth(sizes, "aWWb", -3, 1), 1);
}

} // namespace
