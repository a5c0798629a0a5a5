/*
 * Tests how a connection text is read, applied to a connection and completed with a login, and how
 * GetConnection caches what it connects. The text tests apply a text to a connection that already
 * holds values and compare the resulting properties. The cache tests call GetConnection over
 * recording drivers, which stand in for a server, and look at the connection, the driver's calls,
 * the login prompt, the database kind and the counters. Cache, kind, application server mode and
 * prompt handler are shared by the process, so the tests that change them put them back.
 */
#include "data/casename.h"
#include "data/connections/appservermode.h"
#include "data/connections/completeconnectiontext.h"
#include "data/connections/getconnection.h"
#include "data/connections/tkivappdata.h"
#include "data/datasets/tkivzeoscounter.h"
#include "env/databasekind.h"
#include "foundation/kivsys.h"
#include "platform/classes/tstrings.h"
#include "platform/core/exceptions.h"
#include "platform/sql/loginprompt.h"
#include "platform/sql/sqltesting.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "support/datafixture.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using datatest::messageOf;

// What a connection holds after a text was applied to it.
struct GetConnectionTestApplied
{
    QString host;
    int port;
    QString database;
    QString user;
    QString password;
    QString protocol;
    QString catalog;
};

struct GetConnectionTestTextCase
{
    const char *name;
    QString text;
    GetConnectionTestApplied expected;
};

// A connection that already holds values, so that "keeps the current value" shows.
OwnedPtr<TZConnection> presetConnection()
{
    OwnedPtr<TZConnection> conn(TZConnection::Create(nullptr));
    // Port, password and catalog are the properties that a text without their keys leaves alone,
    // hence 5433, "old" and "cat0" in the expected defaults. Host, database, user and protocol are
    // not set here, because an absent key gives them a fixed default.
    conn->SetPort(5433);
    conn->SetPassword(u"old"_s);
    conn->SetCatalog(u"cat0"_s);
    return conn;
}

// The empty class exists only to bind the suite to its parameter type.
class ConnectionTextKeys : public testing::TestWithParam<GetConnectionTestTextCase>
{ };

// All properties are compared for each row, so a row also proves that the keys it doesn't mention
// had no effect.
TEST_P(ConnectionTextKeys, AppliesEveryKeyWithItsDefaultAndPrecedence)
{
    const GetConnectionTestTextCase &c = GetParam();
    OwnedPtr<TZConnection> conn = presetConnection();
    ApplyConnectionText(conn.get(), c.text);
    EXPECT_EQ(conn->HostName(), c.expected.host);
    EXPECT_EQ(conn->Port(), c.expected.port);
    EXPECT_EQ(conn->Database(), c.expected.database);
    EXPECT_EQ(conn->User(), c.expected.user);
    EXPECT_EQ(conn->Password(), c.expected.password);
    EXPECT_EQ(conn->Protocol(), c.expected.protocol);
    EXPECT_EQ(conn->Catalog(), c.expected.catalog);
    // Holds for all rows, including the empty text, so no key is needed to turn it on.
    EXPECT_TRUE(conn->AutoEncodeStrings());
}

// What an empty text makes of the preset connection: a mix of fixed defaults and kept values.
const GetConnectionTestApplied kDefaultApplied
    = {u"127.0.0.1"_s, 5433, u"kiv"_s, u"postgres"_s, u"old"_s, u"postgresql-8"_s, u"cat0"_s};

// The base is taken by value, so the change works on a copy and kDefaultApplied stays as it is. A
// row then spells out only the fields in which it differs.
GetConnectionTestApplied appliedWith(
    GetConnectionTestApplied base, const std::function<void(GetConnectionTestApplied &)> &change)
{
    change(base);
    return base;
}

