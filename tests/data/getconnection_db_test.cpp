/*
 * Tests GetConnection and the key counters against a running PostgreSQL server. Each test builds a
 * connection text, gets a connected connection from the cache and then reads through it, its
 * counter or the error it raised. The cache, the completed texts and the database kind outlive a
 * single test, so the fixture resets them afterwards. A new connection also becomes the owner of
 * the default counter, which makes the order of the GetConnection calls matter.
 */
#include "data/connections/completeconnectiontext.h"
#include "data/connections/getconnection.h"
#include "data/datasets/tkivzeoscounter.h"
#include "env/connectiontext.h"
#include "env/databasekind.h"
#include "platform/classes/tstrings.h"
#include "platform/core/exceptions.h"
#include "platform/db/tfield.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "support/datafixture.h"
#include "support/demodatabase.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

QString demoText()
{
    return QString::fromStdString(kivtest::demoConnectionText());
}

// GetConnection against the private server's demo database.
class DbGetConnection : public datatest::DataLayerTest
{
protected:
    ~DbGetConnection() override
    {
        ClearConnectionCache();
        ClearCompletedConnectionTexts();
        ResetDatabaseKind();
    }

    // Returns the first column of the first row as an integer, so the statement must yield a row.
    // It also serves for a select run for its side effect, as with setval below. The query has no
    // owner and is freed on return.
    int scalar(TZConnection *conn, const QString &sql)
    {
        OwnedPtr<TZQuery> query(TZQuery::Create(nullptr));
        query->SetConnection(conn);
        query->SQL()->SetText(sql);
        query->Open();
        return query->Fields(0)->AsInteger();
    }
};

TEST_F(DbGetConnection, TextsDifferingInCaseShareOneConnectedConnectionOfKindThree)
{
    const QString text = demoText();
    ASSERT_FALSE(text.isEmpty());
    TZConnection *conn = GetConnection(text);
    // Set by the connect itself, before any statement ran.
    EXPECT_EQ(DatabaseKind().Kind, TDatabaseKind::PostgreSQL);
    EXPECT_TRUE(conn->Connected());
    // Upper-cases the text and then puts two names back in lower case. The result still differs
    // from the first text in case and must find the same connection.
    EXPECT_EQ(GetConnection(text.toUpper()
                                .replace(u"KIVB_DEMO"_s, u"kivb_demo"_s)
                                .replace(u"KIV_DEMO"_s, u"kiv_demo"_s)),
        conn);
    EXPECT_EQ(scalar(conn, u"select count(*) from aliases"_s), 3);
}

TEST_F(DbGetConnection, DataSourceWinsOverAnUnreachableHostName)
{
    const QString text = demoText();
    const QString host = ConnectionTextValue(text, u"HostName"_s);
    // The name host.invalid can't resolve, as .invalid is reserved for that, so being connected at
    // all shows that Data Source was used.
    TZConnection *conn = GetConnection(text + u";HostName=host.invalid;Data Source="_s + host);
    EXPECT_TRUE(conn->Connected());
    EXPECT_EQ(conn->HostName(), host);
}

TEST_F(DbGetConnection, CounterOfTheConnectionHandsOutServerKeys)
{
    TZConnection *conn = GetConnection(demoText());
    TKIVCounter *counter = DefaultCounter();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->Owner(), conn);
    // Asking for the first key instead of assuming it keeps the test independent of how many keys
    // the demo data has used.
    const int first = counter->NextValue(1);
    EXPECT_EQ(counter->NextValue(1), first + 1);
    EXPECT_THROW(counter->NextValue(999), Exception);
}

TEST_F(DbGetConnection, RefusedLoginRaisesTheDriversMessageWithoutThePassword)
{
    const char *login = std::getenv("KIV_TEST_PG_LOGIN");
    ASSERT_TRUE(login && *login) << "KIV_TEST_PG_LOGIN is not set (scripts/pg.sh env)";
    QString host, port, database;
    // Only host, port and database are taken from the login text; mid(5) skips "host=" or "port="
    // and mid(7) skips "dbname=". User and password are replaced below.
    for (const QString &pair : QString::fromUtf8(login).split(u' ', Qt::SkipEmptyParts)) {
        if (pair.startsWith(u"host="_s))
            host = pair.mid(5);
        else if (pair.startsWith(u"port="_s))
            port = pair.mid(5);
        else if (pair.startsWith(u"dbname="_s))
            database = pair.mid(7);
    }
    // The semicolon and the quote force the password to be quoted in the text. The check further
    // down looks for the part before the semicolon, so a password cut off there would be noticed
    // too.
    const QString wrong = u"Wr0ng;pass\"word"_s;
    const QString text = CompletedConnectionText(
        u"HostName=%1;Port=%2;Database=%3"_s.arg(host, port, database), u"kiv_login"_s, wrong);
    const QString message = datatest::messageOf([&text] { GetConnection(text); });
    EXPECT_TRUE(message.contains(u"kiv_login"_s)) << message.toStdString();
    EXPECT_FALSE(message.contains(u"Wr0ng"_s)) << message.toStdString();
    // A connection whose login was refused must not stay in the cache, or later callers would
    // receive it.
    EXPECT_EQ(CachedConnection(text), nullptr);
}

// Regression: a new connection replaced the one default counter, so keys of one database came
// from the other's counter. Each data set now takes the counter of its own connection.
TEST_F(DbGetConnection, EachDataSetTakesKeysFromItsOwnDatabase)
{
    kivtest::DemoDatabase one;
    kivtest::DemoDatabase two;
    ASSERT_TRUE(one.isReady() && two.isReady());
    TZConnection *connOne = GetConnection(QString::fromStdString(one.connectionText()));
    TZConnection *connTwo = GetConnection(QString::fromStdString(two.connectionText()));
    ASSERT_NE(connOne, connTwo);
    // Moves the second database's sequence far from the first one's: its next key is 5001, while
    // the first stays below 5000, so a key shows which database it came from.
    scalar(connTwo, u"select setval(sequence, 5000) from counters where id = 1"_s);

    datatest::TProbeDataSet *onOne = makeDataSet(u"one"_s);
    onOne->connection = connOne;
    datatest::TProbeDataSet *onTwo = makeDataSet(u"two"_s);
    onTwo->connection = connTwo;
    EXPECT_LT(CounterOfDataSet(onOne)->NextValue(1), 5000);
    EXPECT_EQ(CounterOfDataSet(onTwo)->NextValue(1), 5001);
    // The newest connection's counter serves only data sets without a connection of their own.
    EXPECT_EQ(DefaultCounter()->Owner(), connTwo);

    // The fixture clears the cache only after the test body has ended, when one and two are
    // already destroyed, so the connections to them have to go here.
    ClearConnectionCache();
}

} // namespace
} // namespace kiv
