// The program's connection ended by the server while the user works: the next action connects
// again with the user's session as the login made it, and the lookup-refresh timer leaves the
// connect to the user.
#include "data/connections/completeconnectiontext.h"
#include "data/connections/getconnection.h"
#include "data/datasets/kivdshelpers.h"
#include "data/descriptors/tlinklist.h"
#include "data/descriptors/tlistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "demologinrun.h"
#include "platform/classes/tstrings.h"
#include "platform/core/exceptions.h"
#include "platform/db/tfield.h"
#include "platform/forms/controls/tcustomradiogroup.h"
#include "platform/forms/kernel/ttimer.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "shell/dialogs/kivopf.h"
#include "support/silentserver.h"

#include <functional>
#include <gtest/gtest.h>

namespace kiv::reconnect_shell_db_test {
using namespace Qt::StringLiterals;

class DbReconnectRun : public shelltest::DemoLoginRun
{
protected:
    // The connection the login made.
    TZConnection *programConnection() const
    {
        return CachedConnection(
            CompleteConnectionText(QString::fromStdString(demo.connectionText())));
    }
    static QString value(TZConnection *conn, const QString &sql)
    {
        OwnedPtr<TZQuery> q {TZQuery::Create(nullptr)};
        q->SetConnection(conn);
        q->SQL()->SetText(sql);
        q->Open();
        return q->Fields(0)->AsString();
    }
    // Ends the backend from the watching session; its end has reached the program after.
    void terminate(TZConnection *conn)
    {
        const std::string pid = value(conn, u"select pg_backend_pid()"_s).toStdString();
        ASSERT_EQ(
            watcher.query("select pg_terminate_backend(" + pid + ", 60000) as v").text(0, "v"),
            "t");
        ASSERT_TRUE(conn->driver()->awaitServerInput(60000));
    }
    std::string seen(const std::string &sql)
    {
        const kivtest::PgResult rows = watcher.query(sql);
        return rows.rows.empty() ? "(none)" : rows.text(0, "v");
    }
};

// The user types into a counterparty, the backend ends, the user posts: the row goes to the new
// connection, whose session is the user's again, so the user's rights still act on the server
// (Петрова may not change counterparties; a session nobody named would be restricted by nothing).
TEST_F(DbReconnectRun, aPostAfterTheLossGoesToANewConnectionWithTheUsersSession)
{
    struct Case
    {
        const char *login;
        const char *userId;
        const char *town; // typed into counterparty 6
        bool saved;
    };
    for (const Case c : {Case {"operator/demo123", "1", "Весьегонск", true},
             Case {"Петрова/весна2024", "2", "Кашин", false}}) {
        SCOPED_TRACE(c.login);
        login = c.login;
        presenter.requests.clear();
        struct Seen
        {
            QString userBefore;
            QString userAfter;
            bool newBackend = false;
            bool posted = false;
            QString refusal;
            bool stillEditing = false;
        } s;
        runLoggedIn([&](TBrowForm *) {
            TZConnection *conn = programConnection();
            ASSERT_NE(conn, nullptr);
            OwnedPtr<TComponent> holder {TComponent::Create(nullptr)};
            TDataSet *parties = openList(holder.get(), u"Parties"_s, u"контрагенты"_s);
            s.userBefore = value(conn, u"select доступ_пользователь_сеанса()"_s);
            const QString pidBefore = value(conn, u"select pg_backend_pid()"_s);
            ASSERT_TRUE(parties->Locate(u"ID"_s, 6, {}));
            parties->Edit();
            parties->FieldByName(u"TOWN"_s)->SetAsString(QString::fromUtf8(c.town));
            terminate(conn);
            try {
                parties->Post();
                s.posted = true;
            } catch (const Exception &e) {
                s.refusal = e.message();
                s.stillEditing = parties->State() == dsEdit;
                parties->Cancel();
            }
            s.newBackend = value(conn, u"select pg_backend_pid()"_s) != pidBefore;
            s.userAfter = value(conn, u"select доступ_пользователь_сеанса()"_s);
            holder.reset();
        });
        EXPECT_EQ(s.userBefore, QString::fromLatin1(c.userId));
        EXPECT_EQ(s.userAfter, s.userBefore);
        EXPECT_TRUE(s.newBackend);
        EXPECT_EQ(s.posted, c.saved) << s.refusal.toStdString();
        EXPECT_EQ(seen("select town as v from counterparties where id = 6") == c.town, c.saved);
        if (!c.saved) {
            EXPECT_TRUE(s.refusal.contains(u"Недостаточно прав для изменения"_s))
                << s.refusal.toStdString();
            EXPECT_TRUE(s.stillEditing) << "the typing is kept";
        }
    }
}

// The lookup-refresh timer while its statements fail: a server that refuses them is shown at
// every tick as before. A lost connection is left to the user's next action: no tick connects, so
// a server that takes the connection and never answers holds the window at no tick (it would for
// the connect time at each), and nothing is shown. Once the user's action has connected, the
// ticks read the lookup again.
TEST_F(DbReconnectRun, theLookupTimerNeverConnectsWhileTheConnectionIsLost)
{
    struct Case
    {
        const char *name;
        std::function<void(TZConnection *)> cause;
        std::function<void(TZConnection *)> cure;
        int shown; // of three ticks
    };
    kivtest::SilentServer silent;
    QString host;
    int port = 0;
    const std::vector<Case> cases = {
        {"the server refuses the statement",
            [&](TZConnection *) {
                watcher.query("alter table counterparties rename to counterparties_gone");
            },
            [&](TZConnection *) {
                watcher.query("alter table counterparties_gone rename to counterparties");
            },
            3},
        {"the connection is lost and the server never answers a connect",
            [&](TZConnection *conn) {
                terminate(conn);
                host = conn->HostName();
                port = conn->Port();
                conn->SetHostName(u"127.0.0.1"_s);
                conn->SetPort(silent.port());
            },
            [&](TZConnection *conn) {
                conn->SetHostName(host);
                conn->SetPort(port);
                // The user's next action connects.
                value(conn, u"select 1"_s);
            },
            0},
    };
    struct Round
    {
        int shown = 0;
        QStringList texts;
        int connects = 0; // that reached the silent server
        bool refreshedAfterCure = false;
    };
    std::vector<Round> rounds;
    runLoggedIn([&](TBrowForm *form) {
        TZConnection *conn = programConnection();
        ASSERT_NE(conn, nullptr);
        // Were a tick to connect, it would end after this, not the usual 15 seconds.
        conn->setConnectTimeout(2);
        OwnedPtr<TComponent> holder {TComponent::Create(nullptr)};
        openList(holder.get(), u"Docs"_s, u"документы"_s);
        TListDesc *list = DescLists()->FindList(u"контрагенты"_s);
        ASSERT_TRUE(list && list->Links()->HasLookupDataSet());
        TDataSet *lookup = list->Links()->GetLookupDataSet();
        ASSERT_TRUE(lookup->Active());
        ASSERT_TRUE(
            setOptions(form, [](TOpForm *options) { options->RefreshLookupsRG->SetItemIndex(1); }));
        TTimer *timer = OpForm()->RefreshLookupsTimer;
        ASSERT_TRUE(timer->Enabled());
        for (const Case &c : cases) {
            for (int again = 0; again < 2; ++again) {
                Round round;
                c.cause(conn);
                for (int i = 0; i < 3; ++i) {
                    try {
                        tick(timer);
                    } catch (const Exception &e) {
                        ++round.shown;
                        round.texts << e.message();
                    }
                }
                round.connects = silent.takeArrived();
                try {
                    c.cure(conn);
                    watcher.query("insert into counterparties (id, name) values (0, 'После')");
                    tick(timer);
                    round.refreshedAfterCure
                        = lookup->Lookup(u"ID"_s, 0, u"NAME"_s).toString() == u"После"_s;
                } catch (const Exception &e) {
                    round.texts << e.message();
                }
                watcher.query("delete from counterparties where id = 0");
                rounds.push_back(round);
            }
        }
        holder.reset();
    });
    ASSERT_EQ(rounds.size(), cases.size() * 2);
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        const Case &c = cases[i / 2];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rounds[i].shown, c.shown) << qPrintable(rounds[i].texts.join(u'\n'));
        EXPECT_EQ(rounds[i].connects, 0);
        EXPECT_TRUE(rounds[i].refreshedAfterCure) << qPrintable(rounds[i].texts.join(u'\n'));
    }
}

