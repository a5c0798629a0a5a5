/*
 * Checks variant operators, stepping and comparison, mostly through tables of expected outcomes.
 * An operator row holds a deferred computation, and the loop either expects an exception from it
 * or compares its result by type code and value. A comparison row holds two operands, on which
 * VarCompareValue and VarSameValue must agree. Separate tests cover repeated currency sums, VarInc
 * and VarDec, and texts that cannot be compared with a number or a date.
 */
#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "varianttesting.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The kind of failure a row expects. Zero divisors come in two kinds: mod and div expect
// DivByZero, while / expects ZeroDivide, even for 0 / 0. IntOverflow is for an integer quotient
// that does not fit (the lowest int64 div -1 would be 2^63), Overflow for a double past its range
// (1e308 * 10).
enum class Raises { Nothing, CastError, InvalidOp, DivByZero, ZeroDivide, IntOverflow, Overflow };

struct OperatorRow
{
    const char *name;
    // Deferred, so that a raising computation runs inside expectRaises and not while the table is
    // being built.
    std::function<Variant()> compute;
    // Compared with identical, which returns false for arrays, methods and errors, so none of
    // these can be expected here. Raising rows leave it default-constructed and unread.
    Variant expected;
    Raises raises = Raises::Nothing;
};

// EXPECT_THROW needs the exception class at compile time, hence one case per kind; it also accepts
// classes derived from the named one. For Nothing the computation is not even run.
void expectRaises(const std::function<Variant()> &compute, Raises raises)
{
    switch (raises) {
    case Raises::CastError:
        EXPECT_THROW(compute(), EVariantTypeCastError);
        break;
    case Raises::InvalidOp:
        EXPECT_THROW(compute(), EVariantError);
        break;
    case Raises::DivByZero:
        EXPECT_THROW(compute(), EDivByZero);
        break;
    case Raises::ZeroDivide:
        EXPECT_THROW(compute(), EZeroDivide);
        break;
    case Raises::IntOverflow:
        EXPECT_THROW(compute(), EIntOverflow);
        break;
    case Raises::Overflow:
        EXPECT_THROW(compute(), EOverflow);
        break;
    case Raises::Nothing:
        break;
    }
}

