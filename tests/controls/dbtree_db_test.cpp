// The tree over the demo database's four tree procedures, as the tree data module opens them.
#include "controls/kivdbtreeview.h"
#include "data/connections/getconnection.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datasets/kivdshelpers.h"
#include "data/datasets/tkivzeosqlocation.h"
#include "data/registry/tkivdesclist.h"
#include "env/trootenv.h"
#include "platform/classes/tstrings.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/sql/tzconnection.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kiv {
namespace {

// Reads only: the shared demo database of the private server.
class DbTreeDemo : public testing::Test
{
protected:
    // The root environment comes up before the connection is asked for. A failed ASSERT ends SetUp
    // at once, so without KIV_DEMO_CONN both conn and form stay null, and the framework skips the
    // test body but still runs the destructor.
    void SetUp() override
    {
        InitRootEnv();
        const QString text = qEnvironmentVariable("KIV_DEMO_CONN");
        ASSERT_FALSE(text.isEmpty()) << "KIV_DEMO_CONN is not set: start the private server";
        conn = GetConnection(text);
        form.reset(TForm::Create(nullptr));
    }
    // Tear-down runs in reverse of the set-up: the form goes first, because it owns the trees and
    // the queries that were given conn, then the alias and description lists, then the connection
    // cache, and the root environment last. It also runs after a failed SetUp, when form is null.
    ~DbTreeDemo() override
    {
        form.reset();
        if (TKIVAliasList *aliases = AliasListOf(nullptr))
            aliases->Free();
        DoneDescLists();
        ClearAliasLists();
        ClearConnectionCache();
        DoneRootEnv();
    }

    // Builds a query on the shared connection and hands it back, still closed, behind a data
    // source. Both are created with the form as owner, so callers free neither.
    TDataSource *query(const QString &sql)
    {
        TKIVZeosQLocation *made = TKIVZeosQLocation::Create(form.get());
        made->SetConnection(conn);
        made->SQL()->SetText(sql);
        TDataSource *source = TDataSource::Create(form.get());
        source->SetDataSet(made);
        return source;
    }
    // Reads the first column of the first row as an integer. The value is taken before Close,
    // since the row is gone afterwards.
    int scalar(const QString &sql)
    {
        TDataSet *set = query(sql)->DataSet();
        set->Open();
        const int value = set->Fields(0)->AsInteger();
        set->Close();
        return value;
    }
    // Sets up the columns and all three sources before the handle is created. No navigation
    // happens here, so the caller gets an empty tree and decides what loads first.
    TDBTreeView *makeTree()
    {
        TDBTreeView *tree = TDBTreeView::Create(form.get());
        tree->SetParent(form.get());
        // The shell's trees have no enabled column.
        tree->SetFieldNames(u"NAME;;IMAGEINDEX;SELECTEDINDEX;STATEINDEX;COUNT;ID;PARENTID"_s);
        // The style column has its own setter, as it has no place in the semicolon list above.
        tree->SetFieldTextStyle(u"TEXTSTYLE"_s);
        tree->SetRootSource(query(u"SELECT * FROM дерево_корни(:Root)"_s));
        tree->SetNodeDataSource(query(u"SELECT * FROM дерево_потомки(:Ident)"_s));
        tree->SetDataSetSource(query(u"SELECT * FROM дерево_путь(:Root, :Ident)"_s));
        tree->HandleNeeded();
        return tree;
    }
    // A missing node gives -100, which no expected key here equals, so a comparison fails cleanly
    // where a null would crash. The value must stay apart from -1, the key of the demo root.
    static int keyOf(TTreeNode *node) { return node ? TreeNodeKey(node).toInt() : -100; }

