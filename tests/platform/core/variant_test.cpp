/*
 * Pins what a Variant holds and how it behaves: conversions between type codes, the code and class
 * each kind of value reports, arrays, and references to objects, methods and interfaces.
 * Conversion rows go through checkConversion, which sends each one both through VarAsType and
 * through the matching typed getter, so the two paths have to agree. Failures are part of the
 * contract, and the tables tell a value with no reading in the target type from one that is out of
 * its range. The array and reference tests change one holder or the life token and then check what
 * the others still see.
 */
#include "platform/core/dispatchlike.h"
#include "platform/core/exceptions.h"
#include "platform/core/formatsettings.h"
#include "platform/core/valueclass.h"
#include "platform/core/variant.h"
#include "varianttesting.h"

#include <gtest/gtest.h>
#include <limits>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The two failures are kept apart: "abc" to integer is a cast error, while 1e20 to integer is an
// overflow. A conversion that raises the wrong one fails its row.
enum class Outcome { Value, CastError, Overflow };

struct ConversionRow
{
    const char *name;
    Variant source;
    TVarType target;
    // Read only when the outcome is Value; rows that expect an exception leave it as an empty
    // variant.
    Variant expected;
    Outcome outcome = Outcome::Value;
};

// The typed getter that matches a target type code, so that it is checked beside VarAsType.
Variant throughGetter(const Variant &v, TVarType target, const TFormatSettings &settings)
{
    switch (target) {
    case varInteger:
        return Variant(v.toInt(settings));
    case varInt64:
        return Variant(v.toInt64(settings));
    case varDouble:
        return Variant(v.toDouble(settings));
    case varCurrency:
        return Variant(v.toCurrency(settings));
    case varBoolean:
        return Variant(v.toBool(settings));
    case varDate:
        // A date is wrapped by its own factory to get the varDate code back; a plain double would
        // come out as varDouble.
        return Variant::fromDateTime(v.toDateTime(settings));
    case varString:
        return Variant(v.toString(settings));
    // Targets without a case above, such as varOleStr, varByte or varNull, fall back to VarAsType,
    // so for them both passes make the same call.
    default:
        return VarAsType(v, target, settings);
    }
}

void checkConversion(const ConversionRow &row, const TFormatSettings &settings)
{
    SCOPED_TRACE(row.name);
    for (const bool getter : {false, true}) {
        SCOPED_TRACE(getter ? "typed getter" : "VarAsType");
        // The conversion is wrapped in a lambda so that it runs inside EXPECT_THROW. Called before
        // the switch, a row that expects an exception would end the test instead.
        const auto convert = [&] {
            return getter ? throughGetter(row.source, row.target, settings)
                          : VarAsType(row.source, row.target, settings);
        };
        switch (row.outcome) {
        case Outcome::Value: {
            const Variant result = convert();
            EXPECT_TRUE(identical(result, row.expected)) << testing::PrintToString(
                result) << " expected " << testing::PrintToString(row.expected);
            break;
        }
        case Outcome::CastError:
            // EXPECT_THROW also accepts classes derived from the one named here.
            EXPECT_THROW(convert(), EVariantTypeCastError);
            break;
        case Outcome::Overflow:
            EXPECT_THROW(convert(), EVariantOverflowError);
            break;
        }
    }
}

