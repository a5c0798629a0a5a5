/*
 * Ties the life of a windowless component container to the screen's list and to its stored
 * resource. Init lists the module and then fills it from the resource, and AfterConstruction fires
 * OnCreate once the components are there. On the way out OnDestroy runs first, then the module
 * leaves the list.
 */
#include "platform/forms/kernel/tdatamodule.h"

#include "platform/core/exceptions.h"
#include "platform/forms/kernel/formresources.h"
#include "platform/forms/kernel/formsmessages.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tscreen.h"

namespace kiv {

void TDataModule::describe(ClassBuilder<TDataModule> &c)
{
    c.prop(QStringLiteral("OnCreate"), &TDataModule::OnCreate);
    c.prop(QStringLiteral("OnDestroy"), &TDataModule::OnDestroy);
}

TDataModule *TDataModule::CreateNew(const ClassInfo *cls, TComponent *owner)
{
    // A null class is refused like a foreign one, which is what makes the cast below valid.
    if (!cls || !cls->inheritsFrom(TDataModule::classInfo()))
        throw EInvalidOperation(QString::fromUtf16(formsmsg::kNotADataModuleClass));
    // The scope stays open while create runs, so that Init finds the mark and skips the resource.
    CreatingNewScope scope;
    return static_cast<TDataModule *>(cls->create(owner));
}

TDataModule::TDataModule(TComponent *owner)
    : TComponent(owner)
{ }

void TDataModule::Init()
{
    const bool readsNothing = CreatingNewScope::take();
    TComponent::Init();
    // Listed before the resource is read, so the module is already among those findByName searches
    // meanwhile.
    if (TScreen *screen = Screen())
        screen->addDataModule(this);
    if (!readsNothing)
        InitInheritedComponent(this, TDataModule::classInfo());
}

void TDataModule::AfterConstruction()
{
    TComponent::AfterConstruction();
    OnCreate(this);
}

void TDataModule::BeforeDestruction()
{
    // The handler runs while the screen still lists the module.
    OnDestroy(this);
    if (TScreen *screen = Screen())
        screen->removeDataModule(this);
    TComponent::BeforeDestruction();
}

void TDataModule::GetChildren(const TGetChildProc &proc, TComponent *root)
{
    // Components are handed out only when the module itself is the root.
    if (root != this)
        return;
    // Components with a parent of their own (actions, menu items) come with that parent.
    for (int i = 0; i < ComponentCount(); ++i) {
        if (!Components(i)->HasParent())
            proc(Components(i));
    }
}

} // namespace kiv
