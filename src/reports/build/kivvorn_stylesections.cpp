/*
 * Builds the style text for the head of HTML, Excel-HTML and flat ODS output, together with the
 * column elements of the ODS table. WriteStyleSection picks a builder by report type, and the ODS
 * main section joins the report's styles with the lists passed in its environment. HtmlPageSetup
 * only adds entries to a style list, so it has to run before that list is written. The ODS parts
 * are tied by generated names: OdsColumnStyles defines "rco" + i and OdsTableColumns refers to it,
 * so both need the same column list.
 */
#include "reports/build/kivvorn_stylesections.h"

#include "platform/core/floattext.h"
#include "reports/build/kivvorn_pageoutput.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvorncore.h"

#include <set>

namespace kiv {

namespace {

constexpr std::string_view kSectionCrLf = "\r\n";

// Returns the bare number; the callers append "in" or "mm" themselves, which must agree with the
// unit they pass. For example, 720 twips in inches is one half.
AnsiString sectionLength(int twips, TMeasUnit unit)
{
    return toAnsi(FloatToStrPoint(ConvertLength(twips, muTwip, unit, 0)));
}

// Each style becomes one rule line: a class called "a" with the ready text "b:c;" gives
// ".a{b:c;}", and a style that is not a class gets no dot.
void htmlSection(const TRepStyles &list, AnsiString &text)
{
    text.clear();
    if (list.Count() == 0)
        return;
    text = "<style><!--";
    for (int i = 0; i < list.Count(); ++i) {
        const TRepStyle &style = list.GetStyle(i);
        if (style.IsClass)
            text += '.';
        text += style.Name + "{";
        // HtmlStyleCss is handed the whole text gathered so far, so it has to append; a version
        // that replaced its argument would lose the earlier rules.
        if (style.Kind == rstCalc)
            HtmlStyleCss(text, style.CellProp, false);
        else
            text += style.Text;
        text += "}";
        text += kSectionCrLf;
    }
    text += "--></style>";
}

// Serves both a nested list written on its own and the span styles inside the main section. Each
// entry ends in a line break, the last one included.
void odsNestedSection(const TRepStyles &list, AnsiString &text)
{
    text.clear();
    AnsiString one;
    for (int i = 0; i < list.Count(); ++i) {
        const TRepStyle &style = list.GetStyle(i);
        if (style.Kind == rstCalc) {
            // The buffer is reused without being cleared, so this relies on OdsTextStyle replacing
            // its content.
            OdsTextStyle(one, style.Name, style.CellProp);
            text += one;
        } else {
            text += style.Text;
        }
        text += kSectionCrLf;
    }
}

// Puts the break before the line, so an empty text gets no leading break. It does not check for a
// break already there: the first page layout, which follows text ending in one, comes after an
// empty line.
void addSectionLine(AnsiString &text, std::string_view line)
{
    if (!text.empty())
        text += kSectionCrLf;
    text += line;
}

// Writes font faces, automatic styles and master pages, in that order. The fonts are collected
// first from all three sources, because their declarations precede the styles that use them.
void odsMainSection(const TRepStyles &list, AnsiString &text, const TStyleSectionEnv &env)
{
    // Byte order keeps "Arial" and "arial" apart.
    std::set<AnsiString> fonts;
    // The set drops repeated names and fixes the output order, and the test keeps a style without
    // a font from producing a face with an empty name.
    const auto addFont = [&fonts](const AnsiString &name) {
        if (!name.empty())
            fonts.insert(name);
    };
    if (env.FontNames)
        for (const AnsiString &name : *env.FontNames)
            addFont(name);
    for (int i = 0; i < list.Count(); ++i)
        addFont(list.GetStyle(i).CellProp.FontName);
    if (env.SpanStyles)
        for (int i = 0; i < env.SpanStyles->Count(); ++i)
            addFont(env.SpanStyles->GetStyle(i).CellProp.FontName);
    text.clear();
    if (!fonts.empty()) {
        text = "<office:font-face-decls>";
        text += kSectionCrLf;
        bool first = true;
        for (const AnsiString &name : fonts) {
            if (!first)
                text += kSectionCrLf;
            first = false;
            // The quotes are part of the string, so one escaped value serves both attributes.
            const AnsiString quoted = "\"" + EscapeXmlName(name) + "\"";
            text += "<style:font-face style:name=" + quoted + " svg:font-family=" + quoted + "/>";
            text += kSectionCrLf;
        }
        text += "</office:font-face-decls>";
        text += kSectionCrLf;
    }

    AnsiString columns;
    // Built ahead of its place in the output, since whether it is empty helps decide if the
    // automatic styles are written at all.
    OdsColumnStyles(columns, env.MaskCols);
    // A table keeps the section: its master page names its page layout written here.
    if (columns.empty() && list.Count() == 0 && env.SheetNames.empty()) {
        // Drops the font faces written above as well, so the result is just the empty
        // master-styles element added below.
        text.clear();
    } else {
        AnsiString row;
        text += "<office:automatic-styles>" + columns;
        text += kSectionCrLf;
        // The two row styles with fixed names are written whenever this section exists, even if
        // the style list is empty. The buffer is reused, so OdsRowStyle must replace its content.
        OdsRowStyle(row, "rowPageBreak", true, -1);
        text += row;
        text += kSectionCrLf;
        OdsRowStyle(row, "RD", false, -1);
        text += row;
        text += kSectionCrLf;
        AnsiString one;
        for (int i = 0; i < list.Count(); ++i) {
            const TRepStyle &style = list.GetStyle(i);
            if (style.Kind == rstCalc) {
                OdsCellStyle(one, style.Name, style.CellProp);
                text += one;
            } else {
                text += style.Text;
            }
            text += kSectionCrLf;
        }
        if (env.SpanStyles) {
            odsNestedSection(*env.SpanStyles, one);
            // Without the test an empty span list would still add a line break.
            if (!one.empty())
                text += one + AnsiString(kSectionCrLf);
        }
        // Data styles are taken as ready text whatever their kind. Breaks go between them and one
        // follows the last, so an empty list must skip the block to add nothing.
        if (env.DataStyles && env.DataStyles->Count() > 0) {
            for (int i = 0; i < env.DataStyles->Count(); ++i) {
                if (i > 0)
                    text += kSectionCrLf;
                text += env.DataStyles->GetStyle(i).Text;
            }
            text += kSectionCrLf;
        }
        for (const AnsiString &layout : env.PageLayouts)
            addSectionLine(text, layout);
        text += "</office:automatic-styles>";
    }

    addSectionLine(text, "<office:master-styles>");
    // Only the number of sheet names matters here; the names themselves are not written. Index 0
    // gives master page "mp1" on layout "pm1", so the texts in PageLayouts must define layouts
    // under these names in sheet order.
    for (std::size_t n = 0; n < env.SheetNames.size(); ++n) {
        const AnsiString number = std::to_string(n + 1);
        AnsiString page = "<style:master-page style:name=\"mp" + number
            + "\" style:page-layout-name=\"pm" + number + "\">";
        // Headers and footers may be shorter than the sheet list: sheets past their end get no
        // element, while an entry that is present but empty still gives an empty element.
        if (n < env.Headers.size())
            page += "<style:header>" + env.Headers[n] + "</style:header>";
        if (n < env.Footers.size())
            page += "<style:footer>" + env.Footers[n] + "</style:footer>";
        page += "</style:master-page>";
        addSectionLine(text, page);
    }
    addSectionLine(text, "</office:master-styles>");
}

} // namespace

void WriteStyleSection(
    const TRepStyles &list, AnsiString &text, int reportType, const TStyleSectionEnv &env)
{
    switch (reportType) {
    case 4:
    case 6:
        htmlSection(list, text);
        break;
    case 5:
        break;
    case 7:
        // A nested list uses nothing from env, so only the main list brings in fonts, columns and
        // master pages.
        if (list.Nested)
            odsNestedSection(list, text);
        else
            odsMainSection(list, text, env);
        break;
    default:
        text.clear();
    }
}

void HtmlPageSetup(TRepStyles &styles, const TPaperListProp &setup, int defaultFontHalfPoints,
    const AnsiString &defaultFontName)
{
    const TMargs &m = setup.Margins;
    AnsiString page;
    // Negative means not set, and zero is a real margin. The four values go out together in the
    // CSS order top, right, bottom, left, so a single unset side drops the whole property.
    if (m.Left >= 0 && m.Top >= 0 && m.Right >= 0 && m.Bottom >= 0)
        page = "margin:" + sectionLength(m.Top, muInch) + "in " + sectionLength(m.Right, muInch)
            + "in " + sectionLength(m.Bottom, muInch) + "in " + sectionLength(m.Left, muInch)
            + "in;";
    if (!setup.HeaderText.empty())
        page += "mso-header-data:\"" + setup.HeaderText + "\";";
    if (!setup.FooterText.empty())
        page += "mso-footer-data:\"" + setup.FooterText + "\";";
    if (setup.HeaderSpace >= 0)
        page += "mso-header-margin:" + sectionLength(setup.HeaderSpace, muInch) + "in;";
    if (setup.FooterSpace >= 0)
        page += "mso-footer-margin:" + sectionLength(setup.FooterSpace, muInch) + "in;";
    if (setup.Landscape)
        page += "mso-page-orientation:landscape;";

    styles.AddText("table",
        "mso-displayed-decimal-separator:\"\\,\";mso-displayed-thousand-separator:\" \";", false);
    if (!page.empty())
        styles.AddText("@page", page, false);
    // Multiplying by 0.5 keeps half sizes that integer division would lose: 21 half points give
    // 10.5 pt.
    styles.AddText("style0",
        "mso-number-format:General;text-align:general;vertical-align:top;white-space:nowrap;"
        "mso-rotate:0;mso-background-source:auto;mso-pattern:auto;color:windowtext;font-size:"
            + toAnsi(FloatToStrPoint(defaultFontHalfPoints * 0.5))
            + "pt;font-weight:400;font-style:normal;text-decoration:none;font-family:\""
            + defaultFontName
            + "\";mso-generic-font-family:auto;mso-font-charset:204;border:none;"
              "mso-protection:locked visible;mso-style-name:"
            + toAnsi(u"Обычный") + ";mso-style-id:0;",
        true);
}

// Every column gets a style, even one without a width, so that the number in the name stays equal
// to the column's index.
void OdsColumnStyles(AnsiString &text, const TMaskSubCols *cols)
{
    text.clear();
    if (!cols)
        return;
    for (int i = 0; i < cols->Count(); ++i) {
        if (i > 0)
            text += kSectionCrLf;
        const TMaskSubCol &col = cols->GetItem(i);
        text += "<style:style style:name=\"rco" + std::to_string(i)
            + "\" style:family=\"table-column\"><style:table-column-properties";
        if (col.Width >= 0)
            text += " style:column-width=\"" + sectionLength(col.Width, muMM) + "mm\"";
        text += "/></style:style>";
    }
}

// With 3 columns, "$B:$E" gives 2 and 3, "$B" gives 2 and 2, and "$D:$E" fails because it starts
// past the page. The outputs are written even when the result is false, so a caller must not use
// them then.
bool TitleColumnRange(std::string_view range, int count, int &first, int &last)
{
    const auto column = [](std::string_view part) {
        AnsiString letters;
        for (const char c : part)
            if (c != '$')
                letters += c;
        return LettersToColumn(letters, -1);
    };
    const std::size_t colon = range.find(':');
    // Without a colon, substr takes the whole range, and last then repeats first.
    first = column(range.substr(0, colon));
    last = colon == std::string_view::npos ? first : column(range.substr(colon + 1));
    if (first < 1 || last < 1 || last < first || first > count)
        return false;
    if (last > count)
        last = count;
    return true;
}

void OdsTableColumns(AnsiString &text, const TMaskSubCols *cols, std::string_view titleRange)
{
    text.clear();
    if (!cols)
        return;
    int first = 0;
    int last = 0;
    // Clears whatever a failed call left behind; -1 can never equal i + 1, so no header tags are
    // written.
    if (!TitleColumnRange(titleRange, cols->Count(), first, last))
        first = last = -1;
    int level = 0;
    for (int i = 0; i < cols->Count(); ++i) {
        const TMaskSubCol &col = cols->GetItem(i);
        // Groups are opened and closed by the difference from the previous column's level. Levels
        // 0, 2, 1 open two groups before the second column, close one before the third and close
        // the last one after the loop.
        const int m = col.Level < 0 ? 0 : col.Level;
        for (int k = level; k < m; ++k)
            text += "<table:table-column-group>";
        for (int k = m; k < level; ++k)
            text += "</table:table-column-group>";
        if (i + 1 == first)
            text += "<table:table-header-columns>";
        AnsiString attrs;
        if (!col.Visible)
            attrs = "table:visibility=\"collapse\"";
        // The style is named only for columns with a width, the same test by which OdsColumnStyles
        // writes one into it.
        if (col.Width >= 0) {
            if (!attrs.empty())
                attrs += ' ';
            attrs += "table:style-name=\"rco" + std::to_string(i) + "\"";
        }
        text += "<table:table-column";
        if (!attrs.empty())
            text += " " + attrs;
        text += "/>";
        // TitleColumnRange cuts last down to the column count, so an opened header block always
        // reaches its closing tag, also when first equals last.
        if (i + 1 == last)
            text += "</table:table-header-columns>";
        level = m;
    }
    for (int k = 0; k < level; ++k)
        text += "</table:table-column-group>";
}

} // namespace kiv
