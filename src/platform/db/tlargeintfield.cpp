/*
 * Keeps 64-bit whole numbers, with no MinValue or MaxValue to limit them. Assigned numbers end in
 * SetAsLargeInt, which writes them as they are, while blank text clears the field. Reads go
 * through a row view, and a Null column gives 0, an empty text or a Null Variant, depending on the
 * getter.
 */
#include "platform/db/tlargeintfield.h"

#include "platform/core/numbertext.h"

#include <limits>

namespace kiv {

TLargeintField::TLargeintField(TComponent *owner)
    : TNumericField(owner)
{
    SetDataType(ftLargeint);
}

QString TLargeintField::GetAsString() const
{
    TRowView view;
    return nonNullView(view) ? IntToStr(rawValue<std::int64_t>(view)) : QString();
}

std::int32_t TLargeintField::GetAsInteger() const
{
    const std::int64_t value = GetAsLargeInt();
    // Compared in 64 bits before the cast, which would otherwise turn 4294967297 into 1.
    if (value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max())
        accessError(QStringLiteral("Integer"));
    return std::int32_t(value);
}

std::int64_t TLargeintField::GetAsLargeInt() const
{
    TRowView view;
    return nonNullView(view) ? rawValue<std::int64_t>(view) : 0;
}

void TLargeintField::SetAsLargeInt(std::int64_t value)
{
    writeValue([&](TRowWriter &writer, int column) { writer.setInt64(column, value); });
}

void TLargeintField::SetAsFloat(double value)
{
    SetAsLargeInt(Round(value));
}

Variant TLargeintField::GetAsVariant() const
{
    TRowView view;
    // The cast names the exact type for the Variant, since std::int64_t is long on some platforms
    // and long long on others.
    return nonNullView(view) ? Variant(static_cast<long long>(rawValue<std::int64_t>(view)))
                             : Null();
}

void TLargeintField::SetAsString(const QString &value)
{
    assignIntegerText(value);
}

void TLargeintField::SetVarValue(const Variant &value)
{
    assignIntegerVariant(value);
}

void TLargeintField::GetText(QString &text, bool displayText) const
{
    TRowView view;
    text = nonNullView(view) ? integerText(rawValue<std::int64_t>(view), displayText) : QString();
}

} // namespace kiv
