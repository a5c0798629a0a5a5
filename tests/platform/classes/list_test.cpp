/*
 * Tests what the pointer list reports to its Notify hook, which indexes it rejects, and when the
 * object list frees its items. TRecordingList turns notifications into text, and a table of
 * operations is compared with the expected log. The object list tests count living TTracked
 * objects through an int whose address the objects receive.
 */
#include "platform/classes/tobjectlist.h"
#include "platform/core/exceptions.h"
#include "platform/core/varianttesting.h"
#include "tracked.h"

#include <QStringList>

#include <functional>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

class TRecordingList : public TList
{
    KIV_CLASS(TRecordingList, TList)

public:
    QStringList log;
    // Points at the list's own log unless a test redirects it, which is needed when the log must
    // outlive the list.
    QStringList *sink = &log;

protected:
    void Notify(void *item, TListNotification action) override
    {
        // Items are read as pointers to char, so a recording list may hold nothing else apart from
        // nil, which is not reported.
        sink->append(u"%1 %2"_s.arg(*static_cast<const char *>(item))
                         .arg(GetEnumName(typeInfoOf(&action), action)));
    }
};

char itemA = 'a', itemB = 'b', itemC = 'c';

TEST(ListNotify, eachOperationReportsItsAction)
{
    struct Row
    {
        const char *name;
        std::function<void(TList &)> operation;
        QStringList expected;
    };
    // Operations start from a, b, c at indexes 0 to 2. The absent item is the list's own address,
    // a pointer it does not contain. Replacing reports the old item's deletion before the new
    // item's addition.
    const Row rows[] = {
        {"delete", [](TList &l) { l.Delete(1); }, {u"b lnDeleted"_s}},
        {"remove", [](TList &l) { EXPECT_EQ(l.Remove(&itemC), 2); }, {u"c lnDeleted"_s}},
        {"remove absent", [](TList &l) { EXPECT_EQ(l.Remove(&l), -1); }, {}},
        {"extract", [](TList &l) { EXPECT_EQ(l.Extract(&itemA), &itemA); }, {u"a lnExtracted"_s}},
        {"clear (last first)", [](TList &l) { l.Clear(); },
            {u"c lnDeleted"_s, u"b lnDeleted"_s, u"a lnDeleted"_s}},
        {"shrink", [](TList &l) { l.SetCount(1); }, {u"c lnDeleted"_s, u"b lnDeleted"_s}},
        {"replace", [](TList &l) { l.SetItems(0, &itemC); }, {u"a lnDeleted"_s, u"c lnAdded"_s}},
        {"insert", [](TList &l) { l.Insert(0, &itemB); }, {u"b lnAdded"_s}},
        {"nil items are silent",
            [](TList &l) {
                l.Add(nullptr);
                // The nil was appended as the fourth item, so its index is 3.
                l.Delete(3);
            },
            {}},
        {"move and exchange are silent",
            [](TList &l) {
                l.Move(0, 2);
                l.Exchange(0, 1);
            },
            {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TRecordingList list;
        list.Add(&itemA);
        list.Add(&itemB);
        list.Add(&itemC);
        EXPECT_EQ(list.log, (QStringList {u"a lnAdded"_s, u"b lnAdded"_s, u"c lnAdded"_s}));
        // Drops the three additions from the set-up, leaving the log to the operation alone.
        list.log.clear();
        r.operation(list);
        EXPECT_EQ(list.log, r.expected);
    }
}

// Free clears while the list is whole, so the descendant's Notify still hears every deletion.
TEST(ListNotify, freeDeletesTheItemsThroughNotify)
{
    QStringList outside;
    TRecordingList *list = TRecordingList::Create();
    list->Add(&itemA);
    list->Add(&itemB);
    // The member log dies with the list, so the deletions made by Free are recorded outside it.
    list->sink = &outside;
    list->Free();
    EXPECT_EQ(outside, (QStringList {u"b lnDeleted"_s, u"a lnDeleted"_s}));
}

TEST(ListErrors, indexesOutOfRangeRaise)
{
    TList list;
    list.Add(&itemA);
    EXPECT_THROW(list.Items(1), EListError);
    EXPECT_THROW(list.Items(-1), EListError);
    EXPECT_THROW(list.Delete(1), EListError);
    // With one item, inserting at 1 appends and is allowed, as shown further down; 2 would leave a
    // gap.
    EXPECT_THROW(list.Insert(2, &itemB), EListError);
    EXPECT_THROW(list.Exchange(0, 1), EListError);
    EXPECT_THROW(list.Move(0, 5), EListError);
    EXPECT_THROW(list.SetCount(-1), EListError);
    // Capacity may not fall below the current count of 1.
    EXPECT_THROW(list.SetCapacity(0), EListError);
    list.Insert(1, &itemB);
    EXPECT_EQ(list.Last(), &itemB);
    list.Add(nullptr);
    // Removes the nil, taking the count from 3 to 2.
    list.Pack();
    EXPECT_EQ(list.Count(), 2);
}

TEST(ObjectList, owningListFreesWhatItDeletesButNotWhatItExtracts)
{
    int alive = 0;
    {
        TObjectList list;
        for (int i = 0; i < 4; ++i)
            list.Add(TTracked::Create(&alive));
        EXPECT_EQ(alive, 4);
        list.Delete(0);
        EXPECT_EQ(alive, 3);
        // Extract hands the object to the caller, so the count stays at 3 and kept has to be freed
        // by hand below.
        TObject *kept = list.Extract(list.Items(0));
        EXPECT_EQ(alive, 3);
        list.Remove(list.Items(0));
        EXPECT_EQ(alive, 2);
        kept->Free();
        EXPECT_EQ(alive, 1);
    }
    // The one object left in the list went with it at the end of the scope.
    EXPECT_EQ(alive, 0);

    TObjectList *owning = TObjectList::Create();
    owning->Add(TTracked::Create(&alive));
    owning->Free();
    EXPECT_EQ(alive, 0);
}

TEST(ObjectList, listThatDoesNotOwnLeavesObjectsAlive)
{
    int alive = 0;
    TTracked *object = TTracked::Create(&alive);
    {
        TObjectList list(false);
        list.Add(object);
        list.Clear();
        // Added again after Clear so that the list's destruction is tested as well.
        list.Add(object);
    }
    EXPECT_EQ(alive, 1);
    object->Free();
    EXPECT_EQ(alive, 0);
}

} // namespace
} // namespace kiv
