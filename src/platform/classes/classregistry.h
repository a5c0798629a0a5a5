#pragma once

#include <QString>

#include <initializer_list>

namespace kiv {

class ClassInfo;

// The process-wide registry of classes that stored forms, scripts and factories create by name.
// Names ignore case; the first registration of a name wins and later ones are ignored.
// Registration runs from the ordered start-up function, never from static initialisers.

// Registers the class and every ancestor not yet registered.
void RegisterClass(const ClassInfo *cls);
void RegisterClasses(std::initializer_list<const ClassInfo *> classes);
// Registers the class under a second name.
void RegisterClassAlias(const ClassInfo *cls, const QString &alias);
// Removes every name under which the class is registered.
void UnRegisterClass(const ClassInfo *cls);
// nil when no class of that name is registered.
const ClassInfo *GetClass(const QString &name);
// Raises EClassNotFound naming the class when it is not registered.
const ClassInfo *FindClass(const QString &name);

template<class... T> void RegisterClasses()
{
    RegisterClasses({T::classInfo()...});
}

// Registers the streamable classes of this layer (components, string lists, collections); part
// of the ordered start-up.
void RegisterBaseClasses();

} // namespace kiv
