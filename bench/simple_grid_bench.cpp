// The simple grid's painting and the selected-record list, each beside its yardstick in one run:
// - One page (1280 x 800) of a 50-vector grid with three title levels over the title row,
//   scrolled to its middle column, beside the same page with the title row alone. Target: at
//   most 1.3x (the spans' DrawCellNow calls must not redraw whole title rows).
// - Selecting 1,000,000 records in order through CurrentRowSelected beside appending the same
//   bookmark strings to a QStringList. Target: at most 3x.
// - A 40-row page painted while 1,000,000 bookmarks are selected beside the same page with none.
//   Target: at most 1.1x.
#include "controls/grids/kivgrid.h"
#include "controls/text/ttextstyles.h"
#include "gridpage.h"
#include "platform/ui/tcolor.h"

#include <QApplication>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

namespace {

using namespace gridpage;

constexpr int kVectors = 50;
constexpr int kRecords = 1000000;

QString bookmarkOf(int record)
{
    return QStringLiteral("%1").arg(record, 8, 10, QChar(u'0'));
}

const std::vector<QString> &bookmarks()
{
    static const std::vector<QString> all = [] {
        std::vector<QString> made;
        made.reserve(kRecords);
        for (int i = 0; i < kRecords; ++i)
            made.push_back(bookmarkOf(i));
        return made;
    }();
    return all;
}

class TBenchBookmarks;

// A data grid over generated texts; selected records come from its bookmark list.
class TBenchKIVGrid : public kiv::TKIVCustomGrid
{
    KIV_CLASS(TBenchKIVGrid, kiv::TKIVCustomGrid)

public:
    int activeRecord = 0;
    int currentRecord = 0;
    TBenchBookmarks *selection = nullptr;

    bool IsDataActive() override { return true; }
    int GetEditState() override { return 0; }
    int GetCurrentRecord() override { return currentRecord; }
    int GetIndicatorKind() override { return 2; }
    void SetActiveRecord(int index) override { activeRecord = index; }
    bool IsRecordSelected() override;
    void ClearSelection() override { }
    void BuildVectors() override { }

protected:
    using kiv::TKIVCustomGrid::TKIVCustomGrid;
    kiv::TTextVectors *CreateVectors() override;
};

class TBenchVector : public kiv::TKIVVector
{
    KIV_CLASS(TBenchVector, kiv::TKIVVector)

public:
    bool IsFieldEditable() override { return false; }
    kiv::Variant GetValue() override { return {}; }
    QString GetEditText() override
    {
        auto *grid = static_cast<TBenchKIVGrid *>(GetGrid());
        return cellText(Index(), grid ? grid->activeRecord : 0);
    }

protected:
    using kiv::TKIVVector::TKIVVector;
};

kiv::TTextVectors *TBenchKIVGrid::CreateVectors()
{
    return kiv::TKIVGridVectors::Create(
        static_cast<kiv::TTextGrid *>(this), TBenchVector::classInfo());
}

// Bookmarks of ordered numbers; the data set's cursor is the record number set from outside.
class TBenchBookmarks : public kiv::TKIVBookmarkList
{
    KIV_CLASS(TBenchBookmarks, kiv::TKIVBookmarkList)

public:
    int record = 0;
    bool BookmarkValid(const QString &) override { return true; }
    void DeleteAtBookmark(const QString &) override { }
    int CompareBookmarks(const QString &a, const QString &b) override { return a.compare(b); }
    QString CurrentBookmark() override { return bookmarks()[size_t(record)]; }

protected:
    using kiv::TKIVBookmarkList::TKIVBookmarkList;
};

bool TBenchKIVGrid::IsRecordSelected()
{
    return selection && selection->IndexOfBookmark(bookmarkOf(activeRecord)) >= 0;
}

// The grid's page: an indicator, the vectors, `levels` title levels over the title row.
struct SimplePage : GridPage<TBenchKIVGrid>
{
    kiv::OwnedPtr<TBenchBookmarks> selection;

