/*
 * Pins the exact text that cell and row properties turn into, as HTML declarations and as ODS
 * style elements, down to the order of the parts. Tables of cases pair sample properties with the
 * literal text expected. The HTML writer appends to the string it is given, while the ODS writers
 * for cells and text properties replace its content, and the starting strings check just that. ODS
 * fragments also go through an XML parser, because broken escaping makes a document unreadable.
 */
#include "reports/output/kivvornstyles.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace {

// A cell style with a 20-twip dotted red left border and nothing else set.
TCellProp redDottedLeft()
{
    TCellProp p;
    // Widths count in twentieths of a point, so 20 is expected as 1PT in CSS and 1pt in ODS.
    p.Borders.Widths.Left = 20;
    // Index 0 of the style and colour arrays is the left side and index 1 the top, so an entry has
    // to match the named width it belongs to.
    p.Borders.LineStyles[0] = lsDotted;
    // The bytes run blue, green, red from the high end, so this value has to come out as #FF0000.
    p.Borders.Colors[0] = 0x0000FF; // red in the low byte
    p.Borders.Widths.Bottom = 0;
    return p;
}

// Every CSS-relevant property set, none to a default word.
TCellProp fullCss()
{
    TCellProp p;
    p.HAlign = haCenter;
    p.VAlign = vaBottom;
    p.Borders.Widths.Top = 30;
    p.Borders.LineStyles[1] = lsDashed;
    p.Borders.Colors[1] = kCellNoColor;
    // The order here is left, top, right, bottom, but CSS padding runs top, right, bottom, left:
    // divided by 20, these become 2PT 3PT 0PT 1PT.
    p.Margins = {20, 40, 60, 0};
    p.FontName = "Arial";
    // Sizes are in half points; the CSS expects whole points, so 21 gives 10pt and the odd half is
    // dropped.
    p.FontSize = 21;
    p.FontColor = kCellNoColor;
    p.BgColor = 0x123456;
    p.StyleSet = true;
    // 1 is bold and 8 underline; italic, 2, stays clear, so font-style:normal is expected beside
    // weight 700.
    p.FontStyle = 1 | 8;
    p.NumberFormat = "0.00";
    p.Wrap = wWrap;
    p.Rotation = 90;
    return p;
}

// Parses the fragment inside a root that declares the prefixes the styles use.
bool wellFormed(const std::string &fragment)
{
    // The parser checks namespaces, so an undeclared style: or fo: prefix would be an error of its
    // own.
    const std::string doc = "<r xmlns:style=\"urn:s\" xmlns:fo=\"urn:f\">" + fragment + "</r>";
    QXmlStreamReader reader(QByteArray::fromStdString(doc));
    // atEnd() also turns true on an error, so the loop ends on broken input too and hasError()
    // tells the two apart.
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

} // namespace

TEST(HtmlStyleCss, DeclarationsInTheirOrder)
{
    struct Case
    {
        const char *what;
        TCellProp prop;
        bool doubled;
        const char *css;
    };
    TCellProp rotatedZero;
    rotatedZero.Rotation = 0;
    rotatedZero.Wrap = wNoWrap;
    // StyleSet brings in weight, style and decoration; the first case leaves it alone and expects
    // none of the three.
    rotatedZero.StyleSet = true;
    rotatedZero.FontStyle = 2;
    rotatedZero.FontSize = 0;
    const std::vector<Case> cases {
        {"dotted red left border, bottom of width 0, unset colours are -1", redDottedLeft(), false,
            "text-align:left;vertical-align:Top;border-left:dotted #FF0000 1PT;border-top:none;"
            "border-right:none;border-bottom:none;padding:-0.05PT -0.05PT -0.05PT -0.05PT;"
            "font-family:;color:#FFFFFF;background:#FFFFFF;"},
        {"every property, quotes doubled", fullCss(), true,
            "text-align:center;vertical-align:Bottom;border-left:none;"
            "border-top:dashed Black 1.5PT;border-right:none;border-bottom:none;"
            "padding:2PT 3PT 0PT 1PT;font-family:Arial;font-size:10pt;color:windowtext;"
            "background:#563412;font-weight:700;font-style:normal;"
            "text-decoration:underline;text-underline-style:single;"
            "mso-number-format:\"\"0.00\"\";white-space:normal;mso-rotate:90;"},
        {"rotation 0 writes none, a size of 0 none", rotatedZero, false,
            "text-align:left;vertical-align:Top;border-left:none;border-top:none;"
            "border-right:none;border-bottom:none;padding:-0.05PT -0.05PT -0.05PT -0.05PT;"
            "font-family:;color:#FFFFFF;background:#FFFFFF;font-weight:400;"
            "font-style:italic;text-decoration:none;white-space:nowrap;"},
    };
    for (const Case &c : cases) {
        // The leading x; must survive, which shows that declarations are appended and not
        // assigned.
        std::string css = "x;";
        HtmlStyleCss(css, c.prop, c.doubled);
        EXPECT_EQ(css, std::string("x;") + c.css) << c.what;
    }
    std::string single;
    HtmlStyleCss(single, fullCss(), false);
    EXPECT_NE(single.find("mso-number-format:\"0.00\";"), std::string::npos);
}

