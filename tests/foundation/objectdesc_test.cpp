/*
 * Checks how a control bound to a component lends that component the interfaces of a descriptor,
 * and how component, control, descriptor and the descriptor's collection of controls let go of
 * each other when one of them is freed. The probe classes add just enough to the library types to
 * make a lookup visible from outside. A typical test creates a control on a component, gives it a
 * descriptor with SetDesc, queries the component, then frees one party and looks at what the
 * others still hold. The last tests cover captions, lookup in the descriptor list and the stored
 * indexes of collection items.
 */
#include "foundation/kivco.h"
#include "foundation/kivsys.h"
#include "foundation/tcoobject.h"
#include "foundation/tdisplayedobjectdesc.h"
#include "foundation/tindexedcollectionitem.h"
#include "foundation/tobjectcontrol.h"
#include "foundation/tobjectcontrols.h"
#include "foundation/tobjectdesclist.h"
#include "platform/classes/rtti.h"
#include "platform/classes/weakref.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Answered by descriptors. The returned name tells which descriptor was reached, so a test can
// tell several bound controls apart instead of only seeing that some query succeeded.
class IListDesc : public virtual IInterface
{
public:
    KIV_INTERFACE("{6C2B9A10-4F3E-4D21-A7B8-000000000001}", IListDesc)
    virtual QString listName() = 0;
};

// A marker without methods of its own: only whether a query for it succeeds matters. Controls and
// COM objects implement it, not descriptors, so it probes a different step of the lookup than
// IListDesc.
class IDataActions : public virtual IInterface
{
public:
    KIV_INTERFACE("{6C2B9A10-4F3E-4D21-A7B8-000000000002}", IDataActions)
};

class TProbeListDesc : public TDisplayedObjectDesc, public IListDesc
{
    KIV_CLASS(TProbeListDesc, TDisplayedObjectDesc)

public:
    // Besides deriving from the interface, the class declares it to the builder here; the other
    // probe classes that implement an interface do the same.
    static void describe(ClassBuilder<TProbeListDesc> &c) { c.implements<IListDesc>(); }
    QString listName() override { return GetName(); }

protected:
    using TDisplayedObjectDesc::TDisplayedObjectDesc;
};

// Counts its change notifications, so that a test can tell a real change from setting the same
// value again.
class TProbeDescList : public TObjectDescList
{
    KIV_CLASS(TProbeDescList, TObjectDescList)

public:
    int changes = 0;

protected:
    // The item class given here is what the list creates in Add and ForceItem; the downcasts to
    // TProbeListDesc in the tests rely on it.
    TProbeDescList()
        : TObjectDescList(TProbeListDesc::classInfo())
    { }
    // Counts every call whatever the item, so a test zeroes the counter just before the step it
    // measures.
    void Update(TCollectionItem *) override { ++changes; }
};

// Answers IDataActions itself, with or without a descriptor, and resolves descriptor names through
// a list.
class TDataSetControl : public TObjectControl, public IDataActions
{
    KIV_CLASS(TDataSetControl, TObjectControl)

public:
    static void describe(ClassBuilder<TDataSetControl> &c) { c.implements<IDataActions>(); }
    // Borrowed, not owned. While it is null every name resolves to no descriptor.
    TProbeDescList *lists = nullptr;
    void SetDescByName(const QString &name) override
    {
        // A name that is not found passes null on, so the control loses its earlier descriptor
        // instead of keeping it.
        SetDesc(lists ? lists->FindDesc(name) : nullptr);
    }

protected:
    using TObjectControl::TObjectControl;
};

// A control that its component owns, as a data set owns its list control.
class TOwnedControl : public TObjectControl
{
    KIV_CLASS(TOwnedControl, TObjectControl)

public:
    // Makes a dying descriptor release this control instead of freeing it along with the others.
    bool OwnedByComponent() const override { return true; }

protected:
    using TObjectControl::TObjectControl;
};

class TProbeDataSet : public TComponent
{
    KIV_CLASS(TProbeDataSet, TComponent)

protected:
    using TComponent::TComponent;
};

