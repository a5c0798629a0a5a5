/*
 * Maps case-folded names to class infos in one process-wide table. Registration, removal and
 * lookup fold names the same way, so they meet on the same key. The table holds plain pointers and
 * does not own the classes.
 */
#include "platform/classes/classregistry.h"

#include "platform/classes/classesmessages.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/townedcollection.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/exceptions.h"

#include <QHash>

namespace kiv {

namespace {

QHash<QString, const ClassInfo *> &registry()
{
    // Created on first use, so it exists whichever function is called first.
    static QHash<QString, const ClassInfo *> classes;
    return classes;
}

void registerName(const QString &name, const ClassInfo *cls)
{
    registry().insert(name.toCaseFolded(), cls);
}

bool isRegistered(const QString &name)
{
    return registry().contains(name.toCaseFolded());
}

} // namespace

void RegisterClass(const ClassInfo *cls)
{
    // Ancestors up to (not including) the root classes become creatable by their names too.
    for (; cls && cls != TPersistent::classInfo() && cls != TObject::classInfo();
         cls = cls->parent()) {
        // Checked first because insert would replace the earlier class. A name already taken does
        // not stop the walk to the ancestors.
        if (!isRegistered(cls->name()))
            registerName(cls->name(), cls);
    }
}

void RegisterClasses(std::initializer_list<const ClassInfo *> classes)
{
    for (const ClassInfo *cls : classes)
        RegisterClass(cls);
}

// Adds the alias alone; the class's own name and its ancestors need RegisterClass.
void RegisterClassAlias(const ClassInfo *cls, const QString &alias)
{
    if (!isRegistered(alias))
        registerName(alias, cls);
}

void UnRegisterClass(const ClassInfo *cls)
{
    // Matches by class, not name, so aliases go too, while ancestors registered along with it
    // stay.
    registry().removeIf([cls](const auto &entry) { return entry.value() == cls; });
}

void RegisterBaseClasses()
{
    RegisterClasses<TComponent, TStringList, TOwnedCollection, TCollectionItem>();
}

const ClassInfo *GetClass(const QString &name)
{
    return registry().value(name.toCaseFolded());
}

const ClassInfo *FindClass(const QString &name)
{
    if (const ClassInfo *cls = GetClass(name))
        return cls;
    throw EClassNotFound(classesmsg::text(classesmsg::kClassNotFound).arg(name));
}

} // namespace kiv
