// The search dialog's list of a column's values over 200,000 in-memory records holding 50,000
// distinct texts (each in two letter cases), against the yardstick measured in the same run: the
// same texts collected into a QStringList, sorted by CompareText and de-duplicated without regard
// to case. Target: at most twice the yardstick.
#include "platform/core/strutils.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "shell/dialogs/kivsearchf.h"

#include <QStringList>

#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

using namespace kiv;

constexpr int kRows = 200000;
constexpr int kDistinct = 50000;

QString textOf(int i)
{
    const int value = int((std::int64_t(i) * 7919) % kDistinct);
    const QString text = QStringLiteral("Город %1").arg(value, 5, 10, QChar(u'0'));
    return i % 2 ? text.toUpper() : text;
}

TMemDataSet *filledDataSet()
{
    static OwnedPtr<TMemDataSet> dataSet = [] {
        OwnedPtr<TMemDataSet> result {TMemDataSet::Create(nullptr)};
        result->FieldDefs()->Add(QStringLiteral("CITY"), ftString, 40);
        result->Open();
        const int column = result->Fields(0)->storeColumn();
        result->AppendRows([&](TRecordStore &store) {
            store.reserve(TRecordStore::RowId(kRows));
            for (int i = 0; i < kRows; ++i)
                store.writer(store.appendRow()).setText(column, textOf(i));
        });
        return result;
    }();
    return dataSet.get();
}

void BM_Yardstick_CollectSortUnique(benchmark::State &state)
{
    TMemDataSet *dataSet = filledDataSet();
    TField *field = dataSet->Fields(0);
    for (auto _ : state) {
        QStringList values;
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            values << field->AsString();
        std::stable_sort(values.begin(), values.end(),
            [](const QString &a, const QString &b) { return CompareText(a, b) < 0; });
        values.erase(std::unique(values.begin(), values.end(),
                         [](const QString &a, const QString &b) {
                             return a.compare(b, Qt::CaseInsensitive) == 0;
                         }),
            values.end());
        benchmark::DoNotOptimize(values.size());
    }
}
BENCHMARK(BM_Yardstick_CollectSortUnique)->Unit(benchmark::kMillisecond);

void BM_SearchDialog_ColumnValues(benchmark::State &state)
{
    TMemDataSet *dataSet = filledDataSet();
    TField *field = dataSet->Fields(0);
    for (auto _ : state) {
        QStringList values = CollectFieldValues(dataSet, field);
        if (values.size() != kDistinct)
            state.SkipWithError("wrong number of values");
        benchmark::DoNotOptimize(values.size());
    }
}
BENCHMARK(BM_SearchDialog_ColumnValues)->Unit(benchmark::kMillisecond);

} // namespace
