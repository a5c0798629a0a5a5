// The multi-level titles of a list, built from its properties without a grid.
#include "controls/grids/kivdbgrids.h"

#include <gtest/gtest.h>

namespace kiv::listgrid_titles_test {
using namespace Qt::StringLiterals;

constexpr int kSize = 9;

// Properties by name; a column is bound and shown unless said otherwise.
TTitleSource source(std::initializer_list<TTitleProperty> properties,
    QSet<QString> bound = {u"A"_s, u"B"_s, u"C"_s, u"P"_s, u"Q"_s, u"R"_s})
{
    TTitleSource result;
    result.properties = properties;
    result.boundNames = std::move(bound);
    result.visible = u"*"_s;
    result.fontSize = kSize;
    return result;
}

TTitlePlacement placed(int level, const QString &caption, int alignment, int count, int style = 0)
{
    return {level, caption, alignment, count, style, kSize};
}

TEST(ListGridTitles, aMarkerCentresItsLabelOverTheColumnsBeforeIt)
{
    const TTitleBuild build = BuildListTitles(
        source({{u"P"_s, u"П"_s}, {u"Q"_s, u"К"_s}, {u"-GC"_s, u"Группа"_s}, {u"R"_s, u"Р"_s}}));
    EXPECT_EQ(build.fixedRecCount, 2);
    // R has an empty title of its own, so its caption fills both rows.
    EXPECT_EQ(build.titles,
        (std::vector<TTitlePlacement> {
            placed(0, u"Группа"_s, taCenter, 2), placed(0, {}, taLeftJustify, 1)}));
}

TEST(ListGridTitles, markersInARowOpenTheNextLevelAndAFirstMarkerAddsNothing)
{
    const TTitleBuild build
        = BuildListTitles(source({{u"-FIRST"_s, u"Ничто"_s}, {u"A"_s, u"А"_s}, {u"B"_s, u"Б"_s},
            {u"-X"_s, u"Икс"_s}, {u"C"_s, u"Ц"_s}, {u"-Y"_s, u"Игрек"_s}, {u"-ZC"_s, u"Зет"_s}}));
    EXPECT_EQ(build.fixedRecCount, 3);
    EXPECT_EQ(build.titles,
        (std::vector<TTitlePlacement> {placed(0, u"Икс"_s, taLeftJustify, 2),
            placed(0, u"Игрек"_s, taLeftJustify, 1), placed(1, u"Зет"_s, taCenter, -1)}));
}

// A marker right after the line break closes the level above the break's title; the column
// after it gets a title of its own on both levels.
TEST(ListGridTitles, aLineBreakInALabelAddsABoldCentredEmptyTitle)
{
    const TTitleBuild build = BuildListTitles(
        source({{u"A"_s, u"Цена\rза шт."_s}, {u"-X"_s, u"Икс"_s}, {u"B"_s, u"Б"_s}}));
    EXPECT_EQ(build.fixedRecCount, 3);
    EXPECT_EQ(build.titles,
        (std::vector<TTitlePlacement> {placed(0, {}, taCenter, 1, 1),
            placed(1, u"Икс"_s, taLeftJustify, -1), placed(0, {}, taLeftJustify, 1),
            placed(1, {}, taLeftJustify, 1)}));
}

TEST(ListGridTitles, aHiddenUnlistedColumnCountsAsNone)
{
    TTitleSource hidden
        = source({{u"A"_s, u"А"_s}, {u"B"_s, u"Б\rБ"_s, false}, {u"-X"_s, u"Икс"_s}});
    hidden.visible = u"A;C"_s;
    const TTitleBuild build = BuildListTitles(hidden);
    EXPECT_EQ(build.titles, (std::vector<TTitlePlacement> {placed(0, u"Икс"_s, taLeftJustify, 1)}));
    // Listed, the same column is shown again: its line break adds a title.
    hidden.visible = u"A;B"_s;
    EXPECT_EQ(BuildListTitles(hidden).titles.size(), 2u);
    // A "*;" list names the columns left out.
    hidden.visible = u"*;B"_s;
    EXPECT_EQ(BuildListTitles(hidden).titles.size(), 1u);
}

TEST(ListGridTitles, aSumRowListGivesEachBoundColumnItsCaptionAsACentredTitle)
{
    TTitleSource sums = source({{u"A"_s, u"А"_s}, {u"-1C"_s, u"Сумма А"_s}, {u"D"_s, u"Д"_s},
        {u"-2C"_s, u"Сумма Д"_s}, {u"B"_s, u"Б"_s}, {u"-3C"_s, u"Сумма Б"_s}});
    sums.sumRow = true;
    const TTitleBuild build = BuildListTitles(sums);
    EXPECT_EQ(build.fixedRecCount, 2);
    EXPECT_EQ(build.titles,
        (std::vector<TTitlePlacement> {
            placed(0, u"Сумма А"_s, taCenter, 1), placed(0, u"Сумма Б"_s, taCenter, 1)}));
}

TEST(ListGridTitles, aSizeSuffixAndDashedCaptionsAreReadFromTheName)
{
    const TTitleBuild build
        = BuildListTitles(source({{u"A"_s, u"А"_s}, {u"-GRI12"_s, u"-скрыт"_s}}));
    ASSERT_EQ(build.titles.size(), 1u);
    EXPECT_EQ(build.titles[0], (TTitlePlacement {0, {}, taRightJustify, 1, 2, 12}));
}

// Lists that close more than they open, markers alone or labels of nothing but line breaks:
// every title sits on a level that exists below it and the title row stays.
TEST(ListGridTitles, oddListsGiveAConsistentMap)
{
    const std::vector<TTitleSource> odd {
        source({{u"-X"_s, u"1"_s}, {u"-Y"_s, u"2"_s}, {u"-Z"_s, u"3"_s}}),
        source({{u"A"_s, u"\r\r\r"_s}, {u"-X"_s, u"\r\r"_s}, {u"-Y"_s, u"-"_s}}),
        source({{u"A"_s, u"А"_s}, {u"-X"_s, u"1"_s}, {u"-Y"_s, u"2"_s}, {u"-Z"_s, u"3"_s},
            {u"-W"_s, u"4"_s}, {u"B"_s, u"Б"_s}}),
        source({{u"E"_s, u"не в сетке"_s}, {u"-X"_s, u"1"_s}, {u"A"_s, u"А"_s}, {u"-Y"_s, u"2"_s}}),
        source({}),
    };
    for (const TTitleSource &list : odd) {
        const TTitleBuild build = BuildListTitles(list);
        EXPECT_GE(build.fixedRecCount, 1);
        int levels = 0;
        for (const TTitlePlacement &title : build.titles) {
            EXPECT_LE(title.level, levels);
            EXPECT_LT(title.level, build.fixedRecCount - 1);
            levels = std::max(levels, title.level + 1);
        }
    }
}

} // namespace kiv::listgrid_titles_test
