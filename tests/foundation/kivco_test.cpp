/*
 * Tests the helpers that tell when an object has been freed, for plain components, Co objects and
 * counted objects alike. One table of object kinds drives both the item list and the alive
 * registry: an object is created, entered, freed, and must then be gone without an explicit
 * removal. Between these, the tests follow a free notification from a Co object through its
 * companion component into a Notification override, where SameObject maps the companion back to
 * its object. The registry is shared by the whole process, so the tests using it clear it
 * afterwards.
 */
#include "foundation/kivco.h"
#include "foundation/kivsys.h"
#include "foundation/tcocollection.h"
#include "foundation/tcocollectionitem.h"
#include "foundation/tcointerfacedobject.h"
#include "foundation/tcoitemcomponent.h"
#include "foundation/tcolist.h"
#include "foundation/tcoobject.h"
#include "foundation/tcopersistent.h"
#include "foundation/tcostringlist.h"
#include "foundation/titemlist.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

class TPlain : public TComponent
{
    KIV_CLASS(TPlain, TComponent)

protected:
    using TComponent::TComponent;
};

// A Co object that remembers a component and forgets it when told it is gone.
class TWatcher : public TCoObject
{
    KIV_CLASS(TWatcher, TCoObject)

public:
    TObject *watched = nullptr;
    int removals = 0;
    // For a Co object the argument is its companion component, not the object itself, so
    // SameObject has to decide whether the watched object is the one going.
    void Notification(TComponent *component, TOperation operation) override
    {
        if (operation != opRemove)
            return;
        // Counted before the comparison, so removals of objects other than the watched one count
        // as well.
        ++removals;
        if (SameObject(component, watched))
            watched = nullptr;
    }

protected:
    TWatcher() = default;
};

class TPlainCollection : public TCoCollection
{
    KIV_CLASS(TPlainCollection, TCoCollection)

protected:
    // Passing the item class here leaves Create() without arguments, so this kind fits the case
    // table like the others.
    TPlainCollection()
        : TCoCollection(TCoCollectionItem::classInfo())
    { }
};

// One kind of object for the table-driven loops; the name goes into the trace so that a failure
// tells which kind broke.
struct CoCase
{
    const char *name;
    std::function<TObject *()> create; // freed with Free
};

// The table holds factories rather than objects: nothing exists until a test calls create, and
// each call gives a fresh object that the test must free.
std::vector<CoCase> coCases()
{
    return {
        {"plain component", [] { return TPlain::Create(nullptr); }},
        {"TCoObject", [] { return TCoObject::Create(); }},
        {"TCoPersistent", [] { return TCoPersistent::Create(); }},
        {"TCoList", [] { return TCoList::Create(); }},
        {"TCoStringList", [] { return TCoStringList::Create(); }},
        {"TCoCollection", [] { return TPlainCollection::Create(); }},
        {"TItemList", [] { return TItemList::Create(); }},
    };
}

TEST(KivCoItemList, EveryKindLeavesTheListWhenFreed)
{
    for (const CoCase &c : coCases()) {
        SCOPED_TRACE(c.name);
        OwnedPtr<TItemList> list(TItemList::Create());
        OwnedPtr<TPlain> stays(TPlain::Create(nullptr));
        TObject *doomed = c.create();
        list->Add(stays.get());
        list->Add(doomed);
        // Added twice on purpose: the list keeps duplicates, and the single Free below must drop
        // both entries, taking Count() from 3 to 1.
        list->Add(doomed);
        ASSERT_EQ(list->Count(), 3);
        doomed->Free();
        ASSERT_EQ(list->Count(), 1);
        EXPECT_EQ(list->GetItem(0), stays.get());
    }
}

