/*
 * Turns the OPTIONS sub-keys into settings. A handler takes its arguments from the running key and
 * stores the result in the run's TDocOptions, except that the title goes to the run itself and the
 * column settings go to the current part. The four Parse functions hold the text rules for frozen
 * and repeated rows and columns, work without a run, and set the fields of one form so that an
 * earlier call's other form does not linger. RegisterOptionKeys ties the handlers to their key
 * rows.
 */
#include "reports/build/kivvornoptionkeys.h"

#include "platform/core/numbertext.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornkeyargs.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"

#include <array>

namespace kiv {

namespace {

// An integer when the whole text reads as one.
bool wholeOptionInteger(std::string_view text, int &value)
{
    // toInt leaves 0 in value on failure, so callers look at value only after a true result.
    bool ok = false;
    value = fromAnsi(AnsiString(text)).toInt(&ok);
    return ok;
}

// "SECTION" or "SECTION,LEVEL"; a level that is no number is -1, or raises with strictLevel.
TSectionLevel sectionWithLevelOf(std::string_view text, bool strictLevel)
{
    TSectionLevel result;
    const std::size_t comma = text.find(',');
    if (comma != std::string_view::npos) {
        // Only the first comma separates, and a text without one keeps Level at -1.
        const QString level = fromAnsi(TrimText(text.substr(comma + 1)));
        result.Level = strictLevel ? StrToInt(level) : StrToIntDef(level, -1);
        text = text.substr(0, comma);
    }
    int offset = 0;
    result.Section = ParseReportSection(TrimText(text), offset);
    return result;
}

// "$n": n (0 when no number); other texts 0.
int dollarRowOf(std::string_view text)
{
    const AnsiString trimmed = TrimText(text);
    // "$3" gives 3; "3" and "$A" both give 0.
    if (trimmed.empty() || trimmed.front() != '$')
        return 0;
    return StrToIntDef(fromAnsi(trimmed.substr(1)), 0);
}

// Without a colon both ends get the whole text, so a single name means a range of one: "$2" gives
// "$2" and "$2", while "$1:$3" gives "$1" and "$3".
void splitAtFirstColon(std::string_view text, AnsiString &first, AnsiString &last)
{
    const std::size_t colon = text.find(':');
    first = AnsiString(text.substr(0, colon));
    last = colon == std::string_view::npos ? first : AnsiString(text.substr(colon + 1));
}

} // namespace

void ParseFreezeRows(std::string_view text, TDocOptions &options)
{
    // Reset first, so that a plain count leaves no section from an earlier call behind.
    options.FreezeRowsAt = TSectionLevel();
    if (text.empty()) {
        options.FreezeRowsAt.Section = glHHead;
        options.FreezeRows = 0;
        return;
    }
    int count = 0;
    if (wholeOptionInteger(text, count)) {
        options.FreezeRows = count;
        return;
    }
    options.FreezeRowsAt = sectionWithLevelOf(text, true);
    // Only head sections can be frozen: a later section, or the value 11 for none, is cut back to
    // glHText2.
    if (options.FreezeRowsAt.Section > glHText2)
        options.FreezeRowsAt.Section = glHText2;
    options.FreezeRows = 0;
}

// The text is kept only while its first end names no section. Once it does, the sections rule and
// the writers' counters start again from 0. For "$1:$3" the row fields become 1 and 3; for section
// names they become 0.
void ParseThroughRows(std::string_view text, TDocOptions &options)
{
    options.PrintTitleRowsText = AnsiString(text);
    AnsiString first, last;
    splitAtFirstColon(text, first, last);
    options.PrintTitleRowsFrom = sectionWithLevelOf(first, false);
    options.PrintTitleRowsTo = sectionWithLevelOf(last, false);
    if (options.PrintTitleRowsFrom.Section != glNone) {
        options.PrintTitleRowsText.clear();
        options.PrintTitleRowsStart = 0;
        options.PrintTitleRowsCount = 0;
    }
    options.PrintTitleRowsFirstRow = dollarRowOf(first);
    options.PrintTitleRowsLastRow = dollarRowOf(last);
}

// FreezeCols tells the cases apart: an empty text gives 0, "3" gives 3, and a text such as "C"
// gives -1, which sends the reader to FreezeColsText.
void ParseFreezeCols(std::string_view text, TPartDocOptions &options)
{
    options.FreezeColsText = AnsiString(text);
    int count = 0;
    if (text.empty())
        options.FreezeCols = 0;
    else if (wholeOptionInteger(text, count))
        options.FreezeCols = count;
    else
        options.FreezeCols = -1;
}

// Two forms exclude each other, and each clears the other's fields. A text starting with '$' is
// kept whole as the reference; "A:D" is split into "A" and "D". An empty text switches the titles
// off and leaves all three texts empty.
void ParseThroughCols(std::string_view text, TPartDocOptions &options)
{
    options.PrintTitleColsOn = !text.empty();
    if (!text.empty() && text.front() == '$') {
        options.PrintTitleColsRef = AnsiString(text);
        options.PrintTitleColsFirst.clear();
        options.PrintTitleColsLast.clear();
        return;
    }
    options.PrintTitleColsRef.clear();
    splitAtFirstColon(text, options.PrintTitleColsFirst, options.PrintTitleColsLast);
}

namespace {

TDocOptions &runDocOptions(TRF *run)
{
    return BuildRun(*run).DocOptions;
}

// Takes the next argument, so each call moves on by one; the handlers compare the result with
// upper-case words.
AnsiString optionWord(TRF *run)
{
    return StrUpper(TrimText(run->NextArgExpanded()));
}

// Also consumes an argument, and raises when it is no integer.
int optionInt(TRF *run)
{
    return StrToInt(fromAnsi(TrimText(run->NextArgExpanded())));
}

// Any word but HIDE, an empty one included, shows the grid.
void startGrid(TRF *run)
{
    runDocOptions(run).ShowGrid = optionWord(run) != "HIDE";
}

void startHeadings(TRF *run)
{
    runDocOptions(run).ShowHeadings = optionWord(run) != "HIDE";
}

// One word changes one of three independent settings; an unknown word changes nothing.
void startLevels(TRF *run)
{
    const AnsiString word = optionWord(run);
    TDocOptions &o = runDocOptions(run);
    if (word == "SHOW")
        o.ShowOutline = true;
    else if (word == "HIDE")
        o.ShowOutline = false;
    else if (word == "UP")
        o.OutlineAbove = true;
    else if (word == "DOWN")
        o.OutlineAbove = false;
    else if (word == "LEFT")
        o.OutlineRight = false;
    else if (word == "RIGHT")
        o.OutlineRight = true;
}

void startTabs(TRF *run)
{
    TDocOptions &o = runDocOptions(run);
    o.ShowTabs = optionWord(run) != "HIDE";
    // Marks the setting as given, so that ShowTabs at its default can be told from an explicit
    // SHOW.
    o.TabsGiven = true;
}

void startScroll(TRF *run)
{
    const AnsiString word = optionWord(run);
    const bool both = word == "ALL" || word == "SHOW";
    TDocOptions &o = runDocOptions(run);
    // Matched by substring: "HOR" alone leaves the vertical bar off, a word holding both parts
    // turns both on, and one holding neither, such as HIDE, turns both off.
    o.ShowHScroll = both || word.find("HOR") != AnsiString::npos;
    o.ShowVScroll = both || word.find("VER") != AnsiString::npos;
}

// Both numbers are read before either is stored, so a bad second one leaves the old pair whole.
void startFit(TRF *run)
{
    const int wide = optionInt(run);
    const int tall = optionInt(run);
    runDocOptions(run).FitWide = wide;
    runDocOptions(run).FitTall = tall;
}

void startPrintScale(TRF *run)
{
    runDocOptions(run).PrintScale = optionInt(run);
}

void startZoom(TRF *run)
{
    runDocOptions(run).Zoom = optionInt(run);
}

void startBlackAndWhite(TRF *run)
{
    const AnsiString word = optionWord(run);
    runDocOptions(run).BlackAndWhite = word == "ON" || word == "YES";
}

// An unknown word keeps the mode set before.
void startView(TRF *run)
{
    const AnsiString word = optionWord(run);
    TDocOptions &o = runDocOptions(run);
    if (word == "PRINT")
        o.ViewMode = 1;
    else if (word == "MASTER")
        o.ViewMode = 2;
    else if (word == "NORMAL")
        o.ViewMode = 4;
    else if (word == "WEB")
        o.ViewMode = 5;
}

void startTitle(TRF *run)
{
    run->RepTitle = run->NextArgExpanded();
}

void startFreezeCols(TRF *run)
{
    // Read before the part is looked up, so the argument is consumed even when there is no current
    // part.
    const AnsiString text = run->NextArgExpanded();
    if (TReportPart *part = BuildRun(*run).CurPart)
        ParseFreezeCols(text, part->DocOptions);
}

void startFreezeRows(TRF *run)
{
    ParseFreezeRows(run->NextArgExpanded(), runDocOptions(run));
}

void startThroughCols(TRF *run)
{
    const AnsiString text = run->NextArgExpanded();
    if (TReportPart *part = BuildRun(*run).CurPart)
        ParseThroughCols(text, part->DocOptions);
}

void startThroughRows(TRF *run)
{
    ParseThroughRows(run->NextArgExpanded(), runDocOptions(run));
}

void startProtect(TRF *run)
{
    const AnsiString words = run->NextArgExpanded();
    TKeyArgSet set;
    // Fills the set with the positions of the given words in the key's list; the loop packs them
    // into a mask, so positions 0 and 2 give 1 + 4 = 5.
    KeyArgValueSet(parOptionsProtect, 0, words, set);
    std::uint32_t flags = 0;
    for (std::size_t bit = 0; bit < 32; ++bit)
        if (set.test(bit))
            flags |= std::uint32_t(1) << bit;
    runDocOptions(run).ProtectFlags = flags;
}

// Names the same rows that RegisterOptionKeys fills; a new sub-key has to be added in both places.
constexpr std::array kOptionRows {int(parOptionsGrid), int(parOptionsHeadings),
    int(parOptionsLevels), int(parOptionsTabs), int(parOptionsScroll), int(parOptionsFit),
    int(parOptionsPrintScale), int(parOptionsZoom), int(parOptionsBlack), int(parOptionsView),
    int(parOptionsTitle), int(parOptionsFreezeCols), int(parOptionsFreezeRows),
    int(parOptionsThroughCols), int(parOptionsThroughRows), int(parOptionsProtect)};

} // namespace

// These rows get a Start handler only, since a setting is complete once its arguments are read.
void RegisterOptionKeys(TKeyProcArray &procs)
{
    procs[parOptionsGrid].Start = startGrid;
    procs[parOptionsHeadings].Start = startHeadings;
    procs[parOptionsLevels].Start = startLevels;
    procs[parOptionsTabs].Start = startTabs;
    procs[parOptionsScroll].Start = startScroll;
    procs[parOptionsFit].Start = startFit;
    procs[parOptionsPrintScale].Start = startPrintScale;
    procs[parOptionsZoom].Start = startZoom;
    procs[parOptionsBlack].Start = startBlackAndWhite;
    procs[parOptionsView].Start = startView;
    procs[parOptionsTitle].Start = startTitle;
    procs[parOptionsFreezeCols].Start = startFreezeCols;
    procs[parOptionsFreezeRows].Start = startFreezeRows;
    procs[parOptionsThroughCols].Start = startThroughCols;
    procs[parOptionsThroughRows].Start = startThroughRows;
    procs[parOptionsProtect].Start = startProtect;
}

std::span<const int> OptionKeyRows()
{
    // The array has static storage, so the span stays valid for the caller.
    return kOptionRows;
}

} // namespace kiv
