#pragma once

#include "platform/core/currency.h"
#include "platform/core/datetime.h"
#include "platform/core/variant.h"
#include "platform/sql/sqltypes.h"

#include <cstdint>
#include <string_view>

namespace kiv {

// Readers of the value forms a driver delivers (see SqlValue). They allocate nothing, so that a
// row store can read a million rows through them. Each answers false for text that is not of
// its form.
bool parseSqlBoolean(std::string_view text, bool &value);
bool parseSqlInteger(std::string_view text, std::int64_t &value);
bool parseSqlFloat(std::string_view text, double &value);
// Exact; more than four decimals round half to even; out of range answers false.
bool parseSqlCurrency(std::string_view text, Currency &value);

enum class SqlDateText {
    Value,
    Infinite, // "infinity" or "-infinity": no date the system can hold, read as Null
    Invalid,
};

// A zone offset after the time is dropped: the server has already written the time in the
// connection's zone. Years BC and years beyond 9999 are invalid.
SqlDateText parseSqlDate(std::string_view text, TDateTime &value);
SqlDateText parseSqlTime(std::string_view text, TDateTime &value);
SqlDateText parseSqlDateTime(std::string_view text, TDateTime &value);

// The value as a Variant of the field type's kind: integers, Int64 for ftLargeint, doubles,
// Currency for ftCurrency and ftBCD, a double for ftFMTBcd, dates, Booleans, byte arrays for the
// bytes types, text otherwise. Null and infinite dates give Null. Text not of the type's form
// raises EDatabaseError.
Variant sqlValueToVariant(TFieldType type, SqlValue value);

} // namespace kiv
