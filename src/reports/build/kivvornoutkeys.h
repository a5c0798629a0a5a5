#pragma once

#include "platform/core/codepage.h"
#include "reports/language/kivvornkeys.h"

#include <functional>
#include <span>

namespace kiv {

// The keys that choose the output format and file, build a report (REPBUILD), start the next one
// (REPNEW), write sample texts (SAMPLE, ONSAMPLE), replace an empty report (REPLACEREP) and set
// the report-wide text options (UPPER, LOWER, ASCII, NOCOL, STICK, SEPSTR, UNDERLINE, the
// separators, TAG, DEFFONT, DEFSIZE, DEFSTYLE, CHARWIDTH, the frames, COPY, INTERFACE).

class TRF;
class TReportPart;

void RegisterOutputKeys(TKeyProcArray &procs);
std::span<const int> OutputKeyRows();

// What REPBUILD and REPNEW hand to the build; the build's units fill them at start-up.
struct TBuildServices
{
    // Announces the file and builds every part into it.
    std::function<void(TRF &run)> BuildReport;
    // Prepares a finished part before the next part of the same report starts.
    std::function<void(TRF &run, TReportPart &part)> PrepareReport;
    // Closes and frees the part's data sets that are not shared, and empties its list.
    std::function<void(TRF &run, TReportPart &part)> ReleasePartDatas;
    // Frees the progress frame.
    std::function<void(TRF &run)> FreeProgress;
    // Renews the default text-measuring entry for the run's default font.
    std::function<void(TRF &run)> RenewTextSize;
};
// Empty functions leave the services out: REPBUILD then ends with error 20 naming the build.
void SetBuildServices(TBuildServices services);
// The services installed now.
TBuildServices BuildServices();

// SAMPLE and ONSAMPLE: the next argument written as the report (or the frame of that name made
// the part's replacement). Unless forced, only while the variable "SampleReport" is TRUE; false
// when nothing was done (the argument is skipped).
bool WriteSample(TRF &run, bool forced);

// DEFSIZE: points to half points, halves to even; a size whose half points no int holds raises
// EConvertError.
int HalfPoints(double points);
// CHARWIDTH: NORMAL 148 and CONDENSED 89 twips, otherwise millimetres in whole twips.
int CharWidthTwips(const AnsiString &word, int charWidth);

} // namespace kiv
