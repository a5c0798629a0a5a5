/*
 * Implements variant arrays on top of ArrayRep, which keeps all elements in one flat run, either
 * as raw bytes or as a list of Variants, with the last dimension varying fastest. Reads check that
 * the value is an array, turn the indices into a flat offset with offsetOf and fetch with at.
 * Writes check the same way, then detach the payload through mutableArray, so that other values
 * sharing it keep their contents, and store with put, which converts to the element type. The
 * bounds and the element storage are separate fields, so code that changes one must bring the
 * other into step.
 */
#include "platform/core/exceptions.h"
#include "platform/core/valuemessages.h"
#include "platform/core/variant.h"
#include "platform/core/variantrep.h"

#include <limits>

namespace kiv {

using detail::ArrayRep;
using detail::VariantAccess;

namespace {

// Large enough for any array the system builds, small enough that a wrong bound cannot exhaust
// memory before it is reported.
constexpr qsizetype kMaxElements = qsizetype(1) << 28;

[[noreturn]] void badIndex()
{
    throw EVariantBadIndexError(valueMessage(ValueMessage::VarBadIndex));
}

[[noreturn]] void badBounds()
{
    throw EVariantError(valueMessage(ValueMessage::VarArrayBounds));
}

// The reference points into the payload that v holds, so it must not outlive v or a change to it.
const ArrayRep &arrayOf(const Variant &v)
{
    if (!v.isArray())
        throw EVariantError(valueMessage(ValueMessage::VarNotArray));
    return VariantAccess::array(v);
}

// Codes for references, errors and varUString are refused, as is a code that carries varArray or
// varByRef. Such values can still be elements of a varVariant array, where put stores them
// unconverted.
bool isSupportedElementType(TVarType type)
{
    switch (type) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varOleStr:
    case varBoolean:
    case varVariant:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varQWord:
    case varString:
        return true;
    default:
        return false;
    }
}

// Elements of a varVariant array start as Unassigned. Typed arrays start with Unassigned converted
// to their type, so each slot holds the element type before the first put.
Variant emptyElement(TVarType type)
{
    return type == varVariant ? Variant() : VarAsType(Variant(), type);
}

// Touches only the storage. The caller sets the bounds so that the product of their counts equals
// size, because offsetOf checks indices against the bounds and at reads without a check of its
// own.
void resize(ArrayRep &rep, qsizetype size)
{
    if (rep.isBytes())
        rep.bytes.resize(size, '\0');
    else
        rep.items.resize(std::size_t(size), emptyElement(rep.elementType));
}

// Dimensions count from 1 here but from 0 in bounds, so dim 1 reads bounds[0]; dim 0 raises a bad
// index.
const detail::ArrayBound &boundOf(const Variant &v, int dim)
{
    const ArrayRep &rep = arrayOf(v);
    if (dim < 1 || dim > int(rep.bounds.size()))
        badIndex();
    return rep.bounds[std::size_t(dim - 1)];
}

} // namespace

namespace detail {

qsizetype ArrayRep::size() const
{
    return isBytes() ? bytes.size() : qsizetype(items.size());
}

// Folds the indices into one offset, first dimension first. With bounds 1..3 and 0..3 (counts 3
// and 4), the indices 2, 3 give positions 1 and 3, and the offset runs 0 * 3 + 1 = 1, then 1 * 4 +
// 3 = 7. The number of indices must match the number of dimensions, so a single index into a
// two-dimensional array raises.
qsizetype ArrayRep::offsetOf(std::span<const int> indices) const
{
    if (indices.size() != bounds.size())
        badIndex();
    qsizetype offset = 0;
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        // Taken in 64 bits, since an index far from a low bound of opposite sign would overflow
        // int.
        const std::int64_t position = std::int64_t(indices[i]) - bounds[i].low;
        if (position < 0 || position >= bounds[i].count)
            badIndex();
        offset = offset * bounds[i].count + qsizetype(position);
    }
    return offset;
}

Variant ArrayRep::at(qsizetype offset) const
{
    // The cast keeps bytes from 128 up positive where char is signed; Variant also has no
    // constructor for plain char.
    if (isBytes())
        return Variant(std::uint8_t(bytes[offset]));
    return items[std::size_t(offset)];
}

// The conversion runs before the store, so a value that does not convert raises and leaves the old
// element in place.
void ArrayRep::put(qsizetype offset, const Variant &value)
{
    if (isBytes())
        bytes[offset] = char(VarAsType(value, varByte).toInt());
    else
        items[std::size_t(offset)]
            = elementType == varVariant ? value : VarAsType(value, elementType);
}

// VariantRep cannot be copied, so the fields are taken over one by one. The count is left out on
// purpose: the copy starts with its own count of 1, which belongs to the caller. A field added to
// ArrayRep must be added here too.
ArrayRep *ArrayRep::clone() const
{
    auto *copy = new ArrayRep;
    copy->elementType = elementType;
    copy->bounds = bounds;
    copy->items = items;
    copy->bytes = bytes;
    return copy;
}

} // namespace detail

Variant VarArrayCreate(std::initializer_list<int> bounds, TVarType elementType)
{
    return VarArrayCreate(std::span<const int>(bounds.begin(), bounds.size()), elementType);
}

