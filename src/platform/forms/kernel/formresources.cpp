/*
 * Maps form classes to resource paths and streams those texts into a new instance.
 * InitInheritedComponent climbs the class chain, looks up each class in the map and hands the
 * paths found to readResource, which runs a TReader over the file's bytes. A separate process-wide
 * flag links CreatingNewScope, which raises it, with take(), which reads and lowers it.
 */
#include "platform/forms/kernel/formresources.h"

#include "platform/classes/classinfo.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/treader.h"
#include "platform/core/streammemory.h"
#include "platform/forms/graphics/tgraphic.h"
#include "platform/forms/kernel/formsmessages.h"

#include <QFile>
#include <QHash>

#include <vector>

namespace kiv {

namespace {

QHash<const ClassInfo *, QString> &resources()
{
    static QHash<const ClassInfo *, QString> registered;
    return registered;
}

bool &creatingNew()
{
    static bool flag = false;
    return flag;
}

void readResource(TComponent *instance, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EResNotFound(QString::fromUtf16(formsmsg::kResourceNotFound).arg(path));
    TMemoryStream stream(file.readAll());
    TReader reader(&stream);
    reader.ReadRootComponent(instance);
}

} // namespace

void RegisterFormResource(const ClassInfo *cls, const QString &resourcePath)
{
    resources().insert(cls, resourcePath);
}

void UnregisterFormResource(const ClassInfo *cls)
{
    resources().remove(cls);
}

QString FormResourceOf(const ClassInfo *cls)
{
    return resources().value(cls);
}

bool InitInheritedComponent(TComponent *instance, const ClassInfo *rootAncestor)
{
    std::vector<QString> chain;
    for (const ClassInfo *cls = instance->ClassType(); cls && cls != rootAncestor;
         cls = cls->parent()) {
        const QString path = FormResourceOf(cls);
        if (!path.isEmpty())
            chain.push_back(path);
    }
    // The walk collected descendants first, so it is read backwards: for B derived from A the
    // chain is B, A and A's text is streamed before B's adds to it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        readResource(instance, *it);
    return !chain.empty();
}

CreatingNewScope::CreatingNewScope()
    : m_previous(creatingNew())
{
    creatingNew() = true;
}

CreatingNewScope::~CreatingNewScope()
{
    // Puts back the earlier value instead of false, so a nested scope leaves an outer mark as it
    // found it.
    creatingNew() = m_previous;
}

bool CreatingNewScope::take()
{
    const bool made = creatingNew();
    creatingNew() = false;
    return made;
}

} // namespace kiv
