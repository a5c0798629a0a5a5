#pragma once

#include "platform/core/currency.h"
#include "platform/core/datetime.h"
#include "platform/sql/sqltypes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace kiv {

// A parameter value reduced to what a server can receive. The declared type decides the kind
// where it names one (an integer parameter holding the text "12" sends 12, a date parameter a
// date); ftUnknown and the text types take the kind of the value itself.
class SqlScalar
{
public:
    enum class Kind {
        Null,
        Boolean,
        Integer,
        Unsigned,
        Float,
        Money,
        Date,
        Time,
        DateTime,
        Text,
        Bytes
    };

    // Raises when the value cannot be sent (arrays other than bytes, references) or does not
    // convert to the declared type; a text that checkSqlText refuses is refused.
    static SqlScalar fromParam(const SqlParam &param);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool boolean() const { return m_int != 0; }
    std::int64_t integer() const { return m_int; }
    std::uint64_t unsignedInteger() const { return std::uint64_t(m_int); }
    double number() const { return m_float; }
    Currency money() const { return Currency::fromRaw(m_int); }
    TDateTime dateTime() const { return m_float; }
    const QString &text() const { return m_text; }
    const QByteArray &bytes() const { return m_bytes; }

    // The form the SQL layer reads and writes values in (see SqlValue), as PostgreSQL takes
    // parameters: "t"/"f", decimal numbers with ".", floats with 17 significant digits, money
    // with four decimals, "yyyy-mm-dd", "hh:nn:ss", "yyyy-mm-dd hh:nn:ss.zzz", UTF-8 text, bytes
    // as they are. Null gives an empty array.
    QByteArray canonicalText() const;

private:
    Kind m_kind = Kind::Null;
    std::int64_t m_int = 0;
    double m_float = 0;
    QString m_text;
    QByteArray m_bytes;
};

// The text itself when a server keeps it exactly; raises EDatabaseError naming the parameter
// (when a name is given) for U+0000, which neither server holds, and for a lone UTF-16
// surrogate, which the conversion to UTF-8 would turn silently into another character.
const QString &checkSqlText(const QString &text, const QString &parameterName = {});

// Number texts shared by the parameter and literal forms.
QByteArray sqlFloatText(double value); // 17 significant digits; "NaN", "Infinity", "-Infinity"
QByteArray sqlCurrencyText(Currency value); // "-12.3400"

} // namespace kiv
