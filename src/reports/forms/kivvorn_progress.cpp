/*
 * Builds and drives the small window that shows how far a report build has come.
 * InstallProgressWindow hands the build a factory; each view it makes creates a form, puts one
 * TVornProgressFrame on it and sizes the form to the frame. The build then passes its texts and
 * figures to the view, which writes them into the frame's labels and bar. ShowAndPaint brings them
 * to the screen while the build holds the event loop. The view owns the form and frees it.
 */
#include "reports/forms/kivvorn_progress.h"

#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/controls/tprogressbar.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/tcolor.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// The fixed positions in CreateOn are laid out for this size: the bar runs from 8 to 405 of 413
// across and ends at 73 of 79 down.
constexpr int kFrameWidth = 413;
constexpr int kFrameHeight = 79;

// A label at its place; autoSize: it grows with its text (the given size is where it starts).
TLabel *label(TVornProgressFrame *frame, const QString &name, int left, int top, int width,
    int height, const QString &caption, bool autoSize = true)
{
    TLabel *made = TLabel::Create(frame);
    made->SetName(name);
    made->SetParent(frame);
    made->SetAutoSize(autoSize);
    // A zero width keeps the label's own default size; lbProc and lbState are made so, and grow
    // with their text.
    if (width > 0)
        made->SetBounds(left, top, width, height);
    else
        made->SetBounds(left, top, made->Width(), made->Height());
    made->SetCaption(caption);
    return made;
}

void blueText(TLabel *value)
{
    value->Font()->SetName(u"MS Sans Serif"_s);
    // A negative height counts the characters' pixels without the font's internal leading; at 96
    // dpi, 11 pixels are about 8 points.
    value->Font()->SetHeight(-11);
    value->Font()->SetColor(clBlue);
}

} // namespace

void TVornProgressFrame::describe(ClassBuilder<TVornProgressFrame> &c)
{
    // These names equal the ones CreateOn gives the controls with SetName, so keep the two in
    // step.
    c.field(u"lbProcCap"_s, &TVornProgressFrame::lbProcCap);
    c.field(u"lbAlreadyCap"_s, &TVornProgressFrame::lbAlreadyCap);
    c.field(u"lbRestCap"_s, &TVornProgressFrame::lbRestCap);
    c.field(u"lbProc"_s, &TVornProgressFrame::lbProc);
    c.field(u"lbAlready"_s, &TVornProgressFrame::lbAlready);
    c.field(u"lbRest"_s, &TVornProgressFrame::lbRest);
    c.field(u"lbState"_s, &TVornProgressFrame::lbState);
    c.field(u"prgVorn"_s, &TVornProgressFrame::prgVorn);
    c.field(u"butBreak"_s, &TVornProgressFrame::butBreak);
    c.method<&TVornProgressFrame::butBreakClick>(u"butBreakClick"_s);
}

