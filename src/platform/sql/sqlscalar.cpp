/*
 * Reduces a parameter value to a scalar of one settled kind and writes such a scalar in its text
 * form. fromParam picks the kind in two stages, by the category of the declared type and, where
 * that settles nothing, by the class of the value itself; canonicalText later reads back the one
 * field which that kind filled. Text passes checkSqlText before it is stored, so canonicalText
 * converts it without checking again.
 */
#include "platform/sql/sqlscalar.h"

#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/core/fieldtypetraits.h"
#include "platform/core/strutils.h"
#include "platform/core/valueclass.h"
#include "platform/sql/sqlmessages.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kiv {
namespace {

[[noreturn]] void refuseKind(const Variant &value)
{
    throw EDatabaseError(
        QString::fromUtf16(sqlmsg::kUnsupportedValue).arg(VarTypeAsText(value.type())));
}

// A byte array goes as it is, text as its UTF-8 bytes after the same check that text parameters
// get; other values are refused rather than converted.
QByteArray bytesOf(const SqlParam &param)
{
    const Variant &value = param.value;
    if (value.type() == (varArray | varByte))
        return VarArrayToBytes(value);
    if (value.isText())
        return checkSqlText(value.textRef(), param.name).toUtf8();
    refuseKind(value);
}

SqlScalar::Kind dateKindOf(TFieldType type)
{
    if (type == ftDate)
        return SqlScalar::Kind::Date;
    return type == ftTime ? SqlScalar::Kind::Time : SqlScalar::Kind::DateTime;
}

} // namespace

const QString &checkSqlText(const QString &text, const QString &parameterName)
{
    // Carries its own leading blank, so that a message reads properly with a name and without one.
    const QString named
        = parameterName.isEmpty() ? QString() : QStringLiteral(" \"") + parameterName + u'"';
    if (text.contains(QChar(0)))
        throw EDatabaseError(QString::fromUtf16(sqlmsg::kZeroCharacter).arg(named));
    const qsizetype lone = loneSurrogateAt(text);
    // Both arguments go in through one arg() call: chained calls would also replace a "%2" that
    // happens to stand in the parameter's name.
    if (lone >= 0)
        throw EDatabaseError(QString::fromUtf16(sqlmsg::kLoneSurrogate)
                                 .arg(named, QString::number(text[lone].unicode(), 16).toUpper()));
    return text;
}

SqlScalar SqlScalar::fromParam(const SqlParam &param)
{
    const Variant &v = param.value;
    SqlScalar s;
    // Comes before the declared type is looked at, so a null stays Null for a parameter of
    // whatever type and no conversion is tried on it.
    if (v.isEmpty() || v.isNull())
        return s;
    auto integer = [&](std::int64_t value) {
        s.m_kind = Kind::Integer;
        s.m_int = value;
        return s;
    };
    auto floating = [&](Kind kind, double value) {
        s.m_kind = kind;
        s.m_float = value;
        return s;
    };
    switch (fieldTypeTraits(param.dataType).category) {
    case TFieldCategory::Integer:
        return integer(v.toInt64());
    case TFieldCategory::Float:
        return floating(Kind::Float, v.toDouble());
    // Money travels as the raw integer in ten-thousandths (12.34 is 123400), not as a double, so
    // its four decimals stay exact.
    case TFieldCategory::Money:
        s.m_kind = Kind::Money;
        s.m_int = v.toCurrency().raw();
        return s;
    case TFieldCategory::Boolean:
        s.m_kind = Kind::Boolean;
        s.m_int = v.toBool() ? 1 : 0;
        return s;
    case TFieldCategory::DateTime:
        return floating(dateKindOf(param.dataType), v.toDateTime());
    case TFieldCategory::Bytes:
        s.m_kind = Kind::Bytes;
        s.m_bytes = bytesOf(param);
        return s;
    // These categories fix no kind. A text value in a Decimal parameter, for instance, stays Text
    // with its digits untouched instead of passing through a double.
    case TFieldCategory::None:
    case TFieldCategory::Decimal:
    case TFieldCategory::Text:
    case TFieldCategory::Variant:
        break; // by the value's own type
    }
    switch (valueClass(v)) {
    case ValueClass::Boolean:
        s.m_kind = Kind::Boolean;
        s.m_int = v.toBool() ? 1 : 0;
        return s;
    case ValueClass::Integer:
        return integer(v.toInt64());
    // The bits are stored in the signed field and unsignedInteger() casts them back:
    // 18446744073709551615 is held as -1. Reading such a value through integer() would give the
    // wrong number.
    case ValueClass::BigUnsigned:
        s.m_kind = Kind::Unsigned;
        s.m_int = std::int64_t(v.toUInt64());
        return s;
    case ValueClass::Float:
        return floating(Kind::Float, v.toDouble());
    case ValueClass::Money:
        s.m_kind = Kind::Money;
        s.m_int = v.toCurrency().raw();
        return s;
    // No declared type says date or time here, so both parts are kept, even at midnight.
    case ValueClass::Date:
        return floating(Kind::DateTime, v.toDateTime());
    case ValueClass::Text:
        s.m_kind = Kind::Text;
        s.m_text = checkSqlText(v.textRef(), param.name);
        return s;
    case ValueClass::Other:
        if (v.type() == (varArray | varByte)) {
            s.m_kind = Kind::Bytes;
            s.m_bytes = VarArrayToBytes(v);
            return s;
        }
        break;
    case ValueClass::Empty:
    case ValueClass::Null:
        break; // answered above
    }
    refuseKind(v);
}

