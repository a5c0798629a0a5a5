/*
 * Drives a report run through its keys and supplies the procedures of the keys that control the
 * run itself. RunReportKeys resets the run and gives the key loop its callbacks for tracing,
 * errors and stopping; a run that ends without a stop goes on to FinishReportRun. The control keys
 * mostly just set fields of the run, which the trace, the pause and the end steps read later. Time
 * spent waiting for the user is gathered in PauseTime, and a stop request ends both the pause and
 * the normal finish.
 */
#include "reports/language/kivvorndriver.h"

#include "platform/core/exceptions.h"
#include "platform/core/numbertext.h"
#include "platform/core/tickcount.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornkeyargs.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornloop.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornvalues.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>

namespace kiv {

namespace {

constexpr std::size_t kTraceTokenMax = 40;
constexpr std::size_t kTraceLineMax = 70;
constexpr int kPauseStepMs = 100;

std::uint32_t tick32()
{
    // The low 32 bits are enough for measuring spans: unsigned subtraction gives the right
    // difference even when the counter wraps between two readings.
    return static_cast<std::uint32_t>(GetTickCount64());
}

AnsiString lastErrorText(const TVornPars *pars)
{
    // The newest recorded error is the one shown; the general text stands in when there is no list
    // or it is empty.
    if (pars && pars->Errs.Count() > 0)
        return pars->Errs.GetItem(pars->Errs.Count() - 1).Text;
    return toAnsi(u"Ошибка подготовки скрипта!");
}

// A number argument with "."; a text that is none reads as 0.
double numberArg(const AnsiString &text)
{
    try {
        return StrToFloatPoint(text);
    } catch (const Exception &) {
        return 0;
    }
}

} // namespace

void VornPause(TRF *run, bool force, bool showText)
{
    if (!run || (!force && !run->PauseOnError))
        return;
    if (showText) {
        run->AddMessage({}, true, true);
        run->AddMessage(toAnsi(u"ПАУЗА, НАЖМИТЕ ЛЮБУЮ КЛАВИШУ..."), true, false);
    }
    // Cleared before the wait, so a key pressed earlier does not end this pause at once.
    run->KeyPressed = false;
    QElapsedTimer waited;
    waited.start();
    // Events are processed inside the loop because the key press, the closing of the window and
    // the stop request can only arrive through them. With an invisible window the loop is not
    // entered, so a hidden run cannot hang here.
    while (run->View().IsVisible() && !run->KeyPressed && !run->StopRequested)
        run->View().ProcessEvents(kPauseStepMs);
    run->PauseTime += waited.elapsed();
}

// Either the log or OnError gets the error, chosen by ErrorsHidden; with errors hidden and no
// handler it goes unreported. OnError must accept null, which it gets when nothing was recorded.
// Both the run and the token list may be null.
void ReportPrepareError(TRF *run, TVornPars *pars)
{
    VornStopped = true;
    if (!run)
        return;
    if (!run->ErrorsHidden) {
        run->AddMessage({}, true, true);
        run->AddMessage(lastErrorText(pars), true, false);
        if (!(pars && pars->CheckOnly))
            VornPause(run, false, true);
    } else if (run->OnError) {
        run->OnError(
            pars && pars->Errs.Count() > 0 ? &pars->Errs.GetItem(pars->Errs.Count() - 1) : nullptr);
    }
}

void ReportUnknownWord(TRF *run, int, const AnsiString &word)
{
    // The last argument makes VornError return instead of raising the abort, so one unknown word
    // does not end the loop and later ones can be reported too.
    VornError(run, recNoKnowKey, {word}, true);
}

AnsiString TraceLine(const TVornPars &pars, int index)
{
    AnsiString number = std::to_string(index);
    // Padding keeps the keys in one column: index 7 becomes "7" and four blanks, and a number of
    // five or more digits is left as it is.
    if (number.size() < 5)
        number.append(5 - number.size(), ' ');
    AnsiString line = "==> " + number + " " + pars.GetText(index);
    const TVornPar *key = pars.GetItem(index);
    const bool isDB = key && ResolveKeyRow(key->KeyIndex) == keyDB;
    // The length is tested before a token is added, so a line of exactly 70 still takes one more
    // blank and up to 40 characters, reaching 111. The cut after the loop brings it back to 70.
    for (int i = index + 1; i < pars.Count() && line.size() <= kTraceLineMax; ++i) {
        const TVornPar &par = *pars.GetItem(i);
        if (par.Kind == kVornTopKey || par.Kind == 1)
            break;
        AnsiString text = pars.GetText(i);
        // The connection's password never reaches the log or the message file.
        if (isDB && i == index + 3 && par.Kind == kVornArgument)
            text = "***";
        // Cut before line breaks are replaced and after the password is masked, so neither step
        // can bring back removed text.
        if (text.size() > kTraceTokenMax)
            text.resize(kTraceTokenMax);
        std::replace_if(
            text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        if (text.empty())
            text = "\"\"";
        line += ' ' + text;
    }
    if (line.size() > kTraceLineMax)
        line.resize(kTraceLineMax);
    return line;
}

// Called before each key runs. The first call writes the headings; a later one first completes the
// previous key's line with the time it took and then writes the line of the key at the cursor.
void TraceKey(TRF *run)
{
    if (!run || !run->Pars)
        return;
    IRunView &view = run->View();
    const TVornPars &pars = *run->Pars;
    if (run->FirstTrace) {
        if (run->Debug) {
            run->AddMessage(toAnsi(u"==> Отладочная информация."), run->ShowMes, true);
            run->AddMessage(toAnsi(u"==> Количество слов: ") + std::to_string(pars.Count()),
                run->ShowMes, true);
        }
        if (run->StepByStep) {
            if (!view.IsVisible())
                run->ShowLog();
            run->AddMessage({}, true, true);
            run->AddMessage(toAnsi(u"==> РЕЖИМ ПОШАГОВОГО ВЫПОЛНЕНИЯ!\r\nНажимайте любую клавишу "
                                   u"перед выполнением ключа."),
                true, false);
        }
        run->FirstTrace = false;
    } else {
        const std::uint32_t spent = tick32() - run->LastKeyTick;
        // The last argument is true when the view's line count has changed since the previous
        // trace line, which means the key wrote output of its own in between.
        run->AddMessage(". " + std::to_string(spent) + toAnsi(u"мс"), run->ShowMes,
            view.LineCount() != run->LastTraceLines);
    }
    run->AddMessage(TraceLine(pars, pars.Pos), run->ShowMes, true);
    run->LastTraceLines = view.LineCount();
    if (run->StepByStep) {
        if (!view.IsVisible())
            run->ShowLog();
        // Forced, because stepping must wait even when the run does not pause on errors. The pause
        // line is left out, since the instruction was given once with the first trace.
        VornPause(run, true, false);
    }
    // Taken after the step-by-step wait, so the time the user needs to press a key is not counted
    // as the key's own.
    run->LastKeyTick = tick32();
}

// A stopped run skips FinishReportRun, so the end actions chosen by ONEXIT are run here, except in
// a check-only run.
void EndOnStop(TRF *run)
{
    if (run->OnExit && !(run->Pars && run->Pars->CheckOnly))
        run->RunEndActions();
    run->View().Close();
}

void ReportKeyException(TRF *run, const AnsiString &message)
{
    if (IRunExtension *extension = run->Extension()) {
        // A failure while joining pages is swallowed, so that it cannot replace the message of the
        // exception being reported.
        try {
            extension->JoinPages(*run);
        } catch (...) { }
    }
    // Does not return: without goOn, VornError ends by raising the silent abort.
    VornError(run, recGeneralError, {message});
}

void FinishReportRun(TRF *run, TVornPars &pars, bool unknownFound)
{
    if (!run->SuccessText.empty() && run->ShowAll)
        run->AddMessage(run->SuccessText, true, true);
    if (run->OnExit && !pars.CheckOnly)
        run->RunEndActions();
    // A check that found unknown words waits for a key even if ONERR turned pausing off, so the
    // messages can be read. It does not wait when errors are hidden or a handler receives them.
    if (unknownFound && pars.CheckOnly && !run->ErrorsHidden && !run->OnError)
        VornPause(run, true, true);
}

bool RunReportKeys(
    TRF *run, std::unique_ptr<TVornPars> &pars, std::string_view loadName, bool parseFirst)
{
    // The run only borrows the token list; the caller's unique_ptr keeps the ownership.
    run->Pars = pars.get();
    run->SetRepFormat(rtText);
    if (pars) {
        pars->Defs.SetVar("RepExt", "TXT", vkSystem, true);
        pars->Defs.SetVar("LastErrText", "", vkSystem, true);
    }
    run->SetLengthUnits();
    run->PauseOnError = true;
    run->ResetRunState();
    // Without a token list there is no table of its own to use, so the common key table serves.
    const TKeyProcArray *procs = pars ? pars->KeyProcs : &KeyProcs();
    bool unknownFound = false;
    int parseTime = 0;
    const bool ran = RunKeyText(run->KeyText, procs, run, parseFirst, pars, ReportPrepareError,
        ReportUnknownWord, false, TraceKey, run->Debug, EndOnStop, run->StopRequested,
        ReportKeyException, unknownFound, parseTime, loadName);
    // The loop receives the unique_ptr itself and can fill or replace it, so the borrowed pointer
    // is taken again.
    run->Pars = pars.get();
    if (ran && !run->StopRequested)
        FinishReportRun(run, *pars, unknownFound);
    return ran;
}

std::int32_t &RunningKeyFlags(TRF *run)
{
    // The scratch word is zeroed on each call without a running key, so a value written through it
    // is not seen by the next caller. Fetch the reference anew in each procedure, since it belongs
    // to whichever key is last in Executed at that moment.
    static std::int32_t none = 0;
    if (!run->Pars || run->Pars->Executed.empty())
        return none = 0;
    return run->Pars->Executed.back().Flags;
}

namespace {

AnsiString upperArg(TRF *run)
{
    return StrUpper(run->NextArgExpanded());
}

void startVer(TRF *run)
{
    run->EngineVersion = numberArg(run->NextArgExpanded());
}

void startWhatVer(TRF *run)
{
    run->AddMessage(VornVersionText(), true, true);
}

void startOnErr(TRF *run)
{
    // Any word other than PAUSE turns the pause off.
    run->PauseOnError = upperArg(run) == "PAUSE";
}

void startOnExit(TRF *run)
{
    const AnsiString word = upperArg(run);
    const bool pause = word == "PAUSE";
    const bool list = word == "LISTVARS";
    // LISTVARS implies a pause as well, so the list can be read. Any other word clears all three
    // fields and cancels an earlier ONEXIT.
    run->OnExit = pause || list;
    run->PauseAtExit = pause || list;
    run->ListVarsAtExit = list;
}

void startListVars(TRF *run)
{
    run->ListVariables();
}

void startPause(TRF *run)
{
    VornPause(run, true, true);
}

void startStop(TRF *run)
{
    QElapsedTimer waited;
    waited.start();
    run->View().Hide();
    // Set before the modal show, which does not return until the window is done with; setting it
    // afterwards would come too late.
    run->CloseAllowed = true;
    run->View().ShowModal();
    run->PauseTime += waited.elapsed();
}

void startSleep(TRF *run)
{
    std::int32_t ms = 0;
    // A text that is no integer, or a negative one, means no sleep. Unlike PAUSE and STOP, this
    // time is not added to PauseTime.
    if (!TryStrToInt(fromAnsi(run->NextArgExpanded()).trimmed(), ms) || ms < 0)
        ms = 0;
    Sleep(quint32(ms));
}

void startDebug(TRF *run)
{
    run->Debug = true;
    // DEBUG alone traces without stopping; its MODE sub-key comes later and can turn stepping on
    // again.
    run->StepByStep = false;
}

void startDebugMode(TRF *run)
{
    run->StepByStep = upperArg(run) == "STEPBYSTEP";
    // Stepping waits for a key in the run window, so output to the screen is switched on with it.
    if (run->StepByStep)
        run->ScreenOut = true;
}

void startOut(TRF *run)
{
    run->MesFile = run->NextArgExpanded();
    // Naming a message file turns screen output off; the SCREEN sub-key, run afterwards, turns it
    // on again.
    run->ScreenOut = false;
}

void startOutScreen(TRF *run)
{
    run->ScreenOut = true;
}

// The member pointer is a template argument, so each text key gets a plain function that fits the
// procedure table without a body of its own.
template<AnsiString TRF::*Text> void startText(TRF *run)
{
    run->*Text = run->NextArgExpanded();
}

void startOnPrepare(TRF *run)
{
    run->PrepareText = run->NextArgExpanded();
    run->PrepareTail = run->NextArgExpanded();
}

void startProgress(TRF *run)
{
    const double delay = numberArg(run->NextArgExpanded()) * 1000;
    // Seconds become milliseconds, so "1.5" gives 1500. The clamp comes before the conversion
    // because converting a double outside the range of int is undefined.
    run->ProgressDelay = int(std::clamp(delay, -2147483648.0, 2147483647.0));
    // "-1" gives -1000 and turns progress off, while a text that is no number reads as 0 and
    // leaves it on without delay.
    run->ProgressOn = run->ProgressDelay >= 0;
}

void startCls(TRF *run)
{
    run->View().Clear();
}

void startMes(TRF *run)
{
    const AnsiString text = run->NextArgExpanded();
    run->AddMessage({}, run->ShowMes, true);
    run->AddMessage(text, run->ShowMes, false);
}

void startShowing(TRF *run)
{
    // An unrecognised word leaves both switches as they were.
    const AnsiString word = upperArg(run);
    if (word == "MES") {
        run->ShowMes = true;
        run->ShowAll = false;
    } else if (word == "ONLYERR") {
        run->ShowMes = false;
        run->ShowAll = false;
    } else if (word == "ALL") {
        run->ShowMes = true;
        run->ShowAll = true;
    }
}

void startForm(TRF *run)
{
    if (upperArg(run) == "HIDE")
        run->View().Hide();
}

void startTest(TRF *run)
{
    // The flag 1 means that the log is to be shown at the end. The MODE sub-key may clear it
    // before endTest reads it, so the three procedures depend on running in that order.
    RunningKeyFlags(run) = 1;
}

void endTest(TRF *run)
{
    // Check-only mode is not taken back here, so it also governs the error pauses and end actions
    // that follow.
    if (run->Pars)
        run->Pars->CheckOnly = true;
    if (RunningKeyFlags(run) == 1)
        run->ShowLog();
}

void startTestMode(TRF *run)
{
    if (KeyArgValueFlag(parTestMode, 0, run->NextArgExpanded()) == 1)
        RunningKeyFlags(run) = 0;
}

void startExit(TRF *run)
{
    // Only the request is set here. The key loop was given this flag and handles the stop, and a
    // running pause ends on it too.
    run->StopRequested = true;
}

// Must list the same rows as RegisterRunControlKeys fills: a key added to one has to be added to
// the other.
constexpr std::array kRunControlRows {int(keyVER), int(keyWHATVER), int(keyONERR), int(keyOnExit),
    int(keyListVars), int(keyPAUSE), int(keySTOP), int(keySleep), int(keyDEBUG), int(keyDebugMode),
    int(keyOUT), int(parSCREEN), int(keyONDOING), int(keyONTRYEXEC), int(keyONSQL), int(keyONFILE),
    int(keyONOK), int(keyONSUCCESS), int(keyONPREPARE), int(keyProgress), int(keyCls), int(keyMES),
    int(keySHOWING), int(keyForm), int(keyTest), int(parTestMode), int(keyEXIT)};

} // namespace

void RegisterRunControlKeys(TKeyProcArray &procs)
{
    const auto start = [&procs](int row, TKeyProcFn fn) { procs[std::size_t(row)].Start = fn; };
    start(keyVER, startVer);
    start(keyWHATVER, startWhatVer);
    start(keyONERR, startOnErr);
    start(keyOnExit, startOnExit);
    start(keyListVars, startListVars);
    start(keyPAUSE, startPause);
    start(keySTOP, startStop);
    start(keySleep, startSleep);
    start(keyDEBUG, startDebug);
    start(keyDebugMode, startDebugMode);
    start(keyOUT, startOut);
    start(parSCREEN, startOutScreen);
    start(keyONDOING, startText<&TRF::DoingText>);
    start(keyONTRYEXEC, startText<&TRF::TryExecText>);
    start(keyONSQL, startText<&TRF::SqlText>);
    start(keyONFILE, startText<&TRF::FileText>);
    start(keyONOK, startText<&TRF::OkText>);
    start(keyONSUCCESS, startText<&TRF::SuccessText>);
    start(keyONPREPARE, startOnPrepare);
    start(keyProgress, startProgress);
    start(keyCls, startCls);
    start(keyMES, startMes);
    start(keySHOWING, startShowing);
    start(keyForm, startForm);
    start(keyTest, startTest);
    // TEST is the one key of this family with an end procedure, because its result depends on a
    // sub-key that runs after its start.
    procs[std::size_t(keyTest)].End = endTest;
    start(parTestMode, startTestMode);
    start(keyEXIT, startExit);
}

std::span<const int> RunControlKeyRows()
{
    return kRunControlRows;
}

} // namespace kiv
