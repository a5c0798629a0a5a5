// The data-aware tree over in-memory test queries, with the widget's model watched throughout.
#include "dbtree_testing.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdatalink.h"
#include "platform/forms/itemviewtesting.h"

#include <QTest>

#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace kiv::dbtreetest {
namespace {

// Needs no rows and no data sources: the first half checks the defaults of a bare tree, the second
// how the list of column names is split and put back together.
TEST(TreeFieldNames, ParseAndRebuild)
{
    OwnedPtr<TForm> form {TForm::Create(nullptr)};
    TDBTreeView *tree = TDBTreeView::Create(form.get());
    EXPECT_EQ(tree->FieldNames(), TDBTreeView::defaultFieldNames());
    EXPECT_TRUE(tree->ReadOnly());
    EXPECT_TRUE(tree->AutoCollapsed());
    EXPECT_FALSE(tree->AutoMinimized());
    EXPECT_TRUE(tree->AutoRootMinimized());
    EXPECT_FALSE(tree->UniqueChilds());
    EXPECT_FALSE(tree->RootExpand());
    EXPECT_EQ(tree->LevelExpand(), 0);

    // One list of names with the parts it must split into. The first six places are fixed;
    // whatever follows is key columns, own keys first and parent keys after them.
    struct Case
    {
        QString names;
        QStringList ids;
        QStringList parents;
        QString enabled;
    };
    // Four key columns K1;K2;P1;P2 split evenly into two and two. Three, A;B;C, give A as key, B
    // as parent key, and the leftover C joins the keys. An empty second place leaves the enabled
    // column blank, and an empty last one leaves no parent key.
    const Case cases[] = {
        {TDBTreeView::defaultFieldNames(), {u"ID"_s}, {u"PARENTID"_s}, u"ENABLED"_s},
        {u"N;E;I;S;T;C;A;B;C"_s, {u"A"_s, u"C"_s}, {u"B"_s}, u"E"_s},
        {u"N;E;I;S;T;C;K1;K2;P1;P2"_s, {u"K1"_s, u"K2"_s}, {u"P1"_s, u"P2"_s}, u"E"_s},
        {u"NAME;;IMAGEINDEX;SELECTEDINDEX;STATEINDEX;COUNT;ID;PARENTID"_s, {u"ID"_s},
            {u"PARENTID"_s}, QString()},
        {u"N;E;I;S;T;C;K;"_s, {u"K"_s}, {}, u"E"_s},
    };
    // The same tree takes each list in turn, so names left over from the previous case would show
    // up as extra entries.
    for (const Case &c : cases) {
        tree->SetFieldNames(c.names);
        QStringList ids, parents;
        for (int i = 0; i < tree->FieldIds()->Count(); ++i)
            ids << tree->FieldIds()->Strings(i);
        for (int i = 0; i < tree->FieldParentIds()->Count(); ++i)
            parents << tree->FieldParentIds()->Strings(i);
        EXPECT_EQ(ids, c.ids) << c.names.toStdString();
        EXPECT_EQ(parents, c.parents) << c.names.toStdString();
        EXPECT_EQ(tree->FieldEnabled(), c.enabled) << c.names.toStdString();
    }

    tree->SetFieldNames(TDBTreeView::defaultFieldNames());
    // Setting a single column must show in the joined list: only the sixth place changes, from
    // COUNT to CNT.
    tree->SetFieldCount(u"CNT"_s);
    EXPECT_EQ(
        tree->FieldNames(), u"NAME;ENABLED;IMAGEINDEX;SELECTEDINDEX;STATEINDEX;CNT;ID;PARENTID"_s);
    // The text style column is kept outside the list, so the same string is expected as before.
    tree->SetFieldTextStyle(u"TEXTSTYLE"_s);
    EXPECT_EQ(
        tree->FieldNames(), u"NAME;ENABLED;IMAGEINDEX;SELECTEDINDEX;STATEINDEX;CNT;ID;PARENTID"_s);
}

// The whole load runs under the model tester, so an inconsistent step in the widget's model is
// reported even when the final tree looks right.
TEST_F(DataTreeTest, LoadingReadsRootsAndTheFirstRootsChildrenOnce)
{
    const QStringList failures = modelTesterFailures(model(), [&] { load(); });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    ASSERT_EQ(tree->Items()->TopLvlCount(), 2);
    EXPECT_EQ(tree->Items()->TopLvlItems(0)->Text(), u"Склады"_s);
    EXPECT_EQ(tree->Items()->TopLvlItems(1)->Text(), u"Магазины"_s);
    EXPECT_EQ(selectedKey(), 10);
    EXPECT_EQ(roots->opens, 1);
    EXPECT_EQ(children->opensFor[10], 1);
    // One open in total, and it was for key 10: the second root has read nothing yet.
    EXPECT_EQ(children->opens, 1);
    // Images from the row; the text style from its column; roots marked as roots.
    EXPECT_EQ(node(11)->ImageIndex(), 1);
    EXPECT_EQ(node(11)->SelectedIndex(), 2);
    // No state index in the row: the parent's, and a root's default 0.
    EXPECT_EQ(node(11)->StateIndex(), 0);
    // The per-node data hangs on the derived node class, hence the casts.
    auto *root = static_cast<TDBTreeNode *>(node(10));
    EXPECT_TRUE(root->NodeObject()->Root);
    EXPECT_TRUE(root->NodeObject()->Loaded);
    EXPECT_EQ(static_cast<TDBTreeNode *>(node(11))->NodeObject()->TextStyle, 3);
    // Selecting under the synchronising flag: no new item announced.
    EXPECT_FALSE(form->log.contains(u"new Склады"_s));
}

// A node's children load reaches the widget's model as one insertion, not one per row.
TEST_F(DataTreeTest, AChildrenLoadIsOneInsertion)
{
    QStringList insertions;
    QAbstractItemModel *widgetModel = model();
    // Each signal is noted as the parent's text with the first and last row inserted, so a load
    // done row by row would leave several entries.
    const auto connection = QObject::connect(widgetModel, &QAbstractItemModel::rowsInserted,
        [&insertions, widgetModel](const QModelIndex &parent, int first, int last) {
            insertions << widgetModel->data(parent, Qt::DisplayRole).toString() + u": "_s
                    + QString::number(first) + u'-' + QString::number(last);
        });
    load();
    // The lambda holds the local list by reference, while the model belongs to the fixture and
    // outlives this body.
    QObject::disconnect(connection);
    // Rows 11 and 12 arrive as 0-1; added singly they would read 0-0 and 1-1. The filter drops the
    // insertion of the roots, whose parent has no text.
    EXPECT_EQ(insertions.filter(u"Склады"_s), QStringList {u"Склады: 0-1"_s});
    ASSERT_NE(node(12), nullptr);
    EXPECT_EQ(node(12)->item()->parent(), node(10)->item());
}

// A link of another control on the children query: the tree's scan of the rows is not shown to
// it row by row, and it hears the query change and close as before.
class TCountingLink : public TDataLink
{
public:
    // Plain counters, never reset, so the checks below compare running totals.
    int scrolls = 0;
    int changes = 0;
    int activeChanges = 0;

protected:
    // These handlers do nothing but count, so the link itself cannot disturb the query.
    void DataSetScrolled(int) override { ++scrolls; }
    void DataSetChanged() override { ++changes; }
    void ActiveChanged() override { ++activeChanges; }
};

TEST_F(DataTreeTest, ControlsOnTheChildrenQueryDoNotFollowTheScan)
{
    TCountingLink link;
    // Attached before the load, so it would hear each step of the scan over the two children of
    // 10.
    link.SetDataSource(childSource);
    load();
    ASSERT_EQ(children->opens, 1);
    ASSERT_NE(node(12), nullptr);
    EXPECT_EQ(link.scrolls, 0);
    EXPECT_EQ(link.changes, 1);
    // Opened and closed.
    EXPECT_EQ(link.activeChanges, 2);
    EXPECT_FALSE(children->Active());
    // Its own moves afterwards reach it again.
    children->Open();
    // The total is 1 only if reopening the query caused no scroll of its own.
    children->Next();
    EXPECT_EQ(link.scrolls, 1);
    children->Close();
    // The link is a local and the source belongs to the fixture, so the two are parted before the
    // link goes.
    link.SetDataSource(nullptr);
}

TEST_F(DataTreeTest, NavigatingToAGrandchildLoadsOnlyThePath)
{
    load();
    // The path is 10, 11, 13, 14. The children of 10 are there from the load, so only 11 and 13
    // still have to be read.
    QStringList failures = modelTesterFailures(model(), [&] { tree->GotoNodeId(Variant(14)); });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_EQ(selectedKey(), 14);
    // Still 1: passing through a loaded node does not read it again.
    EXPECT_EQ(children->opensFor[10], 1);
    EXPECT_EQ(children->opensFor[11], 1);
    EXPECT_EQ(children->opensFor[13], 1);
    for (int key : {10, 11, 13})
        EXPECT_TRUE(node(key)->Expanded()) << key;
    EXPECT_FALSE(node(20)->Expanded());
    // 14 has no children to show, while 20 reports some without having loaded them; the row's
    // count decides that, not the nodes present.
    EXPECT_FALSE(node(14)->HasChildren());
    EXPECT_TRUE(node(20)->HasChildren());

    // Going to the node already selected must cost no query at all, so the counters are taken just
    // before.
    const int childOpens = children->opens;
    const int pathOpens = path->opens;
    tree->GotoNodeId(Variant(14));
    EXPECT_EQ(children->opens, childOpens);
    EXPECT_EQ(path->opens, pathOpens);
    EXPECT_EQ(roots->opens, 1);
    // Off the new path every branch collapses, hidden ones under a collapsed node included.
    tree->GotoNodeId(Variant(12));
    EXPECT_EQ(selectedKey(), 12);
    EXPECT_TRUE(node(10)->Expanded());
    EXPECT_FALSE(node(11)->Expanded());
    EXPECT_FALSE(node(13)->Expanded());
}

// Collapsing 10 keeps its direct children and drops theirs, which have to be read anew when next
// opened.
TEST_F(DataTreeTest, AutoMinimizedDropsGrandchildrenAndReloadsOnExpand)
{
    load();
    tree->GotoNodeId(Variant(14));
    QStringList failures = modelTesterFailures(model(), [&] {
        // Switched on only after the navigation, so that 11 and 13 are loaded and there is
        // something to drop.
        tree->SetAutoMinimized(true);
        node(10)->Collapse(false);
    });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_EQ(node(13), nullptr);
    EXPECT_EQ(node(14), nullptr);
    auto *eleven = static_cast<TDBTreeNode *>(node(11));
    ASSERT_NE(eleven, nullptr);
    // No longer loaded but still marked as having children: without that mark the node could not
    // be opened again.
    EXPECT_FALSE(eleven->NodeObject()->Loaded);
    EXPECT_TRUE(eleven->HasChildren());
    node(10)->Expand(false);
    // The pointer taken before 10 was reopened is used again, so node 11 itself must survive both
    // the collapse and the expansion.
    eleven->Expand(false);
    // Once for the navigation to 14, once for this expansion.
    EXPECT_EQ(children->opensFor[11], 2);
    EXPECT_NE(node(13), nullptr);
}

TEST_F(DataTreeTest, RefreshNodeRereadsTheNodeAndRestoresExpansion)
{
    // As the browser frame sets it.
    tree->SetAutoCollapsed(false);
    tree->SetAutoMinimized(true);
    load();
    tree->GotoNodeId(Variant(14));
    ASSERT_TRUE(node(13)->Expanded());
    // Row 3 of the table is the one with key 11. The change reaches the tree only through a new
    // read.
    table[3].name = u"Склад 1 (новое имя)"_s;
    QStringList failures
        = modelTesterFailures(model(), [&] { tree->RefreshNode(Variant(11), true); });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    ASSERT_NE(node(11), nullptr);
    EXPECT_EQ(node(11)->Text(), u"Склад 1 (новое имя)"_s);
    // The first read came from the navigation, the second from the refresh.
    EXPECT_EQ(children->opensFor[11], 2);
    EXPECT_TRUE(node(11)->Expanded());
    ASSERT_NE(node(13), nullptr);
    // 13 is a new node after the reload; its expansion is carried over by key, which also brings
    // 14 back.
    EXPECT_TRUE(node(13)->Expanded());
    EXPECT_NE(node(14), nullptr);
    // The selection was on 14 and ends on the refreshed node.
    EXPECT_EQ(selectedKey(), 11);
}

// With an empty path the refresh has no row to read the node from, so it leaves the node's text
// and children as they were.
TEST_F(DataTreeTest, RefreshNodeWithoutPathRowsDoesNothing)
{
    load();
    path->pathAnswersNothing = true;
    const int childOpens = children->opens;
    tree->RefreshNode(Variant(11), true);
    EXPECT_EQ(children->opens, childOpens);
    EXPECT_EQ(node(11)->Text(), u"Склад 1"_s);
}

// A key the path query cannot place rebuilds the tree once and stops there.
TEST_F(DataTreeTest, UnplaceableKeyRebuildsOnceWithoutUnboundedRecursion)
{
    // A master is set just for the last check: with none, null before and null after would tell
    // nothing.
    TDataSource *master = TDataSource::Create(form.get());
    roots->SetMasterSource(master);
    load();
    path->pathAnswersNothing = true;
    // No row has key 99, and the path query answers nothing even after the rebuild, so the tree
    // has to give up there by itself.
    QStringList failures = modelTesterFailures(model(), [&] { tree->GotoNodeId(Variant(99)); });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    // One open for the first load and one for the rebuild; a third would mean it tried again.
    EXPECT_EQ(roots->opens, 2);
    EXPECT_EQ(tree->Items()->TopLvlCount(), 2);
    // The roots query's master is back in place.
    EXPECT_EQ(roots->MasterSource(), master);
}

TEST_F(DataTreeTest, AutoRootMinimizedKeepsOnlyTheMarkedRoot)
{
    // Without this the fixture's tree keeps both roots, as the loading test shows.
    tree->SetAutoRootMinimized(true);
    load();
    ASSERT_EQ(tree->Items()->TopLvlCount(), 1);
    EXPECT_EQ(tree->Items()->TopLvlItems(0)->Text(), u"Склады"_s);

    // Set on a loaded tree, the rule applies at once.
    tree->Items()->Clear();
    // The tree is emptied and reloaded with the rule off, to have both roots again before it is
    // switched on below.
    tree->SetAutoRootMinimized(false);
    tree->GotoNodeId(Variant(0));
    ASSERT_EQ(tree->Items()->TopLvlCount(), 2);
    tree->SetAutoRootMinimized(true);
    EXPECT_EQ(tree->Items()->TopLvlCount(), 1);
}

TEST_F(DataTreeTest, BlankKeyOnlyRechecksTheSelection)
{
    load();
    tree->GotoNodeId(Variant(13));
    // 13 is gone from the database: the blank key moves the selection up and drops the node.
    table.erase(table.begin() + 5);
    // Taken after the navigation, so it covers the recheck alone.
    const int childOpens = children->opens;
    // A null key names no node to go to, so only the current one is looked at: 13 can no longer be
    // found, and the selection passes to its parent, 11.
    tree->GotoNodeId(Null());
    EXPECT_EQ(selectedKey(), 11);
    EXPECT_EQ(node(13), nullptr);
    EXPECT_EQ(tree->CurrentKey().toInt(), 11);
    // The recheck reads no children.
    EXPECT_EQ(children->opens, childOpens);
    EXPECT_TRUE(tree->NodeIdExists(Variant(11)));
    EXPECT_FALSE(tree->NodeIdExists(Variant(13)));
}

TEST_F(DataTreeTest, UserClickNavigatesAndAVetoKeepsTheSelection)
{
    load();
    // The load has written to the log too; from here on it holds only what the click causes.
    form->log.clear();
    click(node(20));
    EXPECT_EQ(selectedKey(), 20);
    EXPECT_TRUE(form->log.contains(u"change Магазины"_s));
    EXPECT_TRUE(form->log.contains(u"new Магазины"_s));
    // With no data source linked, the click itself moves the current key.
    EXPECT_EQ(tree->CurrentKey().toInt(), 20);

    form->log.clear();
    // From now on the form turns down each change it is asked about.
    form->refuse = true;
    const int opens = children->opens + path->opens;
    click(node(10));
    EXPECT_EQ(selectedKey(), 20);
    // Compared as a whole list: the question is the only entry, with neither "change" nor "new"
    // after it.
    EXPECT_EQ(form->log, QStringList {u"changing Склады"_s});
    EXPECT_EQ(tree->CurrentKey().toInt(), 20);
    // The refusal comes before any reading, so neither the children nor the path query has opened.
    EXPECT_EQ(children->opens + path->opens, opens);
}

TEST_F(DataTreeTest, FollowsItsDataSourceWithoutMovingItBack)
{
    TTreeQuery *element = makeQuery(QueryKind::Element, false);
    // Opened before it is linked, so the tree has to pick up a set that is already active.
    element->Open();
    TDataSource *elementSource = sourceOf(element);
    tree->SetDataSource(elementSource);
    // Linking an open set follows its first row, the header: the roots are built.
    EXPECT_EQ(tree->Items()->TopLvlCount(), 2);
    form->log.clear();
    // Moving the set is all the test does; the tree must reach 13 by itself, through nodes it has
    // not loaded yet.
    ASSERT_TRUE(element->Locate(u"ID"_s, Variant(13), {}));
    EXPECT_EQ(selectedKey(), 13);
    // The set still stands on 13, so the tree's own selection change was not sent back to it.
    EXPECT_EQ(element->FieldByName(u"ID"_s)->Value().toInt(), 13);
    // The selection does change, but a "new" entry is left for a node picked in the tree, as the
    // click on 11 shows next.
    EXPECT_FALSE(form->log.contains(u"new Секция"_s));
    EXPECT_TRUE(form->log.contains(u"change Секция"_s));

    form->log.clear();
    click(node(11));
    EXPECT_TRUE(form->log.contains(u"new Склад 1"_s));
    // With a data source the click does not navigate by itself: the data source leads.
    EXPECT_EQ(element->FieldByName(u"ID"_s)->Value().toInt(), 13);
}

TEST_F(DataTreeTest, AMissingColumnRaisesAndKeepsTheNodes)
{
    load();
    const int count = tree->Items()->Count();
    // Renamed after the load, so the first read to meet the missing column is the expansion of 11.
    tree->SetFieldCount(u"ДЕТИ"_s);
    try {
        node(11)->Expand(false);
        // Reached only when Expand returns normally, which would let the test pass without any
        // check.
        ADD_FAILURE() << "no error for the missing column";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(u"ДЕТИ"_s)) << e.message().toStdString();
    }
    // The error leaves no half-built children behind: the node count is as before, 11 is not
    // marked as loaded, and the children query is closed again.
    EXPECT_EQ(tree->Items()->Count(), count);
    EXPECT_FALSE(static_cast<TDBTreeNode *>(node(11))->NodeObject()->Loaded);
    EXPECT_FALSE(children->Active());
}

