// A SQL Server read the server keeps waiting is broken from the wait window as a PostgreSQL one
// is: by Esc, by its button or by closing it; a read the server answers closes the window by
// itself. The session stays and reads on. Nothing here waits on the clock: the test server holds
// the read until it is released or cancelled, and the user acts once it holds.
#include "foundation/forms/sqlwaitwindow.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/tstrings.h"
#include "platform/core/exceptions.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"
#include "platform/sql/sqlmessages.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "support/tdsfakeserver.h"
#include "support/waitwatcherscope.h"
#include "support/watchdog.h"
#include "waitwindowuser.h"

#include <QWidget>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

TEST(SqlServerWaitWindow, aHeldReadIsBrokenFromTheWindowAndTheSessionReadsOn)
{
    const kivtest::Watchdog watchdog;
    TdsFakeServer server;
    ASSERT_GT(server.port(), 0);
    server.holdOn(u"42 FROM"_s);
    const OwnedPtr<TComponent> home(TComponent::Create(nullptr));
    TZConnection *connection = TZConnection::Create(home.get());
    connection->SetProtocol(u"mssql"_s);
    connection->SetHostName(u"127.0.0.1"_s);
    connection->SetPort(server.port());
    connection->SetUser(u"kiv"_s);
    connection->SetPassword(u"Pw-not-a-secret"_s);
    connection->Connect();
    TZQuery *query = TZQuery::Create(home.get());
    query->SetName(u"Q"_s);
    query->SetConnection(connection);

    struct Case
    {
        const char *name;
        std::function<void(QWidget *)> act;
        bool broken;
    };
    std::vector<Case> cases;
    for (const kivtest::WaitWindowBreak &b : kivtest::waitWindowBreaks())
        cases.push_back({b.name, b.act, true});
    cases.push_back({"the server answers", [&](QWidget *) { server.release(); }, false});
    SqlWaitWindow window;
    window.setDelayMs(0);
    int cancels = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kivtest::WaitWindowUser user(
            window, [&] { return server.holding(); }, c.act);
        const kivtest::WaitWatcherScope scope(&user);
        query->SQL()->SetText(u"SELECT 42 FROM t WITH (UPDLOCK)"_s);
        QString message;
        try {
            query->Open();
        } catch (const EAbort &) {
            ADD_FAILURE() << "the break ended the read without a word";
        } catch (const Exception &e) {
            message = e.message();
        }
        EXPECT_TRUE(user.shown);
        EXPECT_EQ(user.title, u"Ожидание ответа сервера"_s);
        EXPECT_EQ(window.window(), nullptr) << "the window outlived the read";
        EXPECT_EQ(user.ended, 1);
        if (c.broken) {
            ++cancels;
            EXPECT_TRUE(message.contains(QString::fromUtf16(sqlmsg::kBroken)))
                << qPrintable(message);
            EXPECT_FALSE(query->Active());
        } else {
            EXPECT_EQ(message, QString());
            ASSERT_TRUE(query->Active());
            EXPECT_EQ(query->Fields()->Fields(0)->AsString(), u"42"_s);
        }
        EXPECT_EQ(server.cancels(), cancels) << "the server was not told to stop";
        query->Close();
    }

    // The same session reads on.
    query->SQL()->SetText(u"SELECT 7"_s);
    query->Open();
    EXPECT_EQ(query->Fields()->Fields(0)->AsString(), u"7"_s);
    EXPECT_EQ(server.sessions().size(), 1u);
}

} // namespace
} // namespace kiv
