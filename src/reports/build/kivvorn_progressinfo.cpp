/*
 * Times a report build and turns record counts into a percentage and an estimate of the time left,
 * which it hands to an optional window. Start sets the clock bases and the earliest moment a
 * window may appear, so it has to run before the states change. After that, a change of state or a
 * call to UpdateProgress leads through Compute to a repaint, held back by NextRefreshTick. The
 * installed factory creates the window on the first due refresh, and kProgressNone destroys it.
 */
#include "reports/build/kivvorn_progressinfo.h"

#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornvalues.h"

#include <chrono>
#include <cmath>

namespace kiv {

namespace {

constexpr std::int64_t kRefreshInterval = 1000;

TProgressViewFactory &viewFactory()
{
    static TProgressViewFactory factory;
    return factory;
}

// Negative times are raised to 0 before the unsigned cast, where they would wrap to huge values; a
// blank result becomes zero seconds.
QString durationText(std::int64_t ms)
{
    const QString text = fromAnsi(DurationText(std::uint32_t(std::max<std::int64_t>(0, ms))));
    return text.trimmed().isEmpty() ? QStringLiteral("0 сек") : text;
}

} // namespace

void SetProgressViewFactory(TProgressViewFactory factory)
{
    viewFactory() = std::move(factory);
}

std::int64_t ProgressTickNow()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TVornProgress::TVornProgress(TRF &run, TProgressTick tick)
    : Run(run)
    , m_tick(std::move(tick))
{ }

TVornProgress::~TVornProgress() = default;

void TVornProgress::Start()
{
    const std::int64_t now = m_tick();
    RunStartTick = now;
    StateStartTick = now;
    NextRefreshTick = now + Run.ProgressDelay;
}

void TVornProgress::SetProgressState(int state)
{
    const std::int64_t now = m_tick();
    // The elapsed time goes to the state being left, so a state entered twice accumulates both
    // stays.
    if (BuildState >= 0 && BuildState < int(StateTimes.size()))
        StateTimes[std::size_t(BuildState)] += now - StateStartTick;
    StateStartTick = now;
    BuildState = state;
    if (state == kProgressNone) {
        m_view.reset();
        return;
    }
    ReadAtStateStart = ReadRecordCount;
    // A visible window shows the new stage at once; one not yet shown still waits out the start
    // delay.
    if (m_view && m_view->IsVisible())
        NextRefreshTick = now;
    UpdateProgress();
}

void TVornProgress::UpdateProgress()
{
    if (!Run.ProgressOn)
        return;
    const std::int64_t now = m_tick();
    if (now < NextRefreshTick)
        return;
    if (!m_view) {
        // Leaving here keeps NextRefreshTick unchanged, so the next call tries the factory again.
        if (!viewFactory())
            return;
        m_view = viewFactory()();
        if (!m_view)
            return;
    }
    m_view->SetStateText(StateText());
    refresh(now);
    NextRefreshTick = now + kRefreshInterval;
}

QString TVornProgress::StateText() const
{
    QString text = BuildState == kProgressPrepare ? QStringLiteral("Подготовка к построению отчета")
        : BuildState == kProgressPreview ? QStringLiteral("Предварительный просмотр отчета")
                                         : QStringLiteral("Построение отчета");
    if (PartNumber > 1 || !PartCloseTablesAtEnd)
        text += QStringLiteral(" (часть %1)").arg(PartNumber);
    return text;
}

TVornProgress::Figures TVornProgress::Compute(std::int64_t now) const
{
    Figures figures;
    figures.Percent = ProgressTotal != 0
        ? int(std::lround(double(ReadRecordCount) / ProgressTotal * 100.0))
        : 100;
    // With EstimateRecords and PartRecordCount both 1000 and 250 records read since the state
    // began, the ratio is 0.25; after 10 seconds in the state the rest is 0.75 * 10 / 0.25 = 30
    // seconds. A ratio above 1 gives a negative rest, which durationText shows as zero.
    const double ratio = EstimateRecords != 0
        ? double(ReadRecordCount - ReadAtStateStart + EstimateRecords - PartRecordCount)
            / EstimateRecords
        : 1.0;
    const std::int64_t elapsed = now - RunStartTick;
    const std::int64_t stateTime = BuildState >= 0 && BuildState < int(StateTimes.size())
        ? StateTimes[std::size_t(BuildState)]
        : 0;
    const std::int64_t stateElapsed = stateTime + now - StateStartTick;
    const std::int64_t remaining
        = ratio != 0.0 ? std::int64_t(std::trunc((1.0 - ratio) * double(stateElapsed) / ratio)) : 0;
    figures.Elapsed = durationText(elapsed);
    figures.Rest = durationText(remaining);
    return figures;
}

void TVornProgress::refresh(std::int64_t now)
{
    const Figures figures = Compute(now);
    m_view->SetFigures(figures.Percent, figures.Elapsed, figures.Rest);
    m_view->ShowAndPaint();
}

} // namespace kiv
