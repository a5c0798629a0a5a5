#pragma once

#include "foundation/tnamedcollection.h"
#include "foundation/tnamedcollectionitem.h"
#include "platform/classes/tcomponent.h"
#include "platform/core/variant.h"

#include <cstdint>
#include <memory>

namespace kiv {

class TFastStringList;
class TGlobalVariables;

// One script global variable: its item name is the variable's name (found without regard to
// case), Value its value. A variable holding an object goes when that object is freed.
class TVariantCollectionItem : public TNamedCollectionItem
{
    KIV_CLASS(TVariantCollectionItem, TNamedCollectionItem)

public:
    const Variant &Value() const { return m_value; }
    void SetValue(const Variant &value) { m_value = value; }

protected:
    explicit TVariantCollectionItem(TCollection *collection)
        : TNamedCollectionItem(collection)
    { }

private:
    friend class TGlobalVariables;
    Variant m_value;
    // The component standing for the object the variable holds (nil for a plain value): what the
    // store hears about when that object is freed.
    TComponent *m_held = nullptr;
};

// The variables of one scope, filed in the store under the scope's key ("0": the global scope,
// else ObjectToStr of the scope object). The scope object is kept only through its key, which
// resolves through the live-object registry: nil once the object is gone.
class TVariantCollection : public TNamedCollection
{
    KIV_CLASS(TVariantCollection, TNamedCollection)

public:
    const QString &ScopeKey() const { return m_key; }
    // The scope object while it lives; nil for the global scope and once it is freed.
    TObject *ScopeObject() const;
    TVariantCollectionItem *FindVariable(const QString &name) const;

protected:
    TVariantCollection(TGlobalVariables *store, const QString &key);

    // Takes its key out of the store's list.
    void runDestruction() override;

private:
    friend class TGlobalVariables;
    TGlobalVariables *m_store;
    QString m_key;
    // The component standing for the scope object (nil for the global scope).
    TComponent *m_scope = nullptr;
};

// The process-wide store of script global variables, by scope object. Freeing a scope object
// frees its variables; freeing an object a variable holds frees that variable, and a scope left
// with no variable goes with it (the global scope too; it is made again when next set).
class TGlobalVariables : public TObject
{
    KIV_CLASS(TGlobalVariables, TObject)

public:
    // The collection of Scope (nil: the global scope); a new one when missing and `create`.
    TVariantCollection *ScopeCollection(TObject *scope, bool create);
    TVariantCollectionItem *SetValue(const QString &name, const Variant &value, TObject *scope);
    // SetValue of the object's value; the variable goes when the object is freed.
    TVariantCollectionItem *SetObject(const QString &name, TObject *object, TObject *scope);
    // Null when the scope or the variable is missing.
    Variant GetValue(const QString &name, TObject *scope);
    // VariantToObject of GetValue: nil unless a live object is stored.
    TObject *GetObject(const QString &name, TObject *scope);

    // The scope keys, sorted, each with its collection.
    TFastStringList *Keys() const { return m_keys.get(); }

    // Drops the scopes and variables that went with a freed object's component.
    void objectFreed(TComponent *component);

protected:
    TGlobalVariables();

    // Frees every collection, then the key list.
    void runDestruction() override;

private:
    friend class TVariantCollection;
    void forgetKey(const QString &key);

    std::unique_ptr<TFastStringList> m_keys;
    // Hears of freed scope objects and held objects; lives as long as the store.
    TComponent *m_watcher = nullptr;
};

// A component a stored form places on itself to publish its parent as a global variable: given
// its parent, it stores the parent under its own name (or the parent's) in the global scope.
// Renaming it renames the variable; a new Scope moves the variable into that scope. The variable
// is kept weakly: once its scope or its object is freed, the component has none.
class TGV : public TComponent
{
    KIV_CLASS(TGV, TComponent)

public:
    static void describe(ClassBuilder<TGV> &c);

    // The scope object of the variable's collection; nil for the global scope, without a
    // variable, and once the scope object is gone.
    TComponent *GetScope() const;
    void SetScope(TComponent *scope);
    // The variable while it exists.
    TVariantCollectionItem *Variable() const;

    bool HasParent() const override { return true; }
    void SetParentComponent(TComponent *parent) override;
    // The inherited check and rename first; then the variable moves to the new name.
    void SetName(const QString &name) override;

protected:
    explicit TGV(TComponent *owner)
        : TComponent(owner)
    { }

private:
    // Stores the held object under the name in the scope; frees the old variable when that made
    // another one.
    void moveVariable(const QString &name, TObject *scope);

    std::uint64_t m_variable = 0;
};

// The store, made on first use.
TGlobalVariables *GlobalVariables();
// Frees the store and every variable (the ordered shut-down).
void DoneGlobalVariables();

// The script routines "GetGlobal", "SetGlobal", "GetGlobalObject", "SetGlobalObject".
void RegisterGlobalsScriptLib();

} // namespace kiv
