#include "env/databasekind.h"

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

struct KindCase
{
    const char *name;
    QString text;
    TDatabaseKind kind;
    bool msdasql;
    bool sqlOledb;
};

class DatabaseKindOfText : public DatabaseKindTest, public testing::WithParamInterface<KindCase>
{ };

TEST_P(DatabaseKindOfText, KindFromTheProtocolAndFlagsFromTheProvider)
{
    const KindCase &c = GetParam();
    EXPECT_EQ(SetDatabaseKind(c.text), c.kind == TDatabaseKind::Oracle);
    EXPECT_EQ(DatabaseKind().Kind, c.kind);
    EXPECT_EQ(IsOracle(), c.kind == TDatabaseKind::Oracle);
    EXPECT_EQ(DatabaseKind().Msdasql, c.msdasql);
    EXPECT_EQ(DatabaseKind().SqlOledb, c.sqlOledb);
}

INSTANTIATE_TEST_SUITE_P(Texts, DatabaseKindOfText,
    testing::Values(KindCase {"PostgreSQLProtocol", u"Protocol=postgresql-8;HostName=127.0.0.1"_s,
                        TDatabaseKind::PostgreSQL, false, false},
        KindCase {"NoProtocolIsTheDefaultPostgreSQL", u"HostName=db;Database=kiv;User=ivanov"_s,
            TDatabaseKind::PostgreSQL, false, false},
        KindCase {"EmptyProtocolIsTheDefault", u"Protocol=;User=sa"_s, TDatabaseKind::PostgreSQL,
            false, false},
        KindCase {"MssqlProtocol", u"Protocol=mssql"_s, TDatabaseKind::Other, false, false},
        KindCase {"ProtocolKeyAndValueInOtherCase", u"hostname=x;PROTOCOL=MsSql-2008"_s,
            TDatabaseKind::Other, false, false},
        KindCase {"OracleProtocol", u"Protocol=oracle-9i;User=scott"_s, TDatabaseKind::Oracle,
            false, false},
        KindCase {"QuotedProtocol", u"Protocol=\"oracle\";User=scott"_s, TDatabaseKind::Oracle,
            false, false},
        KindCase {"FirstProtocolWins", u"Protocol=mssql;Protocol=oracle"_s, TDatabaseKind::Other,
            false, false},
        KindCase {"UserNamedOracle", u"Protocol=postgresql-8;User=oracle"_s,
            TDatabaseKind::PostgreSQL, false, false},
        KindCase {"DatabaseNamedPostgresOnSqlServer",
            u"Protocol=mssql;Database=postgres_copy;User ID=sa"_s, TDatabaseKind::Other, false,
            false},
        KindCase {"PasswordHidingAProtocol",
            u"User=a;Password=\"x;Protocol=oracle\";Protocol=mssql"_s, TDatabaseKind::Other, false,
            false},
        KindCase {"OracleProviderWithoutProtocol", u"Provider=OraOLEDB.Oracle.1;Data Source=x"_s,
            TDatabaseKind::PostgreSQL, false, false},
        KindCase {"SqlOledbProvider", u"Provider=SQLOLEDB.1;Protocol=mssql;User ID=sa"_s,
            TDatabaseKind::Other, false, true},
        KindCase {"MsdasqlProviderInOtherCase", u"provider=msdasql;DSN=kiv;Protocol=mssql"_s,
            TDatabaseKind::Other, true, false},
        KindCase {"ProviderWordsElsewhereSetNoFlag", u"Protocol=mssql;User=MSDASQL;DSN=SQLOLEDB"_s,
            TDatabaseKind::Other, false, false}),
    [](const testing::TestParamInfo<KindCase> &row) { return std::string(row.param.name); });

TEST_F(DatabaseKindTest, EmptyTextChangesNothing)
{
    EXPECT_FALSE(SetDatabaseKind(QString()));
    EXPECT_EQ(DatabaseKind().Kind, TDatabaseKind::Unknown);

    SetDatabaseKind(u"Provider=MSDASQL;Protocol=Oracle"_s);
    EXPECT_TRUE(SetDatabaseKind(QString()));
    EXPECT_EQ(DatabaseKind().Kind, TDatabaseKind::Oracle);
    EXPECT_TRUE(DatabaseKind().Msdasql);
}

// A later text sets the flags again from its own provider.
TEST_F(DatabaseKindTest, ALaterTextReplacesKindAndFlags)
{
    SetDatabaseKind(u"Provider=MSDASQL;Protocol=oracle"_s);
    EXPECT_FALSE(SetDatabaseKind(u"Protocol=mssql"_s));
    EXPECT_EQ(DatabaseKind().Kind, TDatabaseKind::Other);
    EXPECT_FALSE(DatabaseKind().Msdasql);
}

} // namespace
} // namespace kiv
