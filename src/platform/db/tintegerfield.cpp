/*
 * Keeps whole numbers in a 16-bit or 32-bit column, the store kind choosing the width. Assignments
 * meet in SetAsLargeInt, where the range check runs before the value is narrowed; text and
 * Variants get there through the base class helpers, and blank text clears the field instead.
 * Reads widen the raw value to 64 bits in storedValue, after nonNullView has ruled out Null.
 */
#include "platform/db/tintegerfield.h"

#include "platform/core/numbertext.h"
#include "platform/db/dbmessages.h"
#include "platform/db/tdataset.h"

#include <limits>

namespace kiv {

void TIntegerField::describe(ClassBuilder<TIntegerField> &c)
{
    c.prop(QStringLiteral("MaxValue"), &TIntegerField::MaxValue, &TIntegerField::SetMaxValue)
        .defaultValue(0);
    c.prop(QStringLiteral("MinValue"), &TIntegerField::MinValue, &TIntegerField::SetMinValue)
        .defaultValue(0);
}

TIntegerField::TIntegerField(TComponent *owner)
    : TNumericField(owner)
{
    SetDataType(ftInteger);
}

// Starts from the limits of the store kind and tightens them with MinValue and MaxValue, which
// therefore cannot admit more than the column holds. Once either is nonzero both apply: MaxValue
// 100 with MinValue left at 0 allows 0 to 100, so -5 is refused.
void TIntegerField::checkRange(std::int64_t value) const
{
    std::int64_t low = std::numeric_limits<std::int32_t>::min();
    std::int64_t high = std::numeric_limits<std::int32_t>::max();
    if (storeKind() == TStoreKind::Int16) {
        low = std::numeric_limits<std::int16_t>::min();
        high = std::numeric_limits<std::int16_t>::max();
    } else if (storeKind() == TStoreKind::UInt16) {
        low = 0;
        high = std::numeric_limits<std::uint16_t>::max();
    }
    if (m_minValue != 0 || m_maxValue != 0) {
        low = std::max<std::int64_t>(low, m_minValue);
        high = std::min<std::int64_t>(high, m_maxValue);
    }
    if (value < low || value > high)
        DatabaseError(DbMessage::FieldRange,
            {IntToStr(value), FieldTitle(this), IntToStr(low), IntToStr(high)}, DataSet());
}

std::int64_t TIntegerField::storedValue(const TRowView &view) const
{
    // The type read has to agree with the one SetAsLargeInt writes for the same kind, so a new
    // store kind needs a case in both switches and in checkRange.
    switch (storeKind()) {
    case TStoreKind::Int16:
        return rawValue<std::int16_t>(view);
    case TStoreKind::UInt16:
        return rawValue<std::uint16_t>(view);
    default:
        return rawValue<std::int32_t>(view);
    }
}

QString TIntegerField::GetAsString() const
{
    TRowView view;
    return nonNullView(view) ? IntToStr(storedValue(view)) : QString();
}

std::int32_t TIntegerField::GetAsInteger() const
{
    TRowView view;
    // The cast loses nothing, as storedValue reads at most 32 bits.
    return nonNullView(view) ? std::int32_t(storedValue(view)) : 0;
}

void TIntegerField::SetAsInteger(std::int32_t value)
{
    SetAsLargeInt(value);
}

std::int64_t TIntegerField::GetAsLargeInt() const
{
    TRowView view;
    return nonNullView(view) ? storedValue(view) : 0;
}

void TIntegerField::SetAsLargeInt(std::int64_t value)
{
    // Must precede the write, whose casts would wrap silently: 70000 would be stored as 4464 in a
    // 16-bit column.
    checkRange(value);
    writeValue([&](TRowWriter &writer, int column) {
        switch (storeKind()) {
        case TStoreKind::Int16:
            writer.setInt16(column, std::int16_t(value));
            break;
        case TStoreKind::UInt16:
            writer.setUInt16(column, std::uint16_t(value));
            break;
        default:
            writer.setInt32(column, std::int32_t(value));
            break;
        }
    });
}

double TIntegerField::GetAsFloat() const
{
    return double(GetAsLargeInt());
}

void TIntegerField::SetAsFloat(double value)
{
    // The rounded number is passed on in 64 bits, so 3000000000.0 is refused by the range check
    // and not cut to 32 bits.
    SetAsLargeInt(Round(value));
}

Variant TIntegerField::GetAsVariant() const
{
    TRowView view;
    // The 16-bit kinds also come out as 32-bit integers, so callers see one Variant type for them
    // all.
    return nonNullView(view) ? Variant(std::int32_t(storedValue(view))) : Null();
}

void TIntegerField::SetAsString(const QString &value)
{
    assignIntegerText(value);
}

void TIntegerField::SetVarValue(const Variant &value)
{
    assignIntegerVariant(value);
}

void TIntegerField::GetText(QString &text, bool displayText) const
{
    TRowView view;
    text = nonNullView(view) ? integerText(storedValue(view), displayText) : QString();
}

} // namespace kiv
