#pragma once

#include "env/kivclsintf.h"
#include "env/scriptvalues.h"
#include "foundation/kivsys.h"
#include "platform/classes/classinfo.h"
#include "platform/classes/tobject.h"
#include "platform/classes/typeinfo.h"
#include "platform/core/currency.h"
#include "platform/core/variant.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace kiv {

// A script binding library is one table of rows, registered in order by RegisterBindingTable:
// classes first, then members, each under its name as written ("TLIST.Items:TObject",
// "TDATASET.tryPOST"). Member rows are made by ProcRow, FuncRow, PropRow and IndexedPropRow from
// the native member (or a free routine taking the instance first); their callbacks are generated
// from its C++ type: the instance checked with CheckClass against the class the row names, each
// argument read by position with the Variant conversions, the result stored, var arguments
// written back. Rows whose callback does more name a hand-written callback (HandProcRow ...).

enum class TBindingKind : std::uint8_t { Class, Proc, Func, Prop, IndexedProp, Const };

struct TBindingRow
{
    TBindingKind kind = TBindingKind::Proc;
    QString name;
    // Class rows: the class registered; member rows: the class the instance is checked against
    // (nil for routines that ignore the instance).
    const ClassInfo *nativeClass = nullptr;
    // Procedures and functions: the routine; properties: the getter.
    TClsProc proc = nullptr;
    TClsProc setter = nullptr;
    std::vector<std::uint8_t> modes;
    int indexCount = 0;
    Variant value;
    QString help;

    TBindingRow &&withHelp(const QString &text) &&
    {
        help = text;
        return std::move(*this);
    }
};

using TBindingTable = std::vector<TBindingRow>;

// Registers the rows in order through the installed script host. A member the host refuses
// (unknown class, name already there) yields no entry and no help text; a property row whose
// name the class's own type information already publishes replaces that published property
// (the library's accessor is the script's: Booleans as Booleans, 64-bit values whole).
void RegisterBindingTable(const TBindingTable &table);

// The items of an open-array argument: element 0 the count N, elements 1..N the items. Not an
// array, a count that is not a number, negative or beyond the array's bounds raise EVariantError
// descendants before anything is read.
std::vector<Variant> OpenArrayValues(const Variant &argument);

// Raises the plain exception for a call with fewer arguments than the routine's parameters.
[[noreturn]] void RaiseMissingArgument(int position);
// Raises ERangeError for an ordinal outside its enumeration.
[[noreturn]] void RaiseOrdinalRange(std::int64_t value);
// Raises the script's error for a member reached through nil (a variable never assigned, an
// object freed): the class check's text names no member and is not the script writer's language.
[[noreturn]] void RaiseNilInstance(const ClassInfo *cls);

// The instance of a member call: nil raises RaiseNilInstance, an object of another class the
// class check's error.
template<class T> T *CheckInstance(TObject *instance)
{
    if (!instance)
        RaiseNilInstance(T::classInfo());
    return CheckClass<T>(instance);
}

// Marks the value shape of a property when the C++ type does not say it: TDateTime is a double.
struct TAsDate
{ };

