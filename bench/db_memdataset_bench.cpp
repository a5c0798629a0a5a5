// The in-memory data set with a million rows of seven mixed fields, against a std::vector of
// structs holding the same values (the yardstick, measured in the same run): filling, scanning,
// sorting, locating, and the memory per row against the raw size of the values.
#include "benchstats.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "platform/db/tstringfield.h"

#include <QString>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <vector>

namespace {

using namespace kiv;

// Builds a million deterministic rows once and runs the same work over them twice, as a plain
// vector and as a data set. sourceRows() holds the vector, and fillDataSet() copies it into any
// data set that has the seven columns of makeDataSet(). Most reading benchmarks share
// filledDataSet(), so they must leave its order as they found it; those that need another order,
// an added field or direct access to the store build a set of their own. Comparisons sensitive to
// machine load go through timeSideBySide(), which times the steps itself, and the results are
// published as counters.
constexpr int kRows = 1000000;

// The members stand in the order of the field definitions in makeDataSet(), and code that
// addresses fields by number relies on that order.
struct Row
{
    std::int32_t id;
    std::int64_t code;
    QString name;
    Currency price;
    double qty;
    double stamp;
    bool active;
};

// Names are shuffled so that sorting has work to do: "Товар 0123457".
QString nameOf(int i)
{
    // 7919 shares no factor with 1,000,000, so the remainders are a permutation and each row gets
    // a name of its own: row 1 gives 0007919 and row 127 gives 0005713. The product reaches about
    // 7.9 billion, which is why it is taken in 64 bits.
    return QStringLiteral("Товар %1").arg((std::int64_t(i) * 7919) % kRows, 7, 10, QChar(u'0'));
}

using benchstats::median;

// Row 250,000 gets code 1,001,979,750,000, raw price 5,000,000, quantity 125,000 and stamp 45250,
// and is not active. The codes need 64 bits. Prices repeat every 100,000 rows, so ten rows share
// each price and a sort by price needs its second key; quantities do not repeat.
Row rowOf(int i)
{
    return {i, std::int64_t(i) * 7919 + 1000000000000LL, nameOf(i),
        Currency::fromRaw((i % 100000) * 100), i * 0.5, 45000 + i / 1000.0, i % 3 == 0};
}

// Built on the first call and constant afterwards. References into it stay valid for the whole
// run, and lastName() relies on row i being rowOf(i).
const std::vector<Row> &sourceRows()
{
    static const std::vector<Row> rows = [] {
        std::vector<Row> result;
        result.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            result.push_back(rowOf(i));
        return result;
    }();
    return rows;
}

// Returns the set open and empty. The definitions must be in place before Open and keep the order
// of Row. Names are 13 characters long, well within the size of 30.
OwnedPtr<TMemDataSet> makeDataSet()
{
    OwnedPtr<TMemDataSet> dataSet {TMemDataSet::Create(nullptr)};
    TFieldDefs *defs = dataSet->FieldDefs();
    defs->Add(QStringLiteral("ID"), ftInteger);
    defs->Add(QStringLiteral("CODE"), ftLargeint);
    defs->Add(QStringLiteral("NAME"), ftString, 30);
    defs->Add(QStringLiteral("PRICE"), ftCurrency);
    defs->Add(QStringLiteral("QTY"), ftFloat);
    defs->Add(QStringLiteral("STAMP"), ftDateTime);
    defs->Add(QStringLiteral("ACTIVE"), ftBoolean);
    dataSet->Open();
    return dataSet;
}

void fillDataSet(TMemDataSet *dataSet)
{
    const std::vector<Row> &rows = sourceRows();
    int columns[7];
    // Finds each store column once, through the name of the definition, so that the row loop works
    // with plain numbers. Going by name rather than by field position also suits a set with an
    // added field, such as the one labelDataSet() makes.
    for (int i = 0; i < 7; ++i)
        columns[i] = dataSet->FieldByName(dataSet->FieldDefs()->Items(i)->Name())->storeColumn();
    dataSet->AppendRows([&](TRecordStore &store) {
        // The number of rows is known, so room is made once, just as the vector yardstick reserves
        // its own.
        store.reserve(TRecordStore::RowId(rows.size()));
        for (const Row &row : rows) {
            // Each setter must fit the type its column was defined with; the order of the calls
            // follows Row.
            TRowWriter writer = store.writer(store.appendRow());
            writer.setInt32(columns[0], row.id);
            writer.setInt64(columns[1], row.code);
            writer.setText(columns[2], row.name);
            writer.setCurrency(columns[3], row.price);
            writer.setDouble(columns[4], row.qty);
            writer.setDateTime(columns[5], row.stamp);
            writer.setBool(columns[6], row.active);
        }
    });
}

// Shared by many benchmarks. A user may move the cursor, since each scan starts with First, but
// must put back the order and must not change the rows.
TMemDataSet *filledDataSet()
{
    static OwnedPtr<TMemDataSet> dataSet = [] {
        OwnedPtr<TMemDataSet> result = makeDataSet();
        fillDataSet(result.get());
        return result;
    }();
    return dataSet.get();
}

// Filling -----------------------------------------------------------------------------------------

void BM_Yardstick_VectorFill(benchmark::State &state)
{
    const std::vector<Row> &rows = sourceRows();
    for (auto _ : state) {
        std::vector<Row> copy;
        copy.reserve(rows.size());
        // Copying a Row shares the text of its QString and only raises a reference count, so this
        // yardstick pays for no text copies. The release of the vector at the end of the iteration
        // is part of the measured time.
        for (const Row &row : rows)
            copy.push_back(row);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_Yardstick_VectorFill)->Unit(benchmark::kMillisecond);

void BM_MemDataSetFillBulk(benchmark::State &state)
{
    // Creating, filling and destroying the set all fall within the measured time.
    for (auto _ : state) {
        OwnedPtr<TMemDataSet> dataSet = makeDataSet();
        fillDataSet(dataSet.get());
        benchmark::DoNotOptimize(dataSet->RecordCount());
    }
}
BENCHMARK(BM_MemDataSetFillBulk)->Unit(benchmark::kMillisecond);

// Append, set the fields, Post: the whole event model per row (100,000 rows).
void BM_MemDataSetFillAppendPost(benchmark::State &state)
{
    const std::vector<Row> &rows = sourceRows();
    for (auto _ : state) {
        OwnedPtr<TMemDataSet> dataSet = makeDataSet();
        TField *fields[7];
        for (int i = 0; i < 7; ++i)
            fields[i] = dataSet->Fields(i);
        // A tenth of the rows, so the time must be multiplied by ten before it is set beside the
        // bulk fill.
        for (int i = 0; i < kRows / 10; ++i) {
            const Row &row = rows[std::size_t(i)];
            dataSet->Append();
            fields[0]->SetAsInteger(row.id);
            fields[1]->SetAsLargeInt(row.code);
            fields[2]->SetAsString(row.name);
            fields[3]->SetAsCurrency(row.price);
            fields[4]->SetAsFloat(row.qty);
            fields[5]->SetAsDateTime(row.stamp);
            fields[6]->SetAsBoolean(row.active);
            dataSet->Post();
        }
        benchmark::DoNotOptimize(dataSet->RecordCount());
    }
}
BENCHMARK(BM_MemDataSetFillAppendPost)->Unit(benchmark::kMillisecond);

// Scanning ----------------------------------------------------------------------------------------

// One walk of the vector reading what the data set's scan reads.
void vectorScanOnce()
{
    // Whole numbers and reals are summed apart and both sums are handed to DoNotOptimize, so the
    // compiler cannot drop a read. The codes add up to about 1.004e18 in one walk, below the
    // 9.2e18 limit of the type. Taking the front character is allowed because no name is empty.
    std::int64_t sum = 0;
    double real = 0;
    for (const Row &row : sourceRows()) {
        sum += row.id + row.code + row.price.raw() + row.name.size() + row.name.front().unicode()
            + (row.active ? 1 : 0);
        real += row.qty + row.stamp;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(real);
}

void BM_Yardstick_VectorScan(benchmark::State &state)
{
    sourceRows();
    for (auto _ : state)
        vectorScanOnce();
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Yardstick_VectorScan)->Unit(benchmark::kMillisecond);

// First, Next until EOF, every field through its typed accessor; the text without a copy.
class DataSetScan
{
public:
    // Looks the fields up once, so that the scan pays for reading and not for searching by name.
    // The cast of NAME is unchecked and needs a string field there. The pointers are not owned:
    // the data set must outlive this object and stay open.
    explicit DataSetScan(TMemDataSet *dataSet)
        : m_dataSet(dataSet)
        , m_id(dataSet->FieldByName(QStringLiteral("ID")))
        , m_code(dataSet->FieldByName(QStringLiteral("CODE")))
        , m_name(static_cast<TStringField *>(dataSet->FieldByName(QStringLiteral("NAME"))))
        , m_price(dataSet->FieldByName(QStringLiteral("PRICE")))
        , m_qty(dataSet->FieldByName(QStringLiteral("QTY")))
        , m_stamp(dataSet->FieldByName(QStringLiteral("STAMP")))
        , m_active(dataSet->FieldByName(QStringLiteral("ACTIVE")))
    { }

    void once() const
    {
        // The plain scan is the general one with an extra read that adds zero, so both run through
        // the same loop and their times can be subtracted.
        once([] { return qsizetype(0); });
    }
    // With a further read on every row.
    template<class Extra> void once(Extra &&extra) const
    {
        std::int64_t sum = 0;
        double real = 0;
        // First rewinds the cursor, so a scan can be repeated whatever position the previous one
        // ended at.
        for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next()) {
            const QStringView text = m_name->textView();
            sum += extra() + m_id->AsInteger() + m_code->AsLargeInt() + m_price->AsCurrency().raw()
                + text.size() + text.front().unicode() + (m_active->AsBoolean() ? 1 : 0);
            real += m_qty->AsFloat() + m_stamp->AsDateTime();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(real);
    }

private:
    TMemDataSet *m_dataSet;
    TField *m_id;
    TField *m_code;
    TStringField *m_name;
    TField *m_price;
    TField *m_qty;
    TField *m_stamp;
    TField *m_active;
};

void BM_MemDataSetScan(benchmark::State &state)
{
    const DataSetScan scan(filledDataSet());
    for (auto _ : state)
        scan.once();
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_MemDataSetScan)->Unit(benchmark::kMillisecond);

// Steps run one after the other in every iteration, so that all meet the same load on a shared
// machine; their times (ms) by iteration.
template<class... Steps>
std::vector<std::vector<double>> timeSideBySide(benchmark::State &state, Steps &&...steps)
{
    using Clock = std::chrono::steady_clock;
    // One list per step, in the order the steps were passed: times[1][4] is the second step in the
    // fifth iteration. All lists have the same length, which ratiosOf relies on.
    std::vector<std::vector<double>> times(sizeof...(Steps));
    for (auto _ : state) {
        // Starts again at zero in each iteration. The fold over the comma operator runs the steps
        // from left to right, so the running index picks the right list.
        std::size_t index = 0;
        const auto timed = [&](auto &step) {
            const Clock::time_point started = Clock::now();
            step();
            times[index++].push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        };
        (timed(steps), ...);
    }
    return times;
}

// Divides entry by entry, so each ratio compares two times taken in the same iteration: 30 and 44
// over 10 and 11 give 3 and 4. The bases must be at least as many as the times.
std::vector<double> ratiosOf(const std::vector<double> &times, const std::vector<double> &bases)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < times.size(); ++i)
        ratios.push_back(times[i] / bases[i]);
    return ratios;
}

// The scan beside the vector walk: the counters are the medians of the times and of the
// iterations' own ratios.
void BM_MemDataSetScanBesideVector(benchmark::State &state)
{
    const DataSetScan scan(filledDataSet());
    const auto times = timeSideBySide(state, vectorScanOnce, [&] { scan.once(); });
    const std::vector<double> ratios = ratiosOf(times[1], times[0]);
    state.counters["scan_ms"] = median(times[1]);
    state.counters["vector_ms"] = median(times[0]);
    state.counters["scan_vs_vector"] = median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
}
// An odd count makes each median a value that was really measured, here the 21st of 41 in order.
// The fixed count also means the lists are not empty when the smallest and largest ratios are
// taken.
BENCHMARK(BM_MemDataSetScanBesideVector)->Unit(benchmark::kMillisecond)->Iterations(41);

// The same rows with one calculated field, the code and the name in one text, read on every row
// beside the scan's seven: what the calculation costs per row (it runs once per row, however
// often the row is read), beside the vector walk as above.
class TLabelDataSet : public TMemDataSet
{
    KIV_CLASS(TLabelDataSet, TMemDataSet)

public:
    TField *code = nullptr;
    TField *name = nullptr;
    TStringField *label = nullptr;
    // Counts the runs of the handler, so that the benchmark can report how many fall on one row.
    long calculations = 0;
    void calc(TDataSet *)
    {
        ++calculations;
        // Thirteen digits of code, a space and thirteen characters of name make 27, which fits the
        // label's size of 60.
        label->SetAsString(code->AsString() + u' ' + name->AsString());
    }

protected:
    using TMemDataSet::TMemDataSet;
};

TLabelDataSet *labelDataSet()
{
    // The order of steps matters: the label field and the handler are set up before Open, the two
    // source fields are looked up after it, and the rows come last.
    static OwnedPtr<TLabelDataSet> dataSet = [] {
        OwnedPtr<TLabelDataSet> result {TLabelDataSet::Create(nullptr)};
        result->FieldDefs()->Assign(filledDataSet()->FieldDefs());
        result->label = TStringField::Create(result.get());
        result->label->SetFieldName(QStringLiteral("LABEL"));
        result->label->SetSize(60);
        result->label->SetFieldKind(fkCalculated);
        result->label->SetDataSet(result.get());
        result->OnCalcFields = MakeMethod<&TLabelDataSet::calc>(result.get());
        result->Open();
        // The handler reads through these two pointers, which are null until now, so they must be
        // set before fillDataSet adds the first row.
        result->code = result->FieldByName(QStringLiteral("CODE"));
        result->name = result->FieldByName(QStringLiteral("NAME"));
        fillDataSet(result.get());
        return result;
    }();
    return dataSet.get();
}

void BM_MemDataSetScanWithCalculatedBesideVector(benchmark::State &state)
{
    TLabelDataSet *dataSet = labelDataSet();
    const DataSetScan scan(dataSet);
    const DataSetScan plain(filledDataSet());
    // The set lives on between runs, so the count starts afresh right before the timed steps.
    dataSet->calculations = 0;
    const auto times = timeSideBySide(
        state, vectorScanOnce, [&] { plain.once(); },
        [&] { scan.once([label = dataSet->label] { return label->textView().size(); }); });
    // The calculated scan minus the plain scan of the same iteration. The two run one after the
    // other, so a slow spell of the machine largely cancels out.
    std::vector<double> extras;
    for (std::size_t i = 0; i < times[2].size(); ++i)
        extras.push_back(times[2][i] - times[1][i]);
    state.counters["scan_ms"] = median(times[2]);
    state.counters["vector_ms"] = median(times[0]);
    state.counters["scan_vs_vector"] = median(ratiosOf(times[2], times[0]));
    // What the calculated field adds to the plain scan of the same iteration.
    state.counters["calc_ns_per_row"] = median(extras) * 1e6 / kRows;
    // Eleven iterations over a million rows with 11,000,000 calculations give 1. A higher figure
    // would mean that rows are calculated more than once in a scan.
    state.counters["calcs_per_row"]
        = double(dataSet->calculations) / double(state.iterations()) / kRows;
}
BENCHMARK(BM_MemDataSetScanWithCalculatedBesideVector)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);