// The tree-refresh timer as the lookup timer: while the connection is lost no tick connects (the
// tree would be read through a connect to a server that never answers), and once the user's
// action has connected a tick reads the tree again.
TEST_F(DbReconnectRun, theTreeTimerNeverConnectsWhileTheConnectionIsLost)
{
    kivtest::SilentServer silent;
    QStringList shown;
    int connects = -1;
    bool readAfter = false;
    runLoggedIn([&](TBrowForm *) {
        TZConnection *conn = programConnection();
        ASSERT_NE(conn, nullptr);
        conn->setConnectTimeout(2);
        TTimer *timer = OpForm()->RefreshTreeTimer;
        const QString host = conn->HostName();
        const int port = conn->Port();
        terminate(conn);
        conn->SetHostName(u"127.0.0.1"_s);
        conn->SetPort(silent.port());
        for (int i = 0; i < 3; ++i) {
            try {
                tick(timer);
            } catch (const Exception &e) {
                shown << e.message();
            }
        }
        connects = silent.takeArrived();
        conn->SetHostName(host);
        conn->SetPort(port);
        value(conn, u"select 1"_s);
        int statements = 0;
        conn->setStatementObserver([&](const TZStatementTiming &) { ++statements; });
        try {
            tick(timer);
        } catch (const Exception &e) {
            shown << e.message();
        }
        conn->setStatementObserver({});
        readAfter = statements > 0;
    });
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(u'\n'));
    EXPECT_EQ(connects, 0);
    EXPECT_TRUE(readAfter);
}

} // namespace kiv::reconnect_shell_db_test
