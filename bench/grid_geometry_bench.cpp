// The grid geometry of a 1,000,000-row grid with 1,000 custom and 1,000 hidden rows: each call
// near row 999,999 against the same call near row 100, the yardstick, in the same run. The sums
// behind every call are logarithmic, so the two must stay close (target: the end within 2x).
#include "platform/grids/tgridgeometry.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 1'000'000;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

kiv::TGridGeometry &geometry()
{
    static kiv::TGridGeometry grid = [] {
        kiv::TGridGeometry g;
        g.SetColCount(12);
        g.SetRowCount(kRows);
        g.SetDefaultColWidth(100);
        g.SetClientSize(kWidth, kHeight);
        for (int i = 0; i < 1000; ++i) {
            g.SetRowHeights(i * 1000 + 7, 40);
            g.SetRowHeights(i * 1000 + 503, -1);
        }
        return g;
    }();
    return grid;
}

// Scrolled so that the row asked for is in view.
kiv::TGridGeometry &scrolledTo(int row)
{
    kiv::TGridGeometry &grid = geometry();
    grid.SetTopRow(row - 20);
    return grid;
}

void BM_CellRect(benchmark::State &state)
{
    kiv::TGridGeometry &grid = scrolledTo(int(state.range(0)));
    const int top = grid.TopRow();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid.CellRect(i % 12, top + i % 32));
        ++i;
    }
}
BENCHMARK(BM_CellRect)->Arg(100)->Arg(kRows - 1);

void BM_MouseToCell(benchmark::State &state)
{
    kiv::TGridGeometry &grid = scrolledTo(int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid.MouseCoord((i * 97) % kWidth, (i * 31) % kHeight));
        ++i;
    }
}
BENCHMARK(BM_MouseToCell)->Arg(100)->Arg(kRows - 1);

void BM_SetTopRow(benchmark::State &state)
{
    kiv::TGridGeometry &grid = geometry();
    const int base = int(state.range(0)) - 40;
    int i = 0;
    for (auto _ : state) {
        grid.SetTopRow(base + i % 16);
        benchmark::DoNotOptimize(grid.TopRow());
        ++i;
    }
}
BENCHMARK(BM_SetTopRow)->Arg(100)->Arg(kRows - 1);

} // namespace