INSTANTIATE_TEST_SUITE_P(Texts, ConnectionTextKeys,
    testing::Values(GetConnectionTestTextCase {"Empty", u""_s, kDefaultApplied},
        GetConnectionTestTextCase {"ComponentKeys",
            u"HostName=db1;Port=6000;Database=acc;User=ivan;Password=pw;Protocol=postgresql-8;"
            "Catalog=c1"_s,
            {u"db1"_s, 6000, u"acc"_s, u"ivan"_s, u"pw"_s, u"postgresql-8"_s, u"c1"_s}},
        GetConnectionTestTextCase {"AdoKeysWinOverComponentKeys",
            u"HostName=h1;Data Source=h2;Database=d1;Initial Catalog=d2;User=u1;User ID=u2"_s,
            appliedWith(kDefaultApplied,
                [](GetConnectionTestApplied &a) {
                    // Both spellings of each property are given, and Data Source, Initial Catalog
                    // and User ID win over HostName, Database and User.
                    a.host = u"h2"_s;
                    a.database = u"d2"_s;
                    a.user = u"u2"_s;
                })},
        GetConnectionTestTextCase {"AdoKeysAlone",
            u"Data Source=h2;Initial Catalog=d2;User ID=u2"_s,
            appliedWith(kDefaultApplied,
                [](GetConnectionTestApplied &a) {
                    a.host = u"h2"_s;
                    a.database = u"d2"_s;
                    a.user = u"u2"_s;
                })},
        GetConnectionTestTextCase {"KeysIgnoreCase",
            u"hostname=h3;DATABASE=d3;user id=u3;PASSWORD=p3"_s,
            appliedWith(kDefaultApplied,
                [](GetConnectionTestApplied &a) {
                    // Only the keys ignore case; "user id" works like "User ID", while the values
                    // are taken as written.
                    a.host = u"h3"_s;
                    a.database = u"d3"_s;
                    a.user = u"u3"_s;
                    a.password = u"p3"_s;
                })},
        GetConnectionTestTextCase {"EmptyValuesTakeDefaults",
            u"HostName=;Data Source=;Port=;Database=;User=;Password=;Protocol=;Catalog="_s,
            kDefaultApplied},
        GetConnectionTestTextCase {"EmptyAdoValueKeepsComponentValue",
            u"HostName=h4;Data Source="_s,
            appliedWith(kDefaultApplied, [](GetConnectionTestApplied &a) { a.host = u"h4"_s; })},
        // Quotes: one enclosing pair goes, ";" inside stays, a doubled quote is one.
        GetConnectionTestTextCase {"QuotedPasswordWithSemicolonAndQuotes",
            u"User ID=u;Password=\"a;b\"\"c'd\";Database=x"_s,
            appliedWith(kDefaultApplied,
                [](GetConnectionTestApplied &a) {
                    a.user = u"u"_s;
                    // The value is written as "a;b""c'd". The outer quotes go, the semicolon
                    // doesn't end the value, the doubled quote becomes one and the single quote
                    // stays, which leaves a;b"c'd. Parsing then resumes at the next semicolon, so
                    // Database=x is still read.
                    a.password = u"a;b\"c'd"_s;
                    a.database = u"x"_s;
                })},
        GetConnectionTestTextCase {"SingleQuotedValue", u"Password='it''s'"_s,
            appliedWith(
                kDefaultApplied, [](GetConnectionTestApplied &a) { a.password = u"it's"_s; })},
        GetConnectionTestTextCase {"QuoteInsideUnquotedValueStays", u"Password=o'brien\"x"_s,
            appliedWith(kDefaultApplied,
                [](GetConnectionTestApplied &a) { a.password = u"o'brien\"x"_s; })},
        GetConnectionTestTextCase {"HostileUserCannotAddKeys",
            u"User ID=\"x;Database=other;HostName=evil\";Database=mine"_s,
            appliedWith(kDefaultApplied,
                [](GetConnectionTestApplied &a) {
                    a.user = u"x;Database=other;HostName=evil"_s;
                    a.database = u"mine"_s;
                })}),
    datatest::caseName<GetConnectionTestTextCase>);

