/*
 * Builds text from a pattern with "%" specifiers and a list of typed arguments. Format creates a
 * Formatter for one call; run copies the literal text and hands each specifier to writeSpec, which
 * reads index, alignment, width, precision and type in that order, converts the next argument and
 * pads it. The position in the pattern and the number of the next argument are shared by these
 * steps, so the order in which they read decides which argument each gets. A malformed specifier,
 * a missing argument or one of the wrong kind raises EConvertError naming the pattern.
 */
#include "platform/core/format.h"

#include "platform/core/decimaldigits.h"
#include "platform/core/exceptions.h"
#include "platform/core/floattext.h"
#include "platform/core/formatsettings.h"
#include "platform/core/numbertext.h"
#include "platform/core/valuemessages.h"

#include <limits>

namespace kiv {

namespace {

// Marks a specifier without "."; each conversion then uses its own default. A "." without digits
// is different and means 0.
constexpr int kDefaultPrecision = -1;

class Formatter
{
public:
    Formatter(
        const QString &pattern, std::span<const ConstArg> args, const TFormatSettings &settings)
        : m_pattern(pattern)
        , m_args(args)
        , m_settings(settings)
    { }

    QString run();

private:
    [[noreturn]] void fail() const
    {
        throw EConvertError(valueMessage(ValueMessage::InvalidFormat).arg(m_pattern));
    }
    bool atEnd() const { return m_pos >= m_pattern.size(); }
    // Gives a null character at the end, so the scanning code can test it without checking the
    // bounds; it matches no specifier character.
    QChar peek() const { return atEnd() ? QChar() : m_pattern[m_pos]; }
    // A number, "*" (the next argument) or nothing (-1).
    int readCount();
    const ConstArg &nextArg();
    void writeSpec();
    QString convert(QChar type, int precision, const ConstArg &arg) const;
    QString integerText(QChar type, int precision, const ConstArg &arg) const;
    QString floatText(QChar type, int precision, const ConstArg &arg) const;

