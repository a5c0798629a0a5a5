#include "platform/db/tlargeintfield.h"

#include "platform/core/floattext.h"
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
    return nonNullView(view) ? IntToStr(view.int64(column())) : QString();
}

void TLargeintField::SetAsString(const QString &value)
{
    if (value.trimmed().isEmpty()) {
        Clear();
        return;
    }
    std::int64_t number = 0;
    if (!TryStrToInt64(value.trimmed(), number))
        valueError(value);
    SetAsLargeInt(number);
}

std::int32_t TLargeintField::GetAsInteger() const
{
    const std::int64_t value = GetAsLargeInt();
    if (value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max())
        accessError(QStringLiteral("Integer"));
    return std::int32_t(value);
}

std::int64_t TLargeintField::GetAsLargeInt() const
{
    TRowView view;
    return nonNullView(view) ? view.int64(column()) : 0;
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
    return nonNullView(view) ? Variant(static_cast<long long>(view.int64(column()))) : Null();
}

void TLargeintField::SetVarValue(const Variant &value)
{
    if (value.isText())
        SetAsString(value.textRef());
    else
        SetAsLargeInt(value.toInt64());
}

void TLargeintField::GetText(QString &text, bool displayText) const
{
    TRowView view;
    if (!nonNullView(view)) {
        text.clear();
        return;
    }
    const QString &format = formatFor(displayText);
    text = format.isEmpty() ? IntToStr(view.int64(column()))
                            : FormatFloat(format, double(view.int64(column())));
}

} // namespace kiv