TEST(VariantConversion, tableUnderTheDefaultSettings)
{
    // An unassigned value converts to the zero of each numeric target, to False, to day 0 or to
    // empty text, and never raises in these rows.
    const Variant unassigned;
    // Null, by contrast, refuses the number, boolean and date targets with a cast error; as text
    // it is empty.
    const Variant null = Null();
    // 15.03.2024 is day 45366 counted from 30.12.1899, and noon adds half a day, hence the 45366.5
    // expected below.
    const Variant text15March(u"15.03.2024 12:00"_s);
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4. Currency counts
    // ten-thousandths, so 0.03125 is 312.5 units and becomes 312, while 0.09375 is 937.5 and
    // becomes 938; both fractions are exact in binary, so they are true ties. True counts as -1,
    // which is -10000 units. NaN reports an overflow rather than a cast error, and the largest
    // int64 overflows currency because of the scaling by 10000.
    const ConversionRow rows[] = {
        {"unassigned to integer", unassigned, varInteger, Variant(0)},
        {"unassigned to int64", unassigned, varInt64, Variant(0LL)},
        {"unassigned to double", unassigned, varDouble, Variant(0.0)},
        {"unassigned to currency", unassigned, varCurrency, money(0)},
        {"unassigned to boolean", unassigned, varBoolean, Variant(false)},
        {"unassigned to date", unassigned, varDate, date(0)},
        {"unassigned to text", unassigned, varString, Variant(u""_s)},
        {"null to integer", null, varInteger, {}, Outcome::CastError},
        {"null to int64", null, varInt64, {}, Outcome::CastError},
        {"null to double", null, varDouble, {}, Outcome::CastError},
        {"null to currency", null, varCurrency, {}, Outcome::CastError},
        {"null to boolean", null, varBoolean, {}, Outcome::CastError},
        {"null to date", null, varDate, {}, Outcome::CastError},
        {"null to text", null, varString, Variant(u""_s)},
        {"true to integer", Variant(true), varInteger, Variant(-1)},
        {"true to double", Variant(true), varDouble, Variant(-1.0)},
        {"true to currency", Variant(true), varCurrency, money(-10000)},
        {"true to text", Variant(true), varString, Variant(u"True"_s)},
        {"false to integer", Variant(false), varInteger, Variant(0)},
        {"false to text", Variant(false), varString, Variant(u"False"_s)},
        {"boolean to date", Variant(true), varDate, {}, Outcome::CastError},
        {"integer to int64", Variant(42), varInt64, Variant(42LL)},
        {"integer to double", Variant(42), varDouble, Variant(42.0)},
        {"integer to currency", Variant(42), varCurrency, money(420000)},
        {"integer to boolean", Variant(42), varBoolean, Variant(true)},
        {"zero to boolean", Variant(0), varBoolean, Variant(false)},
        {"integer to date", Variant(45366), varDate, date(45366)},
        {"negative integer to text", Variant(-7), varString, Variant(u"-7"_s)},
        {"byte to integer", Variant(std::uint8_t(255)), varInteger, Variant(255)},
        {"longword to integer", Variant(4000000000u), varInteger, {}, Outcome::Overflow},
        {"int64 beyond integer", Variant(3000000000LL), varInteger, {}, Outcome::Overflow},
        {"int64 below integer", Variant(-2147483649LL), varInteger, {}, Outcome::Overflow},
        {"int64 minimum to integer", Variant(-2147483648LL), varInteger,
            Variant(std::numeric_limits<int>::min())},
        {"int64 beyond currency", Variant(std::numeric_limits<std::int64_t>::max()), varCurrency,
            {}, Outcome::Overflow},
        {"2.5 to integer", Variant(2.5), varInteger, Variant(2)},
        {"3.5 to integer", Variant(3.5), varInteger, Variant(4)},
        {"-2.5 to integer", Variant(-2.5), varInteger, Variant(-2)},
        {"-3.5 to integer", Variant(-3.5), varInteger, Variant(-4)},
        {"2.6 to int64", Variant(2.6), varInt64, Variant(3LL)},
        {"1e20 to integer", Variant(1e20), varInteger, {}, Outcome::Overflow},
        {"1e20 to int64", Variant(1e20), varInt64, {}, Outcome::Overflow},
        {"1e20 to currency", Variant(1e20), varCurrency, {}, Outcome::Overflow},
        {"nan to int64", Variant(std::nan("")), varInt64, {}, Outcome::Overflow},
        {"0.03125 to currency", Variant(0.03125), varCurrency, money(312)},
        {"0.09375 to currency", Variant(0.09375), varCurrency, money(938)},
        {"-0.03125 to currency", Variant(-0.03125), varCurrency, money(-312)},
        {"-0.09375 to currency", Variant(-0.09375), varCurrency, money(-938)},
        {"double zero to boolean", Variant(0.0), varBoolean, Variant(false)},
        {"half to boolean", Variant(0.5), varBoolean, Variant(true)},
        {"double to date", Variant(45366.5), varDate, date(45366.5)},
        {"double to text", Variant(2.5), varString, Variant(u"2,5"_s)},
        {"single to text", Variant(0.1f), varString, Variant(u"0,1"_s)},
        {"currency 2.5 to integer", money(25000), varInteger, Variant(2)},
        {"currency 3.5 to integer", money(35000), varInteger, Variant(4)},
        {"currency -2.5 to integer", money(-25000), varInteger, Variant(-2)},
        {"currency to double", money(12345), varDouble, Variant(1.2345)},
        {"currency to text", money(-12500), varString, Variant(u"-1,25"_s)},
        {"currency to boolean", money(1), varBoolean, Variant(true)},
        {"date to integer", date(45366.5), varInteger, Variant(45366)},
        {"date to double", date(45366.5), varDouble, Variant(45366.5)},
        {"date to currency", date(1.5), varCurrency, money(15000)},
        {"date to boolean", date(1), varBoolean, {}, Outcome::CastError},
        {"date to text", date(45366.5), varString, Variant(u"15.03.2024 12:00:00"_s)},
        {"midnight date to text", date(45366), varString, Variant(u"15.03.2024"_s)},
        {"text to integer", Variant(u"12"_s), varInteger, Variant(12)},
        {"text with blanks", Variant(u" 12 "_s), varInteger, Variant(12)},
        {"text 2,5 to integer", Variant(u"2,5"_s), varInteger, Variant(2)},
        {"text 3,5 to integer", Variant(u"3,5"_s), varInteger, Variant(4)},
        {"text -2,5 to integer", Variant(u"-2,5"_s), varInteger, Variant(-2)},
        // "." is a decimal point too where it cannot be a thousand separator.
        {"point text to integer", Variant(u"2.5"_s), varInteger, Variant(2)},
        {"point text to double", Variant(u"2.5"_s), varDouble, Variant(2.5)},
        {"point text to currency exactly", Variant(u" -1234.5678 "_s), varCurrency,
            money(-12345678)},
        {"point text to boolean", Variant(u"0.5"_s), varBoolean, Variant(true)},
        {"point and comma together refused", Variant(u"1.234,5"_s), varDouble, {},
            Outcome::CastError},
        {"two points refused", Variant(u"1.2.3"_s), varDouble, {}, Outcome::CastError},
        {"text to double", Variant(u"2,5"_s), varDouble, Variant(2.5)},
        {"exponent text", Variant(u"1e3"_s), varInteger, Variant(1000)},
        {"text beyond integer", Variant(u"2147483648"_s), varInteger, {}, Outcome::Overflow},
        {"text to int64", Variant(u"2147483648"_s), varInt64, Variant(2147483648LL)},
        {"letters to integer", Variant(u"abc"_s), varInteger, {}, Outcome::CastError},
        {"empty text to integer", Variant(u""_s), varInteger, {}, Outcome::CastError},
        {"grouped text refused", Variant(u"1\u00A0000"_s), varDouble, {}, Outcome::CastError},
        {"text to currency exactly", Variant(u"1234,565"_s), varCurrency, money(12345650)},
        {"text to currency half even", Variant(u"0,03125"_s), varCurrency, money(312)},
        {"True in any case", Variant(u"tRUE"_s), varBoolean, Variant(true)},
        {"False text", Variant(u"false"_s), varBoolean, Variant(false)},
        {"numeric text to boolean", Variant(u"0"_s), varBoolean, Variant(false)},
        {"fraction text to boolean", Variant(u"0,5"_s), varBoolean, Variant(true)},
        {"other text to boolean", Variant(u"да"_s), varBoolean, {}, Outcome::CastError},
        {"text to date", text15March, varDate, date(45366.5)},
        {"bad date text", Variant(u"31.02.2024"_s), varDate, {}, Outcome::CastError},
        {"ole text to text", Variant::fromOleStr(u"x"_s), varString, Variant(u"x"_s)},
        {"text to ole text", Variant(u"x"_s), varOleStr, Variant::fromOleStr(u"x"_s)},
        {"text to smallint beyond", Variant(u"40000"_s), varSmallint, {}, Outcome::Overflow},
        {"negative to byte", Variant(-1), varByte, {}, Outcome::Overflow},
        {"to null", Variant(5), varNull, Null()},
        {"to unassigned", Variant(5), varEmpty, Variant()},
    };
    // The default settings use a decimal comma, which is why 2.5 is written as "2,5" in these
    // rows.
    for (const ConversionRow &row : rows)
        checkConversion(row, formatSettings());
}

