/*
 * Keeps a decimal column as text, so that digits a double would drop survive storage. Numbers and
 * typed text are turned into a point-separated text and handed to storeExact, while blank text
 * clears the field. The numeric getters start from exactText, which is empty for Null, and convert
 * from there. The settings' decimal separator matters only where text is shown or typed.
 */
#include "platform/db/tfmtbcdfield.h"

#include "platform/core/currency.h"
#include "platform/core/floattext.h"
#include "platform/core/formatsettings.h"
#include "platform/core/numbertext.h"

namespace kiv {

namespace {

// Built once, on first use. Currency text converted with these settings has a point like the
// stored text, whatever separator the user's settings hold.
const TFormatSettings &pointSettings()
{
    static const TFormatSettings settings = [] {
        TFormatSettings point;
        point.DecimalSeparator = u'.';
        return point;
    }();
    return settings;
}

} // namespace

void TFMTBCDField::describe(ClassBuilder<TFMTBCDField> &c)
{
    c.prop(QStringLiteral("Precision"), &TFMTBCDField::Precision, &TFMTBCDField::SetPrecision)
        .defaultValue(0);
    c.prop(QStringLiteral("Size"), &TFMTBCDField::Size, &TFMTBCDField::SetSize).defaultValue(8);
}

TFMTBCDField::TFMTBCDField(TComponent *owner)
    : TNumericField(owner)
{
    SetDataType(ftFMTBcd);
    SetSize(8);
}

QString TFMTBCDField::exactText() const
{
    TRowView view;
    return nonNullView(view) ? rawText(view).toString() : QString();
}

void TFMTBCDField::storeExact(const QString &text)
{
    writeValue([&](TRowWriter &writer, int column) { writer.setText(column, text); });
}

QString TFMTBCDField::GetAsString() const
{
    QString text = exactText();
    text.replace(u'.', formatSettings().DecimalSeparator);
    return text;
}

void TFMTBCDField::SetAsString(const QString &value)
{
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        Clear();
        return;
    }
    double number = 0;
    const QChar separator = formatSettings().DecimalSeparator;
    // The scan only checks the form; its double is dropped and the text itself is stored, so a
    // number of 25 digits keeps them all.
    if (!detail::scanFloat(text, separator, detail::Blanks::Around, number).ok)
        valueError(value);
    // Takes the text as typed, because checkDecimals looks for the settings' separator. Without a
    // precision the scale is not enforced.
    if (m_precision > 0)
        checkDecimals(value, Size());
    QString exact = text;
    exact.replace(separator, u'.');
    storeExact(exact);
}

std::int32_t TFMTBCDField::GetAsInteger() const
{
    return std::int32_t(Round(GetAsFloat()));
}

void TFMTBCDField::SetAsInteger(std::int32_t value)
{
    storeExact(IntToStr(value));
}

std::int64_t TFMTBCDField::GetAsLargeInt() const
{
    return Round(GetAsFloat());
}

void TFMTBCDField::SetAsLargeInt(std::int64_t value)
{
    storeExact(IntToStr(value));
}

double TFMTBCDField::GetAsFloat() const
{
    const QString text = exactText();
    return text.isEmpty() ? 0.0 : StrToFloatPoint(text);
}

void TFMTBCDField::SetAsFloat(double value)
{
    storeExact(FloatToStrPoint(value));
}

kiv::Currency TFMTBCDField::GetAsCurrency() const
{
    const QString text = exactText();
    // Null is answered here, before an empty text could reach the parser.
    return text.isEmpty() ? kiv::Currency() : StrToCurr(text, pointSettings());
}

void TFMTBCDField::SetAsCurrency(kiv::Currency value)
{
    storeExact(CurrToStr(value, pointSettings()));
}

Variant TFMTBCDField::GetAsVariant() const
{
    return IsNull() ? Null() : Variant(GetAsFloat());
}

void TFMTBCDField::SetVarValue(const Variant &value)
{
    // Text, currency and whole numbers each have a route that avoids a double; other values are
    // stored through one.
    if (value.isText())
        SetAsString(value.textRef());
    else if (value.type() == varCurrency)
        SetAsCurrency(value.toCurrency());
    else if (VarIsOrdinal(value))
        SetAsLargeInt(value.toInt64());
    else
        SetAsFloat(value.toDouble());
}

void TFMTBCDField::GetText(QString &text, bool displayText) const
{
    if (IsNull()) {
        text.clear();
        return;
    }
    const QString &format = formatFor(displayText);
    // A pattern formats the double, while the default form shows the exact digits.
    text = format.isEmpty() ? GetAsString() : FormatFloat(format, GetAsFloat());
}

Variant ParamValueOf(const TField *field)
{
    // A Null wide decimal goes on to Value, so the parameter does not receive an empty text in
    // place of Null.
    if (const auto *wide = dynamic_cast<const TFMTBCDField *>(field); wide && !wide->IsNull())
        return Variant(wide->exactText());
    return field->Value();
}

bool TFMTBCDField::IsValidChar(QChar c) const
{
    return TNumericField::IsValidChar(c) || c == formatSettings().DecimalSeparator;
}

} // namespace kiv
