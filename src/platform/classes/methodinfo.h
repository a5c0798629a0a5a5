#pragma once

#include <typeinfo>
#include <utility>

namespace kiv {

class ClassInfo;
class TObject;

namespace detail {

template<class PM> struct MemberFunction;
template<class C, class R, class... A> struct MemberFunction<R (C::*)(A...)>
{
    using Class = C;
    using Signature = R(A...);
};
template<class C, class R, class... A>
struct MemberFunction<R (C::*)(A...) const> : MemberFunction<R (C::*)(A...)>
{ };

} // namespace detail

// The entry of a native method: what the Code of a TMethod points to when the handler is a
// method of an object. One entry exists per member function (MethodInfo::of); classes publish
// entries under names. Code may also point to things that are not entries (a handler-name holder
// kept while a form is read), so a Code is turned into an entry only through fromCode.
class MethodInfo
{
public:
    template<auto PM> static const MethodInfo *of();
    // The entry `code` points to, or nullptr when it is not a method entry.
    static const MethodInfo *fromCode(const void *code);

    MethodInfo(const MethodInfo &) = delete;
    MethodInfo &operator=(const MethodInfo &) = delete;
    ~MethodInfo();

    // The class whose member function this is.
    const ClassInfo *declaringClass() const { return m_classOf(); }
    const std::type_info &signature() const { return *m_signature; }
    template<class Sig> bool hasSignature() const { return *m_signature == typeid(Sig); }

    // Calls the method on the receiver with the signature Sig (written as the method declares
    // it, e.g. void(TObject *)). Raises EInvalidCast when the signature differs or the receiver is
    // nil or not of the declaring class.
    template<class Sig, class... Args>
    decltype(auto) invoke(TObject *receiver, Args &&...args) const
    {
        return Call<Sig>::run(*this, receiver, std::forward<Args>(args)...);
    }

private:
    using Thunk = void (*)();

    MethodInfo(const std::type_info &signature, Thunk thunk, const ClassInfo *(*classOf)());
    [[noreturn]] void signatureMismatch() const;
    static void checkReceiver(TObject *receiver, const ClassInfo *cls);

    template<auto PM, class Sig> struct ThunkFor;
    template<auto PM, class R, class... A> struct ThunkFor<PM, R(A...)>
    {
        static R call(TObject *receiver, A... args)
        {
            using C = typename detail::MemberFunction<decltype(PM)>::Class;
            checkReceiver(receiver, C::classInfo());
            return (static_cast<C *>(receiver)->*PM)(std::forward<A>(args)...);
        }
    };

    template<class Sig> struct Call;
    template<class R, class... A> struct Call<R(A...)>
    {
        template<class... Args>
        static R run(const MethodInfo &method, TObject *receiver, Args &&...args)
        {
            if (!method.hasSignature<R(A...)>())
                method.signatureMismatch();
            const auto thunk = reinterpret_cast<R (*)(TObject *, A...)>(method.m_thunk);
            return thunk(receiver, std::forward<Args>(args)...);
        }
    };

    const std::type_info *m_signature;
    Thunk m_thunk;
    const ClassInfo *(*m_classOf)();
};

template<auto PM> const MethodInfo *MethodInfo::of()
{
    using Traits = detail::MemberFunction<decltype(PM)>;
    static const MethodInfo info(typeid(typename Traits::Signature),
        reinterpret_cast<Thunk>(&ThunkFor<PM, typename Traits::Signature>::call),
        &Traits::Class::classInfo);
    return &info;
}

} // namespace kiv
