// Published properties by name: the helpers answer "nothing" instead of raising for a missing
// property or one of a kind they do not take.

#include "foundation/kivsys.h"
#include "platform/classes/classinfo.h"
#include "platform/classes/rtti.h"
#include "platform/core/numbertext.h"

#include <initializer_list>

namespace kiv {

namespace {

// Read requires isReadable and Write requires isWritable, so a read-only property is found by the
// getters but counts as missing for the setters.
enum class Access { Read, Write };

// The property when the object publishes it under that name with one of the kinds and allows the
// access; else nil.
const PropInfo *findProp(
    TObject *object, const QString &name, std::initializer_list<TTypeKind> kinds, Access access)
{
    // ClassType() is called on the object next, so a nil object has to end the search here.
    if (!object)
        return nullptr;
    const PropInfo *prop = object->ClassType()->findProperty(name);
    if (!prop || (access == Access::Read ? !prop->isReadable() : !prop->isWritable()))
        return nullptr;
    // The order of the kinds does not matter. A property of an unlisted kind is answered like a
    // missing one, so the accessors never receive a kind their caller did not name.
    for (TTypeKind kind : kinds) {
        if (prop->kind() == kind)
            return prop;
    }
    return nullptr;
}

// Shared by the string getter and setter, so both take the same kinds of string.
constexpr std::initializer_list<TTypeKind> kStringKinds
    = {tkSString, tkLString, tkAString, tkWString, tkUString};
// tkInt64 is left out because SetPropTextByName converts these kinds with StrToInt and handles
// 64-bit properties in a step of its own.
constexpr std::initializer_list<TTypeKind> kSmallOrdinalKinds
    = {tkInteger, tkChar, tkEnumeration, tkWChar};

// The test looks at the class the property is declared with, not at the object it holds. A
// property declared with an ancestor of cls is therefore refused even while it holds a cls
// instance, and a nil cls refuses everything.
const PropInfo *findClassProp(
    TObject *object, const QString &name, const ClassInfo *cls, Access access)
{
    const PropInfo *prop = findProp(object, name, {tkClass}, access);
    const ClassInfo *declared = prop ? prop->typeInfo()->classType() : nullptr;
    return declared && cls && declared->inheritsFrom(cls) ? prop : nullptr;
}

} // namespace

std::int64_t GetOrdPropByName(TObject *object, const QString &name)
{
    const PropInfo *prop = findProp(object, name,
        {tkInteger, tkChar, tkEnumeration, tkInterface, tkClass, tkWChar}, Access::Read);
    // A missing property and a stored zero both give 0, so a caller cannot tell them apart by the
    // result.
    return prop ? GetOrdProp(object, prop) : 0;
}

bool SetOrdPropByName(TObject *object, const QString &name, std::int64_t value)
{
    // Class and interface kinds, which the getter reads, are not taken here, so a reference cannot
    // be overwritten with a plain number.
    const PropInfo *prop = findProp(
        object, name, {tkInteger, tkChar, tkEnumeration, tkWChar, tkInt64}, Access::Write);
    if (!prop)
        return false;
    SetOrdProp(object, prop, value);
    return true;
}

QString GetStringPropByName(TObject *object, const QString &name)
{
    const PropInfo *prop = findProp(object, name, kStringKinds, Access::Read);
    return prop ? GetStrProp(object, prop) : QString();
}

bool SetStringPropByName(TObject *object, const QString &name, const QString &value)
{
    const PropInfo *prop = findProp(object, name, kStringKinds, Access::Write);
    if (!prop)
        return false;
    SetStrProp(object, prop, value);
    return true;
}

TObject *GetObjectPropByName(TObject *object, const QString &name, const ClassInfo *cls)
{
    const PropInfo *prop = findClassProp(object, name, cls, Access::Read);
    return prop ? GetObjectProp(object, prop) : nullptr;
}

bool SetObjectPropByName(TObject *object, const QString &name, TObject *value, const ClassInfo *cls)
{
    const PropInfo *prop = findClassProp(object, name, cls, Access::Write);
    // Both the declared class and the value are tested against cls before anything is written;
    // when either test fails, the property keeps its value.
    if (!prop || !InheritsFromClass(value, cls))
        return false;
    SetObjectProp(object, prop, value);
    return true;
}

TMethod GetMethodPropByName(TObject *object, const QString &name)
{
    const PropInfo *prop = findProp(object, name, {tkMethod}, Access::Read);
    return prop ? GetMethodProp(object, prop) : TMethod();
}

bool SetMethodPropByName(TObject *object, const QString &name, const void *code, void *data)
{
    const PropInfo *prop = findProp(object, name, {tkMethod}, Access::Write);
    if (!prop)
        return false;
    SetMethodProp(object, prop, TMethod {code, data});
    return true;
}

bool SetEventPropByName(TObject *object, const QString &name, void *data, const void *code)
{
    // The arguments arrive as data, then code, and are swapped for SetMethodPropByName. Both are
    // untyped pointers.
    return SetMethodPropByName(object, name, code, data);
}

bool SetPropTextByName(TObject *object, const QString &name, const QString &text)
{
    // The text is converted only after a writable property of a fitting kind is found. An
    // enumeration is set by its ordinal: "2" selects the value with ordinal 2, and names are not
    // looked up.
    if (const PropInfo *prop = findProp(object, name, kSmallOrdinalKinds, Access::Write)) {
        SetOrdProp(object, prop, StrToInt(text));
        return true;
    }
    // A text such as "5000000000" does not fit 32 bits, so 64-bit properties need StrToInt64.
    if (const PropInfo *prop = findProp(object, name, {tkInt64}, Access::Write)) {
        SetOrdProp(object, prop, StrToInt64(text));
        return true;
    }
    return SetStringPropByName(object, name, text);
}

} // namespace kiv
