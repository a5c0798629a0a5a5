/*
 * Checks, byte for byte, the cells, spans and RTF fragments that reports write as HTML, Excel
 * HTML, flat ODS and RTF. The plain tests call the writers directly and hand them style, colour
 * and font tables of their own. The fixture tests create a run while a factory is installed and
 * let spans fill the tables that hang on that run. Entries are numbered by first use and reused
 * for equal content, so names such as r0, t0, f0 and cf0 in the expected strings depend on the
 * order of calls within one test.
 */
#include "platform/core/codepage.h"
#include "reports/language/kivvornmain.h"
#include "reports/output/kivvorncells.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornoutput.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace {

// Runs made while it lives carry this library's objects.
class OutputRunFixture : public ::testing::Test
{
protected:
    // The factory has to be in place before a test body constructs its TRF, because OutputOf is
    // asked for that run's output object. TearDown takes it out again so that later tests do not
    // build their runs through it.
    void SetUp() override { InstallOutputRun(); }
    void TearDown() override { SetRunExtensionFactory(nullptr); }
};

// Gives each caller its own copy of the empty property with only the style letter set. Copies are
// equal, so a style table finds one entry for all of them until a caller changes a field that
// counts for the style.
TCellProp boldProp()
{
    TCellProp p = EmptyCellProp;
    CellPropSetStyle(p, "B");
    return p;
}

TEST(Cells, HtmlAndExcelHtmlCells)
{
    // The two writers differ only for texts without a visible character: HTML puts a break tag
    // into the cell, while Excel HTML keeps the text as it is, so two blanks and a tab stay two
    // blanks and a tab. Extra attributes follow the class, separated by one blank.
    const struct
    {
        const char *text;
        const char *extra;
        const char *html;
        const char *excel;
    } cases[] = {
        {"", "", "<td class=r0><BR>", "<td class=r0>"},
        {"  \t", "", "<td class=r0><BR>", "<td class=r0>  \t"},
        {"a b", "", "<td class=r0>a b", "<td class=r0>a b"},
        {"\xc0", "", "<td class=r0>\xc0", "<td class=r0>\xc0"}, // a Cyrillic letter shows
        {"x", "colspan=2", "<td class=r0 colspan=2>x", "<td class=r0 colspan=2>x"},
    };
    for (const auto &c : cases) {
        TRepStyles styles;
        // The row already holds text, which shows that HtmlCell appends to it. Neither writer
        // closes the cell, so an expected string ends with the cell's text.
        AnsiString html = "<tr>";
        HtmlCell(html, c.text, c.extra, boldProp(), styles);
        EXPECT_EQ(html, std::string("<tr>") + c.html) << c.text;
        AnsiString excel;
        ExcelHtmlCell(excel, c.text, c.extra, boldProp(), styles);
        EXPECT_EQ(excel, c.excel) << c.text;
        // One entry after two calls: the Excel writer found the style that the HTML writer had
        // added for an equal property.
        EXPECT_EQ(styles.Count(), 1);
    }
}

TEST(Cells, EqualPropertiesShareOneStyleAndTdIsNoClass)
{
    TRepStyles styles;
    AnsiString row;
    TCellProp first = boldProp();
    first.ValueText = "1";
    TCellProp second = boldProp();
    // The second property differs from the first only in its value text and value type. Neither
    // field takes part in the style lookup, so both cells and the ODS cell below are written with
    // r0.
    second.ValueText = "2";
    second.ValueType = ftFloat;
    HtmlCell(row, "1", "", first, styles);
    HtmlCell(row, "2", "", second, styles);
    // The property carries the float type, but the withValue argument is false, so only the style
    // name and the shown text are written.
    OdsCell(row, "3", "", 0, second, styles, 0, false, false);
    EXPECT_EQ(styles.Count(), 1);
    EXPECT_EQ(row,
        "<td class=r0>1<td class=r0>2<table:table-cell table:style-name=\"r0\">"
        "<text:p>3</text:p></table:table-cell>");
    // The style name td stands for a plain cell: both writers then leave out the class or style
    // attribute. The entry is still found by its properties, otherwise the next cell would have
    // received a newly numbered name.
    styles.GetStyle(0).Name = "td";
    row.clear();
    HtmlCell(row, "x", "", first, styles);
    OdsCell(row, "", "", 0, first, styles, 0, false, false);
    EXPECT_EQ(row, "<td>x<table:table-cell></table:table-cell>");
}