TEST(VariantConversion, textsReadTheExplicitSettingsDecimalSeparator)
{
    TFormatSettings point;
    // The leniency goes one way: a point is read under a decimal comma, but a comma is refused
    // under a decimal point. Converting to text follows the same settings.
    point.DecimalSeparator = u'.';
    const ConversionRow rows[] = {
        {"point text to integer", Variant(u"2.5"_s), varInteger, Variant(2)},
        {"point text to double", Variant(u"2.5"_s), varDouble, Variant(2.5)},
        {"comma text refused", Variant(u"2,5"_s), varDouble, {}, Outcome::CastError},
        {"double to text", Variant(2.5), varString, Variant(u"2.5"_s)},
        {"currency to text", money(-12500), varString, Variant(u"-1.25"_s)},
    };
    for (const ConversionRow &row : rows)
        checkConversion(row, point);
}

// Under settings whose thousand separator is "." the point is no decimal point.
TEST(VariantConversion, pointTextIsRefusedWhereThePointGroupsThousands)
{
    TFormatSettings grouped;
    // Both separators are set here, so the rows do not depend on the defaults. The last row shows
    // that comma text still reads and only the point is refused.
    grouped.DecimalSeparator = u',';
    grouped.ThousandSeparator = u'.';
    const ConversionRow rows[] = {
        {"point text to double", Variant(u"2.5"_s), varDouble, {}, Outcome::CastError},
        {"point text to currency", Variant(u"2.5"_s), varCurrency, {}, Outcome::CastError},
        {"comma text to double", Variant(u"2,5"_s), varDouble, Variant(2.5)},
    };
    for (const ConversionRow &row : rows)
        checkConversion(row, grouped);
}

