/*
 * Exercises conversion between text and doubles, integers and Currency, along with rounding and
 * Currency arithmetic. Most tests are tables that send each row through one or a few calls and use
 * its text or value as the failure label. Many rows sit exactly on a half, because the rules
 * differ: formatted text rounds halves away from zero, while Round and Currency round them to
 * even. Currency counts ten-thousandths in a 64-bit integer, which raw() exposes, so its results
 * are compared as whole units.
 */
#include "platform/core/currency.h"
#include "platform/core/decimaldigits.h"
#include "platform/core/exceptions.h"
#include "platform/core/floattext.h"
#include "platform/core/formatsettings.h"
#include "platform/core/numbertext.h"
#include "varianttesting.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

TEST(FloatText, floatToStrTable)
{
    // Fifteen significant digits are kept, which turns 0.1 + 0.2 into 0,3 and rounds
    // 1234567890123456 to 1,23456789012346E15. Plain notation holds for the fifteen digits of
    // 123456789012345 and for 0.0001; 1e15 and 0.00001 switch to an exponent. Negative zero loses
    // its sign.
    const struct
    {
        double value;
        QString text;
    } rows[] = {
        {0.1 + 0.2, u"0,3"_s},
        {1e15, u"1E15"_s},
        {1e-5, u"1E-5"_s},
        {1.5e-10, u"1,5E-10"_s},
        {1e100, u"1E100"_s},
        {-2.5e20, u"-2,5E20"_s},
        {123456789012345.0, u"123456789012345"_s},
        {1234567890123456.0, u"1,23456789012346E15"_s},
        {0.0001, u"0,0001"_s},
        {-1.5, u"-1,5"_s},
        {0.0, u"0"_s},
        {-0.0, u"0"_s},
        {100.0, u"100"_s},
        {1.0 / 3, u"0,333333333333333"_s},
        {2.0 / 3, u"0,666666666666667"_s},
        {std::nan(""), u"NAN"_s},
        {std::numeric_limits<double>::infinity(), u"INF"_s},
        {-std::numeric_limits<double>::infinity(), u"-INF"_s},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(FloatToStr(row.value), row.text);
    }
}

TEST(FloatText, pointFormsIgnoreTheSettings)
{
    EXPECT_EQ(FloatToStrPoint(1), u"1"_s);
    EXPECT_EQ(FloatToStrPoint(0.75), u"0.75"_s);
    EXPECT_EQ(FloatToStrPoint(25.4), u"25.4"_s);
    EXPECT_EQ(FloatToStrPoint(40 * 2.437587), u"97.50348"_s);
    EXPECT_EQ(StrToFloatPoint(u"97.50348"_s), 97.50348);
    // The comma that StrToFloat accepts under the default settings is refused here.
    EXPECT_THROW(StrToFloatPoint(u"1,5"_s), EConvertError);
}

