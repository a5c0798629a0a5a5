#pragma once

#include "platform/classes/tobject.h"
#include "platform/core/objectref.h"

#include <concepts>
#include <memory>
#include <utility>

namespace kiv {

// One service slot of the root environment. A counted service is kept by the slot, and
// assigning another releases it. A service implemented by an owned object (a component) is held
// through a weak reference to that object: the slot reads nil once the object is freed, so no
// caller reaches a freed service.
template<class I> class TServiceSlot
{
public:
    I *get() const
    {
        if (m_counted)
            return m_counted.get();
        return m_implementer.get() ? m_owned : nullptr;
    }
    bool isEmpty() const { return get() == nullptr; }

    void set(std::shared_ptr<I> service)
    {
        clear();
        m_counted = std::move(service);
    }
    template<class T>
    requires std::derived_from<T, TObject> && std::derived_from<T, I>
    void set(T *implementer)
    {
        clear();
        if (!implementer)
            return;
        m_owned = implementer;
        m_implementer = implementer->weakRef();
    }
    // Fills the slot only while it reads nil (empty, or its component was freed).
    template<class S> bool setIfEmpty(S &&service)
    {
        if (!isEmpty())
            return false;
        set(std::forward<S>(service));
        return true;
    }
    // Clears the slot only while it holds this very service.
    bool clearIfHeld(const std::shared_ptr<I> &service) { return clearIfHeld(service.get()); }
    template<class T>
    requires std::derived_from<T, I>
    bool clearIfHeld(T *service)
    {
        I *held = m_counted ? m_counted.get() : m_owned;
        if (!service || held != static_cast<I *>(service))
            return false;
        clear();
        return true;
    }

    void clear()
    {
        m_counted.reset();
        m_owned = nullptr;
        // Named: clang 14 does not emit the destructor of a `{}` temporary assigned here.
        m_implementer = WeakObjectRef();
    }

private:
    std::shared_ptr<I> m_counted;
    I *m_owned = nullptr;
    WeakObjectRef m_implementer;
};

} // namespace kiv
