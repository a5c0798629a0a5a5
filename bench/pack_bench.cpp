// Packing 100,000 records into one row, against the yardstick measured in the same run: the
// cell text of each value joined with the separator by plain appends. Target: the pack (in
// order, inverse, with ranges, which makes two cell texts per value, or hiding every value seen
// before) within 10 times the yardstick, and 10 times the records within 20 times the time
// (quadratic growth would be 100).
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_packs.h"
#include "reports/language/kivvornmain.h"

#include <benchmark/benchmark.h>
#include <climits>
#include <memory>

namespace {

using namespace kiv;

struct Row
{
    Row()
    {
        run.RepFormat = rtText;
        col = cols.Add();
        col->DataType = ftInteger;
        col->Packed = true;
        VornBuildState() = {nullptr, nullptr, &cols, nullptr};
    }
    TRF run;
    TCols cols {&run, 1};
    TCol *col = nullptr;
};

Row &row()
{
    static Row r;
    return r;
}

// Values that break a range every third one, so RANGE glues and closes ranges all along.
Variant valueAt(int i)
{
    return Variant(i * 2 - (i % 3 == 0 ? 0 : 1));
}

void BM_Yardstick_CellTextsJoined(benchmark::State &state)
{
    Row &r = row();
    const int count = int(state.range(0));
    for (auto _ : state) {
        AnsiString joined;
        AnsiString text;
        for (int i = 0; i < count; ++i) {
            ValueToCellText(text, r.run, *r.col, -1, valueAt(i), -1, INT_MAX, false);
            if (i)
                joined += ", ";
            joined += text;
        }
        benchmark::DoNotOptimize(joined);
    }
}

void packRow(benchmark::State &state, bool inverse, bool ranges, int equalHide = ehNone)
{
    Row &r = row();
    const int count = int(state.range(0));
    for (auto _ : state) {
        TPackField pack;
        AddPackBetween(nullptr, pack, 1, ", ");
        pack.Inverse = inverse;
        pack.RangeMode = ranges;
        pack.RangeMax = 1;
        pack.EqualHide = equalHide;
        pack.Target = &r.col->CellText;
        r.col->Pack = &pack;
        r.col->PackTextMade = false;
        ResetPackCounters(pack);
        for (int i = 0; i < count; ++i)
            PackOneValue(r.run, pack, r.col, valueAt(i), INT_MAX);
        FormatPackedCell(r.run, *r.col, INT_MAX);
        benchmark::DoNotOptimize(r.col->CellText);
        r.col->Pack = nullptr;
    }
}

void BM_Pack_InOrder(benchmark::State &state)
{
    packRow(state, false, false);
}

void BM_Pack_Inverse(benchmark::State &state)
{
    packRow(state, true, false);
}

void BM_Pack_Ranges(benchmark::State &state)
{
    packRow(state, false, true);
}

// Every value distinct, so each is looked for among all before it.
void BM_Pack_EqualHideAll(benchmark::State &state)
{
    packRow(state, false, false, ehAll);
}

} // namespace

BENCHMARK(BM_Yardstick_CellTextsJoined)->Arg(10'000)->Arg(100'000);
BENCHMARK(BM_Pack_InOrder)->Arg(10'000)->Arg(100'000);
BENCHMARK(BM_Pack_Inverse)->Arg(10'000)->Arg(100'000);
BENCHMARK(BM_Pack_Ranges)->Arg(10'000)->Arg(100'000);
BENCHMARK(BM_Pack_EqualHideAll)->Arg(10'000)->Arg(100'000);
BENCHMARK_MAIN();
