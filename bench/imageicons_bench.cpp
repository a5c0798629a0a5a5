// Filling the browser's image list (633 slots of 16 x 16) from the icon table over the icon
// theme, beside loading the same number of 16 x 16 PNG pictures from a Qt resource into a list
// of the same size. Target: at most 3x.
#include "controls/controlsstartup.h"
#include "controls/kivimageicons.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/forms/graphics/trasterimage.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSlots = 633;

void BM_FillFromIconTable(benchmark::State &state)
{
    for (auto _ : state) {
        kiv::OwnedPtr<kiv::TImageList> list(kiv::TImageList::Create(nullptr));
        kiv::FillImageIndexList(list.get());
        benchmark::DoNotOptimize(list->Count());
    }
}
BENCHMARK(BM_FillFromIconTable)->Unit(benchmark::kMillisecond);

// The yardstick: every slot a PNG decoded from the resources, put into the list as one strip.
void BM_LoadResourcePngs(benchmark::State &state)
{
    const QStringList names {
        QStringLiteral(":/glyphs/KIVGPLUS.png"), QStringLiteral(":/glyphs/KIVGMINUS.png")};
    for (auto _ : state) {
        kiv::OwnedPtr<kiv::TImageList> list(kiv::TImageList::Create(nullptr));
        QImage strip(16 * kSlots, 16, QImage::Format_ARGB32);
        strip.fill(Qt::transparent);
        QPainter painter(&strip);
        for (int i = 0; i < kSlots; ++i)
            painter.drawImage(i * 16, 0, QImage(names[i % names.size()]));
        painter.end();
        kiv::TBitmap bitmap;
        bitmap.setImage(strip);
        list->Add(&bitmap, nullptr);
        benchmark::DoNotOptimize(list->Count());
    }
}
BENCHMARK(BM_LoadResourcePngs)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    kiv::RegisterControlsClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kiv::UnregisterControlsClasses();
    return 0;
}
