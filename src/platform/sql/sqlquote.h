#pragma once

#include "platform/sql/sqltypes.h"

#include <QString>
#include <QStringView>

namespace kiv {

// The quoting functions for the rare statements that must carry a name or a value as text. They
// are security boundaries: whatever the input, the result is one identifier or one literal.
// U+0000 is refused (EDatabaseError): neither server can hold it and a client library would cut
// the text there; so is a lone UTF-16 surrogate, which would reach the server as another
// character.

// "name" with every " doubled (PostgreSQL).
QString pgQuoteIdentifier(QStringView name);
// [name] with every ] doubled (SQL Server).
QString tdsQuoteIdentifier(QStringView name);

// A T-SQL literal for a value that cannot travel as a parameter: NULL; N'text' with every '
// doubled; integers in decimal; floats with "." and 17 significant digits (NaN and infinities
// refused); money exact; Booleans 1 and 0; date-times 'yyyy-mm-ddThh:nn:ss.zzz', dates
// 'yyyymmdd', times 'hh:nn:ss.zzz' (forms that do not depend on the session's date format or
// language); bytes 0x and hexadecimal digits.
QString tdsLiteral(const SqlParam &param);

} // namespace kiv