// The same with AsString for the text: one string allocation per row.
void BM_MemDataSetScanAsString(benchmark::State &state)
{
    // Reads three fields where the typed scan reads seven, so the two times do not differ by the
    // text alone.
    TMemDataSet *dataSet = filledDataSet();
    TField *id = dataSet->FieldByName(QStringLiteral("ID"));
    TField *name = dataSet->FieldByName(QStringLiteral("NAME"));
    TField *qty = dataSet->FieldByName(QStringLiteral("QTY"));
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            sum += id->AsInteger() + name->AsString().size() + std::int64_t(qty->AsFloat());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_MemDataSetScanAsString)->Unit(benchmark::kMillisecond);

// The scan in the order of the shuffled names: each step lands on a record and a text far from
// the last, which the read-ahead of forward steps is for (in store order the processor fetches
// ahead by itself).
void BM_MemDataSetScanSortedByName(benchmark::State &state)
{
    // Has a data set of its own, because the index stays on it, while the shared one must keep its
    // store order. The sort happens during this one-time set-up, outside the measured loop.
    static OwnedPtr<TMemDataSet> dataSet = [] {
        OwnedPtr<TMemDataSet> result = makeDataSet();
        fillDataSet(result.get());
        result->SetIndexFieldNames(QStringLiteral("NAME"));
        return result;
    }();
    const DataSetScan scan(dataSet.get());
    for (auto _ : state)
        scan.once();
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_MemDataSetScanSortedByName)->Unit(benchmark::kMillisecond);