// Writes each value as both user and password with CompletedConnectionText and reads the text back
// with ApplyConnectionText, so the quoting of one must match the unquoting of the other.
TEST(ConnectionTextWriting, QuotedValuesReadBackUnchanged)
{
    // The values cover the separator, both kinds of quotes, a doubled quote, outer blanks,
    // something that looks like a key, and nothing at all.
    const QString hostile[] = {u"plain"_s, u"a;b"_s, u"\"quoted\""_s, u"it's"_s, u"x\"\";y"_s,
        u" blanks "_s, u"Password=z"_s, u""_s};
    for (const QString &value : hostile) {
        SCOPED_TRACE(value.toStdString());
        const QString text = CompletedConnectionText(u"HostName=h"_s, value, value);
        OwnedPtr<TZConnection> conn = presetConnection();
        ApplyConnectionText(conn.get(), text);
        EXPECT_EQ(conn->HostName(), u"h"_s);
        // An empty value can't survive the round trip: it reads like an absent key, so the user
        // becomes "postgres" and the password on the next line stays "old".
        EXPECT_EQ(conn->User(), value.isEmpty() ? u"postgres"_s : value);
        EXPECT_EQ(conn->Password(), value.isEmpty() ? u"old"_s : value);
        // The given text stays in front unchanged, and the login is appended after it.
        EXPECT_TRUE(text.startsWith(u"HostName=h;Persist Security Info=True;User ID="_s));
    }
}

TEST(ConnectionTextProtocol, MssqlSetsCodePageAndExactlyTwoProperties)
{
    OwnedPtr<TZConnection> conn = presetConnection();
    // An entry from earlier use, there to show that applying this protocol replaces the list and
    // doesn't add to it.
    conn->Properties()->Add(u"stale=1"_s);
    ApplyConnectionText(conn.get(), u"Protocol=MSSQL"_s);
    EXPECT_EQ(conn->Protocol(), u"MSSQL"_s);
    EXPECT_EQ(conn->ControlsCodePage(), cCP_UTF16);
    // Comparing the whole text proves that exactly these two entries are left, in this order.
    EXPECT_EQ(conn->Properties()->Text(), u"controls_cp=CP_UTF16\nAutoEncodeStrings=ON\n"_s);
}

TEST(ConnectionTextProtocol, PostgresLeavesPropertiesAlone)
{
    OwnedPtr<TZConnection> conn = presetConnection();
    // The counterpart of the MSSQL test: this entry must survive, and nothing may be added beside
    // it.
    conn->Properties()->Add(u"kept=1"_s);
    ApplyConnectionText(conn.get(), u"Protocol=postgresql-8"_s);
    EXPECT_EQ(conn->ControlsCodePage(), cCP_UTF8);
    EXPECT_EQ(conn->Properties()->Text(), u"kept=1\n"_s);
}

// The message names the key and where it stands: '"12a" не является целым числом' alone sent an
// installer hunting through every number he had typed.
TEST(ConnectionTextPort, NotANumberRaisesNamingThePortAndChangesNothing)
{
    OwnedPtr<TZConnection> conn = presetConnection();
    try {
        // The host stands before the bad port in the text, yet it must not be applied. The port
        // therefore has to be converted before the first property is assigned, or a failed call
        // would leave the connection half changed.
        ApplyConnectionText(conn.get(), u"HostName=h9;Port=12a"_s);
        ADD_FAILURE() << "a port of letters was taken";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), u"Порт в строке подключения (Port=12a) должен быть целым числом"_s);
    }
    EXPECT_EQ(conn->HostName(), QString());
    EXPECT_EQ(conn->Port(), 5433);
}

TEST(ConnectionTextIdle, AppliesOnlyToAnIdleConnectionAndAText)
{
    // Declared before conn so that the connection is destroyed first, while the recording drivers
    // are still in place.
    RecordingDriverScope drivers;
    OwnedPtr<TZConnection> conn(TZConnection::Create(nullptr));
    ApplyConnectionTextToIdle(conn.get(), u" "_s);
    EXPECT_EQ(conn->HostName(), QString());
    // A null connection is accepted and does nothing; the test would crash here otherwise.
    ApplyConnectionTextToIdle(nullptr, u"HostName=a"_s);
    ApplyConnectionTextToIdle(conn.get(), u"HostName=a"_s);
    EXPECT_EQ(conn->HostName(), u"a"_s);
    // From here on the connection is no longer idle, so the text with host "b" must leave "a" in
    // place.
    conn->Connect();
    ApplyConnectionTextToIdle(conn.get(), u"HostName=b"_s);
    EXPECT_EQ(conn->HostName(), u"a"_s);
}

