/*
 * Carries out the keys that choose a report's format and file, start its build, and set its
 * samples, frames, copies and text options. Start handlers read their arguments in order and store
 * them in the run, the build state or the current part; REPBUILD, REPNEW and ONSAMPLE act in their
 * End handlers, after sub-keys have had the chance to change the marks left by Start. The building
 * itself goes through the process-wide set of callbacks installed with SetBuildServices, and each
 * callback is tested before it is called, because it may be empty.
 */
#include "reports/build/kivvornoutkeys.h"

#include "platform/core/exceptions.h"
#include "platform/core/formatsettings.h"
#include "platform/core/numbertext.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornkeyargs.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/language/kivvornpathcheck.h"
#include "reports/language/kivvornvalues.h"
#include "reports/output/kivvorncells.h"
#include "reports/output/kivvornoutput.h"
#include "reports/output/kivvornstyles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <climits>
#include <cmath>

namespace kiv {

namespace {

// The one shared set, created empty on first use. It is returned by reference so that
// SetBuildServices can replace it in place.
TBuildServices &services()
{
    static TBuildServices installed;
    return installed;
}

// Does not trim, so surrounding blanks would keep a word from matching.
AnsiString upperArg(TRF *run)
{
    return StrUpper(run->NextArgExpanded());
}

// A format string compiled with the run's markup line breaks (or without them).
std::unique_ptr<TFormatCommands> compiled(TRF *run, const AnsiString &text, bool markupBreaks)
{
    return CompileFormatString(text, run, markupBreaks);
}

// Called after the run's font name has been set, since both steps below work from the run's
// settings.
void renewTextSize(TRF *run)
{
    // The default font takes RTF font number 0 before any span of the report is numbered.
    if (TOutputRun *output = OutputOf(*run))
        output->DefaultFont(*run);
    if (services().RenewTextSize)
        services().RenewTextSize(*run);
}

// --- format and file

void startRepFormat(TRF *run)
{
    // Kept as written for the error message; only the lookup uses upper case.
    const AnsiString word = run->NextArgExpanded();
    const int row = RepTypeByName(StrUpper(word));
    const int index = row < 0 ? int(rtNone) : int(kRepTypes[std::size_t(row)].WriterType);
    run->SetRepFormat(index);
    TBuildRun &state = BuildRun(*run);
    TReportPart &part = CurPart(*run);
    // Tags start afresh with the format, so a TAG key has to come after REPFORMAT to have a
    // lasting effect. TitleTag belongs to the run, the other three to the part.
    part.HeadTag.clear();
    part.BodyTag.clear();
    state.TitleTag.clear();
    part.TableTag = DefaultTableTag(index);
    bool known = true;
    switch (index) {
    case rtText:
        part.LineBreakText.clear();
        break;
    case rtHTML:
    case rtHExcel:
    case rtFlatODS:
        part.LineBreakText = "<BR>";
        part.BodyTag = "LeftMargin=0 TopMargin=0";
        break;
    case rtRTF:
        part.LineBreakText = "\\par ";
        break;
    default:
        known = false;
        // An unknown name, or a format without a case here, falls back to text, so that the run
        // still has a usable format.
        run->SetRepFormat(rtText);
        part.LineBreakText.clear();
    }
    // Units, font and text size are set after the fallback, so they follow the format really kept
    // and not the one asked for.
    run->SetLengthUnits();
    run->FontName = run->RepFormat == rtFlatODS ? "Liberation Sans" : "Times";
    renewTextSize(run);
    // Reported last, when the run is already consistent as a text report.
    if (!known)
        VornError(run, recBadRepFormat, {word});
}

void startFile(TRF *run)
{
    // Taken before the folder check, so the argument is consumed even when FilesFolder makes the
    // key do nothing.
    const AnsiString name = run->NextArg();
    if (!run->FilesFolder.empty())
        return;
    TBuildRun &state = BuildRun(*run);
    // Dropped before compiling, so that a failure there does not leave the previous file name in
    // force.
    state.FileNameFormat.reset();
    state.FileNameFormat = compiled(run, name, false);
    state.FileNameWritten = WrittenArg(*run);
    // A new file starts without the old limit; parFileLimit has to run after this to set one.
    run->FileLimit = 0;
}

void startFileLimit(TRF *run)
{
    run->FileLimit = StrToInt(fromAnsi(run->NextArgExpanded()));
}

void startAppend(TRF *run)
{
    run->AppendFile = true;
}

// --- building

void startRepBuild(TRF *run)
{
    run->ContinueNext = false;
}

void startRepBuildNoLast(TRF *run)
{
    run->ContinueNext = true;
}

void startRepBuildContinued(TRF *run)
{
    const AnsiString word = upperArg(run);
    run->ContinueNext = word == "ON" || word == "YES" || word == "TRUE";
}

// Marks whether the part is the last one, then hands the run to the installed BuildReport. The
// success message is added only when that call returns normally, while the clean-up happens on
// every way out.
void endRepBuild(TRF *run)
{
    // Declared before cleanUp, which refers to it: locals are destroyed in reverse order, so the
    // timer is still there when the destructor reads it.
    QElapsedTimer timer;
    timer.start();
    // Whatever the build raises, the run is left ready for the next report.
    struct CleanUp
    {
        TRF *run;
        QElapsedTimer &timer;
        // Exceptions from FreeProgress are swallowed because one that left a destructor would end
        // the process. Time spent in a failed build is counted too.
        ~CleanUp()
        {
            if (services().FreeProgress) {
                try {
                    services().FreeProgress(*run);
                } catch (...) { }
            }
            run->ContinueParts = false;
            run->BuildTime += timer.elapsed();
        }
    } cleanUp {run, timer};
    // Set before the build, so that BuildReport finds it in the part.
    CurPart(*run).IsLastPart = !run->ContinueNext;
    if (!services().BuildReport) {
        VornError(
            run, recGeneralError, {toAnsi(u"не установлено построение отчета (BuildReport)")});
        return;
    }
    services().BuildReport(*run);
    if (run->ShowAll && !run->OkText.empty())
        run->AddMessage('\r' + run->OkText, false, true);
}

// Leaves 0 or, with the sub-key below, 1 as the mark that endRepNew reads.
void startRepNew(TRF *run)
{
    RunningKeyFlags(run) = 0;
}

void startRepNewNoClose(TRF *run)
{
    RunningKeyFlags(run) = 1;
}

// Without ContinueParts the current part is kept, the others are deleted and its data is released
// unless the mark is 1. With it, the finished part is prepared first and a new part then becomes
// current, leaving the earlier ones in place. Run state is reset either way.
void endRepNew(TRF *run)
{
    const bool noClose = RunningKeyFlags(run) == 1;
    TBuildRun &state = BuildRun(*run);
    TReportPart &part = CurPart(*run);
    if (!run->ContinueParts) {
        state.Parts.DeleteAllBut(&part);
        run->ResetRunState();
        if (!noClose && services().ReleasePartDatas)
            services().ReleasePartDatas(*run, part);
        return;
    }
    if (services().PrepareReport)
        services().PrepareReport(*run, part);
    state.SetCurPart(&state.Parts.Add());
    run->ResetRunState();
}

// --- samples

void startSample(TRF *run)
{
    WriteSample(*run, true);
}

// The mark is 1 only when a sample was produced. NOEXIT clears it, and endOnSample asks the run to
// stop if it is still set, so a skipped sample lets the report go on.
void startOnSample(TRF *run)
{
    RunningKeyFlags(run) = WriteSample(*run, false) ? 1 : 0;
}

void startNoExit(TRF *run)
{
    RunningKeyFlags(run) = 0;
}

void endOnSample(TRF *run)
{
    if (RunningKeyFlags(run) != 0)
        run->StopRequested = true;
}

// Starts with an empty replacement; the text sub-key has to follow to fill it. Any word but
// ONEMPTY turns ReplaceEmptyReport off.
void startReplaceRep(TRF *run)
{
    BuildRun(*run).ReplaceEmptyReport = upperArg(run) == "ONEMPTY";
    CurPart(*run).Replacement.Clear();
}

void startReplaceRepText(TRF *run)
{
    TReplacement &replacement = CurPart(*run).Replacement;
    replacement.Text.reset();
    replacement.Text = compiled(run, run->NextArg(), true);
    // Text and frame name exclude each other here; WriteSample does the reverse when it picks a
    // frame.
    replacement.FrameName.clear();
}

// --- text options

void startUpper(TRF *run)
{
    CurPart(*run).LetterCase = TLetterCase::Upper;
}

void startLower(TRF *run)
{
    CurPart(*run).LetterCase = TLetterCase::Lower;
}

void startAscii(TRF *run)
{
    CurPart(*run).AsciiOutput = true;
}

void startNoCol(TRF *run)
{
    CurPart(*run).ColumnFormatting = false;
}

// ALL and TAIL set both flags; any other word turns StickParts on and leaves StickTail as it was.
void startStick(TRF *run)
{
    const AnsiString word = upperArg(run);
    TReportPart &part = CurPart(*run);
    if (word == "ALL") {
        part.StickParts = false;
        part.StickTail = false;
    } else if (word == "TAIL") {
        part.StickParts = false;
        part.StickTail = true;
    } else {
        part.StickParts = true;
    }
}

void startSepStr(TRF *run)
{
    run->SepStr = run->NextArgExpanded();
}

void startUnderline(TRF *run)
{
    TReportPart &part = CurPart(*run);
    // A text that is no number gives 0.
    part.UnderlineEvery = StrToIntDef(fromAnsi(run->NextArgExpanded()), 0);
    part.UnderlineMask = run->NextArgExpanded();
}

// The first character of the argument (one byte of code page 1251) as the process-wide
// separator; the key loop puts the separators back when the run ends.
void setSeparator(TRF *run, bool decimal)
{
    const AnsiString text = run->NextArgExpanded();
    if (text.empty())
        return;
    const QString character = fromAnsi(text.substr(0, 1));
    // A copy of all the settings is changed and put back, so the other separators and formats stay
    // as they are.
    TFormatSettings settings = formatSettings();
    (decimal ? settings.DecimalSeparator : settings.ThousandSeparator) = character.at(0);
    setFormatSettings(settings);
}

void startSeparatorDecimal(TRF *run)
{
    setSeparator(run, true);
}

void startSeparatorThousand(TRF *run)
{
    setSeparator(run, false);
}

// All three arguments are read even if the tag is unknown. "+" appends after a blank: BODY holding
// "LeftMargin=0 TopMargin=0" and given "x=1" becomes "LeftMargin=0 TopMargin=0 x=1". "=" replaces
// the text, and another mode leaves it alone.
void startTag(TRF *run)
{
    const AnsiString tag = upperArg(run);
    const AnsiString mode = run->NextArgExpanded();
    const AnsiString value = run->NextArgExpanded();
    TReportPart &part = CurPart(*run);
    AnsiString *text = nullptr;
    if (tag == "HEAD")
        text = &part.HeadTag;
    else if (tag == "BODY")
        text = &part.BodyTag;
    else if (tag == "TITLE")
        text = &BuildRun(*run).TitleTag;
    else if (tag == "TABLE")
        text = &part.TableTag;
    if (!text)
        return;
    if (mode == "+")
        *text += ' ' + value;
    else if (mode == "=")
        *text = value;
}

void startDefFont(TRF *run)
{
    run->FontName = run->NextArgExpanded();
    renewTextSize(run);
}

void startDefSize(TRF *run)
{
    run->FontSize = HalfPoints(StrToFloatPoint(run->NextArgExpanded()));
}

void startDefStyle(TRF *run)
{
    run->FontStyle = ParseStyleLetters(run->NextArgExpanded());
}

void startCharWidth(TRF *run)
{
    TReportPart &part = CurPart(*run);
    // The present width goes along as the last argument for words that are not one of the two
    // named widths.
    part.CharWidth = CharWidthTwips(upperArg(run), part.CharWidth);
}

// Shared by the four frame keys, which differ only in the two flags. The arguments are read into
// locals because C++ does not fix the order in which call arguments are evaluated, and each read
// moves on to the next one.
void defineFrame(TRF *run, bool legacy, bool cover)
{
    const AnsiString name = run->NextArgExpanded();
    const AnsiString style = run->NextArg();
    const AnsiString text = run->NextArg();
    BuildRun(*run).Frames.Define(name, style, text, legacy, cover);
}

void startFrame(TRF *run)
{
    defineFrame(run, true, false);
}

void startFrameCover(TRF *run)
{
    defineFrame(run, true, true);
}

void startFrameNo(TRF *run)
{
    defineFrame(run, false, false);
}

void startFrameCoverNo(TRF *run)
{
    defineFrame(run, false, true);
}

// Starts a fresh copy setting: CopyDown returns to 2 and the three texts are dropped, so the
// sub-keys below work only when they come after COPY.
void startCopy(TRF *run)
{
    TReportPart &part = CurPart(*run);
    part.CopyOn = true;
    part.CopyLevel = StrToInt(fromAnsi(run->NextArgExpanded()));
    part.CopyDown = 2;
    part.CopyTextFirst.reset();
    part.CopyTextBetween.reset();
    part.CopyTextLast.reset();
}

void startCopyDown(TRF *run)
{
    CurPart(*run).CopyDown = StrToInt(fromAnsi(run->NextArgExpanded()));
}

void startCopyTextFirst(TRF *run)
{
    CurPart(*run).CopyTextFirst = compiled(run, run->NextArg(), true);
}

void startCopyTextBetween(TRF *run)
{
    CurPart(*run).CopyTextBetween = compiled(run, run->NextArg(), true);
}

void startCopyTextLast(TRF *run)
{
    CurPart(*run).CopyTextLast = compiled(run, run->NextArg(), true);
}

void startInterfaceRepShowing(TRF *run)
{
    run->ReportShowing = ParseOnOffWord(run->NextArgExpanded(), 1) != 0;
}

void startInterfaceParam(TRF *run)
{
    const AnsiString code = run->NextArgExpanded();
    const AnsiString description = run->NextArgExpanded();
    TBuildRun &state = BuildRun(*run);
    // Created on the first parameter, so a null Params means that none has been declared.
    if (!state.Params)
        state.Params = std::make_unique<TInputParams>();
    state.Params->Add(code, description);
}

// Has to name the same rows that RegisterOutputKeys fills below.
constexpr std::array kOutputRows {int(keyREPFORMAT), int(keyFILE), int(parFileLimit),
    int(keyAPPEND), int(keyREPBUILD), int(parRepBuildNoLast), int(parRepBuildContinued),
    int(keyREPNEW), int(parRepNewNoClose), int(keySAMPLE), int(keyONSAMPLE), int(parNOEXIT),
    int(keyReplaceRep), int(parReplaceRepText), int(keyUPPER), int(keyLOWER), int(keyASCII),
    int(keyNOCOL), int(keyStick), int(keySEPSTR), int(keyUNDERLINE), int(keySeparatorDecimal),
    int(keySeparatorThousand), int(keyTag), int(keyDefFont), int(keyDefSize), int(keyDefStyle),
    int(keyCharWidth), int(keyFrame), int(keyFrameCover), int(keyFrameNo), int(keyFrameCoverNo),
    int(keyCopy), int(parCopyDown), int(parCopyTextFirst), int(parCopyTextBetween),
    int(parCopyTextLast), int(parInterfaceRepShowing), int(parInterfaceParam)};

} // namespace

// Replaces the whole set: a callback left empty in the new one is switched off, not inherited.
void SetBuildServices(TBuildServices installed)
{
    services() = std::move(installed);
}

// Returns a copy; to change one callback, alter the copy and pass it back to SetBuildServices.
TBuildServices BuildServices()
{
    return services();
}

// Returns true when the sample was written to the file or chosen as a frame. Unless forced, it
// needs the variable SampleReport to be TRUE in any letter case.
bool WriteSample(TRF &run, bool forced)
{
    if (!forced && StrUpper(run.Pars->Defs.GetVar("SampleReport")) != "TRUE") {
        // The argument is passed over unexpanded, so that the key's next argument is still found
        // in its place.
        run.SkipArgs(1);
        return false;
    }
    const AnsiString text = run.NextArgExpanded();
    TBuildRun &state = BuildRun(run);
    // A text that names a defined frame is not written here; the frame is noted as the part's
    // replacement.
    if (state.Frames.FindByName(text)) {
        state.SampleAsFrame = true;
        TReplacement &replacement = CurPart(run).Replacement;
        replacement.Text.reset();
        replacement.FrameName = text;
        return true;
    }
    EnsureRepFile(run);
    if (run.RepFormat == rtNone) {
        const QString suffix = QFileInfo(fromAnsi(run.RepFile)).suffix();
        // Only a format not yet chosen is taken from the file name: "a.html" looks up ".html", and
        // a name without a suffix leaves rtNone. rtExcel is turned into rtHExcel.
        int format = suffix.isEmpty() ? int(rtNone) : ReportTypeByExt(toAnsi(u'.' + suffix));
        if (format == rtExcel)
            format = rtHExcel;
        run.SetRepFormat(format);
    }
    run.SetLengthUnits();
    QFile file(fromAnsi(run.RepFile));
    // Appending needs an existing file; otherwise the file is created or emptied. Without the Text
    // flag Qt writes the bytes unchanged, line ends included.
    const bool append = run.AppendFile && file.exists();
    if (!file.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw EInOutError(fromAnsi(FormatVornError(recNoCreateFile, {run.RepFile}))
                + QStringLiteral(" (") + file.errorString() + QLatin1Char(')'),
            int(file.error()));
    }
    // A short write counts as a failure too, not only the -1 that Qt returns on error.
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        throw EInOutError(
            fromAnsi(run.RepFile) + QStringLiteral(": ") + file.errorString(), int(file.error()));
    }
    file.close();
    return true;
}

