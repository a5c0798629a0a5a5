/*
 * Pins the exact text of the style blocks written for HTML and ODS reports, line ends included.
 * Styles are gathered in a TRepStyles, through FindCellStyle, FindOrAddCell and AddText or through
 * HtmlPageSetup, and WriteStyleSection then renders them for the report type it is given. Types 4
 * and 6 yield a style element, type 7 the ODS font faces, automatic styles and master styles. What
 * ODS needs beyond the styles comes from a TStyleSectionEnv, which partly points to lists the test
 * owns. OdsTableColumns and OdsColumnStyles are also checked on their own.
 */
#include "reports/build/kivvorn_stylesections.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace {

TMaskSubCols columns(const std::vector<TMaskSubCol> &items)
{
    TMaskSubCols cols;
    cols.Items = items;
    return cols;
}

// The flat ODS prefixes declared around a fragment, then read to its end.
bool odsWellFormed(const std::string &fragment)
{
    // The reader resolves namespaces by default, so an undeclared prefix would count as an error.
    // The root element also lets a fragment hold several elements side by side.
    const std::string doc = "<r xmlns:style=\"urn:s\" xmlns:fo=\"urn:f\" xmlns:svg=\"urn:v\" "
                            "xmlns:office=\"urn:o\" xmlns:table=\"urn:t\" xmlns:number=\"urn:n\">"
        + fragment + "</r>";
    QXmlStreamReader reader(QByteArray::fromStdString(doc));
    // The reader is also at its end after an error, so malformed input stops the loop and hasError
    // tells the two apart.
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// The 10.5pt is the 21 passed to HtmlPageSetup, counted in half points, and Arial is its last
// argument. A change to that call must be matched here.
const std::string kStyle0
    = ".style0{mso-number-format:General;text-align:general;vertical-align:top;"
      "white-space:nowrap;mso-rotate:0;mso-background-source:auto;mso-pattern:auto;"
      "color:windowtext;font-size:10.5pt;font-weight:400;font-style:normal;"
      "text-decoration:none;font-family:\"Arial\";mso-generic-font-family:auto;"
      "mso-font-charset:204;border:none;mso-protection:locked visible;mso-style-name:"
    + toAnsi(u"Обычный") + ";mso-style-id:0;}\r\n";
const std::string kTable = "table{mso-displayed-decimal-separator:\"\\,\";"
                           "mso-displayed-thousand-separator:\" \";}\r\n";

} // namespace

TEST(HtmlStyleSection, NoStyleNoSectionAndTheFixedStylesInOrder)
{
    TRepStyles styles(4);
    // The old content shows that a set without styles clears the output instead of leaving it
    // alone.
    AnsiString text = "stale";
    WriteStyleSection(styles, text, 4, {});
    EXPECT_EQ(text, "");

    struct Case
    {
        const char *what;
        // Given as left, top, right, bottom with 1440 to the inch, while CSS lists top, right,
        // bottom, left. So {1440, 720, 2880, 0} becomes 0.5in 2in 0in 1in. Zero is a real margin
        // and is written.
        TMargs margins;
        AnsiString header, footer;
        // -1 means not set and leaves the property out; 720 / 1440 gives 0.5in.
        int headerSpace, footerSpace;
        bool landscape;
        const char *page; // empty: no @page rule
    };
    const std::vector<Case> cases {
        {"all margins 0", {0, 0, 0, 0}, "", "", -1, -1, false, "margin:0in 0in 0in 0in;"},
        {"margins in inches, top right bottom left", {1440, 720, 2880, 0}, "", "", -1, -1, false,
            "margin:0.5in 2in 0in 1in;"},
        {"one negative margin drops the margins alone", {0, -1, 0, 0}, "H&P", "F", -1, 720, true,
            "mso-header-data:\"H&P\";mso-footer-data:\"F\";mso-footer-margin:0.5in;"
            "mso-page-orientation:landscape;"},
        {"header space alone", {-1, -1, -1, -1}, "", "", 360, -1, false,
            "mso-header-margin:0.25in;"},
        {"nothing set: no @page", {-1, -1, -1, -1}, "", "", -1, -1, false, ""},
    };
    for (const Case &c : cases) {
        // A fresh set for each case keeps one page setup out of the next. The output string can be
        // shared, since WriteStyleSection replaces what it holds.
        TRepStyles fixed(4);
        TPaperListProp setup;
        setup.Margins = c.margins;
        setup.HeaderText = c.header;
        setup.FooterText = c.footer;
        setup.HeaderSpace = c.headerSpace;
        setup.FooterSpace = c.footerSpace;
        setup.Landscape = c.landscape;
        HtmlPageSetup(fixed, setup, 21, "Arial");
        WriteStyleSection(fixed, text, 6, {});
        const std::string page = *c.page ? "@page{" + std::string(c.page) + "}\r\n" : "";
        EXPECT_EQ(text, "<style><!--" + kTable + page + kStyle0 + "--></style>") << c.what;
    }
}