TEST(VariantConversion, errorMessageNamesBothTypes)
{
    // The numbers in brackets are the type codes of the source and the target, so this pins the
    // codes as well as the wording.
    EXPECT_EQ(messageOf<EVariantTypeCastError>([] { Variant(u"abc"_s).toDouble(); }),
        u"Невозможно преобразовать значение типа String (256) в тип Double (5)"_s);
}

TEST(VariantBasics, typeCodesOfEveryConstructor)
{
    // A string literal could turn into a bool, since pointer to bool is a built-in conversion; its
    // row holds it to varString. Both int64_t and long long are listed because they can be
    // different types of the same width. Interface variants keep their code even around a null
    // pointer. The last row spells varArray | varByte as a number, which fixes the numeric value
    // itself.
    const struct
    {
        Variant value;
        TVarType type;
    } rows[] = {
        {Variant(), varEmpty},
        {Null(), varNull},
        {Variant(std::int16_t(1)), varSmallint},
        {Variant(1), varInteger},
        {Variant(1.0f), varSingle},
        {Variant(1.0), varDouble},
        {Variant(Currency::fromRaw(1)), varCurrency},
        {Variant::fromDateTime(1), varDate},
        {Variant::fromOleStr(u"a"_s), varOleStr},
        {Variant::fromError(5), varError},
        {Variant(true), varBoolean},
        {Variant::fromInterface(nullptr), varUnknown},
        {Variant::fromDispatch(nullptr), varDispatch},
        {Variant(std::int8_t(1)), varShortInt},
        {Variant(std::uint8_t(1)), varByte},
        {Variant(std::uint16_t(1)), varWord},
        {Variant(1u), varLongWord},
        {Variant(std::int64_t(1)), varInt64},
        {Variant(1LL), varInt64},
        {Variant(std::uint64_t(1)), varQWord},
        {Variant(u"a"_s), varString},
        {Variant("a"), varString},
        {Variant(QChar(u'a')), varString},
        {VarArrayOf({1, 2}), varArray | varVariant},
        {VarArrayCreate({0, 1}, varInteger), varArray | varInteger},
        {VarArrayFromBytes("ab"), 0x2011},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(VarTypeAsText(row.type).toStdString());
        EXPECT_EQ(VarType(row.value), row.type);
    }
}