namespace binding {

template<class T> using Bare = std::remove_cvref_t<T>;

template<class T>
inline constexpr bool IsObjectPointer
    = std::is_pointer_v<T> &&std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<T>>>;

// Variant -> native.
template<class T, class Shape = void> Bare<T> FromVariant(const Variant &value)
{
    using U = Bare<T>;
    if constexpr (std::is_same_v<Shape, TAsDate>)
        return value.toDateTime();
    else if constexpr (std::is_same_v<U, Variant>)
        return value;
    else if constexpr (std::is_same_v<U, QString>)
        return value.toString();
    else if constexpr (std::is_same_v<U, bool>)
        return value.toBool();
    else if constexpr (std::is_same_v<U, double>)
        return value.toDouble();
    else if constexpr (std::is_same_v<U, Currency>)
        return value.toCurrency();
    else if constexpr (std::is_same_v<U, std::int64_t>)
        return value.toInt64();
    else if constexpr (std::is_same_v<U, std::int32_t>)
        return value.toInt();
    else if constexpr (std::is_integral_v<U>) {
        const std::int64_t number = value.toInt64();
        if (number < std::int64_t(std::numeric_limits<U>::min())
            || number > std::int64_t(std::numeric_limits<U>::max()))
            RaiseOrdinalRange(number);
        return U(number);
    } else if constexpr (std::is_enum_v<U>) {
        const std::int64_t number = value.toInt64();
        std::int64_t count = std::numeric_limits<std::int32_t>::max();
        if constexpr (requires { typeInfoOf(static_cast<const U *>(nullptr)); })
            count = typeInfoOf(static_cast<const U *>(nullptr))->enumNames().size();
        if (number < 0 || number >= count)
            RaiseOrdinalRange(number);
        return U(number);
    } else if constexpr (std::is_same_v<U, void *>)
        return VariantToObject(value);
    else if constexpr (IsObjectPointer<U>) {
        using Object = std::remove_cv_t<std::remove_pointer_t<U>>;
        return CheckClassOrNil<Object>(VariantToObject(value));
    } else if constexpr (std::is_same_v<U, std::vector<Variant>>)
        return OpenArrayValues(value);
    else
        static_assert(sizeof(U) == 0, "no Variant conversion for this argument type");
}

// Native -> Variant.
template<class Shape = void, class T> Variant ToVariant(const T &value)
{
    using U = Bare<T>;
    if constexpr (std::is_same_v<Shape, TAsDate>)
        return Variant::fromDateTime(value);
    else if constexpr (std::is_same_v<U, Variant>)
        return value;
    else if constexpr (
        std::is_same_v<U,
            QString> || std::is_same_v<U, bool> || std::is_same_v<U, double> || std::is_same_v<U, Currency>)
        return Variant(value);
    else if constexpr (std::is_same_v<U, std::int64_t>)
        return Variant(static_cast<long long>(value));
    else if constexpr (std::is_integral_v<U>)
        return Variant(static_cast<int>(value));
    else if constexpr (std::is_enum_v<U>)
        return Variant(static_cast<long long>(value));
    else if constexpr (std::is_same_v<U, void *> || std::is_same_v<U, const void *>)
        return PointerToVariant(value);
    else if constexpr (IsObjectPointer<U>)
        return ObjectToVariant(const_cast<std::remove_cv_t<std::remove_pointer_t<U>> *>(value));
    else
        static_assert(sizeof(U) == 0, "no Variant conversion for this result type");
}

// The mode byte of a parameter type: 1 by reference, 3 an open array, 0 by value.
template<class A> constexpr std::uint8_t ModeOf()
{
    if constexpr (std::is_same_v<Bare<A>, std::vector<Variant>>)
        return 3;
    else if constexpr (std::is_lvalue_reference_v<
                           A> && !std::is_const_v<std::remove_reference_t<A>>)
        return 1;
    else
        return 0;
}

// What a member pointer or a free routine taking the instance first looks like.
template<class F> struct Callable;
template<class R, class C, class... A> struct Callable<R (C::*)(A...)>
{
    using Result = R;
    using Self = C;
    using Args = std::tuple<A...>;
};
template<class R, class C, class... A> struct Callable<R (C::*)(A...) const>
{
    using Result = R;
    using Self = C;
    using Args = std::tuple<A...>;
};
template<class R, class C, class... A> struct Callable<R (*)(C *, A...)>
{
    using Result = R;
    using Self = C;
    using Args = std::tuple<A...>;
};

template<auto F> using SelfOf = typename Callable<decltype(F)>::Self;

template<class Args, std::size_t... I> std::vector<std::uint8_t> modesOf(std::index_sequence<I...>)
{
    if constexpr (sizeof...(I) == 0)
        return {2};
    else
        return {ModeOf<std::tuple_element_t<I, Args>>()...};
}

inline void checkArgCount(int high, int needed)
{
    if (high + 1 < needed)
        RaiseMissingArgument(high + 1);
}

// An argument converted for the call. A text argument taken by const reference reads the
// Variant's own text without a copy (the argument slot outlives the call).
template<class A> struct ArgSlot
{
    explicit ArgSlot(const Variant &source)
        : value(FromVariant<A>(source))
    { }
    Bare<A> &get() { return value; }
    Bare<A> value;
};
template<> struct ArgSlot<const QString &>
{
    explicit ArgSlot(const Variant &source)
        : text(source.isText() ? &source.textRef() : nullptr)
        , converted(text ? QString() : source.toString())
    { }
    const QString &get() const { return text ? *text : converted; }
    const QString *text;
    QString converted;
};

// A var argument's new value goes back into its slot.
template<class A, class V> void writeBack(Variant &slot, const V &value)
{
    if constexpr (ModeOf<A>() == 1)
        slot = ToVariant(value);
}

// Calls F on the checked instance with args[first + I] converted; var arguments written back.
template<auto F, class Owner, class Shape, std::size_t... I>
void invoke(Variant &result, Owner *self, Variant *args, std::index_sequence<I...>)
{
    using C = Callable<decltype(F)>;
    using Args = typename C::Args;
    std::tuple<ArgSlot<std::tuple_element_t<I, Args>>...> values {
        ArgSlot<std::tuple_element_t<I, Args>>(args[I])...};
    if constexpr (std::is_void_v<typename C::Result>) {
        std::invoke(F, self, std::get<I>(values).get()...);
    } else {
        result = ToVariant<Shape>(std::invoke(F, self, std::get<I>(values).get()...));
    }
    (writeBack<std::tuple_element_t<I, Args>>(args[I], std::get<I>(values).get()), ...);
}

template<auto F, class Owner, class Shape>
void memberCallback(Variant &result, TObject *instance, Variant *args, int high)
{
    using Args = typename Callable<decltype(F)>::Args;
    constexpr std::size_t count = std::tuple_size_v<Args>;
    Owner *self = CheckInstance<Owner>(instance);
    checkArgCount(high, int(count));
    invoke<F, Owner, Shape>(result, self, args, std::make_index_sequence<count>());
}

// A setter: the indexes at 0..n-1, the new value at n, passed in that order to F.
template<auto F, class Owner, class Shape>
void setterCallback(Variant &, TObject *instance, Variant *args, int high)
{
    using Args = typename Callable<decltype(F)>::Args;
    constexpr std::size_t count = std::tuple_size_v<Args>;
    Owner *self = CheckInstance<Owner>(instance);
    checkArgCount(high, int(count));
    constexpr std::size_t last = count - 1;
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        std::invoke(F, self, FromVariant<std::tuple_element_t<I, Args>>(args[I])...,
            FromVariant<std::tuple_element_t<last, Args>, Shape>(args[last]));
    }
    (std::make_index_sequence<last>());
}

