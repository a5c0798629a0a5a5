/*
 * Drives TVornProgress with a clock the tests move by hand and a fake view that records what it is
 * told, so delays and refresh intervals are checked without waiting. The view factory is a global
 * hook: the fixture installs it before a test and clears it afterwards, and the progress calls it
 * once the window is due. Texts, figures and paints then land in a Seen record the test can read.
 * The checks of figures and state texts set the progress fields directly and need no window.
 */
#include "reports/build/kivvorn_progressinfo.h"
#include "reports/language/kivvornmain.h"

#include <gtest/gtest.h>
#include <vector>

using namespace kiv;

namespace vornprogresstest {

// What a window was told, and how often it was painted.
struct Seen
{
    int made = 0;
    int paints = 0;
    int freed = 0;
    QString state;
    int percent = -1;
    QString elapsed;
    QString rest;
};

// Writes into a Seen owned by the test, because the progress frees its view by itself and the
// counts must still be readable after that.
class FakeView : public IVornProgressView
{
public:
    explicit FakeView(Seen &seen)
        : m_seen(seen)
    {
        ++m_seen.made;
    }
    ~FakeView() override { ++m_seen.freed; }
    void SetStateText(const QString &text) override { m_seen.state = text; }
    void SetFigures(int percent, const QString &elapsed, const QString &rest) override
    {
        m_seen.percent = percent;
        m_seen.elapsed = elapsed;
        m_seen.rest = rest;
    }
    // A view that was made but not yet painted reports hidden; the first paint makes it visible
    // for good.
    bool IsVisible() const override { return m_seen.paints > 0; }
    void ShowAndPaint() override { ++m_seen.paints; }

private:
    Seen &m_seen;
};

// A progress over a hand-moved clock.
class VornProgress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetProgressViewFactory([this] { return std::make_unique<FakeView>(seen); });
    }
    // The installed factory holds a pointer to this fixture, or to a record local to the test, and
    // both are gone before the next test starts. Clearing it keeps a later progress from calling
    // into a dead object.
    void TearDown() override { SetProgressViewFactory(nullptr); }

    TRF run;
    std::int64_t now = 50000;
    Seen seen;
    // Declared last so that it is destroyed first: freeing a view still open writes to seen, and
    // the clock reads now.
    TVornProgress progress {run, [this] { return now; }};
};

TEST_F(VornProgress, TheWindowComesAfterTheDelayAndRefreshesOncePerSecond)
{
    progress.Start();
    progress.SetProgressState(kProgressPrepare);
    EXPECT_EQ(seen.made, 0);
    const struct
    {
        std::int64_t at;
        int paints;
    } steps[] = {{9999, 0}, {10000, 1}, {10500, 1}, {10999, 1}, {11000, 2}, {13000, 3}};
    // With the default delay of 10000 ms nothing is painted at 9999 and the first paint comes at
    // 10000. The next one needs a full second after that, so 10500 and 10999 stay at one paint and
    // 11000 brings the second. The long gap up to 13000 adds one paint, not two.
    for (const auto &step : steps) {
        now = 50000 + step.at;
        progress.UpdateProgress();
        EXPECT_EQ(seen.paints, step.paints) << step.at;
    }
    EXPECT_EQ(seen.made, 1);
    // A new state refreshes a visible window at once.
    now += 10;
    progress.SetProgressState(kProgressBuild);
    EXPECT_EQ(seen.paints, 4);
    EXPECT_EQ(seen.state, u"Построение отчета");
    // The idle state closes the window: the progress gives up its view, which the fake's
    // destructor counts.
    progress.SetProgressState(kProgressNone);
    EXPECT_EQ(seen.freed, 1);
    EXPECT_EQ(progress.View(), nullptr);
}