// The visible rows straight from the record store, typed reads at the fields' columns: the path
// of Locate, Lookup, the sort and the filters.
class TScanDataSet : public TMemDataSet
{
    KIV_CLASS(TScanDataSet, TMemDataSet)

public:
    // Visits the row numbers from 0 upwards in store order. No cursor moves and no field object
    // takes part, so the visitor needs store columns, as storeColumn() gives them.
    template<class F> void forEachRow(F &&visit)
    {
        const TRecordStore &store = recordStore();
        for (TRecordStore::RowId row = 0; row < store.rowCount(); ++row)
            visit(store.view(row));
    }

protected:
    using TMemDataSet::TMemDataSet;
};

void BM_MemDataSetStoreScan(benchmark::State &state)
{
    OwnedPtr<TScanDataSet> dataSet {TScanDataSet::Create(nullptr)};
    TFieldDefs *defs = dataSet->FieldDefs();
    defs->Assign(filledDataSet()->FieldDefs());
    dataSet->Open();
    fillDataSet(dataSet.get());
    // The definitions come from the shared set, so position i here is the same field as member i
    // of Row.
    int columns[7];
    for (int i = 0; i < 7; ++i)
        columns[i] = dataSet->Fields(i)->storeColumn();
    for (auto _ : state) {
        std::int64_t sum = 0;
        double real = 0;
        dataSet->forEachRow([&](const TRowView &row) {
            const TStoredText text = row.text(columns[2]);
            sum += row.int32(columns[0]) + row.int64(columns[1]) + row.currency(columns[3]).raw()
                + text.size() + text.at(0) + (row.boolean(columns[6]) ? 1 : 0);
            real += row.float64(columns[4]) + row.dateTime(columns[5]);
        });
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(real);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_MemDataSetStoreScan)->Unit(benchmark::kMillisecond);

// What another text form in the store would cost its readers, every row's text read four ways
// in each iteration: the view the store gives (one-byte texts widened into a buffer kept across
// rows, as a string field's view is), its copy into a QString (what AsString hands out), a
// one-byte text of Latin-1 widened into a QString by Qt (QString::fromLatin1), and the text kept
// as UTF-8 and decoded. Every pass reads every character, as painting or
// comparing does.
void BM_TextReadFormsBesideView(benchmark::State &state)
{
    OwnedPtr<TScanDataSet> dataSet {TScanDataSet::Create(nullptr)};
    dataSet->FieldDefs()->Assign(filledDataSet()->FieldDefs());
    dataSet->Open();
    fillDataSet(dataSet.get());
    const int column = dataSet->Fields(2)->storeColumn();
    // The texts lie end to end, and the list of starts has one entry more than there are rows:
    // text i runs from starts[i] to starts[i + 1]. With 13 characters a name the one-byte starts
    // go 0, 13, 26; in UTF-8 the five Cyrillic letters take two bytes each, so they go 0, 18, 36.
    std::vector<char> oneByte;
    std::vector<std::uint32_t> oneByteStarts {0};
    std::vector<char> utf8;
    std::vector<std::uint32_t> utf8Starts {0};
    dataSet->forEachRow([&](const TRowView &row) {
        const QString text = row.text(column).toString();
        // Keeps only the low byte, so the Cyrillic letter U+0422 becomes 0x22. The text is no
        // longer the same but its length is, and only the cost of widening it is measured.
        for (const QChar c : text)
            oneByte.push_back(char(c.unicode() & 0xff));
        oneByteStarts.push_back(std::uint32_t(oneByte.size()));
        const QByteArray bytes = text.toUtf8();
        utf8.insert(utf8.end(), bytes.begin(), bytes.end());
        utf8Starts.push_back(std::uint32_t(utf8.size()));
    });
    std::int64_t sum = 0;
    const auto readAll = [&sum](QStringView text) {
        for (const QChar c : text)
            sum += c.unicode();
    };
    // One buffer serves all rows, so the view pass need not make a new string for each row as the
    // copying passes do.
    TWideText buffer;
    const auto views = [&] {
        dataSet->forEachRow([&](const TRowView &row) { readAll(row.text(column).view(buffer)); });
    };
    const auto copies = [&] {
        dataSet->forEachRow([&](const TRowView &row) { readAll(row.text(column).toString()); });
    };
    const auto decoded = [&](const std::vector<char> &bytes,
                             const std::vector<std::uint32_t> &starts, auto decode) {
        // Stops one short of the end, because the last start only marks where the last text ends.
        for (std::size_t i = 0; i + 1 < starts.size(); ++i)
            readAll(decode(bytes.data() + starts[i], qsizetype(starts[i + 1] - starts[i])));
    };
    const auto widened = [&] {
        decoded(oneByte, oneByteStarts,
            [](const char *data, qsizetype size) { return QString::fromLatin1(data, size); });
    };
    const auto fromUtf8 = [&] {
        decoded(utf8, utf8Starts,
            [](const char *data, qsizetype size) { return QString::fromUtf8(data, size); });
    };
    // The counters below pick the times by this order: view, copy, one byte, UTF-8.
    const auto times = timeSideBySide(state, views, copies, widened, fromUtf8);
    benchmark::DoNotOptimize(sum);
    const auto nsPerRow = [](const std::vector<double> &ms) { return median(ms) * 1e6 / kRows; };
    state.counters["view_ns"] = nsPerRow(times[0]);
    state.counters["copy_ns"] = nsPerRow(times[1]);
    state.counters["one_byte_ns"] = nsPerRow(times[2]);
    state.counters["utf8_ns"] = nsPerRow(times[3]);
    state.counters["one_byte_vs_copy"] = median(ratiosOf(times[2], times[1]));
    state.counters["utf8_vs_copy"] = median(ratiosOf(times[3], times[1]));
}
BENCHMARK(BM_TextReadFormsBesideView)->Unit(benchmark::kMillisecond)->Iterations(21);

// Sorting -----------------------------------------------------------------------------------------

void BM_Yardstick_VectorSortByName(benchmark::State &state)
{
    const std::vector<Row> &rows = sourceRows();
    std::vector<std::uint32_t> order(rows.size());
    for (auto _ : state) {
        // Puts the row numbers back in store order; otherwise later iterations would sort a list
        // that is already sorted. Sorting numbers leaves the shared rows where they are.
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return QString::compare(rows[a].name, rows[b].name, Qt::CaseInsensitive) < 0;
        });
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_Yardstick_VectorSortByName)->Unit(benchmark::kMillisecond);

