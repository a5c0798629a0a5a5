/*
 * Builds SQL text from names and parameter values. Identifiers and text literals go through one
 * helper, which checks the text and then doubles the closing delimiter so that none inside can end
 * the token early. For a literal, the parameter first becomes a SqlScalar, whose kind picks the
 * form; numbers, dates and bytes bypass that helper.
 */
#include "platform/sql/sqlquote.h"

#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/core/formatsettings.h"
#include "platform/sql/sqlmessages.h"
#include "platform/sql/sqlscalar.h"

#include <cmath>

namespace kiv {
namespace {

QString enclosed(const QString &text, QChar open, QChar close)
{
    checkSqlText(text);
    QString result;
    result.reserve(text.size() + 2);
    result += open;
    for (QChar c : text) {
        result += c;
        // Only the closing character needs doubling: in brackets, a[b]c becomes [a[b]]c].
        if (c == close)
            result += c;
    }
    result += close;
    return result;
}

// A negative number goes in parentheses: after a "-" in the statement, "-5" would open a comment.
QString number(const QByteArray &text)
{
    const QString digits = QString::fromLatin1(text);
    return text.startsWith('-') ? u'(' + digits + u')' : digits;
}

QString finiteFloat(double value)
{
    // Checked before formatting, since T-SQL has no literal for NaN or infinity.
    if (!std::isfinite(value))
        throw EDatabaseError(
            QString::fromUtf16(sqlmsg::kNotFinite).arg(QString::fromLatin1(sqlFloatText(value))));
    return number(sqlFloatText(value));
}

QString quotedDate(const QString &pattern, TDateTime value)
{
    // Passed explicitly, so the text does not follow format settings held elsewhere.
    static const TFormatSettings kFixed;
    return u'\'' + FormatDateTime(pattern, value, kFixed) + u'\'';
}

} // namespace

QString pgQuoteIdentifier(QStringView name)
{
    return enclosed(name.toString(), u'"', u'"');
}

QString tdsQuoteIdentifier(QStringView name)
{
    return enclosed(name.toString(), u'[', u']');
}

QString tdsLiteral(const SqlParam &param)
{
    const SqlScalar value = SqlScalar::fromParam(param);
    switch (value.kind()) {
    case SqlScalar::Kind::Null:
        return QStringLiteral("NULL");
    case SqlScalar::Kind::Boolean:
        return value.boolean() ? QStringLiteral("1") : QStringLiteral("0");
    case SqlScalar::Kind::Integer:
    case SqlScalar::Kind::Unsigned:
    case SqlScalar::Kind::Money:
        // Money stays text here, never passing through a double; -5 comes out as (-5).
        return number(value.canonicalText());
    case SqlScalar::Kind::Float:
        return finiteFloat(value.number());
    case SqlScalar::Kind::Date:
        return quotedDate(QStringLiteral("yyyymmdd"), value.dateTime());
    case SqlScalar::Kind::Time:
        return quotedDate(QStringLiteral("hh:nn:ss.zzz"), value.dateTime());
    case SqlScalar::Kind::DateTime:
        return u'\'' + DateTimeToISO8601(value.dateTime()) + u'\'';
    case SqlScalar::Kind::Text:
        // Without the N prefix the server would convert the text to a code page and could lose
        // characters. O'Brien gives N'O''Brien'.
        return u'N' + enclosed(value.text(), u'\'', u'\'');
    case SqlScalar::Kind::Bytes:
        // Empty bytes give 0x, a valid empty binary literal.
        return QStringLiteral("0x") + QString::fromLatin1(value.bytes().toHex().toUpper());
    }
    return {};
}

} // namespace kiv
