/*
 * Checks that a named collection keeps its name index in step with its items while they are added,
 * renamed, assigned, moved, freed and cleared. Lookups by name go through the index and ignore
 * case, while positions and counts come from the collection itself, so an item can be present and
 * yet not be found by name. A sub-collection files its names in its parent's index but keeps its
 * own items, which makes the order in which the two are freed matter. TFieldDescList records
 * change reports for the renaming test.
 */
#include "foundation/tnamedcollection.h"
#include "foundation/tnamedcollectionitem.h"
#include "platform/classes/rtti.h"
#include "platform/core/varianttesting.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

class TFieldDescList : public TNamedCollection
{
    KIV_CLASS(TFieldDescList, TNamedCollection)

public:
    int changes = 0;
    TCollectionItem *lastChanged = nullptr;

protected:
    TFieldDescList()
        : TNamedCollection(TNamedCollectionItem::classInfo())
    { }
    // Counts the reports and keeps the item of the latest one, so a test can tell both how often
    // and for which item a change was reported.
    void Update(TCollectionItem *item) override
    {
        ++changes;
        lastChanged = item;
    }
};

class TSubList : public TNamedSubCollection
{
    KIV_CLASS(TSubList, TNamedSubCollection)

protected:
    // The parent supplies the shared index; a nil parent is allowed and leaves the collection
    // without one.
    explicit TSubList(TNamedSubCollection *parent)
        : TNamedSubCollection(TNamedCollectionItem::classInfo(), parent)
    { }
};

class KivNamedCollection : public ::testing::Test
{
protected:
    // Gives back the existing item when the name is already filed, so a repeated name adds
    // nothing.
    TNamedCollectionItem *add(const QString &name) { return list->ForceItem(name); }

    OwnedPtr<TFieldDescList> list {TFieldDescList::Create()};
};

