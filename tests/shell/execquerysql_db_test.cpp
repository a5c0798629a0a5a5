#include "data/connections/getconnection.h"
#include "data/connections/tconndesclist.h"
#include "data/connections/tkivaliaslist.h"
#include "data/connections/tzconnectioncontrol.h"
#include "data/datasets/kivdshelpers.h"
#include "env/databasekind.h"
#include "platform/sql/tzabstractrodataset.h"
#include "platform/sql/tzconnection.h"
#include "shell/setup/tdatasetfactory.h"
#include "shelltesting.h"
#include "support/demodatabase.h"
#include "support/pgsession.h"

#include <gtest/gtest.h>

namespace kiv::execquerysql_db_test {
using namespace Qt::StringLiterals;

// Statements through the program's own data-set factory, after a login has bound its connection
// to the aliases: the factory's queries get no connection of their own, as in the program.
class DbExecThroughAQuery : public shelltest::ShellTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo.isReady());
        const QString text = QString::fromStdString(demo.connectionText());
        SetDatabaseKind(text);
        InstallDataSetFactory();
        aliases.reset(AliasListOf(nullptr));
        login = GetConnection(text);
        BindConnectionFirst(login, ConnDescList()->ForceConn(QString()));
    }
    ~DbExecThroughAQuery() override
    {
        owner.reset();
        aliases.reset();
        // The connections go before the private database does.
        ClearConnectionCache();
        ResetDatabaseKind();
    }

    // The first value of the first row, read by another session.
    std::string seenByOthers(const std::string &sql)
    {
        kivtest::PgSession other(demo.pgConnectionText());
        const kivtest::PgResult result = other.query(sql);
        return result.rows.empty() ? "(none)" : result.text(0, result.columns.at(0));
    }

    kivtest::DemoDatabase demo;
    OwnedPtr<TKIVAliasList> aliases;
    TZConnection *login = nullptr;
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
};

// A query on the list "KIV" that was never opened had no connection yet: every text, "COMMIT"
// included, raised "Не задано соединение с базой данных (Connection)".
TEST_F(DbExecThroughAQuery, ANeverOpenedQueryRunsOnTheLoginsConnection)
{
    const struct
    {
        const char *name;
        QString text;
        // What another session then reads; nothing to read for a bare COMMIT.
        std::string check;
        std::string expected;
    } rows[] = {
        {"the shell's commit", u"COMMIT"_s, {}, {}},
        {"a change", u"update counterparties set town = 'Тверь' where id = 1"_s,
            "select town from counterparties where id = 1", "Тверь"},
        {"a procedure's EXEC text", u"EXEC sf_counter 2"_s,
            "select is_called::text from counter_units", "true"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TDataSet *query = NewQueryDataSet(owner.get());
        ASSERT_NE(query, nullptr);
        SetDataSetListID(query, u"KIV"_s);
        SetQuerySQL(query, row.text);
        ASSERT_NO_THROW(ExecQuerySQL(query));
        EXPECT_EQ(static_cast<TZAbstractRODataset *>(query)->Connection(), login);
        EXPECT_FALSE(query->Active());
        if (!row.check.empty()) {
            EXPECT_EQ(seenByOthers(row.check), row.expected);
        }
    }
}

} // namespace kiv::execquerysql_db_test