TEST(Cells, FlatOdsCellsWithCoveredCellsAndTypedValues)
{
    const struct
    {
        const char *name;
        const char *text;
        TFieldType type;
        // The value attribute comes from this text and the visible paragraph from the cell text,
        // so a float shown as 12,5 still carries 12.5 for calculation. An empty value leaves the
        // type attribute alone, without a value next to it.
        const char *value;
        // Counts of covered cells written around the real one. Zero writes nothing, one writes a
        // bare element, and from two on a single element carries the repeat count. The bare
        // element has a blank before its slash only when it comes before the cell, and the
        // comparison is exact.
        int before;
        int after;
        // A typed value needs this flag set, a row that is not a head row, and a type that has a
        // value form; text and unknown types give the style and the paragraph only.
        bool withValue;
        bool headRow;
        const char *expected;
    } cases[] = {
        {"float", "12,5", ftFloat, "12.5", 0, 0, true, false,
            "<table:table-cell table:style-name=\"r0\" office:value-type=\"float\" "
            "office:value=\"12.5\"><text:p>12,5</text:p></table:table-cell>"},
        {"float in a head row", "12,5", ftFloat, "12.5", 0, 0, true, true,
            "<table:table-cell table:style-name=\"r0\"><text:p>12,5</text:p></table:table-cell>"},
        {"without value", "x", ftFloat, "12.5", 0, 0, false, false,
            "<table:table-cell table:style-name=\"r0\"><text:p>x</text:p></table:table-cell>"},
        {"boolean", "1", ftBoolean, "true", 0, 0, true, false,
            "<table:table-cell table:style-name=\"r0\" office:value-type=\"boolean\" "
            "office:boolean-value=\"true\"><text:p>1</text:p></table:table-cell>"},
        {"date without value text", "", ftDateTime, "", 0, 0, true, false,
            "<table:table-cell table:style-name=\"r0\" "
            "office:value-type=\"date\"></table:table-cell>"},
        {"string type has no value", "s", ftString, "s", 0, 0, true, false,
            "<table:table-cell table:style-name=\"r0\"><text:p>s</text:p></table:table-cell>"},
        {"one covered after", "", ftUnknown, "", 0, 1, true, false,
            "<table:table-cell table:style-name=\"r0\"></table:table-cell>"
            "<table:covered-table-cell/>"},
        {"two covered after", "", ftUnknown, "", 0, 2, true, false,
            "<table:table-cell table:style-name=\"r0\"></table:table-cell>"
            "<table:covered-table-cell table:number-columns-repeated=\"2\"/>"},
        {"one covered before", "", ftUnknown, "", 1, 0, true, false,
            "<table:covered-table-cell /><table:table-cell "
            "table:style-name=\"r0\"></table:table-cell>"},
        {"three covered before", "", ftUnknown, "", 3, 0, true, false,
            "<table:covered-table-cell table:number-columns-repeated=\"3\"/><table:table-cell "
            "table:style-name=\"r0\"></table:table-cell>"},
        {"Cyrillic text in UTF-8", "\xc4\xe0", ftUnknown, "", 0, 0, true, false,
            "<table:table-cell table:style-name=\"r0\"><text:p>\xd0\x94\xd0\xb0</text:p>"
            "</table:table-cell>"},
    };
    for (const auto &c : cases) {
        // A fresh table for each case keeps the style name at r0, whatever cases ran before.
        TRepStyles styles;
        TCellProp p = boldProp();
        p.ValueType = c.type;
        p.ValueText = c.value;
        AnsiString row;
        // The number of covered cells after the cell is the fourth argument and the number before
        // it the seventh. Both are plain integers, so swapped arguments would compile and show
        // only in cases where the two counts differ.
        OdsCell(row, c.text, "", c.after, p, styles, c.before, c.withValue, c.headRow);
        EXPECT_EQ(row, c.expected) << c.name;
    }
    TRepStyles styles;
    AnsiString row;
    // The extra text goes in unchanged behind the style name. No value type is set on the
    // property, so the withValue flag has no effect here.
    OdsCell(row, "a", "table:number-columns-spanned=\"2\"", 0, boldProp(), styles, 0, true, false);
    EXPECT_EQ(row,
        "<table:table-cell table:style-name=\"r0\" table:number-columns-spanned=\"2\">"
        "<text:p>a</text:p></table:table-cell>");
}

