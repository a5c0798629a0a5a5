/*
 * A frame for editing the text of a job and running it as a report. Init binds the text's data
 * source, in one way on Oracle and another elsewhere, and opens its dataset; FirstShow opens the
 * object list if it is still closed. The run action hands the memo's text to the report launcher,
 * whose messages return through OnVornMessage to the status text, while the post and cancel
 * actions work on the text's dataset.
 */
#include "reports/forms/kivjobfr.h"

#include "controls/kivmemo.h"
#include "data/datasets/kivdshelpers.h"
#include "env/databasekind.h"
#include "env/scriptregistration.h"
#include "foundation/kivmsg.h"
#include "platform/classes/classregistry.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/kernel/formresources.h"
#include "platform/ui/exceptionboundary.h"
#include "reports/build/kivvorn_launcher.h"
#include "shell/frames/kivgridfr.h"

// Outside any namespace, as Qt's resource initialisation must be.
static void initReportFormResources()
{
    Q_INIT_RESOURCE(reportforms);
}

namespace kiv {

using namespace Qt::StringLiterals;

void TJobFrame::describe(ClassBuilder<TJobFrame> &c)
{
    // Members are published under string names, so renaming one in C++ does not change its
    // published name.
    c.prop(u"JobText"_s, &TJobFrame::JobText);
    c.method<&TJobFrame::RunOneJobActionExecute>(u"RunOneJobActionExecute"_s);
    c.method<&TJobFrame::PostJobActionExecute>(u"PostJobActionExecute"_s);
    c.method<&TJobFrame::CanceJobActionExecute>(u"CanceJobActionExecute"_s);
    c.method<&TJobFrame::OnVornMessage>(u"OnVornMessage"_s);
    c.field(u"JobDBMemo"_s, &TJobFrame::JobDBMemo);
    c.field(u"JobTextDS"_s, &TJobFrame::JobTextDS);
    c.field(u"RunOneJobAction"_s, &TJobFrame::RunOneJobAction);
    c.field(u"PostJobAction"_s, &TJobFrame::PostJobAction);
    c.field(u"CanceJobAction"_s, &TJobFrame::CanceJobAction);
}

void TJobFrame::Init()
{
    m_objects = LastRootModuleSource(u"ObjDM"_s);
    inherited::Init();
    if (ComponentState().contains(csDesigning) || !JobTextDS)
        return;
    // On Oracle the text shares the dataset of the object list; elsewhere CreateProcListFor sets
    // up the source.
    if (IsOracle()) {
        JobTextDS->SetDataSet(m_objects ? m_objects->DataSet() : nullptr);
    } else {
        CreateProcListFor(JobTextDS, u"JobText"_s, u"поле_текст"_s, u":BASEID, :TYPEID"_s,
            u"ID;TYPEID"_s, m_objects);
    }
    if (TDataSet *text = JobText())
        text->Open();
}

void TJobFrame::FirstShow()
{
    if (!ComponentState().contains(csDesigning) && m_objects) {
        TDataSet *objects = m_objects->DataSet();
        if (objects && !objects->Active())
            guardEntryPoint([objects] { objects->Open(); });
    }
    inherited::FirstShow();
}

TDataSet *TJobFrame::JobText() const
{
    return JobTextDS ? JobTextDS->DataSet() : nullptr;
}

// Gives the name with a leading space and quotes, ready to follow a word, or an empty string when
// there is no dataset or no Name field.
QString TJobFrame::namePart() const
{
    TDataSet *objects = IsOracle() ? JobText() : (m_objects ? m_objects->DataSet() : nullptr);
    TField *name = objects ? objects->FindField(u"Name"_s) : nullptr;
    return name ? u" \""_s + name->AsString() + u'"' : QString();
}

void TJobFrame::RunOneJobActionExecute(TObject *)
{
    const QString name = namePart();
    // Only IDNO stops the run; any other answer goes on.
    if (AskYesNo(u"Выполнить задание"_s + name + u'?') == IDNO)
        return;
    SetStatusText(u"Выполняется задание"_s + name + u"... "_s);
    // Taken from the memo and not from the dataset, so edits not yet posted are run as well.
    const QString text = JobDBMemo ? JobDBMemo->GetText() : QString();
    const bool done = RunReportText(
        toAnsi(text), [this](const AnsiString &message) { OnVornMessage(message); });
    // Appended to the status text as it stands now, which is the last message of the run if there
    // was one.
    SetStatusText(StatusText()
        + (done ? u" Выполнение задания успешно окончено"_s : u" Выполнение задания прервано!"_s));
}

void TJobFrame::OnVornMessage(const AnsiString &text)
{
    SetStatusText(fromAnsi(text));
}

void TJobFrame::PostJobActionExecute(TObject *)
{
    TDataSet *text = JobText();
    // Nothing is posted unless an edit or insert is under way, so the action does no harm while
    // browsing.
    if (text && (text->State() == dsEdit || text->State() == dsInsert))
        text->Post();
}

void TJobFrame::CanceJobActionExecute(TObject *)
{
    TDataSet *text = JobText();
    if (text && (text->State() == dsEdit || text->State() == dsInsert))
        text->Cancel();
}

void RegisterJobFrameClass()
{
    // Comes first so that the resource path given below can be found.
    initReportFormResources();
    RegisterClass(TJobFrame::classInfo());
    RegisterFormResource(TJobFrame::classInfo(), u":/forms/reports/kivjobfr.txt"_s);
}

void RegisterJobFrameScriptClass()
{
    RegisterScriptClasses<TJobFrame>();
}

// Undoes RegisterJobFrameClass in reverse order; the script registration is not touched.
void UnregisterJobFrameClass()
{
    UnregisterFormResource(TJobFrame::classInfo());
    UnRegisterClass(TJobFrame::classInfo());
}

} // namespace kiv
