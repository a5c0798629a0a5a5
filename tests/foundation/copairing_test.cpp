/*
 * Checks the pairing of a collection item with its component, where creating either one has to
 * produce the other exactly once. An item names the class of its component through
 * ItemComponentClass(), and a component finds its collection by putting a possible parent to
 * GetParentCollection(). The parent class used here owns the collection and can own the components
 * too. The tests create the pair from both ends, then move it or free one side and use weak
 * references to see what became of the other.
 */
#include "foundation/kivco.h"
#include "foundation/kivsys.h"
#include "foundation/tcocollection.h"
#include "foundation/tcocollectionitem.h"
#include "foundation/tcoitemcomponent.h"
#include "foundation/titemlist.h"
#include "platform/classes/weakref.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Implemented by the component and not by the item, so a successful query on an item shows that
// its component answered.
class IPairProbe : public virtual IInterface
{
public:
    KIV_INTERFACE("{1B7E3C55-2D90-4E7A-8F14-000000000001}", IPairProbe)
};

// Declared ahead because the body of GetParentCollection() needs the full class, which itself
// needs the collection defined before it.
class TPairParent;

// The item's component: a parent of class TPairParent accepts it.
class TPairComponent : public TCoItemComponent, public IPairProbe
{
    KIV_CLASS(TPairComponent, TCoItemComponent)

public:
    static void describe(ClassBuilder<TPairComponent> &c) { c.implements<IPairProbe>(); }
    TCoCollection *GetParentCollection(TComponent *parent) override;

protected:
    using TCoItemComponent::TCoItemComponent;
};

class TPairItem : public TCoCollectionItem
{
    KIV_CLASS(TPairItem, TCoCollectionItem)

public:
    const ClassInfo *ItemComponentClass() const override { return TPairComponent::classInfo(); }

protected:
    using TCoCollectionItem::TCoCollectionItem;
};

class TPairItems : public TCoCollection
{
    KIV_CLASS(TPairItems, TCoCollection)

public:
    // The component made for an item of this collection gets this object as its owner, as the
    // first test shows.
    TComponent *GetParentComponent() const override { return m_parent; }

protected:
    explicit TPairItems(TComponent *parent)
        : TCoCollection(TPairItem::classInfo())
        , m_parent(parent)
    { }

private:
    // Not owned: the parent owns this collection, not the other way round.
    TComponent *m_parent;
};

// A component holding a collection of items whose components it owns.
class TPairParent : public TComponent
{
    KIV_CLASS(TPairParent, TComponent)

public:
    TPairItems *Items() const { return m_items.get(); }

protected:
    using TComponent::TComponent;
    // Until this has run Items() is null, and GetParentCollection() then reports that there is no
    // collection to join.
    void Init() override
    {
        TComponent::Init();
        m_items.reset(TPairItems::Create(this));
    }
    // The collection is released after the base class has done its part. A component that is freed
    // takes its item out of the collection, so the collection must still exist while components
    // can go.
    void runDestruction() override
    {
        TComponent::runDestruction();
        m_items.reset();
    }

private:
    OwnedPtr<TPairItems> m_items;
};

// Null for any parent of another class, such as TPlainForm; the component then stays without an
// item.
TCoCollection *TPairComponent::GetParentCollection(TComponent *parent)
{
    auto *pairParent = AsClassOrNil<TPairParent>(parent);
    return pairParent ? pairParent->Items() : nullptr;
}

class TPlainForm : public TComponent
{
    KIV_CLASS(TPlainForm, TComponent)

protected:
    using TComponent::TComponent;
};

// Looks at directly owned components only, and counts classes derived from cls as well.
int countComponents(TComponent *owner, const ClassInfo *cls)
{
    int count = 0;
    for (int i = 0; i < owner->ComponentCount(); ++i)
        count += owner->Components(i)->InheritsFrom(cls) ? 1 : 0;
    return count;
}

