/*
 * Gives a report run a window for its messages: a stay-on-top form with a read-only log, and a
 * view through which the run drives it. InstallRunWindow registers a factory that makes a
 * TRunFormView for a run; the view makes the form and frees it in its destructor. Text goes
 * through the view into the log, while key presses and closing go back to the run through the
 * form's Run pointer. That pointer is borrowed, and the view clears it before the form goes.
 */
#include "reports/forms/trunform.h"

#include "platform/classes/tstrings.h"
#include "platform/forms/controls/trichedit.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/ui/tcolor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

constexpr int kRunFormWidth = 478;
constexpr int kRunFormHeight = 260;
// $F7F5C8, blue-green-red: the log's pale cyan.
constexpr TColor kLogColor = 16250312;

// A run started from a modal window (a formula of the calculator, a dialog's script) shows its
// window while that one is modal, and Qt would block the run window's keys and close button, so
// PAUSE could never end: shown then, the run window is modal itself.
void takeInputFromModal(TRunForm &form)
{
    QWidget *widget = form.Handle();
    // The modality is settled before showing: Qt applies a changed modality to a visible window
    // only after it is hidden and shown again.
    if (widget->isVisible())
        return;
    QWidget *modal = QApplication::activeModalWidget();
    widget->setWindowModality(modal && modal != widget ? Qt::ApplicationModal : Qt::NonModal);
}

} // namespace

void TRunForm::describe(ClassBuilder<TRunForm> &c)
{
    c.field(u"reMes"_s, &TRunForm::reMes);
    c.method<&TRunForm::reMesChange>(u"reMesChange"_s);
    c.method<&TRunForm::FormKeyPress>(u"FormKeyPress"_s);
    c.method<&TRunForm::FormClose>(u"FormClose"_s);
}

TRunForm *TRunForm::CreateFor(TRF &run)
{
    auto *form = TCustomForm::CreateNew<TRunForm>(Application());
    try {
        form->Run = &run;
        form->SetName(u"RF"_s);
        form->SetWidth(kRunFormWidth);
        form->SetHeight(kRunFormHeight);
        form->SetPosition(poScreenCenter);
        form->SetFormStyle(fsStayOnTop);
        form->SetKeyPreview(true);
        form->SetColor(clWindow);
        form->OnClose = MakeMethod<&TRunForm::FormClose>(form);
        form->OnKeyPress = MakeMethod<&TRunForm::FormKeyPress>(form);

        TRichEdit *log = TRichEdit::Create(form);
        log->SetName(u"reMes"_s);
        log->SetParent(form);
        log->SetAlign(alClient);
        log->SetBorderStyle(bsNone);
        log->SetReadOnly(true);
        log->SetScrollBars(ssVertical);
        log->SetColor(kLogColor);
        log->Font()->SetColor(clNavy);
        log->SetVisible(false);
        log->OnChange = MakeMethod<&TRunForm::reMesChange>(form);
        form->reMes = log;
    } catch (...) {
        // A half-built form is freed here, since the caller never receives a pointer to it.
        form->Free();
        throw;
    }
    return form;
}

void TRunForm::reMesChange(TObject *)
{
    // Messages come during long work on the main thread: paint them now.
    reMes->Invalidate();
    reMes->Update();
}

void TRunForm::FormKeyPress(TObject *, QChar &)
{
    if (Run)
        Run->FormKeyPress();
}

void TRunForm::FormClose(TObject *, TCloseAction &action)
{
    // caNone refuses the close and keeps the window open while the run answers false. With no run
    // attached the action stays as it came.
    if (Run && !Run->FormClose())
        action = caNone;
}

TRunFormView::TRunFormView(TRF &run)
    : m_form(TRunForm::CreateFor(run))
{ }

TRunFormView::~TRunFormView()
{
    // Cut before Free, so that a close or key event raised during the teardown finds no run to
    // call.
    m_form->Run = nullptr;
    m_form->Free();
}

void TRunFormView::SetCaption(const QString &caption)
{
    m_form->SetCaption(caption);
}

void TRunFormView::AddLine(const QString &text)
{
    m_form->reMes->Lines()->Add(text);
}

// An empty log has no last line, so the text becomes the first one; otherwise the last line is
// read, extended and put back.
void TRunFormView::AppendToLast(const QString &text)
{
    TStrings *lines = m_form->reMes->Lines();
    if (lines->Count() == 0)
        lines->Add(text);
    else
        lines->Put(lines->Count() - 1, lines->Get(lines->Count() - 1) + text);
}

void TRunFormView::Clear()
{
    m_form->reMes->Lines()->Clear();
}

int TRunFormView::LineCount() const
{
    return m_form->reMes->Lines()->Count();
}

void TRunFormView::ShowLog()
{
    m_form->reMes->SetVisible(true);
    takeInputFromModal(*m_form);
    m_form->Show();
}

void TRunFormView::Show()
{
    takeInputFromModal(*m_form);
    m_form->Show();
}

void TRunFormView::Hide()
{
    m_form->Hide();
}

bool TRunFormView::IsVisible() const
{
    return m_form->Visible();
}

void TRunFormView::ShowModal()
{
    // CreateFor leaves the log hidden, so it is shown here as in ShowLog; the plain Show doesn't
    // touch it.
    m_form->reMes->SetVisible(true);
    m_form->ShowModal();
}

void TRunFormView::Close()
{
    m_form->Close();
}

void TRunFormView::ProcessEvents(int maxWaitMs)
{
    // Waits for the next event, a timer bounding the wait.
    QTimer bound;
    // One timeout is enough: its event ends a wait in which nothing else arrives.
    bound.setSingleShot(true);
    bound.start(maxWaitMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void InstallRunWindow()
{
    SetRunViewFactory([](TRF &run) { return std::make_unique<TRunFormView>(run); });
}

void RemoveRunWindow()
{
    SetRunViewFactory(nullptr);
}

} // namespace kiv