struct GetConnectionTestModeCase
{
    const char *name;
    QString text;
    // 1 for a value beginning with S, 2 for D, 3 for L, and 0 for anything else or no value.
    int mode;
};

class AppServerModes : public testing::TestWithParam<GetConnectionTestModeCase>
{ };

TEST_P(AppServerModes, FirstLetterOfTheValue)
{
    EXPECT_EQ(ParseAppServerMode(GetParam().text), GetParam().mode);
}

// Only the first letter counts, in either case, so "dcom" gives 2. In the last row APPSERVERX must
// not be taken for APPSERVER although it begins with it: the S after it would give 1, while the
// real key gives 2.
INSTANTIATE_TEST_SUITE_P(Texts, AppServerModes,
    testing::Values(GetConnectionTestModeCase {"Server", u"HostName=h;APPSERVER=Server"_s, 1},
        GetConnectionTestModeCase {"LowerD", u"appserver=dcom;User=u"_s, 2},
        GetConnectionTestModeCase {"Local", u"AppServer=L"_s, 3},
        GetConnectionTestModeCase {"OtherLetter", u"APPSERVER=X"_s, 0},
        GetConnectionTestModeCase {"EmptyValue", u"APPSERVER=;User=u"_s, 0},
        GetConnectionTestModeCase {"EmptyAtEnd", u"APPSERVER="_s, 0},
        GetConnectionTestModeCase {"Missing", u"HostName=s"_s, 0},
        GetConnectionTestModeCase {"KeyWithoutEquals", u"APPSERVERX=S;APPSERVER=d"_s, 2}),
    datatest::caseName<GetConnectionTestModeCase>);

TEST(AppServerModeHolder, ModeSetOnceAnswersTheAppData)
{
    // Mode 2 counts both as active and for AppServerModeSD; mode 3, set below with "L", is active
    // only. The mode holds until it is set again or reset, and the application data reads the same
    // value.
    SetAppServerMode(u"APPSERVER=d"_s);
    EXPECT_TRUE(AppServerActive());
    EXPECT_TRUE(AppServerModeSD());
    EXPECT_TRUE(GetAppData()->GetAppServerActive());
    SetAppServerMode(u"APPSERVER=L"_s);
    EXPECT_TRUE(AppServerActive());
    EXPECT_FALSE(AppServerModeSD());
    ResetAppServerMode();
    EXPECT_FALSE(GetAppData()->GetAppServerActive());
    // With the mode reset there is no application server, so the interface getters must answer
    // with null.
    EXPECT_EQ(AppServerAsInterface(), nullptr);
    EXPECT_EQ(GetAppData()->GetAppServer(), nullptr);
    EXPECT_EQ(GetAppData()->GetSharedReference1(), nullptr);
    // Setting the one flag must not show in the built-in one, which is kept apart from it.
    AppData()->SetPrivilegedUser(true);
    EXPECT_TRUE(GetAppData()->GetPrivilegedUser());
    EXPECT_FALSE(GetAppData()->GetBuiltInPrivilegedUser());
    // The application data doesn't hold a kind of its own: it reports the shared one as a number,
    // 2 for Oracle.
    SetServerKind(TDatabaseKind::Oracle);
    EXPECT_EQ(GetAppData()->GetServerKind(), 2);
    EXPECT_TRUE(ObjectImplements(AppData(), IXKIVGetAppData::iid()));
    // This test has no fixture to tidy up after it, so it discards the shared application data and
    // the kind itself.
    DoneAppData();
    ResetDatabaseKind();
}

// GetConnection over recording drivers: no server, the statements and connects seen.
class ConnectionCache : public testing::Test
{
protected:
    ~ConnectionCache() override
    {
        // The destructor body runs before the drivers member is destroyed, so cached connections
        // are released while the recording drivers still exist.
        ClearConnectionCache();
        ClearCompletedConnectionTexts();
        ResetDatabaseKind();
        // The handlers set by the tests capture local variables by reference, and those are gone
        // once the test body ends.
        setLoginPromptHandler({});
    }

