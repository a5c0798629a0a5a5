/*
 * Checks the markup that report rows produce in HTML, RTF and flat ODS. MarkupRowFixture lays
 * cells out by column and level, and each GetRow call returns the text of the next output row, so
 * row spans carry over from call to call. The other tests call the helpers directly: row starts,
 * RTF cell definitions and ODS header rows. These helpers mostly add to a string passed in, and
 * the ODS ones also keep open groups, page breaks and header bounds in a TOdsRowState that must
 * last from row to row.
 */
#include "markuprowfixture.h"
#include "reports/build/kivvorn_virrow.h"
#include "reports/output/kivvorncells.h"
#include "reports/output/kivvornrepclasses.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace vornmarkuprowstest {

using kivtest::MarkupRowFixture;

// The HTML cell as the cell writer gives it on a fresh style list.
std::string htmlCell(const AnsiString &text, std::string_view attrs)
{
    // Expected cells come from the real cell writer, so the row tests check rows and spans and do
    // not break when the cell markup changes.
    TRepStyles styles(rtHTML);
    AnsiString out;
    HtmlCell(out, text, attrs, TCellProp {}, styles);
    return out;
}

} // namespace vornmarkuprowstest

using namespace vornmarkuprowstest;

TEST(HtmlRowStart, HiddenAndOutlineShareOneStyleAttribute)
{
    struct Case
    {
        bool hidden;
        int level;
        const char *start;
    };
    const std::vector<Case> cases {
        {false, 0, "<tr>"},
        {true, 0, "<tr style='display:none;'>"},
        {false, 1, "<tr style='mso-outline-level:1;'>"},
        {true, 2, "<tr style='display:none;mso-outline-level:2;'>"},
        {false, -1, "<tr>"},
    };
    for (const Case &c : cases) {
        // Both settings go into one style attribute, and a level of 0 or below adds nothing. The
        // "x" in front shows that the start is appended to the text already there.
        TRowProp prop;
        prop.Hidden = c.hidden;
        prop.OutlineLevel = std::int8_t(c.level);
        AnsiString text = "x";
        HtmlRowStart(text, prop);
        EXPECT_EQ(text, std::string("x") + c.start);
    }
}

TEST(HtmlRow, SpansAndSubRowLevels)
{
    {
        MarkupRowFixture f(rtHTML, {100, 100, 100, 100, 100});
        // Columns 2 to 4 give ColSpan 4 - 2 + 1 = 3; the empty columns before them write no cell.
        f.Add(2, 4, 0, 0, chtOneLevel, "wide");
        EXPECT_EQ(f.Row->GetRow(), "<tr>" + htmlCell("wide", "ColSpan=3"));
    }
    {
        // Two levels: a to-the-end cell of level 0 spans both; both rows start on one line.
        MarkupRowFixture f(rtHTML, {100, 100, 100});
        // The cell runs on to the lowest level used in the row, which is level 1 because of B,
        // hence RowSpan=2.
        f.Add(0, 0, 0, 0, chtToEnd, "A");
        f.Add(1, 2, 1, 1, chtFix, "B");
        EXPECT_EQ(f.Row->GetRow(),
            "<tr>" + htmlCell("A", "RowSpan=2") + "<tr>" + htmlCell("B", "ColSpan=2"));
    }
    {
        // A first cell on level 1: level 0 is an empty row.
        MarkupRowFixture f(rtHTML, {100});
        f.Add(0, 0, 1, 1, chtFix, "low");
        EXPECT_EQ(f.Row->GetRow(), "<tr><tr>" + htmlCell("low", ""));
    }
    {
        // A row span of 3 in a one-level body: written in the first of its rows only.
        MarkupRowFixture f(rtHTML, {100, 100});
        // The row object counts the rows of the span: the first call writes the cell, and the next
        // two leave it out because the browser keeps its place.
        f.Add(0, 0, 0, 0, chtFix, "span", 3);
        f.Add(1, 1, 0, 0, chtFix, "v");
        EXPECT_EQ(f.Row->GetRow(), "<tr>" + htmlCell("span", "RowSpan=3") + htmlCell("v", ""));
        EXPECT_EQ(f.Row->GetRow(), "<tr>" + htmlCell("v", ""));
        EXPECT_EQ(f.Row->GetRow(), "<tr>" + htmlCell("v", ""));
    }
    {
        MarkupRowFixture f(rtHTML, {100});
        // With no visible cell the row gives an empty text, not an empty <tr>.
        f.Add(0, 0, 0, 0, chtFix, "hidden")->Visible = false;
        EXPECT_EQ(f.Row->GetRow(), "");
    }
}

