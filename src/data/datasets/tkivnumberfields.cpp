/*
 * Lets integer, large integer and float fields pass as Booleans and gives the float field its own
 * text in both directions. A null reads as false or as an empty text before the value is touched.
 * SetAsString recognises the special texts; any other input goes to the inherited conversion.
 */
#include "data/datasets/tkivnumberfields.h"

#include "platform/core/floattext.h"
#include "platform/core/formatsettings.h"

#include <cmath>
#include <limits>

namespace kiv {

bool TKIVIntegerField::GetAsBoolean() const
{
    return !IsNull() && GetAsInteger() != 0;
}

void TKIVIntegerField::SetAsBoolean(bool value)
{
    SetAsInteger(value ? 1 : 0);
}

bool TKIVLargeIntField::GetAsBoolean() const
{
    return !IsNull() && GetAsLargeInt() != 0;
}

void TKIVLargeIntField::SetAsBoolean(bool value)
{
    SetAsLargeInt(value ? 1 : 0);
}

bool TKIVFloatField::GetAsBoolean() const
{
    if (IsNull())
        return false;
    const double value = GetAsFloat();
    // A NaN compares unequal to 0 as well, so the first test only spells out the rule; 0 and -0
    // read as false.
    return std::isnan(value) || std::fabs(value) != 0;
}

void TKIVFloatField::SetAsBoolean(bool value)
{
    SetAsFloat(value ? 1 : 0);
}

void TKIVFloatField::SetAsString(const QString &value)
{
    // The trimmed copy serves the comparisons only; the inherited call gets the text as it came.
    const QString text = value.trimmed();
    if (text.compare(QStringLiteral("NaN"), Qt::CaseInsensitive) == 0)
        SetAsFloat(std::numeric_limits<double>::quiet_NaN());
    else if (text.compare(QStringLiteral("INF"), Qt::CaseInsensitive) == 0)
        SetAsFloat(std::numeric_limits<double>::infinity());
    else if (text.compare(QStringLiteral("-INF"), Qt::CaseInsensitive) == 0)
        SetAsFloat(-std::numeric_limits<double>::infinity());
    else
        TFloatField::SetAsString(value);
}

void TKIVFloatField::GetText(QString &text, bool displayText) const
{
    if (IsNull()) {
        text.clear();
        return;
    }
    const QString &format
        = !displayText && !EditFormat().isEmpty() ? EditFormat() : DisplayFormat();
    // A format wins over the currency setting. Without one, a currency field with two decimals
    // gives 1234.5 for editing with two decimals and no currency sign.
    const double value = GetAsFloat();
    if (!format.isEmpty())
        text = FormatFloat(format, value);
    else if (Currency())
        text = FloatToStrF(value, displayText ? ffCurrency : ffFixed, Precision(),
            formatSettings().CurrencyDecimals);
    else
        text = FloatToStrF(value, ffGeneral, Precision(), 8);
}

} // namespace kiv
