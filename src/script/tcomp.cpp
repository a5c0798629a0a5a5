/*
 * Keeps a container's items by name and resolves names along a chain of masters. AddItem creates
 * the list on first use and makes the container the item's master; RemoveItem undoes both for one
 * item. FindItem asks the own list first, then the master, and the container at the end of the
 * chain falls back on the components of its owners. Destruction clears the master of each listed
 * item before the list goes.
 */
#include "script/tcomp.h"

#include "script/tcls.h"

namespace kiv {

void TComp::describe(ClassBuilder<TComp> &c)
{
    c.prop(QStringLiteral("CompItemCount"), &TComp::CompItemCount);
    c.prop(QStringLiteral("ItemCount"), &TComp::ItemCount);
    c.implements<IComp>();
}

TComp::TComp(TComponent *owner)
    : TCompItem(owner)
{ }

TComp::~TComp() = default;

// Items that outlive the container (owned elsewhere) must not point to it.
void TComp::runDestruction()
{
    if (m_items) {
        for (int i = 0; i < m_items->Count(); ++i)
            static_cast<TCompItem *>(m_items->Objects(i))->m_master.reset();
        m_items.reset();
    }
    inherited::runDestruction();
}

bool TComp::OwnItemExists(const QString &name)
{
    TCompItem *item = nullptr;
    return FindOwnItem(name, item);
}

int TComp::CompItemCount() const
{
    return m_items ? m_items->Count() : 0;
}

int TComp::GetItemCount() const
{
    // Sums the whole master chain: 3 items here and 5 in a master without a master of its own give
    // 8, even if a name occurs in both.
    const TComp *master = Master();
    return CompItemCount() + (master ? master->GetItemCount() : 0);
}

bool TComp::FindOwnItem(const QString &name, TCompItem *&item) const
{
    item = m_items ? static_cast<TCompItem *>(m_items->FindObject(name)) : nullptr;
    return item != nullptr;
}

bool TComp::FindItem(const QString &name, TCompItem *&item) const
{
    if (FindOwnItem(name, item))
        return true;
    if (const TComp *master = Master())
        return master->FindItem(name, item);
    return findInOwnersSite(name, item);
}

TCompItem *TComp::FindItem(const QString &name) const
{
    TCompItem *item = nullptr;
    FindItem(name, item);
    return item;
}

// A name met inside a loaded form's code may be one of the form's components: the class that
// describes that form instance knows it.
bool TComp::findInOwnersSite(const QString &name, TCompItem *&item) const
{
    item = nullptr;
    for (TComponent *owner = Owner(); owner; owner = owner->Owner()) {
        if (!owner->FindComponent(name))
            continue;
        // The nearest owner that has a component of this name settles the search; if its class is
        // not registered or lacks the item, owners further out are not tried.
        const TCls *site = FindClsByName(SiteClassName(owner));
        return site && site != this && site->FindItem(name, item);
    }
    return false;
}

void TComp::AddItem(const QString &name, TCompItem *item)
{
    // An item belongs to one container at most, and the first item under a name stays: both
    // refusals are silent.
    if (!item || item->Master())
        return;
    if (!m_items)
        m_items = std::make_unique<TFastStringList>();
    if (m_items->FindObject(name))
        return;
    m_items->AddObject(name, item);
    item->m_master = this;
}

void TComp::RemoveItem(const QString &name, TCompItem *item)
{
    // The name must still lead to this very item; another item under the same name is left alone.
    if (!m_items || !item || m_items->FindObject(name) != item)
        return;
    m_items->Remove(name);
    item->m_master.reset();
}

void TComp::DeclareItem(const QString &name, TCompItem *item)
{
    if (!item)
        return;
    // An item that already has a master is only renamed, not moved to this container.
    if (item->Master()) {
        item->SetName(name);
        return;
    }
    AddItem(name, item);
    item->ChangeName(name);
}

void TComp::AttachItem(TCompItem *item)
{
    // Sets the master without listing the item, so FindOwnItem does not find it and the counts
    // leave it out.
    if (item && !item->Master())
        item->m_master = this;
}

QString SiteClassName(const TObject *component)
{
    // The address in decimal tells instances of one class apart: a TForm1 at address 4096 gives
    // TForm1_4096.
    return component->ClassName() + u'_' + QString::number(reinterpret_cast<quintptr>(component));
}

} // namespace kiv