    RecordingDriverScope drivers;
};

TEST_F(ConnectionCache, TextsDifferingInCaseShareOneConnection)
{
    TZConnection *first = GetConnection(u"HostName=h;Database=d;User=u"_s);
    TZConnection *second = GetConnection(u"HOSTNAME=h;database=d;user=u"_s);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(first->Connected());
    // No component owns a cached connection, so it lives until the cache lets go of it.
    EXPECT_EQ(first->Owner(), nullptr);
    EXPECT_EQ(first->Tag(), reinterpret_cast<std::intptr_t>(first));
    // One recorded protocol means that one driver was made, so the second request was answered
    // from the cache without connecting.
    EXPECT_EQ(drivers.protocols().size(), 1);
    TZConnection *other = GetConnection(u"HostName=h;Database=e;User=u"_s);
    EXPECT_NE(other, first);
}

TEST_F(ConnectionCache, EachConnectionOwnsItsCounterAndTheNewestIsTheDefault)
{
    TZConnection *first = GetConnection(u"Database=one"_s);
    TKIVCounter *firstCounter = DefaultCounter();
    ASSERT_NE(firstCounter, nullptr);
    EXPECT_EQ(firstCounter->Owner(), first);
    TZConnection *second = GetConnection(u"Database=two"_s);
    ASSERT_NE(DefaultCounter(), nullptr);
    EXPECT_EQ(DefaultCounter()->Owner(), second);
    EXPECT_EQ(firstCounter->Owner(), first);
    // A request answered from the cache must not move the default: only making a connection does,
    // so it still belongs to the second one.
    GetConnection(u"Database=one"_s);
    EXPECT_EQ(DefaultCounter()->Owner(), second);
}

TEST_F(ConnectionCache, FailedConnectLeavesNoConnectionAndTheNextRequestTriesAgain)
{
    // The error is set for the next driver only, so the first request fails and the repeated one
    // below can succeed with the same text.
    drivers.next().setConnectError(u"connection refused"_s);
    EXPECT_EQ(messageOf([] { GetConnection(u"HostName=nowhere;Password=secret1"_s); }),
        u"connection refused"_s);
    EXPECT_EQ(CachedConnection(u"HostName=nowhere;Password=secret1"_s), nullptr);
    TZConnection *conn = GetConnection(u"HostName=nowhere;Password=secret1"_s);
    EXPECT_TRUE(conn->Connected());
    // The lookup ignores case in values too: "NOWHERE" finds the connection made for "nowhere".
    EXPECT_EQ(CachedConnection(u"hostname=NOWHERE;Password=secret1"_s), conn);
}

TEST_F(ConnectionCache, BadPortRaisesBeforeAnyConnect)
{
    EXPECT_THROW(GetConnection(u"HostName=h;Port=12a"_s), EConvertError);
    // No recorded protocol means that no driver was even asked for; the bad port is found before
    // that.
    EXPECT_TRUE(drivers.protocols().isEmpty());
    EXPECT_EQ(CachedConnection(u"HostName=h;Port=12a"_s), nullptr);
}

TEST_F(ConnectionCache, UnknownProtocolRaisesBeforeAnyConnect)
{
    // Without the recording factory, the layer's own driver choice answers.
    const SqlDriverFactory saved = setSqlDriverFactory({});
    const QString message = messageOf([] { GetConnection(u"Protocol=oracle-9i"_s); });
    // Restored before the checks, so the recording scope is whole again whatever they find. This
    // line is reached although GetConnection throws, since messageOf catches the exception and
    // returns its text.
    setSqlDriverFactory(saved);
    EXPECT_TRUE(message.contains(u"oracle-9i"_s)) << message.toStdString();
    EXPECT_EQ(CachedConnection(u"Protocol=oracle-9i"_s), nullptr);
}

