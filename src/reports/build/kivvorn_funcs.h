#pragma once

// The report formula functions: plain script functions that formulas of a report (calculated
// columns, marks, ROWSIF) call to look into the report being built (columns, cross cases, row
// and group numbers, level totals, data sets, variables), and general value, date, word-list
// and file functions. The report ones read the running report and the build state
// (VornBuildState); outside a run, without a current column or with a name that matches
// nothing they give a neutral value (Null, 0, -1, empty text, true or false).

#include "env/kivclsintf.h"

#include <span>

namespace kiv {

struct TVornBuildState;

struct TReportFunction
{
    const char16_t *Name;
    TClsProc Proc;
    int ParamCount; // all by value
    const char16_t *Help; // "Vorn." for the report's, "Vorn-источник." for the general ones
};

// The 76 functions in registration order: 54 that read the report, then 22 general ones.
std::span<const TReportFunction> ReportFunctions();

// Registers them in that order with their help texts; a name the engine already has is left
// to its first owner.
void RegisterReportFunctions();

// The row counter of numbering and of level totals: in a head the counts of the group whose
// saved totals are in use, elsewhere the level's own (kind 0 all, 1 existing, else visible
// rows); 0 for a level the part does not have.
int ReportRowNumber(const TVornBuildState &state, bool inHead, int level, int kind);

} // namespace kiv
