/*
 * Decides how two variants relate. The overload without settings answers the common pairs directly
 * (two integers, integers and doubles, two texts) and passes the rest on with the process-wide
 * format settings. The full overload then rules out one class after another, in a fixed order:
 * Null, arrays, references, texts and finally numbers. Pairs that have no order give vrNotEqual,
 * and the equality functions accept only vrEqual. Arrays come back to the full overload for each
 * pair of elements.
 */
#include "platform/core/exceptions.h"
#include "platform/core/formatsettings.h"
#include "platform/core/variant.h"
#include "platform/core/variantrep.h"

#include <compare>
#include <type_traits>

namespace kiv {

using detail::VariantAccess;

namespace {

// Floating-point values compare as a partial order, in which NaN is unordered with everything,
// itself included. That gives vrNotEqual; without the test it would fall through to vrEqual.
template<typename T> TVariantRelationship relationOf(const T &a, const T &b)
{
    const auto order = a <=> b;
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(order)>, std::partial_ordering>) {
        if (order == std::partial_ordering::unordered)
            return vrNotEqual;
    }
    return order < 0 ? vrLessThan : order > 0 ? vrGreaterThan : vrEqual;
}

// Surrogates sort after every other UTF-16 unit, which gives the order of code points.
char32_t orderKey(char16_t unit)
{
    // The two shifts swap the ranges: D800..DFFF becomes F800..FFFF and E000..FFFF becomes
    // D800..F7FF. U+1F600 starts with D83D, key F83D, and so sorts after U+FF5E, key F75E, though
    // its raw unit is smaller.
    if (unit >= 0xD800 && unit < 0xE000)
        return char32_t(unit) + 0x2000;
    return unit >= 0xE000 ? char32_t(unit) - 0x800 : char32_t(unit);
}

// The first differing unit decides. If there is none, the shorter text comes first: "ab" before
// "abc".
TVariantRelationship compareTexts(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return relationOf(orderKey(a[i].unicode()), orderKey(b[i].unicode()));
    }
    return relationOf(a.size(), b.size());
}

// Unassigned belongs here because it compares as 0 beside a number.
bool isIntegral(ValueClass c)
{
    return c == ValueClass::Integer || c == ValueClass::Boolean || c == ValueClass::Empty;
}

// Tries the exact comparisons first and falls back to floating point last, since large 64-bit
// integers that differ can round to the same double.
TVariantRelationship compareNumbers(const Variant &a, const Variant &b)
{
    const ValueClass ca = valueClass(a);
    const ValueClass cb = valueClass(b);
    if (isIntegral(ca) && isIntegral(cb))
        return relationOf(detail::integerOf(a), detail::integerOf(b));
    if (ca == ValueClass::BigUnsigned && cb == ValueClass::BigUnsigned)
        return relationOf(a.toUInt64(), b.toUInt64());
    // Answers without looking at the values, so it relies on BigUnsigned being given only to
    // numbers above the int64 range.
    if (ca == ValueClass::BigUnsigned && isIntegral(cb))
        return vrGreaterThan;
    if (isIntegral(ca) && cb == ValueClass::BigUnsigned)
        return vrLessThan;
    const bool moneyOrIntegral = (ca == ValueClass::Money || isIntegral(ca))
        && (cb == ValueClass::Money || isIntegral(cb));
    // Currency and integers meet in currency units: the integer 1 becomes kScale units, the same
    // as a currency of 1. The product needs 128 bits, as a large int64 times kScale does not fit
    // in 64.
    if (moneyOrIntegral) {
        const auto units = [](const Variant &v) {
            return valueClass(v) == ValueClass::Money
                ? __int128(v.toCurrency().raw())
                : __int128(detail::integerOf(v)) * Currency::kScale;
        };
        return relationOf(units(a), units(b));
    }
    return relationOf(detail::numberOf(a), detail::numberOf(b));
}

// References of different kinds, or a reference beside a plain value, match none of the pairs and
// are not the same.
bool sameReference(const Variant &a, const Variant &b)
{
    if (a.isObject() && b.isObject())
        return a.toObjectRef() == b.toObjectRef();
    if (a.isMethod() && b.isMethod())
        return a.toMethod() == b.toMethod();
    if (a.isInterface() && b.isInterface())
        return a.toInterface() == b.toInterface();
    if (a.type() == varError && b.type() == varError)
        return a.errorCode() == b.errorCode();
    return false;
}