class KivCoPairing : public ::testing::Test
{
protected:
    OwnedPtr<TPairParent> parent {TPairParent::Create(nullptr)};
};

TEST_F(KivCoPairing, AnItemCreatedFirstMakesExactlyOneComponent)
{
    auto *item = static_cast<TPairItem *>(parent->Items()->Add());
    ASSERT_EQ(countComponents(parent.get(), TPairComponent::classInfo()), 1);
    auto *component = static_cast<TPairComponent *>(parent->Components(0));
    EXPECT_EQ(component->Item(), item);
    EXPECT_EQ(item->ItemComponent(), component);
    EXPECT_EQ(parent->Items()->Count(), 1);
    EXPECT_EQ(ComponentOf(item), component);
    // The pair is reached in both directions, once through the members above and once through
    // these two helpers.
    EXPECT_EQ(ObjectOfComponent(component), item);
}

TEST_F(KivCoPairing, AComponentCreatedFirstMakesExactlyOneItem)
{
    TPairComponent *component = TPairComponent::Create(parent.get());
    ASSERT_EQ(parent->Items()->Count(), 1);
    auto *item = static_cast<TPairItem *>(parent->Items()->Items(0));
    EXPECT_EQ(component->Item(), item);
    EXPECT_EQ(item->ItemComponent(), component);
    // The item was made for a component that already existed, so it must adopt that one and not
    // create a second.
    EXPECT_EQ(countComponents(parent.get(), TPairComponent::classInfo()), 1);
}

TEST_F(KivCoPairing, ACreatedByClassReferenceComponentPairsToo)
{
    // Creation through the class reference has to pair in the same way as the typed Create() of
    // the previous test.
    TComponent *component = TPairComponent::classInfo()->create(parent.get());
    ASSERT_EQ(parent->Items()->Count(), 1);
    EXPECT_EQ(static_cast<TPairComponent *>(component)->Item(), parent->Items()->Items(0));
    EXPECT_EQ(countComponents(parent.get(), TPairComponent::classInfo()), 1);
}

TEST_F(KivCoPairing, AnOwnerlessComponentAttachesToTheParentItIsGiven)
{
    TPairComponent *component = TPairComponent::Create(nullptr);
    EXPECT_EQ(component->Item(), nullptr);
    // The component had no owner, so the parent becomes its owner as well. A component that
    // already has one keeps it, as the next test shows.
    component->SetParentComponent(parent.get());
    EXPECT_EQ(component->Owner(), parent.get());
    ASSERT_EQ(parent->Items()->Count(), 1);
    EXPECT_EQ(component->Item(), parent->Items()->Items(0));
}

TEST(KivCoPairingLate, AComponentReadBeforeItsParentAttachesWhenTheParentArrives)
{
    OwnedPtr<TPlainForm> form(TPlainForm::Create(nullptr));
    TPairComponent *component = TPairComponent::Create(form.get());
    EXPECT_EQ(component->Item(), nullptr);
    // The form accepts no pairs, so the component has waited without an item. A parent created
    // under the same form picks it up.
    TPairParent *parent = TPairParent::Create(form.get());
    EXPECT_EQ(component->Owner(), form.get());
    ASSERT_EQ(parent->Items()->Count(), 1);
    EXPECT_EQ(component->Item(), parent->Items()->Items(0));
}

TEST_F(KivCoPairing, AnOwnedComponentTakesItsItemWithIt)
{
    auto *item = static_cast<TPairItem *>(parent->Items()->Add());
    const WeakRef<TPairItem> itemAlive(item);
    // Freeing from the component side frees the item too. The next test goes from the item side,
    // where the component stays.
    item->ItemComponent()->Free();
    EXPECT_FALSE(itemAlive);
    EXPECT_EQ(parent->Items()->Count(), 0);
}

