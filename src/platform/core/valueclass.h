#pragma once

namespace kiv {

class Variant;

// How a value takes part in conversions, arithmetic, streaming and SQL parameters: the one grouping
// of the variant types, so that a reader of values switches on this instead of listing them.
enum class ValueClass {
    Empty,
    Null,
    Boolean,
    Integer, // every integer kind whose value fits in int64
    BigUnsigned, // a varQWord beyond the int64 range
    Float, // single and double
    Money,
    Date,
    Text,
    Other, // arrays, references, error codes
};

ValueClass valueClass(const Variant &v);

} // namespace kiv