// Each word carries its trailing space because the next part of the border value follows directly,
// as in dotted #FF0000 1PT.
TEST(StyleBorderWords, CssAndOdsWordPerLineStyle)
{
    // Line styles 0 to 21: the two formats name them differently.
    const std::vector<std::string> css {"solid ", "solid ", "hairline ", "dotted ", "dot-dot-dash ",
        "dot-dash ", "dashed ", "dot-dash-slanted ", "double ", "dotted ", "dashed ", "double ",
        "double ", "double ", "double ", "double ", "double ", "double ", "double ", "double ",
        "solid ", "solid "};
    const std::vector<std::string> ods {"solid ", "solid ", "dotted ", "dashed ", "dash-dot-dot ",
        "dash-dot ", "fine-dashed ", "double-thin ", "double-thin ", "dotted ", "double-thin ",
        "double-thin ", "double-thin ", "double-thin ", "double-thin ", "double-thin ",
        "double-thin ", "double-thin ", "double-thin ", "double-thin ", "solid ", "solid "};
    // The bound comes from the CSS table alone, so both tables need the same 22 entries: a shorter
    // ODS one would be read past its end.
    for (int i = 0; i < int(css.size()); ++i) {
        EXPECT_EQ(HtmlBorderWord(i), css[std::size_t(i)]) << i;
        EXPECT_EQ(OdsBorderWord(i), ods[std::size_t(i)]) << i;
    }
    EXPECT_EQ(HtmlBorderWord(-1), "solid ");
    EXPECT_EQ(OdsBorderWord(-1), "solid ");
}

// The groups come in the order text, cell, paragraph, and one with nothing to write is left out:
// r1 has no text-properties, Default no paragraph-properties.
TEST(OdsStyles, CellStyleAttributesInTheirOrder)
{
    TCellProp p = redDottedLeft();
    p.FontName = "Arial";
    p.FontSize = 20;
    // In ODS a missing colour drops the attribute altogether, where the CSS writes windowtext.
    p.FontColor = kCellNoColor;
    p.BgColor = kCellNoColor;
    p.StyleSet = true;
    p.FontStyle = 2;
    p.VAlign = vaMiddle;
    p.HAlign = haRight;
    p.Wrap = wNoWrap;
    p.Rotation = -90;
    // Wrap is not set here, and shrink-to-fit is expected in place of a wrap option.
    TCellProp numbered;
    numbered.NumberFormat = "N1";
    TCellProp plain;
    plain.FontColor = kCellNoColor;
    plain.BgColor = 0xFF0000;
    plain.Borders.Widths = {10, 10, 10, 10};
    // lsNone still yields a solid line at the bottom: the width of 10 decides that there is a
    // border, the style only picks its word.
    plain.Borders.LineStyles = {lsDashed, lsSolid, lsDouble, lsNone};
    plain.VAlign = vaTop;
    plain.HAlign = haLeft;
    plain.Wrap = wWrap;
    plain.Rotation = 0;
    struct Case
    {
        // A style named Default is written without style:parent-style-name, since it would
        // otherwise name itself as its parent.
        const char *name;
        TCellProp prop;
        const char *xml;
    };
    const std::vector<Case> cases {
        {"r0", p,
            "<style:style style:name=\"r0\" style:family=\"table-cell\" "
            "style:parent-style-name=\"Default\"><style:text-properties style:font-name=\"Arial\" "
            "fo:font-size=\"10pt\" fo:font-weight=\"normal\" fo:font-style=\"italic\" "
            "style:text-underline-style=\"none\"/><style:table-cell-properties "
            "fo:border-left=\"1pt dashed #FF0000\" fo:border-top=\"none\" "
            "fo:border-right=\"none\" fo:border-bottom=\"none\" style:vertical-align=\"middle\" "
            "fo:wrap-option=\"no-wrap\" style:rotation-angle=\"-90\"/>"
            "<style:paragraph-properties fo:text-align=\"end\"/></style:style>"},
        {"Default", numbered,
            "<style:style style:name=\"Default\" style:family=\"table-cell\" "
            "style:data-style-name=\"N1\"><style:text-properties fo:color=\"#FFFFFF\"/>"
            "<style:table-cell-properties fo:border-left=\"none\" fo:border-top=\"none\" "
            "fo:border-right=\"none\" fo:border-bottom=\"none\" "
            "fo:background-color=\"#FFFFFF\" style:shrink-to-fit=\"true\"/></style:style>"},
        {"r1", plain,
            "<style:style style:name=\"r1\" style:family=\"table-cell\" "
            "style:parent-style-name=\"Default\"><style:table-cell-properties "
            "fo:border-left=\"0.5pt fine-dashed #000000\" "
            "fo:border-top=\"0.5pt solid #000000\" "
            "fo:border-right=\"0.5pt double-thin #000000\" "
            "fo:border-bottom=\"0.5pt solid #000000\" fo:background-color=\"#0000FF\" "
            "style:vertical-align=\"top\" fo:wrap-option=\"wrap\"/>"
            "<style:paragraph-properties fo:text-align=\"left\"/></style:style>"},
    };
    for (const Case &c : cases) {
        std::string xml = "stale";
        OdsCellStyle(xml, c.name, c.prop);
        EXPECT_EQ(xml, c.xml) << c.name;
        EXPECT_TRUE(wellFormed(xml)) << xml;
    }
}

