#include "foundation/kivco.h"

#include "foundation/icocomponent.h"
#include "foundation/kivsys.h"
#include "foundation/tcocomponent.h"
#include "foundation/tcoitemcomponent.h"
#include "platform/classes/tcollectionitem.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

namespace kiv {

namespace {

class AliveRegistry
{
public:
    void add(TObject *object)
    {
        if (m_entries.size() >= m_sweepAt)
            sweep();
        const auto [entry, added] = m_entries.try_emplace(object, object->weakRef());
        if (!added && !entry->second.get())
            entry->second = object->weakRef();
    }
    void remove(const void *address) { m_entries.erase(address); }
    TObject *find(const void *address)
    {
        const auto it = m_entries.find(address);
        if (it == m_entries.end())
            return nullptr;
        TObject *object = it->second.get();
        if (!object)
            m_entries.erase(it);
        return object;
    }
    void clear() { m_entries.clear(); }
    std::size_t liveCount()
    {
        sweep();
        return m_entries.size();
    }

private:
    // Drops the entries of freed objects, so that the registry grows with the live objects only.
    void sweep()
    {
        std::erase_if(m_entries, [](const auto &entry) { return !entry.second.get(); });
        m_sweepAt = std::max<std::size_t>(kFirstSweep, m_entries.size() * 2);
    }

    static constexpr std::size_t kFirstSweep = 64;
    std::unordered_map<const void *, WeakObjectRef> m_entries;
    std::size_t m_sweepAt = kFirstSweep;
};

AliveRegistry &aliveRegistry()
{
    static AliveRegistry registry;
    return registry;
}

} // namespace

TComponent *ComponentOf(TObject *object)
{
    if (auto *component = AsClassOrNil<TComponent>(object))
        return component;
    IInterfaceComponentReference *reference = nullptr;
    return ObjectSupports(object, reference) ? reference->GetComponent() : nullptr;
}

TObject *ObjectOfComponent(TComponent *component)
{
    if (!component)
        return nullptr;
    if (auto *companion = AsClassOrNil<TCoComponent>(component))
        return companion->GetCoObject();
    if (auto *itemComponent = AsClassOrNil<TCoItemComponent>(component))
        return itemComponent->GetCoObject();
    if (auto *coComponent = QueryObjectInterface<ICoComponent>(component))
        return coComponent->GetCoObject();
    return component;
}

bool LinkComponents(TComponent *a, TComponent *b)
{
    if (!a || !b)
        return false;
    a->FreeNotification(b);
    return true;
}

bool LinkFreeNotification(TObject *a, TObject *b)
{
    if (!a || !b)
        return false;
    return LinkComponents(ComponentOf(a), ComponentOf(b));
}

bool LinkObjectToComponent(TObject *object, TComponent *component)
{
    return LinkFreeNotification(object, component);
}

bool LinkComponentToObject(TComponent *component, TObject *object)
{
    return LinkFreeNotification(component, object);
}

bool IsComponentOrCompanion(TObject *object)
{
    return InheritsFromClass(object, TComponent::classInfo())
        || ObjectImplements(object, IInterfaceComponentReference::iid());
}

bool SameObject(TComponent *notified, const TObject *object)
{
    return notified && object
        && (static_cast<const TObject *>(notified) == object
            || ObjectOfComponent(notified) == object);
}

bool SameItem(TComponent *notified, const TCollectionItem *item)
{
    return SameObject(notified, item);
}

bool SameComponent(TComponent *notified, const TComponent *component)
{
    return notified && notified == component;
}

void ForceComponentName(TComponent *component, const QString &name)
{
    if (component)
        component->ChangeName(name);
}

TObject *RegisterAlive(TObject *object)
{
    if (object)
        aliveRegistry().add(object);
    return object;
}

void UnregisterAlive(const TObject *object)
{
    aliveRegistry().remove(object);
}

bool IsAlive(const TObject *object)
{
    return object && aliveObjectAt(object) == object;
}

TComponent *AliveComponent(const TComponent *component)
{
    return IsAlive(component) ? const_cast<TComponent *>(component) : nullptr;
}

TObject *aliveObjectAt(const void *address)
{
    return address ? aliveRegistry().find(address) : nullptr;
}

void FreeAliveRegistry()
{
    aliveRegistry().clear();
}

std::size_t AliveObjectCount()
{
    return aliveRegistry().liveCount();
}

} // namespace kiv
