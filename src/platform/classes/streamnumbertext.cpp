/*
 * Turns floats, currency amounts and 10-byte extendeds into the number text of component streams.
 * Doubles and singles take the shortest digits from std::to_chars, which readerForm then adapts;
 * currency text is built from integers alone, and an extended is sent down one of these two paths.
 */
#include "platform/classes/streamnumbertext.h"

#include <charconv>
#include <cmath>

namespace kiv {

namespace {

// "1e+300" -> "1E300", "1e-05" -> "1E-5", "5" -> "5.0".
QString readerForm(std::string_view shortest)
{
    const size_t e = shortest.find('e');
    if (e == std::string_view::npos) {
        QString text = QString::fromLatin1(shortest.data(), qsizetype(shortest.size()));
        if (!text.contains(u'.'))
            text += QStringLiteral(".0");
        return text;
    }
    std::string_view exponent = shortest.substr(e + 1);
    const bool negative = exponent.front() == '-';
    exponent.remove_prefix(exponent.front() == '-' || exponent.front() == '+' ? 1 : 0);
    // One digit always stays, so the exponent cannot become empty.
    while (exponent.size() > 1 && exponent.front() == '0')
        exponent.remove_prefix(1);
    return QString::fromLatin1(shortest.data(), qsizetype(e))
        + (negative ? QStringLiteral("E-") : QStringLiteral("E"))
        + QString::fromLatin1(exponent.data(), qsizetype(exponent.size()));
}

template<class T> QString shortestText(T value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return readerForm(std::string_view(buffer, size_t(result.ptr - buffer)));
}

} // namespace

QString doubleStreamText(double value)
{
    return shortestText(value);
}

QString singleStreamText(float value)
{
    const QString shortest = shortestText(value);
    // Reading through a double rounds twice and can land on a neighbouring single; the digits of
    // the widened value avoid that.
    if (float(shortest.toDouble()) == value)
        return shortest;
    return shortestText(double(value));
}

QString currencyStreamText(std::int64_t raw)
{
    const bool negative = raw < 0;
    // Negating as unsigned also works for the smallest int64. For raw -50000, units is 50000, the
    // fraction "0000" shrinks to "0" and the text is "-5.0".
    const std::uint64_t units = negative ? 0 - std::uint64_t(raw) : std::uint64_t(raw);
    QString fraction = QString::number(units % 10000).rightJustified(4, u'0');
    while (fraction.size() > 1 && fraction.endsWith(u'0'))
        fraction.chop(1);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(units / 10000) + u'.'
        + fraction;
}

QString extendedStreamText(const ExtendedBytes &bytes)
{
    const double value = extendedToDouble(bytes);
    // Equal bytes after the round trip prove that the double lost nothing. An extended nearest to
    // 0.1 fails here but passes the currency test below, giving "0.1".
    if (doubleToExtended(value) == bytes)
        return doubleStreamText(value);
    std::int64_t raw = 0;
    if (extendedToCurrency(bytes, raw) && currencyToExtended(raw) == bytes)
        return currencyStreamText(raw);
    return doubleStreamText(value);
}

} // namespace kiv