// Both values must be arrays. Once low bounds and counts agree, equal offsets mean equal indices,
// so one flat loop covers all dimensions. Bounds 0..2 and 1..3 differ even with the same elements,
// while the element types are not compared: a byte array can equal a varVariant array holding the
// same numbers.
bool sameArrays(const Variant &a, const Variant &b, const TFormatSettings &settings)
{
    const detail::ArrayRep &x = VariantAccess::array(a);
    const detail::ArrayRep &y = VariantAccess::array(b);
    if (x.bounds.size() != y.bounds.size())
        return false;
    for (std::size_t i = 0; i < x.bounds.size(); ++i) {
        if (x.bounds[i].low != y.bounds[i].low || x.bounds[i].count != y.bounds[i].count)
            return false;
    }
    for (qsizetype i = 0; i < x.size(); ++i) {
        // Elements that cannot be compared with each other are not equal.
        try {
            if (VarCompareValue(x.at(i), y.at(i), settings) != vrEqual)
                return false;
        } catch (const EVariantError &) {
            return false;
        }
    }
    return true;
}

// A text beside a value of another class, read as that class's kind.
Variant textAs(const Variant &text, const Variant &other, const TFormatSettings &settings)
{
    switch (valueClass(other)) {
    case ValueClass::Date:
        return Variant::fromDateTime(text.toDateTime(settings));
    case ValueClass::Boolean:
        return Variant(text.toBool(settings));
    default: {
        // A failed read must raise here: number could still be Unassigned, which compares as 0,
        // and a text such as "abc" would then equal 0.
        Variant number;
        if (!detail::textToNumber(text.textRef(), settings, number))
            detail::raiseCastError(text, varDouble);
        return number;
    }
    }
}

} // namespace

// The shortcuts need no format settings. They must agree with what the full overload gives for the
// same pairs, or the answer would depend on which overload was called.
TVariantRelationship VarCompareValue(const Variant &a, const Variant &b)
{
    if (a.type() == varInteger && b.type() == varInteger)
        return relationOf(VariantAccess::data(a).i32, VariantAccess::data(b).i32);
    if (detail::isIntegerOrDouble(a) && detail::isIntegerOrDouble(b))
        return relationOf(detail::integerOrDoubleOf(a), detail::integerOrDoubleOf(b));
    if (a.isText() && b.isText())
        return compareTexts(a.textRef(), b.textRef());
    return VarCompareValue(a, b, formatSettings());
}

TVariantRelationship VarCompareValue(
    const Variant &a, const Variant &b, const TFormatSettings &settings)
{
    const ValueClass ca = valueClass(a);
    const ValueClass cb = valueClass(b);
    // Tested before arrays and references, so that Null also orders before those instead of giving
    // vrNotEqual.
    if (ca == ValueClass::Null || cb == ValueClass::Null) {
        if (ca == cb)
            return vrEqual;
        return ca == ValueClass::Null ? vrLessThan : vrGreaterThan;
    }
    if (a.isArray() || b.isArray())
        return a.isArray() && b.isArray() && sameArrays(a, b, settings) ? vrEqual : vrNotEqual;
    if (ca == ValueClass::Other || cb == ValueClass::Other)
        return sameReference(a, b) ? vrEqual : vrNotEqual;
    if (ca == ValueClass::Text || cb == ValueClass::Text) {
        if (ca == cb)
            return compareTexts(a.textRef(), b.textRef());
        // textRef gives an empty text for Unassigned, so it equals "" and orders before any other
        // text. This has to come before textAs, which would try to read the text as a number.
        if (ca == ValueClass::Empty || cb == ValueClass::Empty)
            return compareTexts(a.textRef(), b.textRef());
        // Only the text side is converted and both keep their places, so the result needs no
        // turning round: '10' beside 9 becomes 10 against 9 and gives vrGreaterThan.
        if (ca == ValueClass::Text)
            return compareNumbers(textAs(a, b, settings), b);
        return compareNumbers(a, textAs(b, a, settings));
    }
    return compareNumbers(a, b);
}

bool VarSameValue(const Variant &a, const Variant &b)
{
    return VarCompareValue(a, b) == vrEqual;
}

bool operator==(const Variant &a, const Variant &b)
{
    return VarSameValue(a, b);
}

} // namespace kiv