TEST(VariantOperators, table)
{
    // A 32-bit sum, difference or product that does not fit widens to int64: 2147483647 + 1 gives
    // 2147483648. An int64 sum that does not fit becomes a double instead: 9223372036854775807 + 1
    // gives 2^63. The rows capture these locals by reference, so they must outlive the loop.
    const Variant maxInt(std::numeric_limits<std::int32_t>::max());
    const Variant minInt(std::numeric_limits<std::int32_t>::min());
    const Variant maxInt64(std::numeric_limits<std::int64_t>::max());
    const Variant array = VarArrayOf({1});
    const TMethod method {&array, nullptr};
    // Some results need their arithmetic. True counts as -1, so true + 1 is 0, and true and 3
    // keeps all bits of 3. VarIntDiv rounds its operands first: 7.5 becomes 8, and 8 div 2 is 4,
    // where truncation would give 3. Currency raw values count ten-thousandths, and products round
    // half to even: 3 * 5000 / 10000 is 1.5 and gives 2, while 1 * 5000 / 10000 is 0.5 and gives
    // 0. The logical right shift brings in zeros: 0xFFFFFFF0 shr 2 is 0x3FFFFFFC.
    const OperatorRow rows[] = {
        {"text + text concatenates", [] { return Variant(u"1"_s) + Variant(u"2"_s); },
            Variant(u"12"_s)},
        {"text + number adds", [] { return Variant(u"1"_s) + Variant(2); }, Variant(3)},
        {"number + text adds", [] { return Variant(2) + Variant(u"1,5"_s); }, Variant(3.5)},
        {"letters + number raises", [] { return Variant(u"a"_s) + Variant(1); }, {},
            Raises::CastError},
        {"null + number", [] { return Null() + Variant(1); }, Null()},
        {"text + null", [] { return Variant(u"a"_s) + Null(); }, Null()},
        {"unassigned + number", [] { return Variant() + Variant(1); }, Variant(1)},
        {"unassigned + text", [] { return Variant() + Variant(u"a"_s); }, Variant(u"a"_s)},
        {"ole texts stay ole",
            [] { return Variant::fromOleStr(u"a"_s) + Variant::fromOleStr(u"b"_s); },
            Variant::fromOleStr(u"ab"_s)},
        {"7 div 2", [] { return VarIntDiv(7, 2); }, Variant(3)},
        {"-7 div 2", [] { return VarIntDiv(-7, 2); }, Variant(-3)},
        {"7 / 2", [] { return Variant(7) / Variant(2); }, Variant(3.5)},
        {"7 mod 3", [] { return Variant(7) % Variant(3); }, Variant(1)},
        {"-7 mod 3", [] { return Variant(-7) % Variant(3); }, Variant(-1)},
        {"7.5 div 2 rounds the operand", [] { return VarIntDiv(7.5, 2); }, Variant(4)},
        {"5 mod 0", [] { return Variant(5) % Variant(0); }, {}, Raises::DivByZero},
        {"5 div 0", [] { return VarIntDiv(5, 0); }, {}, Raises::DivByZero},
        {"5 / 0", [] { return Variant(5) / Variant(0); }, {}, Raises::ZeroDivide},
        {"0 / 0", [] { return Variant(0.0) / Variant(0); }, {}, Raises::ZeroDivide},
        {"min int64 div -1", [] { return VarIntDiv(std::numeric_limits<std::int64_t>::min(), -1); },
            {}, Raises::IntOverflow},
        {"maxint + 1 widens", [&] { return maxInt + Variant(1); }, Variant(2147483648LL)},
        {"minint - 1 widens", [&] { return minInt - Variant(1); }, Variant(-2147483649LL)},
        {"maxint * 2 widens", [&] { return maxInt * Variant(2); }, Variant(4294967294LL)},
        {"int64 sums stay int64", [] { return Variant(1LL) + Variant(1); }, Variant(2LL)},
        {"int64 overflow becomes double", [&] { return maxInt64 + Variant(1); },
            Variant(9223372036854775808.0)},
        {"smallints give integer",
            [] { return Variant(std::int16_t(30000)) + Variant(std::int16_t(30000)); },
            Variant(60000)},
        {"float overflow", [] { return Variant(1e308) * Variant(10); }, {}, Raises::Overflow},
        {"true and false", [] { return Variant(true) & Variant(false); }, Variant(false)},
        {"true or false", [] { return Variant(true) | Variant(false); }, Variant(true)},
        {"true xor true", [] { return Variant(true) ^ Variant(true); }, Variant(false)},
        {"6 and 3", [] { return Variant(6) & Variant(3); }, Variant(2)},
        {"6 or 3", [] { return Variant(6) | Variant(3); }, Variant(7)},
        {"6 xor 3", [] { return Variant(6) ^ Variant(3); }, Variant(5)},
        {"true and 3 is bitwise", [] { return Variant(true) & Variant(3); }, Variant(3)},
        {"text truth and boolean", [] { return Variant(u"True"_s) & Variant(true); },
            Variant(true)},
        {"null and true", [] { return Null() & Variant(true); }, Null()},
        {"not true", [] { return ~Variant(true); }, Variant(false)},
        {"not 0", [] { return ~Variant(0); }, Variant(-1)},
        {"not null", [] { return ~Null(); }, Null()},
        {"1 shl 4", [] { return Variant(1) << Variant(4); }, Variant(16)},
        {"1 shl 31 stays 32-bit", [] { return Variant(1) << Variant(31); },
            Variant(std::numeric_limits<std::int32_t>::min())},
        {"-16 shr 2 is logical", [] { return Variant(-16) >> Variant(2); }, Variant(0x3FFFFFFC)},
        {"int64 1 shl 40", [] { return Variant(1LL) << Variant(40); }, Variant(1LL << 40)},
        {"date + number", [] { return date(45366.5) + Variant(1); }, date(45367.5)},
        {"number + date", [] { return Variant(1) + date(2); }, date(3)},
        {"date - number", [] { return date(10) - Variant(0.5); }, date(9.5)},
        {"date - date", [] { return date(10.5) - date(3); }, Variant(7.5)},
        {"currency + integer", [] { return money(15000) + Variant(1); }, money(25000)},
        {"currency * currency half even up", [] { return money(3) * money(5000); }, money(2)},
        {"currency * currency half even down", [] { return money(1) * money(5000); }, money(0)},
        {"currency + double", [] { return money(15000) + Variant(0.25); }, Variant(1.75)},
        {"currency / integer is double", [] { return money(10000) / Variant(4); }, Variant(0.25)},
        {"single + double", [] { return Variant(0.5f) + Variant(0.25); }, Variant(0.75)},
        {"texts multiply", [] { return Variant(u"3"_s) * Variant(u"4"_s); }, Variant(12)},
        {"texts subtract", [] { return Variant(u"3"_s) - Variant(u"4"_s); }, Variant(-1)},
        {"boolean arithmetic", [] { return Variant(true) + Variant(1); }, Variant(0)},
        {"unary minus", [] { return -Variant(5); }, Variant(-5)},
        {"minus minint widens", [&] { return -minInt; }, Variant(2147483648LL)},
        {"minus text", [] { return -Variant(u"2,5"_s); }, Variant(-2.5)},
        {"point text plus number", [] { return Variant(u"2.5"_s) + Variant(1); }, Variant(3.5)},
        {"point text times number", [] { return Variant(u"2.5"_s) * Variant(2); }, Variant(5.0)},
        {"minus null", [] { return -Null(); }, Null()},
        {"minus currency", [] { return -money(5); }, money(-5)},
        {"array + 1", [&] { return array + Variant(1); }, {}, Raises::InvalidOp},
        {"null + array", [&] { return Null() + array; }, {}, Raises::InvalidOp},
        {"method + text", [&] { return Variant(method) + Variant(u"a"_s); }, {}, Raises::InvalidOp},
        {"error + 1", [] { return Variant::fromError(3) + Variant(1); }, {}, Raises::InvalidOp},
    };
    for (const OperatorRow &row : rows) {
        SCOPED_TRACE(row.name);
        // Raising rows must not reach the plain compute() call below, where the exception would
        // end the test and skip the remaining rows.
        if (row.raises != Raises::Nothing) {
            expectRaises(row.compute, row.raises);
            continue;
        }
        const Variant result = row.compute();
        // A comparison by value holds 1 equal to 1.0, so a result of the wrong type would pass it;
        // identical also requires the same type code.
        EXPECT_TRUE(identical(result, row.expected)) << testing::PrintToString(
            result) << " expected " << testing::PrintToString(row.expected);
    }
}

