#pragma once

#include "platform/classes/tobject.h"
#include "platform/core/codepage.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvornpars.h"
#include "reports/language/kivvornreports.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

class QFile;

namespace kiv {

// The report run object: the whole state of one run, from the launcher's creation to its
// release. It is headless; the run window is a view it talks to, and the objects whose types
// belong to the output and build libraries (parts, columns, styles, pages, the format-string
// registry, the progress frame) live in an extension those libraries fill at start-up.

class TComponent;
class TDataSet;
class TDlgMems;
class TDlgRep;
class TVornData;

// Where a run's messages are shown. The program's start-up installs the run window; without it
// a run uses the batch view (never visible: pauses return at once, a modal show ends at once).
class IRunView
{
public:
    virtual ~IRunView() = default;
    virtual void SetCaption(const QString &caption) = 0;
    virtual void AddLine(const QString &text) = 0;
    virtual void AppendToLast(const QString &text) = 0;
    virtual void Clear() = 0;
    virtual int LineCount() const = 0;
    // Makes the log visible and shows the window (no modal loop).
    virtual void ShowLog() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    // Until the window is closed (a close the run allows).
    virtual void ShowModal() = 0;
    // Closes the window for good at the end of a stopped run.
    virtual void Close() = 0;
    // Handles what is pending, waiting at most maxWaitMs for something to come.
    virtual void ProcessEvents(int maxWaitMs) = 0;
};

// The batch view: keeps the lines, shows nothing.
class TBatchRunView : public IRunView
{
public:
    void SetCaption(const QString &caption) override { Caption = caption; }
    void AddLine(const QString &text) override { Lines.append(text); }
    void AppendToLast(const QString &text) override;
    void Clear() override { Lines.clear(); }
    int LineCount() const override { return int(Lines.size()); }
    void ShowLog() override { }
    void Show() override { }
    void Hide() override { }
    bool IsVisible() const override { return false; }
    void ShowModal() override;
    void Close() override { }
    void ProcessEvents(int) override { }

    QString Caption;
    QStringList Lines;
    TRF *Run = nullptr;
};

// The run's objects of the upper libraries. ResetRunState calls ResetStep at each of its steps 1 to
// 10 after its own work of that step (step 9, freeing the format-string registry, only when the
// run does not continue into a new part); the run's destruction calls Destroying first.
class IRunExtension
{
public:
    virtual ~IRunExtension() = default;
    virtual void ResetStep(TRF &run, int step, bool continued) = 0;
    virtual void Destroying(TRF &run) = 0;
    // After a key failed: the lines of every horizontal page joined into the first.
    virtual void JoinPages(TRF &run) = 0;
    // The current part's line-break text replaced, answering the one it had; without a part
    // nothing changes and the text given comes back.
    virtual AnsiString ExchangeLineBreak(TRF &run, const AnsiString &text)
    {
        (void)run;
        return text;
    }
    // The report data set of that alias (ignoring case) that the data keys opened for the run or
    // its current part; none by default.
    virtual TDataSet *FindPartDataSet(TRF &run, std::string_view alias)
    {
        (void)run;
        (void)alias;
        return nullptr;
    }
    // The run's data set of that name (see TRF::FindDataByName); none and false by default.
    virtual bool FindData(TRF &run, std::string_view name, TVornData *&data)
    {
        (void)run;
        (void)name;
        data = nullptr;
        return false;
    }
    // A format string compiled for the run over a data set: each call formats its current
    // record. An empty function when there is no compiler.
    virtual std::function<AnsiString()> CompileRecordFormat(
        TRF &run, const AnsiString &format, TDataSet &dataSet)
    {
        (void)run;
        (void)format;
        (void)dataSet;
        return {};
    }
    // After SetRepFormat stored a new format.
    virtual void RepFormatChanged(TRF &run) { (void)run; }
    // Escapes the text for the run's output; false when the extension cannot.
    virtual bool EscapeText(TRF &run, AnsiString &text)
    {
        (void)run;
        (void)text;
        return false;
    }
};

using TRunViewFactory = std::function<std::unique_ptr<IRunView>(TRF &run)>;
using TRunExtensionFactory = std::function<std::unique_ptr<IRunExtension>(TRF &run)>;
// The one-shot format-string expansion (no column, no level, widths 10, page -1).
using TFormatExpander = std::function<AnsiString(TRF &run, const AnsiString &text)>;
// The start-up's slots; an empty function empties a slot.
void SetRunViewFactory(TRunViewFactory factory);
void SetRunExtensionFactory(TRunExtensionFactory factory);
void SetFormatExpander(TFormatExpander expander);
bool HasFormatExpander();

using TVornMessageProc = std::function<void(const AnsiString &text)>;
// The error recorded, or none (a text that could not be prepared and recorded nothing).
using TVornErrorCallback = std::function<void(const TVornErr *error)>;

class TRF
{
public:
    TRF();
    ~TRF();
    TRF(const TRF &) = delete;
    TRF &operator=(const TRF &) = delete;

