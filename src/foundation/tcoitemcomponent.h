#pragma once

#include "foundation/icocomponent.h"
#include "platform/classes/tcomponent.h"

namespace kiv {

class TCoCollection;
class TCoCollectionItem;

// The component that stands for a TCoCollectionItem (see there for the pairing rules). A parent
// component accepts it when GetParentCollection answers the collection that holds this kind of
// item; the component then attaches itself: the parent owns it when it has no owner yet, and its
// item is created in (or moved to) that collection. An item component read from a stored form
// before its parent existed attaches itself when a parent that accepts it is inserted.
class TCoItemComponent : public TComponent, public ICoComponent
{
    KIV_CLASS(TCoItemComponent, TComponent)

public:
    static void describe(ClassBuilder<TCoItemComponent> &c);

    TCoCollectionItem *Item() const { return m_item; }
    // The collection of `parent` that holds this kind of item; nil in the base.
    virtual TCoCollection *GetParentCollection(TComponent *parent);
    void AttachToParent(TComponent *parent);

    // The owner.
    TComponent *GetParentComponent() const override;
    // The inherited one, then AttachToParent.
    void SetParentComponent(TComponent *parent) override;
    // The class library's handling, then the item's Notification, then, for an insertion,
    // AttachToParent of the inserted component.
    void Notification(TComponent *component, TOperation operation) override;
    TObject *GetCoObject() override;

protected:
    explicit TCoItemComponent(TComponent *owner);

    void Init() override;
    void runDestruction() override;

private:
    friend class TCoCollectionItem;

    void createItemIn(TCoCollection *collection);

    // The item that is creating this component; the constructor pairs with it, so that the
    // component's Init creates no second item.
    static TCoCollectionItem *s_creatingItem;

    TCoCollectionItem *m_item = nullptr;
};

} // namespace kiv
