/*
 * Keeps named values and objects for scripts, filed by scope object, and offers them through four
 * routines and a component class. All of these go through one store, which finds the scope's
 * collection by key and the variable in it by name. A watcher component linked to scope objects
 * and held objects tells the store when one of them is freed, and the store then drops what
 * depended on it. The component class remembers its variable by serial number, so it can outlive
 * it. The store is made on first use and lives until the shut-down call frees it.
 */
#include "scripthost/globalsscriptlib.h"

#include "env/scriptvalues.h"
#include "foundation/kivco.h"
#include "foundation/kivsys.h"
#include "foundation/tfaststringlist.h"
#include "scripthost/bindingtable.h"
#include "scripthost/routinerow.h"

#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;

namespace {

const QString kGlobalScopeKey = u"0"_s;

TGlobalVariables *g_store = nullptr;

// Stands for the store in free notification: it never goes while a notification runs, so the
// store may free collections and variables from inside one.
class TGlobalsWatcher : public TComponent
{
    KIV_CLASS(TGlobalsWatcher, TComponent)

public:
    // Nil while the store is being torn down, so late notifications do nothing.
    TGlobalVariables *store = nullptr;

    void Notification(TComponent *component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == opRemove && store)
            store->objectFreed(component);
    }

protected:
    TGlobalsWatcher()
        : TComponent(nullptr)
    { }
};

} // namespace

TObject *TVariantCollection::ScopeObject() const
{
    return m_key == kGlobalScopeKey ? nullptr : StrToObject(m_key);
}

TVariantCollectionItem *TVariantCollection::FindVariable(const QString &name) const
{
    return static_cast<TVariantCollectionItem *>(FindItem(name));
}

TVariantCollection::TVariantCollection(TGlobalVariables *store, const QString &key)
    : TNamedCollection(TVariantCollectionItem::classInfo())
    , m_store(store)
    , m_key(key)
{ }

void TVariantCollection::runDestruction()
{
    // The store's own destruction loop counts on this: it ends only because each freed collection
    // takes its key out of the list.
    if (m_store)
        m_store->forgetKey(m_key);
    TNamedCollection::runDestruction();
}

TGlobalVariables::TGlobalVariables()
    : m_keys(std::make_unique<TFastStringList>())
{
    auto *watcher = TGlobalsWatcher::Create();
    watcher->store = this;
    m_watcher = watcher;
}

void TGlobalVariables::runDestruction()
{
    // With the watcher cut off, nothing freed below can lead back into objectFreed while the list
    // is being emptied.
    static_cast<TGlobalsWatcher *>(m_watcher)->store = nullptr;
    FreeAndNil(m_watcher);
    while (m_keys->Count() > 0)
        m_keys->Objects(m_keys->Count() - 1)->Free();
    m_keys.reset();
    TObject::runDestruction();
}

void TGlobalVariables::forgetKey(const QString &key)
{
    // The list is already gone once runDestruction has reset it.
    if (m_keys)
        m_keys->Remove(key);
}

TVariantCollection *TGlobalVariables::ScopeCollection(TObject *scope, bool create)
{
    // The key is the identity of a scope: calls with the same object meet in one collection, and
    // nil maps to "0".
    const QString key = scope ? ObjectToStr(scope) : kGlobalScopeKey;
    if (TObject *found = m_keys->FindObject(key))
        return static_cast<TVariantCollection *>(found);
    // Reading passes false, so asking for an unknown scope leaves no empty collection behind.
    if (!create)
        return nullptr;
    TVariantCollection *collection = TVariantCollection::Create(this, key);
    if (scope) {
        // The link lets the watcher hear of the scope object's end; objectFreed then recognises
        // the collection by m_scope. The global scope has neither.
        collection->m_scope = ComponentOf(scope);
        LinkComponents(collection->m_scope, m_watcher);
    }
    m_keys->AddObject(key, collection);
    return collection;
}

TVariantCollectionItem *TGlobalVariables::SetValue(
    const QString &name, const Variant &value, TObject *scope)
{
    TVariantCollection *collection = ScopeCollection(scope, true);
    // An existing variable is overwritten in place, so pointers and serials that lead to it stay
    // good.
    auto *item = static_cast<TVariantCollectionItem *>(collection->ForceItem(name));
    item->m_value = value;
    // A plain value no longer goes with the object the variable held before.
    item->m_held = nullptr;
    return item;
}

TVariantCollectionItem *TGlobalVariables::SetObject(
    const QString &name, TObject *object, TObject *scope)
{
    // SetValue clears m_held, so m_held has to be set after this call. A nil object is stored like
    // a plain value, with nothing to wait for.
    TVariantCollectionItem *item = SetValue(name, ObjectToVariant(object), scope);
    if (object) {
        item->m_held = ComponentOf(object);
        LinkComponents(item->m_held, m_watcher);
    }
    return item;
}

Variant TGlobalVariables::GetValue(const QString &name, TObject *scope)
{
    if (TVariantCollection *collection = ScopeCollection(scope, false)) {
        if (TVariantCollectionItem *item = collection->FindVariable(name))
            return item->m_value;
    }
    return Variant::null();
}

TObject *TGlobalVariables::GetObject(const QString &name, TObject *scope)
{
    return VariantToObject(GetValue(name, scope));
}