TEST(Cells, RtfPieces)
{
    // The margins stand in the order left, top, right, bottom, as 1, 2, 3, 4 becomes li1, sb2,
    // ri3, sa4. Zero and negative margins write no word, and the closing blank appears only when
    // at least one word was written.
    const struct
    {
        TMargs margins;
        const char *text;
    } margins[] = {
        {{0, 0, 0, 0}, ""},
        {{-1, -1, -1, -1}, ""},
        {{10, 0, 30, 0}, "\\li10\\ri30 "},
        {{1, 2, 3, 4}, "\\li1\\sb2\\ri3\\sa4 "},
    };
    for (const auto &c : margins) {
        AnsiString text;
        RtfCellMargins(text, c.margins);
        EXPECT_EQ(text, c.text);
    }
    // Unlike cell margins, a section margin of 0 is written and only a negative one is skipped:
    // the top margin of -1 leaves nothing, the bottom margin of 0 gives margb0.
    AnsiString section;
    RtfSectionMargin(section, 'l', 720);
    RtfSectionMargin(section, 't', -1);
    RtfSectionMargin(section, 'b', 0);
    EXPECT_EQ(section, "\\margl720\\margb0");
    // The distance and the text are handled separately. A distance of -1 writes no distance word,
    // 0 writes one, and an empty text writes no group, so the three calls leave a full header and
    // a bare footery0.
    AnsiString header;
    RtfHeaderFooter(header, "header", 300, "Page");
    RtfHeaderFooter(header, "footer", -1, "");
    RtfHeaderFooter(header, "footer", 0, "");
    EXPECT_EQ(header, "\\headery300{\\header \\f0 Page\\par}\\footery0");

    TFixedTextMeasurer measurer;
    TTextSizes fonts(&measurer);
    // Font numbers count distinct names, not table entries. Arial is entered twice with different
    // styles, yet Courier, the third entry, gets number 1.
    fonts.FindOrAdd("Arial", 20, 0);
    fonts.FindOrAdd("Arial", 20, 1);
    fonts.FindOrAdd("Courier", 20, 0);
    AnsiString run;
    // Style 9 is bold (1) plus underline (8), and the size 24 is already in half points, so it is
    // written unchanged.
    RtfFontRun(fonts, run, "Courier", 24, 9);
    EXPECT_EQ(run, "\\b\\ul\\f1\\fs24");
    run.clear();
    RtfFontRun(fonts, run, "Unknown", 20, 0);
    EXPECT_EQ(run, "\\f\\fs20");

    TBorders borders;
    // The sides stand in the order left, top, right, bottom. A side gets its border words only
    // with a width above zero, so top and right get none. Colours are entered apart from the
    // width, which is why the top colour still becomes entry 1 and the count is 2; kCellNoColor
    // enters nothing.
    borders.Widths = {10, 0, -1, 20};
    borders.LineStyles = {lsDouble, lsSolid, lsSolid, lsNone};
    borders.Colors = {0x0000FF, 0x00FF00, kCellNoColor, kCellNoColor};
    TRepColors colors;
    AnsiString cell = "x";
    colors.CellBordersRTF(cell, borders);
    EXPECT_EQ(cell, "x\\clbrdrl\\brdrdb\\brdrw10\\brdrcf0\\brdrcf1\\clbrdrb\\brdrs\\brdrw20 ");
    EXPECT_EQ(colors.Count(), 2);
}

