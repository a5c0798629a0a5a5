#pragma once

#include "platform/core/codepage.h"
#include "reports/language/kivvornkeys.h"
#include "reports/language/kivvornpars.h"

#include <memory>
#include <span>
#include <string_view>

namespace kiv {

// Driving a run's keys: the key loop with the run's callbacks, the debugging trace, the pause,
// the normal end, and the keys that control the run itself.

// TEXT output, the system variables, units, pause on errors, the reset, then the key loop over
// the run's KeyText (parsed first when asked) and, when it reached the end without a stop,
// FinishReportRun. True when the loop ran to the end or stopped on request.
bool RunReportKeys(
    TRF *run, std::unique_ptr<TVornPars> &pars, std::string_view loadName, bool parseFirst);
void FinishReportRun(TRF *run, TVornPars &pars, bool unknownFound);
// Nothing unless forced or the run pauses on errors; with showText the pause line first. Waits
// only while the run window is visible, until a key press or a stop request.
void VornPause(TRF *run, bool force, bool showText);

// The flags word of the top-level key now running, which its sub-keys set and its end procedure
// reads (a scratch word when no key runs).
std::int32_t &RunningKeyFlags(TRF *run);

// The key loop's callbacks.
void ReportPrepareError(TRF *run, TVornPars *pars);
void ReportUnknownWord(TRF *run, int number, const AnsiString &word);
void TraceKey(TRF *run);
void EndOnStop(TRF *run);
void ReportKeyException(TRF *run, const AnsiString &message);

// The trace line of the top-level key at index: "==> " + the index in 5 characters, the key and
// its arguments and deeper sub-keys up to the next key or first-level sub-key; each cut to 40
// characters (CR and LF as blanks, "" for an empty one), the line to 70. DB's password shows as
// "***".
AnsiString TraceLine(const TVornPars &pars, int index);

// The run-control family: VER, WHATVER, ONERR, ONEXIT, LISTVARS, PAUSE, STOP, SLEEP, DEBUG (and
// MODE), OUT (and SCREEN), ONDOING, ONTRYEXEC, ONSQL, ONFILE, ONOK, ONSUCCESS, ONPREPARE,
// PROGRESS, CLS, MES, SHOWING, FORM, TEST (and MODE), EXIT.
void RegisterRunControlKeys(TKeyProcArray &procs);
std::span<const int> RunControlKeyRows();

} // namespace kiv
