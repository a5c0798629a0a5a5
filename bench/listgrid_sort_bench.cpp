// The list grid's own steps, each beside its yardstick in one run:
// - The titles of 200 properties with 40 markers beside the same properties without markers.
//   Target: at most 1.5x.
// - The incremental search of a three-letter prefix typed into the list grid (three locates from
//   the top, the controls held) over a 1,000,000-row memory list beside the data set's Locate of
//   the same prefix three times. Target: at most 1.1x.
// - A title click that sorts the million rows by another column (through the data set's sort,
//   the record kept by its key, the glyphs and the layout renewed) beside setting the data set's
//   sort to the same text. Target: at most 1.1x.
// - 1,000 Down presses from the first record with the paint each asks for beside 1,000 repaints
//   of the whole page. Target: at most 0.5x (the pixel scroll repaints one line).
#include "controls/controlsstartup.h"
#include "controls/grids/kivdbgrids.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/classbuilder.h"
#include "platform/core/tickcount.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/keyboard.h"

#include <QAbstractScrollArea>
#include <QApplication>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace kiv;

constexpr int kProperties = 200;
constexpr int kMarkers = 40;
constexpr int kRows = 1000000;

TTitleSource titleSource(bool markers)
{
    TTitleSource source;
    source.visible = QStringLiteral("*");
    source.fontSize = 9;
    for (int i = 0; i < kProperties; ++i) {
        const QString name = QStringLiteral("P%1").arg(i);
        source.properties.push_back({name, QStringLiteral("Свойство %1").arg(i), true});
        source.boundNames.insert(name);
        if (markers && i % (kProperties / kMarkers) == kProperties / kMarkers - 1)
            source.properties.push_back(
                {QStringLiteral("-G%1C").arg(i), QStringLiteral("Группа\r%1").arg(i), true});
    }
    return source;
}

void BM_TitlesWithMarkers(benchmark::State &state)
{
    const TTitleSource source = titleSource(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildListTitles(source));
}
BENCHMARK(BM_TitlesWithMarkers);

void BM_TitlesWithoutMarkers(benchmark::State &state)
{
    const TTitleSource source = titleSource(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildListTitles(source));
}
BENCHMARK(BM_TitlesWithoutMarkers);

// A memory list sorted by its index, with a key and (empty) parameters, as a list data set is.
class TSortedList : public TMemDataSet,
                    public ISortedDataSet,
                    public IPrimaryKeyControl,
                    public IrParamDataSet
{
    KIV_CLASS(TSortedList, TMemDataSet)

public:
    static void describe(ClassBuilder<TSortedList> &c)
    {
        c.implements<ISortedDataSet>();
        c.implements<IPrimaryKeyControl>();
        c.implements<IrParamDataSet>();
    }
    QString GetSortFieldNames() override { return IndexFieldNames(); }
    void SetSortFieldNames(const QString &names) override { SetIndexFieldNames(names); }
    QString GetKeyFieldNames() override { return QStringLiteral("ID"); }
    Variant GetKeyValue() override { return FieldByName(QStringLiteral("ID"))->Value(); }
    void RefreshPosition() override { }
    void RelinkMaster() override { }
    void KeyControlHook() override { }
    TDataSet *GetDataSet() override { return this; }
    void Apply() override { CheckBrowseMode(); }
    void Requery() override { }
    void RememberKey() override { }
    void ClearCaches() override { }
    IrDataParams *GetParams() override { return nullptr; }
    void RefreshParams() override { }
    void ParamsHook() override { }

protected:
    using TMemDataSet::TMemDataSet;
};

// Every reading of the clock is a second later: no click falls within the pause after a build.
class SteppingTicks : public TickSource
{
public:
    quint64 ticks() override { return m_now += 1000; }
    void sleep(quint32 milliseconds) override { m_now += milliseconds; }

private:
    quint64 m_now = 1000000;
};

// A shown list grid over a million names; the three letters are found only near the end.
class SearchPage
{
public:
    SearchPage()
    {
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 800, 600);
        dataSet = TSortedList::Create(form.get());
        dataSet->FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
        dataSet->FieldDefs()->Add(QStringLiteral("NAME"), ftString, 20);
        dataSet->Open();
        const int id = dataSet->FieldByName(QStringLiteral("ID"))->storeColumn();
        const int name = dataSet->FieldByName(QStringLiteral("NAME"))->storeColumn();
        const QString letters = QStringLiteral("абвгдежзиклмнопрстуфхцчшщэю");
        dataSet->AppendRows([&](TRecordStore &store) {
            store.reserve(TRecordStore::RowId(kRows));
            for (int i = 0; i < kRows; ++i) {
                TRowWriter writer = store.writer(store.appendRow());
                writer.setInt32(id, i);
                const QString text = i >= kRows - 10 ? QStringLiteral("яяя %1").arg(i)
                                                     : QString(letters[i % letters.size()])
                        + letters[(i / 7) % letters.size()] + QStringLiteral(" %1").arg(i);
                writer.setText(name, text);
            }
        });
        source = TDataSource::Create(form.get());
        source->SetDataSet(dataSet);
        grid = TKIVDBGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetBounds(0, 0, 800, 600);
        grid->SetParent(form.get());
        grid->SetReadOnly(true);
        form->Show();
        grid->SetDataSource(source);
        QCoreApplication::processEvents();
        grid->GotoVector(1);
    }

    OwnedPtr<TForm> form;
    TSortedList *dataSet = nullptr;
    TDataSource *source = nullptr;
    TKIVDBGrid *grid = nullptr;
};

