/*
 * Keeps declared items in a case-blind name index and ties a filed item to its container through
 * m_master. Lookup tries the own index, then the chain of masters, and at its end the class that
 * describes an owner's live component. AddItem, RemoveItem and runDestruction keep index and
 * master link in step; AttachItem sets the link alone, with no index entry.
 */
#include "script/declarations/tcomp.h"

#include "script/declarations/tcls.h"

namespace kiv {

// Characters outside the basic plane are folded whole, as the comparison folds them.
size_t qHash(const TItemName &name, size_t seed) noexcept
{
    const QStringView text = name.text;
    size_t hash = seed ^ 0xcbf29ce484222325u;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        // Names that compare equal must hash equal, so folding comes before mixing: "Ab" and "aB"
        // both feed a, then b.
        hash = (hash ^ QChar::toCaseFolded(c)) * 0x100000001b3u;
    }
    return hash;
}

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
        for (TCompItem *item : std::as_const(*m_items))
            item->m_master.reset();
        m_items.reset();
    }
    inherited::runDestruction();
}

void TComp::Notification(TComponent *component, TOperation operation)
{
    if (!component || component->Owner() != this) {
        inherited::Notification(component, operation);
        return;
    }
    // The inherited handler is skipped for an owned component, so its free-notification link is
    // dropped here.
    if (operation == opRemove)
        RemoveFreeNotification(component);
}

bool TComp::OwnItemExists(const QString &name)
{
    TCompItem *item = nullptr;
    return FindOwnItem(name, item);
}

int TComp::CompItemCount() const
{
    return m_items ? int(m_items->size()) : 0;
}

int TComp::GetItemCount() const
{
    const TComp *master = Master();
    // The recursion sums the chain: 3 own items under a master with 2 and no further master give
    // 5.
    return CompItemCount() + (master ? master->GetItemCount() : 0);
}

bool TComp::FindOwnItem(const QString &name, TCompItem *&item) const
{
    item = m_items ? m_items->value(TItemName {name}) : nullptr;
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
        const TCls *site = FindClsByName(SiteClassName(owner));
        // The nearest owner with such a component settles the answer, found or not; the test
        // against this keeps a site class from asking itself again.
        return site && site != this && site->FindItem(name, item);
    }
    return false;
}

void TComp::AddItem(const QString &name, TCompItem *item)
{
    if (!item || item->Master())
        return;
    if (!m_items)
        m_items = std::make_unique<QHash<TItemName, TCompItem *>>();
    // Indexing creates a null entry for a new name; a non-null one means the name is taken, and
    // the new item is then left without a master.
    TCompItem *&filed = (*m_items)[TItemName {name}];
    if (filed)
        return;
    filed = item;
    item->m_master = this;
}

void TComp::RemoveItem(const QString &name, TCompItem *item)
{
    if (!m_items || !item)
        return;
    const auto place = m_items->constFind(TItemName {name});
    if (place == m_items->cend() || place.value() != item)
        return;
    m_items->erase(place);
    item->m_master.reset();
}

void TComp::DeclareItem(const QString &name, TCompItem *item)
{
    if (!item)
        return;
    if (item->Master()) {
        item->SetName(name);
        return;
    }
    AddItem(name, item);
    // Runs even when AddItem found the name taken: the item then bears the name but has no master.
    item->ChangeName(name);
}

void TComp::AttachItem(TCompItem *item)
{
    if (item && !item->Master())
        item->m_master = this;
}

QString SiteClassName(const TObject *component)
{
    return component->ClassName() + u'_' + QString::number(reinterpret_cast<quintptr>(component));
}

} // namespace kiv