TEST_F(OutputRunFixture, SpansPerFormat)
{
    TRF run;
    // Every span below fills the tables of this one output object, so the numbers run on through
    // the whole test and moving a call changes the expected strings after it.
    TOutputRun *output = OutputOf(run);
    ASSERT_NE(output, nullptr);
    // The lowest byte of a colour is red: $0000FF becomes #FF0000 in HTML and red255 in the RTF
    // colour table.
    const AnsiString description = "'Times New Roman' 12 BI $0000FF";

    run.RepFormat = rtHTML;
    AnsiString result;
    // The text is put between the tags as given: the less-than sign stays unescaped, so escaping
    // has to happen before this call. The closing tags mirror the opening ones.
    SpanText(result, description, "a<b", output, rtHTML);
    EXPECT_EQ(result,
        "<span style=\"color:#FF0000;font-family:Times New "
        "Roman;font-size:12pt;\"><b><i>a<b</i></b></span>");
    // Without a description the text comes back bare. The span of the previous call is gone, which
    // shows that the result is replaced and not appended to.
    SpanText(result, "", "plain", output, rtHTML);
    EXPECT_EQ(result, "plain");

    // Flat ODS: one shared "t" style per font.
    run.RepFormat = rtFlatODS;
    SpanText(result, "B 10", "x", output, rtFlatODS);
    EXPECT_EQ(result, "<text:span text:style-name=\"t0\">x</text:span>");
    // The order of words in a description does not matter: both texts parse to bold at 10 points,
    // so the second finds t0 instead of adding a style.
    SpanText(result, "10 B", "y", output, rtFlatODS);
    EXPECT_EQ(result, "<text:span text:style-name=\"t0\">y</text:span>");
    SpanText(result, "I", "z", output, rtFlatODS);
    EXPECT_EQ(result, "<text:span text:style-name=\"t1\">z</text:span>");
    EXPECT_EQ(output->SpanStyles.Count(), 2);
    EXPECT_TRUE(output->SpanStyles.GetStyle(0).CellProp.StyleSet);
    // Span styles live in a list apart from the cell styles, so spans use up no r numbers.
    EXPECT_EQ(output->Styles.Count(), 0);

    // RTF on the run's tables: the colour and the named font are entered.
    run.RepFormat = rtRTF;
    // A described RTF span escapes the braces of its text, and 12 points become fs24. With an
    // empty description, as in the last call of this group, the text is returned without escaping.
    RtfSpanText(run, result, description, "{x}");
    EXPECT_EQ(result, "{\\b\\i\\f0\\fs24\\cf0 \\{x\\}}");
    RtfSpanText(run, result, "$00FF00", "c");
    EXPECT_EQ(result, "{\\cf1 c}");
    // The colour word red resolves to the value $0000FF had in the first description, so number 0
    // is used again and the table stays at two colours.
    RtfSpanText(run, result, "red", "again");
    EXPECT_EQ(result, "{\\cf0 again}");
    RtfSpanText(run, result, "", "{raw}");
    EXPECT_EQ(result, "{raw}");
    EXPECT_EQ(output->RtfColors.ColorTableRTF(),
        "{\\colortbl\\red255\\green0\\blue0;\\red0\\green255\\blue0;}");
    AnsiString table;
    output->RtfFonts.RtfFontTable(table);
    EXPECT_EQ(table, "{\\fonttbl\\f0 Times New Roman;}");
    // A font measured before keeps its number; no second entry is made for a span.
    output->RtfFonts.FindOrAdd("Arial", 20, 0);
    RtfSpanText(run, result, "'Arial'", "a");
    EXPECT_EQ(result, "{\\f1 a}");
    EXPECT_EQ(output->RtfFonts.Count(), 2);

    AnsiString opening;
    AnsiString closing;
    TCellProp p;
    // Lower-case letters are accepted as style letters but set no bit, hence StyleSet is true
    // while FontStyle is 0. The size is kept in half points: 9.5 doubled is 19.
    ASSERT_TRUE(ParseSpanStyle(p, "bi 9.5", nullptr, rtRTF));
    EXPECT_TRUE(p.StyleSet);
    EXPECT_EQ(p.FontStyle, 0);
    EXPECT_EQ(p.FontSize, 19);
    // The font and colour numbers 3 and 4 are handed in ready, and each is written only if the
    // property names a font or a colour. This property has neither, so just the size appears.
    RtfSpanIdx(opening, closing, p, 3, 4);
    EXPECT_EQ(opening, "{\\fs19 ");
    EXPECT_EQ(closing, "}");
    // The same property is parsed into again. No fs word appears afterwards, so parsing starts
    // from empty fields and the 19 of the previous description does not linger.
    ASSERT_TRUE(ParseSpanStyle(p, "'Arial' U $800000", nullptr, rtRTF));
    RtfSpanIdx(opening, closing, p, 3, 4);
    EXPECT_EQ(opening, "{\\ul\\f3\\cf4 ");
}

