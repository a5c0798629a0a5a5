/*
 * Reads and writes a text field, converting other types by way of the text. The typed setters end
 * in SetAsString, the one place here that writes the row, and the number and date getters parse
 * what GetAsString gives. A Null reads as empty, zero or false, except in GetAsVariant, which
 * keeps it Null.
 */
#include "platform/db/tstringfield.h"

#include "platform/core/datetimetext.h"
#include "platform/core/floattext.h"
#include "platform/core/numbertext.h"

namespace kiv {

void TStringField::describe(ClassBuilder<TStringField> &c)
{
    c.prop(QStringLiteral("Size"), &TStringField::Size, &TStringField::SetSize).defaultValue(20);
}

TStringField::TStringField(TComponent *owner)
    : TField(owner)
{
    SetDataType(ftString);
    // The same 20 as the default given in describe; the two have to change together. Derived
    // constructors run later and may set another size.
    SetSize(20);
}

namespace {

// Inline in the string field's own read, which a walk or a calculation takes for every cell.
[[gnu::always_inline]] inline QString keptText(const TStoredText &text, QString &kept)
{
    // Longer texts are made fresh, so that a field holds no large buffer.
    constexpr qsizetype kKeptLength = 1024;
    if (text.size() > kKeptLength)
        return text.toString();
    text.assignTo(kept);
    return kept;
}

} // namespace

QString TStringField::keptString(const TStoredText &text, QString &kept)
{
    return keptText(text, kept);
}

QString TStringField::GetAsString() const
{
    TRowView view;
    return nonNullView(view) ? keptText(rawText(view), m_text) : QString();
}

void TStringField::SetAsString(const QString &value)
{
    writeValue([&](TRowWriter &writer, int column) { writer.setText(column, value); });
}

std::int32_t TStringField::GetAsInteger() const
{
    // Null is tested first because GetAsString turns it into an empty string, which is no number.
    // A stored empty text is not Null and does reach StrToInt.
    return IsNull() ? 0 : StrToInt(GetAsString());
}

void TStringField::SetAsInteger(std::int32_t value)
{
    SetAsString(IntToStr(value));
}

std::int64_t TStringField::GetAsLargeInt() const
{
    return IsNull() ? 0 : StrToInt64(GetAsString());
}

void TStringField::SetAsLargeInt(std::int64_t value)
{
    SetAsString(IntToStr(value));
}

double TStringField::GetAsFloat() const
{
    return IsNull() ? 0 : StrToFloat(GetAsString());
}

void TStringField::SetAsFloat(double value)
{
    SetAsString(FloatToStr(value));
}

bool TStringField::GetAsBoolean() const
{
    TRowView view;
    if (!nonNullView(view))
        return false;
    // Judged on the stored text, without making a QString. "Yes" and "true" read as true, "1" as
    // false; the test for an empty text keeps at(0) in range.
    const TStoredText text = rawText(view);
    if (text.isEmpty())
        return false;
    const char16_t first = text.at(0);
    return first == u'T' || first == u't' || first == u'Y' || first == u'y';
}

void TStringField::SetAsBoolean(bool value)
{
    SetAsString(value ? QStringLiteral("T") : QStringLiteral("F"));
}

TDateTime TStringField::GetAsDateTime() const
{
    return IsNull() ? 0 : StrToDateTime(GetAsString());
}

void TStringField::SetAsDateTime(TDateTime value)
{
    SetAsString(DateTimeToStr(value));
}

Variant TStringField::GetAsVariant() const
{
    TRowView view;
    // Made fresh and not in m_text. Unlike GetAsString, this tells Null from an empty text.
    return nonNullView(view) ? Variant(rawText(view).toString()) : Null();
}

void TStringField::SetVarValue(const Variant &value)
{
    SetAsString(value.toString());
}

void TStringField::GetText(QString &text, bool) const
{
    // Display and edit text are the same, so the flag is not used.
    text = GetAsString();
}

} // namespace kiv
