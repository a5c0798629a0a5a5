/*
 * Checks how a collection reports changes, orders and moves its items, and which items it accepts.
 * A grid component owns a collection that writes its notifications and updates to a log; the
 * fixture's add() changes the collection and take() returns the log and empties it, so a
 * comparison covers just the steps since the last take(). Notifications tell of single items
 * coming and going, while updates tell that something has to be refreshed.
 */
#include "platform/classes/tcomponent.h"
#include "platform/classes/townedcollection.h"
#include "platform/core/exceptions.h"
#include "platform/core/varianttesting.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

class TCaptionItem : public TCollectionItem
{
    KIV_CLASS(TCaptionItem, TCollectionItem)

public:
    static void describe(ClassBuilder<TCaptionItem> &c)
    {
        c.prop(u"Caption"_s, &TCaptionItem::Caption, &TCaptionItem::SetCaption);
    }
    const QString &Caption() const { return m_caption; }
    // Passing false reports a change of this item alone, which reaches the collection's Update
    // with the item and not with null.
    void SetCaption(const QString &caption)
    {
        m_caption = caption;
        Changed(false);
    }
    // The class test must come before the cast, as the source may be any persistent object or
    // null. The caption goes through the setter, so an assigned item reports its change; other
    // sources are left to the base class.
    void Assign(TPersistent *source) override
    {
        if (source && source->InheritsFrom(classInfo())) {
            SetCaption(static_cast<TCaptionItem *>(source)->m_caption);
            return;
        }
        TCollectionItem::Assign(source);
    }
    QString GetDisplayName() const override { return m_caption; }

protected:
    using TCollectionItem::TCollectionItem;

private:
    QString m_caption;
};

// An item class not derived from TCaptionItem, needed to show that a collection refuses foreign
// items.
class TOtherItem : public TCollectionItem
{
    KIV_CLASS(TOtherItem, TCollectionItem)

protected:
    using TCollectionItem::TCollectionItem;
};

// Counts its update notifications as "item <caption>" and "all".
class TCountingCollection : public TOwnedCollection
{
    KIV_CLASS(TCountingCollection, TOwnedCollection)

public:
    QStringList log;

protected:
    TCountingCollection(TPersistent *owner, const ClassInfo *itemClass)
        : TOwnedCollection(owner, itemClass)
    { }
    // A null item means the whole collection changed.
    void Update(TCollectionItem *item) override
    {
        log.append(item ? u"item "_s + item->DisplayName() : u"all"_s);
    }
    void Notify(TCollectionItem *item, TCollectionNotification action) override
    {
        log.append(u"%1 %2"_s.arg(GetEnumName(typeInfoOf(&action), action), item->DisplayName()));
    }
};

class TGridOwner : public TComponent
{
    KIV_CLASS(TGridOwner, TComponent)

public:
    static void describe(ClassBuilder<TGridOwner> &c)
    {
        // Published without a setter. The property also gives the collection its name in paths
        // such as "Grid1.Columns".
        c.prop(u"Columns"_s, &TGridOwner::Columns);
    }
    TCountingCollection *Columns() const { return m_columns.get(); }

protected:
    explicit TGridOwner(TComponent *owner)
        : TComponent(owner)
        , m_columns(TCountingCollection::Create(this, TCaptionItem::classInfo()))
    { }

private:
    OwnedPtr<TCountingCollection> m_columns;
};

class Collection : public ::testing::Test
{
protected:
    TCaptionItem *add(const QString &caption)
    {
        auto *item = m_columns->Add<TCaptionItem>();
        item->SetCaption(caption);
        return item;
    }
    // The copy is taken before the log is emptied, as the caller needs the old entries.
    QStringList take()
    {
        QStringList log = m_columns->log;
        m_columns->log.clear();
        return log;
    }

    OwnedPtr<TGridOwner> m_grid {TGridOwner::Create(nullptr)};
    // Borrowed from the grid, which owns it; it must stay declared after m_grid, whose value it is
    // initialised from.
    TCountingCollection *m_columns = m_grid->Columns();
};

// The caption is set after the item has joined, so the first entry is "cnAdded " with no name,
// followed by the update for the insertion and the one for the caption. Moving A to index 1 leaves
// B at 0, so Delete(0) removes B. SetDisplayName logs "item A" because the display name here is
// still the caption.
TEST_F(Collection, itemChangesAreItemUpdatesAndEverythingElseIsAnAllUpdate)
{
    TCaptionItem *first = add(u"A"_s);
    EXPECT_EQ(take(), (QStringList {u"cnAdded "_s, u"all"_s, u"item A"_s}));
    add(u"B"_s);
    take();
    first->SetIndex(1);
    EXPECT_EQ(take(), QStringList {u"all"_s});
    EXPECT_EQ(m_columns->Items(1), first);
    first->SetDisplayName(u"ignored"_s);
    EXPECT_EQ(take(), QStringList {u"item A"_s});
    m_columns->Delete(0);
    EXPECT_EQ(take(), (QStringList {u"cnDeleting B"_s, u"cnExtracting B"_s, u"all"_s}));
}