    // Key text
    AnsiString KeyText;
    TVornPars *Pars = nullptr; // the launcher's
    int ResetKeyIndex = 0;

    // Output
    int RepFormat = rtNone;
    int &ReportType = RepFormat; // the name the build and the writers use
    int FileLimit = 0;
    AnsiString RepFile;
    AnsiString FilesFolder;
    AnsiString RepTitle;
    std::unique_ptr<TReports> Reports;
    bool AppendFile = false;
    bool ReportShowing = true;
    AnsiString FontName = "Times";
    int FontSize = 20;
    int FontStyle = 0;
    TMeasUnit ArgUnit = muChar; // of length arguments without a unit
    TMeasUnit WorkUnit = muChar; // of the run's lengths
    int CharWidth = 89;
    AnsiString SepStr = " ";
    int CurSection = -2;
    int SectionNo = 1;
    int PartNo = 1;
    bool XmlText = false; // formulas being read from XML text

    // Data
    AnsiString DBName = "KIV";
    int SQLTimeout = 0;
    TComponent *DataSetOwner = nullptr;
    int ReportQueryCount = 0;

    // Messages
    TVornMessageProc OnMessage;
    TVornErrorCallback OnError;
    bool ErrorsHidden = false;
    bool ScreenOut = true;
    bool ShowMes = false;
    bool ShowAll = false;
    AnsiString MesFile;
    bool MesFileOpen = false;
    AnsiString DoingText;
    AnsiString SqlText;
    AnsiString FileText;
    AnsiString PrepareText;
    AnsiString PrepareTail;
    AnsiString OkText;
    AnsiString SuccessText;
    AnsiString TryExecText;

    // Run control
    bool KeyPressed = false;
    bool StopRequested = false;
    bool CloseAllowed = false;
    bool PauseOnError = false;
    bool Debug = false;
    bool StepByStep = false;
    bool OnExit = false;
    bool PauseAtExit = false;
    bool ListVarsAtExit = false;
    bool DialogShowing = true;
    // The dialogs: the run's pages, then the description being built or kept (freed first).
    std::unique_ptr<TDlgMems> DlgMems;
    std::unique_ptr<TDlgRep> Dialog;
    // Where a kept dialog goes when the run is freed (detached from it); none frees it.
    std::unique_ptr<TDlgRep> *DialogOut = nullptr;
    double EngineVersion = kEngineVersion;
    bool FirstTrace = true;
    std::uint32_t LastKeyTick = 0;
    std::int32_t LastTraceLines = 0;
    std::int64_t PauseTime = 0; // milliseconds spent waiting for the user

    // SUB calls: the argument positions of the open calls, kept here rather than on the C++ stack.
    static constexpr int kCallStackSize = 999;
    std::int32_t CallDepth = 0;
    std::array<std::int32_t, kCallStackSize> CallStack {};