TEST_F(KivCoPairing, AFreedItemLeavesItsOwnedComponentInPlace)
{
    auto *item = static_cast<TPairItem *>(parent->Items()->Add());
    TCoItemComponent *component = item->ItemComponent();
    const WeakRef<TCoItemComponent> componentAlive(component);
    item->Free();
    ASSERT_TRUE(componentAlive);
    // The parent owns the component, so freeing the item only cuts the link. The component must
    // then report null and not a pointer to the freed item.
    EXPECT_EQ(component->Item(), nullptr);
    EXPECT_EQ(component->GetCoObject(), nullptr);
    EXPECT_EQ(component->Owner(), parent.get());
}

TEST(KivCoPairingOwnerless, AnItemFreesItsOwnerlessComponent)
{
    OwnedPtr<TItemList> list(TItemList::Create());
    // Without a collection there is no parent to own the component, so the item has to free it.
    // Compare this with the owned component above, which outlives its item.
    TCoCollectionItem *item = TPairItem::Create(nullptr);
    TCoItemComponent *component = item->ItemComponent();
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->Owner(), nullptr);
    const WeakRef<TCoItemComponent> componentAlive(component);
    list->Add(item);
    item->Free();
    EXPECT_FALSE(componentAlive);
    EXPECT_EQ(list->Count(), 0) << "the list heard the item go through its component";
}

TEST(KivCoPairingOwnerless, AnOwnerlessComponentFreedLeavesItsItem)
{
    TCoCollectionItem *item = TPairItem::Create(nullptr);
    TCoItemComponent *first = item->ItemComponent();
    const WeakRef<TCoCollectionItem> itemAlive(item);
    first->Free();
    ASSERT_TRUE(itemAlive);
    // itemComponentIfAny() only looks, whereas ItemComponent() creates a component when there is
    // none. Asking with the latter here would hide that the link is gone.
    EXPECT_EQ(item->itemComponentIfAny(), nullptr);
    TCoItemComponent *second = item->ItemComponent();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(second->Item(), item);
    // No collection owns this item, so the test frees it, and the second component goes with it.
    item->Free();
}

TEST_F(KivCoPairing, QueriesFallBackToTheItemComponent)
{
    TCoCollectionItem *item = static_cast<TPairItem *>(parent->Items()->Add());
    IPairProbe *probe = nullptr;
    // Asked through its interface, the item passes the query on to its component. ObjectSupports
    // looks at the item object alone and finds nothing.
    EXPECT_TRUE(IntfSupports(static_cast<IInterface *>(item), probe));
    EXPECT_FALSE(ObjectSupports(item, probe));
}

TEST_F(KivCoPairing, MovingAnItemKeepsItsComponent)
{
    OwnedPtr<TPairParent> other(TPairParent::Create(nullptr));
    auto *item = static_cast<TPairItem *>(parent->Items()->Add());
    TCoItemComponent *component = item->ItemComponent();
    // The item leaves one collection and enters another while keeping its component. Joining the
    // new collection must not look like a new pair, or a second item or component would appear.
    item->SetCollection(other->Items());
    EXPECT_EQ(parent->Items()->Count(), 0);
    EXPECT_EQ(other->Items()->Count(), 1);
    EXPECT_EQ(item->ItemComponent(), component);
    EXPECT_EQ(component->Item(), item);
    EXPECT_EQ(other->Items()->Count(), 1) << "no second item for the component";
}

TEST(KivCoPairingTeardown, FreeingTheParentFreesBothSidesOnce)
{
    OwnedPtr<TPlainForm> form(TPlainForm::Create(nullptr));
    TPairComponent::Create(form.get());
    TPairParent *parent = TPairParent::Create(form.get());
    parent->Items()->Add();
    TPairComponent::Create(parent);
    // One item from each way of pairing: the component that waited in the form, the item added
    // directly, and the component created under the parent.
    EXPECT_EQ(parent->Items()->Count(), 3);
    // Nothing is compared after this. The form owns one of the components and the parent the
    // others, and a side freed twice would show up as a crash or in a memory checker.
    form.reset();
}

} // namespace
} // namespace kiv
