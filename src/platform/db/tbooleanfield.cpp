/*
 * Keeps a truth value in one byte of the row and translates it to and from a pair of texts.
 * Non-empty text that matches, Variants and integers are written through SetAsBoolean. Reads fetch
 * the byte through a row view, where a null gives false, an empty string or a Null variant.
 */
#include "platform/db/tbooleanfield.h"

#include "platform/core/strutils.h"

namespace kiv {

void TBooleanField::describe(ClassBuilder<TBooleanField> &c)
{
    c.prop(QStringLiteral("DisplayValues"), &TBooleanField::DisplayValues,
        &TBooleanField::SetDisplayValues);
}

TBooleanField::TBooleanField(TComponent *owner)
    : TField(owner)
{
    SetDataType(ftBoolean);
}

void TBooleanField::SetDisplayValues(const QString &values)
{
    m_displayValues = values;
    // "Yes;No" splits at index 3 into "Yes" and "No"; without a semicolon the whole string becomes
    // the true text and the false text is empty.
    const qsizetype separator = values.indexOf(u';');
    m_trueText = separator < 0 ? values : values.left(separator);
    m_falseText = separator < 0 ? QString() : values.mid(separator + 1);
    PropertyChanged(true);
}

int TBooleanField::defaultDisplayWidth() const
{
    return int(std::max(m_trueText.size(), m_falseText.size()));
}

bool TBooleanField::GetAsBoolean() const
{
    TRowView view;
    return nonNullView(view) && (rawValue<std::uint8_t>(view) != 0);
}

void TBooleanField::SetAsBoolean(bool value)
{
    writeValue([&](TRowWriter &writer, int column) { writer.setBool(column, value); });
}

QString TBooleanField::GetAsString() const
{
    TRowView view;
    if (!nonNullView(view))
        return {};
    return (rawValue<std::uint8_t>(view) != 0) ? m_trueText : m_falseText;
}

void TBooleanField::SetAsString(const QString &value)
{
    if (value.isEmpty()) {
        Clear();
        return;
    }
    // Each text is cut to the length of the input, so "f" matches "False". Where both texts begin
    // alike the false one wins, being tested first.
    if (AnsiSameText(value, m_falseText.left(value.size())))
        SetAsBoolean(false);
    else if (AnsiSameText(value, m_trueText.left(value.size())))
        SetAsBoolean(true);
    else
        valueError(value);
}

Variant TBooleanField::GetAsVariant() const
{
    TRowView view;
    return nonNullView(view) ? Variant((rawValue<std::uint8_t>(view) != 0)) : Null();
}

void TBooleanField::SetVarValue(const Variant &value)
{
    if (value.isText())
        SetAsString(value.textRef());
    else
        SetAsBoolean(value.toBool());
}

void TBooleanField::GetText(QString &text, bool) const
{
    text = GetAsString();
}

} // namespace kiv
