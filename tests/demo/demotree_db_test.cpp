/*
 * Runs the demo database's tree functions, two go-to queries and user check on a PostgreSQL server
 * and compares the answers. The tree fixture first walks the whole tree through the root and
 * children functions; its tests then hold the element, path and search functions against that walk
 * or against fixed node numbers, so renumbering the demo nodes means changing the expectations
 * here too. Tests on the shared database leave it as they found it: they only read, except the
 * move test, which rolls its transaction back. Tests that add rows or drop a constraint run on a
 * private copy.
 */
#include "demotesting.h"

#include <gtest/gtest.h>
#include <map>

namespace {

using demotest::DemoTest;
using kivtest::PgResult;
using kivtest::PgValue;

// The tree as the shell reads it: the root, then the children of every node.
class DbDemoTree : public DemoTest
{
protected:
    // Runs before each test of the fixture, so every test compares with a fresh walk. A failed
    // ASSERT here ends the setup and gtest skips the test body, which therefore never sees a
    // half-filled map.
    void SetUp() override
    {
        const PgResult roots = db.query("SELECT * FROM дерево_корни($1)", {PgValue {}});
        ASSERT_EQ(roots.rows.size(), 1u);
        root = roots.text(0, "ID");
        std::vector<std::string> pending {root};
        // The empty parent marks the root and is what ends the climb in pathTo.
        parent[root] = "";
        // The pending list is used as a stack. The visiting order does not matter, since the
        // results go into maps keyed by node.
        while (!pending.empty()) {
            const std::string node = pending.back();
            pending.pop_back();
            const PgResult children = db.query("SELECT * FROM дерево_потомки($1)", {node});
            childCount[node] = children.rows.size();
            for (std::size_t row = 0; row < children.rows.size(); ++row) {
                const std::string child = children.text(row, "ID");
                // A node met a second time means a loop or two parents. Without this stop a loop
                // would keep the walk going forever.
                ASSERT_EQ(parent.count(child), 0u) << "node " << child << " reached twice";
                parent[child] = node;
                pending.push_back(child);
            }
        }
    }

    // Climbs from the node to the root and puts each step in front, so the path reads from the
    // root down: node 5 gives -1, 3, 4, 5. An empty id gives an empty path; an id the walk never
    // met makes at() throw.
    std::vector<std::string> pathTo(std::string node) const
    {
        std::vector<std::string> path;
        for (; !node.empty(); node = parent.at(node))
            path.insert(path.begin(), node);
        return path;
    }

    // Keeps the order of the rows, so comparing with a path checks the sequence as well as the
    // members.
    std::vector<std::string> ids(const PgResult &rows) const
    {
        std::vector<std::string> result;
        for (std::size_t row = 0; row < rows.rows.size(); ++row)
            result.push_back(rows.text(row, "ID"));
        return result;
    }