TEST(OdsStyles, TextPropertiesAndTextStyle)
{
    TCellProp none;
    none.FontColor = kCellNoColor;
    TCellProp underlined = none;
    underlined.StyleSet = true;
    underlined.FontStyle = 1 | 8;
    underlined.FontColor = 0x00FF00;
    // 17 half points keep their half as 8.5pt, unlike the whole points in the CSS.
    underlined.FontSize = 17;
    struct Case
    {
        TCellProp prop;
        const char *props;
    };
    const std::vector<Case> cases {
        {none, ""},
        {underlined,
            "<style:text-properties fo:font-size=\"8.5pt\" fo:color=\"#00FF00\" "
            "fo:font-weight=\"bold\" fo:font-style=\"normal\" "
            "style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" "
            "style:text-underline-color=\"font-color\"/>"},
    };
    for (const Case &c : cases) {
        std::string props = "stale";
        OdsTextProps(props, c.prop);
        EXPECT_EQ(props, c.props);
        std::string style;
        OdsTextStyle(style, "t0", c.prop);
        EXPECT_EQ(style,
            std::string("<style:style style:name=\"t0\" style:family=\"text\">") + c.props
                + "</style:style>");
    }
}

// Style names, font names and number formats end up inside quoted attributes, where a raw quote,
// ampersand or less-than sign would break the XML.
TEST(OdsStyles, ReportTextsInAttributesStayWellFormed)
{
    TCellProp p;
    p.FontName = "A\"B&<C";
    p.NumberFormat = "N\"1";
    std::string xml;
    OdsCellStyle(xml, "r\"0", p);
    EXPECT_TRUE(wellFormed(xml)) << xml;
    EXPECT_NE(xml.find("style:font-name=\"A&quot;B&amp;&lt;C\""), std::string::npos) << xml;
    std::string text;
    OdsTextStyle(text, "t&", p);
    EXPECT_TRUE(wellFormed(text)) << text;
}

TEST(OdsStyles, RowStyles)
{
    struct Case
    {
        const char *name;
        bool pageBreak;
        // A negative height means none was given; 0 is a real height and gives 0mm.
        double height;
        const char *props;
        const char *optimal; // a height given is kept, not fitted to the contents
    };
    const std::vector<Case> cases {
        {"RD", false, -1, "", "true"},
        {"rowPageBreak", true, -1, "fo:break-before=\"page\" ", "true"},
        {"RD_4_5", false, 4.5, "style:row-height=\"4.5mm\" ", "false"},
        {"RD_0", true, 0, "style:row-height=\"0mm\" fo:break-before=\"page\" ", "false"},
    };
    for (const Case &c : cases) {
        std::string xml;
        OdsRowStyle(xml, c.name, c.pageBreak, c.height);
        EXPECT_EQ(xml,
            std::string("<style:style style:name=\"") + c.name
                + "\" style:family=\"table-row\"><style:table-row-properties " + c.props
                + "style:use-optimal-row-height=\"" + c.optimal + "\"/></style:style>");
        EXPECT_TRUE(wellFormed(xml));
    }
}