Variant VarArrayCreate(std::span<const int> bounds, TVarType elementType)
{
    if (bounds.empty() || bounds.size() % 2 != 0 || !isSupportedElementType(elementType))
        badBounds();
    // Held by unique_ptr until makeArray takes it over, so that a bad bound found in the loop does
    // not leak it.
    auto rep = std::make_unique<ArrayRep>();
    rep->elementType = elementType;
    qsizetype size = 1;
    for (std::size_t i = 0; i < bounds.size(); i += 2) {
        // A pair 0, -1 gives count 0, an empty dimension; 0, -2 gives -1 and raises.
        const std::int64_t count = std::int64_t(bounds[i + 1]) - bounds[i] + 1;
        if (count < 0 || count > kMaxElements)
            badBounds();
        // Both factors are at most kMaxElements (2^28), so the product stays within 2^56 and
        // cannot wrap before the check below.
        size *= qsizetype(count);
        if (size > kMaxElements)
            badBounds();
        rep->bounds.push_back({bounds[i], int(count)});
    }
    resize(*rep, size);
    return VariantAccess::makeArray(rep.release());
}

Variant VarArrayOf(std::initializer_list<Variant> values)
{
    return VarArrayOf(std::span<const Variant>(values.begin(), values.size()));
}

Variant VarArrayOf(std::span<const Variant> values)
{
    auto rep = std::make_unique<ArrayRep>();
    rep->bounds.push_back({0, int(values.size())});
    rep->items.assign(values.begin(), values.end());
    return VariantAccess::makeArray(rep.release());
}

int VarArrayDimCount(const Variant &v)
{
    return v.isArray() ? int(VariantAccess::array(v).bounds.size()) : 0;
}

int VarArrayLowBound(const Variant &v, int dim)
{
    return boundOf(v, dim).low;
}

// An empty dimension answers low - 1: low 0 and count 0 give -1, so a loop from low to high runs
// no times.
int VarArrayHighBound(const Variant &v, int dim)
{
    const detail::ArrayBound &bound = boundOf(v, dim);
    return bound.low + bound.count - 1;
}

void VarArrayRedim(Variant &v, int highBound)
{
    ArrayRep &rep = VariantAccess::mutableArray(v);
    detail::ArrayBound &last = rep.bounds.back();
    const std::int64_t count = std::int64_t(highBound) - last.low + 1;
    if (count < 0 || count > kMaxElements)
        badBounds();
    const qsizetype outer = last.count == 0 ? rep.size() : rep.size() / last.count;
    if (rep.bounds.size() > 1 && outer * count > kMaxElements)
        badBounds();
    if (rep.bounds.size() == 1) {
        last.count = int(count);
        resize(rep, count);
        return;
    }
    // Rows of the last dimension keep their leading elements.
    ArrayRep resized;
    // With several dimensions, changing the last count moves every row but the first, so the
    // elements go to a new payload. Going from 3 x 4 to 3 x 2, row 1 starts at offset 4 in the old
    // storage and at 2 in the new.
    resized.elementType = rep.elementType;
    resized.bounds = rep.bounds;
    resized.bounds.back().count = int(count);
    // Counted from the bounds and not from the old size: a 3 x 0 array has no elements but still
    // three rows, which become 3 x 2 with six empty ones.
    qsizetype rows = 1;
    for (std::size_t i = 0; i + 1 < rep.bounds.size(); ++i)
        rows *= rep.bounds[i].count;
    resize(resized, rows * count);
    const qsizetype kept = std::min<qsizetype>(last.count, count);
    for (qsizetype row = 0; row < rows; ++row) {
        for (qsizetype i = 0; i < kept; ++i)
            resized.put(row * count + i, rep.at(row * last.count + i));
    }
    // The fields are swapped in only after all rows are copied, so a failure before this leaves
    // the array as it was. The reference last points into the old bounds and must not be used from
    // here on.
    rep.bounds = std::move(resized.bounds);
    rep.items = std::move(resized.items);
    rep.bytes = std::move(resized.bytes);
}

Variant VarArrayGet(const Variant &v, int index)
{
    const ArrayRep &rep = arrayOf(v);
    return rep.at(rep.offsetOf(std::span<const int>(&index, 1)));
}

Variant VarArrayGet(const Variant &v, std::initializer_list<int> indices)
{
    const ArrayRep &rep = arrayOf(v);
    return rep.at(rep.offsetOf(std::span<const int>(indices.begin(), indices.size())));
}

// The index is checked before the array is detached, so that a bad put copies nothing.
void VarArrayPut(Variant &v, const Variant &value, int index)
{
    arrayOf(v).offsetOf(std::span<const int>(&index, 1));
    ArrayRep &rep = VariantAccess::mutableArray(v);
    rep.put(rep.offsetOf(std::span<const int>(&index, 1)), value);
}

// The offset found by the first check still holds after detaching, since a clone has the same
// bounds.
void VarArrayPut(Variant &v, const Variant &value, std::initializer_list<int> indices)
{
    const std::span<const int> at(indices.begin(), indices.size());
    arrayOf(v).offsetOf(at);
    ArrayRep &rep = VariantAccess::mutableArray(v);
    rep.put(rep.offsetOf(at), value);
}

Variant VarArrayFromBytes(const QByteArray &bytes)
{
    auto rep = std::make_unique<ArrayRep>();
    rep->elementType = varByte;
    rep->bounds.push_back({0, int(bytes.size())});
    rep->bytes = bytes;
    return VariantAccess::makeArray(rep.release());
}

// Elements come out in storage order and the bounds are dropped. An array of another type converts
// element by element, and one that does not fit a byte raises.
QByteArray VarArrayToBytes(const Variant &v)
{
    const ArrayRep &rep = arrayOf(v);
    if (rep.isBytes())
        return rep.bytes;
    QByteArray bytes;
    bytes.reserve(rep.size());
    for (qsizetype i = 0; i < rep.size(); ++i)
        bytes.append(char(VarAsType(rep.at(i), varByte).toInt()));
    return bytes;
}

} // namespace kiv