TVornProgressFrame *TVornProgressFrame::CreateOn(TWinControl *parent)
{
    TVornProgressFrame *frame = TVornProgressFrame::Create(parent);
    frame->SetName(u"VornProgressFrame"_s);
    frame->SetParent(parent);
    frame->SetBounds(0, 0, kFrameWidth, kFrameHeight);
    frame->Font()->SetName(u"MS Sans Serif"_s);
    frame->Font()->SetHeight(-11);
    // The controls in creation order, at their places.
    frame->lbProcCap = label(frame, u"lbProcCap"_s, 8, 22, 116, 13, u"Выполнено процентов:"_s);
    frame->lbAlreadyCap = label(frame, u"lbAlreadyCap"_s, 8, 38, 43, 13, u"Прошло:"_s);
    frame->lbRestCap = label(frame, u"lbRestCap"_s, 176, 38, 52, 13, u"Осталось:"_s);
    frame->lbProc = label(frame, u"lbProc"_s, 136, 22, 0, 0, {});
    blueText(frame->lbProc);
    // Fixed width: the box runs from 56 to 161 and stays clear of the next caption at 176, however
    // long the text is.
    frame->lbAlready = label(frame, u"lbAlready"_s, 56, 38, 105, 13, {}, false);
    blueText(frame->lbAlready);
    frame->lbRest = label(frame, u"lbRest"_s, 232, 38, 105, 13, {}, false);
    blueText(frame->lbRest);
    frame->lbState = label(frame, u"lbState"_s, 8, 2, 0, 0, {});
    frame->lbState->Font()->SetName(u"MS Sans Serif"_s);
    frame->lbState->Font()->SetHeight(-11);
    frame->lbState->Font()->SetColor(clWindowText);
    frame->lbState->Font()->SetStyle(TFontStyles {fsBold});

    frame->prgVorn = TProgressBar::Create(frame);
    frame->prgVorn->SetName(u"prgVorn"_s);
    frame->prgVorn->SetParent(frame);
    frame->prgVorn->SetBounds(8, 56, 397, 17);
    frame->prgVorn->SetTabOrder(0);

    frame->butBreak = TButton::Create(frame);
    frame->butBreak->SetName(u"butBreak"_s);
    frame->butBreak->SetParent(frame);
    frame->butBreak->SetBounds(328, 8, 75, 41);
    frame->butBreak->SetCaption(u"Прервать"_s);
    frame->butBreak->SetCursor(crAppStart);
    frame->butBreak->SetTabOrder(1);
    frame->butBreak->OnClick = MakeMethod<&TVornProgressFrame::butBreakClick>(frame);
    return frame;
}

void TVornProgressFrame::butBreakClick(TObject *)
{
    ShowMessage(u"Нажато"_s);
}

TVornProgressView::TVornProgressView()
    : m_form(TCustomForm::CreateNew<TForm>(Application()))
{
    try {
        m_form->SetCaption(u"Прогресс построения"_s);
        m_form->SetPosition(poScreenCenter);
        m_form->SetBorderStyle(TFormBorderStyle::bsSingle);
        TBorderIcons icons = m_form->BorderIcons();
        icons.exclude(biMaximize);
        m_form->SetBorderIcons(icons);
        m_frame = TVornProgressFrame::CreateOn(m_form);
        // The client area takes the frame's size, so the title bar and border come on top of it.
        m_form->SetClientWidth(m_frame->Width());
        m_form->SetClientHeight(m_frame->Height());
    } catch (...) {
        // A destructor does not run for an object whose constructor threw, so the form is freed
        // here before the exception goes on.
        m_form->Free();
        throw;
    }
}

TVornProgressView::~TVornProgressView()
{
    m_form->Free();
}

void TVornProgressView::SetStateText(const QString &text)
{
    m_frame->lbState->SetCaption(text);
}

// The percentage feeds both label and bar: 40 shows as "40%" and puts the bar at 40. The bar's
// range is not set here, so its default applies.
void TVornProgressView::SetFigures(int percent, const QString &elapsed, const QString &rest)
{
    m_frame->lbAlready->SetCaption(elapsed);
    m_frame->lbRest->SetCaption(rest);
    m_frame->lbProc->SetCaption(QString::number(percent) + u'%');
    m_frame->prgVorn->SetPosition(percent);
}

bool TVornProgressView::IsVisible() const
{
    return m_form->Visible();
}

void TVornProgressView::ShowAndPaint()
{
    if (!m_form->Visible())
        m_form->Show();
    // The build keeps the event loop waiting: a new window is drawn only once the window system
    // has shown it, and what it covered is redrawn then. Window-system events alone: no input,
    // timer or socket runs in the middle of the build.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents
        | QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
    // Paints at once, because the new captions and bar position would otherwise wait for the event
    // loop that the build is holding.
    m_form->Repaint();
}

void InstallProgressWindow()
{
    // Each call makes a separate window, owned by whoever holds the returned pointer.
    SetProgressViewFactory([] { return std::make_unique<TVornProgressView>(); });
}

void RemoveProgressWindow()
{
    SetProgressViewFactory(nullptr);
}

} // namespace kiv
