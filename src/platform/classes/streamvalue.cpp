#include "platform/classes/streamvalue.h"

#include <cmath>
#include <limits>

namespace kiv {

namespace {

bool isAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return true;
}

} // namespace

StreamValue StreamValue::ofType(TValueType type)
{
    StreamValue value;
    value.type = type;
    return value;
}

StreamValue StreamValue::fromInteger(std::int64_t value)
{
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
    StreamValue result
        = ofType(isAscii(text) ? (text.size() <= 255 ? vaString : vaLString) : vaWString);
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
        return double(std::uint64_t(integer));
    default:
        return double(integer);
    }
}

bool StreamValue::isFiniteNumber() const
{
    switch (type) {
    case vaExtended:
    case vaDate:
        return std::isfinite(number);
    case vaSingle:
        return std::fabs(number) <= std::numeric_limits<float>::max();
    default:
        return true;
    }
}

} // namespace kiv