TEST(KivCoItemList, CountedObjectsAndCollectionItemsLeaveToo)
{
    OwnedPtr<TItemList> list(TItemList::Create());
    auto counted = MakeShared<TCoInterfacedObject>();
    OwnedPtr<TPlainCollection> collection(TPlainCollection::Create());
    TCollectionItem *item = collection->Add();
    list->Add(counted.get());
    list->Add(item);
    // Drops the only strong reference. If the list held a count of its own, the object would
    // survive and Count() would stay 2.
    counted.reset();
    EXPECT_EQ(list->Count(), 1);
    item->Free();
    EXPECT_EQ(list->Count(), 0);
}

// Index -1 is the last entry and -Count() the first. With three entries -3 means index 0, and -4
// is out of range.
TEST(KivCoItemList, NegativeIndexesCountFromTheEnd)
{
    OwnedPtr<TItemList> list(TItemList::Create());
    OwnedPtr<TPlain> a(TPlain::Create(nullptr)), b(TPlain::Create(nullptr)),
        c(TPlain::Create(nullptr));
    list->Add(a.get());
    list->Add(b.get());
    list->Add(c.get());
    EXPECT_EQ(list->GetItem(-1), c.get());
    EXPECT_EQ(list->GetItem(-3), a.get());
    // With three entries -2 is index 1, so c replaces b and the list becomes a, c, c.
    list->SetItem(-2, c.get());
    EXPECT_EQ(list->GetItem(1), c.get());
    EXPECT_THROW(list->GetItem(-4), EListError);
    // b is no longer listed, so freeing it changes nothing; freeing c removes both of its entries
    // and leaves a alone.
    b.reset();
    c.reset();
    EXPECT_EQ(list->Count(), 1);
}

TEST(KivCoItemList, AListFreedFirstLeavesItsItemsUntouched)
{
    OwnedPtr<TWatcher> watcher(TWatcher::Create());
    TItemList *list = TItemList::Create();
    list->Add(watcher.get());
    // The reverse order of the tests above: the list goes while its item lives on. The watcher is
    // destroyed later and must not reach back into the freed list.
    list->Free();
    EXPECT_EQ(watcher->removals, 1) << "the watcher hears the list's companion go";
}

TEST(KivCoCompanion, NotificationsReachTheCoObjectsOwnOverride)
{
    OwnedPtr<TWatcher> watcher(TWatcher::Create());
    TCoObject *target = TCoObject::Create();
    watcher->watched = target;
    // The link has to exist before the target is freed, otherwise no notification would clear the
    // pointer.
    ASSERT_TRUE(LinkFreeNotification(watcher.get(), target));
    target->Free();
    EXPECT_EQ(watcher->watched, nullptr);

    // The same path with a real component, which has no companion and arrives in Notification as
    // itself.
    TPlain *component = TPlain::Create(nullptr);
    watcher->watched = component;
    LinkObjectToComponent(watcher.get(), component);
    component->Free();
    EXPECT_EQ(watcher->watched, nullptr);
}

TEST(KivCoCompanion, ComponentsAndTheObjectsTheyStandFor)
{
    OwnedPtr<TCoObject> co(TCoObject::Create());
    OwnedPtr<TPlain> plain(TPlain::Create(nullptr));
    TCoComponent *companion = co->GetCoComponent();
    EXPECT_EQ(ComponentOf(co.get()), companion);
    EXPECT_EQ(co->GetComponent(), companion);
    EXPECT_EQ(ComponentOf(plain.get()), plain.get());
    EXPECT_EQ(ObjectOfComponent(companion), co.get());
    EXPECT_EQ(ObjectOfComponent(plain.get()), plain.get());
    EXPECT_TRUE(SameObject(companion, co.get()));
    EXPECT_TRUE(SameObject(plain.get(), plain.get()));
    EXPECT_FALSE(SameObject(companion, plain.get()));
    EXPECT_TRUE(SameComponent(plain.get(), plain.get()));
    EXPECT_FALSE(SameComponent(companion, plain.get()));
    EXPECT_TRUE(IsComponentOrCompanion(co.get()));
    EXPECT_TRUE(IsComponentOrCompanion(plain.get()));

    // A TList is neither a component nor has a companion, so the helpers answer null or false for
    // it instead of failing.
    OwnedPtr<TList> bare(TList::Create());
    EXPECT_FALSE(IsComponentOrCompanion(bare.get()));
    EXPECT_EQ(ComponentOf(bare.get()), nullptr);
    EXPECT_FALSE(LinkFreeNotification(co.get(), bare.get()));
    EXPECT_FALSE(LinkFreeNotification(co.get(), nullptr));
    EXPECT_FALSE(LinkComponents(plain.get(), nullptr));
}

