/*
 * Turns the page and constraint keys of a report script into the run's page settings. A start
 * procedure takes its arguments from the run in script order and writes them to the layout pages
 * or to the layout key state. HEADER and FOOTER share one buffer, which is copied into the page
 * setup when the key ends and its format filter fits. The end of PAGE fills in whatever is still
 * unset, so it has to run after the nested keys. Lengths are kept in twips, except the page and
 * table widths, which follow the report's work unit.
 */
#include "reports/build/kivvornpagekeys.h"

#include "platform/core/numbertext.h"
#include "reports/build/kivvorn_hpages.h"
#include "reports/build/kivvorngroupkeys.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace kiv {

namespace {

// The names are in upper case because startPaper raises its argument to upper case and
// SetPaperByName then compares exactly.
constexpr TPaperSize kPapers[] = {
    {"LETTER", 21590, 27940, -1},
    {"A2", 42000, 59400, 66},
    {"A3", 29700, 42000, 8},
    {"A4", 21000, 29700, 9},
    {"A5", 14800, 21000, 11},
    {"B5", 18200, 25700, 13},
};

// Clamping comes before the cast because converting a double outside the int range is undefined.
// The fraction is cut towards zero: 566.9 gives 566 and -2.7 gives -2.
std::int32_t truncated(double value)
{
    return std::int32_t(std::clamp<double>(std::trunc(value), INT_MIN, INT_MAX));
}

// An inch is 25.4 mm or 1440 twips, so 210 mm is 11905.5 twips and gives 11905.
std::int32_t mmToTwips(double mm, double charWidth)
{
    return truncated(ConvertLength(mm, muMM, muTwip, charWidth));
}

// Margins are 16-bit fields. The defaults passed here are small enough for that: 30 mm gives 1700
// twips.
std::int16_t mmToMargin(double mm, double charWidth)
{
    return std::int16_t(mmToTwips(mm, charWidth));
}

// A length argument in the report unit (characters for text output, else twips).
std::int32_t reportLength(TRF &run, std::string_view text, TMeasUnit defaultUnit)
{
    return truncated(LengthToUnits(TrimText(text), defaultUnit, run.WorkUnit, PartCharWidth(run)));
}

TPaperListProp &setupOf(TRF &run)
{
    return LayoutPages(run).PageSetup;
}

// Runs at the end of PAGE because the defaults must not get ahead of the nested keys that set
// paper, margins or width.
void endPage(TRF *run)
{
    THVornPages &pages = LayoutPages(*run);
    CompletePageSetup(pages.PageSetup, pages.PageWidth, run->WorkUnit, PartCharWidth(*run));
}

void startWidth(TRF *run)
{
    const AnsiString text = run->NextArgExpanded();
    LayoutPages(*run).PageWidth = reportLength(*run, text, muChar);
}

void startPageConstraint(TRF *run)
{
    // A false argument leaves MaxWidth as it was; it does not take back an earlier -2.
    if (ParseBool(TrimText(run->NextArgExpanded())))
        LayoutPages(*run).MaxWidth = -2;
}

void startPaper(TRF *run)
{
    const AnsiString name = StrUpper(TrimText(run->NextArgExpanded()));
    // The result is ignored, so an unknown name keeps the paper chosen before.
    SetPaperByName(setupOf(*run), name, PartCharWidth(*run));
}

// One dimension is set per key, so the match is tried after both. With A4 in force, a width of 297
// mm finds no row, and a height of 420 mm after it completes A3.
template<bool Height> void startPaperSize(TRF *run)
{
    const AnsiString text = run->NextArgExpanded();
    TPaperListProp &setup = setupOf(*run);
    const double cw = PartCharWidth(*run);
    (Height ? setup.PaperHeight : setup.PaperWidth)
        = truncated(LengthToUnits(TrimText(text), muMM, muTwip, cw));
    MatchPaperSize(setup, cw);
}

void startLandscape(TRF *run)
{
    SetLandscape(setupOf(*run), ParseBool(TrimText(run->NextArgExpanded())));
}

void startThrough(TRF *run)
{
    const AnsiString text = run->NextArgExpanded();
    THVornPages &pages = LayoutPages(*run);
    // A new list replaces the old one, and an empty argument just clears it.
    pages.ThroughNames.clear();
    if (text.empty())
        return;
    std::vector<AnsiString> items;
    SplitEsc(items, text, ',', THVornPages::kMaxThroughNames);
    for (const AnsiString &item : items)
        pages.ThroughNames.push_back(TrimText(item));
}

void startEmpty(TRF *run)
{
    const AnsiString fields = run->NextArgExpanded();
    const AnsiString values = run->NextArgExpanded();
    THVornPages &pages = LayoutPages(*run);
    // Field and value lists are parallel: entry i of one belongs to entry i of the other, so both
    // must grow together.
    pages.EmptyFields.push_back(fields);
    pages.EmptyValues.push_back(values);
    if (TReportPart *part = BuildRun(*run).CurPart)
        part->EmptyRule = true;
}

void startTogether(TRF *run)
{
    const AnsiString text = run->NextArgExpanded();
    TLayoutKeyState &state = LayoutKeys(*run);
    // The argument has been read by now, so a full list drops the pair without leaving the script
    // cursor on it.
    if (int(state.Together.size()) >= TLayoutKeyState::kMaxTogether)
        return;
    std::vector<AnsiString> items;
    SplitEsc(items, text, ',', 2);
    // Guarantees two items, so a lone name is paired with an empty string instead of reading past
    // the end.
    items.resize(2);
    state.Together.emplace_back(TrimText(items[0]), TrimText(items[1]));
}

void startMirror(TRF *run)
{
    LayoutKeys(*run).MirrorMargins = true;
}

// HEADER and FOOTER: the text, FOR and SPACE; kept at the end for the format in force.

void startHeader(TRF *run)
{
    // HEADER and FOOTER both start here. The nested FOR and SPACE follow the text, so it is
    // buffered; filter 0 stands for every format and space -1 for no change.
    TLayoutKeyState &state = LayoutKeys(*run);
    state.HeaderText = run->NextArgExpanded();
    state.HeaderFilter = 0;
    state.HeaderSpace = -1;
}

void startHeaderFor(TRF *run)
{
    LayoutKeys(*run).HeaderFilter = FormatByName(TrimText(run->NextArgExpanded()));
}

void startHeaderSpace(TRF *run)
{
    const std::int32_t mm = StrToInt(fromAnsi(TrimText(run->NextArgExpanded())));
    // Millimetres to twips in floating point: 10 mm is 566.93 and gives 566. A negative result is
    // later ignored by endHeader.
    LayoutKeys(*run).HeaderSpace = truncated(mm * 1440.0 / 25.4);
}

template<bool Footer> void endHeader(TRF *run)
{
    TLayoutKeyState &state = LayoutKeys(*run);
    // With a filter for another format the page setup keeps the text and space it had.
    if (state.HeaderFilter != 0 && state.HeaderFilter != run->RepFormat)
        return;
    TPaperListProp &setup = setupOf(*run);
    (Footer ? setup.FooterText : setup.HeaderText) = state.HeaderText;
    if (state.HeaderSpace >= 0)
        (Footer ? setup.FooterSpace : setup.HeaderSpace) = state.HeaderSpace;
}

// CONSTRAINT: a limit and WRAP; another mode takes the limit away.

bool wraps(TRF *run)
{
    // Takes one argument from the script, so callers must have read the limit that stands before
    // it.
    return StrUpper(TrimText(run->NextArgExpanded())) == "WRAP";
}

void startMaxWidth(TRF *run)
{
    const AnsiString text = run->NextArgExpanded();
    const std::int32_t width = reportLength(*run, text, muChar);
    // The limit was read even if it is not used, because the mode word stands after it. -1 removes
    // the limit.
    LayoutPages(*run).MaxWidth = wraps(run) ? width : -1;
}

template<bool Mask> void startMaxCols(TRF *run)
{
    const std::int32_t count = StrToInt(fromAnsi(TrimText(run->NextArgExpanded())));
    // Read in its own statement after the count, which keeps the two arguments in script order.
    const bool wrap = wraps(run);
    (Mask ? LayoutPages(*run).MaxMaskCols : LayoutPages(*run).MaxCols) = wrap ? count : -1;
}

// Must list the same rows that RegisterPageKeys fills; a key added in one place belongs in the
// other too.
constexpr std::array kPageRows {int(keyPAGE), int(parWIDTH), int(parConstrain), int(parPaper),
    int(parPaperWidth), int(parPaperHeight), int(parPaperLandscape), int(parTHROUGH), int(parEMPTY),
    int(parTOGETHER), int(parMirror), int(parPageHeader), int(parPageHeaderFor),
    int(parPageHeaderSpace), int(parPageFooter), int(parPageFooterFor), int(parPageFooterSpace),
    int(parConstraintMaxWidth), int(parConstraintMaxCols), int(parConstraintMaxMaskCols)};

} // namespace

