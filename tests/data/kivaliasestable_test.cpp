/*
 * Checks the table that reads ALIASES: the select it composes from a connection string, when that
 * string reaches the connection, how the table is streamed, and what an open does on success and
 * on refusal. Most cases run on a recording driver, whose rows or errors are registered under the
 * exact statement text before the open. The DbKivAliasesTable cases open real PostgreSQL databases
 * instead. The default alias list, the loaded flag and the database kind outlive a single case, so
 * both fixtures reset them when they are destroyed.
 */
#include "data/casename.h"
#include "data/connections/getconnection.h"
#include "data/connections/taliasdesc.h"
#include "data/connections/tconndesc.h"
#include "data/connections/tkivaliasestable.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datamessages.h"
#include "env/databasekind.h"
#include "env/trootenv.h"
#include "foundation/kivlog.h"
#include "foundation/kivparam.h"
#include "foundation/kivsys.h"
#include "platform/classes/tstrings.h"
#include "platform/core/exceptions.h"
#include "platform/sql/sqltesting.h"
#include "platform/sql/tzconnection.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/terminateapplication.h"
#include "support/answeringpresenter.h"
#include "support/demodatabase.h"
#include "support/pgsession.h"

#include <gtest/gtest.h>
#include <map>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The settings file's "CONNECTION"/"NOCOUNT".
class TKivAliasesTestSettings : public IrParams
{
public:
    // Clears the out pointer before refusing, so a caller that ignores the result does not go on
    // with a stale pointer.
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    QString ReadString(const QString &, const QString &, const QString &def) override
    {
        return def;
    }
    QString ParamValue(const QString &) override { return {}; }
    // Answers noCount for the one pair CONNECTION and NOCOUNT; another section or key gets the
    // caller's own default back.
    int ReadInteger(const QString &section, const QString &key, int def) override
    {
        return section == u"CONNECTION"_s && key == u"NOCOUNT"_s ? noCount : def;
    }
    // Has to be set before the table prepares its select, since the prepared text is not composed
    // again.
    int noCount = 0;
};

// A root that writes the components it owns, as a data module does.
class TKivAliasesTestRoot : public TComponent
{
    KIV_CLASS(TKivAliasesTestRoot, TComponent)

public:
    // The owner test lets components through when this object is itself the root being written;
    // for another root nothing is handed to proc.
    void GetChildren(const TGetChildProc &proc, TComponent *root) override
    {
        for (int i = 0; i < ComponentCount(); ++i) {
            if (Components(i)->Owner() == root)
                proc(Components(i));
        }
    }

protected:
    using TComponent::TComponent;
};

// One select to expect: connectionString goes to the table, noCount to the settings, and expected
// is compared with the trimmed SQL text.
struct KivAliasesTestSelectCase
{
    const char *name;
    QString connectionString;
    int noCount;
    QString expected;
};

class KivAliasesTable : public testing::Test
{
protected:
    KivAliasesTable()
    {
        InitRootEnv();
        // The root environment must exist before a service is put into it. The fixture keeps its
        // own pointer to the settings, so a case can still change noCount afterwards.
        RootEnv()->setService<IrParams>(settings);
    }
    ~KivAliasesTable() override
    {
        // The table goes first, while the connection it was given still exists; the shared state
        // is cleared after both.
        owner.reset();
        conn.reset();
        // A list filled by one case would otherwise be found by the next, just as a loaded flag
        // left set would break the check that nothing is loaded before the open.
        AliasListOf(nullptr)->Free();
        ClearAliasLists();
        ResetAliasesTableLoaded();
        ResetDatabaseKind();
        setDebugHook(nullptr);
        DoneRootEnv();
    }

    // The table belongs to owner and is freed with it, so a case must not delete it.
    TKIVAliasesTable *table()
    {
        auto *made = TKIVAliasesTable::Create(owner.get());
        return made;
    }

    // Opens a table over a select the driver refuses; answers the one text shown and counts the
    // application's ends asked for.
    QString openRefused(const QString &message, const QString &sqlState, int &terminated)
    {
        // The error is registered under the plain select, which is the text the table has when no
        // connection string was given to it.
        drivers.driver().setError(u"select * from ALIASES"_s, message, sqlState);
        conn->Connect();
        setTerminateHook([&terminated] { ++terminated; });
        // One prepared answer for the one message expected, so the open does not wait for a user.
        AnsweringPresenter presenter({IDOK});
        ScopedMessagePresenter scope(presenter);
        TKIVAliasesTable *aliases = table();
        aliases->SetConnection(conn.get());
        EXPECT_THROW(aliases->Open(), EAbort);
        // The hook holds a reference to the caller's counter and must not outlive it.
        setTerminateHook({});
        EXPECT_EQ(presenter.requests.size(), 1);
        // EXPECT_EQ does not stop the function, so the missing request is handled here rather than
        // read out of range.
        return presenter.requests.empty() ? QString() : presenter.requests[0].text;
    }

