/*
 * Exercises the key-carrying objects behind a database tree's nodes, and the helpers that check
 * value texts, write literals, read columns and fill query parameters. A node object counts the
 * nodes linked to it: deleting a node or giving it another object removes a link, and the object
 * is freed with its last one. The tree tests watch this through weak references and a tree that
 * records removed nodes. The text tests collect the message boxes instead of showing them, and the
 * column tests run on a query whose rows are set in code.
 */
#include "controls/kivdbnodeobject.h"
#include "dbtree_testing.h"
#include "platform/core/exceptions.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace kiv {
namespace {

using dbtreetest::QueryKind;
using dbtreetest::RecordingPresenter;
using dbtreetest::TTreeQuery;

// Records the removal notices of the tree. The pointers in removed outlive their nodes, so the
// tests compare only the list's size and never follow them.
class TProbeDBTree : public TCustomDBTreeView
{
    KIV_CLASS(TProbeDBTree, TCustomDBTreeView)

public:
    QList<TTreeNode *> removed;
    void NodeRemoved(TTreeNode *node) override { removed << node; }

protected:
    using TCustomDBTreeView::TCustomDBTreeView;
};

// A tree without database nodes, needed to show how the key functions answer for a node that is
// not a TDBTreeNode.
class TPlainTree : public TCustomTreeView
{
    KIV_CLASS(TPlainTree, TCustomTreeView)

protected:
    using TCustomTreeView::TCustomTreeView;
};

TEST(NodeObject, ConstructorsAndAssignCopyAllButTheType)
{
    OwnedPtr<TDBNodeObject> empty {TDBNodeObject::Create()};
    EXPECT_TRUE(VarIsNull(empty->Key));
    EXPECT_FALSE(empty->Enabled);
    EXPECT_EQ(empty->Tag, -1);

    OwnedPtr<TDBNodeObject> keyed {TDBNodeObject::Create(Variant(7))};
    keyed->Enabled = true;
    keyed->Loaded = true;
    keyed->Root = true;
    keyed->Tag = 3;
    keyed->TextStyle = 5;
    keyed->TypeID = 9;
    // The cast picks the overload that copies an object, as distinct from the one that takes a
    // key.
    OwnedPtr<TDBNodeObject> copy {
        TDBNodeObject::Create(static_cast<const TDBNodeObject *>(keyed.get()))};
    EXPECT_EQ(copy->Key.toInt(), 7);
    EXPECT_EQ(copy->TypeID, 9);

    empty->Assign(keyed.get());
    EXPECT_EQ(empty->Key.toInt(), 7);
    EXPECT_TRUE(empty->Enabled && empty->Loaded && empty->Root);
    EXPECT_EQ(empty->Tag, 3);
    EXPECT_EQ(empty->TextStyle, 5);
    // Assign leaves the target's own type, still 0 here, whereas the copying constructor above
    // took over the 9.
    EXPECT_EQ(empty->TypeID, 0);
}

class NodeObjectTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.reset(TForm::Create(nullptr));
        tree = TProbeDBTree::Create(form.get());
        tree->SetParent(form.get());
    }

    OwnedPtr<TForm> form;
    // Owned by the form, so it goes when the form does and must not be deleted separately.
    TProbeDBTree *tree = nullptr;
};