void sortDataSet(benchmark::State &state, const QString &names)
{
    TMemDataSet *dataSet = filledDataSet();
    for (auto _ : state) {
        dataSet->SetIndexFieldNames(names);
        // Dropping the index is kept out of the time. It is needed so that the next iteration
        // starts from an unsorted set, and so that the shared set is back in store order for the
        // benchmarks that follow.
        state.PauseTiming();
        dataSet->SetIndexFieldNames(QString());
        state.ResumeTiming();
    }
}

void BM_MemDataSetSortByName(benchmark::State &state)
{
    sortDataSet(state, QStringLiteral("NAME"));
}
BENCHMARK(BM_MemDataSetSortByName)->Unit(benchmark::kMillisecond);

void BM_Yardstick_VectorSortByPriceThenQty(benchmark::State &state)
{
    const std::vector<Row> &rows = sourceRows();
    std::vector<std::uint32_t> order(rows.size());
    for (auto _ : state) {
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            // Rows 0, 100,000 and on to 900,000 all have price 0, so the quantity decides among
            // them.
            if (rows[a].price != rows[b].price)
                return rows[a].price < rows[b].price;
            return rows[a].qty < rows[b].qty;
        });
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_Yardstick_VectorSortByPriceThenQty)->Unit(benchmark::kMillisecond);