// The grouping the writer and the SQL values switch on: every integer kind is one class, and a
// QWord joins it exactly while it fits in int64.
TEST(VariantBasics, valueClassOfEveryKind)
{
    // Held as unsigned so that adding one is well defined. The limit itself, 9223372036854775807,
    // still classes as Integer, and the next value becomes BigUnsigned.
    constexpr std::uint64_t int64Max = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    const struct
    {
        const char *name;
        Variant value;
        // The class follows the kind that is stored, not the content: the text "1" is Text, and
        // byte arrays are Other like the rest of the arrays.
        ValueClass expected;
    } rows[] = {
        {"empty", Variant(), ValueClass::Empty},
        {"null", Null(), ValueClass::Null},
        {"boolean", Variant(true), ValueClass::Boolean},
        {"smallint", Variant(std::int16_t(-1)), ValueClass::Integer},
        {"integer", Variant(1), ValueClass::Integer},
        {"shortint", Variant(std::int8_t(1)), ValueClass::Integer},
        {"byte", Variant(std::uint8_t(1)), ValueClass::Integer},
        {"word", Variant(std::uint16_t(1)), ValueClass::Integer},
        {"longword", Variant(4294967295u), ValueClass::Integer},
        {"int64", Variant(std::numeric_limits<std::int64_t>::min()), ValueClass::Integer},
        {"qword at the int64 limit", Variant(int64Max), ValueClass::Integer},
        {"qword past the int64 limit", Variant(int64Max + 1), ValueClass::BigUnsigned},
        {"single", Variant(1.5f), ValueClass::Float},
        {"double", Variant(1.5), ValueClass::Float},
        {"currency", Variant(Currency::fromRaw(1)), ValueClass::Money},
        {"date", Variant::fromDateTime(1), ValueClass::Date},
        {"string", Variant(u"1"_s), ValueClass::Text},
        {"ole string", Variant::fromOleStr(u"1"_s), ValueClass::Text},
        {"error", Variant::fromError(5), ValueClass::Other},
        {"interface", Variant::fromInterface(nullptr), ValueClass::Other},
        {"array", VarArrayOf({1, 2}), ValueClass::Other},
        {"bytes", VarArrayFromBytes("ab"), ValueClass::Other},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(valueClass(row.value), row.expected);
    }
}

TEST(VariantBasics, nullAndUnassignedAreDifferent)
{
    const Variant unassigned;
    const Variant null = Null();
    EXPECT_TRUE(VarIsEmpty(unassigned));
    EXPECT_FALSE(VarIsNull(unassigned));
    EXPECT_TRUE(VarIsNull(null));
    EXPECT_FALSE(VarIsEmpty(null));
    // VarIsClear holds for the unassigned value but not for Null, so it cannot replace a test for
    // both.
    EXPECT_TRUE(VarIsClear(unassigned));
    EXPECT_FALSE(VarIsClear(null));
    EXPECT_EQ(unassigned.toInt(), 0);
    EXPECT_THROW(null.toInt(), EVariantTypeCastError);
    EXPECT_EQ(VarToStr(null), u""_s);
    // The default stands in for Null only. An unassigned value gives empty text even when a
    // default is passed.
    EXPECT_EQ(VarToStrDef(null, u"нет"_s), u"нет"_s);
    EXPECT_EQ(VarToStrDef(unassigned, u"нет"_s), u""_s);
    EXPECT_EQ(VarToStrDef(Variant(5), u"нет"_s), u"5"_s);
}

TEST(VariantBasics, kindTests)
{
    const struct
    {
        const char *name;
        Variant value;
        // A boolean counts as ordinal, and currency counts as float. A date is neither, although
        // it converts to a double. Blank covers unassigned, Null and nil interfaces, but neither
        // empty text nor an array whose one element is unassigned.
        bool str, ordinal, isFloat, blank;
    } rows[] = {
        {"unassigned", Variant(), false, false, false, true},
        {"null", Null(), false, false, false, true},
        {"empty text", Variant(u""_s), true, false, false, false},
        {"ole text", Variant::fromOleStr(u"a"_s), true, false, false, false},
        {"boolean", Variant(false), false, true, false, false},
        {"int64", Variant(5LL), false, true, false, false},
        {"byte", Variant(std::uint8_t(0)), false, true, false, false},
        {"double", Variant(0.0), false, false, true, false},
        {"currency", Variant(Currency()), false, false, true, false},
        {"date", Variant::fromDateTime(0), false, false, false, false},
        {"nil interface", Variant::fromInterface(nullptr), false, false, false, true},
        {"nil dispatch", Variant::fromDispatch(nullptr), false, false, false, true},
        {"array", VarArrayOf({Variant()}), false, false, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VarIsStr(row.value), row.str);
        EXPECT_EQ(VarIsOrdinal(row.value), row.ordinal);
        EXPECT_EQ(VarIsFloat(row.value), row.isFloat);
        // Numeric has no column of its own: it has to equal ordinal or float, so a date is not
        // numeric and a boolean is.
        EXPECT_EQ(VarIsNumeric(row.value), row.ordinal || row.isFloat);
        EXPECT_EQ(VarIsBlank(row.value), row.blank);
    }
}