TEST(HtmlStyleSection, CellStylesBeforeTheFixedOnes)
{
    TRepStyles styles(4);
    TCellProp p;
    // Widths count twentieths of a point, so 20 is written as 1PT. Colours keep red in the low
    // byte, so 0x0000FF is written as #FF0000.
    p.Borders.Widths.Left = 20;
    p.Borders.LineStyles[0] = lsDotted;
    p.Borders.Colors[0] = 0x0000FF;
    TRepStyle &cell = styles.FindCellStyle(p);
    styles.AddText("td", "mso-x:1;", false);
    AnsiString css;
    // The expected CSS comes from the same helper, so the comparison below settles names, wrapping
    // and order; the search for border-left checks the content itself. Without HtmlPageSetup there
    // is no table rule and no .style0.
    HtmlStyleCss(css, p, false);
    AnsiString text;
    WriteStyleSection(styles, text, 4, {});
    EXPECT_EQ(text, "<style><!--." + cell.Name + "{" + css + "}\r\ntd{mso-x:1;}\r\n--></style>");
    EXPECT_NE(text.find("border-left:dotted #FF0000 1PT;"), std::string::npos);

    // Type 5 leaves the string untouched, while type 3 empties it even though the set has styles.
    AnsiString rtf = "kept";
    WriteStyleSection(styles, rtf, 5, {});
    EXPECT_EQ(rtf, "kept");
    WriteStyleSection(styles, rtf, 3, {});
    EXPECT_EQ(rtf, "");
}

TEST(OdsStyleSection, TableColumnsGroupsAndHeaderColumns)
{
    // The second value decides whether a column names a style, the third whether it is collapsed,
    // the fourth its group depth. Names follow the column index, so the last column is rco3
    // although the one before it has no style.
    const TMaskSubCols grouped = columns(
        {{100, true, true, 0}, {200, true, false, 1}, {-1, false, true, 1}, {300, true, true, 0}});
    AnsiString text;
    OdsTableColumns(text, &grouped, "");
    EXPECT_EQ(text,
        "<table:table-column table:style-name=\"rco0\"/><table:table-column-group>"
        "<table:table-column table:visibility=\"collapse\" table:style-name=\"rco1\"/>"
        "<table:table-column/></table:table-column-group>"
        "<table:table-column table:style-name=\"rco3\"/>");

    // A width of 0 still counts as set, so these columns all get a style name. The step from level
    // 0 to 2 opens two groups at once.
    const TMaskSubCols five = columns({{0, true, true, 0}, {0, true, true, 0}, {0, true, true, 0},
        {0, true, true, 2}, {0, true, true, 2}});
    struct Case
    {
        const char *range;
        // Null marks a range that is ignored, with the same output as no range at all.
        const char *text;
    };
    const std::string col0 = "<table:table-column table:style-name=\"rco0\"/>";
    const std::vector<Case> cases {
        {"$B:$Z",
            "<table:table-header-columns><table:table-column table:style-name=\"rco1\"/>"
            "<table:table-column table:style-name=\"rco2\"/><table:table-column-group>"
            "<table:table-column-group><table:table-column table:style-name=\"rco3\"/>"
            "<table:table-column table:style-name=\"rco4\"/></table:table-header-columns>"
            "</table:table-column-group></table:table-column-group>"},
        {"$G:$H", nullptr},
        {"C:B", nullptr},
        {"$1:$C", nullptr},
    };
    // Reference output for the ignored ranges: one starts past the fifth column, one runs
    // backwards and one begins with a digit. $B:$Z is accepted and ends at the last column.
    AnsiString plain;
    OdsTableColumns(plain, &five, "");
    for (const Case &c : cases) {
        OdsTableColumns(text, &five, c.range);
        EXPECT_EQ(text, c.text ? col0 + c.text : plain) << c.range;
    }
    // A single column without a colon is a range of one; C is index 2, hence rco2.
    OdsTableColumns(text, &five, "$C");
    EXPECT_NE(text.find("<table:table-header-columns><table:table-column "
                        "table:style-name=\"rco2\"/></table:table-header-columns>"),
        std::string::npos)
        << text;
    OdsTableColumns(text, nullptr, "$A:$B");
    EXPECT_EQ(text, "");
}

TEST(OdsStyleSection, ColumnStylesInMillimetres)
{
    // 567 / 1440 * 25.4 gives 10.00125mm. A width of -1 still gets its named style, but without a
    // width attribute.
    const TMaskSubCols cols = columns({{567, true, true, 0}, {-1, true, true, 0}});
    AnsiString text;
    OdsColumnStyles(text, &cols);
    EXPECT_EQ(text,
        "<style:style style:name=\"rco0\" style:family=\"table-column\">"
        "<style:table-column-properties style:column-width=\"10.00125mm\"/></style:style>\r\n"
        "<style:style style:name=\"rco1\" style:family=\"table-column\">"
        "<style:table-column-properties/></style:style>");
    OdsColumnStyles(text, nullptr);
    EXPECT_EQ(text, "");
}

