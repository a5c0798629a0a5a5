/*
 * Checks how floating-point and currency values pass through the streams, from whole forms down to
 * single conversions. The StreamingTest cases send one table of doubles through text, binary and
 * live components and compare bits. The StreamNumberText cases pin the decimal text chosen for
 * singles, currency amounts and ten-byte extendeds. The ExtendedFloat cases test the conversions
 * beneath them, above all rounding at exact ties and values out of range.
 */
#include "platform/classes/extendedfloat.h"
#include "platform/classes/streamnumbertext.h"
#include "streamingtesting.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace streamingfixture;
namespace {

using Limits = std::numeric_limits<double>;

// Spacing and line ends match the writer's own layout, so the result can be compared directly with
// what toText gives back.
QString panelWith(const QString &line)
{
    return u"object P: TStreamPanel\r\n  "_s + line + u"\r\nend\r\n"_s;
}

// The cast is unchecked: the root has to be a TStreamPanel, as it is in the forms panelWith makes.
double ratioOf(const OwnedPtr<TComponent> &panel)
{
    return static_cast<TStreamPanel *>(panel.get())->Ratio;
}

struct FloatRow
{
    const char *name;
    double value;
    const char16_t *text;
};

// The text is the exact spelling expected: a whole number keeps ".0", an exponent has no plus sign
// and negative zero keeps its minus.
const FloatRow kFloatRows[] = {
    {"one tenth", 0.1, u"0.1"},
    {"a sum that needs 17 digits", 0.1 + 0.2, u"0.30000000000000004"},
    {"a large power of ten", 1e300, u"1E300"},
    {"the smallest normal double", 2.2250738585072014E-308, u"2.2250738585072014E-308"},
    {"the smallest subnormal", Limits::denorm_min(), u"5E-324"},
    {"the largest double", Limits::max(), u"1.7976931348623157E308"},
    {"negative zero", -0.0, u"-0.0"},
    {"a whole number", 42, u"42.0"},
    {"a third", 1.0 / 3, u"0.3333333333333333"},
    {"a date and time", 45366.57326967592, u"45366.57326967592"},
};

// Text -> binary -> text -> components: every double comes back bit for bit, through the
// shortest text that reads back to it.
TEST_F(StreamingTest, floatsSurviveEveryRoundTrip)
{
    for (const FloatRow &row : kFloatRows) {
        SCOPED_TRACE(row.name);
        const QString text = QString::fromUtf16(row.text);
        EXPECT_EQ(doubleStreamText(row.value), text);
        const QString form = panelWith(u"Ratio = "_s + text);
        const QByteArray binary = toBinary(form);
        // The extended nearest to the text, as the class library converts it.
        const QByteArray value = binary.right(13).left(11);
        // Ratio is the last thing in the form, followed by two closing bytes, one for the property
        // list and one for the child list. The last 13 bytes less those 2 leave the tag and the
        // ten bytes of the extended.
        ASSERT_EQ(value.front(), char(vaExtended));
        ExtendedBytes extended;
        std::copy(value.begin() + 1, value.end(), extended.begin());
        EXPECT_EQ(bitsOf(extendedToDouble(extended)), bitsOf(row.value));
        EXPECT_EQ(toText(binary), form);
        EXPECT_EQ(bitsOf(ratioOf(readStream(binary))), bitsOf(row.value));
        // The text is also read directly, without the conversion to binary, so both paths have to
        // agree on the value.
        EXPECT_EQ(bitsOf(ratioOf(readText(form))), bitsOf(row.value));
        EXPECT_EQ(toBinary(toText(binary)), binary);
    }
}

TEST_F(StreamingTest, writerFloatsReadBackBitForBit)
{
    for (const FloatRow &row : kFloatRows) {
        SCOPED_TRACE(row.name);
        OwnedPtr<TStreamPanel> panel(TStreamPanel::Create(nullptr));
        panel->SetName(u"P"_s);
        panel->Ratio = row.value;
        // For the row of negative zero nothing is written, so what comes back is the positive zero
        // a new panel starts with.
        const double back = ratioOf(readText(writeText(panel.get())));
        // Zero of either sign is the default and is not written.
        EXPECT_EQ(bitsOf(back), row.value == 0 ? bitsOf(0.0) : bitsOf(row.value));
        TMemoryStream binary;
        WriteComponent(&binary, panel.get());
        // Compared with the text result and not with the row, so the zero case needs no second
        // exception.
        EXPECT_EQ(bitsOf(ratioOf(readStream(binary.bytes()))), bitsOf(back));
    }
}

TEST(StreamNumberText, singlesAreWrittenAsTheShortestSingle)
{
    // 16777217 is 2^24 + 1, which a single cannot hold; the literal itself becomes 16777216.
    const float values[] = {0.1f, 1.0f / 3, 16777217.0f, std::numeric_limits<float>::max(),
        std::numeric_limits<float>::denorm_min(), -2.5f};
    for (float value : values) {
        SCOPED_TRACE(value);
        const QString text = singleStreamText(value);
        EXPECT_EQ(float(text.toDouble()), value);
        // Nine significant digits identify any single; with a sign, a point and an exponent such
        // as "E-38" that makes 9 + 1 + 1 + 4 = 15 characters.
        EXPECT_LE(text.size(), 15);
    }
    // Widened to double first, the same value would need the text 0.10000000149011612.
    EXPECT_EQ(singleStreamText(0.1f), u"0.1"_s);
}

TEST(StreamNumberText, currencyIsItsExactAmount)
{
    const struct
    {
        // The amount in ten-thousandths: 123456 stands for 12.3456. Trailing zeros go, but one
        // decimal stays. -5 must keep its sign although its whole part is 0, and the lowest value
        // has no positive counterpart in 64 bits.
        std::int64_t raw;
        const char16_t *text;
    } rows[] = {
        {0, u"0.0"},
        {10000, u"1.0"},
        {123456, u"12.3456"},
        {-5, u"-0.0005"},
        {1234500, u"123.45"},
        {std::numeric_limits<std::int64_t>::max(), u"922337203685477.5807"},
        {std::numeric_limits<std::int64_t>::min(), u"-922337203685477.5808"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(currencyStreamText(row.raw), QString::fromUtf16(row.text));
    }
}

// An extended that is neither a double nor a currency amount (written by a reader of its own
// 10-byte floats) goes as the nearest double; one that is an amount keeps every digit.
TEST(StreamNumberText, extendedsAreWrittenForWhatTheyHold)
{
    EXPECT_EQ(extendedStreamText(doubleToExtended(0.1)), u"0.1"_s);
    // Near this size neighbouring doubles lie 0.125 apart, so four decimals would not survive a
    // detour through double.
    EXPECT_EQ(
        extendedStreamText(currencyToExtended(-9223372036854775807)), u"-922337203685477.5807"_s);
    EXPECT_EQ(extendedStreamText(currencyToExtended(1)), u"0.0001"_s);
    const ExtendedBytes third = {0xAB, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xFD, 0x3F};
    EXPECT_EQ(extendedStreamText(third), u"0.3333333333333333"_s);
}

TEST(ExtendedFloat, currencyAmountsSurviveTheExtendedExactly)
{
    // Amounts such as 12.3456 have no exact binary form, so the way back has to round to the very
    // integer it started from, up to both ends of the 64-bit range.
    const std::int64_t raws[] = {0, 1, -1, 5, 123456, 10000, 999999999, -9223372036854775807,
        std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
        4503599627370497, -1234567890123456789};
    for (std::int64_t raw : raws) {
        SCOPED_TRACE(raw);
        std::int64_t back = 0;
        ASSERT_TRUE(extendedToCurrency(currencyToExtended(raw), back));
        EXPECT_EQ(back, raw);
    }
    // The bytes the run-time library writes for 12.3456.
    EXPECT_EQ(currencyToExtended(123456),
        (ExtendedBytes {0x6B, 0x2B, 0xF6, 0x97, 0xDD, 0x93, 0x87, 0xC5, 0x02, 0x40}));
}

// Bytes no writer makes (a zero mantissa under an exponent), which a damaged or foreign stream
// may hold: the amount is zero, however large the exponent.
TEST(ExtendedFloat, aZeroMantissaIsAZeroAmountUnderAnyExponent)
{
    // The top bit is the sign and the other 15 are the exponent: 0xFFFE is negative with exponent
    // 0x7FFE. The bytes are little-endian, so these two come last.
    for (const unsigned top : {0x0001u, 0x3FFFu, 0x7D01u, 0xFFFEu}) {
        SCOPED_TRACE(top);
        const ExtendedBytes bytes
            = {0, 0, 0, 0, 0, 0, 0, 0, std::uint8_t(top & 0xFF), std::uint8_t(top >> 8)};
        // Starting from -1 shows that the zero was really stored.
        std::int64_t raw = -1;
        EXPECT_TRUE(extendedToCurrency(bytes, raw));
        EXPECT_EQ(raw, 0);
    }
}

TEST(ExtendedFloat, currencyFromAnExtendedRoundsHalfToEvenAndRefusesWhatDoesNotFit)
{
    const struct
    {
        const char *name;
        double value;
        bool fits;
        std::int64_t raw;
    } rows[] = {
        {"an exact tie rounds down to even", 0.03125, true, 312},
        {"an exact tie rounds up to even", 0.09375, true, 938},
        {"a double just above a tie rounds up", 0.00005, true, 1},
        {"a whole number", -42, true, -420000},
        {"the top of the range", 922337203685477.0, true, 9223372036854770000},
        {"beyond the range", 1e15, false, 0},
        {"an infinity", Limits::infinity(), false, 0},
        {"NaN", Limits::quiet_NaN(), false, 0},
        {"the smallest subnormal", Limits::denorm_min(), true, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::int64_t raw = -1;
        EXPECT_EQ(extendedToCurrency(doubleToExtended(row.value), raw), row.fits);
        // For a refused value the row makes no claim about raw.
        if (row.fits) {
            EXPECT_EQ(raw, row.raw);
        }
    }
}

TEST(ExtendedFloat, decimalTextsGoToTheNearestExtended)
{
    ExtendedBytes bytes {};
    // Parsing the decimal and dividing the raw amount must reach the same nearest extended, byte
    // for byte.
    ASSERT_TRUE(decimalToExtended("12.3456", bytes));
    EXPECT_EQ(bytes, currencyToExtended(123456));
    // The run-time library's own text of the lowest amount but one.
    ASSERT_TRUE(decimalToExtended("-9.22337203685477580688E+0014", bytes));
    EXPECT_EQ(bytes, currencyToExtended(-9223372036854775807));
    ASSERT_TRUE(decimalToExtended("-0.0", bytes));
    EXPECT_TRUE(std::signbit(extendedToDouble(bytes)));
    // The largest extended is about 1.19E4932, so this is refused, not turned into infinity. The
    // next text is refused for its trailing letter.
    EXPECT_FALSE(decimalToExtended("1E5000", bytes));
    EXPECT_FALSE(decimalToExtended("1.5x", bytes));
}

TEST(ExtendedFloat, extendedsBecomeTheNearestDoubleInOneRounding)
{
    // An extended has 11 mantissa bits more than a double, so a low part of 0x400 is exactly half
    // a step. Exponent 0x3BCC means 2^-1075, half the smallest subnormal. There a lone lowest bit
    // has to count: rounding to 53 bits first would drop it, leave a false tie and end at zero.
    const struct
    {
        const char *name;
        ExtendedBytes bytes;
        double value;
    } rows[] = {
        {"a tie rounds to the even double", {0x00, 0x04, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}, 1.0},
        {"just above a tie rounds up", {0x01, 0x04, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F},
            1.0 + Limits::epsilon()},
        {"an odd double's tie rounds up", {0x00, 0x0C, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F},
            1.0 + 2 * Limits::epsilon()},
        {"half the smallest subnormal rounds to zero", {0, 0, 0, 0, 0, 0, 0, 0x80, 0xCC, 0x3B},
            0.0},
        {"three quarters of it rounds up to it", {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xCC, 0x3B},
            Limits::denorm_min()},
        {"a subnormal tie just above a half rounds up", {0x01, 0, 0, 0, 0, 0, 0, 0x80, 0xCC, 0x3B},
            Limits::denorm_min()},
        {"beyond the doubles", {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x43}, Limits::infinity()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(bitsOf(extendedToDouble(row.bytes)), bitsOf(row.value));
    }
}

} // namespace
} // namespace kiv
