#pragma once

// The style section of a markup document's head, built after its body from the run's style
// lists: the HTML rules, the flat ODS font faces, automatic and master styles, and the flat ODS
// table's column styles and columns.

#include "reports/build/kivvorn_hpages.h"
#include "reports/output/kivvornstyles.h"

#include <string_view>
#include <vector>

namespace kiv {

// What a style section reads besides the style list itself. Lists not given are empty.
struct TStyleSectionEnv
{
    // Flat ODS: fonts of inserted fragments, the span and data-style lists.
    const std::vector<AnsiString> *FontNames = nullptr;
    const TRepStyles *SpanStyles = nullptr;
    const TRepStyles *DataStyles = nullptr;
    // The page's column entries; none for a run holding an inserted table without a column
    // list (no column styles then).
    const TMaskSubCols *MaskCols = nullptr;
    // Table styles and page layouts, one text each; sheet names with their header and footer
    // texts by sheet (N-th sheet: master page "mp" + N on layout "pm" + N).
    std::vector<AnsiString> PageLayouts;
    std::vector<AnsiString> SheetNames;
    std::vector<AnsiString> Headers;
    std::vector<AnsiString> Footers;
};

// text := the style section of the list for the report type: HTML (4) and Excel-HTML (6)
// "<style><!--" rules "--></style>" (empty without a style), flat ODS (7) the nested text
// styles of a nested list or the whole section of the main list; RTF (5) leaves text alone;
// other types empty it.
void WriteStyleSection(
    const TRepStyles &list, AnsiString &text, int reportType, const TStyleSectionEnv &env);

// Adds the fixed HTML styles "table", "@page" (only when its text is not empty) and the class
// "style0" of the default font (size in half points) to styles.
void HtmlPageSetup(TRepStyles &styles, const TPaperListProp &setup, int defaultFontHalfPoints,
    const AnsiString &defaultFontName);

// text := one "rco" + i table-column style per entry, joined by CR LF; empty without entries.
void OdsColumnStyles(AnsiString &text, const TMaskSubCols *cols);

// text := the table-column elements of the entries: column groups by outline level, header
// columns for the part of the print-title range ("$A:$C") on the page.
void OdsTableColumns(AnsiString &text, const TMaskSubCols *cols, std::string_view titleRange);

// The first and last column (from 1) of a print-title range on a page of count columns; false
// when the range names none there.
bool TitleColumnRange(std::string_view range, int count, int &first, int &last);

} // namespace kiv