    // The pattern, the arguments and the settings are referred to, not copied, so they must
    // outlive the object; Format creates and runs it in one expression.
    const QString &m_pattern;
    std::span<const ConstArg> m_args;
    const TFormatSettings &m_settings;
    qsizetype m_pos = 0;
    // Index of the argument the next specifier or "*" takes; an explicit index such as "1:" moves
    // it, and counting goes on from there.
    std::size_t m_next = 0;
    QString m_out;
};

QString Formatter::run()
{
    while (!atEnd()) {
        const qsizetype percent = m_pattern.indexOf(u'%', m_pos);
        if (percent < 0) {
            m_out += QStringView(m_pattern).mid(m_pos);
            break;
        }
        m_out += QStringView(m_pattern).mid(m_pos, percent - m_pos);
        m_pos = percent + 1;
        if (peek() == u'%') {
            m_out += u'%';
            ++m_pos;
        } else {
            // A lone "%" at the end also comes here and fails, as no type follows.
            writeSpec();
        }
    }
    return m_out;
}

int Formatter::readCount()
{
    if (peek() == u'*') {
        ++m_pos;
        const ConstArg &arg = nextArg();
        if (!arg.isInteger() && arg.kind() != vtVariant)
            fail();
        // A "*" takes its argument before the value it belongs to: "%*.*f" expects width,
        // precision, number. A negative count is refused, not read as left alignment.
        const std::int64_t value = arg.value().toInt64();
        if (value < 0 || value > 100000)
            fail();
        return int(value);
    }
    int value = -1;
    while (peek().unicode() >= u'0' && peek().unicode() <= u'9') {
        // The -1 for "no digits" counts as 0 at the first digit. Checking the limit after every
        // digit keeps the value far below the range of int, however long the number is.
        value = std::max(value, 0) * 10 + (peek().unicode() - u'0');
        if (value > 100000)
            fail();
        ++m_pos;
    }
    return value;
}

const ConstArg &Formatter::nextArg()
{
    if (m_next >= m_args.size())
        fail();
    return m_args[m_next++];
}

void Formatter::writeSpec()
{
    // This first number may be an argument index or the width; only a following ":" tells. In
    // "%1:8d" it is 1 and the width is read again; in "%8d" it is the width already.
    int width = readCount();
    if (peek() == u':') {
        ++m_pos;
        // Later specifiers continue after this one: "%1:s %s" takes arguments 1 and 2. A ":"
        // without a number means argument 0.
        m_next = std::size_t(std::max(width, 0));
        width = -1;
    }
    bool left = false;
    if (width < 0 && peek() == u'-') {
        left = true;
        ++m_pos;
    }
    if (width < 0)
        width = readCount();
    int precision = kDefaultPrecision;
    if (peek() == u'.') {
        ++m_pos;
        precision = std::max(readCount(), 0);
    }
    if (atEnd())
        fail();
    const QChar type = QChar(peek().toLower());
    ++m_pos;
    // Taken only now, after any "*" has used up its own arguments.
    const ConstArg &arg = nextArg();
    QString text;
    // A variant that cannot be converted is reported like any other mismatch, with the pattern in
    // the message.
    try {
        text = convert(type, precision, arg);
    } catch (const EVariantError &) {
        fail();
    }
    // Width is a minimum: longer text is kept whole, and a missing width (-1) never pads.
    if (text.size() >= width)
        m_out += text;
    else if (left)
        m_out += text + QString(width - text.size(), u' ');
    else
        m_out += QString(width - text.size(), u' ') + text;
}

QString Formatter::convert(QChar type, int precision, const ConstArg &arg) const
{
    switch (type.unicode()) {
    case u'd':
    case u'u':
    case u'x':
        return integerText(type, precision, arg);
    case u'e':
    case u'f':
    case u'g':
    case u'n':
    case u'm':
        return floatText(type, precision, arg);
    case u's': {
        if (!arg.isText() && arg.kind() != vtVariant)
            fail();
        const QString text = arg.value().toString(m_settings);
        // For text the precision is the greatest number of characters; "%.3s" cuts "abcdef" to
        // "abc".
        return precision >= 0 ? text.left(precision) : text;
    }
    case u'p':
        if (arg.kind() != vtPointer && arg.kind() != vtObject && arg.kind() != vtClass)
            fail();
        return IntToHex(std::uint64_t(reinterpret_cast<std::uintptr_t>(arg.pointer())), 16);
    default:
        fail();
    }
}

QString Formatter::integerText(QChar type, int precision, const ConstArg &arg) const
{
    if (!arg.isInteger() && arg.kind() != vtVariant)
        fail();
    const Variant &value = arg.value();
    // Decides whether "%u" and "%x" show a negative number in 32 or 64 bits: -1 as vtInteger gives
    // 4294967295 with "%u", while a varInt64 gives 18446744073709551615. The type tests stand
    // first so that a varQWord is not passed through toInt64.
    const bool wide = arg.kind() != vtInteger
        && (value.type() == varInt64 || value.type() == varQWord
            || value.toInt64() < std::numeric_limits<std::int32_t>::min()
            || value.toInt64() > std::numeric_limits<std::int32_t>::max());
    QString digits;
    bool negative = false;
    if (type == u'd') {
        if (value.type() == varQWord) {
            digits = QString::number(value.toUInt64());
        } else {
            const std::int64_t n = value.toInt64();
            negative = n < 0;
            // The sign is cut from the text rather than the number negated, since the lowest
            // 64-bit value has no positive counterpart.
            digits = QString::number(n).remove(u'-');
        }
    } else {
        const std::uint64_t bits = value.type() == varQWord ? value.toUInt64()
            : wide                                          ? std::uint64_t(value.toInt64())
                   : std::uint64_t(std::uint32_t(value.toInt64()));
        digits = type == u'x' ? IntToHex(bits, 0) : QString::number(bits);
    }
    // Precision is the least number of digits, and the sign goes before the zeros: -5 with "%.3d"
    // gives "-005".
    if (digits.size() < precision)
        digits.prepend(QString(precision - digits.size(), u'0'));
    return negative ? u'-' + digits : digits;
}

// Integer and text arguments are refused unless they come in a variant; "%f" does not convert a
// plain integer.
QString Formatter::floatText(QChar type, int precision, const ConstArg &arg) const
{
    detail::DecimalDigits number;
    if (arg.kind() == vtCurrency || (arg.kind() == vtVariant && arg.value().type() == varCurrency))
        number = detail::decimalDigits(arg.value().toCurrency().raw(), 4);
    else if (arg.kind() == vtExtended || arg.kind() == vtVariant)
        number = detail::decimalDigits(arg.value().toDouble(m_settings), 15);
    else
        fail();
    switch (type.unicode()) {
    case u'e':
        // Here precision counts significant digits, not decimals: 1234.5 with "%.3e" gives
        // 1.23E+003.
        return detail::formatDigits(number, ffExponent,
            precision == kDefaultPrecision ? 15 : std::clamp(precision, 1, 15), 3, m_settings);
    case u'g':
        return detail::formatDigits(number, ffGeneral,
            precision == kDefaultPrecision ? 15 : std::clamp(precision, 1, 15), 0, m_settings);
    case u'm':
        return detail::formatDigits(number, ffCurrency, 19,
            precision == kDefaultPrecision ? m_settings.CurrencyDecimals : precision, m_settings);
    default:
        // 19 is the highest precision formatDigits accepts, so the decimals alone decide the
        // rounding; only numbers with more than 19 integer digits fall back to the exponent form.
        return detail::formatDigits(number, type == u'n' ? ffNumber : ffFixed, 19,
            precision == kDefaultPrecision ? 2 : precision, m_settings);
    }
}

} // namespace

// The span points into the caller's list, which lives until the call is over.
QString Format(const QString &pattern, std::initializer_list<ConstArg> args)
{
    return Format(pattern, std::span<const ConstArg>(args.begin(), args.size()), formatSettings());
}

QString Format(const QString &pattern, std::span<const ConstArg> args)
{
    return Format(pattern, args, formatSettings());
}

QString Format(
    const QString &pattern, std::initializer_list<ConstArg> args, const TFormatSettings &settings)
{
    return Format(pattern, std::span<const ConstArg>(args.begin(), args.size()), settings);
}

QString Format(
    const QString &pattern, std::span<const ConstArg> args, const TFormatSettings &settings)
{
    return Formatter(pattern, args, settings).run();
}

} // namespace kiv