TEST(VariantBasics, copiesAreIndependentAndSmall)
{
    // Checked at compile time, so a new member that pushes a Variant past 16 bytes stops the
    // build.
    static_assert(sizeof(Variant) <= 16);
    Variant a(u"текст"_s);
    Variant b = a;
    b = Variant(5);
    EXPECT_EQ(a.toString(), u"текст"_s);
    // A moved-from variant is empty here, which is more than C++ promises for moved-from objects
    // in general.
    Variant c = std::move(a);
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(c.textRef(), u"текст"_s);
    // Assigning a variant to itself has to keep its text. An assignment that released the old
    // value before taking the new one would lose it.
    const Variant &same = c;
    c = same;
    EXPECT_EQ(c.textRef(), u"текст"_s);
}

TEST(VariantArray, boundsElementsAndErrors)
{
    // Bounds come as low and high pairs, so this array has the indexes 5, 6 and 7, and its
    // elements start unassigned.
    Variant a = VarArrayCreate({5, 7}, varVariant);
    EXPECT_TRUE(VarIsArray(a));
    EXPECT_EQ(VarArrayDimCount(a), 1);
    EXPECT_EQ(VarArrayLowBound(a, 1), 5);
    EXPECT_EQ(VarArrayHighBound(a, 1), 7);
    EXPECT_TRUE(VarArrayGet(a, 5).isEmpty());
    // The value comes before the index in VarArrayPut, while VarArrayGet takes the index right
    // after the array.
    VarArrayPut(a, u"x"_s, 7);
    EXPECT_EQ(VarArrayGet(a, 7).toString(), u"x"_s);
    // The indexes just outside either bound raise; they are neither clamped nor used to grow the
    // array.
    EXPECT_THROW(VarArrayGet(a, 4), EVariantBadIndexError);
    EXPECT_THROW(VarArrayGet(a, 8), EVariantBadIndexError);
    EXPECT_THROW(VarArrayPut(a, 1, 8), EVariantBadIndexError);
    // Dimensions count from one, so a one-dimensional array has no dimension 2.
    EXPECT_THROW(VarArrayLowBound(a, 2), EVariantBadIndexError);
    // Reading an element of a plain value raises, yet asking for its dimension count is allowed
    // and gives 0.
    EXPECT_THROW(VarArrayGet(Variant(1), 0), EVariantError);
    EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);
    // The length is high - low + 1. For {3, 1} that is -1 and raises, while {3, 2} below gives 0
    // and makes an empty array. An odd number of bounds raises too, since they have to pair up.
    EXPECT_THROW(VarArrayCreate({3, 1}, varVariant), EVariantError);
    EXPECT_THROW(VarArrayCreate({0, 1, 2}, varVariant), EVariantError);
    EXPECT_EQ(VarArrayHighBound(VarArrayCreate({3, 2}, varVariant), 1), 2);
}

TEST(VariantArray, copyOnWrite)
{
    Variant a = VarArrayOf({1, u"два"_s, 3.5});
    Variant b = a;
    // The write goes to b alone; a was copied before it and has to keep its text at index 1.
    VarArrayPut(b, 20, 1);
    EXPECT_EQ(VarArrayGet(a, 1).toString(), u"два"_s);
    EXPECT_EQ(VarArrayGet(b, 1).toInt(), 20);
    // The second argument is the new high bound, not a length: the array now runs from 0 to 4,
    // keeps its old elements and leaves the new ones unassigned. The other copy keeps its bound of
    // 2.
    VarArrayRedim(b, 4);
    EXPECT_EQ(VarArrayHighBound(a, 1), 2);
    EXPECT_EQ(VarArrayHighBound(b, 1), 4);
    EXPECT_EQ(VarArrayGet(b, 2).toDouble(), 3.5);
    EXPECT_TRUE(VarArrayGet(b, 4).isEmpty());
    // A high bound of 0 leaves one element rather than none.
    VarArrayRedim(b, 0);
    EXPECT_EQ(VarArrayHighBound(b, 1), 0);
    EXPECT_EQ(VarArrayGet(b, 0).toInt(), 1);
}

