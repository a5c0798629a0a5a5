/*
 * Exercises the container classes: an object list that owns its items, a stack and a list of
 * integers, a sorted string list, a string list with optional ownership, and a collection searched
 * by ident, along with the base class for comparisons. Ownership is checked by counting: two
 * helper classes raise a static counter when constructed and lower it when destroyed. The counters
 * outlive a single test, so a test that reads one sets it to zero first.
 */
#include "foundation/tcompared.h"
#include "foundation/tcoobject.h"
#include "foundation/tdatecollectionitem.h"
#include "foundation/tintcollection.h"
#include "foundation/tintlist.h"
#include "foundation/tobjectstringlist.h"
#include "foundation/tobjlist.h"
#include "platform/classes/weakref.h"
#include "platform/core/datetime.h"
#include "platform/core/formatsettings.h"
#include "platform/core/varianttesting.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Counts the live instances.
class TCounted : public TObject
{
    KIV_CLASS(TCounted, TObject)

public:
    static inline int alive = 0;
    ~TCounted() override { --alive; }

protected:
    TCounted() { ++alive; }
};

// The component counterpart of TCounted, with its own counter, so a test can see which kind of
// item was freed.
class TCountedComponent : public TComponent
{
    KIV_CLASS(TCountedComponent, TComponent)

public:
    static inline int alive = 0;

protected:
    explicit TCountedComponent(TComponent *owner)
        : TComponent(owner)
    {
        ++alive;
    }
    ~TCountedComponent() override { --alive; }
};

TEST(KivObjList, FreesPlainComponentsAndCoObjectsAlike)
{
    TCounted::alive = TCountedComponent::alive = 0;
    OwnedPtr<TObjList> list(TObjList::Create());
    list->Add(TCounted::Create());
    list->Add(TCountedComponent::Create(nullptr));
    list->Add(TCoObject::Create());
    list->Add(TCounted::Create());
    EXPECT_EQ(list->Count(), 4);

    TObject *component = list->GetItem(1);
    // The result is the position the item had in the list, here 1.
    EXPECT_EQ(list->FreeItem(component), 1);
    EXPECT_EQ(TCountedComponent::alive, 0);
    EXPECT_EQ(list->Count(), 3);
    // An index of -1 is accepted and frees one of the two TCounted items. That leaves the other
    // one and the TCoObject, hence a count of 2.
    list->FreeItemAt(-1);
    EXPECT_EQ(TCounted::alive, 1);
    EXPECT_EQ(list->Count(), 2);

    list->Add(TCountedComponent::Create(nullptr));
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(TCounted::alive, 0);
    EXPECT_EQ(TCountedComponent::alive, 0);
}

TEST(KivObjList, FreeingTheListFreesItsItems)
{
    TCounted::alive = TCountedComponent::alive = 0;
    TObjList *list = TObjList::Create();
    list->Add(TCounted::Create());
    list->Add(TCountedComponent::Create(nullptr));
    list->Free();
    EXPECT_EQ(TCounted::alive, 0);
    EXPECT_EQ(TCountedComponent::alive, 0);

    {
        // This list ends through its destructor and not through Free(), and has to free its items
        // on that path too. The block makes that happen before the counter is read.
        TObjList onStack;
        onStack.Add(TCounted::Create());
    }
    EXPECT_EQ(TCounted::alive, 0);
}

// Zero and negative numbers are ordinary values on the stack, so no returned number could signal
// that it is empty; an exception does.
TEST(KivIntStack, PushPopAndTheEmptyMessage)
{
    OwnedPtr<TIntStack> stack(TIntStack::Create());
    stack->Push(3);
    stack->Push(-7);
    stack->Push(0);
    EXPECT_EQ(stack->Pop(), 0);
    EXPECT_EQ(stack->Pop(), -7);
    EXPECT_EQ(stack->Pop(), 3);
    EXPECT_EQ(messageOf<Exception>([&] { stack->Pop(); }), u"Стек пуст!!!"_s);
}

TEST(KivIntList, IndexedIntegers)
{
    OwnedPtr<TIntList> list(TIntList::Create());
    // Add returns the index of the new item, and the two extreme values show that the full 32-bit
    // range is kept.
    EXPECT_EQ(list->Add(INT32_MIN), 0);
    EXPECT_EQ(list->Add(INT32_MAX), 1);
    list->SetItem(0, 5);
    EXPECT_EQ(list->GetItem(0), 5);
    EXPECT_EQ(list->GetItem(1), INT32_MAX);
    EXPECT_EQ(list->Pop(), INT32_MAX);
    // After the Pop one item is left, so index 1 is just past the end.
    EXPECT_THROW(list->GetItem(1), EListError);
}

TEST(KivFastStringList, SortedCaseInsensitiveLookups)
{
    TFastStringList list;
    TCounted::alive = 0;
    // Declared after the list, these objects are freed before it. The list still holds a pointer
    // to one of them then, so it must neither free nor use it.
    OwnedPtr<TCounted> one(TCounted::Create()), two(TCounted::Create());
    list.AddObject(u"Beta"_s, one.get());
    list.AddObject(u"alpha"_s, two.get());
    // The name differs from Beta only in case, so it counts as a duplicate: the list stays at 2
    // entries, and a search for beta still gives the first object.
    list.AddObject(u"BETA"_s, two.get());
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(0), u"alpha"_s);
    EXPECT_EQ(list.FindObject(u"beta"_s), one.get());
    EXPECT_EQ(list.ItemByName(u"ALPHA"_s), two.get());
    EXPECT_EQ(list.FindObject(u"gamma"_s), nullptr);
    EXPECT_TRUE(list.Remove(u"ALPHA"_s));
    EXPECT_FALSE(list.Remove(u"alpha"_s));
    EXPECT_EQ(list.Count(), 1);
}