// Made on first use and freed before the application goes.
std::unique_ptr<SearchPage> g_searchPage;

SearchPage &searchPage()
{
    if (!g_searchPage)
        g_searchPage = std::make_unique<SearchPage>();
    return *g_searchPage;
}

void BM_KeyLocateThreeLetters(benchmark::State &state)
{
    SearchPage &page = searchPage();
    for (auto _ : state) {
        page.dataSet->First();
        page.grid->KeyLocate(VK_ESCAPE);
        for (const QChar c : QStringLiteral("ЯЯЯ"))
            page.grid->KeyLocate(c.unicode());
        benchmark::DoNotOptimize(page.grid->SearchText());
    }
}
BENCHMARK(BM_KeyLocateThreeLetters)->Unit(benchmark::kMillisecond);

void BM_LocateThreeTimes(benchmark::State &state)
{
    SearchPage &page = searchPage();
    for (auto _ : state) {
        page.dataSet->First();
        for (const QString &prefix :
            {QStringLiteral("Я"), QStringLiteral("ЯЯ"), QStringLiteral("ЯЯЯ")}) {
            page.dataSet->DisableControls();
            benchmark::DoNotOptimize(page.dataSet->Locate(QStringLiteral("NAME"), Variant(prefix),
                TLocateOptions {loCaseInsensitive, loPartialKey}));
            page.dataSet->EnableControls();
        }
    }
}
BENCHMARK(BM_LocateThreeTimes)->Unit(benchmark::kMillisecond);

// Both sort runs alternate NAME and ID the same number of times: a string sort and an integer
// sort cost very different amounts.
constexpr int kSortClicks = 6;

void BM_TitleClickSort(benchmark::State &state)
{
    SearchPage &page = searchPage();
    SteppingTicks ticks;
    setTickSource(&ticks);
    TGridVector *byId = page.grid->GridVectors()->Items(0);
    TGridVector *byName = page.grid->GridVectors()->Items(1);
    // Unsorted, as an earlier run may have left the glyphs.
    page.dataSet->SetSortFieldNames(QString());
    byId->Title()->SetIndIndex(-1);
    byName->Title()->SetIndIndex(-1);
    bool name = false;
    for (auto _ : state) {
        name = !name;
        page.grid->DoTitleClick(name ? byName : byId);
    }
    setTickSource(nullptr);
    page.dataSet->SetSortFieldNames(QString());
}
BENCHMARK(BM_TitleClickSort)->Unit(benchmark::kMillisecond)->Iterations(kSortClicks);

// The yardstick: the data set sorted by the same texts in the same turns.
void BM_DataSetSort(benchmark::State &state)
{
    SearchPage &page = searchPage();
    bool name = false;
    for (auto _ : state) {
        name = !name;
        page.dataSet->SetSortFieldNames(name ? QStringLiteral(" NAME ") : QStringLiteral(" ID "));
    }
    page.dataSet->SetSortFieldNames(QString());
}
BENCHMARK(BM_DataSetSort)->Unit(benchmark::kMillisecond)->Iterations(kSortClicks);

constexpr int kDownPresses = 1000;

QWidget *viewportOf(TKIVDBGrid *grid)
{
    return static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
}

// 1,000 Down presses from the first record, each followed by the paint it asked for: from the
// last line on, the window scrolls by one record.
void BM_ThousandDownPresses(benchmark::State &state)
{
    SearchPage &page = searchPage();
    for (auto _ : state) {
        state.PauseTiming();
        page.dataSet->First();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        for (int i = 0; i < kDownPresses; ++i) {
            page.grid->PressKey(VK_DOWN, {});
            QCoreApplication::processEvents();
        }
    }
}
BENCHMARK(BM_ThousandDownPresses)->Unit(benchmark::kMillisecond);

// The yardstick: 1,000 repaints of the whole page.
void BM_ThousandPageRepaints(benchmark::State &state)
{
    SearchPage &page = searchPage();
    QWidget *viewport = viewportOf(page.grid);
    for (auto _ : state) {
        for (int i = 0; i < kDownPresses; ++i) {
            viewport->update();
            QCoreApplication::processEvents();
        }
    }
}
BENCHMARK(BM_ThousandPageRepaints)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    RegisterControlsClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_searchPage.reset();
    UnregisterControlsClasses();
    return 0;
}