// Serves as the owner of a component. Its class name is part of a display name expected below, so
// renaming the class breaks that test.
class TFormProbe : public TComponent
{
    KIV_CLASS(TFormProbe, TComponent)

protected:
    using TComponent::TComponent;
};

// Another COM object a component may hold before any control is bound.
class TOriginalObject : public TCoObject, public IDataActions
{
    KIV_CLASS(TOriginalObject, TCoObject)

public:
    // The same interface as on TDataSetControl, here to show that a query still reaches an object
    // that was on the component before the control.
    static void describe(ClassBuilder<TOriginalObject> &c) { c.implements<IDataActions>(); }

protected:
    TOriginalObject() = default;
};

// Queries the component and never the control, so the answer covers the whole path from component
// through its COM object to the descriptor. The marker text stands for a failed query and cannot
// be confused with an empty name.
QString listNameOf(TComponent *component)
{
    IListDesc *desc = nullptr;
    return QueryObjectInterface(component, desc) ? desc->listName() : u"<none>"_s;
}

class KivObjectControls : public ::testing::Test
{
protected:
    // Returns the same descriptor for a repeated name and makes one when the name is absent. After
    // a descriptor was freed, asking for its name therefore gives a new object, not the old one.
    TProbeListDesc *desc(const QString &name)
    {
        auto *found = static_cast<TProbeListDesc *>(lists->ForceItem(name));
        return found;
    }

    OwnedPtr<TProbeDescList> lists {TProbeDescList::Create()};
    // Declared after the list and so destroyed before it, as members go in reverse order.
    OwnedPtr<TProbeDataSet> dataSet {TProbeDataSet::Create(nullptr)};
};

TEST_F(KivObjectControls, ABoundComponentAnswersTheDescriptorsInterfaces)
{
    EXPECT_EQ(listNameOf(dataSet.get()), u"<none>"_s);
    TObjectControl *control = TObjectControl::Create(dataSet.get());
    // The cast picks the IInterface base of the control, since that is the pointer the component
    // holds.
    EXPECT_EQ(dataSet->VCLComObject(), static_cast<IInterface *>(control));
    // Creating the control only ties it to the component; without a descriptor there is still
    // nobody to answer IListDesc.
    EXPECT_EQ(listNameOf(dataSet.get()), u"<none>"_s);
    control->SetDesc(desc(u"Orders"_s));
    EXPECT_EQ(listNameOf(dataSet.get()), u"Orders"_s);
    // SetDesc also moves the control into the collection that belongs to the descriptor.
    EXPECT_EQ(control->Collection(), desc(u"Orders"_s)->ObjectControls());
    control->Free();
    EXPECT_EQ(dataSet->VCLComObject(), nullptr);
    EXPECT_EQ(listNameOf(dataSet.get()), u"<none>"_s);
}

TEST_F(KivObjectControls, AFreedControlGivesBackTheOriginalComObject)
{
    OwnedPtr<TOriginalObject> original(TOriginalObject::Create());
    // Has to come before the control is created: creation puts the control in this place and keeps
    // the earlier object, which Free later puts back.
    dataSet->SetVCLComObject(static_cast<IInterface *>(original.get()));
    TObjectControl *control = TObjectControl::Create(dataSet.get());
    control->SetDesc(desc(u"Orders"_s));
    IDataActions *actions = nullptr;
    EXPECT_TRUE(QueryObjectInterface(dataSet.get(), actions)) << "through the saved object";
    control->Free();
    EXPECT_EQ(dataSet->VCLComObject(), static_cast<IInterface *>(original.get()));
}

