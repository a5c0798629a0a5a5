/*
 * Builds the tagged values that pass between stream readers and writers, and reads them back as
 * numbers. Each factory starts from ofType and fills only the members its tag uses, leaving the
 * rest at their defaults. The queries and conversions therefore look at the tag first and then at
 * the member that belongs to it.
 */
#include "platform/classes/streamvalue.h"

#include <cmath>
#include <limits>

namespace kiv {

StreamValue StreamValue::ofType(TValueType type)
{
    StreamValue value;
    value.type = type;
    return value;
}

StreamValue StreamValue::fromInteger(std::int64_t value)
{
    // The ranges are tried from narrow to wide, with vaInt64 left for what fits none: 100 becomes
    // vaInt8, 200 is past 127 and becomes vaInt16.
    TValueType type = vaInt64;
    if (value >= std::numeric_limits<std::int8_t>::min()
        && value <= std::numeric_limits<std::int8_t>::max())
        type = vaInt8;
    else if (value >= std::numeric_limits<std::int16_t>::min()
        && value <= std::numeric_limits<std::int16_t>::max())
        type = vaInt16;
    else if (value >= std::numeric_limits<std::int32_t>::min()
        && value <= std::numeric_limits<std::int32_t>::max())
        type = vaInt32;
    StreamValue result = ofType(type);
    result.integer = value;
    return result;
}

StreamValue StreamValue::fromUnsigned(std::uint64_t value)
{
    // Values up to the int64 maximum share the signed tags. Larger ones keep their bits in
    // integer, which reads as negative unless the vaQWord tag is checked.
    if (value <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return fromInteger(std::int64_t(value));
    StreamValue result = ofType(vaQWord);
    result.integer = std::int64_t(value);
    return result;
}

StreamValue StreamValue::fromFloat(TValueType type, double value)
{
    StreamValue result = ofType(type);
    result.number = value;
    // toCurrency reads the extended bytes of this tag, not number, so both have to be filled.
    if (type == vaExtended)
        result.extended = doubleToExtended(value);
    return result;
}

StreamValue StreamValue::fromExtended(const ExtendedBytes &bytes)
{
    StreamValue result = ofType(vaExtended);
    result.number = extendedToDouble(bytes);
    result.extended = bytes;
    return result;
}

StreamValue StreamValue::fromDecimal(const QString &text, double value)
{
    StreamValue result = fromFloat(vaExtended, value);
    ExtendedBytes nearest;
    // The closer extended replaces the widened double only if it rounds to the same double, so
    // number and extended cannot disagree. Text that decimalToExtended refuses keeps the widened
    // double.
    if (decimalToExtended(text.toStdString(), nearest) && extendedToDouble(nearest) == value)
        result.extended = nearest;
    return result;
}

StreamValue StreamValue::fromCurrency(Currency value)
{
    StreamValue result = ofType(vaCurrency);
    result.integer = value.raw();
    return result;
}

StreamValue StreamValue::fromString(const QString &text)
{
    // The binary writer chooses the tag by the length in bytes.
    StreamValue result = ofType(text.size() <= 255 ? vaString : vaLString);
    result.text = text;
    return result;
}

StreamValue StreamValue::fromIdent(const QString &name)
{
    StreamValue result = ofType(vaIdent);
    result.text = name;
    return result;
}

StreamValue StreamValue::fromBoolean(bool value)
{
    // The tag alone carries the value; no other member is set.
    return ofType(value ? vaTrue : vaFalse);
}

StreamValue StreamValue::fromBytes(const QByteArray &bytes)
{
    StreamValue result = ofType(vaBinary);
    result.bytes = bytes;
    return result;
}

StreamValue StreamValue::fromSet(const QStringList &names)
{
    StreamValue result = ofType(vaSet);
    result.names = names;
    return result;
}

bool StreamValue::isInteger() const
{
    switch (type) {
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
    case vaQWord:
        return true;
    default:
        return false;
    }
}

bool StreamValue::isString() const
{
    switch (type) {
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String:
    case vaUString:
        return true;
    default:
        return false;
    }
}

bool StreamValue::isNumber() const
{
    switch (type) {
    case vaExtended:
    case vaSingle:
    case vaCurrency:
    case vaDate:
        return true;
    default:
        return isInteger();
    }
}

double StreamValue::toDouble() const
{
    switch (type) {
    case vaExtended:
    case vaSingle:
    case vaDate:
        return number;
    case vaCurrency:
        return Currency::fromRaw(integer).toDouble();
    case vaQWord:
        // The bits go back to unsigned first, or values above the int64 maximum would come out
        // negative.
        return double(std::uint64_t(integer));
    default:
        // Tags that are not numbers also end here and give integer, which is 0 unless it was set;
        // check isNumber first.
        return double(integer);
    }
}

bool StreamValue::toCurrency(Currency &value) const
{
    std::int64_t raw = 0;
    switch (type) {
    case vaCurrency:
        value = Currency::fromRaw(integer);
        return true;
    case vaExtended:
        // Converted from the extended bytes, since number may already have lost the last digits of
        // a large amount.
        if (!extendedToCurrency(extended, raw))
            return false;
        value = Currency::fromRaw(raw);
        return true;
    case vaQWord:
        // fromUnsigned uses this tag only above the int64 maximum, and such a number has no room
        // left for scaling.
        return false;
    default:
        if (isInteger()) {
            // The limits are divided rather than the value multiplied, so the test itself cannot
            // overflow.
            if (integer > std::numeric_limits<std::int64_t>::max() / Currency::kScale
                || integer < std::numeric_limits<std::int64_t>::min() / Currency::kScale)
                return false;
            value = Currency::fromRaw(integer * Currency::kScale);
            return true;
        }
        // Singles and dates go through their double; tags that are not numbers give false.
        return isNumber() && Currency::tryFromDouble(number, value);
    }
}

bool StreamValue::isFiniteNumber() const
{
    switch (type) {
    case vaExtended:
    case vaDate:
        return std::isfinite(number);
    case vaSingle:
        // One comparison covers three cases: NaN compares false, infinity is greater than the
        // maximum, and so is a finite double such as 1e39.
        return std::fabs(number) <= std::numeric_limits<float>::max();
    default:
        return true;
    }
}

} // namespace kiv