std::span<const TPaperSize> PaperSizes()
{
    return kPapers;
}

bool SetPaperByName(TPaperListProp &setup, std::string_view name, double charWidth)
{
    for (const TPaperSize &paper : kPapers) {
        if (paper.Name != name)
            continue;
        // Table sizes are hundredths of a millimetre, so 21000 becomes 210.0 mm before the
        // conversion.
        setup.PaperWidth = mmToTwips(paper.Width / 100.0, charWidth);
        setup.PaperHeight = mmToTwips(paper.Height / 100.0, charWidth);
        setup.PaperSizeIndex = paper.Code;
        return true;
    }
    return false;
}

bool MatchPaperSize(TPaperListProp &setup, double charWidth)
{
    // Rounding to whole millimetres absorbs the twips cut off earlier: 11905 twips are 209.99 mm,
    // which rounds to 210 and compares as 21000.
    const auto mm = [charWidth](std::int32_t twips) {
        return std::lround(ConvertLength(twips, muTwip, muMM, charWidth)) * 100;
    };
    const long width = mm(setup.PaperWidth), height = mm(setup.PaperHeight);
    for (const TPaperSize &paper : kPapers) {
        if (paper.Width != width || paper.Height != height)
            continue;
        setup.PaperSizeIndex = paper.Code;
        setup.Landscape = setup.PaperWidth > setup.PaperHeight;
        return true;
    }
    return false;
}