TEST_F(NodeObjectTree, SharedObjectLivesWithItsLastNode)
{
    TTreeNode *first = tree->Items()->AddChild(nullptr, u"a"_s);
    TTreeNode *second = tree->Items()->AddChild(nullptr, u"b"_s);
    auto *a = dynamic_cast<TDBTreeNode *>(first);
    auto *b = dynamic_cast<TDBTreeNode *>(second);
    ASSERT_TRUE(a && b);
    TDBNodeObject *shared = TDBNodeObject::Create(Variant(42));
    // The weak reference turns null when the object is freed, so it can still be asked after the
    // pointer itself has become unusable.
    WeakObjectRef alive = shared->weakRef();
    a->SetNodeObject(shared);
    b->SetNodeObject(shared);
    EXPECT_EQ(shared->LinkCount(), 2);

    // Still linked: freeing it raises and leaves it whole.
    EXPECT_THROW(
        {
            try {
                shared->Free();
            } catch (const Exception &e) {
                EXPECT_EQ(e.message(), u"TDBNodeObject.Links.Count > 0"_s);
                // The inner catch checks the message, and rethrowing lets the surrounding
                // EXPECT_THROW see the exception as well.
                throw;
            }
        },
        Exception);
    EXPECT_TRUE(alive.get());

    // This removes one link of two: the object stays and the second node still reads 42 from it.
    // Deleting the second node removes the last link and frees the object. The tree is notified
    // once for each node, not once for the shared object.
    first->Delete();
    EXPECT_TRUE(alive.get());
    EXPECT_EQ(DBTreeNodeKey(second).toInt(), 42);
    EXPECT_EQ(tree->removed.size(), 1);
    second->Delete();
    EXPECT_FALSE(alive.get());
    EXPECT_EQ(tree->removed.size(), 2);
}

// Nodes and their objects share blocks of slots: as nodes come and go across several blocks,
// every live one keeps its own memory and its values.
TEST_F(NodeObjectTree, NodesAndObjectsKeepTheirValuesAsSlotsAreReused)
{
    // Holds the expected state, key to node. Entries must be erased together with their nodes, as
    // check follows every pointer in it.
    std::map<int, TTreeNode *> live;
    int nextKey = 0;
    const auto add = [&](int count) {
        for (int i = 0; i < count; ++i, ++nextKey) {
            auto *node = static_cast<TDBTreeNode *>(
                tree->Items()->AddChild(nullptr, QString::number(nextKey)));
            // Takes the place of the object the node was created with, so the link count checked
            // later is exactly 1.
            node->SetNodeObject(TDBNodeObject::Create(Variant(nextKey)));
            live[nextKey] = node;
        }
    };
    const auto check = [&](const char *step) {
        // Collects the start and size of every live node and object. After sorting by start, each
        // must begin no earlier than its predecessor ends: with one at 1000 of 64 bytes, the next
        // may start at 1064 but not at 1063. An overlap would mean that one slot was handed out
        // twice.
        std::vector<std::pair<std::uintptr_t, std::size_t>> spans;
        for (const auto &[key, node] : live) {
            auto *dbNode = static_cast<TDBTreeNode *>(node);
            ASSERT_EQ(DBTreeNodeKey(node).toInt(), key) << step;
            ASSERT_EQ(node->Text(), QString::number(key)) << step;
            ASSERT_EQ(dbNode->NodeObject()->LinkCount(), 1) << step;
            spans.emplace_back(std::uintptr_t(dbNode), sizeof(TDBTreeNode));
            spans.emplace_back(std::uintptr_t(dbNode->NodeObject()), sizeof(TDBNodeObject));
        }
        std::sort(spans.begin(), spans.end());
        for (std::size_t i = 1; i < spans.size(); ++i)
            ASSERT_GE(spans[i].first, spans[i - 1].first + spans[i - 1].second) << step;
        EXPECT_EQ(tree->Items()->Count(), int(live.size())) << step;
    };
    add(700);
    check("added");
    // Frees 234 scattered slots, keys 0, 3 and so on up to 699. The 400 nodes added next bring the
    // live count to 700 - 234 + 400 = 866.
    for (int key = 0; key < 700; key += 3) {
        live[key]->Delete();
        live.erase(key);
    }
    add(400);
    check("every third replaced");
    // Whole blocks emptied, then filled again.
    for (int key = 0; key < 1100; ++key) {
        // The count test comes first because live[key] would insert a null node for a key erased
        // earlier. Of the 1100 keys only 173 multiples of 5 survive, so adding 600 gives 773
        // nodes.
        if (key % 5 != 0 && live.count(key)) {
            live[key]->Delete();
            live.erase(key);
        }
    }
    add(600);
    check("most replaced");
    tree->Items()->Clear();
    // Clear has freed the nodes, so the map's pointers must go before the next check. Keys carry
    // on from 1700 rather than restarting, which keeps a stale value from passing for a new one.
    live.clear();
    add(10);
    check("after clearing");
}

