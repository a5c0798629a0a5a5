/*
 * Defines the field types once, as a macro list that other code can expand in its own way, and
 * expands it here into an enumeration. An entry's position in the list is its ordinal, so
 * inserting, removing or moving one renumbers what follows and changes the meaning of stored data.
 * The trait table in fieldtypetraits.cpp has one row per ordinal and must be kept in the same
 * order. Inside the list, comments must be of the block kind: a line comment would swallow the
 * rest of the list, because the backslashes join it into one line.
 */
#pragma once

namespace kiv {

// Field data types with the ordinals that stored forms, scripts and field definitions use. The data
// layer and the SQL layer share this one enumeration. The members in ordinal order, as an X-list:
// the enumeration and its member names (the type information in platform/db/dbtypes.h) are both
// generated from it, so that the two cannot drift apart.
#define KIV_FIELD_TYPES(X)                                                                         \
    X(ftUnknown) /* 0 */                                                                           \
    X(ftString)                                                                                    \
    X(ftSmallint)                                                                                  \
    X(ftInteger)                                                                                   \
    X(ftWord)                                                                                      \
    X(ftBoolean) /* 5 */                                                                           \
    X(ftFloat)                                                                                     \
    X(ftCurrency)                                                                                  \
    X(ftBCD)                                                                                       \
    X(ftDate)                                                                                      \
    X(ftTime) /* 10 */                                                                             \
    X(ftDateTime)                                                                                  \
    X(ftBytes)                                                                                     \
    X(ftVarBytes)                                                                                  \
    X(ftAutoInc)                                                                                   \
    X(ftBlob) /* 15 */                                                                             \
    X(ftMemo)                                                                                      \
    X(ftGraphic)                                                                                   \
    X(ftFmtMemo)                                                                                   \
    X(ftParadoxOle)                                                                                \
    X(ftDBaseOle) /* 20 */                                                                         \
    X(ftTypedBinary)                                                                               \
    X(ftCursor)                                                                                    \
    X(ftFixedChar)                                                                                 \
    X(ftWideString)                                                                                \
    X(ftLargeint) /* 25 */                                                                         \
    X(ftADT)                                                                                       \
    X(ftArray)                                                                                     \
    X(ftReference)                                                                                 \
    X(ftDataSet)                                                                                   \
    X(ftOraBlob) /* 30 */                                                                          \
    X(ftOraClob)                                                                                   \
    X(ftVariant)                                                                                   \
    X(ftInterface)                                                                                 \
    X(ftIDispatch)                                                                                 \
    X(ftGuid) /* 35 */                                                                             \
    X(ftTimeStamp)                                                                                 \
    X(ftFMTBcd)                                                                                    \
    X(ftFixedWideChar)                                                                             \
    X(ftWideMemo) /* 39 */

// Makes an enumerator and its comma out of one list entry. No value is given, so the compiler
// counts from 0: ftUnknown is 0, ftString 1, ftSmallint 2. The macro is needed just for the next
// line and is undefined after it.
#define KIV_FIELD_TYPE_MEMBER(name) name,
// The enumeration is unscoped, so its members are plain names in kiv and convert to int, which
// lets them serve as array bounds and indexes. With int as the fixed underlying type, a number
// read from elsewhere can be cast to it even when no member has that value; fieldTypeTraits
// therefore checks the range before indexing.
enum TFieldType : int { KIV_FIELD_TYPES(KIV_FIELD_TYPE_MEMBER) };
#undef KIV_FIELD_TYPE_MEMBER

// An entry added or removed before ftLargeint breaks the first check, one between the two breaks
// the second. A type appended after ftWideMemo passes both, but the trait table takes its size
// from ftWideMemo, so that bound has to move along with it.
static_assert(ftLargeint == 25 && ftWideMemo == 39, "stored ordinals");

} // namespace kiv