TEST(RtfRow, LevelsMergeTheColumnsOfTheCellsAbove)
{
    MarkupRowFixture f(rtRTF, {1000, 2000, 3000});
    // RTF has no row span, so A is written on level 0 as the start of a merge and repeated on
    // level 1 as an empty merged cell. Each \cellx is a right edge counted from the left margin:
    // 1000 for A and 1000 + 2000 + 3000 = 6000 for B.
    f.Add(0, 0, 0, 0, chtToEnd, "A");
    f.Add(1, 2, 1, 1, chtFix, "B");
    EXPECT_EQ(f.Row->GetRow(),
        "{\\qc\\f0 A\\cell}{\\trowd \\clvmgf\\clvertalc \\cellx1000 \\row}\r\n"
        "{\\qc\\f0 \\cell}{\\qc\\f0 B\\cell}"
        "{\\trowd \\clvmrg\\clvertalc \\cellx1000 \\clvertalc \\cellx6000 \\row}");
}

TEST(RtfRow, RowSpanWrittenInEveryRowMergedAfterTheFirst)
{
    MarkupRowFixture f(rtRTF, {1000, 1000});
    // Unlike HTML, each of the three rows carries the cell with its text, and the merge mark alone
    // tells the first from the rest. The 40 pulls the cell's right edge in from 1000 to 980, while
    // the next cell still ends at 2000.
    f.Add(0, 0, 0, 0, chtFix, "span", 3, 40);
    f.Add(1, 1, 0, 0, chtFix, "v");
    const std::vector<std::string> marks {"\\clvmgf", "\\clvmrg", "\\clvmrg"};
    for (const std::string &mark : marks)
        EXPECT_EQ(f.Row->GetRow(),
            "{\\qc\\f0 span\\cell}{\\qc\\f0 v\\cell}{\\trowd " + mark
                + "\\clvertalc \\cellx980 \\clvertalc \\cellx2000 \\row}");
}

TEST(RtfRow, OneMissingColumnWithoutACellAboveLeavesNoDanglingMerge)
{
    MarkupRowFixture f(rtRTF, {1000, 1000, 1000});
    // Column 1 has no cell. RTF starts a cell where the previous one ends, so "c" simply reaches
    // from 1000 to 3000 and no merge mark is needed.
    f.Add(0, 0, 0, 0, chtOneLevel, "a");
    f.Add(2, 2, 0, 0, chtOneLevel, "c");
    EXPECT_EQ(f.Row->GetRow(),
        "{\\qc\\f0 a\\cell}{\\qc\\f0 c\\cell}"
        "{\\trowd \\clvertalc \\cellx1000 \\clvertalc \\cellx3000 \\row}");
}

TEST(RtfCellDef, PropertiesIntoTextAndDefinition)
{
    TRepColors colors;
    TFixedTextMeasurer measurer;
    TTextSizes fonts(&measurer);
    // Font numbers follow the order of adding, so Courier New is \f1.
    fonts.FindOrAddName("Arial");
    fonts.FindOrAddName("Courier New");
    TCellProp p;
    p.HAlign = haLeft;
    p.VAlign = vaTop;
    p.Rotation = 90;
    p.StyleSet = true;
    p.FontStyle = 1 | 8;
    p.FontColor = 0x0000FF;
    p.FontName = "Courier New";
    p.FontSize = 20;
    p.BgColor = 0x00FF00;
    p.Borders.Widths.Left = 20;
    p.Borders.LineStyles[0] = lsSolid;
    AnsiString texts;
    AnsiString defs;
    // The text goes out as given, so the caller must have escaped it already. The font colour
    // enters the empty table first and becomes 0, the background becomes 1. Style 1 | 8 gives bold
    // and underline.
    RtfCellDef(texts, defs, 1440, "x\\{", p, &colors, &fonts);
    EXPECT_EQ(texts, "{\\ql\\b\\ul\\cf0\\f1\\fs20 x\\{\\cell}");
    EXPECT_EQ(defs, "\\cltxbtlr\\clvertalt\\clcbpat1\\clbrdrl\\brdrs\\brdrw20 \\cellx1440 ");

    // Unset colours (-1) and the default colour add nothing to the colour table.
    TCellProp plain;
    plain.HAlign = haRight;
    plain.VAlign = vaBottom;
    plain.Rotation = -90;
    plain.FontColor = kCellNoColor;
    plain.FontName = "Unknown";
    texts.clear();
    defs.clear();
    // An edge of 0 writes no \cellx, and a font name not in the list falls back to \f0.
    RtfCellDef(texts, defs, 0, "", plain, &colors, &fonts);
    EXPECT_EQ(texts, "{\\qr\\f0 \\cell}");
    EXPECT_EQ(defs, "\\cltxtbrl\\clvertalb ");
    EXPECT_EQ(colors.Count(), 2);
}

