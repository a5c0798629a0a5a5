/*
 * Gives one column's value as a Variant and orders two records by a column, both choosing the
 * typed read from the layout's kind. Nulls are settled before any value is read, so the typed
 * branches deal with real values only. The records compared may lie in different arenas, since
 * each view resolves its own references.
 */
#include "platform/db/rowview.h"

namespace kiv {

namespace {

template<class T> int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Reduces a comparison result of any size to the -1, 0 or +1 that compare promises.
int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

Variant TRowView::value(int column) const
{
    if (isNull(column))
        return Null();
    switch (m_layout->kind(column)) {
    case TStoreKind::Bool:
        return Variant(boolean(column));
    case TStoreKind::Int16:
        return Variant(std::int32_t(int16(column)));
    case TStoreKind::UInt16:
        // Widened from the unsigned value, so a stored 65535 comes out as 65535 and not as -1.
        return Variant(std::int32_t(uint16(column)));
    case TStoreKind::Int32:
        return Variant(int32(column));
    case TStoreKind::Int64:
        return Variant(static_cast<long long>(int64(column)));
    case TStoreKind::Double:
        return Variant(float64(column));
    case TStoreKind::Currency:
        return Variant(currency(column));
    case TStoreKind::DateTime:
        // A date is stored as a plain double, so fromDateTime is what keeps it a date in the
        // Variant.
        return Variant::fromDateTime(dateTime(column));
    case TStoreKind::Text:
        return Variant(text(column).toString());
    case TStoreKind::Bytes:
        return VarArrayFromBytes(bytes(column).toByteArray());
    case TStoreKind::Variant:
        return variant(column);
    }
    return Null();
}

int TRowView::compare(const TRowView &a, const TRowView &b, int column)
{
    const bool nullA = a.isNull(column);
    const bool nullB = b.isNull(column);
    // Two Nulls tie, and a single one goes before any value.
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    // The kind is taken from a alone; b must have the same kind in this column, or its bytes would
    // be misread.
    switch (a.m_layout->kind(column)) {
    case TStoreKind::Bool:
        return threeWay(a.boolean(column), b.boolean(column));
    case TStoreKind::Int16:
    case TStoreKind::UInt16:
    case TStoreKind::Int32:
    case TStoreKind::Int64:
        // Widening to 64 bits lets one comparison serve the integer kinds, signed or not, without
        // overflow.
        return threeWay(a.asInt64(column), b.asInt64(column));
    case TStoreKind::Double:
    case TStoreKind::DateTime:
        // Both kinds are stored as a double, dates included, so one read serves them.
        return threeWay(a.float64(column), b.float64(column));
    case TStoreKind::Currency:
        return threeWay(a.currency(column), b.currency(column));
    case TStoreKind::Text:
        return compareTextNoCase(a.text(column), b.text(column));
    case TStoreKind::Bytes:
        return sign(a.bytes(column).compare(b.bytes(column)));
    case TStoreKind::Variant:
        switch (VarCompareValue(a.variant(column), b.variant(column))) {
        case vrLessThan:
            return -1;
        case vrGreaterThan:
            return 1;
        // Any answer other than less or greater counts as a tie.
        default:
            return 0;
        }
    }
    return 0;
}

} // namespace kiv
