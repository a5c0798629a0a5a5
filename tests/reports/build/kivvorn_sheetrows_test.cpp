#include "markuprowfixture.h"
#include "reports/build/kivvorn_cellformats.h"
#include "reports/build/kivvorn_docheads.h"
#include "reports/build/kivvorn_virrow.h"
#include "reports/output/kivvorncells.h"
#include "reports/output/kivvornrepclasses.h"
#include "reports/readers/readerrun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace vornsheetrowstest {

// A spreadsheet row over a page of equal columns.
struct SheetRowFixture : kivtest::MarkupRowFixture
{
    SheetRowFixture(int reportType, int columns)
        : MarkupRowFixture(reportType, std::vector<int>(std::size_t(columns), 1440))
    { }

    TVirCell *Add(int firstCol, int lastCol, int firstLevel, int lastLevel, TCellHeightType kind,
        const AnsiString &text, const TCellProp &prop)
    {
        return MarkupRowFixture::Add(
            firstCol, lastCol, firstLevel, lastLevel, kind, text, 0, 0, prop);
    }
};

TCellProp boxed()
{
    TCellProp p;
    p.Borders.Widths = {10, 10, 10, 10};
    p.Borders.LineStyles = {lsSolid, lsSolid, lsSolid, lsSolid};
    return p;
}

TCellProp without(TCellProp p, std::initializer_list<int> sides)
{
    for (const int side : sides) {
        p.Borders.Widths.Side(side) = 0;
        p.Borders.LineStyles[std::size_t(side)] = lsNone;
    }
    return p;
}

} // namespace vornsheetrowstest

using namespace vornsheetrowstest;

// A text with two "<BR>" becomes three sheet rows: the pieces lose the borders between them and
// the cell beside them spans the three rows. A sheet row of one cell closes it (left open, an
// office suite read the next row into it).
TEST(SpreadsheetRows, ASplitTextTakesOneSheetRowPerPiece)
{
    SheetRowFixture f(rtHExcel, 2);
    TCellProp split = boxed();
    split.SplitType = cstBreak;
    f.Add(0, 0, 0, 0, chtToEnd, "a<BR>b<BR>c", split);
    f.Add(1, 1, 0, 0, chtToEnd, "x", boxed());
    const AnsiString row = f.Row->GetRow();
    EXPECT_EQ(f.Row->LastSheetRow, 2);

    TRepStyles styles(rtHExcel);
    AnsiString expected = "<tr>";
    ExcelHtmlCell(expected, "a", "", without(split, {3}), styles);
    ExcelHtmlCell(expected, "x", "RowSpan=3", boxed(), styles);
    expected += "<tr>";
    ExcelHtmlCell(expected, "b", "", without(split, {1, 3}), styles);
    expected += "</td><tr>";
    ExcelHtmlCell(expected, "c", "", without(split, {1}), styles);
    expected += "</td>";
    EXPECT_EQ(row, expected);
}

TEST(SpreadsheetRows, CellsOverColumnsSpillOrCentreAcross)
{
    const struct
    {
        THAlign align;
        TWrap wrap;
        const char *format;
        const char *formula;
        const char *cells; // the cells after "<tr>", written on a fresh style list; one cell alone
                           // is closed
    } cases[] = {
        {haLeft, wNoWrap, "", "",
            "<td class=r0 ColSpan=2 style=\"mso-ignore:colspan;white-space:nowrap\" >t</td>"},
        {haNoSet, wNoSet, "", "=A1",
            "<td class=r0 ColSpan=2 style=\"mso-ignore:colspan;white-space:nowrap\" "
            "x:fmla=\"=A1\">t</td>"},
        {haLeft, wWrap, "", "", "<td class=r0 ColSpan=2>t</td>"},
        {haCenter, wWrap, "", "",
            "<td class=r0 ColSpan=2 style=\"mso-ignore:colspan;text-align:center-across\" "
            ">t</td>"},
        {haRight, wWrap, "\\@", "", "<td class=r0 ColSpan=2>t</td>"},
        {haRight, wNoWrap, "", "=IF(A1,\"y\")",
            "<td class=r0 ColSpan=2 x:fmla=\"=IF(A1,&quot;y&quot;)\">t</td>"},
        // Spill cells: an empty cell keeping the left border, the text keeping the right one.
        {haRight, wNoWrap, "\\@", "", "<td class=r0><td class=r1>t"},
    };
    for (const auto &c : cases) {
        SheetRowFixture f(rtHExcel, 2);
        TCellProp p = boxed();
        p.HAlign = c.align;
        p.Wrap = c.wrap;
        p.NumberFormat = c.format;
        p.FormulaText = c.formula;
        f.Add(0, 1, 0, 0, chtToEnd, "t", p);
        EXPECT_EQ(f.Row->GetRow(), std::string("<tr>") + c.cells) << c.align << " " << c.format;
        if (std::string(c.cells).find("r1") != std::string::npos) {
            ASSERT_EQ(f.Styles.Count(), 2);
            EXPECT_EQ(f.Styles.GetStyle(0).CellProp.Borders.Widths, without(p, {2}).Borders.Widths);
            EXPECT_EQ(f.Styles.GetStyle(1).CellProp.Borders.Widths, without(p, {0}).Borders.Widths);
        }
    }
}