    std::string root;
    // Child to parent for each node reached, the root included with an empty parent; its keys
    // double as the list of all nodes.
    std::map<std::string, std::string> parent;
    // Rows the children function returned per node; a leaf has an entry of 0, so at() works for
    // every key of parent.
    std::map<std::string, std::size_t> childCount;
};

TEST_F(DbDemoTree, theOneRootIsMinusOneWithARussianNameAndChildren)
{
    // NULL, -1 and 0 must all lead to the same single root.
    for (const PgValue &argument : {PgValue {}, PgValue {"-1"}, PgValue {"0"}}) {
        const PgResult roots = db.query("SELECT * FROM дерево_корни($1)", {argument});
        ASSERT_EQ(roots.rows.size(), 1u);
        EXPECT_EQ(roots.text(0, "ID"), "-1");
        EXPECT_FALSE(roots.at(0, "PARENTID").has_value());
        EXPECT_EQ(roots.text(0, "NAME"), "Демонстрационная база");
        EXPECT_GT(std::stoi(roots.text(0, "COUNT")), 0);
        for (const char *column : {"IMAGEINDEX", "SELECTEDINDEX", "STATEINDEX", "TEXTSTYLE"})
            EXPECT_TRUE(roots.at(0, column).has_value()) << column;
    }
}

TEST_F(DbDemoTree, everyNodeCountsItsChildren)
{
    // Keeps the loop below from passing on a tree that is almost empty.
    ASSERT_GE(parent.size(), 6u);
    for (const auto &[node, up] : parent) {
        SCOPED_TRACE(node);
        const PgResult element
            = db.query("SELECT * FROM дерево_элемент($1, $2, $3, $4)", {node, {}, {}, {}});
        ASSERT_EQ(element.rows.size(), 1u);
        EXPECT_EQ(std::stoul(element.text(0, "COUNT")), childCount.at(node));
        // The root's parent is NULL in the database and empty in the map; value_or brings the two
        // to the same form.
        EXPECT_EQ(element.at(0, "PARENTID").value_or(""), up);
    }
}

TEST_F(DbDemoTree, theTreeHoldsAFolderPerListANestedFolderAndAnEmptyNode)
{
    std::size_t deepest = 0;
    bool empty = false;
    for (const auto &[node, up] : parent) {
        // The length counts the root too: root, list folder, and two levels below it make the 4
        // expected further down.
        deepest = std::max(deepest, pathTo(node).size());
        const PgResult element
            = db.query("SELECT * FROM дерево_элемент($1, $2, $3, $4)", {node, {}, {}, {}});
        // An empty node has neither children nor a list to open; one such node anywhere in the
        // tree is enough.
        empty |= childCount.at(node) == 0 && element.text(0, "OBJLISTID").empty();
    }
    EXPECT_GE(deepest, 4u) << "a folder two levels below a list's folder";
    EXPECT_TRUE(empty);
    for (const char *list : {"единицы", "контрагенты", "документы"}) {
        // With no node given and top 0 the function answers the first match, so one row means that
        // the folder exists. The PARENTID condition keeps out nested folders of the same list,
        // such as node 5 for the documents.
        const PgResult folders = db.query("SELECT * FROM дерево_элемент($1, $2, $3, $4)",
            {{}, "OBJLISTID = '" + std::string(list) + "' and PARENTID = -1", "0", {}});
        EXPECT_EQ(folders.rows.size(), 1u) << list;
    }
}

TEST_F(DbDemoTree, thePathRunsFromTheRootDownToTheNode)
{
    std::string deepest = root;
    // The strict comparison keeps the first of several equally deep nodes, in the map's string
    // order of ids.
    for (const auto &[node, up] : parent)
        if (pathTo(node).size() > pathTo(deepest).size())
            deepest = node;
    // A NULL start means the root, so both rounds expect the same full path.
    for (const PgValue &from : {PgValue {}, PgValue {root}}) {
        const PgResult path = db.query("SELECT * FROM дерево_путь($1, $2)", {from, deepest});
        EXPECT_EQ(ids(path), pathTo(deepest));
    }
    const std::vector<std::string> full = pathTo(deepest);
    // Starting from the root's child on the way down, the path must include that child and leave
    // out only the root.
    const PgResult partial = db.query("SELECT * FROM дерево_путь($1, $2)", {full[1], deepest});
    EXPECT_EQ(ids(partial), std::vector<std::string>(full.begin() + 1, full.end()));
    // An unknown or NULL target gives no rows, not an error and not a partial path.
    for (const PgValue &unknown : {PgValue {"999999"}, PgValue {}}) {
        const PgResult none = db.query("SELECT * FROM дерево_путь($1, $2)", {root, unknown});
        EXPECT_TRUE(none.rows.empty());
    }
}

TEST_F(DbDemoTree, anElementIsExactlyTheNodeAskedFor)
{
    for (const auto &[node, up] : parent) {
        const PgResult element
            = db.query("SELECT * FROM дерево_элемент($1, $2, $3, $4)", {node, {}, {}, {}});
        EXPECT_EQ(ids(element), std::vector<std::string> {node});
        // Only the presence of these columns is checked; their values may differ from node to
        // node.
        for (const char *column : {"OBJLISTID", "SCRIPTID", "PANELSCRIPTID", "DA", "EA", "IA"})
            EXPECT_GE(element.column(column), 0) << column;
    }
    // Without top a NULL node finds nothing, while the same NULL with top 0 finds the first node
    // of the tree (see firstOfAll).
    for (const PgValue &unknown : {PgValue {}, PgValue {"999999"}}) {
        const PgResult none
            = db.query("SELECT * FROM дерево_элемент($1, $2, $3, $4)", {unknown, {}, {}, {}});
        EXPECT_TRUE(none.rows.empty());
    }
}

struct SearchCase
{
    const char *name;
    // The node the search starts from. With top 0 it does not limit the search: firstMatching
    // names node 5 and still finds 4, which comes earlier.
    PgValue ident;
    PgValue filter;
    // "0" asks for the first match in tree order, "1" for the next one after ident, "-1" for the
    // nearest one before it.
    const char *top;
    const char *expected; // nullptr: no row
};

// Tree order: -1, 1 units, 2 counterparties, 3 documents, 4 archive, 5 past years, 6 empty.
const SearchCase kSearches[] = {
    {"firstOfAll", {}, {}, "0", "-1"},
    {"firstMatching", "5", "NAME like 'Архив%'", "0", "4"},
    {"nextIntoAFolder", "3", {}, "1", "4"},
    {"nextOutOfAFolder", "5", {}, "1", "6"},
    {"nextAfterTheLast", "6", {}, "1", nullptr},
    {"previousInsideAFolder", "5", {}, "-1", "4"},
    {"previousBeforeTheRoot", "-1", {}, "-1", nullptr},
    {"nextMatching", "1", "OBJLISTID = 'документы'", "1", "3"},
    {"previousMatching", "6", "OBJLISTID = 'документы'", "-1", "5"},
    {"nextOfAnUnknownNode", "999999", {}, "1", nullptr},
    {"emptyFilterMatchesAll", "2", "", "1", "3"},
};

// Tree order puts a node before its children and a whole branch before the next sibling. So the
// node after 3 is its child 4, and the node after 5, the end of that branch, is 6. Going back from
// 6 for the documents list gives 5, the nearest match, although 3 matches too.
TEST_F(DbDemoTree, topFindsTheFirstNextOrPreviousMatchingNode)
{
    for (const SearchCase &search : kSearches) {
        SCOPED_TRACE(search.name);
        const PgResult found = db.query("SELECT * FROM дерево_элемент($1, $2, $3, $4)",
            {search.ident, search.filter, search.top, {}});
        // A std::string must not be built from a null pointer, so the cases without a row need
        // their own branch.
        if (search.expected) {
            EXPECT_EQ(ids(found), std::vector<std::string> {search.expected});
        } else {
            EXPECT_TRUE(found.rows.empty());
        }
    }
}

// The move refuses a node into itself, below itself and the root; a move elsewhere makes the
// node the drop node's last child.
TEST_F(DbDemoTree, theMoveRefusesACycleAndMovesBelowTheDropNodeLast)
{
    struct Move
    {
        const char *name;
        const char *drag;
        const char *drop;
        bool ok;
    };
    // The refused targets follow the chain 3, 4, 5 of the demo tree. The one move that succeeds
    // stands last, so the refusals are tried on the unchanged tree.
    const Move moves[] {
        {"onto itself", "3", "3", false},
        {"onto its child", "3", "4", false},
        {"onto its grandchild", "3", "5", false},
        {"the root", "-1", "6", false},
        {"a node that does not exist", "3", "999", false},
        {"onto another folder", "4", "6", true},
    };
    // The demo database is shared: everything is rolled back at the end.
    ASSERT_TRUE(db.exec("BEGIN").ok);
    for (const Move &move : moves) {
        SCOPED_TRACE(move.name);
        // PostgreSQL rejects every further statement of a transaction after an error. Returning to
        // a savepoint taken before each move lets the next case run after a refusal, while the
        // accepted move stays in place for the checks below.
        db.exec("SAVEPOINT move");
        const PgResult moved
            = db.exec("SELECT * FROM sp_movetreeitem($1, $2)", {move.drag, move.drop});
        EXPECT_EQ(moved.ok, move.ok) << moved.error;
        if (!moved.ok)
            db.exec("ROLLBACK TO SAVEPOINT move");
    }
    const PgResult node = db.query("SELECT parentid FROM tree_nodes WHERE id = 4");
    EXPECT_EQ(node.text(0, "parentid"), "6");
    const PgResult kept = db.query("SELECT parentid FROM tree_nodes WHERE id = 3");
    EXPECT_EQ(kept.text(0, "parentid"), "-1");
    EXPECT_TRUE(db.exec("ROLLBACK").ok);
    // Read outside the transaction: node 4 is back under 3, so the shared database is unchanged
    // for other tests.
    EXPECT_EQ(db.query("SELECT parentid FROM tree_nodes WHERE id = 4").text(0, "parentid"), "3");
}

// Both go-to queries answer for node 6, with the texts the program sends.
TEST_F(DbDemoTree, bothGotoQueriesAnswerForTheEmptyFolder)
{
    // Item 6 leads through its BaseID to a node, and the node's TypeID to the class item, whose
    // parent is answered: type 10 with parent 3.
    const PgResult toClass
        = db.query("Select I1.ParentID, N.TypeID From Items I1, Nodes N, Items "
                   "I2 where I1.ID = N.TypeID and N.ID = I2.BaseID and I2.ID = 6");
    ASSERT_EQ(toClass.rows.size(), 1u);
    EXPECT_EQ(toClass.text(0, "parentid"), "3");
    EXPECT_EQ(toClass.text(0, "typeid"), "10");
    // One step shorter: the BASEID of item 6 is itself taken as an item's ID, and that item's
    // parent is 2.
    const PgResult toDoc = db.query("Select I1.ParentID, I1.BASEID From Items I1, Items I2 where "
                                    "I1.ID = I2.BASEID and I2.ID = 6");
    ASSERT_EQ(toDoc.rows.size(), 1u);
    EXPECT_EQ(toDoc.text(0, "parentid"), "2");
    // Item 2 has no base item to join with, so the answer is empty.
    EXPECT_TRUE(db.query("Select I1.ParentID, I1.BASEID From Items I1, Items I2 where I1.ID = "
                         "I2.BASEID and I2.ID = 2")
                    .rows.empty());
}

using DbDemoBigTree = demotest::DemoCopyTest;

// The shared buffers a statement touches, from its plan's top node: what its functions read
// counts there too. A measure of work that does not depend on the machine's speed.
long long buffersTouched(kivtest::PgSession &session, const std::string &sql)
{
    // The analyze option really executes the statement, so one that writes would change data here.
    const PgResult plan = session.query("explain (analyze, buffers, format json) " + sql);
    const std::string text = plan.text(0, "QUERY PLAN");
    long long total = 0;
    // A block counts as a hit or as a read depending on what is already cached; their sum does not
    // depend on that. The first occurrence of each key belongs to the top node, and stoll stops at
    // the first character after the number.
    for (const char *key : {"\"Shared Hit Blocks\": ", "\"Shared Read Blocks\": "}) {
        const std::size_t at = text.find(key);
        EXPECT_NE(at, std::string::npos) << key;
        if (at != std::string::npos)
            total += std::stoll(text.substr(at + std::string(key).size()));
    }
    return total;
}

// A folder's children cost the server work in proportion to their number: a few buffers each,
// whatever the size of the tree (each child's count read by a scan of the whole table, and the
// row's rights worked out once per column, made it hundreds per child).
TEST_F(DbDemoBigTree, aFoldersChildrenCostAFewBuffersEach)
{
    // Must stay below 10000: children are numbered folder * 10000 + g, so folder 101 takes 1010001
    // to 1012000 and folder 102 starts at 1020001.
    constexpr int kChildren = 2000;
    const auto addFolder = [this](int id) {
        db().query("insert into tree_nodes (id, parentid, sortorder, name) values ($1, -1, 90, $2)",
            {std::to_string(id), "Папка " + std::to_string(id)});
        db().query("insert into tree_nodes (id, parentid, sortorder, name)"
                   " select $1::integer * 10000 + g, $1, g, 'Узел ' || g"
                   " from generate_series(1, $2::integer) g",
            {std::to_string(id), std::to_string(kChildren)});
        // Gives the planner statistics that include the rows just added, so the measured plan does
        // not rest on the old table size.
        db().query("analyze tree_nodes");
    };
    int folder = 100;
    // Nobody has to come first: both rounds share one session and logIn does nothing for nobody,
    // so after the operator the session would still be the operator's.
    for (const demotest::DemoUser &user : {demotest::kAsNobody, demotest::kAsOperator}) {
        SCOPED_TRACE(user.name ? user.name : "nobody");
        demotest::logIn(db(), user);
        addFolder(++folder);
        const std::string children = "select * from дерево_потомки(" + std::to_string(folder) + ")";
        // The limit is 20000 buffers for 2000 children; a scan of the table for each child would
        // go far beyond it.
        EXPECT_LT(buffersTouched(db(), children), 10 * kChildren);
        // A cheap answer counts only if it is complete.
        EXPECT_EQ(db().query(children).rows.size(), std::size_t(kChildren));
    }
}

// Keys stored twice can make a loop the tree's search walks from the root; the search still ends.
TEST_F(DbDemoBigTree, aSearchEndsOnATreeWhoseKeysLoop)
{
    // The primary key forbids a second node 3; cascade also drops the constraints that depend on
    // the key.
    db().query("alter table tree_nodes drop constraint tree_nodes_pkey cascade");
    // Node 3 again, under its own grandchild 5: 3 -> 4 -> 5 -> 3 -> ...
    db().query("insert into tree_nodes (id, parentid, sortorder, name) values (3, 5, 0, 'Петля')");
    // Turns an endless search into a failed statement, which the check of ok reports, instead of a
    // test that hangs.
    db().query("set statement_timeout = '60s'");
    // The first node in the tree's order: every node is ordered before the first is known.
    const PgResult found
        = db().exec("select * from дерево_элемент($1, $2, $3, $4)", {"-1", {}, "0", {}});
    ASSERT_TRUE(found.ok) << found.error;
    ASSERT_EQ(found.rows.size(), 1u);
    EXPECT_EQ(found.text(0, "ID"), "-1");
}

using DbDemoUsers = DemoTest;

struct UserCase
{
    const char *name;
    PgValue user;
    PgValue password;
    // True when the check must answer an identifier other than 0.
    bool accepted;
};

// The demo users of demo/README.md.
const UserCase kUsers[] = {
    {"asciiUser", "operator", "demo123", true},
    {"cyrillicUser", "Петрова", "весна2024", true},
    {"builtInPrivilegedUser", "ADM", "adm2024", true},
    {"wrongPassword", "operator", "demo124", false},
    {"anotherUsersPassword", "operator", "весна2024", false},
    {"emptyPassword", "Петрова", "", false},
    {"unknownUser", "nobody", "demo123", false},
    {"nullUser", {}, "demo123", false},
    {"nullPassword", "operator", {}, false},
    {"allNull", {}, {}, false},
};

TEST_F(DbDemoUsers, theUserCheckAnswersOneRowWithTheIdentifierOrZero)
{
    for (const UserCase &user : kUsers) {
        SCOPED_TRACE(user.name);
        const PgResult check = db.query(
            "SELECT * FROM xp_user($1, $2, $3, $4)", {user.user, user.password, "0", ""});
        ASSERT_EQ(check.rows.size(), 1u);
        // A NULL identifier becomes "x", on which stoi throws, so it fails the test and cannot
        // pass for the 0 of a refusal.
        const int id = std::stoi(check.rows[0][0].value_or("x"));
        EXPECT_EQ(id != 0, user.accepted) << id;
    }
    // Even with every argument NULL the answer is one row holding 0, not an empty result.
    const PgResult nulls = db.query("SELECT * FROM xp_user($1, $2, $3, $4)", {{}, {}, {}, {}});
    ASSERT_EQ(nulls.rows.size(), 1u);
    EXPECT_EQ(nulls.rows[0][0], "0");
}

TEST_F(DbDemoUsers, noPasswordIsStoredAsItIs)
{
    // The whole row as JSON text covers every column of the table, including any added later.
    const PgResult users = db.query("select to_jsonb(u)::text as row from app_users u");
    ASSERT_EQ(users.rows.size(), 3u);
    for (const std::string password : {"demo123", "весна2024", "adm2024"}) {
        std::string hex;
        // A bytea column shows up in the JSON as hexadecimal digits, where the plain search would
        // miss a password, so its hex form is searched as well: "demo123" becomes 64656d6f313233.
        // The unsigned byte keeps the index in range for Cyrillic letters, whose UTF-8 bytes are
        // above 127.
        for (const unsigned char byte : password)
            hex += "0123456789abcdef"[byte >> 4] + std::string(1, "0123456789abcdef"[byte & 15]);
        for (std::size_t row = 0; row < users.rows.size(); ++row) {
            EXPECT_EQ(users.text(row, "row").find(password), std::string::npos) << password;
            EXPECT_EQ(users.text(row, "row").find(hex), std::string::npos) << password;
        }
    }
}

} // namespace
