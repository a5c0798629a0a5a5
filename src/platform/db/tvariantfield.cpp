/*
 * Reads a Variant field as a number, Boolean or date: each getter takes the value once from
 * GetAsVariant, answers zero or false for Null and otherwise lets the Variant convert itself.
 */
#include "platform/db/tvariantfield.h"

namespace kiv {

std::int32_t TVariantField::GetAsInteger() const
{
    const Variant value = GetAsVariant();
    return value.isNull() ? 0 : value.toInt();
}

std::int64_t TVariantField::GetAsLargeInt() const
{
    const Variant value = GetAsVariant();
    return value.isNull() ? 0 : value.toInt64();
}

double TVariantField::GetAsFloat() const
{
    const Variant value = GetAsVariant();
    return value.isNull() ? 0.0 : value.toDouble();
}

bool TVariantField::GetAsBoolean() const
{
    const Variant value = GetAsVariant();
    return !value.isNull() && value.toBool();
}

TDateTime TVariantField::GetAsDateTime() const
{
    const Variant value = GetAsVariant();
    return value.isNull() ? 0.0 : value.toDateTime();
}

void TVariantField::SetVarValue(const Variant &value)
{
    // The setters of every type end here, and the Variant goes to the writer unconverted.
    writeValue([&](TRowWriter &writer, int column) { writer.setVariant(column, value); });
}

} // namespace kiv
