#pragma once

// OPTIONS and its sub-keys: the document window and print settings that the spreadsheet and
// word-processor writers put into their output (grid, headings, outline, tabs, scroll bars,
// fitting, scale, zoom, black and white, view, title, frozen columns and rows, print titles,
// protection). The run keeps most of them; frozen and title columns belong to the part.

#include "platform/core/codepage.h"
#include "reports/language/kivvornkeys.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace kiv {

class TRF;

// A report section (HTEXT1 0 ... TTEXT2 10, 11 none) of a grouping level (-1 none).
struct TSectionLevel
{
    int Section = 11;
    int Level = -1;
};

// The run's document options, as a report that does not continue starts them.
struct TDocOptions
{
    bool ShowGrid = true, ShowHeadings = true;
    bool ShowOutline = true, OutlineAbove = true, OutlineRight = false;
    bool TabsGiven = false, ShowTabs = true;
    bool ShowHScroll = true, ShowVScroll = true;
    int FitWide = -1, FitTall = -1; // pages across and down; -1 none
    int PrintScale = -1, Zoom = -1; // per cent; below 0 the default
    bool BlackAndWhite = false;
    int ViewMode = -1; // 1 print layout, 2 outline, 4 normal, 5 web
    std::uint32_t ProtectFlags = 0; // bit = position in PROTECT's list
    // Frozen rows: a count, or a head section of a level.
    int FreezeRows = 0;
    TSectionLevel FreezeRowsAt;
    // Rows repeated on printed pages: the sections, or the "$n" rows with the text kept.
    AnsiString PrintTitleRowsText;
    TSectionLevel PrintTitleRowsFrom, PrintTitleRowsTo;
    int PrintTitleRowsFirstRow = 0, PrintTitleRowsLastRow = 0;
    int PrintTitleRowsStart = 0, PrintTitleRowsCount = 0; // the writers' counters
};

// A part's frozen and print-title columns.
struct TPartDocOptions
{
    AnsiString FreezeColsText;
    int FreezeCols = 0; // 0 none, n columns, -1 the text names a column
    bool PrintTitleColsOn = false;
    AnsiString PrintTitleColsRef; // "$A:$D"
    AnsiString PrintTitleColsFirst, PrintTitleColsLast;
};

// FREEZEROWS' text into the options.
void ParseFreezeRows(std::string_view text, TDocOptions &options);
// THROUGHROWS' text into the options.
void ParseThroughRows(std::string_view text, TDocOptions &options);
// FREEZECOLS' and THROUGHCOLS' texts into the part's options.
void ParseFreezeCols(std::string_view text, TPartDocOptions &options);
void ParseThroughCols(std::string_view text, TPartDocOptions &options);

void RegisterOptionKeys(TKeyProcArray &procs);
std::span<const int> OptionKeyRows();

} // namespace kiv
