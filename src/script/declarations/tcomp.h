#pragma once

#include "script/declarations/tcompitem.h"

#include <QHash>
#include <QString>

#include <memory>

namespace kiv {

// A name as a container's index compares it: ignoring case as the system's text comparison does
// (AnsiSameText), hashed over the case-folded characters without making a folded copy.
struct TItemName
{
    QString text;

    friend bool operator==(const TItemName &a, const TItemName &b)
    {
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) == 0;
    }
};
size_t qHash(const TItemName &name, size_t seed = 0) noexcept;

// A container of the declaration model: keeps its items in a name index (ignoring case; the
// first item filed under a name keeps it) and looks names up along its masters.
class TComp : public TCompItem, public virtual IComp
{
    KIV_CLASS(TComp, TCompItem)

public:
    static void describe(ClassBuilder<TComp> &c);

    bool OwnItemExists(const QString &name) override;

    // Own items only; ItemCount adds those of the master (GetItemCount).
    int CompItemCount() const;
    int ItemCount() const { return GetItemCount(); }
    virtual int GetItemCount() const;
    // The own item of the name.
    virtual bool FindOwnItem(const QString &name, TCompItem *&item) const;
    // The own item, else the master's (recursively); a container without a master asks the site
    // class of the nearest owner that has a component of the name.
    virtual bool FindItem(const QString &name, TCompItem *&item) const;
    TCompItem *FindItem(const QString &name) const;

    // Files an item that has no master yet under the name and becomes its master; a name already
    // filed keeps its first item.
    void AddItem(const QString &name, TCompItem *item);
    // Only when the entry of the name is that very item.
    void RemoveItem(const QString &name, TCompItem *item);
    // As AddItem, but the item takes the name without the component layer's checks; an item
    // that already has a master is renamed instead.
    void DeclareItem(const QString &name, TCompItem *item);
    // Becomes the master of an unnamed item without filing it (a formula's entry looks names up
    // from here but is found by no name).
    void AttachItem(TCompItem *item);

    // An item filed or freed here is not announced to every other item: items hold what they
    // refer to weakly and never listen to one another, and the announcement made a container of
    // n items cost n² to fill and to free. Everything else is passed on as usual.
    void Notification(TComponent *component, TOperation operation) override;

protected:
    explicit TComp(TComponent *owner);
    ~TComp() override;
    void runDestruction() override;

private:
    bool findInOwnersSite(const QString &name, TCompItem *&item) const;

    // Hashed, so that filing an item costs the same in a container of ten items and of a hundred
    // thousand (a sorted list moved half its entries on every insertion). Made on first use:
    // most containers stay empty.
    std::unique_ptr<QHash<TItemName, TCompItem *>> m_items;
};

// The name of the class that describes one live component: its class name, "_" and its address
// in decimal.
QString SiteClassName(const TObject *component);

} // namespace kiv
