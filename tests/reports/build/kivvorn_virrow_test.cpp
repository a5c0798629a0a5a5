/*
 * Checks how a report row lays its cells out as text: widths, alignment, wrapping, levels, spans,
 * separators and ruled lines. A row is built over a column mask, cells are added with references
 * to their text and properties, Prepare is called once, and each GetRow then writes the row from
 * the values of that moment. Tests therefore change texts or flags between two GetRow calls and
 * compare the results. Rows of other report types take their writer from SetRowWriter, whose
 * setting outlasts a single test.
 */
#include "reports/build/kivvorn_virrow.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kiv;

namespace vornvirrowtest {

// A text row over a page of the given column widths; cells added by AddText.
struct TextRowFixture
{
    explicit TextRowFixture(const std::vector<int> &widths, const AnsiString &top = {},
        const AnsiString &bottom = {}, bool columnLayout = true)
    {
        // The mask is filled before the row receives its address. Mask is also declared ahead of
        // Row, so it is destroyed after it.
        for (int w : widths)
            Mask.AddCol(w, true, 0);
        Row = std::make_unique<TVirRow>(
            rtText, nullptr, &Mask, top, bottom, columnLayout, nullptr, nullptr);
    }

    // Designated initialisers must follow the order of declaration, so moving a member here can
    // break the calls below. A -1 switches a line limit or a threshold off.
    struct CellArgs
    {
        int FirstCol = 0, LastCol = 0, FirstLevel = 0, LastLevel = 0;
        TCellHeightType Kind = chtToEnd;
        AnsiString Left = {}, Right = {}, Bottom = {}, Top = {};
        int MaxLines = -1;
        int HorSep = -1;
        AnsiString AltLeft = {}, AltRight = {};
        int VerSep = -1;
        AnsiString VerTop = {}, VerBottom = {};
        int RowSpan = 0;
    };

    // The index picks both the text and the properties, so Texts[i] and Storage[i] always belong
    // to the same cell. The result is null if AddCell refuses the columns.
    TVirCell *Add(const CellArgs &a, std::size_t textIndex)
    {
        // The separators take their length out of the column: width 6 with one character on each
        // side leaves 4 for the text.
        const int inLeft = int(a.Left.size());
        const int inRight = int(a.Right.size());
        // A cell without a row span passes -1 and 0, a spanning one 0 and its number of rows.
        TVirCell *cell = Row->AddCell(a.FirstCol, a.LastCol, a.FirstLevel, a.LastLevel,
            a.RowSpan ? 0 : -1, a.RowSpan, a.Kind, nullptr, &Props[textIndex], false,
            TTextRef {&Texts[textIndex], nullptr}, inLeft, inRight, a.Left, a.Right, a.Top,
            a.Bottom, a.MaxLines, a.HorSep, a.AltLeft, a.AltRight, a.VerSep, a.VerTop, a.VerBottom);
        return cell;
    }

    TMaskSubCols Mask;
    std::unique_ptr<TVirRow> Row;
    std::vector<AnsiString> Texts = std::vector<AnsiString>(8);
    std::vector<TCellProp> Storage = std::vector<TCellProp>(8);
    // The initialiser reads Storage, which must therefore be declared first. The extra level of
    // pointers matches AddCell, which takes the address of a property pointer.
    std::vector<TCellProp *> Props = [this] {
        std::vector<TCellProp *> p;
        for (auto &s : Storage)
            p.push_back(&s);
        return p;
    }();
};

// Splits at CR LF and keeps empty pieces: an empty text gives one empty line, and a trailing line
// end would show up as an extra empty line at the end.
std::vector<std::string> splitLines(const AnsiString &text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find("\r\n", from);
        lines.push_back(text.substr(from, at == AnsiString::npos ? AnsiString::npos : at - from));
        if (at == AnsiString::npos)
            return lines;
        from = at + 2;
    }
}

