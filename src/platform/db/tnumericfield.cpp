/*
 * Holds what the number fields share: the two text patterns, the check on typed decimals, and the
 * way integer fields take text and Variants. The integer helpers convert their input and then call
 * SetAsLargeInt, which the field classes override, so the limits and the storage stay with each
 * class. Pattern setters announce a change only when the pattern really differs.
 */
#include "platform/db/tnumericfield.h"

#include "platform/core/floattext.h"
#include "platform/core/formatsettings.h"
#include "platform/core/numbertext.h"
#include "platform/db/dbmessages.h"
#include "platform/db/tdataset.h"

namespace kiv {

void TNumericField::describe(ClassBuilder<TNumericField> &c)
{
    // Restates the default to agree with the constructor, which right-aligns the field.
    c.inheritedProp(QStringLiteral("Alignment")).defaultValue(taRightJustify);
    c.prop(QStringLiteral("DisplayFormat"), &TNumericField::DisplayFormat,
        &TNumericField::SetDisplayFormat);
    c.prop(QStringLiteral("EditFormat"), &TNumericField::EditFormat, &TNumericField::SetEditFormat);
}

TNumericField::TNumericField(TComponent *owner)
    : TField(owner)
{
    SetAlignment(taRightJustify);
}

void TNumericField::SetDisplayFormat(const QString &format)
{
    if (format != m_displayFormat) {
        m_displayFormat = format;
        PropertyChanged(false);
    }
}

void TNumericField::SetEditFormat(const QString &format)
{
    if (format != m_editFormat) {
        m_editFormat = format;
        PropertyChanged(false);
    }
}

void TNumericField::checkDecimals(const QString &text, int scale) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.contains(u'e', Qt::CaseInsensitive))
        return;
    // Looks for the settings' separator, so callers must pass the text as typed, before the
    // separator is turned into a point.
    const qsizetype separator = trimmed.indexOf(formatSettings().DecimalSeparator);
    if (separator < 0)
        return;
    qsizetype end = trimmed.size();
    // Trailing zeros do not count. With scale 2, "1.2500" ends after the 5 and passes with two
    // decimals, while "1.255" has three and is refused; "1.000" stops at the separator with none.
    while (end > separator + 1 && trimmed.at(end - 1) == u'0')
        --end;
    if (end - separator - 1 > scale)
        DatabaseError(
            DbMessage::FieldDecimals, {text, FieldTitle(this), QString::number(scale)}, DataSet());
}

bool TNumericField::IsValidChar(QChar c) const
{
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-';
}

QString TNumericField::integerText(std::int64_t value, bool displayText) const
{
    const QString &format = formatFor(displayText);
    // A pattern works on a double, so whole numbers past 2^53 may show rounded digits; the plain
    // form is exact.
    return format.isEmpty() ? IntToStr(value) : FormatFloat(format, double(value));
}

void TNumericField::assignIntegerText(const QString &value)
{
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        Clear();
        return;
    }
    std::int64_t number = 0;
    // The error is given the text as entered, not the trimmed copy.
    if (!TryStrToInt64(text, number))
        valueError(value);
    SetAsLargeInt(number);
}

void TNumericField::assignIntegerVariant(const Variant &value)
{
    // Text is parsed here so that blank text clears the field; other types rely on the Variant's
    // own conversion.
    if (value.isText())
        assignIntegerText(value.textRef());
    else
        SetAsLargeInt(value.toInt64());
}

} // namespace kiv
