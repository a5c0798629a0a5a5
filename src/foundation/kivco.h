#pragma once

#include "platform/classes/tcomponent.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace kiv {

class TCollectionItem;

// Linking objects and components by free notification, and the registry of live objects.

// The object itself when it is a component; else the component its IInterfaceComponentReference
// answers (a Co object's companion, a collection item's item component); else nil.
TComponent *ComponentOf(TObject *object);
// The object a component stands for: a companion's receiver, an item component's item, the
// answer of ICoComponent (through QueryObjectInterface); any other component stands for itself.
TObject *ObjectOfComponent(TComponent *component);
// Mutual free notification; false when either is nil.
bool LinkComponents(TComponent *a, TComponent *b);
// LinkComponents of the components that stand for the two objects; false when either object is
// nil or has no component.
bool LinkFreeNotification(TObject *a, TObject *b);
bool LinkObjectToComponent(TObject *object, TComponent *component);
bool LinkComponentToObject(TComponent *component, TObject *object);
bool IsComponentOrCompanion(TObject *object);
// Inside Notification: whether the notified component is the object or stands for it.
bool SameObject(TComponent *notified, const TObject *object);
bool SameItem(TComponent *notified, const TCollectionItem *item);
bool SameComponent(TComponent *notified, const TComponent *component);
// Sets the name with no validation and no rename notification.
void ForceComponentName(TComponent *component, const QString &name);

// The live-object registry: dialogs and frames check, after a modal loop, whether an object they
// remember still exists, and object texts (ObjectToStr, kivsys.h) resolve through it. A
// registered object drops out by itself when it is freed, whatever its class: entries hold weak
// references, so a freed object is never answered.
//
// IsAlive and aliveObjectAt answer for an address: once a new registered object takes a freed
// object's address, the address is alive again. Whoever must tell the new object from the old
// keeps the serial of the registration (aliveSerial) or a weak reference, never the pointer.
TObject *RegisterAlive(TObject *object);
void UnregisterAlive(const TObject *object);
bool IsAlive(const TObject *object);
TComponent *AliveComponent(const TComponent *component);
// The registered live object at the address; nil for anything else. Never dereferences the
// address.
TObject *aliveObjectAt(const void *address);
// Registers the object when it is not, and answers the serial of its registration: the same
// while it stays registered, never given to another registration; 0 for nil.
std::uint64_t aliveSerial(TObject *object);
// The object of that registration while it lives; nil once it is freed or unregistered.
TObject *aliveObjectBySerial(std::uint64_t serial);
void FreeAliveRegistry();
// The registered objects still alive (shut-down checks that nothing was left behind).
std::size_t AliveObjectCount();

} // namespace kiv
