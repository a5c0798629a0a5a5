/*
 * Links objects and components for free notification and keeps a registry that tells whether a
 * remembered object still exists. The link helpers turn objects into components with ComponentOf;
 * the checks used inside Notification go the other way with ObjectOfComponent. The registry is one
 * static object with two maps, from address to weak reference and serial, and from serial to
 * address, which have to change together. A freed object's entry stays until a lookup, a new
 * registration at its address or a sweep meets it.
 */
#include "foundation/kivco.h"

#include "foundation/icocomponent.h"
#include "foundation/kivsys.h"
#include "foundation/tcocomponent.h"
#include "foundation/tcoitemcomponent.h"
#include "platform/classes/tcollectionitem.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace kiv {

namespace {

// Each registration gets a serial number that is never given again; texts carry the serial, so
// a text of a freed object stays dead even when a new object takes the freed address.
class AliveRegistry
{
public:
    // Needs a non-null object; the callers check. An object that is still registered keeps its
    // entry and its serial.
    std::uint64_t add(TObject *object)
    {
        // The sweep has to come before the entry is taken: it would erase a new entry, whose weak
        // reference is still empty, and leave the reference below dangling.
        if (m_byAddress.size() >= m_sweepAt)
            sweep();
        Entry &entry = m_byAddress[object];
        // True for a new address, whose empty entry has serial 0 that no registration uses, and
        // for a reused one. If an object with serial 5 was freed and another is registered at its
        // address as 9, serial 5 is erased here and finds nothing from then on.
        if (entry.object.get() != object) {
            m_bySerial.erase(entry.serial);
            entry = {object->weakRef(), ++m_lastSerial};
            m_bySerial.emplace(entry.serial, object);
        }
        return entry.serial;
    }
    void remove(const void *address)
    {
        const auto it = m_byAddress.find(address);
        if (it == m_byAddress.end())
            return;
        m_bySerial.erase(it->second.serial);
        m_byAddress.erase(it);
    }
    // The address serves only as a key, so it may belong to a freed object. An entry whose object
    // is gone is dropped from both maps on the way.
    TObject *find(const void *address)
    {
        const auto it = m_byAddress.find(address);
        if (it == m_byAddress.end())
            return nullptr;
        TObject *object = it->second.object.get();
        if (!object) {
            m_bySerial.erase(it->second.serial);
            m_byAddress.erase(it);
        }
        return object;
    }
    TObject *findSerial(std::uint64_t serial)
    {
        const auto it = m_bySerial.find(serial);
        // find takes the address by value, which matters because it may erase the very element the
        // iterator points to.
        return it == m_bySerial.end() ? nullptr : find(it->second);
    }
    void clear()
    {
        // The serial counter is left as it is, so serials given out before the clearing are not
        // used again.
        m_byAddress.clear();
        m_bySerial.clear();
    }
    std::size_t liveCount()
    {
        // Without the sweep, freed objects that nobody has looked up would be counted.
        sweep();
        return m_byAddress.size();
    }

private:
    struct Entry
    {
        WeakObjectRef object;
        std::uint64_t serial = 0;
    };

    // Drops the entries of freed objects, so that the registry grows with the live objects only.
    void sweep()
    {
        std::erase_if(m_byAddress, [this](const auto &entry) {
            if (entry.second.object.get())
                return false;
            // Changes only the other map, so the walk over m_byAddress is not disturbed.
            m_bySerial.erase(entry.second.serial);
            return true;
        });
        // Doubling keeps sweeps rare as the registry grows: with 50 entries left the next comes at
        // 100, with 10 left at 64.
        m_sweepAt = std::max<std::size_t>(kFirstSweep, m_byAddress.size() * 2);
    }

    static constexpr std::size_t kFirstSweep = 64;
    std::unordered_map<const void *, Entry> m_byAddress;
    // The serial's registration, found by its address: the entry there holds the serial only
    // while that registration lasts.
    std::unordered_map<std::uint64_t, const void *> m_bySerial;
    std::uint64_t m_lastSerial = 0;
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
    // What a companion answers is returned as it is, null included; there is no falling back to
    // the component itself.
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
    // ComponentOf gives null for an object without a component, and LinkComponents turns that into
    // false.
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
    // For a companion C of object O, both SameObject(C, C) and SameObject(C, O) are true, the
    // first by identity and the second through ObjectOfComponent.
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
    // Identity only: a companion does not match the component it may stand for.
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
    // Null needs no check, since it is never registered and remove then finds nothing.
    aliveRegistry().remove(object);
}

bool IsAlive(const TObject *object)
{
    // An existing object that was never registered also counts as not alive.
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

std::uint64_t aliveSerial(TObject *object)
{
    return object ? aliveRegistry().add(object) : 0;
}

TObject *aliveObjectBySerial(std::uint64_t serial)
{
    // Serial 0 is the answer for nil, so it resolves to nil without a lookup.
    return serial ? aliveRegistry().findSerial(serial) : nullptr;
}

void FreeAliveRegistry()
{
    // Afterwards IsAlive is false even for existing objects until they are registered again.
    aliveRegistry().clear();
}

std::size_t AliveObjectCount()
{
    return aliveRegistry().liveCount();
}

} // namespace kiv
