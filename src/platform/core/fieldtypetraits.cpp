#include "platform/core/fieldtypetraits.h"

#include <array>

namespace kiv {

namespace {

using C = TFieldCategory;
using S = TStoreKind;

constexpr TFieldTypeTraits kNone {C::None, S::Variant, false};

// One row per field type, in ordinal order.
constexpr std::array<TFieldTypeTraits, ftWideMemo + 1> kTraits {{
    kNone, // ftUnknown
    {C::Text, S::Text, false}, // ftString
    {C::Integer, S::Int16, false}, // ftSmallint
    {C::Integer, S::Int32, false}, // ftInteger
    {C::Integer, S::UInt16, false}, // ftWord
    {C::Boolean, S::Bool, false}, // ftBoolean
    {C::Float, S::Double, false}, // ftFloat
    {C::Money, S::Currency, false}, // ftCurrency
    {C::Money, S::Currency, false}, // ftBCD
    {C::DateTime, S::DateTime, false}, // ftDate
    {C::DateTime, S::DateTime, false}, // ftTime
    {C::DateTime, S::DateTime, false}, // ftDateTime
    {C::Bytes, S::Bytes, false}, // ftBytes
    {C::Bytes, S::Bytes, false}, // ftVarBytes
    {C::Integer, S::Int32, false}, // ftAutoInc
    {C::Bytes, S::Bytes, true}, // ftBlob
    {C::Text, S::Text, true}, // ftMemo
    {C::Bytes, S::Bytes, true}, // ftGraphic
    {C::Text, S::Text, true}, // ftFmtMemo
    {C::Bytes, S::Bytes, true}, // ftParadoxOle
    {C::Bytes, S::Bytes, true}, // ftDBaseOle
    {C::Bytes, S::Bytes, true}, // ftTypedBinary
    kNone, // ftCursor
    {C::Text, S::Text, false}, // ftFixedChar
    {C::Text, S::Text, false}, // ftWideString
    {C::Integer, S::Int64, false}, // ftLargeint
    kNone, // ftADT
    kNone, // ftArray
    kNone, // ftReference
    kNone, // ftDataSet
    {C::Bytes, S::Bytes, true}, // ftOraBlob
    {C::Text, S::Text, true}, // ftOraClob
    {C::Variant, S::Variant, false}, // ftVariant
    kNone, // ftInterface
    kNone, // ftIDispatch
    {C::Text, S::Text, false}, // ftGuid
    {C::DateTime, S::DateTime, false}, // ftTimeStamp
    {C::Decimal, S::Text, false}, // ftFMTBcd
    {C::Text, S::Text, false}, // ftFixedWideChar
    {C::Text, S::Text, true}, // ftWideMemo
}};

} // namespace

const TFieldTypeTraits &fieldTypeTraits(TFieldType type)
{
    return type >= 0 && std::size_t(type) < kTraits.size() ? kTraits[std::size_t(type)]
                                                           : kTraits[ftUnknown];
}

} // namespace kiv
