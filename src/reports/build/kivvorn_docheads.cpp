#include "reports/build/kivvorn_docheads.h"

#include "reports/build/kivvorn_stylesections.h"
#include "reports/output/kivvorncells.h"
#include "reports/output/kivvornrepclasses.h"

namespace kiv {

void HtmlDocumentHead(std::vector<AnsiString> &lines, const TDocHeadSettings &settings,
    TRepStyles &styles, const TPaperListProp &setup)
{
    AnsiString title = settings.Title;
    EscapeHtml(title, "", false);
    lines.push_back("<HTML>");
    lines.push_back("<HEAD>" + settings.HeadTag
        + (title.empty() ? AnsiString() : "<TITLE>" + title + "</TITLE>"));
    lines.push_back(AnsiString("<META http-equiv=Content-Type CONTENT=\"text/html; charset=")
        + (settings.Ascii ? "cp866" : "windows-1251") + "\">");
    HtmlPageSetup(styles, setup, settings.DefaultFontSize, settings.DefaultFontName);
    AnsiString section;
    WriteStyleSection(styles, section, rtHTML, {});
    lines.push_back(section);
    lines.push_back("</HEAD>");
    lines.push_back("<BODY " + settings.BodyTag + ">");
}

void RtfDocumentHead(AnsiString &text, const TRepColors &colors, const TTextSizes &fonts,
    const TDocHeadSettings &settings)
{
    text = AnsiString("{\\rtf1\\ansi\\ansicpg") + (settings.Ascii ? "866" : "1251") + " ";
    text += colors.ColorTableRTF();
    AnsiString table;
    fonts.RtfFontTable(table);
    text += table;
    if (!settings.Title.empty()) {
        AnsiString title = settings.Title;
        EscapeRtf(title);
        text += "{\\windowcaption " + title + "}";
    }
}

void RtfSectionProps(
    AnsiString &text, const TPaperListProp &setup, const TDocHeadSettings &settings)
{
    if (setup.PaperWidth > 0)
        text += "\\paperw" + std::to_string(setup.PaperWidth);
    if (setup.PaperHeight > 0)
        text += "\\paperh" + std::to_string(setup.PaperHeight);
    if (settings.Zoom > 0)
        text += "\\viewscale" + std::to_string(settings.Zoom);
    if (settings.ViewMode > 0)
        text += "\\viewkind" + std::to_string(settings.ViewMode);
    if (settings.BlackAndWhite)
        text += "\\prcolbl";
    if (settings.Mirror)
        text += "\\margmirror";
    if (setup.Landscape)
        text += "\\lndscpsxn";
    RtfHeaderFooter(text, "header", setup.HeaderSpace, setup.HeaderText);
    RtfHeaderFooter(text, "footer", setup.FooterSpace, setup.FooterText);
    RtfSectionMargin(text, 'l', setup.Margins.Left);
    RtfSectionMargin(text, 't', setup.Margins.Top);
    RtfSectionMargin(text, 'r', setup.Margins.Right);
    RtfSectionMargin(text, 'b', setup.Margins.Bottom);
}

AnsiString DocumentTail(int reportType)
{
    switch (reportType) {
    case rtHTML:
    case rtHExcel:
        return "</BODY></HTML>";
    case rtRTF:
        return "}";
    case rtFlatODS:
        return "</office:spreadsheet></office:body></office:document>";
    default:
        return {};
    }
}

AnsiString SheetFileName(std::string_view folder, int n)
{
    AnsiString name(folder);
    // Joined with "/": a backslash names a file beside the folder on Linux.
    if (!name.empty() && name.back() != '/')
        name += '/';
    return name + "f" + std::to_string(n) + ".htm";
}

} // namespace kiv