TEST(VornVirRow, MaskColumnsSumAndMerge)
{
    TMaskSubCols grid;
    grid.AddCol(10, true, 0);
    grid.AddCol(-1, false, 2);
    grid.AddCol(7, true, 1);
    // 10 - 1 + 7 = 16.
    EXPECT_EQ(grid.TotalWidth(), 16); // hidden and unset entries count too
    EXPECT_FALSE(grid.GetItem(1).Visible);
    EXPECT_EQ(grid.GetItem(1).Level, 2);

    TMaskSubCols given;
    given.AddCol(4, true, 0).WidthSet = true;
    given.AddCol(99, true, 0); // not set: kept out
    given.AddCol(-5, true, 0).WidthSet = true; // negative: kept out
    given.AddCol(3, true, 0).WidthSet = true; // beyond the grid: appended
    given.AddCol(8, true, 0);

    // Merged into a copy, because grid is needed unchanged for the second merge below.
    TMaskSubCols taken = grid;
    taken.MergeFrom(given, true);
    // Stops the test here if the count is wrong, as the loop reads items 0 to 4.
    ASSERT_EQ(taken.Count(), 5);
    const std::vector<int> expected {4, -1, 7, 3, 8};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(taken.GetItem(i).Width, expected[std::size_t(i)]) << i;
    // Appended columns keep their own flag: 3 came with a set width, 8 without one, and both were
    // added.
    EXPECT_TRUE(taken.GetItem(0).WidthSet);
    EXPECT_FALSE(taken.GetItem(1).WidthSet);
    EXPECT_TRUE(taken.GetItem(3).WidthSet);
    EXPECT_FALSE(taken.GetItem(4).WidthSet);

    TMaskSubCols kept = grid;
    // With false the widths already in the grid stay, even where the other side has one set, but
    // the columns beyond it are still appended.
    kept.MergeFrom(given, false);
    EXPECT_EQ(kept.GetItem(0).Width, 10);
    EXPECT_EQ(kept.Count(), 5);
}

TEST(VornVirRow, RowLinesOfPatterns)
{
    struct Case
    {
        const char *Name;
        AnsiString Pattern;
        bool SecondCell;
        AnsiString Expected;
    };
    // The first character chooses the kind of line and the rest is the fill, repeated to the
    // width. In "|=" the columns of 5 and 6 lose two separators each, leaving fills of 3 and 4.
    // Without a second cell, its 6 places are filled straight through.
    const std::vector<Case> cases {
        {"empty pattern", "", true, ""},
        {"a horizontal line", "--", true, "----------"},
        {"the fill repeated", "-=.", true, "=.=.=.=.=."},
        {"bars kept, inner widths filled", "|=", true, "|===||====|"},
        {"one cell, then filled to the page", "|=", false, "|===|======"},
        {"a bar alone fills with blanks", "|", true, "|   ||    |"},
        {"a minus alone fills with blanks", "-", true, "          "},
    };
    for (const Case &c : cases) {
        // Bar patterns over columns of widths 5 and 6, the others over a page of width 10.
        const bool bars = !c.Pattern.empty() && c.Pattern[0] == '|';
        TMaskSubCols mask;
        mask.AddCol(5, true, 0);
        mask.AddCol(bars ? 6 : 5, true, 0);
        TVirRow row(rtText, nullptr, &mask, {}, {}, true, nullptr, nullptr);
        AnsiString text;
        row.AddCell(0, 0, 0, 0, -1, 0, chtToEnd, nullptr, nullptr, false, {&text, nullptr}, 1, 1,
            "|", "|", {}, {}, -1, -1, {}, {}, -1, {}, {});
        if (c.SecondCell)
            row.AddCell(1, 1, 0, 0, -1, 0, chtToEnd, nullptr, nullptr, false, {&text, nullptr}, 1,
                1, "|", "|", {}, {}, -1, -1, {}, {}, -1, {}, {});
        // No Prepare is needed: the line depends on the pattern, the columns and the separators,
        // not on any text.
        EXPECT_EQ(row.BuildRowLine(c.Pattern), c.Expected) << c.Name;
    }
}

TEST(VornVirRow, CellLinesOfPatterns)
{
    TextRowFixture f({6});
    // A single minus draws dashes here, whereas as a row pattern it gives blanks.
    TVirCell *dashes = f.Add({.Left = "|", .Right = "|", .Bottom = "-"}, 0);
    // The bar stands for the cell's own separators, hence the brackets, and the 4 places between
    // them take the fill, or blanks if there is none.
    TVirCell *barred = f.Add({.Left = "[", .Right = "]", .Bottom = "|"}, 1);
    TVirCell *filled = f.Add({.Left = "[", .Right = "]", .Bottom = "|=-"}, 2);
    EXPECT_EQ(dashes->BottomLine, "------"); // the width with the separators
    EXPECT_EQ(barred->BottomLine, "[    ]");
    EXPECT_EQ(filled->BottomLine, "[=-=-]");
    EXPECT_TRUE(dashes->HasBottomLine);
    EXPECT_FALSE(dashes->HasTopLine);
    // 6 less one separator on each side.
    EXPECT_EQ(dashes->Width, 4);
}

