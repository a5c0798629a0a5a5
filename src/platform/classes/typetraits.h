/*
 * Maps C++ value types to a TypeInfo and to a few storage types: 64-bit integers for ordinals and
 * sets, and double, Currency, Variant, QString, TObject *, TMethod or IInterfacePtr for the rest.
 * A value passes through store() on its way into the storage and through load() on its way back,
 * and load() uses the property name only for the text of an error. The concepts in detail decide
 * which specialisation a type gets. Enumerations, named sets and events take their TypeInfo from a
 * typeInfoOf overload that must be declared for them, while the other types get theirs from
 * functions in detail or from their class.
 */
#pragma once

#include "platform/classes/classesmessages.h"
#include "platform/classes/classinfo.h"
#include "platform/classes/typeinfo.h"
#include "platform/core/currency.h"
#include "platform/core/exceptions.h"
#include "platform/core/interface.h"
#include "platform/core/objectref.h"
#include "platform/core/variant.h"

#include <QChar>
#include <QString>

#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>

namespace kiv {

class TObject;

// How a C++ value type appears to the type information: its TypeInfo, and the conversion to and
// from the storage of its category (see PropInfo). load raises when a stored value does not fit
// the C++ type (an ordinal out of an enumeration's range, an object of a foreign class).
template<class V> struct ValueTraits;

// ValueTraits has no general definition, so asking for a type without a specialisation fails to
// compile instead of answering null.
template<class V> const TypeInfo *TypeInfoOf()
{
    return ValueTraits<V>::type();
}

namespace detail {

bool objectInheritsFrom(const TObject *object, const ClassInfo *cls);
QString objectClassName(const TObject *object);
[[noreturn]] void raiseRange(std::int64_t value, const QString &property);

// The null pointer only selects the overload, which argument-dependent look-up finds in the
// namespace of V; the functions made by KIV_ENUM and KIV_SET do not read it.
template<class V>
concept HasTypeInfoOf = requires
{
    typeInfoOf(static_cast<const V *>(nullptr));
};

// Recognises a set by its shape, a 64-bit mask out and in, together with a typeInfoOf overload. A
// bare SetOf over an enumeration does not match through the overload of a KIV_SET type, because a
// base pointer does not convert to a derived one.
template<class V>
concept SetType = HasTypeInfoOf<V> && requires(const V &value)
{
    {
        value.bits()
        } -> std::same_as<std::uint64_t>;
    V::fromBits(std::uint64_t(0));
};

// An event must be buildable from a TMethod and give one back, so that it survives the trip
// through the storage. A type must not satisfy SetType as well: neither concept implies the other,
// and the choice of traits would be ambiguous.
template<class V>
concept EventType
    = HasTypeInfoOf<V> && std::is_constructible_v<V, TMethod> && requires(const V &value)
{
    {
        value.method()
        } -> std::convertible_to<TMethod>;
};

// The class pointed to must be fully defined wherever its traits are used, since is_base_of needs
// the definition to see the base.
template<class V>
concept ObjectPointer
    = std::is_pointer_v<V> && std::is_class_v<std::remove_pointer_t<V>> && std::is_base_of_v<
        TObject, std::remove_cv_t<std::remove_pointer_t<V>>>;

// Leaves out classes that also derive from TObject, so that a pointer to an object implementing
// interfaces is stored as an object. The I * traits are the more specialised pattern and would win
// otherwise.
template<class I>
concept InterfaceClass = std::is_base_of_v<IInterface, I> && !std::is_base_of_v<TObject, I>;

// bool and char have traits and kinds of their own, and wide characters go through QChar. wchar_t
// and char32_t still count as integers.
template<class V>
concept PlainInteger = std::integral<V> && !std::same_as<V,
                           bool> && !std::same_as<V, char> && !std::same_as<V, char16_t>;

// There is one static per C++ type, not per width: long and long long get separate instances even
// where both have 64 bits, so plain integers are better compared by kind or range than by address.
template<class V> const TypeInfo *integerType()
{
    static const TypeInfo info = [] {
        constexpr bool isSigned = std::is_signed_v<V>;
        constexpr std::int64_t lowest = std::int64_t(std::numeric_limits<V>::min());
        // The largest unsigned 64-bit value does not fit std::int64_t, so the upper bound of that
        // type is capped at 2^63 - 1. Narrower unsigned types keep their true maximum, such as
        // 4294967295 for 32 bits.
        constexpr std::int64_t highest = sizeof(V) < 8 || isSigned
            ? std::int64_t(std::numeric_limits<V>::max())
            : std::numeric_limits<std::int64_t>::max();
        if constexpr (sizeof(V) == 1)
            return TypeInfo::ordinal(isSigned ? QStringLiteral("ShortInt") : QStringLiteral("Byte"),
                tkInteger, isSigned ? TOrdType::otSByte : TOrdType::otUByte, lowest, highest);
        else if constexpr (sizeof(V) == 2)
            return TypeInfo::ordinal(isSigned ? QStringLiteral("SmallInt") : QStringLiteral("Word"),
                tkInteger, isSigned ? TOrdType::otSWord : TOrdType::otUWord, lowest, highest);
        else if constexpr (sizeof(V) == 4)
            return TypeInfo::ordinal(
                isSigned ? QStringLiteral("Integer") : QStringLiteral("Cardinal"), tkInteger,
                isSigned ? TOrdType::otSLong : TOrdType::otULong, lowest, highest);
        else
            return TypeInfo::ordinal(isSigned ? QStringLiteral("Int64") : QStringLiteral("UInt64"),
                isSigned ? tkInt64 : tkQWord, isSigned ? TOrdType::otSQWord : TOrdType::otUQWord,
                lowest, highest);
    }();
    return &info;
}

const TypeInfo *booleanType();
const TypeInfo *charType();
const TypeInfo *wideCharType();
const TypeInfo *singleType();
const TypeInfo *doubleType();
const TypeInfo *stringType();
const TypeInfo *methodType();
const TypeInfo *currencyType();
const TypeInfo *variantType();

} // namespace detail

// TDateTime is a double: a date-time property names its type with .type(TypeInfoOfDateTime())
// (or the date or time one), so that it reads as a date Variant.
const TypeInfo *TypeInfoOfDateTime();
const TypeInfo *TypeInfoOfDate();
const TypeInfo *TypeInfoOfTime();
bool IsDateTimeType(const TypeInfo *type);

template<> struct ValueTraits<bool>
{
    using Storage = std::int64_t;
    static const TypeInfo *type() { return detail::booleanType(); }
    static Storage store(bool value) { return value ? 1 : 0; }
    // Any non-zero ordinal loads as true, -1 as well as 1, although store() writes only 0 or 1.
    static bool load(Storage value, const QString &) { return value != 0; }
};

template<detail::PlainInteger V> struct ValueTraits<V>
{
    using Storage = std::int64_t;
    static const TypeInfo *type() { return detail::integerType<V>(); }
    // An unsigned 64-bit value above 2^63 - 1 is kept as the negative number with the same bits,
    // and load() restores it: 18446744073709551615 is stored as -1.
    static Storage store(V value) { return static_cast<Storage>(value); }
    // Truncates to the width of V, as ordinal properties always did.
    static V load(Storage value, const QString &) { return static_cast<V>(value); }
};

template<> struct ValueTraits<char>
{
    using Storage = std::int64_t;
    static const TypeInfo *type() { return detail::charType(); }
    // Goes through unsigned char because plain char may be signed: the byte 0xFF must be stored as
    // 255, not as -1.
    static Storage store(char value) { return static_cast<unsigned char>(value); }
    static char load(Storage value, const QString &) { return static_cast<char>(value); }
};

template<> struct ValueTraits<QChar>
{
    using Storage = std::int64_t;
    static const TypeInfo *type() { return detail::wideCharType(); }
    static Storage store(QChar value) { return value.unicode(); }
    // Keeps the low 16 bits only, so 0x10041 loads as 0x0041.
    static QChar load(Storage value, const QString &) { return QChar(char16_t(value)); }
};

template<class V>
requires std::is_enum_v<V>
struct ValueTraits<V>
{
    using Storage = std::int64_t;
    // The specialisation matches every enumeration, but one without a typeInfoOf overload fails to
    // compile here.
    static const TypeInfo *type() { return typeInfoOf(static_cast<const V *>(nullptr)); }
    static Storage store(V value) { return static_cast<Storage>(value); }
    static V load(Storage value, const QString &property)
    {
        // The lower bound is fixed at 0 because members are numbered from 0; the upper one comes
        // from the type information. store() makes no such check, so a bad ordinal is noticed only
        // on loading.
        if (value < 0 || value > type()->maxValue())
            detail::raiseRange(value, property);
        return static_cast<V>(value);
    }
};

template<detail::SetType V> struct ValueTraits<V>
{
    using Storage = std::int64_t;
    static const TypeInfo *type() { return typeInfoOf(static_cast<const V *>(nullptr)); }
    static Storage store(const V &value) { return static_cast<Storage>(value.bits()); }
    static V load(Storage value, const QString &property)
    {
        // Unsigned, so that the right shift below brings in zeros even when bit 63 is set.
        const auto bits = static_cast<std::uint64_t>(value);
        const qsizetype members = type()->elementType()->enumNames().size();
        // Bits at or above the member count belong to no member: with 3 members the mask 8 shifted
        // right by 3 leaves 1 and raises. The test against 64 must come first, since shifting a
        // 64-bit value by its full width is undefined.
        if (members < 64 && (bits >> members) != 0)
            detail::raiseRange(value, property);
        return V(V::fromBits(bits));
    }
};

template<std::floating_point V> struct ValueTraits<V>
{
    using Storage = double;
    static const TypeInfo *type()
    {
        // long double is described as Double too, and store() drops whatever precision a double
        // cannot hold.
        return sizeof(V) == sizeof(float) ? detail::singleType() : detail::doubleType();
    }
    static Storage store(V value) { return static_cast<Storage>(value); }
    static V load(Storage value, const QString &) { return static_cast<V>(value); }
};

template<> struct ValueTraits<Currency>
{
    using Storage = Currency;
    static const TypeInfo *type() { return detail::currencyType(); }
    static Currency store(Currency value) { return value; }
    static Currency load(Currency value, const QString &) { return value; }
};

template<> struct ValueTraits<Variant>
{
    using Storage = Variant;
    static const TypeInfo *type() { return detail::variantType(); }
    // Returns the argument itself to save a copy, so the result lives no longer than the argument;
    // a caller passing a temporary must copy it within the same expression. The QString and
    // TMethod traits do the same.
    static const Variant &store(const Variant &value) { return value; }
    static const Variant &load(const Variant &value, const QString &) { return value; }
};

template<> struct ValueTraits<QString>
{
    using Storage = QString;
    static const TypeInfo *type() { return detail::stringType(); }
    static const QString &store(const QString &value) { return value; }
    static const QString &load(const QString &value, const QString &) { return value; }
};

template<detail::ObjectPointer V> struct ValueTraits<V>
{
    using Class = std::remove_cv_t<std::remove_pointer_t<V>>;
    using Storage = TObject *;
    static const TypeInfo *type() { return Class::classInfo()->typeInfo(); }
    // Drops const so that pointers to const share the one storage type; load() puts back the const
    // that V asks for.
    static Storage store(V value) { return const_cast<Class *>(value); }
    static V load(Storage value, const QString &property)
    {
        // nil loads as nil for every class. Any other object must be of Class or a descendant,
        // which is what makes the static_cast down from TObject valid.
        if (value && !detail::objectInheritsFrom(value, Class::classInfo()))
            throw EPropertyError(classesmsg::text(classesmsg::kPropertyClass)
                                     .arg(property, detail::objectClassName(value)));
        return static_cast<V>(value);
    }
};

template<detail::EventType V> struct ValueTraits<V>
{
    using Storage = TMethod;
    static const TypeInfo *type() { return typeInfoOf(static_cast<const V *>(nullptr)); }
    static Storage store(const V &value) { return value.method(); }
    static V load(const Storage &value, const QString &) { return V(value); }
};

template<> struct ValueTraits<TMethod>
{
    using Storage = TMethod;
    static const TypeInfo *type() { return detail::methodType(); }
    static const TMethod &store(const TMethod &value) { return value; }
    static const TMethod &load(const TMethod &value, const QString &) { return value; }
};

namespace detail {

template<class I> I *queryInterface(const IInterfacePtr &value, const QString &property)
{
    if (!value)
        return nullptr;
    void *found = nullptr;
    if (value->QueryInterface(I::iid(), &found) != S_OK || !found)
        throw EPropertyError(classesmsg::text(classesmsg::kPropertyInterface)
                                 .arg(QString::fromLatin1(I::iid().name), property));
    // A cast from void * adjusts no base offset, so QueryInterface must have written a pointer to
    // exactly I.
    return static_cast<I *>(found);
}

template<class I> const TypeInfo *interfaceType()
{
    static const TypeInfo info = TypeInfo::interface(I::iid());
    return &info;
}

} // namespace detail

// A counted interface: the storage shares the count.
template<detail::InterfaceClass I> struct ValueTraits<std::shared_ptr<I>>
{
    using Storage = IInterfacePtr;
    static const TypeInfo *type() { return detail::interfaceType<I>(); }
    static Storage store(const std::shared_ptr<I> &value) { return value; }
    static std::shared_ptr<I> load(const Storage &value, const QString &property)
    {
        I *found = detail::queryInterface<I>(value, property);
        // The aliasing constructor points at the interface found but shares the count of the
        // stored one, so the result keeps the object alive by itself.
        return found ? std::shared_ptr<I>(value, found) : nullptr;
    }
};

// A non-counted interface: stored as a pointer that owns nothing.
template<detail::InterfaceClass I> struct ValueTraits<I *>
{
    using Storage = IInterfacePtr;
    static const TypeInfo *type() { return detail::interfaceType<I>(); }
    // Aliasing an empty shared_ptr gives a pointer with no count behind it: get() answers value,
    // use_count() is 0 and nothing is ever deleted. The object must therefore outlive the stored
    // value.
    static Storage store(I *value) { return IInterfacePtr(IInterfacePtr(), value); }
    static I *load(const Storage &value, const QString &property)
    {
        return detail::queryInterface<I>(value, property);
    }
};

} // namespace kiv