TEST(VariantOperators, tenTimesOneTenthInCurrencyIsExactlyOne)
{
    // Starts from a currency zero so that each step adds two currencies and keeps that kind. A
    // tenth is 1000 ten-thousandths, and ten of them are exactly 10000, which is 1.
    Variant sum {Currency()};
    const Variant tenth(Currency::fromDouble(0.1));
    for (int i = 0; i < 10; ++i)
        sum = sum + tenth;
    EXPECT_EQ(VarType(sum), varCurrency);
    EXPECT_EQ(sum.toCurrency(), Currency::fromInt64(1));
    // The same sum in doubles ends just below 1, as 0.1 has no exact binary form.
    double floating = 0;
    for (int i = 0; i < 10; ++i)
        floating += 0.1;
    EXPECT_NE(floating, 1.0) << "the fixture must show what currency avoids";
}

TEST(VariantOperators, incrementKeepsTheKindAndWidens)
{
    // One below the limit: the first VarInc reaches 2147483647, which still fits varInteger, and
    // the second needs varInt64.
    Variant v(std::numeric_limits<std::int32_t>::max() - 1);
    VarInc(v);
    EXPECT_EQ(VarType(v), varInteger);
    VarInc(v);
    EXPECT_EQ(VarType(v), varInt64);
    EXPECT_EQ(v.toInt64(), 2147483648LL);
    // Taking 2 from day 1 passes zero, and the result must remain a date and not become a plain
    // number.
    Variant d = Variant::fromDateTime(1);
    VarDec(d, 2);
    EXPECT_EQ(VarType(d), varDate);
    EXPECT_EQ(d.toDouble(), -1.0);
}

// The relation is that of a to b, so the order of the operands matters. vrNotEqual is for pairs
// that differ without an order, such as NaN and 1.0, unequal arrays or different objects.
struct CompareRow
{
    const char *name;
    Variant a;
    Variant b;
    TVariantRelationship relation;
};

