/*
 * Holds the process's one application object and the free functions that reach it. GetKIVApp makes
 * the object on demand, while the root lookups and ResolveGlobalName use only what exists and give
 * nil otherwise. Looking up a component's root also makes that root current, and ResolveGlobalName
 * searches the current root, so a lookup can change what a later name resolves to.
 */
#include "script/app/getkivapp.h"

#include "env/scriptregistration.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/weakref.h"
#include "platform/core/strutils.h"
#include "platform/db/tfield.h"
#include "script/app/pendingrootargs.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "script/scriptformshooks.h"

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

TKIVApp *g_app = nullptr;
// Weak, so a destroyed set reads as nil and TEXTSTYLES falls back to the set in the root
// environment.
WeakRef<TComponent> g_textStyles;

template<class Test> TComponent *lastOf(const std::vector<TComponent *> &components, Test test)
{
    for (auto at = components.rbegin(); at != components.rend(); ++at)
        if (test(*at))
            return *at;
    return nullptr;
}

} // namespace

TKIVApp *GetKIVApp()
{
    if (g_app)
        return g_app;
    // Stored before the set-up below, so that a GetKIVApp call made from there gets this object
    // and not a second one.
    g_app = TKIVApp::Create(nullptr);
    g_app->SetName(u"KIVApp"_s);
    if (TRootEnv *env = RootEnv()) {
        env->setService<IrApp>(g_app);
        if (auto *registry = dynamic_cast<TComponent *>(env->service<IrLists>()))
            if (!registry->Owner())
                g_app->InsertComponent(registry);
    }
    return g_app;
}

TKIVApp *KIVAppIfAny()
{
    return g_app;
}

IRootApp *KIVRootApp()
{
    return g_app;
}

void DoneKIVApp()
{
    if (!g_app)
        return;
    TKIVApp *app = g_app;
    // Cleared before Free, so root lookups and name searches made while the object is being
    // destroyed find no application.
    g_app = nullptr;
    if (TRootEnv *env = RootEnv())
        env->clearServiceIfHeld<IrApp>(app);
    app->Free();
    ClearPendingRootArgs();
}

void RegisterKIVAppClasses()
{
    RegisterClasses<TKIVPack, TKIVRoot>();
    // Scripts learn the classes only when the environment has a host; component texts learn theirs
    // either way.
    if (RootEnv() && RootEnv()->Host())
        RegisterScriptClasses({TKIVPack::classInfo(), TKIVRoot::classInfo(), TKIVApp::classInfo()});
}

void UnregisterKIVAppClasses()
{
    UnRegisterClass(TKIVRoot::classInfo());
    UnRegisterClass(TKIVPack::classInfo());
}

TKIVRoot *FindKIVRoot(TComponent *component)
{
    return g_app ? g_app->RootOf(component) : nullptr;
}

TKIVRoot *GetKIVRoot(TComponent *component)
{
    return FindKIVRoot(component);
}

namespace {

TKIVRoot *checkedRoot(TComponent *component)
{
    TKIVRoot *root = GetKIVRoot(component);
    if (!root)
        RaiseArgsError({u"GetKIVRoot = nil"_s, component});
    return root;
}

} // namespace

TObject *RootMasterField(TComponent *component)
{
    return checkedRoot(component)->MasterField();
}

QString RootMasterListID(TComponent *component)
{
    return checkedRoot(component)->MasterListID();
}

void RunObjScript(Variant &result, TObject *sender, const QString &scriptId, const QString &listIds,
    TField *field)
{
    if (listIds.isEmpty())
        return;
    TKIVApp *app = GetKIVApp();
    if (scriptId.endsWith(u'!')) {
        for (int i = 0; i < app->RootCount(); ++i) {
            TKIVRoot *root = app->Root(i);
            // The identifier is compared whole, "!" included. The first match ends the search even
            // if it has no MDI child; nothing is opened then, and result stays as the caller
            // passed it.
            if (root->MasterScriptID() != scriptId)
                continue;
            for (int k = 0; k < root->ComponentCount(); ++k) {
                TComponent *form = root->Components(k);
                if (ScriptFormKindOf(form) == ScriptFormKind::MdiChild) {
                    ShowScriptFormMaximized(form);
                    break;
                }
            }
            return;
        }
        app->OpenRoot(result, sender, scriptId, listIds, field);
        return;
    }
    if (scriptId.endsWith(u' ')) {
        auto *component = dynamic_cast<TComponent *>(sender);
        // A sender that is no component runs nothing: GetKIVRoot(nullptr) would give the current
        // root, whose runners have nothing to do with this sender.
        if (TKIVRoot *root = component ? GetKIVRoot(component) : nullptr)
            root->RunRunners(result, sender, scriptId, listIds, field);
        return;
    }
    app->OpenRoot(result, sender, scriptId, listIds, field);
}

TComponent *ResolveGlobalName(const QString &name)
{
    // The fixed names below need a current root too, so even KIVAPP gives nil before one is open.
    TKIVRoot *root = g_app ? g_app->LastRoot() : nullptr;
    if (!root)
        return nullptr;
    const QString upper = name.toUpper();
    if (upper == u"APPLICATION"_s)
        return ScriptApplication();
    if (upper == u"KIVAPP"_s)
        return g_app;
    if (upper == u"TEXTSTYLES"_s) {
        if (TComponent *set = g_textStyles.get())
            return set;
        // The program's set: the controls' start-up step puts it in the root environment.
        TRootEnv *env = RootEnv();
        return env ? dynamic_cast<TComponent *>(env->TextStylesService().get()) : nullptr;
    }
    if (upper == u"MASTER"_s)
        return root->Master();
    // "Query" is tried as class TQuery, descendants included, and the last match in the list wins.
    // A name without a native class leaves cls nil, and only the searches by name can then
    // succeed.
    const ClassInfo *cls = NativeScriptClassOf(u"T"_s + name);
    const auto ofClass = [cls](TComponent *c) { return cls && c->InheritsFrom(cls); };
    const auto named = [&name](TComponent *c) { return AnsiSameText(c->Name(), name); };
    if (TComponent *found = lastOf(root->TrackedComponents(), ofClass))
        return found;
    if (TComponent *found = lastOf(root->TrackedComponents(), named))
        return found;
    std::vector<TComponent *> owned;
    for (int i = 0; i < root->ComponentCount(); ++i)
        owned.push_back(root->Components(i));
    // A component still loading is passed over by class, though FindComponent below can still give
    // it by its exact name.
    if (TComponent *found = lastOf(owned,
            [&](TComponent *c) { return ofClass(c) && !c->ComponentState().contains(csLoading); }))
        return found;
    return root->FindComponent(name);
}

void SetKIVTextStyles(TComponent *styles)
{
    g_textStyles = WeakRef<TComponent>(styles);
}

} // namespace kiv