TEST(KivCoCompanion, AComponentAnsweringICoComponentStandsForItsObject)
{
    // A plain component bound to a companion-like object answers its object.
    OwnedPtr<TCoObject> co(TCoObject::Create());
    OwnedPtr<TPlain> plain(TPlain::Create(nullptr));
    // plain is declared after co and therefore destroyed first, while the interface it was given
    // still exists.
    plain->SetVCLComObject(static_cast<IInterface *>(co->GetCoComponent()));
    EXPECT_EQ(ObjectOfComponent(plain.get()), co.get());
    EXPECT_TRUE(SameObject(plain.get(), co.get()));
}

TEST(KivCoCompanion, NonCountedInterfacesAnswerFromTheirTable)
{
    OwnedPtr<TCoPersistent> co(TCoPersistent::Create());
    void *found = nullptr;
    EXPECT_EQ(co->QueryInterface(IInterfaceComponentReference::iid(), &found), S_OK);
    EXPECT_NE(found, nullptr);
    // found is still set from the query before, so the null check below proves that a failed query
    // clears the output pointer.
    EXPECT_EQ(co->QueryInterface(ICoComponent::iid(), &found), E_NOINTERFACE);
    EXPECT_EQ(found, nullptr);
}

// Clears the object of an entry when that object is freed.
class TCleaningStrings : public TCoStringList
{
    KIV_CLASS(TCleaningStrings, TCoStringList)

public:
    void Notification(TComponent *component, TOperation operation) override
    {
        for (int index = 0; operation == opRemove && index < Count(); ++index) {
            // Only the object is cleared and the string stays, so Count() is stable during the
            // loop and every entry holding the object is reached.
            if (SameObject(component, GetObject(index)))
                TCoStringList::PutObject(index, nullptr);
        }
    }
};

TEST(KivCoStringList, PutObjectLinksTheObject)
{
    OwnedPtr<TCleaningStrings> list(TCleaningStrings::Create());
    list->Add(u"a"_s);
    list->Add(u"b"_s);
    TPlain *component = TPlain::Create(nullptr);
    TCoObject *co = TCoObject::Create();
    // The strings were added without objects, so only PutObject can have made the links that the
    // two Free calls rely on.
    list->PutObject(0, component);
    list->PutObject(1, co);
    component->Free();
    co->Free();
    EXPECT_EQ(list->GetObject(0), nullptr);
    EXPECT_EQ(list->GetObject(1), nullptr);
}

class KivCoAlive : public ::testing::Test
{
protected:
    void TearDown() override { FreeAliveRegistry(); }
};

TEST_F(KivCoAlive, FreedObjectsDropOutWithoutUnregistering)
{
    for (const CoCase &c : coCases()) {
        SCOPED_TRACE(c.name);
        TObject *object = c.create();
        EXPECT_EQ(RegisterAlive(object), object);
        EXPECT_TRUE(IsAlive(object));
        object->Free();
        // The pointer is dangling here, so the answer has to come from the registry without
        // looking into the object.
        EXPECT_FALSE(IsAlive(object));
    }
}

