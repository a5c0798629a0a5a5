#pragma once

// Heads and tails of the markup documents: built after the body, when the document is finished,
// because they carry what only the finished body knows (its styles).

#include "reports/build/kivvorn_hpages.h"
#include "reports/output/kivvornstyles.h"

#include <string_view>
#include <vector>

namespace kiv {

class TRepColors;

// What a document head reads of the run and the part.
struct TDocHeadSettings
{
    bool Ascii = false; // the DOS code page
    AnsiString Title; // as the report gives it; escaped for the format here
    AnsiString HeadTag, BodyTag; // expanded TAG texts, written as they are
    int Zoom = -1, ViewMode = -1;
    bool BlackAndWhite = false, Mirror = false;
    int DefaultFontSize = 20; // half points
    AnsiString DefaultFontName = "Arial";
};

// The head lines of an ordinary HTML document: HTML, HEAD with the TAG text and the title, the
// code page, the style section (the page set-up's fixed styles added to styles first), BODY.
void HtmlDocumentHead(std::vector<AnsiString> &lines, const TDocHeadSettings &settings,
    TRepStyles &styles, const TPaperListProp &setup);
// "{\rtf1\ansi\ansicpg1251 " (866 with ASCII), the colour and font tables, the window caption
// when there is a title.
void RtfDocumentHead(AnsiString &text, const TRepColors &colors, const TTextSizes &fonts,
    const TDocHeadSettings &settings);
// The RTF section: paper, view, mirror, landscape, header and footer, margins l, t, r, b.
void RtfSectionProps(
    AnsiString &text, const TPaperListProp &setup, const TDocHeadSettings &settings);
// "</BODY></HTML>", "}", the flat ODS ends; nothing for the other types.
AnsiString DocumentTail(int reportType);
// The file of sheet n of a workbook in the folder: folder + "/f" + n + ".htm" (no "/" after an
// empty folder or one ending in "/").
AnsiString SheetFileName(std::string_view folder, int n);

} // namespace kiv