TEST_F(DataTreeTest, CollectExpandedKeysSkipsCollapsedSubtrees)
{
    tree->SetAutoCollapsed(false);
    load();
    // This leaves 10, 11 and 13 expanded; 11 is then collapsed, while 13 below it is not touched.
    tree->GotoNodeId(Variant(14));
    node(20)->Expand(false);
    node(11)->Collapse(false);
    std::vector<OwnedPtr<TVarObject>> keys;
    // The list is handed to each root in turn and gathers the keys of both; the entries own their
    // values.
    for (int i = 0; i < tree->Items()->TopLvlCount(); ++i)
        tree->CollectExpandedKeys(tree->Items()->TopLvlItems(i), keys);
    QList<int> got;
    for (const auto &key : keys)
        got << key->Value.toInt();
    // 20 loaded nothing and could not stay expanded; 13 lies under the collapsed 11.
    EXPECT_EQ(got, (QList<int> {10}));
}

TEST_F(DataTreeTest, LevelExpandOpensTheFirstRootsLevels)
{
    tree->SetAutoCollapsed(false);
    // Two levels means 10 and 11. Opening 11 loads 13, which is present but stays shut.
    tree->SetLevelExpand(2);
    load();
    EXPECT_TRUE(node(10)->Expanded());
    ASSERT_NE(node(11), nullptr);
    EXPECT_TRUE(node(11)->Expanded());
    EXPECT_NE(node(13), nullptr);
    EXPECT_FALSE(node(13)->Expanded());
}