TEST_F(KivCoAlive, ComponentsAndUnregistering)
{
    TPlain *component = TPlain::Create(nullptr);
    OwnedPtr<TPlain> never(TPlain::Create(nullptr));
    RegisterAlive(component);
    // Registrations are not counted: after two of them, the single UnregisterAlive below already
    // ends the object's entry.
    RegisterAlive(component);
    EXPECT_EQ(AliveComponent(component), component);
    EXPECT_EQ(AliveComponent(never.get()), nullptr);
    EXPECT_FALSE(IsAlive(never.get()));
    EXPECT_FALSE(IsAlive(nullptr));
    EXPECT_EQ(RegisterAlive(nullptr), nullptr);

    UnregisterAlive(component);
    EXPECT_FALSE(IsAlive(component));
    RegisterAlive(component);
    component->Free();
    EXPECT_EQ(AliveComponent(component), nullptr);
}

// Freed objects' addresses go to the next objects (in builds without the sanitizer's quarantine),
// so only what belongs to an object tells it from a newer one at its address: its text and the
// serial of its registration.
TEST_F(KivCoAlive, ManyFreedObjectsLeaveNoStaleAnswers)
{
    struct Kept
    {
        TObject *object;
        QString text;
        std::uint64_t serial;
        bool live;
    };
    std::vector<Kept> kept;
    for (int i = 0; i < 300; ++i) {
        TObject *object = TCoObject::Create();
        RegisterAlive(object);
        // Text and serial are taken while the object still lives. Every third object is kept, 100
        // of 300; the others are freed at once, so their addresses can be reused within the loop.
        kept.push_back({object, ObjectToStr(object), aliveSerial(object), i % 3 == 0});
        if (!kept.back().live)
            object->Free();
    }
    const auto liveAt = [&kept](const TObject *address) {
        return std::any_of(kept.begin(), kept.end(),
            [address](const Kept &k) { return k.live && k.object == address; });
    };
    for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        const Kept &k = kept[i];
        // The text of a freed object must give null even when a newer registered object now sits
        // at the same address.
        EXPECT_EQ(StrToObject(k.text), k.live ? k.object : nullptr);
        EXPECT_EQ(aliveObjectBySerial(k.serial), k.live ? k.object : nullptr);
        // An address answers for whichever registered object lives there now.
        EXPECT_EQ(IsAlive(k.object), liveAt(k.object));
    }
    for (Kept &k : kept) {
        if (!k.live)
            continue;
        k.object->Free();
        k.live = false;
        EXPECT_EQ(StrToObject(k.text), nullptr);
    }
}

TEST_F(KivCoAlive, ARegistrationKeepsItsSerialUntilItEnds)
{
    TPlain *component = TPlain::Create(nullptr);
    // Asking for the serial registers the object if it is not registered yet; 0 is kept for "no
    // object".
    const std::uint64_t serial = aliveSerial(component);
    EXPECT_NE(serial, 0u);
    EXPECT_EQ(aliveSerial(component), serial);
    RegisterAlive(component);
    EXPECT_EQ(aliveSerial(component), serial);
    EXPECT_EQ(aliveObjectBySerial(serial), component);

    UnregisterAlive(component);
    EXPECT_EQ(aliveObjectBySerial(serial), nullptr);
    const std::uint64_t again = aliveSerial(component); // a new registration
    EXPECT_GT(again, serial);
    EXPECT_EQ(aliveObjectBySerial(again), component);
    EXPECT_EQ(aliveObjectBySerial(serial), nullptr);

    // Clearing the registry ends the registrations but leaves the objects alone: component is
    // still valid and gets a higher serial next.
    FreeAliveRegistry();
    EXPECT_EQ(aliveObjectBySerial(again), nullptr);
    EXPECT_GT(aliveSerial(component), again); // serials are never given twice
    component->Free();

    EXPECT_EQ(aliveSerial(nullptr), 0u);
    EXPECT_EQ(aliveObjectBySerial(0), nullptr);
}

} // namespace
} // namespace kiv