template<auto F> constexpr bool IsNull = std::is_same_v<decltype(F), std::nullptr_t>;

} // namespace binding

// A procedure or function row: the mode bytes come from the parameters (by value 0, a non-const
// reference 1, std::vector<Variant> 3 as an open array; none gives the lone byte 2).
template<auto F, class Owner = binding::SelfOf<F>> TBindingRow ProcRow(const QString &name)
{
    using Args = typename binding::Callable<decltype(F)>::Args;
    TBindingRow row;
    row.kind = TBindingKind::Proc;
    row.name = name;
    row.nativeClass = Owner::classInfo();
    row.proc = &binding::memberCallback<F, Owner, void>;
    row.modes = binding::modesOf<Args>(std::make_index_sequence<std::tuple_size_v<Args>>());
    return row;
}

template<auto F, class Owner = binding::SelfOf<F>> TBindingRow FuncRow(const QString &name)
{
    TBindingRow row = ProcRow<F, Owner>(name);
    row.kind = TBindingKind::Func;
    return row;
}

// A property: the getter takes no argument; the setter (nullptr: read-only) takes the value.
template<auto Get, auto Set = nullptr, class Shape = void, class Owner = binding::SelfOf<Get>>
TBindingRow PropRow(const QString &name)
{
    TBindingRow row;
    row.kind = TBindingKind::Prop;
    row.name = name;
    row.nativeClass = Owner::classInfo();
    row.proc = &binding::memberCallback<Get, Owner, Shape>;
    if constexpr (!binding::IsNull<Set>)
        row.setter = &binding::setterCallback<Set, Owner, Shape>;
    return row;
}

// An indexed property: the getter takes the indexes; the setter the indexes and the value.
template<auto Get, auto Set = nullptr, class Shape = void, class Owner = binding::SelfOf<Get>>
TBindingRow IndexedPropRow(const QString &name)
{
    TBindingRow row = PropRow<Get, Set, Shape, Owner>(name);
    row.kind = TBindingKind::IndexedProp;
    row.indexCount = int(std::tuple_size_v<typename binding::Callable<decltype(Get)>::Args>);
    return row;
}

// Rows whose callback is written by hand; `checked` is the class the callback checks.
TBindingRow HandProcRow(const QString &name, const ClassInfo *checked, TClsProc proc,
    std::initializer_list<std::uint8_t> modes);
TBindingRow HandFuncRow(const QString &name, const ClassInfo *checked, TClsProc proc,
    std::initializer_list<std::uint8_t> modes);
TBindingRow HandPropRow(
    const QString &name, const ClassInfo *checked, TClsProc getter, TClsProc setter);
TBindingRow HandIndexedPropRow(const QString &name, const ClassInfo *checked, int indexCount,
    TClsProc getter, TClsProc setter);

TBindingRow ClassRow(const ClassInfo *nativeClass);
template<class T> TBindingRow ClassRow()
{
    return ClassRow(T::classInfo());
}
TBindingRow ConstRow(const QString &name, const Variant &value);
// An enumeration member's constant: its ordinal as a 64-bit integer.
TBindingRow OrdinalConstRow(const QString &name, std::int64_t ordinal);

} // namespace kiv