TEST(VariantArray, typedElementsConvertOnPut)
{
    // An array of a fixed element type starts with values of that type, not with unassigned ones,
    // and converts whatever is put in. The text "12" is stored as the integer 12, and text that
    // does not convert raises.
    Variant a = VarArrayCreate({1, 2}, varInteger);
    EXPECT_EQ(VarType(VarArrayGet(a, 1)), varInteger);
    VarArrayPut(a, u"12"_s, 1);
    EXPECT_EQ(VarType(VarArrayGet(a, 1)), varInteger);
    EXPECT_EQ(VarArrayGet(a, 1).toInt(), 12);
    EXPECT_THROW(VarArrayPut(a, u"x"_s, 2), EVariantTypeCastError);
    Variant s = VarArrayCreate({0, 0}, varString);
    EXPECT_EQ(VarType(VarArrayGet(s, 0)), varString);
}

TEST(VariantArray, multipleDimensions)
{
    // Two pairs make two dimensions: the first runs from -1 to 0, the second from 1 to 3.
    Variant a = VarArrayCreate({-1, 0, 1, 3}, varVariant);
    EXPECT_EQ(VarArrayDimCount(a), 2);
    EXPECT_EQ(VarArrayLowBound(a, 2), 1);
    EXPECT_EQ(VarArrayHighBound(a, 2), 3);
    for (int i = -1; i <= 0; ++i) {
        for (int j = 1; j <= 3; ++j)
            VarArrayPut(a, i * 10 + j, {i, j});
    }
    // Each element holds i * 10 + j, so its value tells which indexes it was stored under: -1 * 10
    // + 3 is -7.
    EXPECT_EQ(VarArrayGet(a, {-1, 3}).toInt(), -7);
    EXPECT_EQ(VarArrayGet(a, {0, 1}).toInt(), 1);
    // Each access needs one index per dimension.
    EXPECT_THROW(VarArrayGet(a, {0}), EVariantBadIndexError);
    // Only the last dimension changes, here from 1..3 to 1..2. Elements have to stay with their
    // index pairs: {-1, 2} still reads -8 and {0, 2} still reads 2, and the column that was cut
    // off raises.
    VarArrayRedim(a, 2);
    EXPECT_EQ(VarArrayGet(a, {-1, 2}).toInt(), -8);
    EXPECT_EQ(VarArrayGet(a, {0, 2}).toInt(), 2);
    EXPECT_THROW(VarArrayGet(a, {0, 3}), EVariantBadIndexError);
}

TEST(VariantArray, bytesRoundTrip)
{
    // The length is passed explicitly because the first byte is zero and would end a C string at
    // once.
    const QByteArray bytes("\x00\x7F\x80\xFF", 4);
    Variant a = VarArrayFromBytes(bytes);
    EXPECT_EQ(VarArrayHighBound(a, 1), 3);
    // The byte FF has to read as 255. Elements are unsigned, so it must not turn into -1.
    EXPECT_EQ(VarArrayGet(a, 3).toInt(), 255);
    EXPECT_EQ(VarType(VarArrayGet(a, 3)), varByte);
    Variant b = a;
    VarArrayPut(b, 1, 0);
    EXPECT_EQ(VarArrayToBytes(a), bytes);
    EXPECT_EQ(VarArrayToBytes(b).at(0), '\x01');
    // Byte elements take 0 to 255; a larger value raises instead of losing its upper bits.
    EXPECT_THROW(VarArrayPut(b, 256, 1), EVariantOverflowError);
    // A variant array can become bytes as well, with each element converted: 65 gives "A" and the
    // text "66" gives "B".
    EXPECT_EQ(VarArrayToBytes(VarArrayOf({65, u"66"_s})), QByteArray("AB"));
}

// Stands in for an object of the class model: the Variant never dereferences it.
struct FakeObject
{
    alignas(8) char storage[8] = {};
    // No TObject is ever built in this storage, so the pointer may be compared or turned into a
    // number but not followed.
    TObject *object() { return reinterpret_cast<TObject *>(storage); }
};