TEST_F(ConnectionCache, QuestionMarkPasswordAsksThroughTheLoginPrompt)
{
    int asked = 0;
    // The handler returns what was typed through its reference parameters; true lets the connect
    // go on, and false, as in the next test, cancels it.
    setLoginPromptHandler([&asked](const QString &, QString &user, QString &password) {
        ++asked;
        user = u"typed"_s;
        password = u"typedpw"_s;
        return true;
    });
    TZConnection *conn = GetConnection(u"User ID=u;Password=?"_s);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(conn->LoginPrompt());
    // The typed password goes to the driver only. The connection's own property stays empty, so it
    // holds neither the question mark nor what was typed.
    EXPECT_EQ(conn->Password(), QString());
    EXPECT_EQ(drivers.driver().connectParams().password, u"typedpw"_s);
}

TEST_F(ConnectionCache, CancelledLoginPromptRaisesAbort)
{
    setLoginPromptHandler([](const QString &, QString &, QString &) { return false; });
    EXPECT_THROW(GetConnection(u"Password=?"_s), EAbort);
    // A cancelled login leaves nothing in the cache, just like a failed connect.
    EXPECT_EQ(CachedConnection(u"Password=?"_s), nullptr);
}

TEST_F(ConnectionCache, MssqlReadsUncommitted)
{
    TZConnection *conn = GetConnection(u"Protocol=mssql;Provider=SQLOLEDB"_s);
    // The level is checked twice, on the connection and in what the driver received, because
    // setting it after the connect would satisfy only the first check.
    EXPECT_EQ(conn->TransactIsolationLevel(), tiReadUncommitted);
    EXPECT_EQ(drivers.driver().connectParams().isolationLevel, tiReadUncommitted);
    // The kind follows from the protocol, while SqlOledb follows from the Provider key of the same
    // text.
    EXPECT_EQ(DatabaseKind().Kind, TDatabaseKind::Other);
    EXPECT_TRUE(DatabaseKind().SqlOledb);
}

struct GetConnectionTestKindCase
{
    const char *name;
    QString text;
    TDatabaseKind kind;
};

// ConnectionCache already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ConnectionServerKind : public ConnectionCache,
                             public testing::WithParamInterface<GetConnectionTestKindCase>
{ };

// Regression: words in a password or host once switched the dialect, and the default protocol
// without "postgres" in the text gave the SQL Server dialect.
TEST_P(ConnectionServerKind, KindComesFromTheProtocolUsedBeforeTheConnect)
{
    // Starts as Unknown, which no row expects, so the test also fails if the prompt is not called.
    TDatabaseKind seenAtConnect = TDatabaseKind::Unknown;
    setLoginPromptHandler([&seenAtConnect](const QString &, QString &, QString &) {
        seenAtConnect = DatabaseKind().Kind;
        return true;
    });
    // The question mark makes GetConnection call the prompt before it connects, and the handler
    // uses that moment to note the kind. It must be right already then, not only after the
    // connect.
    GetConnection(GetParam().text + u";Password=?"_s);
    EXPECT_EQ(seenAtConnect, GetParam().kind);
    EXPECT_EQ(DatabaseKind().Kind, GetParam().kind);
}

// The words in the values are chosen to mislead: "oracle" as user and host still gives PostgreSQL,
// and a database named POSTGRES under mssql still gives Other.
INSTANTIATE_TEST_SUITE_P(Texts, ConnectionServerKind,
    testing::Values(
        GetConnectionTestKindCase {"DefaultProtocol", u"HostName=h"_s, TDatabaseKind::PostgreSQL},
        GetConnectionTestKindCase {"OracleWordInUserAndHost", u"User ID=oracle;HostName=ORACLE1"_s,
            TDatabaseKind::PostgreSQL},
        GetConnectionTestKindCase {
            "PostgresProtocol", u"Protocol=postgresql-8"_s, TDatabaseKind::PostgreSQL},
        GetConnectionTestKindCase {
            "Mssql", u"Protocol=mssql;Database=POSTGRES"_s, TDatabaseKind::Other}),
    datatest::caseName<GetConnectionTestKindCase>);

