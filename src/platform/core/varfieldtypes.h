#pragma once

#include "platform/core/fieldtype.h"
#include "platform/core/variant.h"

namespace kiv {

// The field types given to a Variant type, one column per rule. Three routines type fields from
// values, for three purposes, and the rules differ on purpose; each column says why.
struct TVarFieldTypes
{
    // An untyped parameter given a value (TParam): each integer keeps its width and sign, as far
    // as a signed field holds it, and currency stays currency.
    TFieldType param;
    // The data layer's parameter typing (ValueFieldType): the coarse types its statements bind,
    // every integer of up to 32 bits an integer, every fraction and currency a float. Data items
    // compare their type with this answer, so typing and comparing agree.
    TFieldType dataItem;
    // The field type that holds every value of the Variant type (VarTypeToFieldType): unsigned
    // 32- and 64-bit numbers exceed the signed integer fields and go to float; currency goes to
    // BCD, which keeps its four decimals.
    TFieldType holding;
};

// The row of a basic type code (without the array flag); ftUnknown throughout for types no field
// holds.
const TVarFieldTypes &varFieldTypes(TVarType type);

} // namespace kiv