TEST(SpreadsheetRows, ARowWithoutVisibleCellsWritesNothing)
{
    for (const int type : {rtHExcel, rtFlatODS}) {
        SheetRowFixture f(type, 1);
        f.Add(0, 0, 0, 0, chtToEnd, "hidden", TCellProp {})->Visible = false;
        EXPECT_EQ(f.Row->GetRow(), "") << type;
        EXPECT_EQ(f.Row->LastSheetRow, -1) << type;
    }
    // Flat ODS still ends the print-title rows when their last section is the current one.
    SheetRowFixture f(rtFlatODS, 1);
    TOdsRowState state;
    state.ThroughLastLayer = 2;
    state.CurrentLayer = 2;
    EXPECT_EQ(f.Row->OdsRow(&state), "</table:table-header-rows>");
}

// Two sub-row levels on three columns: a cell on the left over both levels, a head over two
// columns and two cells below it. The second sheet row covers the left column.
TEST(SpreadsheetRows, FlatOdsRowsCoverTheColumnsOfCellsAbove)
{
    SheetRowFixture f(rtFlatODS, 3);
    f.Row->SingleLevel = false;
    f.Row->MaxLevel = 1;
    f.Row->RowProp.OutlineLevel = 1;
    f.Add(0, 0, 0, 1, chtToEnd, "left", TCellProp {});
    f.Add(1, 2, 0, 0, chtFix, "head", TCellProp {});
    f.Add(1, 1, 1, 1, chtFix, "b1 & <c>", TCellProp {});
    f.Add(2, 2, 1, 1, chtFix, "b2", TCellProp {});
    TOdsRowState state;
    const AnsiString row = f.Row->OdsRow(&state);

    TRepStyles styles(rtFlatODS);
    TOdsRowState expectedState;
    TRowProp prop;
    prop.OutlineLevel = 1;
    AnsiString expected;
    OdsRowStart(expected, prop, expectedState, 0, &styles);
    OdsCell(expected, "left", "table:number-rows-spanned=\"2\"", 0, TCellProp {}, styles, 0, true,
        false);
    OdsCell(expected, "head", "table:number-columns-spanned=\"2\"", 1, TCellProp {}, styles, 0,
        true, false);
    expected += "</table:table-row>";
    OdsRowStart(expected, prop, expectedState, 1, &styles);
    OdsCell(expected, "b1 & <c>", "", 0, TCellProp {}, styles, 1, true, false);
    OdsCell(expected, "b2", "", 0, TCellProp {}, styles, 0, true, false);
    expected += "</table:table-row>";
    EXPECT_EQ(row, expected);
    EXPECT_EQ(state.GroupLevel, 1);
    EXPECT_EQ(f.Row->LastSheetRow, 1);
}