// Each source is freed under a loaded tree, and the tree must let go of its pointer at once, as
// the null checks show.
TEST_F(DataTreeTest, FreedSourcesLeaveTheTreeWorking)
{
    load();
    childSource->Free();
    EXPECT_EQ(tree->NodeDataSource(), nullptr);
    pathSource->Free();
    EXPECT_EQ(tree->DataSetSource(), nullptr);
    rootSource->Free();
    EXPECT_EQ(tree->RootSource(), nullptr);
    // Each of these calls would normally use one of the freed sources; with none left, they have
    // to manage with the nodes already loaded.
    node(20)->Expand(false);
    tree->GotoNodeId(Variant(12));
    tree->RefreshNode(Variant(10), true);
    EXPECT_EQ(tree->Items()->TopLvlCount(), 2);
}

} // namespace
} // namespace kiv::dbtreetest

namespace kiv::dbtreetest {
namespace {

TEST_F(DataTreeTest, ARowWhoseKeyIsAlreadyAChildIsNotAddedTwice)
{
    // A second row with key 12 under the same parent, under another name to tell which of the two
    // was kept: the earlier one.
    table.push_back({12, 10, u"Склад 2 снова"_s});
    load();
    ASSERT_EQ(node(10)->Count(), 2);
    EXPECT_EQ(node(10)->Items(1)->Text(), u"Склад 2"_s);

    tree->Items()->Clear();
    // With this set, rows are no longer matched by key, so 11, 12 and the repeated 12 give three
    // children. The tree is cleared first, as the rows are matched only while they are read.
    tree->SetUniqueChilds(true);
    tree->GotoNodeId(Variant(0));
    EXPECT_EQ(node(10)->Count(), 3);
}

} // namespace
} // namespace kiv::dbtreetest

