// The data-aware grid's clipboard and selection beside their yardsticks in the same run:
// copying 100,000 records x 7 fields with titles beside a loop of the fields' DisplayText;
// pasting 10,000 lines of 5 cells beside a loop of Append, field texts and Post; Ctrl+A over
// 1,000,000 records beside a walk from First collecting bookmarks into a vector; deleting the
// chosen records beside a loop of Last and Delete.
#include "controls/controlsstartup.h"
#include "controls/grids/kivdbgrid.h"
#include "dbgrid_testing.h"
#include "env/trootenv.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tfields.h"
#include "platform/db/tmemdataset.h"
#include "platform/forms/kernel/tclipboard.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/keyboard.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace kiv {
namespace {

using Grid = dbgrid_testing::TListLikeDBGrid;

// A shown form with a grid over a memory data set of `fields` columns (ID integer, the rest
// texts) and `rows` records.
class Bench
{
public:
    Bench(int fields, int rows)
    {
        RegisterControlsClasses();
        RegisterDbClasses();
        InitRootEnv();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 1000, 600);
        dataSet = TMemDataSet::Create(form.get());
        dataSet->FieldDefs()->Add(QStringLiteral("ID"), ftInteger, 0);
        for (int i = 1; i < fields; ++i)
            dataSet->FieldDefs()->Add(QStringLiteral("F%1").arg(i), ftString, 20);
        dataSet->Open();
        dataSet->DisableControls();
        for (int row = 0; row < rows; ++row) {
            dataSet->Append();
            dataSet->Fields()->Fields(0)->SetAsInteger(row * 1000);
            for (int i = 1; i < fields; ++i)
                dataSet->Fields()->Fields(i)->SetAsString(QStringLiteral("текст %1").arg(row));
            dataSet->Post();
        }
        dataSet->First();
        dataSet->EnableControls();
        source = TDataSource::Create(form.get());
        source->SetDataSet(dataSet);
        grid = Grid::Create(static_cast<TComponent *>(form.get()));
        grid->SetBounds(0, 0, 1000, 600);
        grid->SetParent(form.get());
        form->Show();
        grid->SetDataSource(source);
        QCoreApplication::processEvents();
    }
    ~Bench()
    {
        form.reset();
        // Freed windows go with the next event-loop turn, which a benchmark never reaches.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DoneRootEnv();
        UnregisterControlsClasses();
    }

    OwnedPtr<TForm> form;
    TMemDataSet *dataSet = nullptr;
    TDataSource *source = nullptr;
    Grid *grid = nullptr;
};

// The yardstick of the copy: the same text from the fields' DisplayText.
QString yardstickCopy(Bench &bench)
{
    TDataSet *dataSet = bench.dataSet;
    TFields *fields = dataSet->Fields();
    QString text;
    for (int i = 0; i < fields->Count(); ++i)
        text += fields->Fields(i)->DisplayLabel() + u'\t';
    text += QStringLiteral("\r\n");
    dataSet->DisableControls();
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        for (int i = 0; i < fields->Count(); ++i)
            text += fields->Fields(i)->DisplayText() + u'\t';
        text += QStringLiteral("\r\n");
    }
    dataSet->EnableControls();
    return text;
}

void BM_CopyWithTitles(benchmark::State &state)
{
    Bench bench(7, 100000);
    for (auto _ : state) {
        bench.grid->CopyToClipboard(true, true, u'.', false);
        benchmark::DoNotOptimize(Clipboard()->AsText().size());
    }
}

void BM_CopyYardstick(benchmark::State &state)
{
    Bench bench(7, 100000);
    for (auto _ : state) {
        const QString text = yardstickCopy(bench);
        Clipboard()->SetAsText(text);
        benchmark::DoNotOptimize(text.size());
    }
}

QString pasteText()
{
    QString text;
    for (int line = 0; line < 10000; ++line)
        text += QStringLiteral("%1\tа%1\tб%1\tв%1\tг%1\r\n").arg(line);
    return text;
}

void BM_PasteLines(benchmark::State &state)
{
    Bench bench(5, 1);
    const QString text = pasteText();
    for (auto _ : state) {
        state.PauseTiming();
        Clipboard()->SetAsText(text);
        bench.grid->GotoVector(0);
        state.ResumeTiming();
        bench.grid->PasteFromClipboard({});
        state.PauseTiming();
        while (bench.dataSet->RecordCount() > 1) {
            bench.dataSet->Last();
            bench.dataSet->Delete();
        }
        state.ResumeTiming();
    }
}

void BM_PasteYardstick(benchmark::State &state)
{
    Bench bench(5, 1);
    const QString text = pasteText();
    for (auto _ : state) {
        TDataSet *dataSet = bench.dataSet;
        dataSet->DisableControls();
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const QStringList cells = line.split(u'\t');
            dataSet->Append();
            for (int i = 0; i < cells.size(); ++i)
                dataSet->Fields()->Fields(i)->SetText(cells[i]);
            dataSet->Post();
        }
        dataSet->EnableControls();
        state.PauseTiming();
        while (dataSet->RecordCount() > 1) {
            dataSet->Last();
            dataSet->Delete();
        }
        state.ResumeTiming();
    }
}

void BM_SelectAll(benchmark::State &state)
{
    Bench bench(2, 1000000);
    TKIVDBGridOptions options = bench.grid->Options();
    options.set(dgMultiSelect, true);
    bench.grid->SetOptions(options);
    for (auto _ : state) {
        Word key = 'A';
        bench.grid->KeyDown(key, {ssCtrl});
        benchmark::DoNotOptimize(bench.grid->SelectedRows()->BookmarkCount());
    }
}

void BM_SelectAllYardstick(benchmark::State &state)
{
    Bench bench(2, 1000000);
    for (auto _ : state) {
        std::vector<TBookmark> marks;
        TDataSet *dataSet = bench.dataSet;
        dataSet->First();
        dataSet->DisableControls();
        for (; !dataSet->Eof(); dataSet->Next())
            marks.push_back(dataSet->GetBookmark());
        dataSet->First();
        dataSet->EnableControls();
        benchmark::DoNotOptimize(marks.size());
    }
}

// Deleting every record chosen (Ctrl+A, then the selected-record list's deletion) beside a loop
// of Last and Delete over the same records: a list of real size, 5,000 and 20,000.
void BM_DeleteSelected(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<Bench>(2, int(state.range(0)));
        TKIVDBGridOptions options = bench->grid->Options();
        options.set(dgMultiSelect, true);
        bench->grid->SetOptions(options);
        Word key = 'A';
        bench->grid->KeyDown(key, {ssCtrl});
        state.ResumeTiming();
        bench->grid->SelectedRows()->DeleteSelected();
        benchmark::DoNotOptimize(bench->dataSet->RecordCount());
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
}

void BM_DeleteSelectedYardstick(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<Bench>(2, int(state.range(0)));
        state.ResumeTiming();
        TDataSet *dataSet = bench->dataSet;
        dataSet->DisableControls();
        while (!dataSet->IsEmpty()) {
            dataSet->Last();
            dataSet->Delete();
        }
        dataSet->EnableControls();
        benchmark::DoNotOptimize(dataSet->RecordCount());
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_CopyWithTitles)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CopyYardstick)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PasteLines)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PasteYardstick)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SelectAllYardstick)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteSelected)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(5000)->Arg(20000);
BENCHMARK(BM_DeleteSelectedYardstick)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Arg(5000)
    ->Arg(20000);

} // namespace
} // namespace kiv

// The application object lives in main: one kept in a static would go at exit, after the
// platform its windows draw on.
int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