TEST(FloatText, floatToStrFTable)
{
    // 1e20 has more integer digits than the precision of 15, so the fixed format gives way to an
    // exponent. -0.001 rounds to zero and drops its minus sign with it.
    const struct
    {
        double value;
        TFloatFormat format;
        // Significant digits: 4 turns 1234.5 into 1,235 ahead of the exponent, and 6 turns
        // 1234.5678 into 1234,57 in the general format.
        int precision;
        // Decimals for the fixed, number and currency formats. For the exponent format it is the
        // least number of exponent digits, so 2 gives E+03 and 0 gives E-4.
        int digits;
        QString text;
    } rows[] = {
        {1234.5678, ffFixed, 15, 2, u"1234,57"_s},
        {0.125, ffFixed, 15, 2, u"0,13"_s},
        {-0.125, ffFixed, 15, 2, u"-0,13"_s},
        {-0.001, ffFixed, 15, 2, u"0,00"_s},
        {2.0, ffFixed, 15, 0, u"2"_s},
        {1e20, ffFixed, 15, 2, u"1E20"_s},
        {1234.5678, ffNumber, 15, 2, nb(u"1~234,57"_s)},
        {-1234567.0, ffNumber, 15, 0, nb(u"-1~234~567"_s)},
        {1234.5, ffExponent, 4, 2, u"1,235E+03"_s},
        {0.00012345, ffExponent, 3, 0, u"1,23E-4"_s},
        {0.0, ffExponent, 3, 2, u"0,00E+00"_s},
        {1234.5678, ffGeneral, 6, 0, u"1234,57"_s},
        {0.125, ffGeneral, 2, 0, u"0,13"_s},
        {1234.5, ffCurrency, 15, 2, nb(u"1~234,50 р."_s)},
        {-1234.5, ffCurrency, 15, 2, nb(u"-1~234,50 р."_s)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(FloatToStrF(row.value, row.format, row.precision, row.digits), row.text);
    }
}

// Rounding works on the decimal digits of the value, not on its exact binary content: 1.005 is
// stored slightly below the half, yet two decimals give 1,01.
TEST(FloatText, formatFloatTable)
{
    // Semicolons split a pattern into positive, negative and zero sections. The choice follows the
    // rounded value: -0.001 becomes zero at two decimals and takes the third section, or the first
    // when there is no third. An empty negative section falls back to the first one with a minus
    // sign.
    const struct
    {
        // A 0 prints a digit even where the number has none, while # leaves it out, so #.## of
        // zero is empty text. E+00 writes the sign of a positive exponent and E-00 omits it.
        // Quoted text is copied without its quotes, and an empty pattern gives the general form.
        QString pattern;
        double value;
        QString text;
    } rows[] = {
        {u"0.00"_s, 0.125, u"0,13"_s},
        {u"0.00"_s, -0.125, u"-0,13"_s},
        {u"0.00"_s, 2.675, u"2,68"_s},
        {u"0.00"_s, 1.005, u"1,01"_s},
        {u"0"_s, 2.5, u"3"_s},
        {u"0"_s, -2.5, u"-3"_s},
        {u",0.000"_s, 1234567.8915, nb(u"1~234~567,892"_s)},
        {u",0.000000"_s, 1234.5, nb(u"1~234,500000"_s)},
        {u",0.00"_s, -1234.5, nb(u"-1~234,50"_s)},
        {u",0"_s, 1234567, nb(u"1~234~567"_s)},
        {u",0"_s, 999, u"999"_s},
        {u",0"_s, 0, u"0"_s},
        {u"0.000"_s, 3.14159, u"3,142"_s},
        {u"#,##0.00"_s, 1234.5, nb(u"1~234,50"_s)},
        {u"#,##0.00"_s, 0.5, u"0,50"_s},
        {u"#.##"_s, 0, u""_s},
        {u"#.##"_s, 1.5, u"1,5"_s},
        {u"0.##"_s, 1, u"1"_s},
        {u"000"_s, 7, u"007"_s},
        {u"0.0#"_s, 2.999, u"3,0"_s},
        {u"0"_s, 1e20, u"100000000000000000000"_s},
        {u"0.00;(0.00);'ноль'"_s, 5, u"5,00"_s},
        {u"0.00;(0.00);'ноль'"_s, -5, u"(5,00)"_s},
        {u"0.00;(0.00);'ноль'"_s, 0, u"ноль"_s},
        {u"0.00;(0.00);'ноль'"_s, -0.001, u"ноль"_s},
        {u"0.00;(0.00)"_s, -0.001, u"0,00"_s},
        {u"0.00;;'ноль'"_s, -5, u"-5,00"_s},
        {u"0.00E+00"_s, 1234.5, u"1,23E+03"_s},
        {u"0.00E+00"_s, 1245, u"1,25E+03"_s},
        {u"0.00E-00"_s, 1234.5, u"1,23E03"_s},
        {u"0.00E+00"_s, 0.000123, u"1,23E-04"_s},
        {u"0.0e+0"_s, 5, u"5,0e+0"_s},
        {u"0.00 'руб.'"_s, 5, u"5,00 руб."_s},
        {u"\"№\"0"_s, 7, u"№7"_s},
        {u"0.0\"%\""_s, 12.34, u"12,3%"_s},
        {u"x0"_s, 5, u"x5"_s},
        // A blank between the integer's placeholders stands between its digits.
        {u"# ##0.00"_s, 150000, u"150 000,00"_s},
        {u"# ##0.00"_s, 1250.5, u"1 250,50"_s},
        {u"# ##0.###"_s, 1250.5, u"1 250,5"_s},
        {u"# ##0.00"_s, 50, u"50,00"_s},
        {u"# ##0.00"_s, 0.5, u"0,50"_s},
        {u"# ##0.00"_s, -3500, u"-3 500,00"_s},
        {u"# ##0"_s, 1234567, u"1234 567"_s},
        {u"0-00"_s, 7, u"0-07"_s},
        {u""_s, 1.5, u"1,5"_s},
        {u"0.00"_s, std::nan(""), u"NAN"_s},
    };
    for (const auto &row : rows) {
        // Patterns recur with different values, so the label needs both.
        SCOPED_TRACE((row.pattern + u' ' + QString::number(row.value)).toStdString());
        // A comma groups the whole integer part by threes, but a blank among the placeholders has
        // one fixed place counted from the right: # ##0 turns 1234567 into 1234 567. With 50 no
        // digit stands before the blank, and it is left out.
        EXPECT_EQ(FormatFloat(row.pattern, row.value), row.text);
    }
}

TEST(FloatText, formatFloatRoundsUnlikeRound)
{
    EXPECT_EQ(FormatFloat(u"0.00"_s, 0.125), u"0,13"_s);
    // 12.5 is exact in binary, so this is a true half: Round goes to the even 12, the text to 13.
    // One cannot replace the other without changing results.
    EXPECT_EQ(Round(12.5), 12);
    EXPECT_EQ(FormatFloat(u"0"_s, 12.5), u"13"_s);
}

TEST(FloatText, groupingFollowsTheExplicitSettings)
{
    TFormatSettings settings;
    // A null separator turns grouping off even though the pattern has a comma.
    settings.ThousandSeparator = QChar();
    EXPECT_EQ(FormatFloat(u",0"_s, 1234567, settings), u"1234567"_s);
    settings.ThousandSeparator = u' ';
    settings.DecimalSeparator = u'.';
    EXPECT_EQ(FormatFloat(u",0.00"_s, 1234567, settings), u"1 234 567.00"_s);
}

TEST(FloatText, strToFloatTable)
{
    TFormatSettings point;
    point.DecimalSeparator = u'.';
    // Outer blanks are accepted but grouping is not, neither with a space nor with the default
    // separator. One side of the decimal separator may be empty, as in ,5 and 1, but a lone comma
    // fails. An exponent that is too small gives 0 and succeeds, while 1e400 is refused.
    const struct
    {
        QString text;
        // Selects the settings with a point. The other separator is then an error, so 1.5 and 1,5
        // trade outcomes.
        bool withPoint;
        bool ok;
        double value;
    } rows[] = {
        {u"1,5"_s, false, true, 1.5},
        {u" 1,5 "_s, false, true, 1.5},
        {u"-1,5E3"_s, false, true, -1500},
        {u"2e-2"_s, false, true, 0.02},
        {u",5"_s, false, true, 0.5},
        {u"1,"_s, false, true, 1},
        {u"+7"_s, false, true, 7},
        {u"1e-400"_s, false, true, 0},
        {u"1.5"_s, false, false, 0},
        {u"1.5"_s, true, true, 1.5},
        {u"1,5"_s, true, false, 0},
        {u"1 000,5"_s, false, false, 0},
        {nb(u"1~000"_s), false, false, 0},
        {u""_s, false, false, 0},
        {u","_s, false, false, 0},
        {u"1e"_s, false, false, 0},
        {u"1e400"_s, false, false, 0},
        {u"abc"_s, false, false, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        // No row expects -99, so it shows whether the call wrote anything.
        double value = -99;
        const bool ok = row.withPoint ? TryStrToFloat(row.text, value, point)
                                      : TryStrToFloat(row.text, value);
        EXPECT_EQ(ok, row.ok);
        if (row.ok) {
            EXPECT_DOUBLE_EQ(value, row.value);
        } else
            EXPECT_EQ(value, -99) << "a failed parse leaves the value alone";
    }
}

TEST(FloatText, strToFloatNamesTheText)
{
    EXPECT_EQ(
        messageOf<EConvertError>([] { StrToFloat(u"1.5"_s); }), u"\"1.5\" не является числом"_s);
}

TEST(IntegerText, strToIntTable)
{
    // Leading blanks pass and trailing ones fail. Hex digits are taken as a 32-bit pattern, so
    // $FFFFFFFF is -1 and a ninth significant digit overflows, whereas decimal 2147483648 is
    // already one too many.
    const struct
    {
        QString text;
        bool ok;
        std::int32_t value;
    } rows[] = {
        {u"123"_s, true, 123},
        {u"  123"_s, true, 123},
        {u"+5"_s, true, 5},
        {u"-2147483648"_s, true, std::numeric_limits<std::int32_t>::min()},
        {u"2147483647"_s, true, std::numeric_limits<std::int32_t>::max()},
        {u"$FF"_s, true, 255},
        {u"0x1f"_s, true, 31},
        {u"$FFFFFFFF"_s, true, -1},
        {u"-$10"_s, true, -16},
        {u"123 "_s, false, 0},
        {u"2147483648"_s, false, 0},
        {u"-2147483649"_s, false, 0},
        {u"$100000000"_s, false, 0},
        {u""_s, false, 0},
        {u"-"_s, false, 0},
        {u"$"_s, false, 0},
        {u"12a"_s, false, 0},
        {u"1,5"_s, false, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        std::int32_t value = 0;
        EXPECT_EQ(TryStrToInt(row.text, value), row.ok);
        if (row.ok) {
            EXPECT_EQ(value, row.value);
            EXPECT_EQ(StrToInt(row.text), row.value);
        } else {
            // The three functions must agree: where TryStrToInt reports false, StrToInt raises and
            // StrToIntDef returns its second argument.
            EXPECT_THROW(StrToInt(row.text), EConvertError);
            EXPECT_EQ(StrToIntDef(row.text, 77), 77);
        }
    }
}

TEST(IntegerText, int64AndMessages)
{
    EXPECT_EQ(StrToInt64(u"9223372036854775807"_s), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(StrToInt64(u"-9223372036854775808"_s), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(StrToInt64(u"$FFFFFFFFFFFFFFFF"_s), -1);
    // One past the 32-bit maximum, a text that StrToInt refuses.
    EXPECT_EQ(StrToInt64(u"2147483648"_s), 2147483648LL);
    EXPECT_THROW(StrToInt64(u"9223372036854775808"_s), EConvertError);
    EXPECT_EQ(StrToInt64Def(u"x"_s, -3), -3);
    EXPECT_EQ(messageOf<EConvertError>([] { StrToInt(u"12a"_s); }),
        u"\"12a\" не является целым числом"_s);
}

TEST(IntegerText, valReportsTheFirstBadPosition)
{
    // The code is 0 on success, otherwise the one-based position where reading stopped; empty text
    // gives 1. In 99999999999 the first nine digits still fit 32 bits and the tenth does not,
    // hence 10.
    const struct
    {
        QString text;
        int code;
    } rows[] = {
        {u"42"_s, 0},
        {u" 42"_s, 0},
        {u"12x"_s, 3},
        {u"42 "_s, 3},
        {u""_s, 1},
        {u"x"_s, 1},
        {u"99999999999"_s, 10},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        std::int32_t value = 0;
        // -1 is neither success nor a position, so a code that was never written would be noticed.
        int code = -1;
        Val(row.text, value, code);
        EXPECT_EQ(code, row.code);
        if (row.code == 0) {
            EXPECT_EQ(value, 42);
        }
    }
    double real = 0;
    int code = -1;
    Val(u"1.5"_s, real, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(real, 1.5);
    // The real form takes a point whatever the global separator is, so it stops at the comma, the
    // second character.
    Val(u"1,5"_s, real, code);
    EXPECT_EQ(code, 2);
}

TEST(IntegerText, intToStrAndHex)
{
    EXPECT_EQ(IntToStr(-42), u"-42"_s);
    EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), u"-9223372036854775808"_s);
    // The second argument is a minimum: 255 is padded to four digits, while ABC below is not cut
    // to two.
    EXPECT_EQ(IntToHex(255, 4), u"00FF"_s);
    EXPECT_EQ(IntToHex(0, 0), u"0"_s);
    // The casts choose the width of the type, and with it eight or sixteen digits for the same
    // value -1.
    EXPECT_EQ(IntToHex(std::int32_t(-1), 0), u"FFFFFFFF"_s);
    EXPECT_EQ(IntToHex(std::int64_t(-1), 0), u"FFFFFFFFFFFFFFFF"_s);
    EXPECT_EQ(IntToHex(std::uint64_t(0xABC), 2), u"ABC"_s);
}

TEST(Rounding, halfToEvenAndTruncation)
{
    // Round takes halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; Trunc cuts towards
    // zero for both signs. 4503599627370497 is 2 to the power 52 plus 1, where doubles are a whole
    // unit apart: rounding by adding 0.5 would land on the next number.
    const struct
    {
        double value;
        std::int64_t rounded;
        std::int64_t truncated;
    } rows[] = {
        {2.5, 2, 2},
        {3.5, 4, 3},
        {-2.5, -2, -2},
        {-3.5, -4, -3},
        {0.5, 0, 0},
        {1.5, 2, 1},
        {2.6, 3, 2},
        {-2.7, -3, -2},
        {12.5, 12, 12},
        {4503599627370497.0, 4503599627370497, 4503599627370497},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(Round(row.value), row.rounded);
        EXPECT_EQ(Trunc(row.value), row.truncated);
    }
    // The 64-bit maximum is about 9.22e18, so 1e19 has no result. It raises, as NaN and infinity
    // do, instead of returning an arbitrary integer.
    EXPECT_THROW(Round(1e19), EInvalidOp);
    EXPECT_THROW(Round(std::nan("")), EInvalidOp);
    EXPECT_THROW(Trunc(-std::numeric_limits<double>::infinity()), EInvalidOp);
    // Int cuts towards zero but stays a double, and Frac keeps the sign of its argument.
    EXPECT_EQ(Int(-2.7), -2.0);
    EXPECT_EQ(Frac(-2.75), -0.75);
}

TEST(CurrencyValue, fromDoubleRoundsHalfToEvenBothSigns)
{
    // 0.03125 is 312.5 units and goes to the even 312, while 0.09375 is 937.5 and goes to 938.
    // Negative amounts mirror this, and -0.00005, half a unit, becomes 0.
    const struct
    {
        double value;
        std::int64_t raw;
    } rows[] = {
        {0.03125, 312},
        {0.09375, 938},
        {-0.03125, -312},
        {-0.09375, -938},
        {0.15, 1500},
        {1234.565, 12345650},
        {-0.00005, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(Currency::fromDouble(row.value).raw(), row.raw);
    }
    // 1e15 would need 1e19 units, more than 64 bits hold. NaN is reported as an overflow too,
    // whereas Round raises EInvalidOp for it.
    EXPECT_THROW(Currency::fromDouble(1e15), EOverflow);
    EXPECT_THROW(Currency::fromDouble(std::nan("")), EOverflow);
}

TEST(CurrencyValue, exactArithmetic)
{
    // Relies on a default Currency being zero. Ten times 1000 units make exactly 10000, while ten
    // additions of the double 0.1 fall just short of 1.
    Currency sum;
    for (int i = 0; i < 10; ++i)
        sum += Currency::fromDouble(0.1);
    EXPECT_EQ(sum, Currency::fromInt64(1));
    // The product of two unit counts must be divided by 10000: 3 * 5000 is 1.5 units and goes to
    // the even 2, 1 * 5000 is 0.5 and goes to 0.
    EXPECT_EQ((Currency::fromRaw(3) * Currency::fromRaw(5000)).raw(), 2);
    EXPECT_EQ((Currency::fromRaw(1) * Currency::fromRaw(5000)).raw(), 0);
    EXPECT_EQ((Currency::fromRaw(-3) * Currency::fromRaw(5000)).raw(), -2);
    EXPECT_EQ((Currency::fromInt64(1) / Currency::fromInt64(3)).raw(), 3333);
    EXPECT_EQ((Currency::fromInt64(2) / Currency::fromInt64(3)).raw(), 6667);
    EXPECT_EQ((Currency::fromInt64(-2) / Currency::fromInt64(3)).raw(), -6667);
    // Conversion to an integer rounds halves to even instead of cutting: 2.5 gives 2 and -3.5
    // gives -4.
    EXPECT_EQ(Currency::fromRaw(25000).toInt64(), 2);
    EXPECT_EQ(Currency::fromRaw(-35000).toInt64(), -4);
    const Currency max = Currency::fromRaw(std::numeric_limits<std::int64_t>::max());
    // Results beyond 64 bits raise instead of wrapping around. The minimum has no positive
    // counterpart, so negating it overflows as well.
    EXPECT_THROW(max + Currency::fromRaw(1), EOverflow);
    EXPECT_THROW(max * Currency::fromInt64(2), EOverflow);
    EXPECT_THROW(-Currency::fromRaw(std::numeric_limits<std::int64_t>::min()), EOverflow);
    EXPECT_THROW(Currency::fromInt64(1) / Currency(), EZeroDivide);
    // The argument itself fits 64 bits, but its 1e19 units do not.
    EXPECT_THROW(Currency::fromInt64(1000000000000000), EOverflow);
}

TEST(CurrencyValue, texts)
{
    // Trailing zeros are dropped, so 10000 units print as 1. Each text must parse back to the same
    // units, including the 19-digit ends of the range, which a double could not carry.
    const struct
    {
        std::int64_t raw;
        QString text;
    } rows[] = {
        {12345, u"1,2345"_s},
        {10000, u"1"_s},
        {-5000, u"-0,5"_s},
        {0, u"0"_s},
        {1, u"0,0001"_s},
        {std::numeric_limits<std::int64_t>::max(), u"922337203685477,5807"_s},
        {std::numeric_limits<std::int64_t>::min(), u"-922337203685477,5808"_s},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(CurrToStr(Currency::fromRaw(row.raw)), row.text);
        EXPECT_EQ(StrToCurr(row.text).raw(), row.raw);
    }
    // 12345650 units are 1234.565, a half at the third decimal. It rounds away from zero, for the
    // negative amount below as well.
    EXPECT_EQ(FormatCurr(u"0.00"_s, Currency::fromRaw(12345650)), u"1234,57"_s);
    EXPECT_EQ(FormatCurr(u",0.00"_s, Currency::fromRaw(-12345650)), nb(u"-1~234,57"_s));
}

// Amounts are written straight from their units: the text is the general 19-digit form of the
// shared number engine for every amount, with the separator of the settings given.
TEST(CurrencyValue, textsAreTheGeneralFormOfTheNumberEngine)
{
    TFormatSettings point;
    point.DecimalSeparator = u'.';
    std::vector<std::int64_t> raws = {0, 1, -1, 9, 10, 99, 100, 1000, 9999, 10000, -10000, 10001,
        12340, 120000, -123456789, 100000000, std::numeric_limits<std::int64_t>::max(),
        std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min() + 1};
    // Multiplying by 13 and adding 5 gives varied digits at growing lengths: 7, 96, 1253, 16294.
    // The bound keeps the next step inside 64 bits. The derived values clear the last four or the
    // last two digits, so whole amounts and amounts with at most two decimals are covered too.
    for (std::int64_t raw = 7; raw < std::numeric_limits<std::int64_t>::max() / 13;
         raw = raw * 13 + 5)
        raws.insert(raws.end(), {raw, -raw, raw / 10000 * 10000, raw / 100 * 100});
    for (const std::int64_t raw : raws) {
        SCOPED_TRACE(raw);
        const TFormatSettings *const both[] = {&formatSettings(), &point};
        for (const TFormatSettings *settings : both) {
            // The 4 places the decimal separator within the raw count. The 64-bit maximum has
            // nineteen digits, so with a precision of 19 nothing is rounded.
            const QString engine
                = detail::formatDigits(detail::decimalDigits(raw, 4), ffGeneral, 19, 0, *settings);
            EXPECT_EQ(CurrToStr(Currency::fromRaw(raw), *settings), engine);
        }
    }
    // Literal texts, so that a mistake common to CurrToStr and the engine would still show.
    EXPECT_EQ(CurrToStr(Currency::fromRaw(-5), point), u"-0.0005"_s);
    EXPECT_EQ(CurrToStr(Currency::fromRaw(1234500), point), u"123.45"_s);
}

TEST(CurrencyValue, parsingIsExact)
{
    // Halves are decided on the decimal digits: 1,23455 is 12345.5 units and goes to the even
    // 12346, 1,23445 goes to 12344. 922337203685477,58075 lies half a unit above the maximum, and
    // rounding to even would carry it out of range, so it is refused, while the exact minimum is
    // accepted.
    const struct
    {
        QString text;
        bool ok;
        std::int64_t raw;
    } rows[] = {
        {u"  -12,3456 "_s, true, -123456},
        {u"1,23455"_s, true, 12346},
        {u"1,23445"_s, true, 12344},
        {u"1234,565"_s, true, 12345650},
        {u",5"_s, true, 5000},
        {u"1.5"_s, false, 0},
        {u"1 234,5"_s, false, 0},
        {u"922337203685478"_s, false, 0},
        {u"-922337203685477,5808"_s, true, std::numeric_limits<std::int64_t>::min()},
        {u"922337203685477,58075"_s, false, 0},
        // Whole units within 64 bits but beyond the range, with 30 decimals: once a 128-bit
        // overflow.
        {u"00400000000000000010,00000000000000000000000000000"_s, false, 0},
        {u""_s, false, 0},
        {u"-"_s, false, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        Currency value;
        EXPECT_EQ(TryStrToCurr(row.text, value), row.ok);
        if (row.ok) {
            EXPECT_EQ(value.raw(), row.raw);
        }
    }
    EXPECT_EQ(messageOf<EConvertError>([] { StrToCurr(u"x"_s); }),
        u"\"x\" не является денежной суммой"_s);
}

} // namespace
} // namespace kiv