namespace kiv::dbtreetest {
namespace {

TEST_F(DataTreeTest, ReadNodeKeyTakesDataSetIdsUnlessItIsTheFirstNodesKey)
{
    load();
    TTreeQuery *element = makeQuery(QueryKind::Rows, false);
    // The extra column is defined before the query is first opened.
    element->FieldDefs()->Add(u"OBJ"_s, ftInteger);
    tree->SetDataSetIds(u"OBJ"_s);
    // Puts a single row in place and reads the key from it. The query stays open on that row, and
    // the checks after the lambda calls rely on this: the last row has OBJ 10 and ID 7.
    const auto keyFor = [&](int obj, int id) {
        element->Close();
        element->rows = {{{u"OBJ"_s, Variant(obj)}, {u"ID"_s, Variant(id)}}};
        element->Open();
        return tree->ReadNodeKey(element, true).toInt();
    };
    EXPECT_EQ(keyFor(13, 7), 13);
    // The first node's key in DataSetIds: the key column instead.
    EXPECT_EQ(keyFor(10, 7), 7);
    // Not from the data source: always the key column.
    EXPECT_EQ(tree->ReadNodeKey(element, false).toInt(), 7);

    // Four key columns make ID and OBJ the two own keys, so the key becomes an array in that
    // order: 7, then 10.
    tree->SetFieldNames(u"NAME;ENABLED;IMAGEINDEX;SELECTEDINDEX;STATEINDEX;COUNT;ID;OBJ;P1;P2"_s);
    const Variant pair = tree->ReadNodeKey(element, true);
    // Fatal on failure, since the next lines index into the value.
    ASSERT_TRUE(VarIsArray(pair));
    EXPECT_EQ(VarArrayGet(pair, 0).toInt(), 7);
    EXPECT_EQ(VarArrayGet(pair, 1).toInt(), 10);
}

TEST_F(DataTreeTest, ARightPressRemembersTheContextNodeUntilItGoes)
{
    tree->SetAutoCollapsed(false);
    load();
    node(10)->Expand(false);
    form->Show();
    // The node's rectangle and the mouse events need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Handle()));
    TTreeNode *target = node(12);
    const TRect rect = target->DisplayRect(true);
    ASSERT_FALSE(rect.isEmpty());
    QWidget *viewport = tree->treeWidget()->viewport();
    // The rectangle is in the tree widget's coordinates, but the events go to its viewport, so the
    // centre is converted first.
    const QPoint inViewport = viewport->mapFrom(
        tree->treeWidget(), QPoint((rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2));
    QTest::mousePress(viewport, Qt::RightButton, {}, inViewport);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, inViewport);
    EXPECT_EQ(tree->ContextNode(), target);
    // The remembered node is a plain pointer, so deleting the node has to clear it, or a later use
    // would reach freed memory.
    target->Delete();
    EXPECT_EQ(tree->ContextNode(), nullptr);
}

// Regression: Qt's view selected the node under a right press whatever the tree said, so a
// right-button drag, or the pop-up menu of another node, opened that node first. Only a tree
// that selects on a right click does so now; the left button selects as before.
TEST_F(DataTreeTest, ARightPressSelectsOnlyWhereTheTreeSelectsOnRightClick)
{
    tree->SetAutoCollapsed(false);
    load();
    node(10)->Expand(false);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Handle()));
    QWidget *viewport = tree->treeWidget()->viewport();
    // Works out the point afresh on each call, so a shift in the layout between cases does not
    // matter.
    const auto centre = [&](TTreeNode *at) {
        const TRect rect = at->DisplayRect(true);
        return viewport->mapFrom(
            tree->treeWidget(), QPoint((rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2));
    };
    // The last field is the expected outcome: whether the press moves the selection from 10 to 12.
    const struct
    {
        const char *name;
        Qt::MouseButton button;
        bool rightClickSelect;
        bool selects;
    } cases[] = {
        {"right, not selecting", Qt::RightButton, false, false},
        {"right, selecting", Qt::RightButton, true, true},
        {"left", Qt::LeftButton, false, true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Each case starts from 10; otherwise the selection left by an earlier case could pass for
        // the result of this one.
        tree->SetSelected(node(10));
        tree->SetRightClickSelect(row.rightClickSelect);
        TTreeNode *target = node(12);
        QTest::mousePress(viewport, row.button, {}, centre(target));
        QTest::mouseRelease(viewport, row.button, {}, centre(target));
        EXPECT_EQ(tree->Selected(), row.selects ? target : node(10));
        // The context node is checked only for the right button, and it must be the pressed node
        // in both settings.
        if (row.button == Qt::RightButton) {
            EXPECT_EQ(tree->ContextNode(), target) << "the menu's node all the same";
        }
    }
}

} // namespace
} // namespace kiv::dbtreetest

