/*
 * Checks the in-memory cache behind lookups, with no data set or driver involved. Records pair a
 * key of one or more fields with a value and stand oldest first; a search prefers the newest and
 * may move the record it finds, so order is part of the behaviour tested. The later tests cover
 * what empties the cache, namely Clear and a new field name, and the flag that holds off one such
 * clearing.
 */
#include "data/datasets/tkivcachelist.h"
#include "data/datasets/tkivlookuplist.h"
#include "platform/core/varianttesting.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The keys of the records, oldest first.
std::vector<int> keysOf(const TKIVLookupList &list)
{
    std::vector<int> keys;
    for (int i = 0; i < list.Count(); ++i)
        keys.push_back(list.Record(i)->Key.toInt());
    return keys;
}

// Keys run from 0 to count - 1 and are added in that order, so a key equals its index until a
// record moves. The value is ten times the key: key 50 holds 500.
void fill(TKIVLookupList &list, int count)
{
    for (int key = 0; key < count; ++key)
        list.AddValue(key)->Value = key * 10;
}

TEST(KivLookupList, KeyCountFollowsTheKeyFields)
{
    EXPECT_EQ(TKIVLookupList(u"ID"_s).KeyCount(), 1);
    EXPECT_EQ(TKIVLookupList(u"ID;KIND"_s).KeyCount(), 2);
    EXPECT_EQ(TKIVLookupList(u"A;B;C"_s).KeyCount(), 3);
}

TEST(KivLookupList, KeysMatchByShapeAndValue)
{
    TKIVLookupList pair(u"ID;KIND"_s);
    pair.AddValue(VarArrayOf({7, u"A"_s}))->Value = u"seven"_s;
    TKIVLookupList single(u"ID"_s);
    single.AddValue(7)->Value = u"seven"_s;

    struct Case
    {
        const char *name;
        TKIVLookupList *list;
        Variant key;
        bool found;
    };
    // A key must have as many elements as the cache has key fields, except that a one-element
    // array counts as its element. Elements compare by value and not by type, so 7, 7.0 and the
    // text "7" are equal, while text that is no number is simply not found.
    const Case cases[] = {
        {"pair key", &pair, VarArrayOf({7, u"A"_s}), true},
        {"pair key, number as double", &pair, VarArrayOf({7.0, u"A"_s}), true},
        {"pair key, second element differs", &pair, VarArrayOf({7, u"B"_s}), false},
        {"scalar key for a pair cache", &pair, 7, false},
        {"three elements for a pair cache", &pair, VarArrayOf({7, u"A"_s, 1}), false},
        {"single key", &single, 7, true},
        {"single key as text", &single, u"7"_s, true},
        {"text that is no number", &single, u"x"_s, false},
        {"one-element array for a single cache", &single, VarArrayOf({7}), true},
        {"Null", &single, Null(), false},
        {"Unassigned", &single, Variant(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both outputs start out wrong on purpose, so a Lookup that left either of them unset
        // would fail the case.
        Variant value = u"untouched"_s;
        bool found = !c.found;
        c.list->Lookup(c.key, value, found);
        EXPECT_EQ(found, c.found);
        if (c.found) {
            EXPECT_EQ(value, Variant(u"seven"_s));
        } else {
            // A miss overwrites the value with Null, so a caller does not go on with an earlier
            // answer.
            EXPECT_TRUE(VarIsNull(value));
        }
    }
}

TEST(KivLookupList, TheNewestRecordOfAKeyWins)
{
    TKIVLookupList list(u"ID"_s);
    list.AddValue(1)->Value = u"old"_s;
    // Adding a key twice is allowed. FindRecord has to reach this record before the older one.
    list.AddValue(1)->Value = u"new"_s;
    EXPECT_EQ(list.FindRecord(1)->Value, Variant(u"new"_s));
}

// A hit more than 50 positions from the end is moved to the end; a nearer one leaves the order
// alone. Of 60 records, key 9 stands 60 - 9 = 51 from the end and moves, while key 10 stands at 50
// and stays.
TEST(KivLookupList, AFarHitMovesToTheEnd)
{
    struct Case
    {
        const char *name;
        int key;
        bool moves;
    };
    // With 60 records key k stands at index k, 60 - k positions from the end.
    const Case cases[] = {
        {"the oldest", 0, true},
        {"51 from the end", 9, true},
        {"exactly 50 from the end", 10, false},
        {"the tenth newest", 50, false},
        {"the newest", 59, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list for each case, since a move shifts the indexes that the next case counts
        // on.
        TKIVLookupList list(u"ID"_s);
        fill(list, 60);
        const std::vector<int> before = keysOf(list);
        LookupRecord *hit = list.FindRecord(c.key);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->Value, Variant(c.key * 10));
        std::vector<int> expected = before;
        if (c.moves) {
            expected.erase(expected.begin() + c.key);
            expected.push_back(c.key);
        }
        EXPECT_EQ(keysOf(list), expected);
        // The record itself moves and is not copied: the pointer FindRecord returned is the one
        // now at index 59.
        EXPECT_EQ(hit, list.Record(c.moves ? 59 : c.key));
    }
}

TEST(KivLookupList, AddFieldKeepsTheCacheOnlyForAKnownName)
{
    TKIVCacheList list(u"ID"_s);
    // There is no name list at all before the first AddField, so callers have to expect null.
    EXPECT_EQ(list.FieldNames(), nullptr);
    EXPECT_EQ(list.AddField(u"NAME"_s), 0);
    fill(list, 3);
    EXPECT_EQ(list.AddField(u"NAME"_s), 0);
    EXPECT_EQ(list.Count(), 3) << "a known name keeps the records";
    // AddField returns the position of the name. Values cached for NAME alone would not fit NAME
    // and CODE together, hence the emptied cache.
    EXPECT_EQ(list.AddField(u"CODE"_s), 1);
    EXPECT_EQ(list.Count(), 0) << "a new name changes the shape of the values";
    EXPECT_EQ(list.FieldText(), u"NAME;CODE"_s);
    EXPECT_EQ(list.FieldNames()->Count(), 2);
}

TEST(KivLookupList, KeepOnceSparesOneClear)
{
    TKIVLookupList list(u"ID"_s);
    fill(list, 2);
    // The flag is used up by the next Clear, which keeps the records and resets it; the Clear
    // after that works as usual.
    list.SetKeepOnce(true);
    list.Clear();
    EXPECT_EQ(list.Count(), 2);
    EXPECT_FALSE(list.KeepOnce());
    list.Clear();
    EXPECT_EQ(list.Count(), 0);

    fill(list, 2);
    list.SetKeepOnce(true);
    // The name is new, so AddField clears the cache itself, and that clearing uses up the flag.
    EXPECT_EQ(list.AddField(u"NAME"_s), 0);
    EXPECT_EQ(list.Count(), 2) << "the clear of a new field is the one spared";
}

TEST(KivLookupList, AddValueCopiesTheKey)
{
    TKIVLookupList list(u"ID;KIND"_s);
    Variant key = VarArrayOf({1, 2});
    LookupRecord *record = list.AddValue(key);
    // The caller's variable now holds another key. Had the record followed it, the search for {1,
    // 2} would fail and the one for {3, 4} would succeed.
    key = VarArrayOf({3, 4});
    EXPECT_TRUE(VarIsEmpty(record->Value));
    EXPECT_EQ(list.FindRecord(VarArrayOf({1, 2})), record);
    EXPECT_EQ(list.FindRecord(key), nullptr);
}

} // namespace
} // namespace kiv