TEST(VariantReference, objectIsWeakAndCannotBeForged)
{
    FakeObject fake;
    // The test and the reference inside the variant share this token, so clearing its flag later
    // is seen through the variant without assigning to it.
    auto token = std::make_shared<LifeToken>();
    const Variant v(WeakObjectRef(fake.object(), token, nullptr));
    EXPECT_EQ(VarType(v), varInt64);
    EXPECT_TRUE(v.isObject());
    EXPECT_EQ(v.toObject(), fake.object());
    // As a number an object variant is the address of its object, which its text form spells in
    // decimal.
    const auto identity = std::int64_t(reinterpret_cast<std::intptr_t>(fake.object()));
    EXPECT_EQ(v.toInt64(), identity);
    EXPECT_EQ(v.toString(), QString::number(identity));
    // The same address as a plain number gives no object, so only a variant made from an object
    // reference leads back to one.
    const Variant number(identity);
    EXPECT_EQ(number.toObject(), nullptr);
    EXPECT_EQ(Variant(u"1"_s).toObject(), nullptr);
    // Once the token is no longer alive, the object reads as null and its number as 0, so the old
    // address is not handed out.
    token->alive = false;
    EXPECT_EQ(v.toObject(), nullptr);
    EXPECT_EQ(v.toObjectRef().get(), nullptr);
    EXPECT_EQ(v.toInt64(), 0);
}

TEST(VariantReference, methodHasStringCodeButNoText)
{
    int receiver = 0;
    static const char code = 0;
    // The two addresses serve only as values to compare; the method is never called.
    const TMethod method {&code, &receiver};
    const Variant v(method);
    // The code is varString although there is no text to read, so code that switches on the type
    // code has to ask isText or isMethod before it converts.
    EXPECT_EQ(VarType(v), varString);
    EXPECT_TRUE(v.isMethod());
    EXPECT_FALSE(v.isText());
    EXPECT_EQ(v.toMethod(), method);
    EXPECT_THROW(v.toString(), EVariantError);
    EXPECT_THROW(v.toInt(), EVariantError);
    // An unassigned value gives the empty method, whereas text raises a cast error.
    EXPECT_EQ(Variant().toMethod(), TMethod());
    EXPECT_THROW(Variant(u"x"_s).toMethod(), EVariantTypeCastError);
}

class Adder : public IDispatchLike
{
public:
    HRESULT QueryInterface(const InterfaceId &id, void **obj) override
    {
        // Interface ids are matched by address, not by content, so this relies on iid() returning
        // a reference to the same object on each call.
        if (&id == &IDispatchLike::iid() || &id == &IInterface::iid()) {
            *obj = static_cast<IDispatchLike *>(this);
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    // Records the name and adds the first two arguments whatever the name is, so a caller has to
    // pass at least two.
    Variant invoke(const QString &name, std::span<const Variant> args) override
    {
        lastName = name;
        return args[0].toInt() + args[1].toInt();
    }
    QString lastName;
};

TEST(VariantReference, interfacesAreCountedAndDispatchCalls)
{
    auto adder = std::make_shared<Adder>();
    {
        const Variant dispatch = Variant::fromDispatch(adder);
        const Variant unknown = Variant::fromInterface(adder);
        // One owner is the local pointer and one more is each of the two variants. When the block
        // ends they give up their shares, and the count has to be back at 1.
        EXPECT_EQ(adder.use_count(), 3);
        EXPECT_EQ(VarType(dispatch), varDispatch);
        EXPECT_EQ(VarType(unknown), varUnknown);
        const Variant args[] = {2, 3};
        EXPECT_EQ(dispatch.toDispatch()->invoke(u"Add"_s, args).toInt(), 5);
        EXPECT_EQ(adder->lastName, u"Add"_s);
        // A variant made as a plain interface still leads to the dispatch of the same object.
        EXPECT_EQ(unknown.toDispatch().get(), adder.get());
        EXPECT_THROW(dispatch.toInt(), EVariantTypeCastError);
        EXPECT_FALSE(VarIsBlank(dispatch));
    }
    EXPECT_EQ(adder.use_count(), 1);
    // An unassigned value reads as a null interface, but a number is refused rather than read as
    // null.
    EXPECT_EQ(Variant().toInterface(), nullptr);
    EXPECT_THROW(Variant(1).toInterface(), EVariantTypeCastError);
}

} // namespace
} // namespace kiv