namespace kiv::dbtreetest {
namespace {

// Rows with rising integer keys skip the key index; a row that breaks the order must still find
// the child an earlier row made, whatever the order or type of the keys.
TEST_F(DataTreeTest, RowsMergeByKeyWhetherOrNotTheirKeysRise)
{
    // The keys in row order, and the names of the children that must remain, in tree order.
    struct Case
    {
        const char *name;
        std::vector<Variant> keys;
        std::vector<QString> texts;
    };
    // With 3, 1, 3 the last row finds the child made by the first, leaving 3 and 1. The text "2"
    // after the integer 2 counts as the same key, and so does 7 after its text.
    const std::vector<Case> cases = {
        {"rising", {Variant(1), Variant(2), Variant(3)}, {u"1"_s, u"2"_s, u"3"_s}},
        {"falling then again", {Variant(3), Variant(1), Variant(3)}, {u"3"_s, u"1"_s}},
        {"same twice", {Variant(1), Variant(2), Variant(2)}, {u"1"_s, u"2"_s}},
        {"integer then its text", {Variant(1), Variant(2), Variant(u"2"_s)}, {u"1"_s, u"2"_s}},
        {"text then its integer", {Variant(5), Variant(u"7"_s), Variant(7)}, {u"5"_s, u"7"_s}},
        {"negative first", {Variant(-4), Variant(0), Variant(-4)}, {u"-4"_s, u"0"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new query for each case, since the column definitions are added to it below.
        TTreeQuery *rows = freshRowsQuery();
        for (const char *column : {"NAME", "ENABLED", "IMAGEINDEX", "SELECTEDINDEX", "STATEINDEX",
                 "COUNT", "ID", "PARENTID", "TEXTSTYLE"})
            rows->FieldDefs()->Add(QString::fromLatin1(column), ftVariant);
        // The name is the key written as text, so the children's texts show which rows made a
        // node.
        for (const Variant &key : c.keys)
            rows->rows.push_back(
                {{u"NAME"_s, Variant(VarToStr(key))}, {u"COUNT"_s, Variant(0)}, {u"ID"_s, key}});
        childSource->SetDataSet(rows);
        load();
        TTreeNode *parent = node(10);
        ASSERT_NE(parent, nullptr);
        std::vector<QString> texts;
        for (TTreeNode *child = parent->GetFirstChild(); child; child = child->GetNextSibling())
            texts.push_back(child->Text());
        EXPECT_EQ(texts, c.texts);
    }
}

// The image, enabled and child columns of any field type read as their values do: numbers of
// the integer kinds as themselves, Null and what is not a number as the default.
TEST_F(DataTreeTest, ColumnsOfEveryTypeReadAsTheirValues)
{
    // One value in one column type, with the image and the enabled state it must give.
    struct Case
    {
        const char *name;
        TFieldType type;
        Variant value;
        std::optional<int> image; // none: the parent's
        bool enabled;
    };
    // Only integer kinds give an image: 7.0 and the text "8" leave the parent's. For the enabled
    // state any zero counts as off, 0.0 and false included, while Null and the text leave it on.
    const std::vector<Case> cases = {
        {"integer", ftInteger, Variant(3), 3, true},
        {"integer zero", ftInteger, Variant(0), 0, false},
        {"integer null", ftInteger, Null(), std::nullopt, true},
        {"small integer", ftSmallint, Variant(-2), -2, true},
        {"word", ftWord, Variant(4), 4, true},
        {"large integer", ftLargeint, Variant(std::int64_t(6)), 6, true},
        {"float", ftFloat, Variant(7.0), std::nullopt, true},
        {"float zero", ftFloat, Variant(0.0), std::nullopt, false},
        {"boolean false", ftBoolean, Variant(false), std::nullopt, false},
        {"text", ftString, Variant(u"8"_s), std::nullopt, true},
        {"variant integer", ftVariant, Variant(9), 9, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TTreeQuery *rows = freshRowsQuery();
        rows->FieldDefs()->Add(u"NAME"_s, ftString, 20);
        // The four columns under test share the case's type; a size is given only for text.
        for (const char *column : {"ENABLED", "IMAGEINDEX", "SELECTEDINDEX", "COUNT"})
            rows->FieldDefs()->Add(
                QString::fromLatin1(column), c.type, c.type == ftString ? 10 : 0);
        // These keep one type throughout, so a failure points at the four columns above.
        for (const char *column : {"STATEINDEX", "ID", "PARENTID", "TEXTSTYLE"})
            rows->FieldDefs()->Add(QString::fromLatin1(column), ftInteger);
        // The same value goes into all four columns, which is why a single expected image and a
        // single flag are enough below.
        rows->rows.push_back(
            {{u"NAME"_s, Variant(u"x"_s)}, {u"ENABLED"_s, c.value}, {u"IMAGEINDEX"_s, c.value},
                {u"SELECTEDINDEX"_s, c.value}, {u"COUNT"_s, c.value}, {u"ID"_s, Variant(1)}});
        childSource->SetDataSet(rows);
        load();
        TTreeNode *parent = node(10);
        ASSERT_NE(parent, nullptr);
        TTreeNode *child = parent->GetFirstChild();
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->ImageIndex(), c.image.value_or(parent->ImageIndex()));
        EXPECT_EQ(child->SelectedIndex(), c.image.value_or(parent->SelectedIndex()));
        EXPECT_EQ(static_cast<TDBTreeNode *>(child)->NodeObject()->Enabled, c.enabled);
        // The child count holds the same value as the enabled column, so the one flag serves for
        // both: zero means no children, and Null falls back to having some.
        EXPECT_EQ(child->HasChildren(), c.enabled);
    }
}

} // namespace
} // namespace kiv::dbtreetest
