/*
 * Checks the function that lists a document's components, and the two list descriptions in the
 * setup tables that name it as their object.
 */
#include "demotesting.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using demotest::DemoTest;
using kivtest::PgResult;

// The components' list as the program calls it: the parent first, every other argument an
// untyped NULL, as a list's parameter text gives them.
class DbDemoComponents : public DemoTest
{
protected:
    // The parent is pasted into the statement as SQL text, so "NULL" arrives as the keyword and
    // not as a string. The query has no ORDER BY: the order compared is the function's own.
    std::vector<std::string> namesOf(const std::string &parent)
    {
        const PgResult rows
            = db.query("SELECT * FROM фп_компоненты(" + parent + ", NULL, NULL, NULL)");
        std::vector<std::string> names;
        for (std::size_t row = 0; row < rows.rows.size(); ++row)
            names.push_back(rows.text(row, "name"));
        return names;
    }
};

TEST_F(DbDemoComponents, aDocumentsComponentsInTheirOrder)
{
    EXPECT_EQ(namesOf("1"), (std::vector<std::string> {"Спецификация", "Счёт"}));
    EXPECT_EQ(namesOf("2"), (std::vector<std::string> {"Акт"}));
    // A document without components and a null parent both give an empty list, not an error.
    EXPECT_EQ(namesOf("3"), std::vector<std::string> {});
    EXPECT_EQ(namesOf("NULL"), std::vector<std::string> {});
}

TEST_F(DbDemoComponents, bothListsNameTheFunctionWithTheirColumns)
{
    const PgResult lists
        = db.query("SELECT l.rootid, l.objectname, count(f.fieldname) AS fields "
                   "FROM setup_lists l JOIN setup_listfld f ON f.rootid = l.rootid "
                   "WHERE l.rootid IN ('фп_компоненты', 'фп_элементы') "
                   "GROUP BY l.rootid, l.objectname ORDER BY l.rootid");
    // The inner join drops a list without fields, so this count also shows that both have some.
    ASSERT_EQ(lists.rows.size(), 2u);
    for (std::size_t row = 0; row < 2; ++row) {
        EXPECT_EQ(lists.text(row, "objectname"), "фп_компоненты");
        EXPECT_EQ(lists.text(row, "fields"), "3");
    }
}

} // namespace
