#pragma once

#include "platform/classes/methodinfo.h"
#include "platform/classes/tobject.h"
#include "platform/classes/typetraits.h"
#include "platform/core/objectref.h"

#include <initializer_list>
#include <type_traits>
#include <utility>

namespace kiv {

// The value of an event property: a method (Code, Data) with a typed call. Code is opaque: a
// method entry (MethodInfo) fires; anything else (a handler-name holder kept while a form is
// read) and nil fire nothing. Data is the receiver.
template<class Sig> class Event;

template<class R, class... A> class Event<R(A...)>
{
public:
    Event() = default;
    Event(const TMethod &method)
        : m_method(method)
    { }

    const TMethod &method() const { return m_method; }
    void setMethod(const TMethod &method) { m_method = method; }
    void clear() { m_method = {}; }
    bool isAssigned() const { return m_method.Code != nullptr; }
    explicit operator bool() const { return isAssigned(); }

    R operator()(A... args) const
    {
        const MethodInfo *entry = MethodInfo::fromCode(m_method.Code);
        if (!entry) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R();
        }
        return entry->invoke<R(A...)>(
            static_cast<TObject *>(m_method.Data), std::forward<A>(args)...);
    }

    bool operator==(const Event &) const = default;

private:
    TMethod m_method;
};

// The method value of a member function bound to a receiver:
//   button->OnClick = MakeMethod<&TForm1::ButtonClick>(form);
template<auto Method>
TMethod MakeMethod(typename detail::MemberFunction<decltype(Method)>::Class *receiver)
{
    return TMethod {MethodInfo::of<Method>(), static_cast<TObject *>(receiver)};
}

namespace detail {

template<class A> TypeInfo::Param paramOf(const char *name)
{
    TParamFlags flags;
    if constexpr (std::is_lvalue_reference_v<A>)
        flags.include(std::is_const_v<std::remove_reference_t<A>> ? pfConst : pfVar);
    return {QString::fromLatin1(name), flags, TypeInfoOf<std::remove_cvref_t<A>>()};
}

template<class Sig> struct EventSignature;
template<class R, class... A> struct EventSignature<R(A...)>
{
    static TypeInfo make(const QString &name, std::initializer_list<const char *> names)
    {
        const char *const *next = names.begin();
        const auto nextName = [&] { return next != names.end() ? *next++ : ""; };
        std::vector<TypeInfo::Param> params {paramOf<A>(nextName())...};
        if constexpr (std::is_void_v<R>)
            return TypeInfo::method(name, mkProcedure, std::move(params), nullptr);
        else
            return TypeInfo::method(name, mkFunction, std::move(params), TypeInfoOf<R>());
    }
};

} // namespace detail

// The type information of an event type: its signature with the parameter names.
template<class Sig>
TypeInfo methodTypeInfo(const QString &name, std::initializer_list<const char *> paramNames)
{
    return detail::EventSignature<Sig>::make(name, paramNames);
}

} // namespace kiv

// Declares an event type: its C++ signature (var parameters as non-const references) and the
// names of its parameters, in order:
//   KIV_EVENT(TKeyPressEvent, void(TObject *, QChar &), "Sender", "Key")
#define KIV_EVENT(Name, Signature, ...)                                                            \
    class Name : public ::kiv::Event<Signature>                                                    \
    {                                                                                              \
    public:                                                                                        \
        using Event::Event;                                                                        \
        static const ::kiv::TypeInfo *typeInfo()                                                   \
        {                                                                                          \
            static const ::kiv::TypeInfo info                                                      \
                = ::kiv::methodTypeInfo<Signature>(QStringLiteral(#Name), {__VA_ARGS__});          \
            return &info;                                                                          \
        }                                                                                          \
    };                                                                                             \
    inline const ::kiv::TypeInfo *typeInfoOf(const Name *)                                         \
    {                                                                                              \
        return Name::typeInfo();                                                                   \
    }

namespace kiv {

KIV_EVENT(TNotifyEvent, void(TObject *), "Sender")

} // namespace kiv
