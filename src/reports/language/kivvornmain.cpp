/*
 * Carries one report run from creation to release and sends its messages out. Factories registered
 * in process-wide slots must be there before a run is built, because the TRF constructor asks them
 * for its view and extension. RunReportByKey then lends the run a token list, lets RunReportKeys
 * work through the key text and turns the outcome into a bool. Key procedures read their arguments
 * by moving the shared cursor Pars->Pos. RF and VornStopped are global, so one run at a time is
 * accepted.
 */
#include "reports/language/kivvornmain.h"

#include "env/trootenv.h"
#include "foundation/kivparam.h"
#include "platform/classes/tcomponent.h"
#include "platform/core/exceptions.h"
#include "platform/core/numbertext.h"
#include "reports/language/kivvorndlgmodel.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornerrors.h"

#include <QFile>

#include <algorithm>

namespace kiv {

TRF *RF = nullptr;
bool VornStopped = false;

namespace {

struct RunSlots
{
    TRunViewFactory view;
    TRunExtensionFactory extension;
    TFormatExpander expander;
};

RunSlots &runSlots()
{
    // Built on the first call, so a factory may be registered from another static initializer
    // whatever the order of start-up.
    static RunSlots registered;
    return registered;
}

// Without an environment or the parameter service the answer is 300. Text that is no number gives
// 0, which ReportSQLTimeout takes as not read yet.
int readTimeout()
{
    IrParams *params = RootEnv() ? RootEnv()->service<IrParams>() : nullptr;
    const QString text = params ? params->ReadString(QStringLiteral("DB"),
                             QStringLiteral("ReportTimeout"), QStringLiteral("300"))
                                : QStringLiteral("300");
    return StrToIntDef(text.trimmed(), 0);
}

} // namespace

void SetRunViewFactory(TRunViewFactory factory)
{
    runSlots().view = std::move(factory);
}

void SetRunExtensionFactory(TRunExtensionFactory factory)
{
    runSlots().extension = std::move(factory);
}

void SetFormatExpander(TFormatExpander expander)
{
    runSlots().expander = std::move(expander);
}

bool HasFormatExpander()
{
    return bool(runSlots().expander);
}

int ReportSQLTimeout()
{
    static int seconds = 0;
    if (seconds == 0)
        seconds = readTimeout();
    return seconds;
}

void TBatchRunView::AppendToLast(const QString &text)
{
    if (Lines.isEmpty())
        Lines.append(text);
    else
        Lines.last() += text;
}

void TBatchRunView::ShowModal()
{
    // Nobody can close it: it closes as a person closing it would.
    if (Run)
        Run->FormClose();
}

// The view factory gets the run while m_extension is still empty; the extension factory can
// already use the view. A view factory that returns nothing also leads to the batch view, because
// the rest of the class uses m_view without a check.
TRF::TRF()
    : SQLTimeout(ReportSQLTimeout())
    , m_ownedDataSets(TComponent::Create(nullptr))
{
    VornStopped = false;
    DataSetOwner = m_ownedDataSets.get();
    if (runSlots().view) {
        m_view = runSlots().view(*this);
    }
    if (!m_view) {
        auto batch = std::make_unique<TBatchRunView>();
        batch->Run = this;
        m_view = std::move(batch);
    }
    if (runSlots().extension)
        m_extension = runSlots().extension(*this);
}

TRF::~TRF()
{
    // A kept dialog window closes with the run unless its caller takes it.
    if (DialogOut && Dialog) {
        // After the move Dialog is empty, so the reset below frees nothing the caller now owns.
        Dialog->Detach();
        *DialogOut = std::move(Dialog);
    }
    Dialog.reset();
    DlgMems.reset();
    if (m_extension) {
        // An exception leaving a destructor would end the program. The extension is told while
        // Reports and the view still exist.
        try {
            m_extension->Destroying(*this);
        } catch (...) { }
    }
    m_extension.reset();
    Reports.reset();
    m_mesFile.reset();
    m_view.reset();
}

void TRF::SetRepFormat(int index)
{
    if (index < 0 || index >= kRepTypeCount)
        index = rtNone;
    // Stored before the extension is told, so that it can read the new format from the run.
    RepFormat = index;
    if (Pars) {
        const TPropRepType &row = kRepTypes[std::size_t(index)];
        Pars->Defs.SetVar("RepFormat", row.Alias, vkSystem, true);
        Pars->Defs.SetVar("RepExt", row.Ext, vkSystem, true);
    }
    if (m_extension)
        m_extension->RepFormatChanged(*this);
}

void TRF::EscapeText(AnsiString &text)
{
    if (!m_extension || !m_extension->EscapeText(*this, text)) {
        VornError(this, recGeneralError,
            {toAnsi(u"не установлено экранирование текста отчета (EscapeText)")});
    }
}

bool TRF::FindDataByName(std::string_view name, TVornData *&data)
{
    data = nullptr;
    return m_extension && m_extension->FindData(*this, name, data);
}

void TRF::SetLengthUnits()
{
    ArgUnit = muChar;
    WorkUnit = RepFormat == rtNone || RepFormat == rtText ? muChar : muTwip;
}

AnsiString TRF::ArgText(int index) const
{
    return Pars ? Pars->GetText(index) : AnsiString();
}

AnsiString TRF::NextArg()
{
    if (!Pars)
        return {};
    // The cursor rests on the last token read, so it steps first. For a key at position 4 with two
    // arguments, two calls read 5 and 6 and leave the cursor at 6; ProcessKey then moves it to 7,
    // the next key.
    ++Pars->Pos;
    return Pars->GetText(Pars->Pos);
}

AnsiString TRF::PrevArg()
{
    if (!Pars)
        return {};
    --Pars->Pos;
    return Pars->GetText(Pars->Pos);
}

void TRF::SkipArgs(int count)
{
    if (Pars)
        Pars->Pos += count;
}

AnsiString TRF::expanded(const AnsiString &text)
{
    if (!runSlots().expander) {
        VornError(this, recGeneralError,
            {toAnsi(u"не установлена служба форматированных строк (ExpandFormatString)")});
    }
    return runSlots().expander(*this, text);
}

AnsiString TRF::NextArgExpanded()
{
    return expanded(NextArg());
}

AnsiString TRF::PeekArgExpanded(int ahead)
{
    // The cursor stays put: ahead = 1 gives the token NextArg would read next.
    return expanded(Pars ? Pars->GetText(Pars->Pos + ahead) : AnsiString());
}

void TRF::ResetRunState()
{
    // Continued is read at the time of the call: steps 1 to 4 get the value of the part that
    // ended, steps 5 to 10 that of the part that begins.
    const auto step = [this](int number) {
        if (m_extension)
            m_extension->ResetStep(*this, number, Continued);
    };
    ReportQueryCount = 0;
    // RunTopKey records a key before running it, so the last entry is the key at work: three
    // entries give 2, none gives 0.
    ResetKeyIndex = Pars ? std::max(0, int(Pars->Executed.size()) - 1) : 0;
    CurSection = -2;
    // Copied before it is cleared, because step 9 still depends on it.
    const bool continueParts = ContinueParts;
    ContinueParts = false;
    SepStr = " ";
    step(1);

    ShowMes = false;
    step(2);

    DoingText = toAnsi(u"Делаю: ");
    SqlText.clear();
    FileText.clear();
    PrepareText = toAnsi(u"Готовлю файл ");
    PrepareTail = " ...";
    OkText = "Ok";
    SuccessText = toAnsi(u"Выполнение успешно завершено!\r\n");
    TryExecText = "TryExec error";
    step(3);

    step(4);

    // ContinueNext serves one reset: it becomes Continued here and must be set again for a further
    // continuation.
    Continued = ContinueNext;
    ContinueNext = false;
    step(5);

    if (!Continued) {
        SectionNo = 1;
        PartNo = 1;
        ProgressState = rpsNone;
        ProgressCount = 0;
        RepTitle.clear();
        FilesFolder.clear();
        RepFile.clear();
        AppendFile = false;
        ReportShowing = true;
    } else {
        // A continued part keeps its title, file names and progress, and only the numbers move on,
        // for example from 1 to 2.
        ++SectionNo;
        ++PartNo;
    }
    step(6);
    step(7);
    step(8);
    if (!continueParts)
        step(9);
    step(10);
}

void TRF::RunEndActions()
{
    if (ListVarsAtExit)
        ListVariables();
    if (PauseAtExit) {
        // FormClose lets the window go at once while StopRequested is set, so the flag is cleared
        // for the pause and the earlier value put back after it.
        const bool stop = StopRequested;
        StopRequested = false;
        VornPause(this, true, true);
        StopRequested = stop;
    }
}

void TRF::writeMessageFile(std::string_view text)
{
    const QString name = fromAnsi(MesFile);
    // A changed MesFile or a cleared MesFileOpen opens the file anew, and opening truncates what
    // it held.
    if (!MesFileOpen || !m_mesFile || m_mesFile->fileName() != name) {
        m_mesFile.reset();
        auto file = std::make_unique<QFile>(name);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // Nothing is left half-open, and the error itself can still be shown.
            const AnsiString failed = MesFile;
            MesFile.clear();
            MesFileOpen = false;
            throw EInOutError(fromAnsi(FormatVornError(recNoCreateFile, {failed}))
                    + QStringLiteral(" (") + file->errorString() + QLatin1Char(')'),
                int(file->error()));
        }
        m_mesFile = std::move(file);
        MesFileOpen = true;
    }
    AnsiString line(text);
    line += '\n';
    if (m_mesFile->write(line.data(), qint64(line.size())) != qint64(line.size())
        || !m_mesFile->flush()) {
        // The reason and the name are copied first, since the next lines destroy their sources.
        // With MesFile empty, AddMessage no longer tries the file, so the error can be reported
        // without failing again.
        const QString reason = m_mesFile->errorString();
        const AnsiString failed = MesFile;
        m_mesFile.reset();
        MesFile.clear();
        MesFileOpen = false;
        throw EInOutError(fromAnsi(failed) + QStringLiteral(": ") + reason, 5);
    }
}