TEST(VornVirRow, OneLevelRowFitsTextsByAlignment)
{
    TextRowFixture f({6, 6, 6, 4});
    f.Texts = {"ab", "cd", "ef", "longer", "", "", "", ""};
    f.Storage[1].HAlign = haCenter;
    f.Storage[2].HAlign = haRight;
    f.Storage[3].Wrap = wNoWrap;
    // The right separator is empty, so the first three cells have 5 places each. Centring "cd"
    // leaves 3 blanks, 1 before it and 2 after.
    f.Add({.FirstCol = 0, .LastCol = 0, .Left = "|", .Right = ""}, 0);
    f.Add({.FirstCol = 1, .LastCol = 1, .Left = "|", .Right = ""}, 1);
    f.Add({.FirstCol = 2, .LastCol = 2, .Left = "|", .Right = ""}, 2);
    f.Add({.FirstCol = 3, .LastCol = 3, .Left = "|", .Right = "|", .MaxLines = 1}, 3);
    f.Row->Prepare();
    // The fourth cell (inner width 2) is cut to MAXLINES 1.
    EXPECT_EQ(f.Row->GetRow(), "|ab   | cd  |   ef|lo|"); // the smaller half of the blanks left
}

TEST(VornVirRow, LongTextsWrapIntoMoreLinesAndEmptyTextIsOneLine)
{
    TextRowFixture f({5, 5});
    // The first cell has 3 places, so "three" does not fit on a line and is broken into "thr" and
    // "ee". The empty neighbour is padded to all four lines.
    f.Texts = {"one two three", "", "", "", "", "", "", ""};
    f.Storage[0].Wrap = wWrap;
    f.Add({.FirstCol = 0, .LastCol = 0, .Left = "|", .Right = "|"}, 0);
    f.Add({.FirstCol = 1, .LastCol = 1, .Left = "", .Right = "|"}, 1);
    f.Row->Prepare();
    const AnsiString row = f.Row->GetRow();
    EXPECT_EQ(splitLines(row),
        (std::vector<std::string> {"|one|    |", "|two|    |", "|thr|    |", "|ee |    |"}));
    EXPECT_NE(row.substr(row.size() - 1), "\n"); // no line end after the last line

    TextRowFixture empty({4});
    empty.Add({.Left = "<", .Right = ">"}, 0);
    empty.Row->Prepare();
    EXPECT_EQ(empty.Row->GetRow(), "<  >");
}

TEST(VornVirRow, MaxLinesCapsAMillionCharacterText)
{
    TextRowFixture f({10});
    // At width 10 this would make 100000 lines without the limit.
    f.Texts[0] = AnsiString(1000000, 'x');
    f.Add({.Left = "", .Right = "", .MaxLines = 3}, 0);
    f.Row->Prepare();
    EXPECT_EQ(splitLines(f.Row->GetRow()),
        (std::vector<std::string> {"xxxxxxxxxx", "xxxxxxxxxx", "xxxxxxxxxx"}));
}

TEST(VornVirRow, VerticalOffsets)
{
    struct Case
    {
        const char *Name;
        TVAlign Align;
        bool Lines; // the cell has its own top and bottom line
        int Height;
        int Offset;
    };
    // Offsets count from the top of the row for a text of one line. Middle of 4 is (4 - 1) / 2 =
    // 1. With both lines, 3 of the 5 remain, (3 - 1) / 2 = 1, plus 1 for the top line gives 2.
    // Bottom with a bottom line is 5 - 1 - 1 = 3.
    const std::vector<Case> cases {
        {"middle of 4, no lines", vaMiddle, false, 4, 1},
        {"middle of 5 with top and bottom lines", vaMiddle, true, 5, 2},
        {"bottom of 4", vaBottom, false, 4, 3},
        {"bottom of 5 with a bottom line", vaBottom, true, 5, 3},
        {"top", vaTop, false, 4, 0},
        {"unset", vaNoSet, true, 5, 0},
    };
    for (const Case &c : cases) {
        TextRowFixture f({3, 3});
        f.Texts[0].assign(1, 'a'); // a literal: GCC 12 -O3 misreads its length
        f.Storage[0].VAlign = c.Align;
        f.Add(
            {.FirstCol = 0, .LastCol = 0, .Bottom = c.Lines ? "-" : "", .Top = c.Lines ? "=" : ""},
            0);
        // The tall neighbour gives the row its height.
        f.Add({.FirstCol = 1, .LastCol = 1}, 1);
        // Set after the cell was added but before Prepare, which is early enough because the cell
        // only refers to the text. Its line count becomes the height of the row.
        f.Texts[1] = c.Height == 4 ? "1\r\n2\r\n3\r\n4" : "1\r\n2\r\n3\r\n4\r\n5";
        f.Row->Prepare();
        const AnsiString text = f.Row->GetRow();
        EXPECT_EQ(f.Row->GetItem(0).Height, c.Height) << c.Name;
        EXPECT_EQ(f.Row->GetItem(0).TextOffset, c.Offset) << c.Name;
        EXPECT_EQ(splitLines(text).at(std::size_t(c.Offset)).substr(0, 3), "a  ") << c.Name;
    }
}