void BM_MemDataSetSortByPriceThenQty(benchmark::State &state)
{
    sortDataSet(state, QStringLiteral("PRICE;QTY"));
}
BENCHMARK(BM_MemDataSetSortByPriceThenQty)->Unit(benchmark::kMillisecond);

// Locating ----------------------------------------------------------------------------------------

const QString &lastName()
{
    // The name of the last row, 999,999, which ends in 0992081. No other row has it, so a search
    // from the front passes over all the rows before it.
    static const QString name = nameOf(kRows - 1);
    return name;
}

void BM_Yardstick_VectorFindName(benchmark::State &state)
{
    const std::vector<Row> &rows = sourceRows();
    for (auto _ : state) {
        const auto found = std::find_if(rows.begin(), rows.end(), [](const Row &row) {
            return QString::compare(row.name, lastName(), Qt::CaseInsensitive) == 0;
        });
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_Yardstick_VectorFindName)->Unit(benchmark::kMillisecond);

void BM_MemDataSetLocateName(benchmark::State &state)
{
    TMemDataSet *dataSet = filledDataSet();
    for (auto _ : state) {
        // Each search starts from the first row and not from the row the previous one found.
        dataSet->First();
        benchmark::DoNotOptimize(
            dataSet->Locate(QStringLiteral("NAME"), lastName(), {loCaseInsensitive}));
    }
}
BENCHMARK(BM_MemDataSetLocateName)->Unit(benchmark::kMillisecond);

void BM_Yardstick_VectorFindId(benchmark::State &state)
{
    const std::vector<Row> &rows = sourceRows();
    for (auto _ : state) {
        // The number sought is again that of the last row, so the whole vector is walked.
        const auto found = std::find_if(
            rows.begin(), rows.end(), [](const Row &row) { return row.id == kRows - 1; });
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_Yardstick_VectorFindId)->Unit(benchmark::kMillisecond);

void BM_MemDataSetLocateId(benchmark::State &state)
{
    TMemDataSet *dataSet = filledDataSet();
    for (auto _ : state) {
        dataSet->First();
        benchmark::DoNotOptimize(dataSet->Locate(QStringLiteral("ID"), kRows - 1, {}));
    }
}
BENCHMARK(BM_MemDataSetLocateId)->Unit(benchmark::kMillisecond);

// Memory ------------------------------------------------------------------------------------------

// Counters: bytes the data set holds per row, the raw bytes of the values per row (4 + 8 + the
// text's UTF-16 + 8 + 8 + 8 + 1), and their ratio.
void BM_MemDataSetMemoryPerRow(benchmark::State &state)
{
    TMemDataSet *dataSet = filledDataSet();
    dataSet->First();
    // Takes and checks a bookmark before the memory is read, so that whatever these calls make the
    // data set keep is counted too.
    benchmark::DoNotOptimize(dataSet->BookmarkValid(dataSet->GetBookmark()));
    double raw = 0;
    for (const Row &row : sourceRows())
        raw += 4 + 8 + 2.0 * row.name.size() + 8 + 8 + 8 + 1;
    raw /= kRows;
    for (auto _ : state)
        benchmark::DoNotOptimize(dataSet->MemoryUsage());
    const double held = double(dataSet->MemoryUsage()) / kRows;
    state.counters["bytes_per_row"] = held;
    state.counters["raw_bytes_per_row"] = raw;
    state.counters["ratio"] = held / raw;
}
// The result is in the counters and not in the time, so one iteration is enough.
BENCHMARK(BM_MemDataSetMemoryPerRow)->Iterations(1);

} // namespace
