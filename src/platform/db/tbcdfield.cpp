/*
 * Reads and writes a field of exact decimals, with Currency as the one form in between. The
 * getters and GetText convert what GetAsCurrency takes from the row as a raw 64-bit integer; the
 * setters end in SetAsCurrency, except that blank text clears the field. The type is written
 * kiv::Currency because inside the class plain Currency names the property getter.
 */
#include "platform/db/tbcdfield.h"

#include "platform/core/floattext.h"
#include "platform/core/formatsettings.h"

namespace kiv {

void TBCDField::describe(ClassBuilder<TBCDField> &c)
{
    c.prop(QStringLiteral("Currency"), &TBCDField::Currency, &TBCDField::SetCurrency)
        .defaultValue(false);
    c.prop(QStringLiteral("Precision"), &TBCDField::Precision, &TBCDField::SetPrecision)
        .defaultValue(0);
    c.prop(QStringLiteral("Size"), &TBCDField::Size, &TBCDField::SetSize).defaultValue(4);
}

TBCDField::TBCDField(TComponent *owner)
    : TNumericField(owner)
{
    SetDataType(ftBCD);
    // Must equal the default of Size in describe, or a new field would differ from its declared
    // default.
    SetSize(4);
}

void TBCDField::SetCurrency(bool currency)
{
    if (currency != m_currency) {
        m_currency = currency;
        PropertyChanged(false);
    }
}

// Null gives a default Currency, so the callers that must tell Null from a value test IsNull
// first.
kiv::Currency TBCDField::GetAsCurrency() const
{
    TRowView view;
    return nonNullView(view) ? kiv::Currency::fromRaw(rawValue<std::int64_t>(view))
                             : kiv::Currency();
}

void TBCDField::SetAsCurrency(kiv::Currency value)
{
    writeValue([&](TRowWriter &writer, int column) { writer.setCurrency(column, value); });
}

QString TBCDField::GetAsString() const
{
    return IsNull() ? QString() : CurrToStr(GetAsCurrency());
}

void TBCDField::SetAsString(const QString &value)
{
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        Clear();
        return;
    }
    kiv::Currency money;
    if (!TryStrToCurr(text, money))
        valueError(value);
    // With Precision left at 0 the number of decimals is not checked here.
    if (m_precision > 0)
        checkDecimals(value, Size());
    SetAsCurrency(money);
}

std::int32_t TBCDField::GetAsInteger() const
{
    return std::int32_t(GetAsCurrency().toInt64());
}

void TBCDField::SetAsInteger(std::int32_t value)
{
    SetAsCurrency(kiv::Currency::fromInt64(value));
}

std::int64_t TBCDField::GetAsLargeInt() const
{
    return GetAsCurrency().toInt64();
}

void TBCDField::SetAsLargeInt(std::int64_t value)
{
    SetAsCurrency(kiv::Currency::fromInt64(value));
}

double TBCDField::GetAsFloat() const
{
    return GetAsCurrency().toDouble();
}

void TBCDField::SetAsFloat(double value)
{
    SetAsCurrency(kiv::Currency::fromDouble(value));
}

Variant TBCDField::GetAsVariant() const
{
    return IsNull() ? Null() : Variant(GetAsCurrency());
}

void TBCDField::SetVarValue(const Variant &value)
{
    // Text takes the SetAsString path, so blank text clears the field and the decimals are
    // checked; other values skip both.
    if (value.isText())
        SetAsString(value.textRef());
    else
        SetAsCurrency(value.toCurrency());
}

void TBCDField::GetText(QString &text, bool displayText) const
{
    if (IsNull()) {
        text.clear();
        return;
    }
    const kiv::Currency value = GetAsCurrency();
    const QString &format = formatFor(displayText);
    // A format comes before the Currency property, which in turn only chooses between the two
    // default forms.
    if (!format.isEmpty())
        text = FormatCurr(format, value);
    else if (m_currency)
        text = FloatToStrF(value.toDouble(), displayText ? ffCurrency : ffFixed, 18,
            formatSettings().CurrencyDecimals);
    else
        text = CurrToStr(value);
}

bool TBCDField::IsValidChar(QChar c) const
{
    return TNumericField::IsValidChar(c) || c == formatSettings().DecimalSeparator;
}

} // namespace kiv
