// The data-aware grid's widget-free rules: the field map's growth, "FASTSCROLL" and row colours.
#include "controls/grids/efirstinvalidgridoperation.h"
#include "controls/grids/kivdbgridrules.h"

#include <climits>
#include <gtest/gtest.h>

namespace kiv {
namespace {

TEST(DBGridFieldMap, GrowsByTheCapacityRule)
{
    struct Case
    {
        int capacity, count, expected;
    };
    const Case cases[] = {
        {0, 0, 8},
        {8, 3, 8},
        {8, 8, 16},
        {16, 16, 32},
        {3, 20, 21}, // doubling too little: at least count + 1
        {0x0C000000, 0x0C000000, kFieldMapCapacityLimit}, // doubling capped
        {kFieldMapCapacityLimit, kFieldMapCapacityLimit - 1, kFieldMapCapacityLimit},
        {kFieldMapCapacityLimit - 1, kFieldMapCapacityLimit - 1, kFieldMapCapacityLimit},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FieldMapCapacityFor(c.capacity, c.count), c.expected)
            << c.capacity << " " << c.count;
}

TEST(DBGridFieldMap, RefusesACountPastTheLimit)
{
    for (const int count : {kFieldMapCapacityLimit, INT_MAX}) {
        try {
            FieldMapCapacityFor(kFieldMapCapacityLimit, count);
            ADD_FAILURE() << "no error for " << count;
        } catch (const EFirstInvalidGridOperation &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Too many columns"));
        }
    }
}

TEST(DBGridFastScroll, SettingDecidesTheInterval)
{
    struct Case
    {
        const char *setting;
        int given, current, expected;
    };
    const Case cases[] = {
        {"35", 10, 0, 35}, {"1", 10, 0, 10}, {"abc", 10, 0, 10}, {"Y", 50, 0, 50}, {"", 50, 0, 50},
        {"N", 10, 0, 0}, {"0", 10, 0, 0}, {"N", 50, 7, 7}, // off keeps whatever the property had
        {"200", 50, 0, 200}, {"200", 0, 0, 0}, // a value below 1 is taken as given
        {"200", -5, 0, -5}, {"12x", 5, 0, 12}, // the leading number
        {"00", 5, 0, 5}, // not the text "0": a number below 2
        {"99999999999", 5, 0, kFieldMapCapacityLimit}, // too long for an integer, still on
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            FastScrollIntervalFor(QString::fromUtf8(c.setting), c.given, c.current), c.expected)
            << c.setting << " " << c.given;
}

TEST(DBGridRowColors, ColourFieldValuesMapThroughTheTable)
{
    struct Case
    {
        int value;
        TColor expected;
    };
    const Case cases[] = {
        {16, 16},
        {-1, -1},
        {31, 31},
        {0x123456, 0x123456},
        {0, 0x000000},
        {1, 0x800000},
        {7, 0xC0C0C0},
        {-7, 0xC0C0C0},
        {-16, 0x000000},
        {-17, 0x800000},
        {-12, 0x8888FF},
        {15, 0xFFFFFF},
        {INT_MIN, 0x000000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DBGridRowColor(c.value), c.expected) << c.value;
}

} // namespace
} // namespace kiv
