#include "platform/ui/tcolor.h"

#include <QPalette>

#include <gtest/gtest.h>

namespace kiv {
namespace {

TEST(Colors, ChannelsAndQColorConversions)
{
    EXPECT_EQ(RGBToColor(0xFF, 0, 0), clRed);
    EXPECT_EQ(RGBToColor(0, 0, 0xFF), clBlue);
    EXPECT_EQ(GetRValue(clSkyBlue), 0xA6);
    EXPECT_EQ(GetGValue(clSkyBlue), 0xCA);
    EXPECT_EQ(GetBValue(clSkyBlue), 0xF0);

    // Red and blue swap places between the two layouts.
    EXPECT_EQ(ColorToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(ColorToQColor(clNavy), QColor(0, 0, 0x80));
    EXPECT_EQ(QColorToColor(QColor(0xA6, 0xCA, 0xF0)), clSkyBlue);

    EXPECT_EQ(ColorToQColor(clNone).alpha(), 0);
    EXPECT_EQ(QColorToColor(QColor(Qt::transparent)), clNone);
    EXPECT_FALSE(ColorToQColor(clDefault).isValid());
    EXPECT_EQ(QColorToColor(QColor()), clDefault);
}

TEST(Colors, SystemColorsStaySymbolicUntilResolvedThroughThePalette)
{
    EXPECT_TRUE(IsSystemColor(clBtnFace));
    EXPECT_FALSE(IsSystemColor(clNone));
    EXPECT_FALSE(IsSystemColor(clWhite));
    EXPECT_EQ(ColorToRGB(clOlive), clOlive);
    EXPECT_EQ(ColorToRGB(clNone), clNone);

    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(10, 20, 30));
    palette.setColor(QPalette::Active, QPalette::ToolTipBase, QColor(250, 240, 200));
    {
        const ScopedColorPalette scope(palette);
        EXPECT_EQ(ColorToRGB(clWindow), RGBToColor(1, 2, 3));
        EXPECT_EQ(ColorToRGB(clHighlight), RGBToColor(10, 20, 30));
        EXPECT_EQ(ColorToQColor(clInfoBk), QColor(250, 240, 200));
        // Numbers past the known system colours resolve to black rather than reading past the
        // table.
        EXPECT_EQ(ColorToRGB(static_cast<TColor>(0x800000FF)), clBlack);
    }
    // Without a palette and without a GUI application object, the classic colours answer.
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(clHighlight), RGBToColor(10, 36, 106));
    EXPECT_EQ(ColorToRGB(clInfoBk), RGBToColor(255, 255, 225));
}

} // namespace
} // namespace kiv
