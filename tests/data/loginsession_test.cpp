#include "data/connections/tkivaliasestable.h"
#include "env/databasekind.h"
#include "platform/classes/tstrings.h"
#include "platform/sql/sqldriver.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "support/tdsfakeserver.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The login's session on a connection whose server ends it while idle: the session the next
// action opens gets the login's settings again (on SQL Server the date order that text dates are
// read in, and the warnings), then the user check, before the action's own statement. The check
// is a procedure, which may leave a transaction open: the server is asked after it.
TEST(LoginSession, aReconnectsSessionGetsTheLoginsSettingsThenTheCheck)
{
    const QString setUp = u"SET LOCK_TIMEOUT 15000"_s;
    const QString check = u"EXEC check_user"_s;
    const QString count = u"SELECT @@TRANCOUNT"_s;
    struct Case
    {
        const char *name;
        QString connectionText; // of the login, which chooses the server kind
        QStringList replayed;
    };
    const Case cases[] {
        {"sqlServer", u"Protocol=mssql"_s,
            {u"set dateformat ymd; set ansi_warnings off"_s, check, count}},
        {"sqlServerOverSqlOledb", u"Protocol=mssql;Provider=SQLOLEDB"_s,
            {u"set nocount on; set dateformat ymd; set ansi_warnings off"_s, check, count}},
        {"anotherServerHasNoneOfThem", u"Protocol=postgresql-8"_s, {check, count}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetDatabaseKind(c.connectionText);
        TdsFakeServer server;
        ASSERT_GT(server.port(), 0);
        OwnedPtr<TZConnection> conn {TZConnection::Create(nullptr)};
        conn->SetProtocol(u"mssql"_s);
        conn->SetHostName(u"127.0.0.1"_s);
        conn->SetPort(server.port());
        conn->SetUser(u"kiv"_s);
        conn->SetPassword(u"Pw-not-a-secret"_s);
        conn->Connect();
        const auto exec = [&](const QString &sql) {
            OwnedPtr<TZQuery> q {TZQuery::Create(nullptr)};
            q->SetConnection(conn.get());
            q->SQL()->SetText(sql);
            q->ExecSQL();
        };
        KeepLoginSession(conn.get(), [&] { exec(check); });
        exec(u"UPDATE t SET a = 1"_s);
        server.endSession();
        ASSERT_TRUE(conn->driver()->awaitServerInput(60000));
        exec(u"UPDATE t SET a = 2"_s);
        const QStringList again
            = QStringList {setUp} + c.replayed + QStringList {u"UPDATE t SET a = 2"_s};
        EXPECT_EQ(server.sessions(),
            (std::vector<QStringList> {{setUp, u"UPDATE t SET a = 1"_s}, again}));
        conn->Disconnect();
    }
    ResetDatabaseKind();
}

} // namespace
} // namespace kiv