void TGlobalVariables::objectFreed(TComponent *component)
{
    // Collected first and freed afterwards, since freeing changes the list and the collections
    // that the loops walk by index.
    std::vector<TVariantCollection *> scopes;
    std::vector<TVariantCollectionItem *> held;
    for (int i = 0; i < m_keys->Count(); ++i) {
        auto *collection = static_cast<TVariantCollection *>(m_keys->Objects(i));
        if (collection->m_scope == component) {
            scopes.push_back(collection);
            // Its variables go with the collection; listing them in `held` as well would free them
            // twice.
            continue;
        }
        for (int j = 0; j < collection->Count(); ++j) {
            auto *item = static_cast<TVariantCollectionItem *>(collection->Items(j));
            if (item->m_held == component)
                held.push_back(item);
        }
    }
    for (TVariantCollection *collection : scopes)
        collection->Free();
    for (TVariantCollectionItem *item : held) {
        auto *collection = static_cast<TVariantCollection *>(item->Collection());
        item->Free();
        // Held variables can share a collection: if it has just two and both are held, the first
        // leaves Count at 1 and the second empties and frees it.
        if (collection->Count() == 0)
            collection->Free();
    }
}

TGlobalVariables *GlobalVariables()
{
    if (!g_store)
        g_store = TGlobalVariables::Create();
    return g_store;
}

void DoneGlobalVariables()
{
    // A later call of GlobalVariables would make a new, empty store, so this belongs after the
    // last access.
    FreeAndNil(g_store);
}

void TGV::describe(ClassBuilder<TGV> &c)
{
    c.prop(u"Scope"_s, &TGV::GetScope, &TGV::SetScope);
}

TVariantCollectionItem *TGV::Variable() const
{
    // The serial takes the place of a pointer: a freed variable gives nil here instead of a
    // dangling address. The class check guards the cast.
    TObject *item = aliveObjectBySerial(m_variable);
    return item && item->InheritsFrom(TVariantCollectionItem::classInfo())
        ? static_cast<TVariantCollectionItem *>(item)
        : nullptr;
}

TComponent *TGV::GetScope() const
{
    TVariantCollectionItem *item = Variable();
    if (!item)
        return nullptr;
    TObject *scope = static_cast<TVariantCollection *>(item->Collection())->ScopeObject();
    return scope && scope->InheritsFrom(TComponent::classInfo()) ? static_cast<TComponent *>(scope)
                                                                 : nullptr;
}

void TGV::SetScope(TComponent *scope)
{
    TVariantCollectionItem *item = Variable();
    if (!item)
        return;
    // Keys are compared rather than objects, so setting the present scope again does nothing, nil
    // on the global scope included.
    const QString key = scope ? ObjectToStr(scope) : kGlobalScopeKey;
    if (key == static_cast<TVariantCollection *>(item->Collection())->ScopeKey())
        return;
    moveVariable(Name(), scope);
}

void TGV::SetParentComponent(TComponent *parent)
{
    TComponent::SetParentComponent(parent);
    // Losing the parent leaves the variable as it is.
    if (!parent)
        return;
    const QString name = Name().isEmpty() ? parent->Name() : Name();
    // A global variable that already has this name is overwritten and becomes this component's
    // variable.
    m_variable = aliveSerial(GlobalVariables()->SetObject(name, parent, nullptr));
}

void TGV::SetName(const QString &name)
{
    TComponent::SetName(name);
    // Before a parent is given there is no variable; the name is then merely kept for
    // SetParentComponent to use.
    if (TVariantCollectionItem *item = Variable())
        moveVariable(name, static_cast<TVariantCollection *>(item->Collection())->ScopeObject());
}

void TGV::moveVariable(const QString &name, TObject *scope)
{
    // Used without a nil check: both callers have made sure that the variable exists.
    TVariantCollectionItem *old = Variable();
    TObject *held = VariantToObject(old->Value());
    QString target = name;
    if (target.isEmpty() && held && held->InheritsFrom(TComponent::classInfo()))
        target = static_cast<TComponent *>(held)->Name();
    TVariantCollectionItem *item = GlobalVariables()->SetObject(target, held, scope);
    m_variable = aliveSerial(item);
    // Names are found without regard to case, so going from "Main" to "MAIN" in the same scope
    // comes back to the old item, which must not be freed.
    if (item == old)
        return;
    auto *collection = static_cast<TVariantCollection *>(old->Collection());
    old->Free();
    // A scope emptied by the move goes too, as in objectFreed.
    if (collection->Count() == 0)
        collection->Free();
}

namespace {

Variant getGlobal(QString name, TObject *scope)
{
    return GlobalVariables()->GetValue(name, scope);
}

void setGlobal(QString name, Variant value, TObject *scope)
{
    GlobalVariables()->SetValue(name, value, scope);
}

TObject *getGlobalObject(QString name, TObject *scope)
{
    return GlobalVariables()->GetObject(name, scope);
}

void setGlobalObject(QString name, TObject *object, TObject *scope)
{
    GlobalVariables()->SetObject(name, object, scope);
}

QString gvName(TGV *gv)
{
    return gv->Name();
}

void gvSetName(TGV *gv, QString name)
{
    gv->SetName(name);
}

TBindingTable globalsTable()
{
    return {
        ClassRow<TGV>(),
        RoutineFuncRow<&getGlobal>(u"GetGlobal"_s),
        RoutineProcRow<&setGlobal>(u"SetGlobal"_s),
        RoutineFuncRow<&getGlobalObject>(u"GetGlobalObject"_s),
        RoutineProcRow<&setGlobalObject>(u"SetGlobalObject"_s),
        PropRow<&gvName, &gvSetName>(u"TGV.NAME"_s),
        // The same accessors as the published Scope, so replacing it changes nothing.
        PropRow<&TGV::GetScope, &TGV::SetScope>(u"TGV.SCOPE:TComponent"_s),
    };
}

} // namespace

void RegisterGlobalsScriptLib()
{
    // Stored forms place it by class name.
    EnsureClassRegistered(TGV::classInfo());
    RegisterBindingTable(globalsTable());
}

} // namespace kiv
