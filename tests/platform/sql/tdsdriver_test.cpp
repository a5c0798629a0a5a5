#include "platform/sql/esqlerror.h"
#include "platform/sql/sqldriver.h"
#include "platform/sql/tdsmessagerouter.h"
#include "sqltesting.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

SqlServerMessage serverMessage(int number, int severity, const QString &text)
{
    SqlServerMessage m;
    m.number = number;
    m.severity = severity;
    m.text = text;
    return m;
}

TEST(TdsMessageRouter, messagesReachTheInboxOfTheirProcess)
{
    TdsMessageRouter &router = TdsMessageRouter::instance();
    int first = 0;
    int second = 0;
    TdsMessageRouter::Inbox firstInbox;
    TdsMessageRouter::Inbox secondInbox;
    TdsMessageRouter::Inbox connecting;
    router.attach(&first, &firstInbox);
    router.attach(&second, &secondInbox);
    router.route(&first, serverMessage(5701, 10, u"Changed database context to 'kiv'."_s));
    router.route(&second, serverMessage(1222, 16, u"Lock request time out period exceeded."_s));
    router.route(&first, serverMessage(2627, 14, u"Violation of PRIMARY KEY constraint"_s));
    router.setConnectInbox(&connecting);
    router.route(nullptr, serverMessage(18456, 14, u"Login failed for user 'kiv'."_s));
    router.route(&connecting, serverMessage(20009, 9, u"Unable to connect"_s));
    router.setConnectInbox(nullptr);
    router.detach(&first);
    router.route(&first, serverMessage(1, 16, u"after detach"_s));
    router.detach(&second);

    ASSERT_EQ(firstInbox.size(), 2u);
    EXPECT_EQ(firstInbox[0].number, 5701);
    EXPECT_FALSE(firstInbox[0].isError());
    EXPECT_EQ(firstInbox[1].number, 2627);
    EXPECT_TRUE(firstInbox[1].isError());
    ASSERT_EQ(secondInbox.size(), 1u);
    EXPECT_EQ(secondInbox[0].text, u"Lock request time out period exceeded."_s);
    ASSERT_EQ(connecting.size(), 2u);
    EXPECT_EQ(connecting[0].number, 18456);
    EXPECT_EQ(connecting[1].number, 20009);
}

TEST(TdsMessageRouter, clientLibraryMessagesAreErrorsServerOnesAboveSeverityTen)
{
    SqlServerMessage m = serverMessage(5701, 10, u"info"_s);
    EXPECT_FALSE(m.isError());
    m.severity = 11;
    EXPECT_TRUE(m.isError());
    m.severity = 1;
    m.source = SqlServerMessage::Source::Client;
    EXPECT_TRUE(m.isError());
}

TEST(TdsDriver, aRefusedConnectRaisesTheClientLibraryTextWithoutThePassword)
{
    const std::unique_ptr<SqlDriver> driver = createSqlDriver(u"mssql"_s);
    ASSERT_EQ(driver->dialect(), SqlDialect::SqlServer);
    SqlConnectParams params;
    params.hostName = u"127.0.0.1"_s;
    params.port = 1; // nothing listens there
    params.user = u"kiv"_s;
    params.password = u"Pw-4711-секрет"_s;
    params.libraryLocation = u"/opt/evil/libsybdb.so"_s;
    const LogCapture log;
    try {
        driver->connect(params);
        FAIL() << "connected to a closed port";
    } catch (const ESqlError &e) {
        EXPECT_FALSE(e.message().contains(params.password));
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(params.password));
        EXPECT_EQ(e.message().section(u'\n', 0, 0),
            u"Unable to connect: Adaptive Server is unavailable or does not exist (127.0.0.1) "
            "(Connection refused)"_s);
        ASSERT_FALSE(e.messages().empty());
        EXPECT_EQ(e.messages().front().source, SqlServerMessage::Source::Client);
        EXPECT_EQ(e.nativeNumber(), e.messages().front().number);
    }
    EXPECT_FALSE(driver->isConnected());
    EXPECT_FALSE(log.lines().isEmpty());
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(params.password)) << line.toStdString();
    EXPECT_EQ(log.lines().filter(u"/opt/evil/libsybdb.so"_s).size(), 1);
}

} // namespace
} // namespace kiv