void TRF::AddMessage(std::string_view text, bool show, bool newLine)
{
    // The callback has the text before the file is tried; a failed write throws, and the line then
    // does not reach the log.
    if (OnMessage)
        OnMessage(AnsiString(text));
    if (!MesFile.empty())
        writeMessageFile(text);
    if (!ScreenOut)
        return;
    if (show)
        ShowLog();
    const QString shown = fromAnsi(text);
    if (newLine || m_view->LineCount() == 0)
        m_view->AddLine(shown);
    else
        m_view->AppendToLast(shown);
}

void TRF::ShowLog()
{
    m_view->ShowLog();
}

void TRF::ListVariables()
{
    AddMessage({}, false, true);
    // Appended to the empty line just added, so in the log the heading starts a line of its own.
    // The message file gets both as separate lines.
    AddMessage(toAnsi(u"СПИСОК ПЕРЕМЕННЫХ:"), false, false);
    if (!Pars)
        return;
    for (int i = 0; i < Pars->Defs.Count(); ++i) {
        const TDef &def = *Pars->Defs.GetItem(i);
        AddMessage('"' + def.Name + "\" = \"" + def.Value + '"', false, true);
    }
}

// The first close during a run is refused and becomes a stop request; the next one is allowed.
// CloseAllowed lets one close through without a stop and is used up by any call.
bool TRF::FormClose()
{
    bool allowed = true;
    if (!StopRequested && !CloseAllowed) {
        allowed = false;
        StopRequested = true;
        VornStopped = true;
    }
    CloseAllowed = false;
    return allowed;
}

