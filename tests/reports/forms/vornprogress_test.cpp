/*
 * Checks the report progress window in two ways: the first test inspects the frame's controls as
 * built, and the other two drive a TVornProgress and read the labels it fills. Those two replace
 * the clock with a lambda over a local variable, so delays and elapsed times are exact and nothing
 * waits. They install the progress window before the run and remove it at the end. In between,
 * View() is null until the window is due, then gives the view whose frame holds the figures.
 */
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/controls/tprogressbar.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/ui/messagebox.h"
#include "reports/build/kivvorn_progressinfo.h"
#include "reports/forms/kivvorn_progress.h"
#include "reports/language/kivvornmain.h"
#include "support/answeringpresenter.h"

#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kiv;
using namespace Qt::StringLiterals;

namespace vornprogressformtest {

TEST(VornProgressFrame, ControlsStandAtTheirPlacesWithTheirTexts)
{
    TVornProgressView view;
    TVornProgressFrame *frame = view.Frame();
    EXPECT_EQ(frame->Width(), 413);
    EXPECT_EQ(frame->Height(), 79);
    EXPECT_EQ(view.Form()->Caption(), u"Прогресс построения"_s);
    EXPECT_EQ(view.Form()->ClientWidth(), 413);
    EXPECT_EQ(view.Form()->ClientHeight(), 79);
    const struct
    {
        TControl *control;
        const char *name;
        int left, top, width, height; // width 0: sized by its text
        // nullptr leaves the caption unchecked, as for the labels that a run fills.
        const char16_t *caption;
    } controls[] = {
        // The captions grow with their texts, which the system's font may make wider.
        {frame->lbProcCap, "lbProcCap", 8, 22, 0, 0, u"Выполнено процентов:"},
        {frame->lbAlreadyCap, "lbAlreadyCap", 8, 38, 0, 0, u"Прошло:"},
        {frame->lbRestCap, "lbRestCap", 176, 38, 0, 0, u"Осталось:"},
        {frame->lbProc, "lbProc", 136, 22, 0, 0, nullptr},
        {frame->lbAlready, "lbAlready", 56, 38, 105, 13, nullptr},
        {frame->lbRest, "lbRest", 232, 38, 105, 13, nullptr},
        {frame->lbState, "lbState", 8, 2, 0, 0, nullptr},
        {frame->prgVorn, "prgVorn", 8, 56, 397, 17, nullptr},
        {frame->butBreak, "butBreak", 328, 8, 75, 41, u"Прервать"},
    };
    // The index is also the expected place in Components(), so the rows of the table must stay in
    // creation order.
    for (int i = 0; i < int(std::size(controls)); ++i) {
        const auto &c = controls[i];
        ASSERT_NE(c.control, nullptr) << c.name;
        EXPECT_EQ(c.control->Name(), QString::fromLatin1(c.name));
        EXPECT_EQ(frame->Components(i), c.control) << "creation order: " << c.name;
        EXPECT_EQ(c.control->Left(), c.left) << c.name;
        EXPECT_EQ(c.control->Top(), c.top) << c.name;
        // A size is compared only when the row gives one and the control does not size itself:
        // lbProc, with width 0, is checked for its place alone.
        if (c.width > 0 && !static_cast<TControl *>(c.control)->AutoSize()) {
            EXPECT_EQ(c.control->Width(), c.width) << c.name;
            EXPECT_EQ(c.control->Height(), c.height) << c.name;
        }
        if (c.caption) {
            EXPECT_EQ(c.control->Caption(), QString::fromUtf16(c.caption)) << c.name;
        }
    }
    EXPECT_FALSE(frame->lbAlready->AutoSize());
    EXPECT_FALSE(frame->lbRest->AutoSize());
    EXPECT_EQ(frame->lbProc->Font()->Color(), clBlue);
    EXPECT_TRUE(frame->lbState->Font()->Style().contains(fsBold));
    EXPECT_EQ(frame->butBreak->Cursor(), crAppStart);

    // The button only tells that it was pressed.
    AnsweringPresenter presenter({mrOk});
    // The presenter must be in place before the click, since it receives the button's message and
    // answers it with mrOk.
    const ScopedMessagePresenter scope(presenter);
    frame->butBreak->Click();
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_EQ(presenter.requests[0].text, u"Нажато"_s);
}

TEST(VornProgressFrame, TheWindowShowsAfterTheDelayWithItsFigures)
{
    InstallProgressWindow();
    TRF run;
    run.ProgressDelay = 10000;
    // The clock starts at 1000, not 0, so the elapsed time has to be counted from Start(): at
    // 11000 the label must say 10 seconds, not 11. The lambda holds a reference, so this variable
    // is declared before the progress object and outlives it.
    std::int64_t now = 1000;
    TVornProgress progress(run, [&now] { return now; });
    progress.Start();
    // All three counts are 200, so the 50 records read below make 25%.
    progress.ProgressTotal = 200;
    progress.EstimateRecords = 200;
    progress.PartRecordCount = 200;
    progress.SetProgressState(kProgressPreview);
    EXPECT_EQ(progress.View(), nullptr) << "a report shorter than the delay shows nothing";
    progress.ReadRecordCount = 50;
    // Elapsed is now 9999, one short of the delay; the next step makes exactly 10000, which is
    // already enough to show the window.
    now += 9999;
    progress.UpdateProgress();
    EXPECT_EQ(progress.View(), nullptr);
    now += 1;
    progress.UpdateProgress();
    auto *view = static_cast<TVornProgressView *>(progress.View());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsVisible());
    TVornProgressFrame *frame = view->Frame();
    EXPECT_EQ(frame->lbState->Caption(), u"Предварительный просмотр отчета"_s);
    EXPECT_EQ(frame->lbProc->Caption(), u"25%"_s);
    EXPECT_EQ(frame->prgVorn->Position(), 25);
    EXPECT_EQ(frame->lbAlready->Caption(), u"10 сек"_s);
    // 10 seconds for 25% means 40 for the whole, so 30 are left.
    EXPECT_EQ(frame->lbRest->Caption(), u"30 сек"_s);
    // KIV_SCREENSHOT_DIR=folder keeps a picture of the window for a person to look at.
    if (const QString folder = qEnvironmentVariable("KIV_SCREENSHOT_DIR"); !folder.isEmpty())
        view->Form()->Handle()->grab().save(folder + u"/vornprogress.png"_s);
    // The state None takes the view away, so the view and frame pointers are not used after this.
    progress.SetProgressState(kProgressNone);
    EXPECT_EQ(progress.View(), nullptr);
    RemoveProgressWindow();
}

TEST(VornProgressFrame, ProgressZeroShowsTheWindowAtTheFirstUpdate)
{
    InstallProgressWindow();
    TRF run;
    run.ProgressDelay = 0;
    std::int64_t now = 0;
    TVornProgress progress(run, [&now] { return now; });
    progress.Start();
    progress.PartNumber = 2;
    // With no delay, setting the state is enough to show the window; UpdateProgress() is not
    // called here.
    progress.SetProgressState(kProgressBuild);
    ASSERT_NE(progress.View(), nullptr);
    auto *view = static_cast<TVornProgressView *>(progress.View());
    EXPECT_EQ(view->Frame()->lbState->Caption(), u"Построение отчета (часть 2)"_s);
    // The test sets no totals and no records read, and the label then reads 100%.
    EXPECT_EQ(view->Frame()->lbProc->Caption(), u"100%"_s);
    EXPECT_EQ(view->Frame()->lbAlready->Caption(), u"0 сек"_s);
    RemoveProgressWindow();
}

} // namespace vornprogressformtest
