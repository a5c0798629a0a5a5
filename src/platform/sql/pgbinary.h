#pragma once

#include "platform/sql/sqltypes.h"

#include <cstdint>
#include <string>

namespace kiv {

// How a column's binary form becomes the layer's value: typed where the keeping side would parse
// the text (see SqlValue), or the very text the server would have sent.
enum class PgBinaryForm : std::uint8_t {
    None, // no decoder gives exactly the text form's value: the statement stays text
    Bytes, // text types (the same bytes either way) and bytea (the raw bytes)
    Boolean,
    Int2,
    Int4,
    Int8,
    Oid,
    Float4,
    Float8,
    Date,
    Time,
    Timestamp,
    NumericCurrency, // a numeric kept as Currency: its raw value
    NumericText,
};

// What the server's text forms depend on.
struct PgServerTraits
{
    // Floats printed shortest and round-trip exact (servers 12 and later with the session's
    // extra_float_digits above 0): only then is the binary value the one the text reads as.
    bool shortestFloats = false;
    // Times as 64-bit microseconds (integer_datetimes on).
    bool integerTimes = false;
};

PgBinaryForm pgBinaryForm(const SqlColumn &column, const PgServerTraits &server);

// One value that is not Null, in `form`. Forms that become text are written into `text`, which
// the value then points at.
SqlValue pgBinaryValue(PgBinaryForm form, const char *data, int length, std::string &text);

} // namespace kiv