TEST(OdsStyleSection, FontFacesAutomaticAndMasterStyles)
{
    TRepStyles styles(7);
    TCellProp bordered;
    // Lower case on purpose: font names are compared by case, so arial and Arial get separate
    // faces.
    bordered.FontName = "arial";
    bordered.FontColor = kCellNoColor;
    bordered.BgColor = kCellNoColor;
    bordered.Borders.Widths.Left = 20;
    bordered.Borders.Colors[0] = 0x0000FF;
    TRepStyle &cell = styles.FindCellStyle(bordered);
    TRepStyles spans(7, true);
    TCellProp bold;
    bold.FontName = "Arial";
    bold.FontColor = kCellNoColor;
    bold.StyleSet = true;
    bold.FontStyle = 1;
    // The prefix 't' and the first free number make the name t0, which the expected text below
    // relies on.
    spans.FindOrAddCell(bold, 't');
    TRepStyles data(7, true);
    data.AddText("N1", "<number:number-style style:name=\"N1\"/>", false);
    // Arial is also used by the span style and must appear once, the empty name must vanish, and
    // the ampersand must be escaped. The faces come out in byte order, capitals first.
    const std::vector<AnsiString> fragmentFonts {"Times & Co", "Arial", ""};
    const TMaskSubCols cols = columns({{1440, true, true, 0}});

    // The lists set by address must outlive the WriteStyleSection call.
    TStyleSectionEnv env;
    env.FontNames = &fragmentFonts;
    env.SpanStyles = &spans;
    env.DataStyles = &data;
    env.MaskCols = &cols;
    env.PageLayouts = {"<style:page-layout style:name=\"pm1\"/>"};
    // The names themselves are not written; their number gives the master pages mp1 and mp2. Only
    // the first has an entry in Headers, so the second has no style:header.
    env.SheetNames = {"Sheet 1", "Sheet 2"};
    env.Headers = {"<style:region-left/>"};
    AnsiString text;
    WriteStyleSection(styles, text, 7, env);
    AnsiString cellStyle;
    OdsCellStyle(cellStyle, cell.Name, bordered);
    AnsiString spanStyle;
    OdsTextStyle(spanStyle, "t0", bold);
    EXPECT_EQ(text,
        "<office:font-face-decls>\r\n"
        "<style:font-face style:name=\"Arial\" svg:font-family=\"Arial\"/>\r\n\r\n"
        "<style:font-face style:name=\"Times &amp; Co\" svg:font-family=\"Times &amp; "
        "Co\"/>\r\n\r\n"
        "<style:font-face style:name=\"arial\" svg:font-family=\"arial\"/>\r\n"
        "</office:font-face-decls>\r\n"
        "<office:automatic-styles><style:style style:name=\"rco0\" "
        "style:family=\"table-column\"><style:table-column-properties "
        "style:column-width=\"25.4mm\"/></style:style>\r\n"
        "<style:style style:name=\"rowPageBreak\" style:family=\"table-row\">"
        "<style:table-row-properties fo:break-before=\"page\" "
        "style:use-optimal-row-height=\"true\"/></style:style>\r\n"
        "<style:style style:name=\"RD\" style:family=\"table-row\"><style:table-row-properties "
        "style:use-optimal-row-height=\"true\"/></style:style>\r\n"
            + cellStyle + "\r\n" + spanStyle
            + "\r\n\r\n"
              "<number:number-style style:name=\"N1\"/>\r\n\r\n"
              "<style:page-layout style:name=\"pm1\"/></office:automatic-styles>\r\n"
              "<office:master-styles>\r\n"
              "<style:master-page style:name=\"mp1\" style:page-layout-name=\"pm1\">"
              "<style:header><style:region-left/></style:header></style:master-page>\r\n"
              "<style:master-page style:name=\"mp2\" style:page-layout-name=\"pm2\">"
              "</style:master-page>\r\n"
              "</office:master-styles>");
    EXPECT_NE(cellStyle.find("fo:border-left=\"1pt solid #FF0000\""), std::string::npos);
    EXPECT_TRUE(odsWellFormed(text)) << text;

    AnsiString nested;
    // A set built with true is written as bare styles, without the office elements around them.
    WriteStyleSection(spans, nested, 7, {});
    EXPECT_EQ(nested, spanStyle + "\r\n");

    // No style and no columns: the font faces go too, the master styles stay.
    TRepStyles none(7);
    // Fonts, span styles, data styles and page layouts are still set in env, so the result shows
    // that they do not bring out the automatic styles by themselves.
    env.MaskCols = nullptr;
    env.SheetNames.clear();
    WriteStyleSection(none, text, 7, env);
    EXPECT_EQ(text, "<office:master-styles>\r\n</office:master-styles>");
}
