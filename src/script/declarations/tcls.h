#pragma once

#include "script/declarations/tcomp.h"

#include <vector>

namespace kiv {

class TPropItem;

// A script class: a container filed in the global class registry by its name (the root class
// under the empty name). Its parent is its owner when that is a class; names not found along
// the masters are looked up in the parent.
class TCls : public TComp, public virtual ICls
{
    KIV_CLASS(TCls, TComp)

public:
    static void describe(ClassBuilder<TCls> &c);

    TCls *ClsParent() const { return GetClsParent(); }
    virtual TCls *GetClsParent() const;
    // No effect here; classes with an explicit parent keep it.
    virtual void SetClsParent(TCls *parent);
    // The native class this script class describes; nil for script-made classes.
    const ClassInfo *NativeClass() const { return m_nativeClass; }
    void SetNativeClass(const ClassInfo *nativeClass) { m_nativeClass = nativeClass; }

    int GetItemCount() const override;
    bool FindItem(const QString &name, TCompItem *&item) const override;
    using TComp::FindItem;
    void SetName(const QString &name) override;
    // Names the class without the component layer's checks (signature classes), filing it
    // again in its master's index and in the registry.
    void DeclareName(const QString &name);
    // Files the class in the registry under its name even when another class holds that name;
    // answers that other class (nil when none), which RegisterName files again later.
    TCls *RegisterOverName();
    void RegisterName() { registerName(); }

    ICompItem *AddProp(const QString &name, TClsProc getter, TClsProc setter) override;
    ICompItem *AddObjProp(
        const QString &name, const TClsObjProc &getter, const TClsObjProc &setter) override;
    // The property of the member name ("Name[:ValueClass]") owned by this class; nil when the
    // class already has an own item of that name.
    TPropItem *AddPropItem(const QString &name);

    // Takes the class from its present owner and master into `owner`. The root class stays
    // where it is; a move under the class itself or one of its descendants raises TKIVError.
    void MoveUnder(TComponent *owner);

protected:
    explicit TCls(TComponent *owner);
    void runDestruction() override;
    // Files the class in the registry under its present name.
    void registerName();

private:
    void unregisterName();

    const ClassInfo *m_nativeClass = nullptr;
};

// The registered class of the name; nil when none.
TCls *FindClsByName(const QString &name);
// Every registered class, in name order.
std::vector<TCls *> RegisteredClasses();
// As above, `defaultCls` when the name is not registered.
TCls *FindClsByName(const QString &name, TCls *defaultCls);
// The registered class of the name, else a new TCls of that name; either way it ends up owned
// by `owner`.
TCls *FindOrDeclareCls(const QString &name, TComponent *owner);
// The registered class of the name, else a placeholder class of that name under the root class.
// Nil for an empty name and for a name no class can carry.
TCls *ClsByNameOrPlaceholder(const QString &name);

} // namespace kiv