TEST_F(NodeObjectTree, ReplacingAnObjectFreesTheOldOneWithoutLinks)
{
    auto *node = dynamic_cast<TDBTreeNode *>(tree->Items()->AddChild(nullptr, u"a"_s));
    // A database node has an object from the moment it is added, so the first SetNodeObject
    // already replaces one.
    ASSERT_TRUE(node && node->NodeObject());
    WeakObjectRef first = node->NodeObject()->weakRef();
    node->SetNodeObject(TDBNodeObject::Create(Variant(1)));
    EXPECT_FALSE(first.get());

    // A previous object that lost its link some other way is an error, not a double free.
    TDBNodeObject *current = node->NodeObject();
    // The node still points at current, but current no longer counts it. SetNodeObject must notice
    // the mismatch and raise.
    current->RemoveLink(node);
    OwnedPtr<TDBNodeObject> spare {TDBNodeObject::Create(Variant(2))};
    EXPECT_THROW(node->SetNodeObject(spare.get()), Exception);
    // Restores the link, so that node and object agree again when the form is torn down.
    current->AddLink(node);
}

TEST_F(NodeObjectTree, KeysAndMarks)
{
    OwnedPtr<TForm> other {TForm::Create(nullptr)};
    TPlainTree *plain = TPlainTree::Create(other.get());
    TTreeNode *plainNode = plain->Items()->AddChild(nullptr, u"p"_s);
    // A node without a key answers Empty, not Null; Null is the key of a node object created
    // without one.
    EXPECT_TRUE(VarIsEmpty(DBTreeNodeKey(plainNode)));
    EXPECT_TRUE(VarIsEmpty(TreeNodeKey(plainNode)));
    EXPECT_TRUE(VarIsEmpty(DBTreeNodeKey(nullptr)));
    OwnedPtr<TDBNodeObject> held {TDBNodeObject::Create(Variant(5))};
    // TreeNodeKey finds the object through the node's Data on a plain tree too, while
    // DBTreeNodeKey answers only for database nodes.
    plainNode->SetData(held.get());
    EXPECT_EQ(TreeNodeKey(plainNode).toInt(), 5);
    EXPECT_TRUE(VarIsEmpty(DBTreeNodeKey(plainNode)));

    TTreeNode *root = tree->Items()->AddChild(nullptr, u"r"_s);
    TTreeNode *child = tree->Items()->AddChild(root, u"c"_s);
    TTreeNode *leaf = tree->Items()->AddChild(child, u"l"_s);
    TTreeNode *aside = tree->Items()->AddChild(root, u"s"_s);
    // Marks root and aside first. Marking the path to leaf then has to clear aside, while root,
    // which lies on both paths, stays marked.
    TDBTreeNode::MarkPath(aside, true);
    TDBTreeNode::MarkPath(leaf, true);
    for (TTreeNode *node : {root, child, leaf})
        EXPECT_TRUE(static_cast<TDBTreeNode *>(node)->Marked());
    EXPECT_FALSE(static_cast<TDBTreeNode *>(aside)->Marked());
    // Opens the ancestors only: root and child expand, the node passed in does not.
    TDBTreeNode::ExpandParents(leaf);
    EXPECT_TRUE(root->Expanded());
    EXPECT_TRUE(child->Expanded());
    EXPECT_FALSE(leaf->Expanded());
}

// ---- Value texts ------------------------------------------------------------------------------

class NodeValueTexts : public ::testing::Test
{
protected:
    RecordingPresenter presenter;
    // Declared after presenter because it refers to it: members are destroyed in reverse order, so
    // the redirection ends before its target goes.
    ScopedMessagePresenter scoped {presenter};
};