void SetLandscape(TPaperListProp &setup, bool landscape)
{
    setup.Landscape = landscape;
    const bool portraitNow = setup.PaperWidth < setup.PaperHeight;
    // Swaps only when the sizes stand the other way: 11905 by 16837 with true becomes 16837 by
    // 11905, and a repeated call changes nothing.
    if (landscape == portraitNow)
        std::swap(setup.PaperWidth, setup.PaperHeight);
}

void CompletePageSetup(TPaperListProp &setup, int &pageWidth, TMeasUnit workUnit, double charWidth)
{
    // A negative value means unset, so a margin of 0 is kept.
    if (setup.PaperWidth < 0)
        setup.PaperWidth = mmToTwips(210, charWidth);
    if (setup.PaperHeight < 0)
        setup.PaperHeight = mmToTwips(297, charWidth);
    TMargs &m = setup.Margins;
    if (m.Left < 0)
        m.Left = mmToMargin(30, charWidth);
    if (m.Top < 0)
        m.Top = mmToMargin(20, charWidth);
    if (m.Right < 0)
        m.Right = mmToMargin(15, charWidth);
    if (m.Bottom < 0)
        m.Bottom = mmToMargin(20, charWidth);
    // INT_MAX marks an unset width. It is worked out last because it needs the paper and margins
    // filled above: the defaults give 11905 - 1700 - 850 = 9355 twips before the conversion.
    if (pageWidth == INT_MAX)
        pageWidth = truncated(
            ConvertLength(setup.PaperWidth - m.Left - m.Right, muTwip, workUnit, charWidth));
}

void RegisterPageKeys(TKeyProcArray &procs)
{
    procs[keyPAGE].End = endPage;
    procs[parWIDTH].Start = startWidth;
    procs[parConstrain].Start = startPageConstraint;
    procs[parPaper].Start = startPaper;
    procs[parPaperWidth].Start = startPaperSize<false>;
    procs[parPaperHeight].Start = startPaperSize<true>;
    procs[parPaperLandscape].Start = startLandscape;
    procs[parTHROUGH].Start = startThrough;
    procs[parEMPTY].Start = startEmpty;
    procs[parTOGETHER].Start = startTogether;
    procs[parMirror].Start = startMirror;
    // Header and footer share the start procedure; the template argument of the end procedure
    // decides which fields of the setup receive the buffer.
    procs[parPageHeader] = {startHeader, endHeader<false>};
    procs[parPageFooter] = {startHeader, endHeader<true>};
    for (const int row : {parPageHeaderFor, parPageFooterFor})
        procs[std::size_t(row)].Start = startHeaderFor;
    for (const int row : {parPageHeaderSpace, parPageFooterSpace})
        procs[std::size_t(row)].Start = startHeaderSpace;
    procs[parConstraintMaxWidth].Start = startMaxWidth;
    procs[parConstraintMaxCols].Start = startMaxCols<false>;
    procs[parConstraintMaxMaskCols].Start = startMaxCols<true>;
}

std::span<const int> PageKeyRows()
{
    return kPageRows;
}

} // namespace kiv
