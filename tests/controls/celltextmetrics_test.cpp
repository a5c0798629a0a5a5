/*
 * Checks that CellTextMetrics returns the same text sizes as its reference, which is the canvas in
 * one test and an installed TextMeasurer in the other. Each test keeps one metrics object from
 * start to end, so a size remembered from an earlier font or measurer would show as a mismatch.
 */
#include "controls/grids/celltextmetrics.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/textmeasurer.h"

#include <gtest/gtest.h>

namespace kiv::celltextmetrics_test {
using namespace Qt::StringLiterals;

// The kept metrics answer what the canvas measures, also after the font changes between calls.
TEST(CellTextMetrics, answersWhatTheCanvasMeasuresAcrossFontChanges)
{
    TCanvas canvas;
    CellTextMetrics metrics;
    struct Step
    {
        const char *name;
        void (*change)(TFont *);
    };
    // The steps share one font and add up: the Courier New step still has size 14 and bold from
    // the steps before it, until the last one sets all three back.
    const Step steps[] {
        {"default", [](TFont *) {}},
        {"bigger", [](TFont *f) { f->SetSize(14); }},
        {"bold", [](TFont *f) { f->SetStyle({fsBold}); }},
        {"another family", [](TFont *f) { f->SetName(u"Courier New"_s); }},
        {"back to default",
            [](TFont *f) {
                f->SetName(u"default"_s);
                f->SetSize(8);
                f->SetStyle({});
            }},
    };
    const QString texts[] {u"Fj"_s, u"Наименование товара"_s, u"WWWWWW iiiiii"_s, u""_s};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change(canvas.Font());
        for (const QString &text : texts) {
            EXPECT_EQ(metrics.textWidth(&canvas, text), canvas.TextWidth(text));
            EXPECT_EQ(metrics.textHeight(&canvas, text), canvas.TextHeight(text));
        }
    }
}

// An installed measurer of another kind is asked every time.
TEST(CellTextMetrics, asksAnInstalledMeasurer)
{
    class Fixed : public TextMeasurer
    {
    public:
        QSize textExtent(const QFont &, const QString &text) override
        {
            return {int(text.size()) * 5, 11};
        }
        int lineHeight(const QFont &) override { return 11; }
    } fixed;
    TCanvas canvas;
    CellTextMetrics metrics;
    // Measures once before the switch, so that the metrics have already worked without the fixed
    // measurer when it takes over.
    metrics.textWidth(&canvas, u"abc"_s);
    ScopedTextMeasurer scoped(fixed);
    EXPECT_EQ(metrics.textWidth(&canvas, u"abcd"_s), 20);
    EXPECT_EQ(metrics.textHeight(&canvas, u"abcd"_s), 11);
}

} // namespace kiv::celltextmetrics_test
