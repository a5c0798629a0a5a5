/*
 * Reads, writes and formats a number that the row holds either as a double or as a raw 64-bit
 * currency integer; storeKind() decides which on every access. Getters go through nonNullView, and
 * a null value reads as empty text, zero or a Null variant. Setters for text, variants and
 * integers end in SetAsFloat or SetAsCurrency, which check the range before writeValue.
 */
#include "platform/db/tfloatfield.h"

#include "platform/core/floattext.h"
#include "platform/core/formatsettings.h"
#include "platform/core/numbertext.h"
#include "platform/db/dbmessages.h"
#include "platform/db/tdataset.h"

#include <algorithm>

namespace kiv {

void TFloatField::describe(ClassBuilder<TFloatField> &c)
{
    c.prop(QStringLiteral("Currency"), &TFloatField::Currency, &TFloatField::SetCurrency)
        .defaultValue(false);
    c.prop(QStringLiteral("MaxValue"), &TFloatField::MaxValue, &TFloatField::SetMaxValue);
    c.prop(QStringLiteral("MinValue"), &TFloatField::MinValue, &TFloatField::SetMinValue);
    c.prop(QStringLiteral("Precision"), &TFloatField::Precision, &TFloatField::SetPrecision)
        .defaultValue(15);
}

TFloatField::TFloatField(TComponent *owner)
    : TNumericField(owner)
{
    SetDataType(ftFloat);
}

void TFloatField::SetCurrency(bool currency)
{
    if (currency != m_currency) {
        m_currency = currency;
        PropertyChanged(false);
    }
}

void TFloatField::SetPrecision(int precision)
{
    // Clamped before the comparison, so setting 20 on a field already at 15 changes nothing and
    // sends no notification.
    precision = std::clamp(precision, 2, 15);
    if (precision != m_precision) {
        m_precision = precision;
        PropertyChanged(false);
    }
}

void TFloatField::checkRange(double value) const
{
    // Two zeros mean no limits. Once either is set both apply: with MaxValue 100 and MinValue left
    // at 0, -1 is refused.
    if ((m_minValue != 0 || m_maxValue != 0) && (value < m_minValue || value > m_maxValue))
        DatabaseError(DbMessage::FieldRange,
            {FloatToStr(value), FieldTitle(this), FloatToStr(m_minValue), FloatToStr(m_maxValue)},
            DataSet());
}

double TFloatField::storedValue(const TRowView &view) const
{
    // The raw type must match the store: the integer is a scaled amount and becomes a number only
    // through fromRaw.
    if (storeKind() == TStoreKind::Currency)
        return kiv::Currency::fromRaw(rawValue<std::int64_t>(view)).toDouble();
    return rawValue<double>(view);
}

QString TFloatField::GetAsString() const
{
    TRowView view;
    if (!nonNullView(view))
        return {};
    // Money goes to text straight from its raw form, without a detour through double.
    if (storeKind() == TStoreKind::Currency)
        return CurrToStr(kiv::Currency::fromRaw(rawValue<std::int64_t>(view)));
    return FloatToStr(storedValue(view));
}

void TFloatField::SetAsString(const QString &value)
{
    const QString text = value.trimmed();
    // Blank text makes the field null; it does not store 0.
    if (text.isEmpty()) {
        Clear();
        return;
    }
    if (storeKind() == TStoreKind::Currency) {
        kiv::Currency money;
        // The error gets the text as it was entered, not the trimmed copy.
        if (!TryStrToCurr(text, money))
            valueError(value);
        SetAsCurrency(money);
        return;
    }
    double number = 0;
    if (!TryStrToFloat(text, number))
        valueError(value);
    SetAsFloat(number);
}

std::int32_t TFloatField::GetAsInteger() const
{
    return std::int32_t(Round(GetAsFloat()));
}

std::int64_t TFloatField::GetAsLargeInt() const
{
    // Rounds as GetAsInteger does: 2.5 gives 2 and 3.5 gives 4. Null gives 0.
    return Round(GetAsFloat());
}

double TFloatField::GetAsFloat() const
{
    TRowView view;
    return nonNullView(view) ? storedValue(view) : 0.0;
}

void TFloatField::SetAsFloat(double value)
{
    // Checks the double as given, before any conversion to Currency, so a refused value never
    // reaches the row.
    checkRange(value);
    if (storeKind() == TStoreKind::Currency) {
        const kiv::Currency money = kiv::Currency::fromDouble(value);
        writeValue([&](TRowWriter &writer, int column) { writer.setCurrency(column, money); });
        return;
    }
    writeValue([&](TRowWriter &writer, int column) { writer.setDouble(column, value); });
}

kiv::Currency TFloatField::GetAsCurrency() const
{
    TRowView view;
    if (!nonNullView(view))
        return {};
    if (storeKind() == TStoreKind::Currency)
        return kiv::Currency::fromRaw(rawValue<std::int64_t>(view));
    return kiv::Currency::fromDouble(storedValue(view));
}

void TFloatField::SetAsCurrency(kiv::Currency value)
{
    // On a double store SetAsFloat makes the range check, so the one below serves the currency
    // store alone.
    if (storeKind() != TStoreKind::Currency) {
        SetAsFloat(value.toDouble());
        return;
    }
    checkRange(value.toDouble());
    writeValue([&](TRowWriter &writer, int column) { writer.setCurrency(column, value); });
}

Variant TFloatField::GetAsVariant() const
{
    TRowView view;
    // The variant carries a double for both stores; GetAsCurrency is the exact way to read money.
    return nonNullView(view) ? Variant(storedValue(view)) : Null();
}

void TFloatField::SetVarValue(const Variant &value)
{
    // Text is parsed by SetAsString, so a blank string in a variant clears the field too.
    if (value.isText())
        SetAsString(value.textRef());
    else if (storeKind() == TStoreKind::Currency)
        SetAsCurrency(value.toCurrency());
    else
        SetAsFloat(value.toDouble());
}

void TFloatField::GetText(QString &text, bool displayText) const
{
    TRowView view;
    if (!nonNullView(view)) {
        text.clear();
        return;
    }
    // A format, when there is one, wins over both the Currency flag and Precision.
    const QString &format = formatFor(displayText);
    const bool exact = storeKind() == TStoreKind::Currency;
    if (!format.isEmpty()) {
        text = exact ? FormatCurr(format, kiv::Currency::fromRaw(rawValue<std::int64_t>(view)))
                     : FormatFloat(format, storedValue(view));
        return;
    }
    const double value = storedValue(view);
    // The flag shapes text only and is independent of the store. Display uses the currency form,
    // editing the plain fixed form, both with the decimals from the settings.
    if (m_currency) {
        text = FloatToStrF(value, displayText ? ffCurrency : ffFixed, m_precision,
            formatSettings().CurrencyDecimals);
        return;
    }
    // A currency store shows its exact amount and ignores Precision.
    text = exact ? CurrToStr(kiv::Currency::fromRaw(rawValue<std::int64_t>(view)))
                 : FloatToStrF(value, ffGeneral, m_precision, 0);
}

bool TFloatField::IsValidChar(QChar c) const
{
    // Lets exponents such as 1E3 be typed. This judges single characters; whether the whole text
    // is a number is decided in SetAsString.
    return TNumericField::IsValidChar(c) || c == formatSettings().DecimalSeparator || c == u'E'
        || c == u'e';
}

} // namespace kiv
