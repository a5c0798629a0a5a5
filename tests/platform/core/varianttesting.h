#pragma once

#include "platform/core/formatsettings.h"
#include "platform/core/variant.h"

#include <functional>
#include <ostream>

// Failed expectations show texts as text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace kiv {

// How a failed expectation shows a Variant: its type code and its text with "." decimals.
inline void PrintTo(const Variant &v, std::ostream *os)
{
    *os << "Variant(" << VarTypeAsText(v.type()).toStdString();
    if (!v.isArray() && !v.isMethod() && !v.isInterface() && v.type() != varError) {
        TFormatSettings point;
        point.DecimalSeparator = u'.';
        *os << ": " << v.toString(point).toStdString();
    }
    *os << ")";
}

inline void PrintTo(const Currency &c, std::ostream *os)
{
    *os << "Currency(raw " << c.raw() << ")";
}

inline Variant money(std::int64_t raw)
{
    return Variant(Currency::fromRaw(raw));
}

inline Variant date(double value)
{
    return Variant::fromDateTime(value);
}

// Texts with "~" where the no-break space (the default thousand separator) stands.
inline QString nb(QString text)
{
    return text.replace(u'~', QChar(0x00A0));
}

// The message of the exception of class E that the call raises; a marker text when it raises
// nothing.
template<typename E, typename Call> QString messageOf(Call &&call)
{
    try {
        std::invoke(std::forward<Call>(call));
    } catch (const E &e) {
        return e.message();
    }
    return QStringLiteral("<no exception>");
}

// Same type code and the same value, without any conversion between kinds.
inline bool identical(const Variant &a, const Variant &b)
{
    if (a.type() != b.type() || a.isArray() != b.isArray() || a.isObject() != b.isObject())
        return false;
    switch (a.type()) {
    case varEmpty:
    case varNull:
        return true;
    case varSingle:
    case varDouble:
    case varDate:
        return a.toDouble() == b.toDouble();
    case varCurrency:
        return a.toCurrency() == b.toCurrency();
    default:
        break;
    }
    if (a.isArray() || a.isMethod() || a.isInterface() || a.type() == varError)
        return false;
    return a.toString() == b.toString();
}

} // namespace kiv