    // Handed out by GetConnection and not freed by the fixture; ClearConnectionCache runs once the
    // form and its queries are gone.
    TZConnection *conn = nullptr;
    OwnedPtr<TForm> form;
};

TEST_F(DbTreeDemo, LoadsExpandsEveryFolderAndNavigatesToTheDeepestNode)
{
    TDBTreeView *tree = makeTree();
    tree->SetAutoCollapsed(false);
    // No node has key 0 here: asked of an empty tree, it loads the roots and leaves the selection
    // on the first one, key -1.
    tree->GotoNodeId(Variant(0));
    ASSERT_EQ(tree->Items()->TopLvlCount(), 1);
    TTreeNode *root = tree->Items()->GetFirstNode();
    EXPECT_EQ(keyOf(root), -1);
    EXPECT_EQ(root->Text(), u"Демонстрационная база"_s);
    EXPECT_EQ(keyOf(tree->Selected()), -1);

    // Every folder expanded: the whole hierarchy is loaded, each node once.
    for (TTreeNode *node = root; node; node = node->GetNext())
        node->Expand(false);
    // The walk above expands a node before asking for the next one, so children just loaded are
    // visited in the same pass. The two counts agree only if no folder was missed and no row was
    // added twice.
    EXPECT_EQ(tree->Items()->Count(), scalar(u"select count(*) from tree_nodes"_s));
    int emptyNodes = 0;
    for (TTreeNode *node = root; node; node = node->GetNext()) {
        if (!node->HasChildren())
            ++emptyNodes;
    }
    // HasChildren is compared with the table itself: nodes that claim no children must be as many
    // as the rows no other row names as parent.
    EXPECT_EQ(emptyNodes,
        scalar(u"select count(*) from tree_nodes n"
               " where not exists (select 1 from tree_nodes c where c.parentid = n.id)"_s));

    // A fresh tree finds the deepest node through the path procedure alone.
    const int deepest = scalar(u"with recursive d (id, depth) as ("
                               " select id, 0 from tree_nodes where parentid is null"
                               " union all select n.id, d.depth + 1 from tree_nodes n"
                               " join d on n.parentid = d.id)"
                               " select id from d order by depth desc, id limit 1"_s);
    // A second tree with queries of its own, so nothing the first one loaded can help it.
    TDBTreeView *fresh = makeTree();
    fresh->GotoNodeId(Variant(0));
    fresh->GotoNodeId(Variant(deepest));
    // Fatal on failure, because the loop below starts from the selected node's parent.
    ASSERT_EQ(keyOf(fresh->Selected()), deepest);
    for (TTreeNode *up = fresh->Selected()->Parent(); up; up = up->Parent())
        EXPECT_TRUE(up->Expanded()) << keyOf(up);
    // Levels count from 0 at the root, so the demo data has to be at least three levels deep for
    // the path to mean anything.
    EXPECT_GE(fresh->Selected()->Level(), 2);
}

TEST_F(DbTreeDemo, FollowsTheElementQuery)
{
    TDBTreeView *tree = makeTree();
    const int wanted = scalar(u"select max(id) from tree_nodes"_s);
    // Only the parameter at index 0, :Ident, is given a value in this test; the other three stay
    // as they are.
    TDataSource *element = query(u"SELECT * FROM дерево_элемент(:Ident, :FILTER, :TOP, :ID)"_s);
    TDataSet *set = element->DataSet();
    // Linked while open: the first navigation of an empty tree lands on the roots row.
    SetParamValueByIndex(set, 0, Variant(-1), ftUnknown);
    set->Open();
    tree->SetDataSource(element);
    EXPECT_EQ(keyOf(tree->Selected()), -1);

    // The element query reopened on another node: the tree follows it.
    set->Close();
    // The parameter changes while the set is closed; reopening it is the only signal the tree
    // gets.
    SetParamValueByIndex(set, 0, Variant(wanted), ftUnknown);
    set->Open();
    ASSERT_FALSE(set->IsEmpty());
    EXPECT_EQ(keyOf(tree->Selected()), wanted);
    // The set still stands on its own row, so following it did not move it.
    EXPECT_EQ(set->FieldByName(u"ID"_s)->AsInteger(), wanted);
    EXPECT_EQ(keyOf(tree->Items()->GetFirstNode()), -1);
}

} // namespace
} // namespace kiv
