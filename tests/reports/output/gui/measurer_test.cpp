/*
 * Checks that Qt supplies the text heights: fonts looked up through TTextSizes get a positive
 * height that grows with the size, and a run made after InstallOutputRun owns a Qt measurer and
 * gets heights from its RTF font list too.
 */
#include "reports/language/kivvornmain.h"
#include "reports/output/kivvornoutput.h"
#include "reports/output/kivvornstyles.h"

#include <gtest/gtest.h>

using namespace kiv;

namespace {

TEST(QtTextMeasurer, HeightsGrowWithTheSizeAndWidthsStayZero)
{
    TQtTextMeasurer measurer;
    TTextSizes fonts(&measurer);
    const TTextSize &small = fonts.FindOrAdd("Liberation Sans", 24, 0);
    const TTextSize &large = fonts.FindOrAdd("Liberation Sans", 48, 0);
    const TTextSize &serif = fonts.FindOrAdd("Liberation Serif", 48, 1);
    EXPECT_GT(small.Height, 0);
    EXPECT_GT(large.Height, small.Height);
    EXPECT_GT(serif.Height, small.Height);
    // 12 points at 96 dots per inch are 16 pixels of em; the line is a little taller.
    EXPECT_GE(small.Height, 16);
    EXPECT_LE(small.Height, 24);
    for (const TTextSize *entry : {&small, &large, &serif})
        for (const auto width : entry->CharWidths)
            ASSERT_EQ(width, 0);
}

TEST(QtTextMeasurer, RunsWithADisplayMeasureWithQt)
{
    InstallOutputRun();
    {
        // The block ends the run's life before the factory is taken away below, so the factory is
        // in place for as long as the run exists.
        TRF run;
        TOutputRun *output = OutputOf(run);
        ASSERT_NE(output, nullptr);
        EXPECT_NE(dynamic_cast<TQtTextMeasurer *>(output->Measurer.get()), nullptr);
        EXPECT_GT(output->RtfFonts.FindOrAdd("Liberation Sans", 20, 0).Height, 0);
    }
    SetRunExtensionFactory(nullptr);
}

} // namespace