    // Continuation
    bool ContinueNext = false;
    bool Continued = false;
    bool ContinueParts = false;

    // Progress
    bool ProgressOn = true;
    int ProgressDelay = 10000;
    TVornProgressState ProgressState = rpsNone;
    int ProgressCount = 0;

    // Callbacks of the report files and REPOPEN
    std::function<bool(const AnsiString &fileName)> OnCheckFile;
    // REPOPEN's: may clear open to keep the file from being opened.
    std::function<void(const AnsiString &fileName, bool &open)> RepOpener;
    // Milliseconds spent opening reports (REPOPEN) and building them (REPBUILD).
    std::int64_t RepOpenTime = 0;
    std::int64_t BuildTime = 0;

    IRunView &View() { return *m_view; }
    IRunExtension *Extension() { return m_extension.get(); }
    void SetCaption(const QString &caption) { m_view->SetCaption(caption); }

    // The output format (a row of kRepTypes) with the variables "RepFormat" and "RepExt"; the
    // extension hears of it (its styles are tagged with the format).
    void SetRepFormat(int index);
    // In place for the output: RTF rules for RTF, else HTML rules with the run's markup line
    // break and blanks. Without an extension that escapes, error 20 naming the service.
    void EscapeText(AnsiString &text);
    // Argument unit CH; working unit CH for none and text, TW otherwise.
    void SetLengthUnits();

    // The token cursor (Pars->Pos) and the token texts.
    AnsiString ArgText(int index) const;
    AnsiString NextArg();
    AnsiString PrevArg();
    void SkipArgs(int count);
    // Through the installed expander; without one, error 20 naming it.
    AnsiString NextArgExpanded();
    AnsiString PeekArgExpanded(int ahead);
    // A text through the installed expander, as NextArgExpanded expands an argument.
    AnsiString ExpandFormat(const AnsiString &text) { return expanded(text); }

    // A single letter from A to the letter of the current part's last data set: that data set
    // of the part by position (true); any other name: the data set the report opened under it,
    // ignoring case (false); none when missing or without the build's share of the run.
    bool FindDataByName(std::string_view name, TVornData *&data);

    void ResetRunState();
    // The variables and/or a pause, as ONEXIT chose.
    void RunEndActions();

    // The caller's callback, then the message file, then the log while ScreenOut is on.
    void AddMessage(std::string_view text, bool show, bool newLine);
    void ShowLog();
    void ListVariables();

    // The window's events: a key press; a close answers whether the window may go.
    void FormKeyPress() { KeyPressed = true; }
    bool FormClose();

private:
    AnsiString expanded(const AnsiString &text);
    void writeMessageFile(std::string_view text);

    std::unique_ptr<IRunView> m_view;
    std::unique_ptr<IRunExtension> m_extension;
    OwnedPtr<TComponent> m_ownedDataSets;
    std::unique_ptr<QFile> m_mesFile;
};

// The running report (none between runs) and whether it was stopped or failed.
extern TRF *RF;
inline TRF *&RunningReport = RF;
extern bool VornStopped;
inline bool &RunFailed = VornStopped;

// "DB"/"ReportTimeout" of the program parameters ("300" by default), read once per process, and
// again while it reads as 0.
int ReportSQLTimeout();

// Runs a report text: the run object, its Pars over the handler table (the installed one when
// none is given), the keys, and the report list handed over when the keys ran to the end. True
// when the run was not stopped and raised no error. A run started while another is running is
// refused (false, with an "Ошибка: ..." message to the callback).
// onFinished sees the run object (its Pars still there) after the keys, however they ended.
bool RunReportByKey(const AnsiString &text, std::unique_ptr<TReports> &reports,
    const TVornMessageProc &onMessage, const TKeyProcArray *keyProcs = nullptr,
    const std::function<void(TRF &run)> &onFinished = {});

} // namespace kiv