TEST_F(NodeValueTexts, ChecksAnswerAndReportOnce)
{
    struct Case
    {
        bool (*check)(const QString &);
        QString text;
        bool ok;
        QString message;
    };
    // Either a comma or a point is accepted as the decimal separator, but not both in one number,
    // so "1.234,5" is refused. A date-time text may have spaces around it. If it has no time part
    // it is judged as a date, which is why "32.01.2026" brings the date message.
    const Case cases[] = {
        {IsNumberText, u"1,5"_s, true, {}},
        {IsNumberText, u"1.5"_s, true, {}},
        {IsNumberText, u"-12"_s, true, {}},
        {IsNumberText, u"1.234,5"_s, false, u"Неверное числовое значение \"1.234,5\""_s},
        {IsNumberText, u"abc"_s, false, u"Неверное числовое значение \"abc\""_s},
        {IsDateText, u"05.01.2026"_s, true, {}},
        {IsDateText, u"31.13.2026"_s, false, u"Неверное значение даты \"31.13.2026\""_s},
        {IsDateTimeText, u" 05.01.2026 07:08:09 "_s, true, {}},
        {IsDateTimeText, u"05.01.2026 25:08"_s, false,
            u"Неверное значение даты/времени \"05.01.2026 25:08\""_s},
        {IsDateTimeText, u"32.01.2026"_s, false, u"Неверное значение даты \"32.01.2026\""_s},
    };
    for (const Case &c : cases) {
        // The presenter is shared by the cases. Emptying it lets the comparison with a one-element
        // list prove that a refusal shows exactly one box.
        presenter.boxes.clear();
        EXPECT_EQ(c.check(c.text), c.ok) << c.text.toStdString();
        if (c.ok)
            EXPECT_TRUE(presenter.boxes.isEmpty()) << c.text.toStdString();
        else
            EXPECT_EQ(presenter.boxes, QStringList {c.message}) << c.text.toStdString();
    }
}

TEST_F(NodeValueTexts, Literals)
{
    EXPECT_EQ(DateLiteral(u"05.01.2026"_s, true), u"'2026-01-05'"_s);
    EXPECT_EQ(DateLiteral(u"05.01.2026"_s, false), u"2026-01-05"_s);
    EXPECT_EQ(DateTimeLiteral(u"05.01.2026 07:08:09"_s, false), u"2026-01-05 07:08:09"_s);
    EXPECT_EQ(DateTimeLiteral(u"05.01.2026 07:08:09"_s, true), u"'2026-01-05 07:08:09'"_s);
    // Without a time part the date form is written, and it comes quoted even with false.
    EXPECT_EQ(DateTimeLiteral(u" 05.01.2026 "_s, false), u"'2026-01-05'"_s);
    EXPECT_TRUE(presenter.boxes.isEmpty());
    // A text that cannot be read comes back unchanged and one box is shown. For the bad time 99:99
    // that box speaks of the date, although the date part is valid.
    EXPECT_EQ(DateLiteral(u"x"_s, true), u"x"_s);
    EXPECT_EQ(DateTimeLiteral(u"05.01.2026 99:99"_s, true), u"05.01.2026 99:99"_s);
    EXPECT_EQ(presenter.boxes,
        (QStringList {
            u"Неверное значение даты \"x\""_s, u"Неверное значение даты \"05.01.2026 99:99\""_s}));

    // With true the backtick is treated as the quote character and doubled like it, so a`b'c gains
    // two pairs; with false only the real quote is doubled.
    EXPECT_EQ(QuoteWith(u"a`b'c"_s, u'\'', true), u"'a''b''c'"_s);
    EXPECT_EQ(QuoteWith(u"a`b'c"_s, u'\'', false), u"'a`b''c'"_s);
    EXPECT_EQ(QuoteWith(u"a\"b"_s, u'"', true), u"\"a\"\"b\""_s);
}