TEST(VariantComparison, table)
{
    auto token = std::make_shared<LifeToken>();
    // Gives two distinct, aligned addresses, 8 bytes apart, to stand for object identities; no
    // TObject is constructed in it. Both references share one token, so second differs from first
    // by its address alone.
    alignas(8) char storage[16] = {};
    const WeakObjectRef first(reinterpret_cast<TObject *>(storage), token, nullptr);
    const WeakObjectRef second(reinterpret_cast<TObject *>(storage + 8), token, nullptr);
    // The rule depends on both operands. Two texts compare by code point, so '10' is below '9',
    // while text beside a number is converted first, so '10' is above 9. U+1F600 is above U+FFFD
    // although its first UTF-16 unit, 0xD83D, is below. The largest int64 exceeds the currency
    // with the same raw value, which is only 922337203685477.5807. Null sorts below every other
    // kind it meets here, even unassigned, which itself acts as 0 or as an empty text. Arrays
    // whose elements cannot be compared are unequal and do not raise.
    const CompareRow rows[] = {
        {"'10' > 9", Variant(u"10"_s), Variant(9), vrGreaterThan},
        {"9 < '10'", Variant(9), Variant(u"10"_s), vrLessThan},
        {"'2.5' > 2 under \",\"", Variant(u"2.5"_s), Variant(2), vrGreaterThan},
        {"'10' < '9'", Variant(u"10"_s), Variant(u"9"_s), vrLessThan},
        {"1 = 1.0", Variant(1), Variant(1.0), vrEqual},
        {"1 = '1,0'", Variant(1), Variant(u"1,0"_s), vrEqual},
        {"1 = currency 1", Variant(1), money(10000), vrEqual},
        {"currency 0.0001 > 0", money(1), Variant(0), vrGreaterThan},
        {"int64 max vs currency", Variant(std::numeric_limits<std::int64_t>::max()),
            money(std::numeric_limits<std::int64_t>::max()), vrGreaterThan},
        {"2^63 > int64 max", Variant(std::uint64_t(1) << 63),
            Variant(std::numeric_limits<std::int64_t>::max()), vrGreaterThan},
        {"'a' vs 'A'", Variant(u"a"_s), Variant(u"A"_s), vrGreaterThan},
        {"code points, not UTF-16 units", Variant(u"\U0001F600"_s), Variant(u"\uFFFD"_s),
            vrGreaterThan},
        {"cyrillic", Variant(u"ёж"_s), Variant(u"еж"_s), vrGreaterThan},
        {"null = null", Null(), Null(), vrEqual},
        {"null < 0", Null(), Variant(0), vrLessThan},
        {"null < ''", Null(), Variant(u""_s), vrLessThan},
        {"0 > null", Variant(0), Null(), vrGreaterThan},
        {"null < unassigned", Null(), Variant(), vrLessThan},
        {"unassigned = 0", Variant(), Variant(0), vrEqual},
        {"unassigned = ''", Variant(), Variant(u""_s), vrEqual},
        {"unassigned < 'a'", Variant(), Variant(u"a"_s), vrLessThan},
        {"unassigned > -1", Variant(), Variant(-1), vrGreaterThan},
        {"true = -1", Variant(true), Variant(-1), vrEqual},
        {"'True' = true", Variant(u"True"_s), Variant(true), vrEqual},
        {"date < date", date(1), date(2), vrLessThan},
        {"date = date text", date(45366), Variant(u"15.03.2024"_s), vrEqual},
        {"date = number", date(2), Variant(2), vrEqual},
        {"nan is not equal", Variant(std::nan("")), Variant(1.0), vrNotEqual},
        {"equal arrays", VarArrayOf({1, u"a"_s}), VarArrayOf({1.0, u"a"_s}), vrEqual},
        {"shorter array", VarArrayOf({1, 2}), VarArrayOf({1, 2, 3}), vrNotEqual},
        {"different bounds", VarArrayCreate({1, 1}, varVariant), VarArrayCreate({0, 0}, varVariant),
            vrNotEqual},
        {"uncomparable elements", VarArrayOf({1}), VarArrayOf({u"a"_s}), vrNotEqual},
        {"array with scalar", VarArrayOf({1}), Variant(1), vrNotEqual},
        {"same object", Variant(first), Variant(first), vrEqual},
        {"other object", Variant(first), Variant(second), vrNotEqual},
        {"object and its number", Variant(first),
            Variant(std::int64_t(reinterpret_cast<std::intptr_t>(storage))), vrNotEqual},
    };
    for (const CompareRow &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VarCompareValue(row.a, row.b), row.relation);
        EXPECT_EQ(VarSameValue(row.a, row.b), row.relation == vrEqual);
    }
}

// Unlike the array elements in the table, scalars that cannot be converted for the comparison
// raise, through == as well. The text '15.03.2024' converts beside a date, but 'x' does not.
TEST(VariantComparison, textBesideANumberThatIsNoneRaises)
{
    EXPECT_THROW(VarCompareValue(Variant(u"a"_s), Variant(1)), EVariantTypeCastError);
    EXPECT_THROW((void)(Variant(u"a"_s) == Variant(1)), EVariantTypeCastError);
    EXPECT_THROW(VarCompareValue(Variant(u"x"_s), date(1)), EVariantTypeCastError);
}

} // namespace
} // namespace kiv
