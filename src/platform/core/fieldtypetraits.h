#pragma once

#include "platform/core/fieldtype.h"

#include <cstdint>

namespace kiv {

// What values of a field type are. The SQL layer binds and parses by it, the data sets pick
// their field classes by it; no other list of these groups exists.
enum class TFieldCategory : std::uint8_t {
    None, // no field holds it: cursors, ADT, arrays, references, nested data sets, interfaces
    Boolean,
    Integer,
    Float,
    Decimal, // an exact decimal of any scale, kept as the server's text
    Money, // int64 × 10⁴
    DateTime, // dates, times and both
    Text,
    Bytes,
    Variant,
};

// How one column keeps its values in a record: fixed-width kinds inline, texts, bytes and
// Variants as a reference into the record arena.
enum class TStoreKind : std::uint8_t {
    Bool,
    Int16,
    UInt16,
    Int32,
    Int64,
    Double,
    Currency, // Currency::raw()
    DateTime, // TDateTime
    Text, // UTF-16 in the arena
    Bytes, // bytes in the arena
    Variant, // an index into the arena's Variant pool
};

struct TFieldTypeTraits
{
    TFieldCategory category;
    TStoreKind store; // meaningless when the category is None
    bool blob; // a large object, memo or binary
};

// The row of a field type; an ordinal outside the enumeration gets ftUnknown's row.
const TFieldTypeTraits &fieldTypeTraits(TFieldType type);

inline bool isIntegerFieldType(TFieldType type)
{
    return fieldTypeTraits(type).category == TFieldCategory::Integer;
}

} // namespace kiv
