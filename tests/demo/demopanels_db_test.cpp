#include "demotesting.h"

#include <gtest/gtest.h>

namespace {

using demotest::DemoTest;
using kivtest::PgResult;

// Every panel script a tree node names is a stored script, and so are the two built around
// every panel and the access-rights elements' panel.
TEST_F(DemoTest, everyPanelScriptOfTheTreeIsAStoredScript)
{
    const PgResult missing = db.query(
        "SELECT n.id, n.panelscriptid FROM tree_nodes n WHERE n.panelscriptid <> '' AND NOT "
        "EXISTS (SELECT 1 FROM setup_scripts_v s WHERE s.rootid = n.panelscriptid)");
    for (std::size_t row = 0; row < missing.rows.size(); ++row)
        ADD_FAILURE() << "node " << missing.text(row, "id") << " names "
                      << missing.text(row, "panelscriptid");
    const PgResult named
        = db.query("SELECT count(*) AS n FROM tree_nodes WHERE panelscriptid <> ''");
    EXPECT_GE(std::stoi(named.text(0, "n")), 5);
    for (const char *common : {"..ПанельПеред", "..ПанельПосле", "..ЭлементыДоступа"}) {
        const PgResult found
            = db.query("SELECT rootid FROM setup_scripts_v WHERE rootid = $1", {common});
        EXPECT_EQ(found.rows.size(), 1u) << common;
    }
    // One node opens in a window of its own, one sits under the access-rights parent.
    const PgResult own = db.query("SELECT id FROM tree_nodes WHERE panelscriptid LIKE '.%' AND "
                                  "panelscriptid NOT LIKE '..%'");
    EXPECT_EQ(own.rows.size(), 1u);
    const PgResult access = db.query("SELECT id FROM tree_nodes WHERE parentid = -300000");
    EXPECT_EQ(access.rows.size(), 1u);
}

} // namespace