    SimplePage(int records, int levels)
        : GridPage<TBenchKIVGrid>(records + levels + 1)
    {
        grid->BeginLayout();
        for (int v = 0; v < kVectors; ++v)
            grid->Vectors()->Add();
        grid->ApplyLayout();
        grid->SetColCount(kVectors + 1);
        grid->SetFixedCols(1);
        grid->SetFixedRows(levels + 1);
        kiv::TExtendedTitles *titles = grid->ExtendedTitles();
        // Spans of 2, then 5 and 10 vectors.
        const int spans[] {2, 5, 10};
        for (int level = 0; level < levels; ++level) {
            for (int index = 0; index < kVectors / spans[level]; ++index) {
                auto *title = kiv::TExtendedTitle::Create(
                    QStringLiteral("Уровень %1 / %2").arg(level).arg(index), kiv::taCenter,
                    level == 0 ? 1 : spans[level] / spans[level - 1]);
                title->Span = spans[level];
                titles->AddTitle(level, index, title);
            }
        }
        grid->SetLeftCol(kVectors / 2);
        selection.reset(TBenchBookmarks::Create(static_cast<kiv::TKIVCustomGrid *>(grid)));
        selection->SetLinkActive(true);
        grid->selection = selection.get();
        grid->currentRecord = records / 2;
        grid->SetTopRow(records / 2);
    }
};

void BM_SimpleGridThreeTitleLevels(benchmark::State &state)
{
    SimplePage(1000, 3).paint(state);
}
BENCHMARK(BM_SimpleGridThreeTitleLevels);

void BM_SimpleGridOneTitleRow(benchmark::State &state)
{
    SimplePage(1000, 0).paint(state);
}
BENCHMARK(BM_SimpleGridOneTitleRow);

void BM_SelectMillionInOrder(benchmark::State &state)
{
    kiv::OwnedPtr<kiv::TForm> form(kiv::TCustomForm::CreateNew<kiv::TForm>(nullptr));
    auto *grid = TBenchKIVGrid::Create(static_cast<kiv::TComponent *>(form.get()));
    kiv::OwnedPtr<TBenchBookmarks> list(
        TBenchBookmarks::Create(static_cast<kiv::TKIVCustomGrid *>(grid)));
    list->SetLinkActive(true);
    const std::vector<QString> &all = bookmarks();
    for (auto _ : state) {
        list->ClearBookmarks();
        for (int record = 0; record < int(all.size()); ++record) {
            list->record = record;
            list->SetCurrentRowSelected(true);
        }
        benchmark::DoNotOptimize(list->BookmarkCount());
    }
}
BENCHMARK(BM_SelectMillionInOrder)->Unit(benchmark::kMillisecond);

void BM_AppendMillionToQStringList(benchmark::State &state)
{
    const std::vector<QString> &all = bookmarks();
    QStringList list;
    for (auto _ : state) {
        list.clear();
        for (const QString &bookmark : all)
            list.append(bookmark);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_AppendMillionToQStringList)->Unit(benchmark::kMillisecond);

void BM_PageWithMillionSelected(benchmark::State &state)
{
    SimplePage page(kRecords, 0);
    for (int record = 0; record < kRecords; ++record) {
        page.selection->record = record;
        page.selection->SetCurrentRowSelected(true);
    }
    page.paint(state);
}
BENCHMARK(BM_PageWithMillionSelected);

void BM_PageWithNoneSelected(benchmark::State &state)
{
    SimplePage page(kRecords, 0);
    page.paint(state);
}
BENCHMARK(BM_PageWithNoneSelected);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    Q_INIT_RESOURCE(controlsglyphs);
    const QPalette palette = kiv::classicPalette();
    kiv::setColorPalette(&palette);
    QApplication::setPalette(palette);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    kiv::InitTextStyles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kiv::DoneTextStyles();
    kiv::setColorPalette(nullptr);
    return 0;
}
