#pragma once

#include "platform/classes/methodinfo.h"
#include "platform/classes/tobject.h"
#include "platform/classes/typetraits.h"

#include <functional>
#include <type_traits>

namespace kiv {

// Adjusts a property just declared: its default, stored test or type.
template<class T> class PropBuilder
{
public:
    explicit PropBuilder(PropInfo &info)
        : m_info(info)
    { }

    // The default of an ordinal property: the writer leaves the property out at this value.
    PropBuilder &defaultValue(std::int64_t value)
    {
        m_info.setDefaultValue(value);
        return *this;
    }
    template<class V>
    requires std::is_enum_v<V> || detail::SetType<V> || std::same_as<V, bool> PropBuilder &
    defaultValue(const V &value)
    {
        return defaultValue(ValueTraits<V>::store(value));
    }
    PropBuilder &noDefault()
    {
        m_info.setDefaultValue(std::nullopt);
        return *this;
    }
    PropBuilder &stored(bool stored)
    {
        m_info.setStored(stored);
        return *this;
    }
    // A stored test: a member function or callable taking the instance.
    template<class Test>
    requires std::is_invocable_r_v<bool, Test, T &> PropBuilder &stored(Test test)
    {
        m_info.setStoredTest(
            [test](TObject *object) { return bool(std::invoke(test, *static_cast<T *>(object))); });
        return *this;
    }
    // Another type of the same storage category ("TColor" for an integer, "TCaption" for a
    // string).
    PropBuilder &type(const TypeInfo *type)
    {
        m_info.setTypeInfo(type);
        return *this;
    }

private:
    PropInfo &m_info;
};

// Declares the published members of a class inside its describe function:
//   static void describe(ClassBuilder<TProbe> &c)
//   {
//       c.prop(u"Caption"_s, &TProbe::Caption, &TProbe::SetCaption);
//       c.prop(u"Align"_s, &TProbe::Align, &TProbe::SetAlign).defaultValue(alNone);
//       c.prop(u"Count"_s, &TProbe::Count);                      // read-only
//       c.prop(u"OnClick"_s, &TProbe::OnClick);                  // over a data member
//       c.method<&TProbe::ButtonClick>(u"ButtonClick"_s);
//       c.field(u"Button1"_s, &TProbe::Button1);
//       c.implements<IProbe>();
//       c.implementsBy<IHelper, &TProbe::Helper>();           // through a held object
//   }
// The property's type comes from the getter's C++ type (see ValueTraits).
template<class T> class ClassBuilder
{
public:
    explicit ClassBuilder(ClassInfo &info)
        : m_info(info)
    { }

    const ClassInfo &classInfo() const { return m_info; }

    // A property read by `getter` (a member function or a callable taking T&) and written by
    // `setter` (a member function or a callable taking T& and the value), or read-only.
    template<class Getter, class Setter = std::nullptr_t>
    requires(!std::is_member_object_pointer_v<Getter>) PropBuilder<T> prop(
        const QString &name, Getter getter, Setter setter = nullptr)
    {
        using Value = std::remove_cvref_t<std::invoke_result_t<Getter, T &>>;
        using Traits = ValueTraits<Value>;
        using Storage = typename Traits::Storage;
        PropInfo::Access<Storage> access;
        access.get = [getter](TObject *object) -> Storage {
            return Traits::store(std::invoke(getter, *static_cast<T *>(object)));
        };
        if constexpr (!std::is_null_pointer_v<Setter>) {
            access.set = [setter, name](TObject *object, const Storage &value) {
                std::invoke(setter, *static_cast<T *>(object), Traits::load(value, name));
            };
        }
        return PropBuilder<T>(
            m_info.addProperty(PropInfo(name, Traits::type(), std::move(access))));
    }

    // A property over a data member.
    template<class M, class C>
    requires(std::is_base_of_v<C, T> && !std::is_function_v<M>) PropBuilder<T> prop(
        const QString &name, M C::*member)
    {
        return prop(
            name, [member](T &object) -> const M & { return object.*member; },
            [member](T &object, const M &value) { object.*member = value; });
    }

    // An inherited property declared again, to change its default or stored test.
    PropBuilder<T> inheritedProp(const QString &name)
    {
        return PropBuilder<T>(m_info.redeclareProperty(name));
    }

    template<auto Method> void method(const QString &name)
    {
        m_info.addMethod(name, MethodInfo::of<Method>());
    }

    template<class F, class C>
    requires(std::is_base_of_v<C, T> &&std::is_base_of_v<TObject, F>) void field(
        const QString &name, F *C::*member)
    {
        m_info.addField(FieldInfo(
            name, F::classInfo(),
            [member](TObject *object) -> TObject * { return static_cast<T *>(object)->*member; },
            [member](TObject *object, TObject *value) {
                static_cast<T *>(object)->*member = static_cast<F *>(value);
            }));
    }

    // The interface and the bases it lists (KIV_INTERFACE_BASES), the interface first.
    template<class I> void implements()
    {
        static_assert(std::is_base_of_v<I, T>, "the class must derive from the interface");
        m_info.addInterface(I::iid(),
            [](TObject *object) -> void * { return static_cast<I *>(static_cast<T *>(object)); });
        if constexpr (requires { typename I::InterfaceBasesOwner; }) {
            if constexpr (std::is_same_v<typename I::InterfaceBasesOwner, I>)
                implementsAll(typename I::InterfaceBases {});
        }
    }

    // The interface answered by an object the instance holds, as `Holder` (a member function
    // without arguments) returns it; a nil holder answers no interface. The held object is an
    // identity of its own: only this interface of it is the instance's.
    template<class I, auto Holder> void implementsBy()
    {
        m_info.addInterface(I::iid(), [](TObject *object) -> void * {
            return static_cast<I *>((static_cast<T *>(object)->*Holder)());
        });
    }

    template<auto Handler> void message(std::uint32_t number)
    {
        m_info.addMessageHandler(number, [](TObject *object, TMessage &message) {
            (static_cast<T *>(object)->*Handler)(message);
        });
    }

private:
    template<class... I> void implementsAll(InterfaceList<I...>) { (implements<I>(), ...); }

    ClassInfo &m_info;
};

} // namespace kiv