// The chain of two controls on one component, released in either order.
TEST_F(KivObjectControls, TwoControlsReleasedInEitherOrder)
{
    struct Case
    {
        const char *name;
        // True frees the older control, the one further down the chain; false frees the newer one,
        // which the component holds directly.
        bool firstGoesFirst;
    };
    const Case cases[] = {{"reverse of binding", false}, {"binding order", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new component for each case, so that every chain starts from a null COM object. The
        // descriptors come from the fixture's list and are shared by both cases.
        OwnedPtr<TProbeDataSet> component(TProbeDataSet::Create(nullptr));
        TObjectControl *first = TObjectControl::Create(component.get());
        first->SetDesc(desc(u"First"_s));
        TDataSetControl *second = TDataSetControl::Create(component.get());
        second->SetDesc(desc(u"Second"_s));
        // Both controls have a descriptor that could answer; the one bound last wins.
        EXPECT_EQ(listNameOf(component.get()), u"Second"_s);
        IDataActions *actions = nullptr;
        EXPECT_TRUE(QueryObjectInterface(component.get(), actions));

        TObjectControl *goesFirst = c.firstGoesFirst ? first : second;
        TObjectControl *stays = c.firstGoesFirst ? second : first;
        goesFirst->Free();
        // Holds in both orders: freeing the newer control puts the older one back, while freeing
        // the older one leaves the newer in place.
        EXPECT_EQ(component->VCLComObject(), static_cast<IInterface *>(stays));
        EXPECT_EQ(listNameOf(component.get()), stays->Desc()->GetName());
        // Only the second control implements IDataActions. In binding order the first is freed,
        // the second stays and the query succeeds; in reverse order it fails.
        EXPECT_EQ(QueryObjectInterface(component.get(), actions), stays == second);

        stays->Free();
        EXPECT_EQ(component->VCLComObject(), nullptr);
        EXPECT_EQ(listNameOf(component.get()), u"<none>"_s);
    }
}

TEST_F(KivObjectControls, ThreeControlsWithTheMiddleOneLeavingFirst)
{
    TObjectControl *first = TObjectControl::Create(dataSet.get());
    first->SetDesc(desc(u"A"_s));
    TObjectControl *middle = TObjectControl::Create(dataSet.get());
    middle->SetDesc(desc(u"B"_s));
    TObjectControl *last = TObjectControl::Create(dataSet.get());
    // The middle control is the link between the last and the first. The last must now lead to the
    // first, or "A" could not be reached any more.
    middle->Free();
    EXPECT_EQ(listNameOf(dataSet.get()), u"A"_s) << "the last has no descriptor; A answers";
    first->Free();
    EXPECT_EQ(listNameOf(dataSet.get()), u"<none>"_s);
    // The control without a descriptor still holds its place on the component, though it has no
    // name to give.
    EXPECT_EQ(dataSet->VCLComObject(), static_cast<IInterface *>(last));
    last->Free();
    EXPECT_EQ(dataSet->VCLComObject(), nullptr);
}

TEST_F(KivObjectControls, ADestroyedComponentIsForgotten)
{
    TProbeDataSet *component = TProbeDataSet::Create(nullptr);
    TObjectControl *control = TObjectControl::Create(component);
    control->SetDesc(desc(u"Orders"_s));
    EXPECT_TRUE(control->HasComponent());
    // From here on the component pointer dangles, so only the control may be asked.
    component->Free();
    EXPECT_FALSE(control->HasComponent());
    EXPECT_EQ(control->GetDisplayName(), QString());
    // Losing the component does not touch the other tie: the descriptor stays until it goes itself
    // or is replaced.
    EXPECT_TRUE(control->HasDesc());
    control->Free();
}

TEST_F(KivObjectControls, ControlsDieWithTheirDescriptor)
{
    TObjectControl *control = TObjectControl::Create(dataSet.get());
    // A weak reference turns empty when its object dies, so it can be tested after the control is
    // gone.
    const WeakRef<TObjectControl> alive(control);
    control->SetDesc(desc(u"Orders"_s));
    lists->ItemByName(u"Orders"_s)->Free();
    EXPECT_FALSE(alive);
    // The control was destroyed through its descriptor, not by its own Free, and still had to take
    // itself off the component.
    EXPECT_EQ(dataSet->VCLComObject(), nullptr);
}

// Of the controls of one descriptor, the one its component owns is only let go.
TEST_F(KivObjectControls, AControlItsComponentOwnsOutlivesItsDescriptor)
{
    OwnedPtr<TProbeDataSet> other(TProbeDataSet::Create(nullptr));
    // Held weakly because the descriptor is expected to free it; an owning pointer would free it a
    // second time.
    const WeakRef<TObjectControl> plain(TObjectControl::Create(other.get()));
    plain->SetDesc(desc(u"Orders"_s));
    OwnedPtr<TOwnedControl> owned(TOwnedControl::Create(dataSet.get()));
    owned->SetDesc(desc(u"Orders"_s));
    ASSERT_EQ(desc(u"Orders"_s)->ObjectControls()->Count(), 2);
    lists->ItemByName(u"Orders"_s)->Free();
    EXPECT_FALSE(plain);
    EXPECT_FALSE(owned->HasDesc());
    EXPECT_EQ(owned->Collection(), nullptr);
    EXPECT_EQ(listNameOf(dataSet.get()), u"<none>"_s);
    // The old descriptor is gone, so this makes a new one under the same name, and the released
    // control can be bound again.
    owned->SetDesc(desc(u"Orders"_s));
    EXPECT_EQ(listNameOf(dataSet.get()), u"Orders"_s);
    // Destroying the control must also remove it from the collection of its new descriptor.
    owned.reset();
    EXPECT_EQ(desc(u"Orders"_s)->ObjectControls()->Count(), 0);
}

// The controls collection is made when first asked for or bound to, after whatever happened to
// the descriptor before; asked for again it is the same, and it goes with its descriptor.
TEST_F(KivObjectControls, TheControlsAreMadeOnFirstUseAfterAnyChange)
{
    struct Case
    {
        const char *name;
        // What happens to the descriptor before its collection is first needed; none of these
        // steps may create the collection.
        std::function<void(TProbeListDesc *)> before;
        // Binds a control first, instead of asking for the collection.
        bool bindFirst;
    };
    const std::vector<Case> cases {
        {"asked at once", [](TProbeListDesc *) {}, false},
        {"bound at once", [](TProbeListDesc *) {}, true},
        {"renamed, then asked", [](TProbeListDesc *d) { d->SetName(u"Renamed"_s); }, false},
        {"renamed, then bound", [](TProbeListDesc *d) { d->SetName(u"Renamed"_s); }, true},
        {"given a caption, then bound", [](TProbeListDesc *d) { d->SetDisplayName(u"Заказы"_s); },
            true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh name for each case, Desc1 to Desc5, makes ForceItem create a descriptor nothing
        // has touched yet. Two cases rename theirs to the same name, but the first of them is
        // freed before the second begins.
        TProbeListDesc *d = desc(u"Desc%1"_s.arg(++n));
        EXPECT_EQ(d->ObjectControlsIfMade(), nullptr) << "nothing made with the descriptor";
        c.before(d);
        EXPECT_EQ(d->ObjectControlsIfMade(), nullptr);
        OwnedPtr<TProbeDataSet> bound(TProbeDataSet::Create(nullptr));
        const WeakRef<TObjectControl> control(TObjectControl::Create(bound.get()));
        // Binding has to create the collection by itself here, and the control must then be found
        // in the very collection returned below.
        if (c.bindFirst)
            control->SetDesc(d);
        TObjectControls *controls = d->ObjectControls();
        ASSERT_NE(controls, nullptr);
        EXPECT_EQ(d->ObjectControlsIfMade(), controls);
        EXPECT_EQ(d->ObjectControls(), controls) << "made once";
        EXPECT_EQ(controls->Desc(), d);
        EXPECT_EQ(controls->GetOwner(), d);
        // The remaining cases bind only now, so both ways arrive at one control in one collection.
        if (!c.bindFirst)
            control->SetDesc(d);
        ASSERT_EQ(controls->Count(), 1);
        EXPECT_EQ(control->Collection(), controls);
        EXPECT_EQ(listNameOf(bound.get()), d->GetName());
        d->Free();
        EXPECT_FALSE(control) << "the bound control goes with its descriptor";
        EXPECT_EQ(listNameOf(bound.get()), u"<none>"_s);
    }
}

TEST_F(KivObjectControls, AControlOutsideTheCollectionForgetsAFreedDescriptor)
{
    OwnedPtr<TObjectControl> control(TObjectControl::Create(dataSet.get()));
    control->SetDesc(desc(u"Orders"_s));
    // Outside the collection the control is not freed along with the descriptor. It survives and
    // must then report no descriptor rather than a dangling one.
    control->SetCollection(nullptr);
    lists->ItemByName(u"Orders"_s)->Free();
    EXPECT_FALSE(control->HasDesc());
    EXPECT_EQ(listNameOf(dataSet.get()), u"<none>"_s);
}

TEST_F(KivObjectControls, BindingByKeyNameAndObject)
{
    OwnedPtr<TDataSetControl> control(TDataSetControl::Create(dataSet.get()));
    // Without the list the entries given by name could not resolve.
    control->lists = lists.get();
    TProbeListDesc *orders = desc(u"Orders"_s);
    struct Case
    {
        const char *name;
        ConstArg entry;
        TObjectDesc *expected;
    };
    const Case cases[] = {
        {"name", ConstArg(u"orders"_s), orders},
        {"missing name", ConstArg(u"Missing"_s), nullptr},
        {"object", ConstArg(static_cast<TObject *>(orders)), orders},
        {"key (the base looks nothing up)", ConstArg(3), nullptr},
        {"object that is no descriptor", ConstArg(static_cast<TObject *>(dataSet.get())), nullptr},
        {"float binds nothing", ConstArg(1.5), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Bound afresh before each case, so that an entry that resolves to nothing is seen to
        // clear the descriptor and not merely to find none.
        control->SetDesc(orders);
        // The result tells whether a descriptor was found. For example "orders" finds "Orders", as
        // letter case is ignored, while "Missing" gives false and leaves the control without
        // descriptor or collection.
        EXPECT_EQ(control->Bind(c.entry), c.expected != nullptr);
        EXPECT_EQ(control->Desc(), c.expected);
        EXPECT_EQ(control->Collection(), c.expected ? c.expected->ObjectControls() : nullptr);
    }
    EXPECT_TRUE(control->BindByName(u"ORDERS"_s));
    EXPECT_FALSE(control->BindByIndex(1));
    EXPECT_TRUE(control->BindByObject(orders));
}

TEST_F(KivObjectControls, DisplayNameAndOwner)
{
    OwnedPtr<TFormProbe> form(TFormProbe::Create(nullptr));
    // Owned by the form, which frees it, hence the plain pointer.
    TProbeDataSet *owned = TProbeDataSet::Create(form.get());
    owned->SetName(u"Orders"_s);
    dataSet->SetName(u"Loose"_s);
    OwnedPtr<TObjectControl> onOwned(TObjectControl::Create(owned));
    OwnedPtr<TObjectControl> onLoose(TObjectControl::Create(dataSet.get()));
    OwnedPtr<TObjectControl> none(TObjectControl::Create(nullptr));
    // With an owner the name is the owner's class name, a dot and the component's name; without an
    // owner the component's name stands alone, and without a component the text is empty.
    EXPECT_EQ(onOwned->GetDisplayName(), u"TFormProbe.Orders"_s);
    EXPECT_EQ(onLoose->GetDisplayName(), u"Loose"_s);
    EXPECT_EQ(none->GetDisplayName(), QString());
    EXPECT_EQ(onOwned->GetOwner(), owned);
    EXPECT_FALSE(none->HasComponent());
    onOwned.reset();
    EXPECT_EQ(owned->VCLComObject(), nullptr);
}

TEST(KivDisplayedObjectDesc, CaptionRules)
{
    OwnedPtr<TProbeDescList> lists(TProbeDescList::Create());
    auto *desc = static_cast<TProbeListDesc *>(lists->Add());

    desc->SetName(u"Orders"_s);
    EXPECT_EQ(desc->DisplayName(), u"Orders"_s);
    EXPECT_FALSE(desc->IsCaptionStored()) << "a caption equal to the name is not stored";
    desc->SetName(u"Clients"_s);
    EXPECT_EQ(desc->DisplayName(), u"Clients"_s) << "a caption never set follows the name";

    // Adding and renaming the item may already have been counted, so counting starts here.
    lists->changes = 0;
    desc->SetDisplayName(u"Клиенты"_s);
    EXPECT_EQ(lists->changes, 1);
    desc->SetDisplayName(u"Клиенты"_s);
    // The same caption again is no change and sends no second notification.
    EXPECT_EQ(lists->changes, 1);
    EXPECT_TRUE(desc->IsCaptionStored());
    EXPECT_EQ(GetStrProp(desc, u"Caption"_s), u"Клиенты"_s);
    desc->SetName(u"Customers"_s);
    EXPECT_EQ(desc->DisplayName(), u"Клиенты"_s) << "an explicit caption stays";
    EXPECT_EQ(desc->GetName(), u"Customers"_s);

    // "customers" differs from the name "Customers" only in case, which is enough for it to count
    // as a caption of its own.
    EXPECT_TRUE(desc->StoreCaption(u"customers"_s));
    EXPECT_TRUE(desc->IsCaptionStored()) << "letter case counts";
    // An empty caption drops the explicit one, and the display name follows the name again.
    EXPECT_TRUE(desc->StoreCaption(QString()));
    EXPECT_EQ(desc->DisplayName(), u"Customers"_s);
    EXPECT_FALSE(desc->IsCaptionStored());
}

TEST(KivObjectDescList, FindAndIndex)
{
    OwnedPtr<TProbeDescList> lists(TProbeDescList::Create());
    TObjectDesc *orders = static_cast<TObjectDesc *>(lists->ForceItem(u"Orders"_s));
    EXPECT_EQ(lists->FindDesc(u"ORDERS"_s), orders);
    EXPECT_EQ(lists->FindDesc(u"x"_s), nullptr);
    EXPECT_EQ(lists->DescAt(0), orders);
    // An index past the end gives null instead of raising an error.
    EXPECT_EQ(lists->DescAt(1), nullptr);
    EXPECT_EQ(orders->ObjectControls()->Desc(), orders);
    EXPECT_EQ(orders->ObjectControls()->GetOwner(), orders);
}

class TIndexedProbe : public TIndexedCollectionItem
{
    KIV_CLASS(TIndexedProbe, TIndexedCollectionItem)

protected:
    using TIndexedCollectionItem::TIndexedCollectionItem;
};

class TIndexedProbes : public TCoCollection
{
    KIV_CLASS(TIndexedProbes, TCoCollection)

protected:
    TIndexedProbes()
        : TCoCollection(TIndexedProbe::classInfo())
    { }
};

// Reads in collection order, so the result shows each item's stored number against its actual
// position.
std::vector<int> storedIndexes(TCollection *collection)
{
    std::vector<int> indexes;
    for (int i = 0; i < collection->Count(); ++i)
        indexes.push_back(static_cast<TIndexedProbe *>(collection->Items(i))->StoredIndex());
    return indexes;
}

TEST(KivIndexedCollectionItem, StoredIndexesFollowRemovalsAndSetIndex)
{
    OwnedPtr<TIndexedProbes> items(TIndexedProbes::Create());
    for (int i = 0; i < 5; ++i)
        items->Add();
    EXPECT_EQ(storedIndexes(items.get()), (std::vector<int> {0, 1, 2, 3, 4}));

    auto *moved = static_cast<TIndexedProbe *>(items->Items(1));
    // Taking out item 1 closes the gap: the items storing 2, 3 and 4 now store 1, 2 and 3, and the
    // removed one stores -1.
    moved->SetCollection(nullptr);
    EXPECT_EQ(moved->StoredIndex(), -1);
    EXPECT_EQ(storedIndexes(items.get()), (std::vector<int> {0, 1, 2, 3}));
    // An item that comes back is appended, so it gets 4 and not its former 1.
    moved->SetCollection(items.get());
    EXPECT_EQ(moved->StoredIndex(), 4);

    // Moves the item but renumbers no other, so position and stored index part ways: two items now
    // store 0.
    moved->SetIndex(0);
    EXPECT_EQ(items->Items(0), moved);
    EXPECT_EQ(storedIndexes(items.get()), (std::vector<int> {0, 0, 1, 2, 3}))
        << "the others keep their stored indexes";
    moved->Free();
    // Once the duplicate is gone, stored indexes and positions agree again.
    EXPECT_EQ(storedIndexes(items.get()), (std::vector<int> {0, 1, 2, 3}));

    OwnedPtr<TIndexedProbe> loose(TIndexedProbe::Create(nullptr));
    // Without a collection there is no position to take, so the stored index remains -1.
    loose->SetIndex(3);
    EXPECT_EQ(loose->StoredIndex(), -1);
}

} // namespace
} // namespace kiv
