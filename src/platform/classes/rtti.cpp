/*
 * Reads and writes published properties by PropInfo or by a name that may be a dotted path. The
 * overloads that take a name first walk the path to the last object and its property, then hand
 * both to the by-property overload or to the property itself. PropInfo's typed get and set do the
 * access and raise on a wrong category, a lacking accessor or a foreign instance. GetPropValue and
 * SetPropValue sit on top and convert between the storage categories and Variant.
 */
#include "platform/classes/rtti.h"

#include "platform/classes/classesmessages.h"
#include "platform/classes/tobject.h"
#include "platform/classes/typetraits.h"
#include "platform/core/currency.h"
#include "platform/core/exceptions.h"
#include "platform/core/floattext.h"
#include "platform/core/numbertext.h"

namespace kiv {

namespace {

// Decides whether walkPath reports a failed step by an empty location or by an exception.
enum class OnMissing { Empty, Raise };

// Being noreturn, this may end a function that has a result, as in GetOrdProp.
[[noreturn]] void wrongKind(const PropInfo *prop)
{
    throw EPropertyError(
        classesmsg::text(classesmsg::kPropertyKind).arg(prop->name(), prop->typeInfo()->name()));
}

// Follows the object properties of a dotted path and returns the last object with the property to
// use on it. For "Font.Color" the first pass reads the object in Font, and the second finds Color
// in that object's class and returns the pair. The value of the last property is not read, so it
// may be of any kind and may even be write-only.
PropLocation walkPath(TObject *instance, const QString &path, OnMissing onMissing)
{
    if (!instance) {
        if (onMissing == OnMissing::Empty)
            return {};
        throw EInvalidCast(classesmsg::text(classesmsg::kInvalidCast)
                               .arg(QStringLiteral("nil"), QStringLiteral("TObject")));
    }
    // An empty path splits into one empty step, so steps.at(0) exists and the lookup of an empty
    // name decides the outcome.
    const QStringList steps = path.split(u'.');
    TObject *current = instance;
    for (qsizetype i = 0;; ++i) {
        // Blanks around a dot are dropped, so "Font . Color" works like "Font.Color".
        const QString step = steps.at(i).trimmed();
        // The lookup uses the actual class of the current object, so a property that only a
        // descendant publishes is found too.
        const PropInfo *prop = current->ClassType()->findProperty(step);
        if (!prop) {
            if (onMissing == OnMissing::Empty)
                return {};
            throw EPropertyError(classesmsg::text(classesmsg::kUnknownProperty).arg(path));
        }
        // The loop has no condition of its own; it ends here at the last step or earlier on a
        // failure.
        if (i == steps.size() - 1)
            return {current, prop};
        // The tests of kind and readability come before the read because get would raise on
        // either, even when the caller asked for an empty result. A property that is no readable
        // object is thus handled like one that holds nil.
        TObject *next = prop->kind() == tkClass && prop->isReadable()
            ? prop->get<TObject *>(current)
            : nullptr;
        if (!next) {
            if (onMissing == OnMissing::Empty)
                return {};
            throw EPropertyError(classesmsg::text(classesmsg::kPropertyPath).arg(path, step));
        }
        current = next;
    }
}

PropLocation locate(TObject *instance, const QString &path)
{
    return walkPath(instance, path, OnMissing::Raise);
}

// Runs a by-property accessor on the property a name or path leads to.
template<class Access> decltype(auto) atPath(TObject *instance, const QString &path, Access access)
{
    // The accessor must use at.instance, not the instance passed in: for a path of several steps
    // they are usually different objects, and the property belongs to the former.
    const PropLocation at = locate(instance, path);
    return access(at.instance, at.prop);
}

bool isEnumerated(const PropInfo *prop)
{
    // Booleans count as enumerations here because their values are also read and written by name.
    return prop->kind() == tkEnumeration || prop->kind() == tkBool;
}

} // namespace

const PropInfo *GetPropInfo(const ClassInfo *cls, const QString &name)
{
    // The name goes to the class as a whole; dots are not followed here, unlike in the accessors
    // that take a name.
    return cls ? cls->findProperty(name) : nullptr;
}

const PropInfo *GetPropInfo(const TObject *instance, const QString &name)
{
    return instance ? GetPropInfo(instance->ClassType(), name) : nullptr;
}

const std::vector<const PropInfo *> &GetPropInfos(const ClassInfo *cls)
{
    return cls->properties();
}

bool IsPublishedProp(const ClassInfo *cls, const QString &name)
{
    return GetPropInfo(cls, name) != nullptr;
}

bool IsPublishedProp(const TObject *instance, const QString &name)
{
    return GetPropInfo(instance, name) != nullptr;
}

bool PropIsType(const TObject *instance, const QString &name, TTypeKind kind)
{
    // An unknown name or a nil instance raises in PropType instead of giving false.
    return PropType(instance, name) == kind;
}

TTypeKind PropType(const TObject *instance, const QString &name)
{
    const PropInfo *prop = GetPropInfo(instance, name);
    if (!prop)
        throw EPropertyError(classesmsg::text(classesmsg::kUnknownProperty).arg(name));
    return prop->kind();
}

bool IsStoredProp(TObject *instance, const PropInfo *prop)
{
    return prop->isStored(instance);
}

// Compares the current value with the declared default for ordinals and with the zero or empty
// value for the other categories. The stored test plays no part; that is IsStoredProp.
bool IsDefaultPropValue(TObject *instance, const PropInfo *prop)
{
    // A write-only property counts as default, since reading it to compare would raise.
    if (!prop->isReadable())
        return true;
    // Without a declared default an ordinal is never at its default, not even at 0. With a default
    // of 5, the value 5 gives true and 0 gives false.
    if (prop->holds<std::int64_t>())
        return prop->defaultValue() && prop->get<std::int64_t>(instance) == *prop->defaultValue();
    if (prop->holds<double>())
        return prop->get<double>(instance) == 0.0;
    if (prop->holds<Currency>())
        return prop->get<Currency>(instance) == Currency();
    if (prop->holds<Variant>())
        return prop->get<Variant>(instance).isEmpty();
    if (prop->holds<QString>())
        return prop->get<QString>(instance).isEmpty();
    if (prop->holds<TObject *>())
        return prop->get<TObject *>(instance) == nullptr;
    if (prop->holds<TMethod>())
        return !prop->get<TMethod>(instance).isAssigned();
    // The interface is the one category left. A category added to PropInfo::Accessors needs its
    // own branch above, or this get raises for it.
    return prop->get<IInterfacePtr>(instance) == nullptr;
}

PropLocation FindPropPath(TObject *instance, const QString &path)
{
    // Yields an empty location for a nil instance, an unknown property or a nil object on the way,
    // where locate would raise.
    return walkPath(instance, path, OnMissing::Empty);
}

// Besides ordinals, this returns the address held by an object or interface property as a number.
// Such a number keeps nothing alive, and SetOrdProp does not take it back.
std::int64_t GetOrdProp(TObject *instance, const PropInfo *prop)
{
    if (prop->holds<std::int64_t>())
        return prop->get<std::int64_t>(instance);
    if (prop->holds<TObject *>())
        return reinterpret_cast<std::intptr_t>(prop->get<TObject *>(instance));
    if (prop->holds<IInterfacePtr>())
        return reinterpret_cast<std::intptr_t>(prop->get<IInterfacePtr>(instance).get());
    // Floats, Currency, strings, variants and events have no ordinal form and end here.
    wrongKind(prop);
}

std::int64_t GetOrdProp(TObject *instance, const QString &name)
{
    return atPath(
        instance, name, [&](TObject *at, const PropInfo *prop) { return GetOrdProp(at, prop); });
}

// An address written as a number would be dereferenced unchecked; objects and interfaces are set
// through their own accessors only.
void SetOrdProp(TObject *instance, const PropInfo *prop, std::int64_t value)
{
    if (!prop->holds<std::int64_t>())
        wrongKind(prop);
    prop->set<std::int64_t>(instance, value);
}

void SetOrdProp(TObject *instance, const QString &name, std::int64_t value)
{
    atPath(instance, name,
        [&](TObject *at, const PropInfo *prop) { return SetOrdProp(at, prop, value); });
}

std::int64_t GetInt64Prop(TObject *instance, const QString &name)
{
    const PropLocation at = locate(instance, name);
    // Reads ordinal storage only: an object or interface property raises here, while GetOrdProp
    // would return its address.
    return at.prop->get<std::int64_t>(at.instance);
}

void SetInt64Prop(TObject *instance, const QString &name, std::int64_t value)
{
    const PropLocation at = locate(instance, name);
    at.prop->set<std::int64_t>(at.instance, value);
}

// Serves both float categories. Currency is stored exactly and becomes a double only on the way
// out; any other category raises in the last get.
double GetFloatProp(TObject *instance, const PropInfo *prop)
{
    if (prop->holds<Currency>())
        return prop->get<Currency>(instance).toDouble();
    return prop->get<double>(instance);
}

double GetFloatProp(TObject *instance, const QString &name)
{
    return atPath(
        instance, name, [&](TObject *at, const PropInfo *prop) { return GetFloatProp(at, prop); });
}

void SetFloatProp(TObject *instance, const PropInfo *prop, double value)
{
    // The Currency branch is needed because set<double> on a Currency property would be a call in
    // the wrong category and raise.
    if (prop->holds<Currency>())
        prop->set<Currency>(instance, Currency::fromDouble(value));
    else
        prop->set<double>(instance, value);
}

void SetFloatProp(TObject *instance, const QString &name, double value)
{
    atPath(instance, name,
        [&](TObject *at, const PropInfo *prop) { return SetFloatProp(at, prop, value); });
}

QString GetStrProp(TObject *instance, const PropInfo *prop)
{
    // No conversion takes place: an enumeration or a number raises here and has to be read through
    // GetEnumProp or GetPropValue.
    return prop->get<QString>(instance);
}

QString GetStrProp(TObject *instance, const QString &name)
{
    return atPath(
        instance, name, [&](TObject *at, const PropInfo *prop) { return GetStrProp(at, prop); });
}

void SetStrProp(TObject *instance, const PropInfo *prop, const QString &value)
{
    prop->set<QString>(instance, value);
}

void SetStrProp(TObject *instance, const QString &name, const QString &value)
{
    atPath(instance, name,
        [&](TObject *at, const PropInfo *prop) { return SetStrProp(at, prop, value); });
}

TObject *GetObjectProp(TObject *instance, const PropInfo *prop)
{
    return prop->get<TObject *>(instance);
}

TObject *GetObjectProp(TObject *instance, const QString &name)
{
    const PropLocation at = locate(instance, name);
    return GetObjectProp(at.instance, at.prop);
}

void SetObjectProp(TObject *instance, const PropInfo *prop, TObject *value)
{
    prop->set<TObject *>(instance, value);
}

void SetObjectProp(TObject *instance, const QString &name, TObject *value)
{
    atPath(instance, name,
        [&](TObject *at, const PropInfo *prop) { return SetObjectProp(at, prop, value); });
}

TMethod GetMethodProp(TObject *instance, const PropInfo *prop)
{
    return prop->get<TMethod>(instance);
}

TMethod GetMethodProp(TObject *instance, const QString &name)
{
    return atPath(
        instance, name, [&](TObject *at, const PropInfo *prop) { return GetMethodProp(at, prop); });
}

void SetMethodProp(TObject *instance, const PropInfo *prop, const TMethod &value)
{
    prop->set<TMethod>(instance, value);
}

void SetMethodProp(TObject *instance, const QString &name, const TMethod &value)
{
    atPath(instance, name,
        [&](TObject *at, const PropInfo *prop) { return SetMethodProp(at, prop, value); });
}

IInterfacePtr GetInterfaceProp(TObject *instance, const PropInfo *prop)
{
    return prop->get<IInterfacePtr>(instance);
}

IInterfacePtr GetInterfaceProp(TObject *instance, const QString &name)
{
    return atPath(instance, name,
        [&](TObject *at, const PropInfo *prop) { return GetInterfaceProp(at, prop); });
}

void SetInterfaceProp(TObject *instance, const PropInfo *prop, const IInterfacePtr &value)
{
    prop->set<IInterfacePtr>(instance, value);
}

void SetInterfaceProp(TObject *instance, const QString &name, const IInterfacePtr &value)
{
    atPath(instance, name,
        [&](TObject *at, const PropInfo *prop) { return SetInterfaceProp(at, prop, value); });
}

// Returns the name of an enumeration or Boolean value and the decimal text of any other ordinal. A
// character property therefore gives its code: 'A' reads as "65".
QString GetEnumProp(TObject *instance, const PropInfo *prop)
{
    // Sets share the integer storage, so the storage test alone would let them in; their text form
    // belongs to GetSetProp.
    if (!prop->holds<std::int64_t>() || prop->kind() == tkSet)
        wrongKind(prop);
    const std::int64_t value = prop->get<std::int64_t>(instance);
    return isEnumerated(prop) ? GetEnumName(prop->typeInfo(), value) : QString::number(value);
}

QString GetEnumProp(TObject *instance, const QString &name)
{
    return atPath(
        instance, name, [&](TObject *at, const PropInfo *prop) { return GetEnumProp(at, prop); });
}

// The reverse of GetEnumProp, with the same split between names and numbers. Names are looked up
// without surrounding blanks.
void SetEnumProp(TObject *instance, const PropInfo *prop, const QString &value)
{
    if (!prop->holds<std::int64_t>() || prop->kind() == tkSet)
        wrongKind(prop);
    // Plain ordinals take the text as a number, so a character property expects "65" here, whereas
    // SetPropValue expects "A".
    if (!isEnumerated(prop)) {
        prop->set<std::int64_t>(instance, StrToInt64(value));
        return;
    }
    // A negative result means that the type has no such name. The test must come before the set,
    // or that marker would be stored as a value.
    const int ordinal = GetEnumValue(prop->typeInfo(), value.trimmed());
    if (ordinal < 0)
        throw EPropertyConvertError(
            classesmsg::text(classesmsg::kInvalidEnumName).arg(prop->typeInfo()->name(), value));
    prop->set<std::int64_t>(instance, ordinal);
}

void SetEnumProp(TObject *instance, const QString &name, const QString &value)
{
    atPath(instance, name,
        [&](TObject *at, const PropInfo *prop) { return SetEnumProp(at, prop, value); });
}

QString GetSetProp(TObject *instance, const PropInfo *prop, bool brackets)
{
    if (prop->kind() != tkSet)
        wrongKind(prop);
    // The storage is signed, while the set functions work on unsigned bits. The cast keeps the bit
    // pattern, so a set that uses bit 63 survives although its stored number is negative.
    return SetToString(
        prop->typeInfo(), std::uint64_t(prop->get<std::int64_t>(instance)), brackets);
}

QString GetSetProp(TObject *instance, const QString &name, bool brackets)
{
    return atPath(instance, name,
        [&](TObject *at, const PropInfo *prop) { return GetSetProp(at, prop, brackets); });
}

void SetSetProp(TObject *instance, const PropInfo *prop, const QString &value)
{
    if (prop->kind() != tkSet)
        wrongKind(prop);
    // StringToSet finishes before the setter is called, so text that it rejects with an exception
    // leaves the property as it was.
    prop->set<std::int64_t>(instance, std::int64_t(StringToSet(prop->typeInfo(), value)));
}

void SetSetProp(TObject *instance, const QString &name, const QString &value)
{
    atPath(instance, name,
        [&](TObject *at, const PropInfo *prop) { return SetSetProp(at, prop, value); });
}

Variant GetVariantProp(TObject *instance, const PropInfo *prop)
{
    return prop->get<Variant>(instance);
}

Variant GetVariantProp(TObject *instance, const QString &name)
{
    return atPath(instance, name,
        [&](TObject *at, const PropInfo *prop) { return GetVariantProp(at, prop); });
}

void SetVariantProp(TObject *instance, const PropInfo *prop, const Variant &value)
{
    prop->set<Variant>(instance, value);
}

void SetVariantProp(TObject *instance, const QString &name, const Variant &value)
{
    atPath(instance, name,
        [&](TObject *at, const PropInfo *prop) { return SetVariantProp(at, prop, value); });
}

namespace {

// Picks the Variant type for an ordinal by the kind of the property, because the storage has
// widened them all to std::int64_t. preferStrings matters only for enumerations and sets;
// Booleans, characters and numbers keep their own type either way.
Variant ordinalValue(const PropInfo *prop, std::int64_t value, bool preferStrings)
{
    const TypeInfo *type = prop->typeInfo();
    switch (type->kind()) {
    case tkBool:
        // Any nonzero ordinal becomes true.
        return Variant(value != 0);
    case tkEnumeration:
        return preferStrings ? Variant(GetEnumName(type, value)) : Variant(int(value));
    case tkSet:
        return preferStrings ? Variant(SetToString(type, std::uint64_t(value)))
                             : Variant(static_cast<long long>(value));
    case tkChar:
    case tkWChar:
    case tkUChar:
        // Only the low 16 bits are kept, which is one UTF-16 unit.
        return Variant(QChar(char16_t(value)));
    case tkInt64:
        return Variant(static_cast<long long>(value));
    case tkQWord:
        // Undoes the signed storage: a stored -1 comes out as 18446744073709551615.
        return Variant(static_cast<unsigned long long>(value));
    default:
        // The remaining kinds are narrowed to 32 bits, and the ordinal type settles the sign. A
        // stored 4294967295 stays so for otULong, while the cast to int would make it -1.
        return type->ordType() == TOrdType::otULong ? Variant(static_cast<unsigned int>(value))
                                                    : Variant(static_cast<int>(value));
    }
}

// The counterpart of ordinalValue. Text is read as the kind demands, as a name, a set, a character
// or a number, and other values are converted as numbers.
std::int64_t ordinalFromValue(const PropInfo *prop, const Variant &value)
{
    const TypeInfo *type = prop->typeInfo();
    if (!value.isText()) {
        // Reduces the value to 0 or 1, so a Boolean property does not receive another nonzero
        // ordinal from here.
        if (type->kind() == tkBool)
            return value.toBool() ? 1 : 0;
        // Read as unsigned so that values above 9223372036854775807 fit; the cast then keeps their
        // bits. 18446744073709551615 is stored as -1, which ordinalValue turns back.
        if (type->kind() == tkQWord)
            return static_cast<std::int64_t>(value.toUInt64());
        return value.toInt64();
    }
    const QString &text = value.textRef();
    switch (type->kind()) {
    case tkBool:
    case tkEnumeration: {
        // Text for a Boolean or an enumeration must be one of the type's names as GetEnumValue
        // knows them. Blanks around it are ignored for the lookup, but the message shows the text
        // as given.
        const int ordinal = GetEnumValue(type, text.trimmed());
        if (ordinal < 0)
            throw EPropertyConvertError(
                classesmsg::text(classesmsg::kInvalidEnumName).arg(type->name(), text));
        return ordinal;
    }
    case tkSet:
        return std::int64_t(StringToSet(type, text));
    case tkChar:
    case tkWChar:
    case tkUChar:
        // Only the first UTF-16 unit counts: "AB" gives 65, and empty text gives the character 0.
        return text.isEmpty() ? 0 : text.front().unicode();
    default:
        return StrToInt64(text);
    }
}

// Names the Variant's type and the property in the message, for a value that cannot be put into
// that category.
[[noreturn]] void unsuitableValue(const PropInfo *prop, const Variant &value)
{
    throw EPropertyError(classesmsg::text(classesmsg::kPropertyValue)
                             .arg(VarTypeAsText(value.type()), prop->name()));
}

} // namespace

// Tests the storage categories one by one and wraps the value in a matching Variant. The order of
// the tests does not matter, as a property holds exactly one category, but the last line relies on
// the interface being the only one left.
Variant GetPropValue(TObject *instance, const PropInfo *prop, bool preferStrings)
{
    if (prop->holds<std::int64_t>())
        return ordinalValue(prop, prop->get<std::int64_t>(instance), preferStrings);
    if (prop->holds<double>()) {
        const double value = prop->get<double>(instance);
        // A date is stored as a plain double; only the type information tells it apart, so that
        // the Variant can carry it as a date.
        return IsDateTimeType(prop->typeInfo()) ? Variant::fromDateTime(value) : Variant(value);
    }
    if (prop->holds<Currency>())
        return Variant(prop->get<Currency>(instance));
    if (prop->holds<QString>())
        return Variant(prop->get<QString>(instance));
    if (prop->holds<Variant>())
        return prop->get<Variant>(instance);
    if (prop->holds<TObject *>()) {
        const TObject *object = prop->get<TObject *>(instance);
        // The Variant gets a weak reference rather than the bare pointer, and an empty reference
        // when the property is nil.
        return Variant(object ? object->weakRef() : WeakObjectRef());
    }
    if (prop->holds<TMethod>())
        return Variant(prop->get<TMethod>(instance));
    return Variant::fromInterface(prop->get<IInterfacePtr>(instance));
}

Variant GetPropValue(TObject *instance, const QString &name, bool preferStrings)
{
    return atPath(instance, name,
        [&](TObject *at, const PropInfo *prop) { return GetPropValue(at, prop, preferStrings); });
}

// Converts the Variant to the storage category of the property and then calls the setter. The
// conversion is evaluated first, so one that raises leaves the property unchanged.
void SetPropValue(TObject *instance, const PropInfo *prop, const Variant &value)
{
    if (prop->holds<std::int64_t>()) {
        prop->set<std::int64_t>(instance, ordinalFromValue(prop, value));
    } else if (prop->holds<double>()) {
        // Dates leave the conversion, including that of text, to toDateTime; text for other floats
        // goes through StrToFloat.
        if (IsDateTimeType(prop->typeInfo()))
            prop->set<double>(instance, value.toDateTime());
        else
            prop->set<double>(
                instance, value.isText() ? StrToFloat(value.textRef()) : value.toDouble());
    } else if (prop->holds<Currency>()) {
        // Text is parsed straight into Currency, without a detour through double that could round
        // the amount.
        prop->set<Currency>(
            instance, value.isText() ? StrToCurr(value.textRef()) : value.toCurrency());
    } else if (prop->holds<QString>()) {
        prop->set<QString>(instance, value.toString());
    } else if (prop->holds<Variant>()) {
        prop->set<Variant>(instance, value);
    } else if (prop->holds<TObject *>()) {
        // Empty and Null are let through along with objects, so that a property can be cleared. A
        // number or text raises here instead of reaching toObject.
        if (!value.isObject() && !value.isEmpty() && !value.isNull())
            unsuitableValue(prop, value);
        prop->set<TObject *>(instance, value.toObject());
    } else if (prop->holds<TMethod>()) {
        prop->set<TMethod>(instance, value.toMethod());
    } else {
        // As in GetPropValue, the last branch stands for the interface category, so a new category
        // needs a branch before it.
        prop->set<IInterfacePtr>(instance, value.toInterface());
    }
}

void SetPropValue(TObject *instance, const QString &name, const Variant &value)
{
    atPath(instance, name,
        [&](TObject *at, const PropInfo *prop) { return SetPropValue(at, prop, value); });
}

} // namespace kiv
