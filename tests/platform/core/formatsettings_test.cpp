/*
 * Pins the default format settings and checks that settings passed to a call and the global ones
 * stay independent. The second test changes a copy, then replaces the global settings for the
 * length of a block.
 */
#include "platform/core/floattext.h"
#include "platform/core/formatsettings.h"
#include "varianttesting.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

TEST(FormatSettings, russianDefaultsArePinned)
{
    const TFormatSettings &s = formatSettings();
    EXPECT_EQ(s.DecimalSeparator, u',');
    EXPECT_EQ(s.ThousandSeparator, QChar(0x00A0));
    EXPECT_EQ(s.DateSeparator, u'.');
    EXPECT_EQ(s.TimeSeparator, u':');
    EXPECT_EQ(s.ShortDateFormat, u"dd.mm.yyyy"_s);
    EXPECT_EQ(s.LongTimeFormat, u"hh:nn:ss"_s);
    EXPECT_EQ(s.ShortTimeFormat, u"hh:nn"_s);
    EXPECT_EQ(s.CurrencyDecimals, 2);
    EXPECT_EQ(s.TwoDigitYearCenturyWindow, 50);
    // Name arrays start at index 0, and the week starts on Sunday, so day 6 is Saturday.
    EXPECT_EQ(s.LongMonthNames[0], u"январь"_s);
    EXPECT_EQ(s.LongMonthNames[2], u"март"_s) << "lower-case nominative, as reports print it";
    EXPECT_EQ(s.LongMonthNames[11], u"декабрь"_s);
    EXPECT_EQ(s.ShortMonthNames[4], u"май"_s);
    EXPECT_EQ(s.LongDayNames[0], u"воскресенье"_s);
    EXPECT_EQ(s.ShortDayNames[6], u"сб"_s);
}

TEST(FormatSettings, explicitAndGlobalSettingsDoNotAffectEachOther)
{
    TFormatSettings point = formatSettings();
    point.DecimalSeparator = u'.';
    EXPECT_EQ(FloatToStr(1.5, point), u"1.5"_s);
    EXPECT_EQ(FloatToStr(1.5), u"1,5"_s);
    EXPECT_EQ(formatSettings().DecimalSeparator, u',');
    {
        TFormatSettings semicolon;
        semicolon.DecimalSeparator = u';';
        // Until the block ends, calls without settings use the semicolon, while an explicit
        // argument still takes precedence. The check after the block shows that the comma is back.
        const ScopedFormatSettings scope(semicolon);
        EXPECT_EQ(FloatToStr(1.5), u"1;5"_s);
        EXPECT_EQ(FloatToStr(1.5, point), u"1.5"_s);
        EXPECT_EQ(point.DecimalSeparator, u'.');
    }
    EXPECT_EQ(FloatToStr(1.5), u"1,5"_s);
}

} // namespace
} // namespace kiv
