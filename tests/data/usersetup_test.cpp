/*
 * Checks who frees the items of a user setup list: the list itself, unless an item was extracted.
 * Weak references watch the items and turn null once these are destroyed, so a test can see a free
 * without touching dead memory.
 */
#include "data/registry/tkivusersetupobjects.h"
#include "platform/classes/weakref.h"

#include <gtest/gtest.h>
#include <memory>

namespace kiv {
namespace {

class KivUserSetupObjects : public ::testing::Test
{
protected:
    OwnedPtr<TObject> owner {TKIVUserSetupObject::Create()};
    OwnedPtr<TKIVUserSetupObjects> list {TKIVUserSetupObjects::Create(owner.get())};
};

TEST_F(KivUserSetupObjects, KeepsItsOwnerAndStartsEmpty)
{
    EXPECT_EQ(list->Owner(), owner.get());
    EXPECT_EQ(list->Count(), 0);
    // The list outlives its owner here, and Owner() must then answer null, not a dangling pointer.
    owner.reset();
    EXPECT_EQ(list->Owner(), nullptr) << "a shared list does not keep a freed owner";
}

TEST_F(KivUserSetupObjects, ItemsAreFreedWithTheirList)
{
    WeakRef<TKIVUserSetupObject> first = TKIVUserSetupObject::Create();
    WeakRef<TKIVUserSetupObject> second = TKIVUserSetupObject::Create();
    list->Add(first.get());
    list->Add(second.get());
    EXPECT_EQ(list->Items(1), second.get());

    list.reset();
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(second.get(), nullptr);
}

TEST_F(KivUserSetupObjects, DeletingFreesExtractingHandsBack)
{
    WeakRef<TKIVUserSetupObject> deleted = TKIVUserSetupObject::Create();
    OwnedPtr<TKIVUserSetupObject> extracted(TKIVUserSetupObject::Create());
    list->Add(deleted.get());
    list->Add(extracted.get());

    // Removes by index and frees; the other item moves to index 0 and is then extracted by
    // pointer.
    list->Delete(0);
    EXPECT_EQ(deleted.get(), nullptr);
    EXPECT_EQ(list->Extract(extracted.get()), extracted.get());
    EXPECT_EQ(list->Count(), 0);
    // Would turn null if the list still freed the item on reset.
    const WeakRef<TKIVUserSetupObject> handedBack = extracted.get();
    list.reset();
    EXPECT_EQ(handedBack.get(), extracted.get()) << "an extracted item outlives the list";
}

TEST_F(KivUserSetupObjects, AListOnTheStackFreesItsItemsToo)
{
    WeakRef<TKIVUserSetupObject> item = TKIVUserSetupObject::Create();
    {
        // Uses plain new and delete instead of Create and OwnedPtr; leaving the block runs the
        // destructor.
        std::unique_ptr<TKIVUserSetupObjects> onStack(new TKIVUserSetupObjects(owner.get()));
        onStack->Add(item.get());
    }
    EXPECT_EQ(item.get(), nullptr);
}

} // namespace
} // namespace kiv