TEST_F(KivNamedCollection, NamesAreFoundIgnoringCase)
{
    TNamedCollectionItem *amount = add(u"Amount"_s);
    TNamedCollectionItem *summa = add(u"Сумма"_s);
    EXPECT_EQ(list->FindItem(u"AMOUNT"_s), amount);
    // Case is ignored for Cyrillic letters as well as for Latin ones.
    EXPECT_EQ(list->FindItem(u"сУММА"_s), summa);
    EXPECT_EQ(list->ForceItem(u"amount"_s), amount);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(list->FindItem(u"Missing"_s), nullptr);
    // Starts at a value that is no valid position here, so the 1 below must have been written by
    // the call.
    int index = 7;
    EXPECT_TRUE(list->FindIndex(u"сумма"_s, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list->FindIndex(u"Missing"_s, index));
    EXPECT_EQ(list->IndexOfName(u"AMOUNT"_s), 0);
    EXPECT_EQ(list->IndexOfName(u"Missing"_s), -1);
    EXPECT_EQ(list->ItemAt(1), summa);
    // Positions outside the range, above or below, give nil and do not raise.
    EXPECT_EQ(list->ItemAt(2), nullptr);
    EXPECT_EQ(list->ItemAt(-1), nullptr);
}

TEST_F(KivNamedCollection, ItemByNameNamesTheCollectionAndTheName)
{
    add(u"ID"_s);
    // The message starts with the class of the object that was asked, so the list and its name
    // index report different class names.
    EXPECT_EQ(messageOf<Exception>([&] { list->ItemByName(u"SUMMA"_s); }),
        u"TFieldDescList.ItemByName('SUMMA') = nil"_s);
    EXPECT_EQ(messageOf<Exception>([&] { list->GetNames()->ItemByName(u"SUMMA"_s); }),
        u"TFastStringList.ItemByName('SUMMA') = nil"_s);
    EXPECT_EQ(list->ItemByName(u"id"_s), list->ItemAt(0));
}

TEST_F(KivNamedCollection, RenamingReportsAChangeOnlyWhenTheNameChanges)
{
    TNamedCollectionItem *item = add(u"name"_s);
    struct Step
    {
        const char *name;
        QString newName;
        bool changed;
    };
    // Steps build on each other: each starts from the name the previous one left. That is why the
    // second Title counts as no change, while name to NAME does, although lookups ignore case.
    const Step steps[] = {
        {"same name", u"name"_s, false},
        {"letter case only", u"NAME"_s, true},
        {"other name", u"Title"_s, true},
        {"back", u"Title"_s, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Adding the item and earlier steps may have raised the count, so it is reset for each
        // step.
        list->changes = 0;
        item->SetName(step.newName);
        EXPECT_EQ(list->changes, step.changed ? 1 : 0);
        EXPECT_EQ(item->GetName(), step.newName);
        // The name index must hold the new spelling at the position the item remembers.
        EXPECT_EQ(list->GetNames()->Strings(item->NameIndex()), step.newName);
    }
    EXPECT_EQ(list->lastChanged, item);
    EXPECT_EQ(list->FindItem(u"name"_s), nullptr);
    // Renaming replaces the entry, so three spellings later there is still one.
    EXPECT_EQ(list->GetNames()->Count(), 1);
}

TEST_F(KivNamedCollection, ADuplicateNamePointsAtTheNewest)
{
    TNamedCollectionItem *upper = list->Add();
    upper->SetName(u"A"_s);
    TNamedCollectionItem *lower = list->Add();
    lower->SetName(u"a"_s);
    // A and a are the same key, so the later item takes over the single entry and the earlier one
    // is left with position -1.
    EXPECT_EQ(list->FindItem(u"A"_s), lower);
    EXPECT_EQ(list->GetNames()->Count(), 1);
    EXPECT_EQ(upper->NameIndex(), -1);
    lower->Free();
    // Freeing the newer item removes the entry, and the older one is not filed again, though it
    // still sits in the collection.
    EXPECT_EQ(list->FindItem(u"a"_s), nullptr);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(list->ItemAt(0), upper);
}

TEST_F(KivNamedCollection, DisplayNameAndStoredName)
{
    TNamedCollectionItem *item = list->Add();
    // A new item has no name, and an empty name is not stored.
    EXPECT_FALSE(item->IsNameStored());
    item->SetDisplayName(u"Shown"_s);
    EXPECT_EQ(item->GetName(), u"Shown"_s);
    EXPECT_EQ(item->DisplayName(), u"Shown"_s);
    EXPECT_TRUE(item->IsNameStored());
    EXPECT_EQ(list->FindItem(u"shown"_s), item);
    EXPECT_EQ(GetStrProp(item, u"Name"_s), u"Shown"_s);
}

TEST_F(KivNamedCollection, AssignTakesOnlyTheNameOfANamedItem)
{
    TNamedCollectionItem *target = add(u"Target"_s);
    TNamedCollectionItem *source = add(u"Source"_s);
    // Both items are now called Source, and the target, filed last, wins the lookup.
    target->Assign(source);
    EXPECT_EQ(target->GetName(), u"Source"_s);
    EXPECT_EQ(list->FindItem(u"Source"_s), target) << "re-filed, and the newer takes the name";

    OwnedPtr<TStringList> plain(TStringList::Create());
    // A string list is no named item, so there is no name to take over.
    EXPECT_THROW(target->Assign(plain.get()), EConvertError);
}

TEST_F(KivNamedCollection, ASubCollectionSharesItsParentsIndex)
{
    OwnedPtr<TSubList> sub(TSubList::Create(list.get()));
    TNamedCollectionItem *own = add(u"Own"_s);
    TNamedCollectionItem *subItem = sub->ForceItem(u"Sub"_s);
    // Each side finds the other's item by name, although the counts below stay separate.
    EXPECT_EQ(list->FindItem(u"sub"_s), subItem);
    EXPECT_EQ(sub->FindItem(u"own"_s), own);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(sub->Count(), 1);
    EXPECT_EQ(sub->GetNames(), list->GetNames());
    // The sub-collection must take its names out of the shared index as it goes, leaving just Own.
    sub.reset();
    EXPECT_EQ(list->FindItem(u"Sub"_s), nullptr);
    EXPECT_EQ(list->GetNames()->Count(), 1);
}

TEST_F(KivNamedCollection, AParentFreedBeforeItsSubLeavesNoStaleEntries)
{
    OwnedPtr<TSubList> sub(TSubList::Create(list.get()));
    add(u"Own"_s);
    TNamedCollectionItem *subItem = sub->ForceItem(u"Sub"_s);
    // The parent goes first here. The sub-collection has to lose the parent's names, keep its own,
    // and still be able to rename items afterwards.
    list.reset();
    EXPECT_EQ(sub->FindItem(u"Own"_s), nullptr);
    EXPECT_EQ(sub->FindItem(u"Sub"_s), subItem);
    subItem->SetName(u"Renamed"_s);
    EXPECT_EQ(sub->FindItem(u"renamed"_s), subItem);
}

TEST_F(KivNamedCollection, ASubCollectionWithoutParentHasNoIndex)
{
    OwnedPtr<TSubList> lone(TSubList::Create(nullptr));
    // The item is created and named as usual, but with no index there is nowhere to file the name,
    // so the lookup fails.
    TNamedCollectionItem *item = lone->ForceItem(u"X"_s);
    EXPECT_EQ(item->GetName(), u"X"_s);
    EXPECT_EQ(lone->FindItem(u"X"_s), nullptr);
    EXPECT_EQ(lone->GetNames(), nullptr);
    EXPECT_EQ(item->NameIndex(), -1);
}

TEST_F(KivNamedCollection, AMovedItemIsFoundInItsNewCollectionOnly)
{
    OwnedPtr<TFieldDescList> other(TFieldDescList::Create());
    TNamedCollectionItem *item = add(u"Moving"_s);
    // The name has to leave the old index and enter the new one along with the item.
    item->MoveToCollection(other.get());
    EXPECT_EQ(list->FindItem(u"Moving"_s), nullptr);
    EXPECT_EQ(other->FindItem(u"Moving"_s), item);
    item->Free();
    // Freeing the item after the move must clear its entry in the new collection's index.
    EXPECT_EQ(other->GetNames()->Count(), 0);
}

TEST_F(KivNamedCollection, ClearEmptiesTheIndex)
{
    // Files Item0 to Item49, so Clear has many entries to remove.
    for (int i = 0; i < 50; ++i)
        add(u"Item%1"_s.arg(i));
    list->Clear();
    EXPECT_EQ(list->GetNames()->Count(), 0);
    add(u"Item1"_s);
    // The re-added Item1 now sits at position 0; a stale entry would lead to the freed item that
    // was at position 1.
    EXPECT_EQ(list->FindItem(u"item1"_s), list->ItemAt(0));
}

} // namespace
} // namespace kiv