    // Members are destroyed in reverse order of declaration, so the recording driver outlasts the
    // connection declared below it.
    RecordingDriverScope drivers;
    std::shared_ptr<TKivAliasesTestSettings> settings = std::make_shared<TKivAliasesTestSettings>();
    OwnedPtr<TZConnection> conn {TZConnection::Create(nullptr)};
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
};

class KivAliasesTableSelect : public KivAliasesTable,
                              public testing::WithParamInterface<KivAliasesTestSelectCase>
{ };

TEST_P(KivAliasesTableSelect, ChosenByServerKindAndProvider)
{
    // The setting comes first because the select is already prepared once the string and the
    // connection are both set.
    settings->noCount = GetParam().noCount;
    TKIVAliasesTable *aliases = table();
    aliases->SetConnectionString(GetParam().connectionString);
    aliases->SetConnection(conn.get());
    EXPECT_TRUE(aliases->SQLPrepared());
    EXPECT_EQ(aliases->SQL()->Text().trimmed(), GetParam().expected);
    // Prepared once: another connection string changes nothing.
    aliases->SetConnectionString(u"Protocol=mssql;Provider=SQLOLEDB"_s);
    // Taking the connection away and giving it back offers the table a second occasion to compose
    // its text; the first text must survive it.
    aliases->SetConnection(nullptr);
    aliases->SetConnection(conn.get());
    EXPECT_EQ(aliases->SQL()->Text().trimmed(), GetParam().expected);
}

// The second row has no Protocol and carries "oracle" in its password, which must not be taken for
// a kind of server. For mssql, SQLOLEDB turns nocount on even with the setting at 0, while MSDASQL
// does so only at 1. PostgreSQL keeps the plain select although its setting is 1.
INSTANTIATE_TEST_SUITE_P(Texts, KivAliasesTableSelect,
    testing::Values(KivAliasesTestSelectCase {"PostgreSQL", u"Protocol=postgresql-8"_s, 1,
                        u"select * from ALIASES"_s},
        KivAliasesTestSelectCase {"DefaultProtocolWithOracleInPassword",
            u"HostName=h;Password=oracle"_s, 0, u"select * from ALIASES"_s},
        KivAliasesTestSelectCase {"SqlOledb", u"Protocol=mssql;Provider=SQLOLEDB"_s, 0,
            u"set nocount on; set dateformat ymd; set ansi_warnings off; select * from ALIASES"_s},
        KivAliasesTestSelectCase {"NoCountSetting", u"Protocol=mssql;Provider=MSDASQL"_s, 1,
            u"set nocount on; set dateformat ymd; set ansi_warnings off; select * from ALIASES"_s},
        KivAliasesTestSelectCase {"SqlServerPlain", u"Protocol=mssql;Provider=MSDASQL"_s, 0,
            u"set dateformat ymd; set ansi_warnings off; select * from ALIASES"_s}),
    datatest::caseName<KivAliasesTestSelectCase>);

// SQLPrepared tells whether the text was chosen by a connection string, not whether there is a
// text: here the select is present and the flag is still false.
TEST_F(KivAliasesTable, WithoutConnectionStringTheSelectIsPlainAndNotPrepared)
{
    TKIVAliasesTable *aliases = table();
    aliases->SetConnection(conn.get());
    EXPECT_EQ(aliases->SQL()->Text().trimmed(), u"select * from ALIASES"_s);
    EXPECT_FALSE(aliases->SQLPrepared());
    EXPECT_TRUE(aliases->ReadOnly());
}

TEST_F(KivAliasesTable, ConnectionStringReachesOnlyAnIdleConnection)
{
    TKIVAliasesTable *aliases = table();
    aliases->SetConnection(conn.get());
    aliases->SetConnectionString(u"HostName=first;Database=one"_s);
    EXPECT_EQ(conn->HostName(), u"first"_s);
    conn->Connect();
    // The table remembers the new string, but the open connection keeps its host: ConnectionString
    // names "second" while HostName stays "first".
    aliases->SetConnectionString(u"HostName=second;Database=two"_s);
    EXPECT_EQ(conn->HostName(), u"first"_s);
    EXPECT_EQ(aliases->ConnectionString(), u"HostName=second;Database=two"_s);
}