int HalfPoints(double points)
{
    // The default rounding mode rounds halves to even.
    const double halves = std::nearbyint(points * 2);
    // Written as a negated range test so that NaN, for which every comparison is false, is refused
    // as well. Converting such a value, or one out of range, to int would be undefined.
    if (!(halves >= INT_MIN && halves <= INT_MAX))
        throw EConvertError(FontSizeError(QString::number(points)));
    return int(halves);
}

// The two named widths match in any letter case; other words are converted as lengths, with
// millimetres and twips as the units passed.
int CharWidthTwips(const AnsiString &word, int charWidth)
{
    const AnsiString upper = StrUpper(word);
    if (upper == "NORMAL")
        return 148;
    if (upper == "CONDENSED")
        return 89;
    return LengthToWholeUnits(word, muMM, muTwip, charWidth);
}

void RegisterOutputKeys(TKeyProcArray &procs)
{
    // The key constants are cast here once, which keeps the table below to one short line per
    // handler.
    const auto start = [&procs](int row, TKeyProcFn fn) { procs[std::size_t(row)].Start = fn; };
    const auto end = [&procs](int row, TKeyProcFn fn) { procs[std::size_t(row)].End = fn; };
    start(keyREPFORMAT, startRepFormat);
    start(keyFILE, startFile);
    start(parFileLimit, startFileLimit);
    start(keyAPPEND, startAppend);
    start(keyREPBUILD, startRepBuild);
    // Only this key, REPNEW and ONSAMPLE have an End handler; their work has to wait until the
    // sub-keys have run.
    end(keyREPBUILD, endRepBuild);
    start(parRepBuildNoLast, startRepBuildNoLast);
    start(parRepBuildContinued, startRepBuildContinued);
    start(keyREPNEW, startRepNew);
    end(keyREPNEW, endRepNew);
    start(parRepNewNoClose, startRepNewNoClose);
    start(keySAMPLE, startSample);
    start(keyONSAMPLE, startOnSample);
    end(keyONSAMPLE, endOnSample);
    start(parNOEXIT, startNoExit);
    start(keyReplaceRep, startReplaceRep);
    start(parReplaceRepText, startReplaceRepText);
    start(keyUPPER, startUpper);
    start(keyLOWER, startLower);
    start(keyASCII, startAscii);
    start(keyNOCOL, startNoCol);
    start(keyStick, startStick);
    start(keySEPSTR, startSepStr);
    start(keyUNDERLINE, startUnderline);
    start(keySeparatorDecimal, startSeparatorDecimal);
    start(keySeparatorThousand, startSeparatorThousand);
    start(keyTag, startTag);
    start(keyDefFont, startDefFont);
    start(keyDefSize, startDefSize);
    start(keyDefStyle, startDefStyle);
    start(keyCharWidth, startCharWidth);
    start(keyFrame, startFrame);
    start(keyFrameCover, startFrameCover);
    start(keyFrameNo, startFrameNo);
    start(keyFrameCoverNo, startFrameCoverNo);
    start(keyCopy, startCopy);
    start(parCopyDown, startCopyDown);
    start(parCopyTextFirst, startCopyTextFirst);
    start(parCopyTextBetween, startCopyTextBetween);
    start(parCopyTextLast, startCopyTextLast);
    start(parInterfaceRepShowing, startInterfaceRepShowing);
    start(parInterfaceParam, startInterfaceParam);
}

std::span<const int> OutputKeyRows()
{
    return kOutputRows;
}

} // namespace kiv
