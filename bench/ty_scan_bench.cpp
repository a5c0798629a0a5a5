// A record scan of the operation classes against the plain loop it stands for (the yardstick,
// measured in the same run): a tyDSForward whose children read a float field and add it to the
// value on the array, over an in-memory data set of 100,000 records, beside a C++ loop First …
// Next summing the same field. Each iteration runs both once, so that both meet the same load
// on the machine. The ratio is given twice: of the best run of each, and the median of the
// iterations' own ratios, which a burst of load on one side moves least (target: the scan at
// most 3 times the loop).
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "script/args/tya.h"
#include "script/args/tyrholders.h"
#include "script/operations/tyarith.h"
#include "script/operations/tyconst.h"
#include "script/operations/tydsscan.h"
#include "script/operations/tyfield.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstddef>
#include <vector>

namespace {

using namespace kiv;

constexpr int kRecords = 100000;

OwnedPtr<TMemDataSet> makeDataSet()
{
    OwnedPtr<TMemDataSet> dataSet {TMemDataSet::Create(nullptr)};
    dataSet->FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    dataSet->FieldDefs()->Add(QStringLiteral("AMOUNT"), ftFloat);
    dataSet->Open();
    const int id = dataSet->Fields(0)->storeColumn();
    const int amount = dataSet->Fields(1)->storeColumn();
    dataSet->AppendRows([&](TRecordStore &store) {
        store.reserve(TRecordStore::RowId(kRecords));
        for (int i = 0; i < kRecords; ++i) {
            TRowWriter writer = store.writer(store.appendRow());
            writer.setInt32(id, i);
            writer.setDouble(amount, (i % 1000) * 0.25);
        }
    });
    return dataSet;
}

double plainSum(TDataSet *dataSet)
{
    TField *amount = dataSet->FieldByName(QStringLiteral("AMOUNT"));
    double sum = 0;
    dataSet->First();
    while (!dataSet->Eof()) {
        sum += amount->AsFloat();
        dataSet->Next();
    }
    return sum;
}

template<class F> double timed(F &&run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double bestOf(double best, double run)
{
    return best == 0 ? run : std::min(best, run);
}

void BM_TyDSForwardScan(benchmark::State &state)
{
    const OwnedPtr<TMemDataSet> dataSet = makeDataSet();
    const OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    // The value starts on the array from a constant, as a stored form starts it.
    tyFloat *zero = tyFloat::Create(owner.get());
    tyDSForward *scan = tyDSForward::Create(owner.get());
    scan->SetDataSet(dataSet.get());
    tyFieldAsFloat *read = tyFieldAsFloat::Create(scan);
    read->SetDataSet(dataSet.get());
    read->SetFieldName(QStringLiteral("AMOUNT"));
    tyAdd::Create(scan);

    const double expected = plainSum(dataSet.get());
    double plainBest = 0;
    double scanBest = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        double sum = 0;
        const double plain = timed([&] { sum = plainSum(dataSet.get()); });
        plainBest = bestOf(plainBest, plain);
        benchmark::DoNotOptimize(sum);
        const OwnedPtr<TYA> args {TYA::Create(nullptr)};
        std::int32_t code = 0;
        const double elapsed = timed([&] {
            zero->Execute(args.get());
            code = scan->Execute(args.get());
        });
        state.SetIterationTime(elapsed);
        scanBest = bestOf(scanBest, elapsed);
        ratios.push_back(elapsed / plain);
        if (code != 0 || args->Count() != 1 || args->Top()->AsFloat() != expected) {
            state.SkipWithError("wrong sum");
            return;
        }
    }
    state.counters["plain_ms"] = plainBest * 1e3;
    state.counters["scan_ms"] = scanBest * 1e3;
    state.counters["ns_per_record"] = scanBest * 1e9 / kRecords;
    state.counters["x_plain"] = scanBest / plainBest;
    std::nth_element(
        ratios.begin(), ratios.begin() + std::ptrdiff_t(ratios.size() / 2), ratios.end());
    state.counters["x_plain_median"] = ratios[ratios.size() / 2];
}
BENCHMARK(BM_TyDSForwardScan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