TEST(VornVirRow, FixedCellSpreadsItsSurplusOverItsLevels)
{
    // A joint head of five lines over two one-line levels: the levels become 2 and 3 lines.
    TextRowFixture f({4, 4});
    f.Texts = {"1\r\n2\r\n3\r\n4\r\n5", "a", "b", "", "", "", "", ""};
    f.Add({.FirstCol = 0, .LastCol = 0, .FirstLevel = 0, .LastLevel = 1, .Kind = chtFix}, 0);
    f.Add({.FirstCol = 1, .LastCol = 1, .FirstLevel = 0, .LastLevel = 0, .Kind = chtOneLevel}, 1);
    f.Add({.FirstCol = 1, .LastCol = 1, .FirstLevel = 1, .LastLevel = 1, .Kind = chtOneLevel}, 2);
    f.Row->Prepare();
    const AnsiString text = f.Row->GetRow();
    EXPECT_EQ(f.Row->LevelHeights, (std::vector<int> {2, 3}));
    EXPECT_EQ(f.Row->GetItem(2).Top, 2);
    EXPECT_EQ(f.Row->GetItem(2).Height, 3);
    EXPECT_EQ(splitLines(text),
        (std::vector<std::string> {"1   a   ", "2       ", "3   b   ", "4       ", "5       "}));
}

TEST(VornVirRow, UncoveredColumnStopsTheLowerLevelsLines)
{
    // Level 0 covers both columns; level 1 only the second: the lower lines stop at column 0.
    TextRowFixture f({3, 3});
    f.Texts = {"top", "low", "", "", "", "", "", ""};
    f.Add({.FirstCol = 0, .LastCol = 1, .FirstLevel = 0, .LastLevel = 0, .Kind = chtOneLevel}, 0);
    f.Add({.FirstCol = 1, .LastCol = 1, .FirstLevel = 1, .LastLevel = 1, .Kind = chtToEnd}, 1);
    f.Row->Prepare();
    EXPECT_FALSE(f.Row->SingleLevel);
    // The lower level still takes up its line, which stays empty; "low" is not written at all.
    EXPECT_EQ(splitLines(f.Row->GetRow()), (std::vector<std::string> {"top   ", ""}));

    // Covered: the lower line is written.
    TextRowFixture g({3, 3});
    g.Texts = {"top", "a", "b", "", "", "", "", ""};
    g.Add({.FirstCol = 0, .LastCol = 1, .FirstLevel = 0, .LastLevel = 0, .Kind = chtOneLevel}, 0);
    g.Add({.FirstCol = 0, .LastCol = 0, .FirstLevel = 1, .LastLevel = 1, .Kind = chtToEnd}, 1);
    g.Add({.FirstCol = 1, .LastCol = 1, .FirstLevel = 1, .LastLevel = 1, .Kind = chtToEnd}, 2);
    g.Row->Prepare();
    EXPECT_EQ(splitLines(g.Row->GetRow()), (std::vector<std::string> {"top   ", "a  b  "}));
}

TEST(VornVirRow, RowSpanCarriesItsTextIntoTheLastRow)
{
    TextRowFixture f({3, 3});
    f.Texts = {"1\r\n2\r\n3\r\n4\r\n5", "a", "", "", "", "", "", ""};
    // The span does not stretch the first row: that row is as high as "a", takes one line of the
    // span and leaves four in Lines.
    TVirCell *span = f.Add({.FirstCol = 0, .LastCol = 0, .RowSpan = 2}, 0);
    f.Add({.FirstCol = 1, .LastCol = 1}, 1);
    f.Row->Prepare();
    EXPECT_EQ(splitLines(f.Row->GetRow()), (std::vector<std::string> {"1  a  "}));
    EXPECT_EQ(span->RowSpanDone, 1);
    EXPECT_EQ(span->Lines.size(), 4u);
    // Each GetRow counts as one more row of the span, so the order of these calls matters. The
    // second row is the last and must take all that is left, which makes it four lines high.
    f.Texts[1] = "b";
    EXPECT_EQ(splitLines(f.Row->GetRow()),
        (std::vector<std::string> {"2  b  ", "3     ", "4     ", "5     "}));
    EXPECT_EQ(span->RowSpanDone, 2);
    EXPECT_TRUE(span->Lines.empty());
}

