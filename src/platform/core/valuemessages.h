#pragma once

#include <QString>

namespace kiv {

// The user-visible texts of the value layer, each kept once.
enum class ValueMessage {
    InvalidInteger, // %1: the text
    InvalidFloat,
    InvalidCurrency,
    InvalidDate,
    InvalidTime,
    InvalidDateTime,
    InvalidFormat, // %1: the pattern
    InvalidDateParts, // %1 year, %2 month, %3 day
    InvalidTimeParts, // %1 hour, %2 minute, %3 second, %4 millisecond
    DateOutOfRange, // %1: the value
    VarTypeCast, // %1 source type, %2 target type
    VarOverflow, // %1 source type, %2 target type
    VarInvalidOp, // %1, %2: operand types
    VarBadIndex,
    VarNotArray,
    VarArrayBounds,
    DivByZero,
    FloatZeroDivide,
    FloatOverflow,
    IntOverflow,
    CurrencyOverflow, // the last: the table's size follows it
};

QString valueMessage(ValueMessage id);

} // namespace kiv
