/*
 * Finds the three field types of a Variant type code by a linear search of a constant table. Whole
 * codes are compared, so one with an array or reference flag matches no row and gets kNone. The
 * returned reference points into static storage and stays valid.
 */
#include "platform/core/varfieldtypes.h"

#include <algorithm>
#include <array>

namespace kiv {

namespace {

struct Row
{
    TVarType type;
    TVarFieldTypes fieldTypes;
};

// The columns are param, dataItem and holding: a varLongWord is ftLargeint as a parameter,
// ftInteger as a data item and ftFloat where all its values must fit.
constexpr std::array kRows {
    Row {varSmallint, {ftSmallint, ftInteger, ftSmallint}},
    Row {varShortInt, {ftSmallint, ftInteger, ftSmallint}},
    Row {varByte, {ftSmallint, ftInteger, ftSmallint}},
    Row {varWord, {ftWord, ftInteger, ftInteger}},
    Row {varInteger, {ftInteger, ftInteger, ftInteger}},
    Row {varLongWord, {ftLargeint, ftInteger, ftFloat}},
    Row {varInt64, {ftLargeint, ftLargeint, ftLargeint}},
    Row {varQWord, {ftLargeint, ftUnknown, ftFloat}},
    Row {varSingle, {ftFloat, ftFloat, ftFloat}},
    Row {varDouble, {ftFloat, ftFloat, ftFloat}},
    Row {varCurrency, {ftCurrency, ftFloat, ftBCD}},
    Row {varDate, {ftDateTime, ftDateTime, ftDateTime}},
    Row {varBoolean, {ftBoolean, ftBoolean, ftBoolean}},
    Row {varOleStr, {ftString, ftString, ftString}},
    Row {varString, {ftString, ftString, ftString}},
    Row {varUString, {ftString, ftString, ftString}},
    Row {varVariant, {ftVariant, ftUnknown, ftUnknown}},
};

constexpr TVarFieldTypes kNone {ftUnknown, ftUnknown, ftUnknown};

} // namespace

const TVarFieldTypes &varFieldTypes(TVarType type)
{
    const auto it = std::find_if(
        kRows.begin(), kRows.end(), [type](const Row &row) { return row.type == type; });
    return it == kRows.end() ? kNone : it->fieldTypes;
}

} // namespace kiv