TEST_F(OutputRunFixture, FragmentSpansNumberInTheTextsOwnTables)
{
    TRepColors colors;
    colors.FindOrAdd(0x0000FF);
    const std::vector<AnsiString> fonts {"Arial", "Courier", "Times"};
    const struct
    {
        const char *description;
        // The highest index of the font list that is searched. With 2, Times is found at index 2;
        // with 1, the search ends before it, so it counts as new and gets last plus one, again 2,
        // and its name is handed back.
        int last;
        const char *result;
        // These two outputs tell the caller what the text's own tables lack. $00FF00 is not among
        // the one known colour, so it is numbered 1 and returned; kCellNoColor and an empty name
        // mean that nothing is new.
        std::int32_t newColor;
        const char *newFont;
    } cases[] = {
        {"'Arial' $0000FF", 2, "{\\f0\\cf0 t\\\\}", kCellNoColor, ""},
        {"'Times' $00FF00", 2, "{\\f2\\cf1 t\\\\}", 0x00FF00, ""},
        {"'Times'", 1, "{\\f2 t\\\\}", kCellNoColor, "Times"}, // beyond last: a new font
        {"'Verdana' 8", 2, "{\\f3\\fs16 t\\\\}", kCellNoColor, "Verdana"},
        {"", 2, "t\\", kCellNoColor, ""},
    };
    for (const auto &c : cases) {
        AnsiString result;
        // Both outputs start with values no case expects, so a path that forgot to set them, such
        // as the one for an empty description, would fail.
        std::int32_t newColor = 5;
        AnsiString newFont = "stale";
        RtfFragmentSpanText(result, c.description, "t\\", colors, fonts, c.last, newColor, newFont);
        EXPECT_EQ(result, c.result) << c.description;
        EXPECT_EQ(newColor, c.newColor) << c.description;
        EXPECT_EQ(newFont, c.newFont) << c.description;
    }
}

TEST_F(OutputRunFixture, FormatSpanByReportType)
{
    TRF run;
    const struct
    {
        int type;
        const char *opening;
        const char *closing;
    } cases[] = {
        {rtText, "", ""},
        {rtNone, "", ""},
        {rtHTML, "<span style=\"font-size:8pt;\"><u>", "</u></span>"},
        {rtHExcel, "<span style=\"font-size:8pt;\"><u>", "</u></span>"},
        {rtFlatODS, "<text:span text:style-name=\"t0\">", "</text:span>"},
        {rtRTF, "{\\ul\\fs16 ", "}"},
    };
    for (const auto &c : cases) {
        run.RepFormat = c.type;
        // The seeds show that both strings are overwritten even when FormatSpan returns false, as
        // it does for report types without spans. Callers can then put them around a text without
        // looking at the return value.
        AnsiString opening = "x";
        AnsiString closing = "y";
        EXPECT_EQ(FormatSpan(run, "8 U", opening, closing, true), *c.opening != 0) << c.type;
        EXPECT_EQ(opening, c.opening) << c.type;
        EXPECT_EQ(closing, c.closing) << c.type;
    }
}

TEST_F(OutputRunFixture, FontCommandsOfFormatStrings)
{
    // One run serves all cases, so its colour table, looked at after the loop, collects anything
    // they enter. The rich cases use $0000FF but keep it in the string's own table.
    TRF run;
    const struct
    {
        int type;
        bool escape;
        // A rich string becomes a complete RTF group with its own colour and font tables in front,
        // numbered from 0. The second span reuses colour 0 and adds font 1. The align letter must
        // directly follow the P: with a blank between them the paragraph falls back to left.
        bool rich;
        const char *text;
        const char *expected;
    } cases[] = {
        {rtFlatODS, false, false, "[F B;a<b]",
            "<text:span text:style-name=\"t0\">a&lt;b</text:span>"},
        {rtFlatODS, true, false, "[F;x]", "x"},
        {rtRTF, false, false, "[F 'Arial' 10 B;{a}]", "{\\b\\f0\\fs20 \\{a\\}}"},
        {rtRTF, false, false, "[F nothing-here;{a}]", "{ \\{a\\}}"},
        {rtRTF, false, true, "[F 'Arial' $0000FF;x][F 'Courier' $0000FF;y]",
            "{\\rtf {\\colortbl\\red255\\green0\\blue0;}{\\fonttbl\\f0 Arial;\\f1 "
            "Courier;}{\\f0\\cf0 x}{\\f1\\cf0 y}}"},
        {rtRTF, false, true, "[PR]x", "{\\rtf \\qr x}"},
        {rtRTF, false, true, "[P R]x", "{\\rtf \\ql x}"},
        {rtText, false, false, "[F B;a<b]", "a<b"},
    };
    for (const auto &c : cases) {
        run.RepFormat = c.type;
        const auto commands = CompileFormatString(c.text, &run, c.escape, c.rich);
        ASSERT_NE(commands, nullptr) << c.text;
        AnsiString result;
        commands->Apply(result, 10, 10, 10, false, -1);
        EXPECT_EQ(result, c.expected) << c.text;
    }
    // A word that names no colour enters nothing into the run's colour table.
    EXPECT_EQ(OutputOf(run)->RtfColors.Count(), 0);
}