// ---- Columns and parameters -------------------------------------------------------------------

class NodeColumns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        query.reset(TTreeQuery::Create(nullptr));
        // A variant column lets one field carry each of the value types under test.
        query->FieldDefs()->Add(u"V"_s, ftVariant);
        query->FieldDefs()->Add(u"N"_s, ftInteger);
    }
    void open(const Variant &value)
    {
        query->Close();
        // Rows are replaced while the query is closed, and reopening makes the new value current.
        // N stays 4 for the lookup by lower-case name.
        query->rows = {{{u"V"_s, value}, {u"N"_s, Variant(4)}}};
        query->Open();
    }
    OwnedPtr<TTreeQuery> query;
};

TEST_F(NodeColumns, ReadBoolAndIntColumns)
{
    struct Case
    {
        Variant value;
        bool asBool; // with default true
        int asInt; // with default -5
    };
    // The type of the value decides. ReadIntColumn takes integers only, so 0.0, 2.5 and false all
    // give the default -5. ReadBoolColumn also takes floats and booleans, with zero as false, but
    // the string "0" and Null give its default, true.
    const Case cases[] = {
        {Variant(0.0), false, -5},
        {Variant(2.5), true, -5},
        {Variant(0), false, 0},
        {Variant(3), true, 3},
        {Variant(false), false, -5},
        {Variant(u"0"_s), true, -5},
        {Null(), true, -5},
    };
    for (const Case &c : cases) {
        open(c.value);
        EXPECT_EQ(ReadBoolColumn(query.get(), u"V"_s, true), c.asBool)
            << VarToStr(c.value).toStdString();
        EXPECT_EQ(ReadIntColumn(query.get(), u"V"_s, -5), c.asInt)
            << VarToStr(c.value).toStdString();
    }
    // An empty column name means there is no column and yields the default. A name that is given
    // but not found raises, and case does not matter in the lookup.
    EXPECT_FALSE(ReadBoolColumn(query.get(), QString(), false));
    EXPECT_EQ(ReadIntColumn(query.get(), QString(), 11), 11);
    EXPECT_EQ(ReadIntColumn(query.get(), u"n"_s, 11), 4);
    EXPECT_THROW(ReadIntColumn(query.get(), u"MISSING"_s, 0), Exception);
}

TEST_F(NodeColumns, ParamsByKeyFillsTheLastParameters)
{
    query->addParams({u"A"_s, u"B"_s, u"C"_s, u"D"_s});
    TParams *params = query->Params();
    // The key's parts are aligned to the end of the list: three parts for four parameters start at
    // index 1, so A is left alone.
    ParamsByKey(query.get(), VarArrayOf({Variant(1), Variant(u"two"_s), Variant(3)}));
    EXPECT_TRUE(VarIsClear(params->Items(0)->Value()) || VarIsNull(params->Items(0)->Value()));
    EXPECT_EQ(params->Items(1)->Value().toInt(), 1);
    EXPECT_EQ(params->Items(2)->Value().toString(), u"two"_s);
    EXPECT_EQ(params->Items(3)->Value().toInt(), 3);

    // A single value counts as a key of one part. It reaches only D, and C keeps "two".
    ParamsByKey(query.get(), Variant(9));
    EXPECT_EQ(params->Items(2)->Value().toString(), u"two"_s);
    EXPECT_EQ(params->Items(3)->Value().toInt(), 9);

    // The same key again: an open query stays open; another key closes it first.
    query->Open();
    // The counter shows that ParamsByKey never opens the query: after a changed key it is left
    // closed, and reopening is up to the caller.
    const int opens = query->opens;
    ParamsByKey(query.get(), Variant(9));
    EXPECT_TRUE(query->Active());
    ParamsByKey(query.get(), Variant(10));
    EXPECT_FALSE(query->Active());
    EXPECT_EQ(query->opens, opens);
}

} // namespace
} // namespace kiv
