/*
 * Gives an item its caption, value class and place in a name index, and keeps that place right
 * when the name changes or the item is destroyed. A rename passes from SetName to refile, which
 * moves the entry through the master.
 */
#include "script/declarations/tcompitem.h"

#include "foundation/kivsys.h"
#include "script/code/callshape.h"
#include "script/declarations/tcls.h"
#include "script/declarations/tcomp.h"

namespace kiv {

void TCompItem::describe(ClassBuilder<TCompItem> &c)
{
    c.prop(QStringLiteral("Caption"), &TCompItem::GetCaption, &TCompItem::SetCaption);
    c.prop(QStringLiteral("ClsName"), &TCompItem::ClsName, &TCompItem::SetClsName);
    c.implements<ICompItem>();
}

TCompItem::TCompItem(TComponent *owner)
    : TComponent(owner)
{ }

void TCompItem::SetCls(TCls *cls)
{
    m_cls = cls;
    CallShapeChanged();
}

QString TCompItem::ClsName() const
{
    const TCls *cls = Cls();
    return cls ? cls->Name() : QStringLiteral(" ");
}

void TCompItem::SetClsName(const QString &name)
{
    SetCls(ClsByNameOrPlaceholder(name));
}

// The component layer checks the name first, so that a refused name leaves the index as it was.
void TCompItem::SetName(const QString &name)
{
    const QString oldName = Name();
    inherited::SetName(name);
    refile(oldName);
}

void TCompItem::refile(const QString &oldName)
{
    // The index ignores case, so a change from "abc" to "ABC" leaves the entry valid.
    if (Name().compare(oldName, Qt::CaseInsensitive) == 0)
        return;
    if (TComp *master = Master()) {
        // Removal must come first: it clears the master, and AddItem turns away an item that still
        // has one.
        master->RemoveItem(oldName, this);
        master->AddItem(Name(), this);
    } else if (TComp *owner = AsClassOrNil<TComp>(Owner())) {
        owner->AddItem(Name(), this);
    }
}

void TCompItem::runDestruction()
{
    if (TComp *master = Master())
        master->RemoveItem(Name(), this);
    inherited::runDestruction();
}

} // namespace kiv