// Calls to BeginUpdate nest: after the first EndUpdate one is still open and no update has come.
// The cnAdded notifications are not held back, only the updates are, and these merge into a single
// "all".
TEST_F(Collection, beginUpdateHoldsEverythingUntilOneAllUpdate)
{
    m_columns->BeginUpdate();
    m_columns->BeginUpdate();
    TCaptionItem *item = add(u"A"_s);
    add(u"B"_s);
    item->SetIndex(1);
    m_columns->EndUpdate();
    EXPECT_EQ(take(), (QStringList {u"cnAdded "_s, u"cnAdded "_s}));
    m_columns->EndUpdate();
    EXPECT_EQ(take(), QStringList {u"all"_s});
}

TEST_F(Collection, itemsMoveByIndexAndByCollection)
{
    TCaptionItem *a = add(u"A"_s);
    TCaptionItem *b = add(u"B"_s);
    TCaptionItem *c = add(u"C"_s);
    // From A, B, C this gives C, A, B, so a is at 1 and b at 2; index 3 lies past the last item.
    // Move(2, 0) then takes B to the front: B, C, A.
    c->SetIndex(0);
    EXPECT_EQ(a->Index(), 1);
    EXPECT_EQ(b->Index(), 2);
    EXPECT_THROW(a->SetIndex(3), EListError);
    m_columns->Move(2, 0);
    EXPECT_EQ(m_columns->Items(0), b);

    OwnedPtr<TCountingCollection> other(
        TCountingCollection::Create(nullptr, TCaptionItem::classInfo()));
    take();
    // The item leaves one collection and joins the other without being freed, so the old one logs
    // cnExtracting but no cnDeleting.
    a->SetCollection(other.get());
    EXPECT_EQ(a->Collection(), other.get());
    EXPECT_EQ(m_columns->Count(), 2);
    EXPECT_EQ(other->Count(), 1);
    EXPECT_EQ(take(), (QStringList {u"cnExtracting A"_s, u"all"_s}));
    EXPECT_EQ(other->log, (QStringList {u"cnAdded A"_s, u"all"_s}));
    EXPECT_EQ(other->FindItemID(a->ID()), a);
}

TEST_F(Collection, insertPlacesANewItem)
{
    add(u"A"_s);
    add(u"B"_s);
    auto *inserted = static_cast<TCaptionItem *>(m_columns->Insert(1));
    EXPECT_EQ(m_columns->Items(1), inserted);
    EXPECT_EQ(m_columns->FindItemID(inserted->ID()), inserted);
    EXPECT_EQ(m_columns->FindItemID(999), nullptr);
    // The collection holds A, the new item and B, so 4 is beyond its end.
    EXPECT_THROW(m_columns->Insert(4), EListError);
}

TEST_F(Collection, assignRecreatesTheItemsAndAssignsEach)
{
    add(u"Old"_s);
    OwnedPtr<TCountingCollection> source(
        TCountingCollection::Create(nullptr, TCaptionItem::classInfo()));
    for (const QString &caption : {u"X"_s, u"Y"_s})
        source->Add<TCaptionItem>()->SetCaption(caption);
    take();
    m_columns->Assign(source.get());
    ASSERT_EQ(m_columns->Count(), 2);
    EXPECT_EQ(static_cast<TCaptionItem *>(m_columns->Items(1))->Caption(), u"Y"_s);
    // Removing the old item and adding two new ones is reported as one update. The filter matches
    // parts of entries, which works because no caption or notification name here contains "all".
    EXPECT_EQ(take().filter(u"all"_s).size(), 1);
    EXPECT_THROW(m_columns->Assign(m_grid.get()), EConvertError);
}

// The path is built from the owner's name, the property that holds the collection, and the item's
// index, so B, the second item, ends in [1].
TEST_F(Collection, namePathsGoThroughTheOwnersProperty)
{
    m_grid->SetName(u"Grid1"_s);
    add(u"A"_s);
    TCaptionItem *second = add(u"B"_s);
    EXPECT_EQ(m_columns->GetNamePath(), u"Grid1.Columns"_s);
    EXPECT_EQ(second->GetNamePath(), u"Grid1.Columns[1]"_s);
}

TEST_F(Collection, onlyItemsOfTheItemClassJoin)
{
    OwnedPtr<TCountingCollection> others(
        TCountingCollection::Create(nullptr, TOtherItem::classInfo()));
    auto *stranger = others->Add<TOtherItem>();
    EXPECT_THROW(stranger->SetCollection(m_columns), EListError);
    EXPECT_EQ(m_columns->Count(), 0);
    // The refused item had already left its old collection and now belongs to none, so the test
    // has to free it itself.
    EXPECT_EQ(stranger->Collection(), nullptr);
    stranger->Free();
}

} // namespace
} // namespace kiv