namespace {

// RF for the time of a run, whatever ends it.
class RunningKept
{
public:
    explicit RunningKept(TRF *run) { RF = run; }
    ~RunningKept() { RF = nullptr; }
    RunningKept(const RunningKept &) = delete;
    RunningKept &operator=(const RunningKept &) = delete;
};

AnsiString exceptionText(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return toAnsi(own->message());
    return toAnsi(QString::fromUtf8(e.what()));
}

} // namespace

bool RunReportByKey(const AnsiString &text, std::unique_ptr<TReports> &reports,
    const TVornMessageProc &onMessage, const TKeyProcArray *keyProcs,
    const std::function<void(TRF &run)> &onFinished)
{
    // Refused before a TRF is built, because its constructor would clear the VornStopped of the
    // running report.
    if (RF) {
        // A formula or a dialog script of the running report: the running one stays intact.
        if (onMessage)
            onMessage(FormatVornError(recGeneralError, {toAnsi(u"отчет уже выполняется")}));
        return false;
    }
    bool result = false;
    try {
        auto run = std::make_unique<TRF>();
        const RunningKept running(run.get());
        run->DataSetOwner = nullptr;
        run->SetCaption(QStringLiteral("KIV-Vorn ") + fromAnsi(VornVersionText()));
        run->KeyText = text;
        run->OnMessage = onMessage;
        run->OnError = nullptr;
        run->ErrorsHidden = false;
        run->OnCheckFile = nullptr;
        run->RepOpener = nullptr;
        run->DialogOut = nullptr;
        auto pars = std::make_unique<TVornPars>(keyProcs ? keyProcs : &KeyProcs(), run.get());
        run->Pars = pars.get();
        try {
            // The report list is handed over only on success; otherwise the caller's pointer stays
            // as it was.
            if (RunReportKeys(run.get(), pars, {}, true))
                reports = std::move(run->Reports);
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            // VornError may itself end in EAbort. Caught here, it does not skip the pause and
            // onFinished below.
            try {
                VornError(run.get(), recGeneralError, {exceptionText(e)});
            } catch (const EAbort &) { }
        }
        // Taken before the pause and onFinished, so a change they make to VornStopped does not
        // alter the answer.
        result = !VornStopped;
        if (VornStopped)
            VornPause(run.get(), true, true);
        if (onFinished)
            onFinished(*run);
        // Pars is a plain pointer to what the next line frees; cleared first, it cannot dangle
        // while the run's destructor calls the extension.
        run->Pars = nullptr;
        pars.reset();
        run.reset();
    } catch (...) {
        result = false;
    }
    return result;
}

} // namespace kiv