TEST(OdsRowStart, GroupsStylesAndHiddenRows)
{
    TRepStyles styles(rtFlatODS);
    TOdsRowState state;
    TRowProp prop;
    prop.OutlineLevel = 2;
    AnsiString line;
    // The state starts with no open group, so outline level 2 opens two groups; the call below,
    // with level 0, closes both before its row.
    OdsRowStart(line, prop, state, 0, &styles);
    EXPECT_EQ(line,
        "<table:table-row-group>\r\n<table:table-row-group>\r\n"
        "<table:table-row table:style-name=\"RD\">");
    prop.OutlineLevel = 0;
    prop.Hidden = true;
    // A pending page break picks the row style once and is then cleared, so the following rows do
    // not break again.
    state.PageBreakPending = true;
    line.clear();
    OdsRowStart(line, prop, state, 0, &styles);
    EXPECT_EQ(line,
        "</table:table-row-group>\r\n</table:table-row-group>\r\n"
        "<table:table-row table:visibility=\"collapse\" table:style-name=\"rowPageBreak\">");
    EXPECT_FALSE(state.PageBreakPending);
    EXPECT_EQ(state.GroupLevel, 0);
    EXPECT_EQ(CloseOdsRowGroups(0), "");

    // Heights by sheet row: row 3 (two written before, r = 0) has 5.5 mm; the style goes in once.
    std::vector<int> asked;
    // The sheet row asked for is LineCount + r + 1, so r = 0 and 1 ask for 3 and 4. A negative
    // height means the standard style RD.
    state.LineCount = 2;
    state.RowHeight = [&asked](int sheetRow) {
        asked.push_back(sheetRow);
        return sheetRow == 3 ? 5.5 : -1.0;
    };
    prop.Hidden = false;
    for (int r = 0; r < 2; ++r) {
        line.clear();
        OdsRowStart(line, prop, state, r, &styles);
        EXPECT_EQ(line,
            r == 0 ? "<table:table-row table:style-name=\"RD_h5_5\">"
                   : "<table:table-row table:style-name=\"RD\">");
    }
    line.clear();
    // Asks for row 3 a second time: the height is looked up again, but its style is already listed
    // and the count stays at 1.
    OdsRowStart(line, prop, state, 0, &styles);
    EXPECT_EQ(asked, (std::vector<int> {3, 4, 3}));
    ASSERT_EQ(styles.Count(), 1);
    AnsiString style;
    OdsRowStyle(style, "RD_h5_5", false, 5.5);
    EXPECT_EQ(styles.GetStyle(0).Text, style);
}

TEST(OdsHeaderRows, ByRowNumberAndBySection)
{
    // Rows 2 to 3 of the sheet by number: three rows written after one.
    TOdsRowState state;
    // One row is already written, so r = 0, 1 and 2 are sheet rows 2, 3 and 4: the first opens the
    // header, the second closes it and the third is outside.
    state.LineCount = 1;
    state.ThroughFirstRow = 2;
    state.ThroughLastRow = 3;
    std::vector<std::string> lines;
    for (int r = 0; r < 3; ++r) {
        AnsiString line = "R";
        line += std::to_string(r);
        CheckOdsHeaderRows(line, state, r);
        lines.push_back(line);
    }
    EXPECT_EQ(lines,
        (std::vector<std::string> {
            "<table:table-header-rows>R0", "R1</table:table-header-rows>", "R2"}));
    // The bounds are cleared after closing, so a later row cannot open the header again.
    EXPECT_EQ(state.ThroughFirstRow, 0);
    EXPECT_EQ(state.ThroughLastRow, 0);

    // By section: the head of level 1 (layer 2) opens, the same section ends them after its
    // virtual row; another section does not.
    TOdsRowState bySection;
    bySection.ThroughFirstLayer = bySection.ThroughLastLayer = 2;
    bySection.ThroughFirstLevel = bySection.ThroughLastLevel = 1;
    bySection.CurrentLayer = 2;
    // The layer matches but the level does not, so neither call may touch the text.
    bySection.CurrentLevel = 0;
    AnsiString text = "x";
    CheckOdsHeaderRows(text, bySection, 0);
    EndOdsHeaderRows(text, bySection);
    EXPECT_EQ(text, "x");
    bySection.CurrentLevel = 1;
    CheckOdsHeaderRows(text, bySection, 0);
    EndOdsHeaderRows(text, bySection);
    EXPECT_EQ(text, "<table:table-header-rows>x</table:table-header-rows>");
    // The first end marked the section as done, so a repeated call must not write a second closing
    // tag.
    EndOdsHeaderRows(text, bySection);
    EXPECT_EQ(text, "<table:table-header-rows>x</table:table-header-rows>");
    EXPECT_EQ(bySection.ThroughLastLayer, TOdsRowState::kThroughDone);
}