// Pieces of a split cell in the middle of a taller cell: the text sits where its vertical
// alignment puts it, the other sheet rows get no part of it.
TEST(SpreadsheetRows, PiecesSitByTheirVerticalAlignment)
{
    const struct
    {
        TVAlign align;
        int offset;
    } cases[] = {{vaTop, 0}, {vaMiddle, 1}, {vaBottom, 2}, {vaNoSet, 2}};
    for (const auto &c : cases) {
        SheetRowFixture f(rtHExcel, 2);
        TCellProp tall;
        tall.SplitType = cstBreak;
        f.Add(0, 0, 0, 0, chtToEnd, "1<BR>2<BR>3<BR>4<BR>5", tall);
        TCellProp shortProp;
        shortProp.SplitType = cstBreak;
        shortProp.VAlign = c.align;
        TVirCell *cell = f.Add(1, 1, 0, 0, chtToEnd, "p<BR>q<BR>r", shortProp);
        const AnsiString row = f.Row->GetRow();
        EXPECT_EQ(f.Row->LastSheetRow, 4);
        EXPECT_EQ(cell->TextOffset, c.offset) << c.align;
        // Five sheet rows; the short cell's first part carries the rows above its text.
        std::size_t rows = 0;
        for (std::size_t at = row.find("<tr>"); at != AnsiString::npos;
             at = row.find("<tr>", at + 1))
            ++rows;
        EXPECT_EQ(rows, 5u);
        for (const char *piece : {">p", ">q", ">r"})
            EXPECT_NE(row.find(piece), AnsiString::npos) << c.align << piece;
        if (c.offset > 0) {
            std::string span("RowSpan=");
            span += std::to_string(c.offset + 1);
            EXPECT_NE(row.find(span), AnsiString::npos) << c.align;
        }
    }
}

// An Excel-HTML document whose rows come from the spreadsheet writer: a spreadsheet reader finds
// each cell's number format and wrap in its class, the formula on the cell, and the pieces of a
// split text in rows of their own beside a cell spanning them.
TEST(ReaderSpreadsheetRows, ExcelHtmlCellsCarryFormatsAndFormulas)
{
    TRepStyles textStyles(rtFlatODS, true);
    const auto format = [&textStyles](TFieldType type, const char *key) {
        return ResolveCellFormat(rtHExcel, textStyles, type, 4, [key](int skip, AnsiString &value) {
            value = key ? key : "";
            return key && skip == 0;
        });
    };
    SheetRowFixture f(rtHExcel, 3);
    TCellProp text = boxed();
    text.Wrap = wWrap;
    text.NumberFormat = format(ftString, nullptr);
    TCellProp money = boxed();
    money.Wrap = wNoWrap;
    money.NumberFormat = format(ftFloat, "EXCEL:#,##0.00");
    TCellProp sum = money;
    sum.FormulaText = "=SUM(B1:B2)";
    TCellProp split = text;
    split.SplitType = cstBreak;
    f.Add(0, 0, 0, 0, chtToEnd, toAnsi(u"Север & <Юг>"), split);
    f.Add(1, 1, 0, 0, chtToEnd, "1234.5", money);
    f.Add(2, 2, 0, 0, chtToEnd, "1234.5", sum);
    // The writer reads texts escaped before, as the page output hands them over.
    EscapeHtml(*f.Texts[0], "<BR>", false);
    *f.Texts[0] += "<BR>2";
    AnsiString document;
    const AnsiString rows = f.Row->GetRow();
    std::vector<AnsiString> head;
    ExcelDocumentHead(
        head, TDocHeadSettings {}, TExcelHeadSettings {}, f.Styles, TPaperListProp {});
    for (const AnsiString &line : head)
        document += line + "\r\n";
    document += "<table>\r\n" + rows + "\r\n</table>\r\n" + DocumentTail(rtHExcel);

    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("sheet.htm"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document.data(), qint64(document.size()));
    file.close();
    const auto read = kivtest::RunReader(
        KIV_REPORT_READERS, "excel_cells.py", name, {QStringLiteral("cp1251")});
    ASSERT_EQ(read.exitCode, 0) << read.output.toStdString();
    const QStringList expected {u"cell Север & <Юг>: format=\"\\@\" wrap=normal fmla=- rows=1"_qs,
        u"cell 1234.5: format=\"\\#\\,\\#\\#0\\.00\" wrap=nowrap fmla=- rows=2"_qs,
        u"cell 1234.5: format=\"\\#\\,\\#\\#0\\.00\" wrap=nowrap fmla==SUM(B1:B2) rows=2"_qs,
        u"cell 2: format=\"\\@\" wrap=normal fmla=- rows=1"_qs};
    EXPECT_EQ(QString::fromUtf8(read.output).split(u'\n', Qt::SkipEmptyParts), expected)
        << read.output.toStdString();
}