TEST_F(VornProgress, ProgressZeroShowsAtOnceAndNegativeNever)
{
    // Set after the progress was constructed, so it has to read its settings from run later on
    // instead of copying them in the constructor.
    run.ProgressDelay = 0;
    progress.Start();
    progress.SetProgressState(kProgressPreview);
    EXPECT_EQ(seen.paints, 1) << "PROGRESS 0: the first update shows the window";
    EXPECT_EQ(seen.state, u"Предварительный просмотр отчета");

    Seen other;
    SetProgressViewFactory([&other] { return std::make_unique<FakeView>(other); });
    TRF off;
    off.ProgressOn = false; // PROGRESS with a negative number
    // With no delay the window would be due at once, so ProgressOn alone has to keep it away, even
    // 100 seconds later.
    off.ProgressDelay = 0;
    TVornProgress silent(off, [this] { return now; });
    silent.Start();
    silent.SetProgressState(kProgressBuild);
    now += 100000;
    silent.UpdateProgress();
    EXPECT_EQ(other.made, 0);
}

TEST_F(VornProgress, FiguresPercentElapsedAndRemaining)
{
    progress.Start();
    progress.SetProgressState(kProgressBuild);
    const struct
    {
        int read, total, estimate, partRecords;
        std::int64_t after;
        int percent;
        const char16_t *elapsed;
        const char16_t *rest;
    } cases[] = {
        {0, 0, 0, 0, 400, 100, u"0 сек", u"0 сек"},
        {25, 200, 0, 0, 400, 13, u"0 сек", u"0 сек"},
        {25, 100, 100, 100, 3000, 25, u"3 сек", u"9 сек"},
        {50, 100, 100, 100, 65000, 50, u"1 мин 5 сек", u"1 мин 5 сек"},
        {100, 100, 100, 100, 2000, 100, u"2 сек", u"0 сек"},
    };
    // The percent is rounded: 25 of 200 is 12.5 and gives 13, while a total of 0 gives 100. The
    // rest is scaled from the elapsed time: 25 of 100 records in 3 seconds leave 75 records, so 3
    // * 75 / 25 = 9 seconds. Half done after 65 seconds leaves another 65.
    for (const auto &c : cases) {
        progress.ReadRecordCount = c.read;
        progress.ProgressTotal = c.total;
        progress.EstimateRecords = c.estimate;
        progress.PartRecordCount = c.partRecords;
        // The moment is passed in, counted from the start of the state, so the clock itself stays
        // still between cases.
        const auto figures = progress.Compute(progress.StateStartTick + c.after);
        EXPECT_EQ(figures.Percent, c.percent) << c.read << "/" << c.total;
        EXPECT_EQ(figures.Elapsed, QString::fromUtf16(c.elapsed)) << c.after;
        EXPECT_EQ(figures.Rest, QString::fromUtf16(c.rest)) << c.after;
    }
}

TEST_F(VornProgress, StateTextsNameThePartWhenThereAreSeveral)
{
    const struct
    {
        int state, part;
        bool last;
        const char16_t *text;
    } cases[] = {
        {kProgressPrepare, 1, true, u"Подготовка к построению отчета"},
        {kProgressPreview, 1, true, u"Предварительный просмотр отчета"},
        {kProgressBuild, 1, true, u"Построение отчета"},
        {kProgressBuild, 2, true, u"Построение отчета (часть 2)"},
        {kProgressPrepare, 1, false, u"Подготовка к построению отчета (часть 1)"},
    };
    // The part is named from the second part on, or when the first part is not the last one. A
    // single part that is also the last gets the bare text.
    for (const auto &c : cases) {
        progress.BuildState = c.state;
        progress.PartNumber = c.part;
        progress.PartCloseTablesAtEnd = c.last;
        EXPECT_EQ(progress.StateText(), QString::fromUtf16(c.text));
    }
}

TEST(VornProgressBatch, WithoutAWindowNothingIsShown)
{
    SetProgressViewFactory(nullptr);
    TRF run;
    // With no delay the first update would already call for a window, so only the empty factory
    // keeps View() null.
    run.ProgressDelay = 0;
    std::int64_t now = 0;
    TVornProgress progress(run, [&now] { return now; });
    progress.Start();
    progress.SetProgressState(kProgressBuild);
    progress.UpdateProgress();
    EXPECT_EQ(progress.View(), nullptr);
}

} // namespace vornprogresstest
