#pragma once

#include "platform/core/objectref.h"

#include <memory>

namespace kiv {

// A typed weak handle: nil once the object is freed. For modal loops, posted messages and other
// code that must not touch an object that died meanwhile.
template<class T> class WeakRef
{
public:
    WeakRef() = default;
    WeakRef(T *object)
        : m_object(object)
        , m_token(object ? object->lifeToken() : nullptr)
    { }

    T *get() const { return m_token && m_token->alive ? m_object : nullptr; }
    T *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const WeakRef &other) const { return get() == other.get(); }
    void reset() { *this = WeakRef(); }

private:
    T *m_object = nullptr;
    std::shared_ptr<const LifeToken> m_token;
};

} // namespace kiv
