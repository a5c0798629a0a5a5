/*
 * Converts objects, pointers and methods to script values and back through a table of four
 * replaceable hooks, and unpacks script arrays into constant arguments. The public converters read
 * the table at each call and fall back to the defaults while an entry is nil, so they work even
 * before any hooks were set. Object identity rests on the live-object registry: the defaults
 * register an object on its way out and look a bare integer up on its way back.
 */
#include "env/scriptvalues.h"

#include "foundation/kivco.h"
#include "platform/classes/tobject.h"
#include "platform/core/exceptions.h"
#include "platform/core/valuemessages.h"

#include <cstdint>

namespace kiv {

namespace {

Variant defaultObjectToVariant(TObject *object)
{
    if (!object)
        return Variant(std::int64_t(0));
    return Variant(RegisterAlive(object)->weakRef());
}

TObject *defaultVariantToObject(const Variant &value)
{
    if (value.isObject())
        return value.toObject();
    // Booleans are turned away here, so a truth value is never tried as an address.
    if (!VarIsOrdinal(value) || value.type() == varBoolean)
        return nullptr;
    // An unsigned 64-bit value is read as unsigned, so an address with its top bit set does not
    // pass through a signed conversion.
    const auto address = value.type() == varQWord ? std::uintptr_t(value.toUInt64())
                                                  : std::uintptr_t(value.toInt64());
    return aliveObjectAt(reinterpret_cast<const void *>(address));
}

Variant defaultMethodToVariant(const TMethod &method)
{
    return Variant(method);
}

TMethod defaultVariantToMethod(const Variant &value)
{
    return value.toMethod();
}

TScriptValueHooks &installedHooks()
{
    static TScriptValueHooks hooks;
    return hooks;
}

} // namespace

void setScriptValueHooks(const TScriptValueHooks &hooks)
{
    TScriptValueHooks &installed = installedHooks();
    // Each entry falls back on its own: a table that sets only objectToVariant puts the defaults
    // into the other three and drops whatever hooks were there before.
    installed.objectToVariant
        = hooks.objectToVariant ? hooks.objectToVariant : defaultObjectToVariant;
    installed.variantToObject
        = hooks.variantToObject ? hooks.variantToObject : defaultVariantToObject;
    installed.methodToVariant
        = hooks.methodToVariant ? hooks.methodToVariant : defaultMethodToVariant;
    installed.variantToMethod
        = hooks.variantToMethod ? hooks.variantToMethod : defaultVariantToMethod;
}

void resetScriptValueHooks()
{
    setScriptValueHooks({});
}

Variant ObjectToVariant(TObject *object)
{
    const auto hook = installedHooks().objectToVariant;
    return hook ? hook(object) : defaultObjectToVariant(object);
}

Variant PointerToVariant(const void *pointer)
{
    // Going through ObjectToVariant lets a replaced hook apply to pointers as well.
    if (TObject *object = aliveObjectAt(pointer))
        return ObjectToVariant(object);
    return Variant(std::int64_t(reinterpret_cast<std::intptr_t>(pointer)));
}

TObject *VariantToObject(const Variant &value)
{
    const auto hook = installedHooks().variantToObject;
    return hook ? hook(value) : defaultVariantToObject(value);
}

Variant MethodToVariant(const TMethod &method)
{
    const auto hook = installedHooks().methodToVariant;
    return hook ? hook(method) : defaultMethodToVariant(method);
}

TMethod VariantToMethod(const Variant &value)
{
    const auto hook = installedHooks().variantToMethod;
    return hook ? hook(value) : defaultVariantToMethod(value);
}

std::vector<ConstArg> VariantArrayToConstArray(const Variant &source)
{
    if (VarArrayDimCount(source) != 1)
        throw EVariantError(valueMessage(ValueMessage::VarNotArray));
    const int count = VarArrayGet(source, 0).toInt();
    // With elements 0 to 3 the high bound is 3, so a count of 3 passes and 4 raises; 0 gives an
    // empty result. The check must precede reserve, where a negative count would turn into a huge
    // size.
    if (count < 0 || count > VarArrayHighBound(source, 1))
        throw EVariantBadIndexError(valueMessage(ValueMessage::VarBadIndex));
    std::vector<ConstArg> entries;
    entries.reserve(std::size_t(count));
    for (int i = 1; i <= count; ++i)
        entries.emplace_back(VarArrayGet(source, i));
    return entries;
}

} // namespace kiv
