/*
 * Implements script classes and the global registry that finds them by name. A name is held by one
 * class at a time: the first to file it keeps it, and a later class of that name stays out unless
 * RegisterOverName displaces the holder. Because the name is the key, renaming takes the class out
 * under the old name and files it again under the new one. Item lookup tries the class and its
 * masters before the parent class.
 */
#include "script/declarations/tcls.h"

#include "env/scriptregistration.h"
#include "foundation/kivsys.h"
#include "foundation/tfaststringlist.h"
#include "platform/core/strutils.h"
#include "script/declarations/tpropitem.h"
#include "script/declarations/trootcls.h"

namespace kiv {

namespace {

// Every class by name; created by the first class that is filed.
std::unique_ptr<TFastStringList> &registry()
{
    static std::unique_ptr<TFastStringList> classes;
    return classes;
}

} // namespace

void TCls::describe(ClassBuilder<TCls> &c)
{
    c.prop(QStringLiteral("ClsParent"), &TCls::ClsParent);
    c.implements<ICls>();
}

TCls::TCls(TComponent *owner)
    : TComp(owner)
{ }

void TCls::runDestruction()
{
    // Done first, while Name() still gives the key the class is filed under.
    unregisterName();
    inherited::runDestruction();
}

TCls *TCls::GetClsParent() const
{
    return AsClassOrNil<TCls>(Owner());
}

void TCls::SetClsParent(TCls *) { }

int TCls::GetItemCount() const
{
    const TCls *parent = ClsParent();
    // A parent that is also the master is not added here, matching the search in FindItem.
    const int inheritedCount = parent && parent != Master() ? parent->GetItemCount() : 0;
    return inherited::GetItemCount() + inheritedCount;
}

bool TCls::FindItem(const QString &name, TCompItem *&item) const
{
    if (inherited::FindItem(name, item))
        return true;
    const TCls *parent = ClsParent();
    // The base search has already covered the master, so a parent that is the master is not
    // searched again. The test against this class itself prevents endless recursion.
    return parent && parent != Master() && parent != this && parent->FindItem(name, item);
}

void TCls::SetName(const QString &name)
{
    unregisterName();
    try {
        inherited::SetName(name);
    } catch (...) {
        // When the new name is refused, the class goes back into the registry before the exception
        // passes on.
        registerName();
        throw;
    }
    registerName();
}

void TCls::DeclareName(const QString &name)
{
    unregisterName();
    // Kept because the master's index still holds the class under the old name, which refile
    // needs.
    const QString oldName = Name();
    ChangeName(name);
    refile(oldName);
    registerName();
}

TCls *TCls::RegisterOverName()
{
    std::unique_ptr<TFastStringList> &classes = registry();
    if (!classes)
        classes = std::make_unique<TFastStringList>();
    auto *former = static_cast<TCls *>(classes->FindObject(Name()));
    // Nil therefore also means that this class already held the name.
    if (former == this)
        return nullptr;
    // The displaced class keeps its name but can't be found by it. RegisterName brings it back
    // only after this class has left the registry, since a taken name is not overwritten.
    if (former)
        classes->Remove(Name());
    classes->AddObject(Name(), this);
    return former;
}

void TCls::registerName()
{
    std::unique_ptr<TFastStringList> &classes = registry();
    if (!classes)
        classes = std::make_unique<TFastStringList>();
    if (!classes->FindObject(Name()))
        classes->AddObject(Name(), this);
}

void TCls::unregisterName()
{
    const std::unique_ptr<TFastStringList> &classes = registry();
    // Compared by identity, so that a class whose name is held by another does not remove the
    // other's entry.
    if (classes && classes->FindObject(Name()) == this)
        classes->Remove(Name());
}

void TCls::MoveUnder(TComponent *owner)
{
    if (!owner || Owner() == owner || this == RootCls())
        return;
    // Moving A under C, where C belongs to B and B to A, walks C, B, A and raises before anything
    // has changed.
    for (TComponent *above = owner; above; above = above->Owner()) {
        if (above == this)
            RaiseArgsError({"MoveUnder", Name(), owner->Name(), "would own itself"});
    }
    // The old master drops its index entry before the owner changes; the new owner indexes the
    // class only when it is a TComp.
    if (TComp *master = Master())
        master->RemoveItem(Name(), this);
    owner->InsertComponent(this);
    if (TComp *container = AsClassOrNil<TComp>(owner))
        container->AddItem(Name(), this);
}

TPropItem *TCls::AddPropItem(const QString &name)
{
    // "Size:Integer" gives the property Size with the value class Integer; a class part in the
    // name is not used.
    const TMemberName member = SplitMemberName(name);
    if (OwnItemExists(member.Name))
        return nullptr;
    return SetUpOrFree(TPropItem::Create(this), [&member](TPropItem *prop) {
        prop->SetName(member.Name);
        prop->SetClsName(member.ValueClass);
    });
}

ICompItem *TCls::AddProp(const QString &name, TClsProc getter, TClsProc setter)
{
    TPropItem *prop = AddPropItem(name);
    if (prop)
        prop->SetCallbacks(getter, setter);
    return prop;
}

ICompItem *TCls::AddObjProp(
    const QString &name, const TClsObjProc &getter, const TClsObjProc &setter)
{
    TPropItem *prop = AddPropItem(name);
    if (prop)
        prop->SetCallbacks(getter, setter);
    return prop;
}

TCls *FindClsByName(const QString &name)
{
    const std::unique_ptr<TFastStringList> &classes = registry();
    return classes ? static_cast<TCls *>(classes->FindObject(name)) : nullptr;
}

std::vector<TCls *> RegisteredClasses()
{
    std::vector<TCls *> classes;
    if (const std::unique_ptr<TFastStringList> &index = registry()) {
        for (int i = 0; i < index->Count(); ++i)
            classes.push_back(static_cast<TCls *>(index->Objects(i)));
    }
    return classes;
}

TCls *FindClsByName(const QString &name, TCls *defaultCls)
{
    TCls *cls = FindClsByName(name);
    return cls ? cls : defaultCls;
}

TCls *FindOrDeclareCls(const QString &name, TComponent *owner)
{
    TCls *cls = FindClsByName(name);
    if (!cls)
        cls = SetUpOrFree(TCls::Create(owner), [&name](TCls *created) { created->SetName(name); });
    // A new class already has this owner, so the move matters for one found elsewhere. A nil owner
    // leaves it in place.
    cls->MoveUnder(owner);
    return cls;
}

TCls *ClsByNameOrPlaceholder(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    if (TCls *cls = FindClsByName(name))
        return cls;
    // Checked after the lookup, so a class named freely through DeclareName is still found.
    if (!IsValidIdent(name))
        return nullptr;
    return FindOrDeclareCls(name, CheckNil(RootCls()));
}

} // namespace kiv