// Kept apart from the table above because that test appends a Password key of its own to each
// text.
TEST_F(ConnectionCache, PasswordNamingOracleKeepsTheDefaultProtocolsKind)
{
    GetConnection(u"HostName=h;Password=\"my oracle pw\""_s);
    EXPECT_EQ(DatabaseKind().Kind, TDatabaseKind::PostgreSQL);
}

struct GetConnectionTestCounterCase
{
    const char *name;
    TDatabaseKind kind;
    // createdText is the SQL the counter's query holds after creation; sentText is what reaches
    // the driver, with named parameters turned into $1.
    QString createdText;
    QString sentText;
    bool bindsId;
};

class ZeosCounterTexts : public ConnectionCache,
                         public testing::WithParamInterface<GetConnectionTestCounterCase>
{ };

TEST_P(ZeosCounterTexts, QueryTextByServerKind)
{
    const GetConnectionTestCounterCase &c = GetParam();
    TZConnection *conn = GetConnection(u"Database=counters"_s);
    // Has to come after GetConnection, which sets the kind from the protocol, and before
    // CreateZeosCounter, which chooses the SQL by the kind.
    SetServerKind(c.kind);
    TKIVZeosCounter *counter = CreateZeosCounter(conn);
    EXPECT_EQ(counter->CounterQuery()->SQL()->Text().trimmed(), c.createdText);
    RecordingDriver::Result result;
    result.columns.push_back(RecordingDriver::column(u"v"_s, ftInteger));
    result.addRow({Variant(42)});
    // The answer is prepared for the expected text, so the 42 below also depends on the counter
    // sending exactly that text.
    drivers.driver().setResult(c.sentText, result);
    // Drops whatever was recorded earlier, so that the count below covers NextValue alone.
    drivers.driver().clearCalls();
    EXPECT_EQ(counter->NextValue(5), 42);
    ASSERT_EQ(drivers.driver().calls().size(), 1u);
    const RecordingDriver::Call &call = drivers.driver().calls()[0];
    EXPECT_EQ(call.sql, c.sentText);
    // Where the text has a parameter, the id 5 must arrive as its value. Otherwise it is written
    // into the SQL itself, and no parameter may be sent.
    if (c.bindsId) {
        ASSERT_EQ(call.params.size(), 1u);
        EXPECT_EQ(call.params[0].value, Variant(5));
    } else {
        EXPECT_TRUE(call.params.empty());
    }
    // The query must be closed again once its value is read, so that the counter doesn't hold a
    // result open between calls.
    EXPECT_FALSE(counter->CounterQuery()->Active());
}

// For PostgreSQL the 0 in the created text is only a placeholder: NextValue(5) sends
// sf_counter(5). The other two keep their text and bind :ID as $1.
INSTANTIATE_TEST_SUITE_P(Kinds, ZeosCounterTexts,
    testing::Values(GetConnectionTestCounterCase {"SqlServer", TDatabaseKind::Other,
                        u"EXEC dbo.SP_COUNTER :ID"_s, u"EXEC dbo.SP_COUNTER $1"_s, true},
        GetConnectionTestCounterCase {"Oracle", TDatabaseKind::Oracle,
            u"SELECT * FROM TABLE(COUNTER.SP(:ID))"_s, u"SELECT * FROM TABLE(COUNTER.SP($1))"_s,
            true},
        GetConnectionTestCounterCase {"PostgreSQL", TDatabaseKind::PostgreSQL,
            u"SELECT * FROM sf_counter(0)"_s, u"SELECT * FROM sf_counter(5)"_s, false}),
    datatest::caseName<GetConnectionTestCounterCase>);

TEST_F(ConnectionCache, CounterWithoutAKindHasNoText)
{
    TZConnection *conn = GetConnection(u"Database=counters"_s);
    // Connecting has set the kind, so it is reset afterwards to reach the state in which
    // CreateZeosCounter finds no kind.
    ResetDatabaseKind();
    TKIVZeosCounter *counter = CreateZeosCounter(conn);
    EXPECT_EQ(counter->CounterQuery()->SQL()->Text(), QString());
    // With no SQL to run, asking for a key must raise an error and not return some number as if it
    // were a key.
    EXPECT_THROW(counter->NextValue(1), Exception);
}

} // namespace
} // namespace kiv