TEST_F(KivAliasesTable, AutomaticNameIsLeftOutOfStoredForms)
{
    OwnedPtr<TKivAliasesTestRoot> root(TKivAliasesTestRoot::Create(nullptr));
    root->SetName(u"Module1"_s);
    auto *aliases = TKIVAliasesTable::Create(root.get());
    auto *other = TKIVAliasesTable::Create(root.get());
    other->SetName(u"Kept"_s);
    // The automatic name is an underscore followed by the object's own text from ObjectToStr, and
    // this is the name the stored form must not contain.
    EXPECT_EQ(aliases->Name(), u"_"_s + ObjectToStr(aliases));
    const QString before = ComponentToText(root.get());
    EXPECT_FALSE(before.contains(aliases->Name())) << before.toStdString();
    EXPECT_TRUE(before.contains(u"object Kept: TKIVAliasesTable"_s)) << before.toStdString();
    // A name given explicitly, even in place of an automatic one, is written.
    aliases->SetName(u"Aliases"_s);
    EXPECT_TRUE(ComponentToText(root.get()).contains(u"object Aliases: TKIVAliasesTable"_s));
}

TEST_F(KivAliasesTable, OpenLoadsTheAliasListAndCloses)
{
    RecordingDriver::Result rows;
    for (const char16_t *column : {u"ROOTID", u"NAME", u"DATABASE", u"TABLEPREFIX"})
        rows.columns.push_back(RecordingDriver::column(QString::fromUtf16(column), ftString, 60));
    // ROOTID is padded with spaces on purpose: the lookups below use the same padded key.
    rows.addRow({Variant(u"  SETUP  "_s), Variant(u"Настройки"_s), Variant(u"DEMO_PGS"_s),
        Variant(u"SETUP_"_s)});
    rows.addRow({Variant(u"KIV"_s), Variant(u"Данные"_s), Variant(u"DEMO_PGS"_s), Null()});
    drivers.driver().setResult(u"select * from ALIASES"_s, rows);
    conn->Connect();
    TKIVAliasesTable *aliases = table();
    // The PostgreSQL protocol keeps the select plain, so it matches the statement the rows were
    // registered under; an mssql string would put set commands in front.
    aliases->SetConnectionString(u"Protocol=postgresql-8"_s);
    aliases->SetConnection(conn.get());
    EXPECT_FALSE(AliasesTableLoaded());
    aliases->Open();
    // Open leaves the table closed: by then the rows have been taken into the alias list, and the
    // list is what the rest of the case reads.
    EXPECT_FALSE(aliases->Active());
    EXPECT_TRUE(AliasesTableLoaded());
    TKIVAliasList *list = AliasListOf(nullptr);
    EXPECT_TRUE(list->Loaded());
    EXPECT_EQ(list->FindAlias(u"  SETUP  "_s)->DisplayName(), u"Настройки"_s);
    EXPECT_EQ(list->FindAlias(u"  SETUP  "_s)->ObjectPrefix(), u"SETUP_"_s);
}

TEST_F(KivAliasesTable, CursorThatFailsIsShownAndEndsTheApplication)
{
    int terminated = 0;
    // With no SQLSTATE the message starts directly with the cursor's line.
    const QString text = openRefused(u"relation \"aliases\" does not exist"_s, {}, terminated);
    EXPECT_EQ(terminated, 1);
    EXPECT_TRUE(text.startsWith(u"Ошибка создания курсора:"_s)) << text.toStdString();
    EXPECT_FALSE(AliasesTableLoaded());
}

struct KivAliasesCursorFailureCase
{
    const char *name;
    // Handed to the recording driver together with the error; empty means a failure that reports
    // no state.
    QString sqlState;
    // The line in front of the cursor's; the login is "kivlogin".
    QString lead;
};

class KivAliasesCursorFailure : public KivAliasesTable,
                                public testing::WithParamInterface<KivAliasesCursorFailureCase>
{ };

// A login's database without the aliases table is told as such, a login without the right to
// read it by that right and its name; other failures keep the server's words alone.
TEST_P(KivAliasesCursorFailure, MissingTableOrRightIsNamed)
{
    // The login is set before openRefused connects, because the text for a missing right quotes
    // it.
    conn->SetUser(u"kivlogin"_s);
    int terminated = 0;
    const QString text = openRefused(u"server says no"_s, GetParam().sqlState, terminated);
    EXPECT_EQ(terminated, 1);
    const QString cursorLine = u"Ошибка создания курсора: server says no"_s;
    if (!GetParam().lead.isEmpty())
        EXPECT_EQ(text, GetParam().lead + u'\n' + cursorLine);
    else
        EXPECT_EQ(text, cursorLine);
}

