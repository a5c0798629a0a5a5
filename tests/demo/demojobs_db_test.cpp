#include "demotesting.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using demotest::DemoCopyTest;
using demotest::DemoTest;
using kivtest::PgResult;

std::vector<std::string> columnOf(const PgResult &rows, const std::string &name)
{
    std::vector<std::string> values;
    for (std::size_t row = 0; row < rows.rows.size(); ++row)
        values.push_back(rows.text(row, name));
    return values;
}

// The report scenario's lists as the program calls them, the arguments it does not fill untyped
// NULLs: report objects by the folder (all without one), reports by their object.
TEST(DbDemoReportLists, reportObjectsByFolderAndReportsByObject)
{
    kivtest::PgSession db {kivtest::demoPgConnectionText()};
    struct Case
    {
        std::string call;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"отчет_к(NULL, NULL, 2)", {"Контрагенты"}},
        {"отчет_к(NULL, 5, 3)", {"Документы"}},
        {"отчет_к(NULL, NULL, NULL)", {"Контрагенты", "Документы"}},
        {"отчет_к(NULL, NULL, 6)", {}},
        {"фп_отчеты(NULL, 1, NULL, NULL, NULL)", {"Список контрагентов", "Документы контрагента"}},
        {"фп_отчеты(NULL, 2, NULL, NULL, NULL)", {"Реестр документов"}},
        {"фп_отчеты(NULL, NULL, NULL, NULL, NULL)", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(columnOf(db.query("SELECT * FROM " + c.call), "name"), c.names) << c.call;
    const PgResult texts = db.query("SELECT keytext FROM фп_отчеты(NULL, 1, NULL, NULL, NULL)");
    ASSERT_EQ(texts.rows.size(), 2u);
    EXPECT_NE(texts.text(0, "keytext").find("-REPFORMAT HTML"), std::string::npos);
    EXPECT_NE(texts.text(0, "keytext").find("-REPBUILD"), std::string::npos);
}

// A job's text through the list the job frame reads and its three statements: adding and
// changing set the object's text, removing empties it, a missing job is refused.
using DbDemoJobText = DemoCopyTest;

TEST_F(DbDemoJobText, theStatementsSetAndEmptyTheJobsTextAndRefuseAMissingJob)
{
    const auto text = [this](const std::string &job) {
        return columnOf(db().query("SELECT * FROM поле_текст(" + job + ", 1)"), "text");
    };
    EXPECT_EQ(text("2"), std::vector<std::string> {""});
    EXPECT_EQ(text("99"), std::vector<std::string> {});
    EXPECT_EQ(columnOf(db().query("SELECT * FROM поле_текст(NULL, NULL)"), "id"),
        std::vector<std::string> {});
    ASSERT_EQ(text("1").size(), 1u);
    EXPECT_EQ(text("1")[0].rfind("// ", 0), 0u);

    db().query("SELECT * FROM поле_текст_изм(2, 1, '-LET A 1')");
    EXPECT_EQ(text("2"), std::vector<std::string> {"-LET A 1"});
    db().query("SELECT * FROM поле_текст_вст(2, 1, '-LET A 2')");
    EXPECT_EQ(text("2"), std::vector<std::string> {"-LET A 2"});
    db().query("SELECT * FROM поле_текст_уд(2, 1)");
    EXPECT_EQ(text("2"), std::vector<std::string> {""});
    EXPECT_FALSE(db().exec("SELECT * FROM поле_текст_изм(99, 1, 'x')").ok);
    EXPECT_FALSE(db().exec("SELECT * FROM поле_текст_изм(2, 7, 'x')").ok);
}

} // namespace
