#pragma once

#include "platform/classes/tcomponent.h"

#include <QString>

#include <cstddef>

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
// remember still exists, and texts that carry object addresses resolve through it. A registered
// object drops out by itself when it is freed, whatever its class: entries hold weak references,
// so a freed object is never answered, even when a new object takes its address.
TObject *RegisterAlive(TObject *object);
void UnregisterAlive(const TObject *object);
bool IsAlive(const TObject *object);
TComponent *AliveComponent(const TComponent *component);
// The registered live object at the address; nil for anything else. Never dereferences the
// address.
TObject *aliveObjectAt(const void *address);
void FreeAliveRegistry();
// The registered objects still alive (shut-down checks that nothing was left behind).
std::size_t AliveObjectCount();

} // namespace kiv