// m_int serves Boolean, Integer, Unsigned and Money, so the kind must choose the accessor. An
// empty text yields no bytes either, just like Null; a caller that has to tell them apart asks
// isNull().
QByteArray SqlScalar::canonicalText() const
{
    switch (m_kind) {
    case Kind::Null:
        return {};
    case Kind::Boolean:
        return boolean() ? QByteArrayLiteral("t") : QByteArrayLiteral("f");
    case Kind::Integer:
        return QByteArray::number(qlonglong(m_int));
    case Kind::Unsigned:
        return QByteArray::number(qulonglong(unsignedInteger()));
    case Kind::Float:
        return sqlFloatText(m_float);
    case Kind::Money:
        return sqlCurrencyText(money());
    case Kind::Date:
        return DateToISO(m_float).toLatin1();
    case Kind::Time:
        return TimeToISO(m_float).toLatin1();
    case Kind::DateTime:
        return DateTimeToISO(m_float).toLatin1();
    case Kind::Text:
        return m_text.toUtf8();
    case Kind::Bytes:
        return m_bytes;
    }
    return {};
}

QByteArray sqlFloatText(double value)
{
    // Handled before to_chars, which spells these values "nan" and "inf".
    if (std::isnan(value))
        return QByteArrayLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    // to_chars ignores the locale, so the point stays a point, and 17 digits bring back the same
    // double: 0.1 becomes "0.10000000000000001". The longest result has 24 characters, which fit
    // the buffer. No terminator is written, hence the explicit length below.
    char buffer[40];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return QByteArray(buffer, result.ptr - buffer);
}

QByteArray sqlCurrencyText(Currency value)
{
    const std::int64_t raw = value.raw();
    // The magnitude as unsigned, so that the most negative value does not overflow.
    const std::uint64_t magnitude = raw < 0 ? 0 - std::uint64_t(raw) : std::uint64_t(raw);
    // The sign comes from the raw value because the whole part can be zero: -5000 gives "-0.5000".
    // The fraction is padded on the left, so 500 gives "0.0500" and not "0.500".
    QByteArray text = raw < 0 ? QByteArrayLiteral("-") : QByteArray();
    text += QByteArray::number(qulonglong(magnitude / 10000));
    text += '.';
    text += QByteArray::number(qulonglong(magnitude % 10000)).rightJustified(4, '0');
    return text;
}

} // namespace kiv
