#pragma once

#include <memory>

namespace kiv {

class TObject; // the component model (platform/classes)
class ClassInfo; // run-time type information (platform/classes)

// Shared by an object and every weak handle to it; the object clears `alive` when it is freed.
// Lives in the value layer so that a Variant can hold an object without knowing the class model.
struct LifeToken
{
    bool alive = true;
};

// A weak reference to an object: nil once the object is freed.
class WeakObjectRef
{
public:
    WeakObjectRef() = default;
    WeakObjectRef(
        TObject *object, std::shared_ptr<const LifeToken> token, const ClassInfo *classInfo)
        : m_object(object)
        , m_token(std::move(token))
        , m_classInfo(classInfo)
    { }

    TObject *get() const { return m_token && m_token->alive ? m_object : nullptr; }
    // The class the object had when the reference was taken (kept after the object is freed).
    const ClassInfo *classInfo() const { return m_classInfo; }
    bool operator==(const WeakObjectRef &other) const { return get() == other.get(); }

private:
    TObject *m_object = nullptr;
    std::shared_ptr<const LifeToken> m_token;
    const ClassInfo *m_classInfo = nullptr;
};

// The value of an event property: an opaque code entry and its receiver. Code and Data are tested
// separately (a pending handler holder has code but no receiver).
struct TMethod
{
    const void *Code = nullptr;
    void *Data = nullptr;

    bool isAssigned() const { return Code != nullptr; }
    bool operator==(const TMethod &) const = default;
};

} // namespace kiv
