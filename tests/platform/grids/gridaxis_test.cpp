#include "platform/grids/tgridaxis.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kiv {
namespace {

constexpr TGridAxisNames kNames {u"ColCount", u"FixedCols", u"Col", u"LeftCol", u"ColWidths",
    u"DefaultColWidth", u"GridLineWidth"};

// Eight lines of 20 pixels with grid lines of 1, the first one fixed, in a view of 200: line n
// starts at 21 * n, its cell ends at 21 * n + 20 where its grid line is, all of it ends at 168.
TGridAxis makeAxis()
{
    TGridAxis axis(kNames, 8, 1, 20);
    axis.SetLineWidth(1);
    axis.SetClientSize(200);
    return axis;
}

struct SizingCase
{
    const char *name;
    std::function<void(TGridAxis &)> setUp;
    // Pixel and the line a press there sizes.
    std::vector<std::pair<int, int>> hits;
};

void PrintTo(const SizingCase &c, std::ostream *os)
{
    *os << c.name;
}

class GridAxisSizing : public ::testing::TestWithParam<SizingCase>
{ };

TEST_P(GridAxisSizing, FindsTheLineWhoseEndIsNear)
{
    const SizingCase &c = GetParam();
    TGridAxis axis = makeAxis();
    c.setUp(axis);
    for (const auto &[pixel, line] : c.hits) {
        SCOPED_TRACE(pixel);
        EXPECT_EQ(axis.sizingLineAt(pixel), line);
    }
}

const SizingCase kSizingCases[] = {
    {"PlainLines", [](TGridAxis &) {},
        {{16, -1}, {17, 0}, {20, 0}, {21, 0}, {24, 0}, {25, -1}, {37, -1}, {38, 1}, {41, 1},
            {45, 1}, {46, -1}}},
    {"PastTheLastLine", [](TGridAxis &) {},
        {{163, -1}, {164, 7}, {167, 7}, {168, 7}, {171, 7}, {172, -1}, {199, -1}}},
    {"OutsideTheView", [](TGridAxis &a) { a.SetClientSize(169); },
        {{-1, -1}, {-4, -1}, {168, 7}, {169, -1}, {171, -1}}},
    {"NoGridLines", [](TGridAxis &a) { a.SetLineWidth(0); },
        {{16, -1}, {17, 0}, {19, 0}, {20, 0}, {23, 0}, {24, -1}}},
    {"WideGridLines", [](TGridAxis &a) { a.SetLineWidth(3); },
        {{16, -1}, {17, 0}, {22, 0}, {23, 0}, {26, 0}, {27, -1}, {39, -1}, {40, 1}, {45, 1}}},
    // The line under the pointer comes before the one whose end is behind it.
    {"LineNarrowerThanTheMargin", [](TGridAxis &a) { a.SetSize(2, 2); },
        {{41, 1}, {42, 2}, {44, 2}, {45, 2}, {48, 2}, {49, -1}}},
    {"ScrolledLinesAfterTheFixedOne",
        [](TGridAxis &a) {
            a.SetClientSize(100);
            a.SetFirst(3);
        },
        {{17, 0}, {20, 0}, {37, -1}, {38, 3}, {41, 3}, {45, 3}, {46, -1}}},
    {"HiddenLineIsPassedOver", [](TGridAxis &a) { a.SetSize(2, -1); },
        {{38, 1}, {41, 1}, {42, 1}, {45, 1}, {46, -1}, {58, -1}, {59, 3}}},
    // The last fixed line's end is where the scrolled lines start, whatever lies scrolled out.
    {"LastFixedLineWhileScrolled",
        [](TGridAxis &a) {
            a.SetClientSize(100);
            a.SetFirst(3);
        },
        {{21, 0}, {24, 0}, {25, -1}}},
    // A line sized down to nothing is taken right of the border it shares with the line before,
    // so that it can be opened again; a hidden line is the program's and never taken.
    {"EmptyLineIsTakenAfterItsEnd", [](TGridAxis &a) { a.SetSize(2, 0); },
        {{37, -1}, {38, 1}, {41, 1}, {42, 2}, {45, 2}, {46, -1}}},
    {"EmptyLastLine", [](TGridAxis &a) { a.SetSize(7, 0); },
        {{146, 6}, {147, 7}, {150, 7}, {151, -1}}},
    {"HiddenLastLineIsPassedOver", [](TGridAxis &a) { a.SetSize(7, -1); },
        {{146, 6}, {147, 6}, {150, 6}, {151, -1}}},
    {"EmptyFixedLine", [](TGridAxis &a) { a.SetSize(0, 0); },
        {{0, 0}, {3, 0}, {4, -1}, {16, -1}, {17, 1}}},
    {"HiddenFixedLineIsPassedOver", [](TGridAxis &a) { a.SetSize(0, -1); },
        {{0, -1}, {3, -1}, {16, -1}, {17, 1}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, GridAxisSizing, ::testing::ValuesIn(kSizingCases),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
} // namespace kiv