TEST(VornVirRow, NoColumnLayoutJoinsRawValues)
{
    // Without column layout the width of 2 neither cuts nor pads the values. An empty value still
    // writes its separator, so fields keep their places.
    TextRowFixture f({2, 2, 2}, {}, {}, false);
    f.Texts = {"a rather long value", "", "x", "", "", "", "", ""};
    f.Add({.FirstCol = 0, .LastCol = 0, .Left = "", .Right = ";"}, 0);
    f.Add({.FirstCol = 1, .LastCol = 1, .Left = "", .Right = ";"}, 1);
    f.Add({.FirstCol = 2, .LastCol = 2, .Left = "", .Right = ""}, 2);
    f.Row->Prepare();
    EXPECT_EQ(f.Row->GetRow(), "a rather long value;;x");
    // A hidden cell disappears together with its separator, unlike an empty one.
    f.Row->GetItem(1).Visible = false;
    EXPECT_EQ(f.Row->GetRow(), "a rather long value;x");
}

TEST(VornVirRow, SeparatorThresholdsAndRowLines)
{
    // Both row patterns are given here but stay unused until PrintTopLine and PrintBottomLine are
    // set further down.
    TextRowFixture f({4, 4}, "|=", "--");
    f.Texts = {"ab\r\ncd", "x", "", "", "", "", "", ""};
    f.Add({.FirstCol = 0,
              .LastCol = 0,
              .Left = "|",
              .Right = "|",
              .HorSep = 1,
              .AltLeft = "!",
              .AltRight = "!",
              .VerSep = 1,
              .VerTop = "-~",
              .VerBottom = "-_"},
        0);
    f.Add({.FirstCol = 1, .LastCol = 1, .Left = "|", .Right = "|"}, 1);
    // Only the first cell has thresholds, yet its lines run across the whole row: 4 + 4 = 8
    // characters.
    f.Row->Prepare();
    EXPECT_TRUE(f.Row->HasSepThresholds);
    // Two lines > 1: the alternative separators and the VERSEP lines.
    EXPECT_EQ(splitLines(f.Row->GetRow()),
        (std::vector<std::string> {"~~~~~~~~", "!ab!|x |", "!cd!|  |", "________"}));
    // One line: the normal separators and no VERSEP line.
    f.Texts[0] = "ab";
    // The thresholds are judged anew at each writing, so a shorter text brings the normal
    // separators back without another Prepare.
    EXPECT_EQ(splitLines(f.Row->GetRow()), (std::vector<std::string> {"|ab||x |"}));
    // The row's own lines win over the VERSEP lines when asked for.
    f.Row->PrintTopLine = true;
    f.Row->PrintBottomLine = true;
    EXPECT_EQ(splitLines(f.Row->GetRow()),
        (std::vector<std::string> {"|==||==|", "|ab||x |", "--------"}));
}

TEST(VornVirRow, CellBottomLineClosesTheCell)
{
    TextRowFixture f({4, 4});
    // The neighbour makes the row three lines high. The first cell gives its last line to the
    // dashes, which also cover the places of its separators, and leaves two for the text.
    f.Texts = {"a", "1\r\n2\r\n3", "", "", "", "", "", ""};
    f.Add({.FirstCol = 0, .LastCol = 0, .Left = "|", .Right = "|", .Bottom = "-"}, 0);
    f.Add({.FirstCol = 1, .LastCol = 1, .Left = "|", .Right = "|"}, 1);
    f.Row->Prepare();
    EXPECT_EQ(splitLines(f.Row->GetRow()),
        (std::vector<std::string> {"|a ||1 |", "|  ||2 |", "----|3 |"}));
}

