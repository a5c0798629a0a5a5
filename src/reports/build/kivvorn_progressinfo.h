#pragma once

// The progress of a report build: the stage, the records read against those expected, the time
// gone and an estimate of the time left, shown in a floating window after a delay and refreshed
// at most once a second. The window is a view the widget library installs; without one (batch
// runs) nothing is shown.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace kiv {

class TRF;

// Build states.
inline constexpr int kProgressPrepare = 0;
inline constexpr int kProgressPreview = 1;
inline constexpr int kProgressBuild = 2;
inline constexpr int kProgressNone = 3;

class IVornProgressView
{
public:
    virtual ~IVornProgressView() = default;
    virtual void SetStateText(const QString &text) = 0;
    virtual void SetFigures(int percent, const QString &elapsed, const QString &rest) = 0;
    virtual bool IsVisible() const = 0;
    // Shows the window when hidden and paints it at once (the build does not return to the
    // event loop in between).
    virtual void ShowAndPaint() = 0;
};

using TProgressViewFactory = std::function<std::unique_ptr<IVornProgressView>()>;
// The widget library's window; an empty function: no window.
void SetProgressViewFactory(TProgressViewFactory factory);

// Milliseconds of a monotonic clock.
using TProgressTick = std::function<std::int64_t()>;
std::int64_t ProgressTickNow();

class TVornProgress
{
public:
    explicit TVornProgress(TRF &run, TProgressTick tick = ProgressTickNow);
    ~TVornProgress();
    TVornProgress(const TVornProgress &) = delete;
    TVornProgress &operator=(const TVornProgress &) = delete;

    TRF &Run; // ProgressOn and ProgressDelay (key PROGRESS)
    int BuildState = kProgressNone;
    std::int64_t RunStartTick = 0;
    std::int64_t StateStartTick = 0;
    std::array<std::int64_t, 4> StateTimes {};
    std::int64_t NextRefreshTick = 0;
    int ReadAtStateStart = 0;
    int ReadRecordCount = 0;
    int ProgressTotal = 0;
    int EstimateRecords = 0;
    int PartRecordCount = 0;
    int PartNumber = 1;
    bool PartCloseTablesAtEnd = true; // the current part is the last one built

    // The building starts now; the window may appear after the run's delay.
    void Start();
    void SetProgressState(int state);
    void UpdateProgress();
    QString StateText() const;
    struct Figures
    {
        int Percent = 100;
        QString Elapsed;
        QString Rest;
    };
    Figures Compute(std::int64_t now) const;
    IVornProgressView *View() const { return m_view.get(); }

private:
    void refresh(std::int64_t now);

    TProgressTick m_tick;
    std::unique_ptr<IVornProgressView> m_view;
};

} // namespace kiv
