#pragma once

#include "platform/core/constarg.h"
#include "platform/core/objectref.h"
#include "platform/core/variant.h"

#include <vector>

namespace kiv {

class TObject;

// How objects and methods travel in script values. Another module may replace the hooks; a nil
// entry takes the default.
//
// Defaults: an object becomes a 64-bit integer Variant (type 20) that holds the object weakly
// and reads as its address; nil becomes the integer 0. Back, an object Variant gives its object
// (nil once it is freed) and a plain integer resolves only through the live-object registry
// (kivco.h), so a number never leads to a freed or forged address; anything else gives nil.
// Objects handed out are registered there, so that one that became a number comes back. A
// method becomes a method Variant (type 256) and back; a text never becomes a method.
struct TScriptValueHooks
{
    Variant (*objectToVariant)(TObject *object) = nullptr;
    TObject *(*variantToObject)(const Variant &value) = nullptr;
    Variant (*methodToVariant)(const TMethod &method) = nullptr;
    TMethod (*variantToMethod)(const Variant &value) = nullptr;
};

void setScriptValueHooks(const TScriptValueHooks &hooks);
void resetScriptValueHooks();

Variant ObjectToVariant(TObject *object);
// A pointer to a live registered object converts as that object; any other address becomes a
// plain 64-bit integer that converts back to nil.
Variant PointerToVariant(const void *pointer);
TObject *VariantToObject(const Variant &value);
Variant MethodToVariant(const TMethod &method);
// Unassigned and Null give the empty method; other values that are not methods raise
// EVariantTypeCastError.
TMethod VariantToMethod(const Variant &value);

// A script array for a routine taking an array of constants: element 0 of `source` holds the
// count N, elements 1..N become Variant entries (kind vtVariant) in order. A value that is not an
// array, a count that is not a number, a negative count or one beyond the array's elements
// raise EVariantError descendants before anything is converted.
std::vector<ConstArg> VariantArrayToConstArray(const Variant &source);

} // namespace kiv
