#pragma once

// COLSPAN (a common title over a range of columns), ROWSPAN (merged or hidden repeats down a
// column), ROWHEIGHT (fixed heights of chosen rows) and IFMORELINES with HORSEP and VERSEP
// (separators of text cells that run over several lines): each fills a description that the
// layout and the output read.

#include "platform/core/codepage.h"
#include "reports/build/kivvorn_layout.h"
#include "reports/build/kivvorn_pageoutput.h"
#include "reports/language/kivvornkeys.h"

#include <span>
#include <string_view>
#include <vector>

namespace kiv {

class TRF;

// ROWSPAN's description; the run keeps them in key order.
struct TRowSpanKey
{
    TRowSpanPrevProp Prop; // Fields, Mode, HideBorders, HiddenText, ChangeText, the style
    int TerminateLevel = -1; // the largest integer for LAST
    int EqualLevel = -1;
    bool IncludeNull = false;
};

// The run's share of the span keys.
struct TSpanKeyState
{
    std::vector<TRowSpanKey> RowSpans;
    std::vector<TRowHeightRule> RowHeightRules;
    bool HasRowHeightRules = false;
    // ROWHEIGHT's texts and format filter while its FOR is read.
    AnsiString HeightSections, HeightCondition, HeightText;
    int HeightFilter = 0;
    AnsiString IfMoreLinesFields;
};

// The run's span-key state, made on first use.
TSpanKeyState &SpanKeys(TRF &run);

// A COLSPAN bound: "NUM:n" gives n (-1 when not a number), other texts -1.
int UnionBoundNumber(std::string_view bound);
// ROWHEIGHT's sections text: exclusions first, each group in its order; rowsNamed is set when
// an entry names a single row.
std::vector<TRowHeightCond> ParseRowHeightSections(std::string_view text, bool &rowsNamed);
// TERMINATE's and EQUAL's level: LAST the largest integer; another text that is no integer
// raises EConvertError.
int SpanLevel(std::string_view text);

void RegisterSpanKeys(TKeyProcArray &procs);
std::span<const int> SpanKeyRows();

} // namespace kiv