TEST(KivObjectStringList, OwnsOnlyWhenAsked)
{
    TCounted::alive = 0;
    {
        TObjectStringList borrowed;
        OwnedPtr<TCounted> kept(TCounted::Create());
        borrowed.AddObject(u"a"_s, kept.get());
        // Without ownership, neither replacing the entry nor clearing the list may free the
        // object, so the counter stays at 1.
        borrowed.PutObject(0, nullptr);
        borrowed.Clear();
        EXPECT_EQ(TCounted::alive, 1);
    }
    EXPECT_EQ(TCounted::alive, 0);

    TObjectStringList owning;
    EXPECT_FALSE(owning.OwnsObjects());
    owning.SetOwnsObjects(true);
    TCounted *first = TCounted::Create();
    owning.AddObject(u"a"_s, first);
    owning.PutObject(0, first);
    EXPECT_EQ(TCounted::alive, 1) << "putting the same object again keeps it";
    owning.PutObject(0, TCounted::Create());
    EXPECT_EQ(TCounted::alive, 1) << "the replaced object is freed";
    owning.AddObject(u"b"_s, TCounted::Create());
    owning.AddObject(u"c"_s, TCounted::Create());
    // Three objects are alive before this line. The search ignores case, so B finds b and deleting
    // that entry frees its object, leaving 2.
    owning.Delete(owning.IndexOf(u"B"_s));
    EXPECT_EQ(TCounted::alive, 2);
    // Frees the objects but keeps the strings. The entries must not hold on to the old pointers,
    // or the next PutObject would free an object a second time.
    owning.FreeObjects();
    EXPECT_EQ(TCounted::alive, 0);
    EXPECT_EQ(owning.Count(), 2);
    owning.PutObject(0, TCounted::Create());
    owning.Clear();
    EXPECT_EQ(TCounted::alive, 0);
}

// Returns whatever answer the test has set and ignores its argument, which is why the tests below
// can pass null.
class TVersion : public TCompared
{
    KIV_CLASS(TVersion, TCompared)

public:
    TCompareResult answer = crUnknown;
    TCompareResult Compare(TObject *) const override { return answer; }

protected:
    TVersion() = default;
};

// IsDifferent is not the negation of IsEqual: for crUnknown both are false. Code that needs a
// definite answer has to ask for the one it means.
TEST(KivCompared, UnknownIsNeitherEqualNorDifferent)
{
    OwnedPtr<TVersion> version(TVersion::Create());
    struct Case
    {
        TCompareResult result;
        bool equal, different;
    };
    const Case cases[] = {
        {crUnknown, false, false},
        {crEqual, true, false},
        {crLess, false, true},
        {crGreater, false, true},
        {crNotEqual, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.result));
        version->answer = c.result;
        EXPECT_EQ(version->IsEqual(nullptr), c.equal);
        EXPECT_EQ(version->IsDifferent(nullptr), c.different);
    }
    OwnedPtr<TCompared> base(TCompared::Create());
    // The base class answers crUnknown even when compared with itself, so a class that does not
    // override Compare is never reported as equal.
    EXPECT_EQ(base->Compare(base.get()), crUnknown);
}

TEST(KivIntCollection, FindsByIdentAndShowsDates)
{
    OwnedPtr<TIntCollection> dates(TIntCollection::Create(TDateCollectionItem::classInfo()));
    auto *newYear = static_cast<TDateCollectionItem *>(dates->Add());
    // The ident is an int, so the date goes in as its whole number of days.
    newYear->SetIdent(int(EncodeDate(2024, 1, 1)));
    auto *march = static_cast<TDateCollectionItem *>(dates->Add());
    march->SetIdent(int(EncodeDate(2024, 3, 15)));

    EXPECT_EQ(newYear->DisplayName(), u"01.01.2024"_s);
    TFormatSettings slashes;
    slashes.DateSeparator = u'/';
    {
        // DisplayName() builds its text when called, with the settings in force at that moment, so
        // the same item shows another separator inside this block.
        ScopedFormatSettings scoped(slashes);
        EXPECT_EQ(march->DisplayName(), u"15/03/2024"_s);
    }
    EXPECT_EQ(dates->FindValue(march->Ident()), march);
    EXPECT_EQ(dates->FindValue(0), nullptr);
    EXPECT_EQ(dates->GetItem(1), march);

    // The twin sits in another collection and has another item class. FindSame goes by the ident
    // alone and still finds the New Year item.
    OwnedPtr<TIntCollection> other(TIntCollection::Create(TIntCollectionItem::classInfo()));
    TIntCollectionItem *twin = static_cast<TIntCollectionItem *>(other->Add());
    twin->SetIdent(newYear->Ident());
    EXPECT_EQ(dates->FindSame(twin), newYear);
    EXPECT_EQ(dates->FindSame(nullptr), nullptr);
}

} // namespace
} // namespace kiv