// The whole state decides, not its class: 42P01, 42703 and 42501 all begin with 42, yet the
// undefined column gets no leading line.
INSTANTIATE_TEST_SUITE_P(States, KivAliasesCursorFailure,
    testing::Values(KivAliasesCursorFailureCase {"UndefinedTable", u"42P01"_s,
                        QString::fromUtf16(datamsg::kNoProgramSetup)},
        KivAliasesCursorFailureCase {"UndefinedColumn", u"42703"_s, {}},
        KivAliasesCursorFailureCase {"PermissionDenied", u"42501"_s,
            u"Пользователю базы данных «kivlogin» не дано право чтения (SELECT) таблицы "
            u"настроек ALIASES."_s},
        KivAliasesCursorFailureCase {"NoState", QString(), {}}),
    datatest::caseName<KivAliasesCursorFailureCase>);

// The demo database's aliases through the table.
class DbKivAliasesTable : public testing::Test
{
protected:
    ~DbKivAliasesTable() override
    {
        // The connection came from GetConnection, so it is released by clearing the cache, after
        // the table that uses it is gone.
        owner.reset();
        AliasListOf(nullptr)->Free();
        ClearAliasLists();
        ClearConnectionCache();
        ResetAliasesTableLoaded();
        ResetDatabaseKind();
        DoneRootEnv();
    }
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
};

TEST_F(DbKivAliasesTable, LoadsTheDemoAliasesAndCloses)
{
    InitRootEnv();
    const QString text = QString::fromStdString(kivtest::demoConnectionText());
    ASSERT_FALSE(text.isEmpty());
    auto *aliases = TKIVAliasesTable::Create(owner.get());
    aliases->SetConnectionString(text);
    aliases->SetConnection(GetConnection(text));
    aliases->Open();
    EXPECT_FALSE(aliases->Active());
    EXPECT_TRUE(AliasesTableLoaded());
    EXPECT_EQ(DatabaseKind().Kind, TDatabaseKind::PostgreSQL);
    TKIVAliasList *list = AliasListOf(nullptr);
    TAliasDesc *setup = list->FindAlias(u"  SETUP  "_s);
    EXPECT_EQ(setup->ObjectPrefix(), u"SETUP_"_s);
    EXPECT_EQ(setup->GetConnDesc()->SelectProcKind(), spkSelect);
    EXPECT_EQ(setup->GetConnDesc()->ParamPrefix(), QString());
    EXPECT_EQ(list->FindAlias(u"KIV"_s)->DisplayName(), u"Основные данные"_s);
}

// A database the program's setup was never loaded into: the real server's answer is told as
// a missing setup.
TEST_F(DbKivAliasesTable, DatabaseWithoutTheSetupIsNamedAsSuch)
{
    kivtest::DemoDatabase database;
    ASSERT_TRUE(database.isReady());
    {
        // The block ends this session before the table connects. With cascade the server also
        // drops whatever depends on ALIASES instead of refusing.
        kivtest::PgSession session(database.pgConnectionText());
        const kivtest::PgResult dropped = session.exec("drop table ALIASES cascade");
        ASSERT_TRUE(dropped.ok) << dropped.error;
    }
    InitRootEnv();
    // An empty hook keeps the failed open from ending the test program.
    setTerminateHook([] {});
    AnsweringPresenter presenter({IDOK});
    ScopedMessagePresenter scope(presenter);
    const QString text = QString::fromStdString(database.connectionText());
    auto *aliases = TKIVAliasesTable::Create(owner.get());
    aliases->SetConnectionString(text);
    aliases->SetConnection(GetConnection(text));
    EXPECT_THROW(aliases->Open(), EAbort);
    setTerminateHook({});
    EXPECT_FALSE(AliasesTableLoaded());
    ASSERT_EQ(presenter.requests.size(), 1);
    // Only the start is compared, because the rest is the server's own wording, which can depend
    // on its language setting.
    EXPECT_TRUE(presenter.requests[0].text.startsWith(
        QString::fromUtf16(datamsg::kNoProgramSetup) + u"\nОшибка создания курсора: "_s))
        << presenter.requests[0].text.toStdString();
    setDebugHook(nullptr);
    // The connection goes before the copy is dropped.
    owner.reset();
    // The database is a local of this test and goes before the fixture's destructor runs, so the
    // cleanup there would come too late for it. PostgreSQL refuses to drop a database that still
    // has sessions.
    ClearConnectionCache();
}

} // namespace
} // namespace kiv
