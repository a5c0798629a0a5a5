/*
 * Feeds connection texts to SetDatabaseKind and reads the outcome back through DatabaseKind() and
 * IsOracle(). The detected kind outlives the call that set it, so the fixture resets it before and
 * after each test; otherwise one test would start with the kind of another.
 */
#include "script/databasekind.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

class DatabaseKindTest : public testing::Test
{
protected:
    void SetUp() override { ResetDatabaseKind(); }
    void TearDown() override { ResetDatabaseKind(); }
};

TEST_F(DatabaseKindTest, KindAndProvidersFollowTheConnectionText)
{
    struct Case
    {
        const char *name;
        QString text;
        TDatabaseKind kind;
        bool msdasql;
        bool sqlOledb;
    };
    const Case cases[] = {
        {"PostgreSQL protocol", u"Protocol=postgresql-8;HostName=127.0.0.1"_s,
            TDatabaseKind::PostgreSQL, false, false},
        {"Oracle provider", u"Provider=OraOLEDB.Oracle.1;Data Source=x"_s, TDatabaseKind::Oracle,
            false, false},
        {"Oracle wins over PostgreSQL", u"Protocol=postgres;Driver=oracle"_s, TDatabaseKind::Oracle,
            false, false},
        {"SQL Server through SQLOLEDB", u"Provider=SQLOLEDB.1;User ID=sa"_s, TDatabaseKind::Other,
            false, true},
        {"ODBC bridge", u"Provider=msdasql;DSN=kiv"_s, TDatabaseKind::Other, true, false},
        {"mssql protocol", u"Protocol=mssql"_s, TDatabaseKind::Other, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The return value says whether the kind is Oracle, not whether the text was recognised:
        // the PostgreSQL row expects false.
        EXPECT_EQ(SetDatabaseKind(c.text), c.kind == TDatabaseKind::Oracle);
        EXPECT_EQ(DatabaseKind().Kind, c.kind);
        EXPECT_EQ(IsOracle(), c.kind == TDatabaseKind::Oracle);
        EXPECT_EQ(DatabaseKind().Msdasql, c.msdasql);
        EXPECT_EQ(DatabaseKind().SqlOledb, c.sqlOledb);
    }
}

TEST_F(DatabaseKindTest, EmptyTextChangesNothing)
{
    EXPECT_FALSE(SetDatabaseKind(QString()));
    EXPECT_EQ(DatabaseKind().Kind, TDatabaseKind::Unknown);

    // Sets a kind and a provider flag together, so the empty text that follows would be caught
    // clearing either one.
    SetDatabaseKind(u"Provider=MSDASQL;Driver=Oracle"_s);
    // True here because the kind kept from the previous text is still Oracle.
    EXPECT_TRUE(SetDatabaseKind(QString()));
    EXPECT_EQ(DatabaseKind().Kind, TDatabaseKind::Oracle);
    EXPECT_TRUE(DatabaseKind().Msdasql);
}

} // namespace
} // namespace kiv