TEST(VornVirRow, WritersByReportType)
{
    TMaskSubCols mask;
    mask.AddCol(3, true, 0);
    // These types have no writer by default: the row can be built, but writing it throws.
    for (int type : {rtNone, rtExcel, rtVorn}) {
        TVirRow row(type, nullptr, &mask, {}, {}, true, nullptr, nullptr);
        EXPECT_FALSE(row.OnGetRow) << type;
        EXPECT_THROW(row.GetRow(), std::logic_error) << type;
    }
    TVirRow text(rtText, nullptr, &mask, {}, {}, true, nullptr, nullptr);
    EXPECT_TRUE(text.OnGetRow);
    EXPECT_FALSE(text.SubRowMasks);

    // Registered before the row is built, so that the row can pick the writer up.
    SetRowWriter(
        rtHTML, [](TVirRow &row) { return AnsiString("cells ") + std::to_string(row.Count()); });
    TVirRow html(rtHTML, nullptr, &mask, {}, {}, true, nullptr, nullptr);
    AnsiString t;
    html.AddCell(0, 0, 0, 0, -1, 0, chtToEnd, nullptr, nullptr, false, {&t, nullptr}, 0, 0, {}, {},
        {}, {}, -1, -1, {}, {}, -1, {}, {});
    EXPECT_EQ(html.GetRow(), "cells 1");
    // The registration is shared by the whole process, so it is emptied again to keep it out of
    // other tests.
    SetRowWriter(rtHTML, {});

    // This type keeps one mask for each level: one at the start, three once a chtFix cell reaches
    // down to level 2.
    TVirRow excel(rtHExcel, nullptr, &mask, {}, {}, true, nullptr, nullptr);
    ASSERT_TRUE(excel.SubRowMasks);
    EXPECT_EQ(excel.SubRowMasks->size(), 1u);
    excel.AddCell(0, 0, 0, 2, -1, 0, chtFix, nullptr, nullptr, false, {&t, nullptr}, 0, 0, {}, {},
        {}, {}, -1, -1, {}, {}, -1, {}, {});
    EXPECT_EQ(excel.MaxLevel, 2);
    EXPECT_EQ(excel.SubRowMasks->size(), 3u);
    excel.AddCell(0, 0, 1, 3, -1, 0, chtToEnd, nullptr, nullptr, false, {&t, nullptr}, 0, 0, {}, {},
        {}, {}, -1, -1, {}, {}, -1, {}, {});
    EXPECT_EQ(excel.MaxLevel, 2); // not chtFix: its first level counts
    // A negative first column is refused: the result is null and the count stays at 2.
    EXPECT_EQ(excel.AddCell(-1, 0, 0, 0, -1, 0, chtToEnd, nullptr, nullptr, false, {&t, nullptr}, 0,
                  0, {}, {}, {}, {}, -1, -1, {}, {}, -1, {}, {}),
        nullptr);
    EXPECT_EQ(excel.Count(), 2);
}

TEST(VornVirRow, CellsReadTextAndPropsAtWriting)
{
    TMaskSubCols mask;
    mask.AddCol(5, true, 0);
    TVirRow row(rtText, nullptr, &mask, {}, {}, true, nullptr, nullptr);
    AnsiString first = "one", second = "two";
    // The cell gets the address of this pointer, so turning it to another string changes the text
    // without touching the cell. The pointer current does the same for the properties.
    AnsiString *out = &first;
    TCellProp left, right;
    right.HAlign = haRight;
    TCellProp *current = &left;
    // Serves only as an address to find the cell by; its value is not used.
    int owner = 0;
    row.AddCell(0, 0, 0, 0, -1, 0, chtToEnd, &owner, &current, false, {nullptr, &out}, 0, 0, {}, {},
        {}, {}, -1, -1, {}, {}, -1, {}, {});
    row.Prepare();
    EXPECT_EQ(row.GetRow(), "one  ");
    out = &second;
    current = &right;
    EXPECT_EQ(row.GetRow(), "  two");
    ASSERT_EQ(row.FindCellByOwner(&owner), &row.GetItem(0));
    EXPECT_EQ(row.FindCellByOwner(&first), nullptr);
    row.GetItem(0).Visible = false;
    EXPECT_EQ(row.GetRow(), "");
    row.ShowAllCells();
    EXPECT_EQ(row.GetRow(), "  two");
    // An own copy keeps the properties the cell had.
    row.GetItem(0).MakeOwnProp().HAlign = haCenter;
    // The cell no longer follows this pointer; if it did, the text would be "two  ". Centred in 5
    // places, it has one blank on each side.
    current = &left;
    EXPECT_EQ(row.GetRow(), " two ");
}

} // namespace vornvirrowtest