TEST_F(OutputRunFixture, RichRtfFontsOfNestedDescriptionsAreFoundAtEachEvaluation)
{
    TRF run;
    run.RepFormat = rtRTF;
    // The description is the result of a nested TRIMA, so its font and colour are not known when
    // the string is compiled. They are entered while Apply runs, yet the tables still have to
    // stand in front of the text in the result.
    const auto commands = CompileFormatString("[F [TRIMA 'Arial' $0000FF ];x]", &run, false, true);
    ASSERT_NE(commands, nullptr);
    AnsiString result;
    commands->Apply(result, 10, 10, 10, false, -1);
    EXPECT_EQ(
        result, "{\\rtf {\\colortbl\\red255\\green0\\blue0;}{\\fonttbl\\f0 Arial;}{\\f0\\cf0 x}}");
    EXPECT_TRUE(commands->DynamicFonts);
    commands->Apply(result, 10, 10, 10, false, -1);
    EXPECT_EQ(commands->FontNames.size(), 1U); // found again, not added twice
}

} // namespace

namespace {

TEST(Cells, TypedValuesOfFlatOdsCells)
{
    const struct
    {
        const char *name;
        // The text is written from the value itself and not from the column type: 2.5 in an
        // integer column stays 2.5. The bigint 9007199254740993 is two to the 53rd plus one, which
        // a double cannot hold, so a detour through floating point would change its last digit.
        Variant value;
        TFieldType type;
        // Integer columns are given the float type, while small integers, strings, nulls and empty
        // values end as unknown, which makes a cell without a typed value.
        TFieldType valueType;
        const char *text;
    } cases[] = {
        {"integer", Variant(42), ftInteger, ftFloat, "42"},
        {"bigint key", Variant(std::int64_t(9007199254740993)), ftInteger, ftFloat,
            "9007199254740993"},
        {"negative bigint", Variant(std::int64_t(-1234567890123456789)), ftInteger, ftFloat,
            "-1234567890123456789"},
        {"average of an integer column", Variant(2.5), ftInteger, ftFloat, "2.5"},
        {"float", Variant(-12.5), ftFloat, ftFloat, "-12.5"},
        {"float as a text", Variant(QStringLiteral("0.25")), ftFloat, ftFloat, "0.25"},
        {"true", Variant(true), ftBoolean, ftBoolean, "true"},
        {"false", Variant(false), ftBoolean, ftBoolean, "false"},
        {"date", Variant::fromDateTime(45000.0), ftDateTime, ftDateTime, "2023-03-15"},
        {"date and time", Variant::fromDateTime(45000.75), ftDateTime, ftDateTime,
            "2023-03-15T18:00:00"},
        {"null", Variant::null(), ftFloat, ftUnknown, ""},
        {"empty", Variant(), ftInteger, ftUnknown, ""},
        {"string", Variant(QStringLiteral("12")), ftString, ftUnknown, ""},
        {"small integer", Variant(3), ftSmallint, ftUnknown, ""},
    };
    for (const auto &c : cases) {
        TCellProp p = EmptyCellProp;
        // The old text must be cleared also when the value gives none, or a cell would carry the
        // value of an earlier one. A date of 45000.75 gets a time part because .75 of a day is
        // 18:00; a whole number gives the date alone.
        p.ValueText = "stale";
        SetOdsValue(p, c.value, c.type);
        EXPECT_EQ(p.ValueType, c.valueType) << c.name;
        EXPECT_EQ(p.ValueText, c.text) << c.name;
    }
}

} // namespace
