#pragma once

#include "platform/classes/classinfo.h"
#include "platform/classes/tmessage.h"
#include "platform/core/interface.h"
#include "platform/core/objectref.h"

#include <QString>

#include <memory>
#include <type_traits>
#include <utility>

namespace kiv {

template<class T> class ClassBuilder;

namespace detail {

// `new` of a class named through this is a dependent expression, checked only when instantiated:
// clang checks `new` of a plain class name at once and refuses an abstract one even in a
// template nobody instantiates.
template<class T, class...> struct DependentType
{
    using type = T;
};

// The factory of a class: a component is built with its owner, a collection item with its
// collection, anything else with no argument. `make` is a lambda written inside the class (so it
// may call protected constructors); an abstract class gets no factory.
template<class T, class Make> ClassInfo::Factories factoriesOf(Make)
{
    ClassInfo::Factories factories;
    if constexpr (std::is_abstract_v<T>) {
        return factories;
    } else if constexpr (std::is_base_of_v<TComponent, T>) {
        if constexpr (std::is_invocable_v<Make, TComponent *>)
            factories.withOwner = [](TComponent *owner) -> TObject * { return Make {}(owner); };
    } else if constexpr (std::is_base_of_v<TCollectionItem, T>) {
        if constexpr (std::is_invocable_v<Make, TCollection *>)
            factories.withCollection = [](TCollection *c) -> TObject * { return Make {}(c); };
    } else if constexpr (std::is_invocable_v<Make>) {
        factories.plain = []() -> TObject * { return Make {}(); };
    }
    return factories;
}

template<class T> void describeClass(ClassInfo &info)
{
    if constexpr (requires(ClassBuilder<T> & builder) { T::describe(builder); }) {
        ClassBuilder<T> builder(info);
        T::describe(builder);
    }
}

} // namespace detail

// The root of the class model.
//
// Life is two-phase. `T::Create(args…)` (or ClassInfo::create by name) runs the constructor,
// then the virtual Init (the set-up that needs virtual calls), then AfterConstruction. Free runs
// the virtual BeforeDestruction and the class's destruction steps while the object is whole,
// turns every weak handle nil, then deletes. Plain objects (lists, string lists) may also live on
// the stack or in a unique_ptr; components and collection items only through Free.
class TObject
{
public:
    static const ClassInfo *classInfo();
    virtual const ClassInfo *ClassType() const { return classInfo(); }
    QString ClassName() const;
    const ClassInfo *ClassParent() const;
    bool InheritsFrom(const ClassInfo *ancestor) const;
    bool ClassNameIs(const QString &name) const;

    // Must be called on a heap object created through Create or a factory.
    void Free();

    std::shared_ptr<const LifeToken> lifeToken() const;
    WeakObjectRef weakRef() const;

    // The object's own interface table (and its ancestors'); no fallback.
    bool GetInterface(const InterfaceId &id, void **object);
    const MethodInfo *MethodAddress(const QString &name) const;
    QString MethodName(const void *code) const;
    const FieldInfo *FieldAddress(const QString &name) const;

    // Calls the handler the class registered for the message number, else DefaultHandler.
    virtual void Dispatch(TMessage &message);
    virtual void DefaultHandler(TMessage &message);

    TObject(const TObject &) = delete;
    TObject &operator=(const TObject &) = delete;
    virtual ~TObject();

protected:
    TObject() = default;

    virtual void Init();
    virtual void AfterConstruction();
    virtual void BeforeDestruction();
    // What Free does between BeforeDestruction and delete; descendants extend it (components
    // notify partners and free what they own here).
    virtual void runDestruction();

    template<class T> static T *constructed(T *object)
    {
        object->finishConstruction();
        return object;
    }

private:
    friend class ClassInfo;
    void finishConstruction();

    mutable std::shared_ptr<LifeToken> m_token;
    bool m_freeing = false;
};

// Frees an object held by a unique_ptr (owner-less components, collections).
struct FreeDeleter
{
    void operator()(TObject *object) const
    {
        if (object)
            object->Free();
    }
};
template<class T> using OwnedPtr = std::unique_ptr<T, FreeDeleter>;

template<class T> void FreeAndNil(T *&object)
{
    T *doomed = object;
    object = nullptr;
    if (doomed)
        doomed->Free();
}

} // namespace kiv

// Declares a class of the model: its ClassInfo, ClassType, `inherited` and a two-phase Create.
// Put it first in the class body (it leaves the access private):
//   class TProbe : public TComponent
//   {
//       KIV_CLASS(TProbe, TComponent)
//   public:
//       static void describe(ClassBuilder<TProbe> &c);   // published members, optional
//   protected:
//       explicit TProbe(TComponent *owner);
//       ~TProbe() override;
//   };
#define KIV_CLASS(Name, Parent)                                                                    \
public:                                                                                            \
    using inherited = Parent;                                                                      \
    /* The class itself, named so that `new` of it waits for the arguments' types. */              \
    template<class... Args>                                                                        \
    using SelfFor = typename ::kiv::detail::DependentType<Name, Args...>::type;                    \
    static const ::kiv::ClassInfo *classInfo()                                                     \
    {                                                                                              \
        static ::kiv::ClassInfo info(QStringLiteral(#Name), Parent::classInfo(),                   \
            ::kiv::detail::factoriesOf<Name>(                                                      \
                [](auto... args) -> decltype(new SelfFor<decltype(args)...>(args...)) {            \
                    return new SelfFor<decltype(args)...>(args...);                                \
                }),                                                                                \
            &::kiv::detail::describeClass<Name>);                                                  \
        return &info;                                                                              \
    }                                                                                              \
    const ::kiv::ClassInfo *ClassType() const override                                             \
    {                                                                                              \
        return classInfo();                                                                        \
    }                                                                                              \
    template<class... Args> static Name *Create(Args &&...args)                                    \
    {                                                                                              \
        return constructed(new SelfFor<Args...>(std::forward<Args>(args)...));                     \
    }                                                                                              \
                                                                                                   \
private:

#include "platform/classes/classbuilder.h"
