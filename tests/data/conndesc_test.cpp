/*
 * Checks connection descriptors and the alias lists built on them: what a database name says about
 * the server, how transaction scopes start, nest and end, and how aliases are loaded, committed
 * and rolled back. Recording controls and actions append to one string list, so a test can compare
 * the order of calls across several connections. The descriptor list, the database kind and the
 * root environment are shared by the whole program. The fixtures therefore set them up and take
 * them down around each test, and aliases go before the connections they point to.
 */
#include "data/connections/tconndesclist.h"
#include "data/connections/tkivaliaslist.h"
#include "env/databasekind.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "platform/db/tfields.h"
#include "support/datafixture.h"
#include "trnfakes.h"

#include <QRegularExpression>

#include <functional>
#include <map>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using datatest::DataLayerTest;
using datatest::RecordingTrnActions;
using datatest::TRecordingTrnControl;

// ---- Server kind from the database name -------------------------------------------------------

struct SuffixCase
{
    const char *name;
    QString database;
    // Empty lets the suffix of the database name choose the driver. Otherwise this text is the
    // driver and the suffix is not looked at.
    QString driver;
    QString expectedDriver;
    // Expected in the program-wide kind, not in the descriptor. An explicit driver leaves it
    // unknown: ADO given by name yields Unknown, while the suffix _ADO yields Other.
    TDatabaseKind kind;
    // True for Oracle, and also for a name that trimming changes: " KIV_PGS " gives true where
    // KIVB_DEMO_PGS gives false.
    bool autoCommit;
    TSelectProcKind selectProcKind;
    QString paramPrefix;
};

// KIV_MSS_ORA holds two known marks and must come out as ORACLE, although _MSS stands first in the
// name. A row without a database name is the one that leaves the procedure kind at spkUnknown; a
// name with no known suffix still gets spkSelect.
const SuffixCase kSuffixCases[] = {
    {"Oracle", u"KIV_ORA"_s, {}, u"ORACLE"_s, TDatabaseKind::Oracle, true, spkCursor, {}},
    {"Interbase", u"KIV_IB"_s, {}, u"INTERBASE"_s, TDatabaseKind::Unknown, false, spkSelect, {}},
    {"SqlServer", u"KIV_MSS"_s, {}, u"MSSQL"_s, TDatabaseKind::Other, false, spkSelect, {}},
    {"Sybase", u"KIV_SYB"_s, {}, u"SYBASE"_s, TDatabaseKind::Unknown, false, spkSelect, {}},
    {"Informix", u"KIV_INF"_s, {}, u"INFORMIX"_s, TDatabaseKind::Unknown, false, spkSelect, {}},
    {"Db2", u"KIV_DB2"_s, {}, u"DB2"_s, TDatabaseKind::Unknown, false, spkSelect, {}},
    {"Ado", u"KIV_ADO"_s, {}, u"ADO"_s, TDatabaseKind::Other, false, spkExec, u"@"_s},
    {"PostgreSQL", u"KIVB_DEMO_PGS"_s, {}, u"PGS"_s, TDatabaseKind::PostgreSQL, false, spkSelect,
        {}},
    {"MySql", u"KIV_MYS"_s, {}, u"MYS"_s, TDatabaseKind::Unknown, false, spkSelect, {}},
    {"FirstSuffixInTableOrderWins", u"KIV_MSS_ORA"_s, {}, u"ORACLE"_s, TDatabaseKind::Oracle, true,
        spkCursor, {}},
    {"LowerCaseSuffixMatchesNothing", u"kiv_ora"_s, {}, {}, TDatabaseKind::Unknown, false,
        spkSelect, {}},
    {"ExplicitDriverIgnoresTheSuffix", u"KIV_PGS"_s, u"ADO"_s, u"ADO"_s, TDatabaseKind::Unknown,
        false, spkExec, u"@"_s},
    {"BlanksAroundTheName", u" KIV_PGS "_s, {}, u"PGS"_s, TDatabaseKind::PostgreSQL, true,
        spkSelect, {}},
    {"ControlCharacterAfterTheName", u"KIV\t"_s, {}, {}, TDatabaseKind::Unknown, true, spkSelect,
        {}},
    {"NoDatabaseName", {}, {}, {}, TDatabaseKind::Unknown, false, spkUnknown, {}},
};

class ServerKindFromName : public testing::TestWithParam<SuffixCase>
{
protected:
    // The kind outlives a test, so without this reset a row expecting Unknown, such as Db2, could
    // see the kind left by an earlier row.
    void SetUp() override { ResetDatabaseKind(); }
    void TearDown() override
    {
        ResetDatabaseKind();
        DoneConnDescList();
    }
};

TEST_P(ServerKindFromName, GivesDriverKindAutoCommitAndSelectProcKind)
{
    const SuffixCase &c = GetParam();
    TConnDesc *conn = ConnDescList()->ForceConn(u"c"_s);
    SetServerKindFromName(conn, c.database, c.driver);
    EXPECT_EQ(conn->DriverName(), c.expectedDriver);
    // The descriptor keeps the name without the blanks or control characters around it, so the tab
    // in "KIV\t" must be gone.
    EXPECT_EQ(conn->InternalDatabaseName(), c.database.trimmed());
    EXPECT_EQ(DatabaseKind().Kind, c.kind);
    EXPECT_EQ(conn->AutoCommit(), c.autoCommit);
    EXPECT_EQ(conn->SelectProcKind(), c.selectProcKind);
    EXPECT_EQ(conn->ParamPrefix(), c.paramPrefix);
}

// Row names become parts of test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(ConnDesc, ServerKindFromName, testing::ValuesIn(kSuffixCases),
    [](const testing::TestParamInfo<SuffixCase> &p) { return std::string(p.param.name); });

TEST(ConnDesc, NameIsUpperCasedAndRemembersLowerCaseLetters)
{
    // The name is stored in upper case, and the flag records that lower-case letters were given.
    // Asking for "demo" later therefore finds the same descriptor instead of making a second one.
    TConnDesc *mixed = ConnDescList()->ForceConn(u"Demo"_s);
    EXPECT_EQ(mixed->GetName(), u"DEMO"_s);
    EXPECT_TRUE(mixed->CaseSensitive());
    EXPECT_EQ(ConnDescList()->ForceConn(u"demo"_s), mixed);
    TConnDesc *upper = ConnDescList()->ForceConn(u"MAIN"_s);
    EXPECT_FALSE(upper->CaseSensitive());
    // A plain TEST has no fixture to do this, and the two descriptors would stay in the shared
    // list for later tests.
    DoneConnDescList();
}

// ---- Transaction scopes -----------------------------------------------------------------------

// Savepoint names become sp1, sp2 … in the order they first appear.
QStringList normalised(const QStringList &log)
{
    // Real savepoint names end in a number that differs from run to run, so the raw log can't be
    // compared with fixed text. The static keeps the pattern from being built again at each call.
    static const QRegularExpression savepoint(u"kiv_scope_\\d+"_s);
    std::map<QString, QString> names;
    QStringList lines;
    for (QString line : log) {
        const QRegularExpressionMatch match = savepoint.match(line);
        if (match.hasMatch()) {
            // The new entry is already in the map when its size is read, so the first name gets
            // sp1, not sp0. A name seen before keeps its number, which lets the expected logs show
            // that a release belongs to its own savepoint.
            auto [it, added] = names.try_emplace(match.captured(), QString());
            if (added)
                it->second = u"sp"_s + QString::number(names.size());
            line.replace(match.captured(), it->second);
        }
        lines.append(line);
    }
    return lines;
}

// Two recording controls on one descriptor, with the actions service beside them. All three write
// into the same log, so the order between the connections and the pending mark can be checked.
class ConnScopes : public DataLayerTest
{
protected:
    void SetUp() override
    {
        InitRootEnv();
        actions = std::make_shared<RecordingTrnActions>(&log);
        // The environment has to exist before a service can be put into it, so InitRootEnv comes
        // first.
        RootEnv()->setService<IrTrnCtrl>(actions);
        conn = conns->ForceConn(u"main"_s);
        // The order of creation matters: the expected logs have a before b at every step.
        first = control(u"a"_s);
        second = control(u"b"_s);
    }
    void TearDown() override { DoneRootEnv(); }

    TRecordingTrnControl *control(const QString &name)
    {
        TRecordingTrnControl *made = TRecordingTrnControl::Create(connect(conn));
        made->SetDesc(conn);
        made->name = name;
        made->log = &log;
        return made;
    }

    // Declared ahead of the actions and the descriptor list, so it is destroyed after them, and
    // their pointers to it stay valid while they exist.
    QStringList log;
    std::shared_ptr<RecordingTrnActions> actions;
    OwnedPtr<TConnDescList> conns {TConnDescList::Create()};
    TConnDesc *conn = nullptr;
    TRecordingTrnControl *first = nullptr;
    TRecordingTrnControl *second = nullptr;
};

struct ScopeCase
{
    const char *name;
    bool autoCommit;
    // Stands for the user saving by hand: the end of the outermost scope then leaves the
    // transaction open, unless the connection commits automatically.
    bool manualSave;
    // With a transaction already open, the outermost scope sets a savepoint instead of starting
    // one, and its end releases that savepoint without a commit.
    bool openBefore;
    std::function<void(TConnDesc *)> run;
    QStringList expected;
};

void oneScope(TConnDesc *conn)
{
    conn->BeginScope();
    conn->EndScope();
}

// The server of the descriptor's connection of that name goes away.
void lose(TConnDesc *conn, const QString &name)
{
    TConnectionControls *controls = conn->ObjectControls();
    for (int i = 0; i < controls->Count(); ++i) {
        // A control of another class gives null here and is skipped, so only recording controls
        // are compared by name.
        auto *control = AsClassOrNil<TRecordingTrnControl>(controls->GetControl(i));
        if (control && control->name == name)
            control->loseConnection();
    }
}

// Expects the end of the scope to raise the lost-work message. ADD_FAILURE records an error
// without throwing, so it can't be mistaken for the expected exception, and an exception of
// another type passes through and fails the test.
void endRaisesLostWork(TConnDesc *conn)
{
    try {
        conn->EndScope();
        ADD_FAILURE() << "the lost work was reported as saved";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf16(kLostWork));
    }
}

// Each expected log covers the whole run. "pending true" follows each begin that did something,
// and "pending false" comes only once the transaction has been committed or fully rolled back.
const ScopeCase kScopeCases[] = {
    {"AutomaticSavingCommits", false, false, false, oneScope,
        {u"a: start"_s, u"b: start"_s, u"pending true"_s, u"actions commit"_s, u"a: commit"_s,
            u"b: commit"_s, u"pending false"_s}},
    {"ManualSavingKeepsTheTransactionOpen", false, true, false, oneScope,
        {u"a: start"_s, u"b: start"_s, u"pending true"_s}},
    {"AutoCommitCommitsEvenUnderManualSaving", true, true, false, oneScope,
        {u"a: start"_s, u"b: start"_s, u"pending true"_s, u"actions commit"_s, u"a: commit"_s,
            u"b: commit"_s, u"pending false"_s}},
    {"OpenTransactionGetsASavepoint", false, true, true, oneScope,
        {u"a: savepoint sp1"_s, u"b: savepoint sp1"_s, u"pending true"_s, u"a: release sp1"_s,
            u"b: release sp1"_s}},
    {"NestedScopesKeepTheirOwnMarks", false, false, false,
        [](TConnDesc *conn) {
            // The depth goes 1, 2, 1, 2, 1, 0. The first begin starts the transactions and the
            // second sets sp1, which the cancel rolls back to and releases. The third begin sets a
            // fresh sp2 rather than using sp1 again, and its end only releases it. The last end
            // commits.
            conn->BeginScope();
            conn->BeginScope();
            conn->CancelScope();
            conn->BeginScope();
            conn->EndScope();
            conn->EndScope();
        },
        {u"a: start"_s, u"b: start"_s, u"pending true"_s, u"a: savepoint sp1"_s,
            u"b: savepoint sp1"_s, u"pending true"_s, u"a: rollback to sp1"_s, u"a: release sp1"_s,
            u"b: rollback to sp1"_s, u"b: release sp1"_s, u"pending true"_s, u"a: savepoint sp2"_s,
            u"b: savepoint sp2"_s, u"pending true"_s, u"a: release sp2"_s, u"b: release sp2"_s,
            u"actions commit"_s, u"a: commit"_s, u"b: commit"_s, u"pending false"_s}},
    {"CancelOfTheOutermostScopeRollsBackTheTransactionItStarted", true, false, false,
        [](TConnDesc *conn) {
            // This scope started the transaction, so its cancel rolls back all of it and needs no
            // savepoint. Automatic commit must not turn the cancel into a commit.
            conn->BeginScope();
            conn->CancelScope();
        },
        {u"a: start"_s, u"b: start"_s, u"pending true"_s, u"a: rollback"_s, u"b: rollback"_s,
            u"pending false"_s}},
    {"ALostStepCommitsTheLiveConnectionThenRaisesAndEndsItsPeriod", false, false, false,
        [](TConnDesc *conn) {
            // Connection b is committed although a has lost its work. Then a is told to forget its
            // lost period and the error is raised. No "pending false" is logged, because not
            // everything was saved.
            conn->BeginScope();
            lose(conn, u"a"_s);
            endRaisesLostWork(conn);
        },
        {u"a: start"_s, u"b: start"_s, u"pending true"_s, u"actions commit"_s, u"b: commit"_s,
            u"a: forget"_s}},
    {"ACancelledLostStepSkipsTheSavepointTheServerTookAndEndsItsPeriod", false, false, true,
        [](TConnDesc *conn) {
            // Both servers took sp1, but a's went away with its connection, so only b rolls back
            // to it. The transaction open before the scope is still there on b, and so the run
            // ends with "pending true".
            conn->BeginScope();
            lose(conn, u"a"_s);
            conn->CancelScope();
        },
        {u"a: savepoint sp1"_s, u"b: savepoint sp1"_s, u"pending true"_s, u"b: rollback to sp1"_s,
            u"b: release sp1"_s, u"a: forget"_s, u"pending true"_s}},
    // Both reconnected before the next step, which is cancelled: the lost work still waits.
    {"ManualSavingKeepsLostWorkPendingForTheUsersRollback", false, true, false,
        [](TConnDesc *conn) {
            // Manual saving leaves both transactions open after the first scope, and then both are
            // lost. The second scope starts new ones and its cancel rolls them back, yet the log
            // ends with "pending true", unlike a cancel with no lost work behind it.
            oneScope(conn);
            lose(conn, u"a"_s);
            lose(conn, u"b"_s);
            conn->BeginScope();
            conn->CancelScope();
        },
        {u"a: start"_s, u"b: start"_s, u"pending true"_s, u"a: start"_s, u"b: start"_s,
            u"pending true"_s, u"a: rollback"_s, u"b: rollback"_s, u"pending true"_s}},
    {"EndOrCancelWithoutAScopeDoesNothing", true, false, false,
        [](TConnDesc *conn) {
            // With no scope open, both calls must leave the log empty and the depth at 0, not
            // below it.
            conn->EndScope();
            conn->CancelScope();
        },
        {}},
};

// The fixture already derives from the test base class, so the parameter comes in through the
// interface class alone.
class ConnScopeCases : public ConnScopes, public testing::WithParamInterface<ScopeCase>
{ };

TEST_P(ConnScopeCases, CallsEveryTransactionControlInOrder)
{
    const ScopeCase &c = GetParam();
    conn->SetAutoCommit(c.autoCommit);
    actions->manualSave = c.manualSave;
    // Set after SetUp and before the run, because the state at the first begin decides between a
    // start and a savepoint.
    first->open = second->open = c.openBefore;
    c.run(conn);
    EXPECT_EQ(normalised(log), c.expected);
    // Holds for every row, the raising one included: a scope that ends with an error must still be
    // closed.
    EXPECT_EQ(conn->ScopeDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(ConnDesc, ConnScopeCases, testing::ValuesIn(kScopeCases),
    [](const testing::TestParamInfo<ScopeCase> &p) { return std::string(p.param.name); });

// A step that failed inside an automatic-saving guard used to be committed: the scope's cancel
// did nothing, so the guard's release ended the scope normally.
TEST_F(ConnScopes, CancelScopeDidNothingSoAFailedStepWasCommitted)
{
    // Both passes share one fixture, so the log and the open marks are set afresh each time round.
    for (const bool openBefore : {false, true}) {
        SCOPED_TRACE(openBefore ? "inside an open transaction" : "no transaction open");
        log.clear();
        first->open = second->open = openBefore;
        try {
            // The guard lives inside the try block, so unwinding releases it before the handler is
            // entered. That release must see that an exception is under way and cancel the scope
            // instead of ending it.
            const IInterfacePtr guard = AutoSaveTransaction(conn);
            ASSERT_NE(guard, nullptr);
            throw Exception(u"step failed"_s);
        } catch (const Exception &) { }
        // Looks for the word anywhere in a line, so a commit by the actions is caught as well as
        // one by a connection.
        for (const QString &line : log)
            EXPECT_FALSE(line.contains(u"commit"_s)) << line.toStdString();
        // Two matches mean one rollback for each connection. An open transaction is rolled back to
        // the savepoint only, and one started by the guard is rolled back whole.
        EXPECT_EQ(log.filter(openBefore ? u"rollback to"_s : u": rollback"_s).size(), 2);
        // The work that was open before the guard must still be open, and a transaction the guard
        // started must not be left behind.
        EXPECT_EQ(first->open, openBefore);
        EXPECT_EQ(conn->ScopeDepth(), 0);
    }
}

// ---- Aliases ----------------------------------------------------------------------------------

class AliasLists : public DataLayerTest
{
protected:
    void SetUp() override
    {
        InitRootEnv();
        ResetDatabaseKind();
    }
    // The order follows who refers to whom: aliases point to connection descriptors, and alias
    // lists sit in the service slots of the root environment, which therefore goes last.
    void TearDown() override
    {
        ClearAliasLists();
        DoneConnDescList();
        ResetDatabaseKind();
        DoneRootEnv();
    }

    // An aliases table with the given columns and rows.
    TMemDataSet *table(const QStringList &columns, const std::vector<QStringList> &rows)
    {
        TMemDataSet *data = TMemDataSet::Create(owner());
        // The columns must be defined before the data set is opened. Each one is a string of up to
        // 40 characters.
        for (const QString &column : columns)
            data->FieldDefs()->Add(column, ftString, 40);
        data->Open();
        for (const QStringList &row : rows) {
            data->Append();
            // Goes by the length of the row, so a row may be shorter than the column list, and the
            // fields left over are not set. It must not be longer.
            for (int i = 0; i < row.size(); ++i)
                data->Fields()->Fields(i)->SetAsString(row[i]);
            data->Post();
        }
        return data;
    }
};

TEST_F(AliasLists, DefaultAliasesTakeTheirPrefixesFromTheServerKindAtCreation)
{
    struct Case
    {
        const char *name;
        TDatabaseKind kind;
        QString setupPrefix;
        QString mainPrefix;
    };
    const Case cases[] = {
        {"kind not yet known", TDatabaseKind::Unknown, u"SETUP_"_s, {}},
        {"SQL Server", TDatabaseKind::Other, u"dbo.SETUP_"_s, u"dbo."_s},
        {"PostgreSQL", TDatabaseKind::PostgreSQL, u"SETUP_"_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before the list is made, because the two default aliases take their prefixes at
        // that moment. Other gives "dbo.SETUP_" and "dbo.", while the remaining kinds give
        // "SETUP_" and an empty prefix.
        SetServerKind(c.kind);
        const OwnedPtr<TKIVAliasList> list(TKIVAliasList::Create());
        // Stops the test here if an alias is missing, since the lines below index into the list.
        ASSERT_EQ(list->Count(), 2);
        EXPECT_EQ(list->AliasAt(0)->GetName(), u"  SETUP  "_s);
        EXPECT_EQ(list->AliasAt(0)->GetDisplayName(), u"Основные настройки"_s);
        EXPECT_EQ(list->AliasAt(0)->ObjectPrefix(), c.setupPrefix);
        EXPECT_EQ(list->AliasAt(1)->GetName(), u"KIV"_s);
        EXPECT_EQ(list->AliasAt(1)->GetDisplayName(), u"Основные данные"_s);
        EXPECT_EQ(list->AliasAt(1)->ObjectPrefix(), c.mainPrefix);
    }
}

TEST_F(AliasLists, LoadingReadsEveryColumnOnceWithFallbackColumnsAndUpdatesDefaultsByName)
{
    const OwnedPtr<TKIVAliasList> list(TKIVAliasList::Create());
    // The KIV row matches a default alias and updates it, ARCH is new and is added, and the row
    // without a ROOTID is skipped. Two defaults and one addition make the count of 3 below.
    TMemDataSet *rows = table({u"ROOTID"_s, u"NAME"_s, u"DATABASENAME"_s, u"ObjectPrefix"_s,
                                  u"ObjectSuffix"_s, u"Extra"_s},
        {{u"KIV"_s, u"Данные"_s, u"KIVB_DEMO_PGS"_s, u"dbo."_s, u"_V"_s, u"x"_s},
            {u"ARCH"_s, u"Архив"_s, u"ARCH_PGS"_s, {}, {}, u"y"_s},
            {{}, u"Без имени"_s, u"NONE"_s, {}, {}, u"z"_s}});
    list->LoadFromDataSet(rows, false);
    EXPECT_TRUE(list->Loaded());
    ASSERT_EQ(list->Count(), 3);

    // The search ignores case, and the alias found is the default one, now carrying the values of
    // its row.
    TAliasDesc *main = list->FindAlias(u"kiv"_s);
    EXPECT_EQ(main->GetDisplayName(), u"Данные"_s);
    EXPECT_EQ(main->ObjectPrefix(), u"dbo."_s);
    EXPECT_EQ(main->ObjectSuffix(), u"_V"_s);
    // A column with no meaning of its own is kept as a parameter of the alias under its upper-case
    // name.
    EXPECT_EQ(main->GetParamValue(u"EXTRA"_s), u"x"_s);
    EXPECT_EQ(main->GetParamValue(u"DATABASENAME"_s), u"KIVB_DEMO_PGS"_s);
    EXPECT_EQ(list->FindAlias(u"ARCH"_s)->GetParamValue(u"EXTRA"_s), u"y"_s);
    // No row named this alias, so it keeps its default display name.
    EXPECT_EQ(list->AliasAt(0)->GetDisplayName(), u"Основные настройки"_s);
    EXPECT_EQ(DatabaseKind().Kind, TDatabaseKind::PostgreSQL);
    // All rows share the connection with the empty name; the last row's database set it.
    EXPECT_EQ(main->GetConnDesc(), ConnDescList()->ForceConn(QString()));
    EXPECT_EQ(main->GetConnDesc()->InternalDatabaseName(), u"ARCH_PGS"_s);

    // The list is already loaded, so a second load is ignored and LATE never gets in.
    // FindAliasDesc reports that with null, while FindAlias throws, as it does for a blank name.
    TMemDataSet *again = table({u"ROOTID"_s}, {{u"LATE"_s}});
    list->LoadFromDataSet(again, false);
    EXPECT_EQ(list->FindAliasDesc(u"LATE"_s), nullptr);
    EXPECT_THROW(list->FindAlias(u"LATE"_s), Exception);
    EXPECT_THROW(list->FindAlias(u"  "_s), Exception);
}

TEST_F(AliasLists, BlankRootIdLoadsIntoTheFirstAliasOnlyWhenAsked)
{
    for (const bool useFirst : {false, true}) {
        SCOPED_TRACE(useFirst ? "use first for blank" : "skip blank");
        // A list loads only once, so each pass needs a new one.
        const OwnedPtr<TKIVAliasList> list(TKIVAliasList::Create());
        // Uses DATABASE and TablePrefix where the loading test above uses DATABASENAME and
        // ObjectPrefix; either spelling of the prefix column ends up as the object prefix.
        TMemDataSet *rows = table({u"ROOTID"_s, u"NAME"_s, u"DATABASE"_s, u"TablePrefix"_s},
            {{u" "_s, u"Настройки"_s, u"SETUP_MSS"_s, u"dbo.S_"_s}});
        list->LoadFromDataSet(rows, useFirst);
        TAliasDesc *setup = list->AliasAt(0);
        EXPECT_EQ(setup->GetName(), u"  SETUP  "_s);
        EXPECT_EQ(setup->GetDisplayName(), useFirst ? u"Настройки"_s : u"Основные настройки"_s);
        EXPECT_EQ(setup->ObjectPrefix(), useFirst ? u"dbo.S_"_s : u"SETUP_"_s);
        // Used or skipped, a row with a blank ROOTID never adds an alias.
        EXPECT_EQ(list->Count(), 2);
        // The _MSS suffix can set the kind during a load, and the next list would then start with
        // "dbo.SETUP_" in place of "SETUP_".
        ResetDatabaseKind();
    }
}

TEST_F(AliasLists, LaterDboPrefixSwitchesTheConnectionToExec)
{
    const OwnedPtr<TKIVAliasList> list(TKIVAliasList::Create());
    TAliasDesc *alias = list->ForceAlias(u"DEMO"_s);
    SetServerKindFromName(alias->GetConnDesc(), u"DEMO_PGS"_s, {});
    // Makes sure the connection starts from spkSelect, so that the change after the prefix is set
    // can only come from the prefix.
    ASSERT_EQ(alias->GetConnDesc()->SelectProcKind(), spkSelect);
    alias->SetObjectPrefix(u"dbo.DEMO_"_s);
    EXPECT_EQ(alias->GetConnDesc()->SelectProcKind(), spkExec);
    EXPECT_EQ(alias->GetConnDesc()->ParamPrefix(), u"@"_s);
}

TEST_F(AliasLists, AliasListFillsOnlyEmptyActionSlotsAndOffersItsRollback)
{
    QStringList calls;
    auto mainModule = std::make_shared<RecordingTrnActions>(&calls);
    // Filled before the list exists, so that the list finds this slot taken and the other two
    // empty.
    RootEnv()->setService<IrTrnCtrl>(mainModule);
    {
        // The inner block ends the life of the list. After it, the slots the list had filled must
        // be empty again, and the one it found taken must still hold the same actions.
        const OwnedPtr<TKIVAliasList> list(TKIVAliasList::Create());
        EXPECT_EQ(RootEnv()->service<IrTrnCtrl>(), mainModule.get());
        EXPECT_EQ(RootEnv()->service<IrVerCtrl>(), static_cast<IrVerCtrl *>(list.get()));
        EXPECT_EQ(RootEnv()->service<IrAliases>(), static_cast<IrAliases *>(list.get()));
    }
    EXPECT_EQ(RootEnv()->service<IrTrnCtrl>(), mainModule.get());
    EXPECT_EQ(RootEnv()->service<IrVerCtrl>(), nullptr);
    EXPECT_EQ(RootEnv()->service<IrAliases>(), nullptr);
}

TEST_F(AliasLists, AliasListOfPrefersTheOwnersListAndMakesTheProgramsListOnce)
{
    TKIVAliasList *program = AliasListOf(nullptr);
    ASSERT_NE(program, nullptr);
    // Takes over the program's list, so it is freed when the test ends. The owner has no list of
    // its own here, so asking for the owner's must give this same one.
    const OwnedPtr<TKIVAliasList> holder(program);
    EXPECT_EQ(AliasListOf(owner()), program);
    EXPECT_EQ(AliasListRefOf(owner()), static_cast<IAliasListRef *>(program));
    EXPECT_EQ(AliasAt(nullptr, 1)->GetName(), u"KIV"_s);
}

} // namespace
} // namespace kiv

namespace kiv {
namespace {

// A data set that knows its key, carries the changed mark itself and loses its position when
// re-read (as a server query does), so that only a locate brings it back.
class TKeyedProbe : public TMemDataSet, public IPrimaryKeyControl, public ITableDesc
{
    KIV_CLASS(TKeyedProbe, TMemDataSet)

public:
    // Makes the interfaces and the property known at run time, so that code holding a plain data
    // set can find the key, the changed mark and the master to refresh by asking for them.
    static void describe(ClassBuilder<TKeyedProbe> &c)
    {
        c.implements<IPrimaryKeyControl>();
        c.implements<ITableDesc>();
        c.prop(u"MasterDataSetUpdate"_s, &TKeyedProbe::m_masterUpdate);
    }

    int refreshes = 0;
    // The one place where the changed mark lives: GetUpdated, SetUpdated and the general flag
    // methods all read and write this set, so they can't disagree.
    TKIVDataSetFlags flags;
    TDataSet *m_masterUpdate = nullptr;

    TDataSet *GetDataSet() override { return this; }
    void Apply() override { }
    void Requery() override { }
    void RememberKey() override { }
    void ClearCaches() override { }
    QString GetKeyFieldNames() override { return u"ID"_s; }
    Variant GetKeyValue() override { return FieldValues(u"ID"_s); }
    // Left empty on purpose of the test: if the position is right after a refresh, the caller has
    // located the key itself.
    void RefreshPosition() override { }
    void RelinkMaster() override { }
    void KeyControlHook() override { }

    bool GetCanceled() override { return false; }
    bool GetCanceledInsert() override { return false; }
    void SetCanceled(bool) override { }
    void SetCanceledInsert(bool) override { }
    bool GetUpdated() override { return flags.contains(dfUpdated); }
    void SetUpdated(bool value) override { flags.set(dfUpdated, value); }
    TKIVDataSetFlags GetFlags() override { return flags; }
    bool TestFlag(TKIVDataSetFlag flag) override { return flags.contains(flag); }
    void SetFlag(TKIVDataSetFlag flag, bool value) override { flags.set(flag, value); }
    // Returns true only when the flag was not set before, so the result tells whether the call
    // changed anything. ExcludeFlag does the same the other way round and returns true only when
    // the flag was set.
    bool IncludeFlag(TKIVDataSetFlag flag) override
    {
        const bool was = flags.contains(flag);
        flags.include(flag);
        return !was;
    }
    bool ExcludeFlag(TKIVDataSetFlag flag) override
    {
        const bool was = flags.contains(flag);
        flags.exclude(flag);
        return was;
    }

protected:
    using TMemDataSet::TMemDataSet;

    void DoAfterRefresh() override
    {
        ++refreshes;
        // Moves to the first row, ID 1, so that a test expecting ID 2 passes only if the key was
        // saved before the refresh and located after it.
        First();
        TMemDataSet::DoAfterRefresh();
    }
};

class AliasTransactions : public AliasLists
{
protected:
    void SetUp() override
    {
        // The base class creates the root environment that the service below is put into.
        AliasLists::SetUp();
        actions = std::make_shared<RecordingTrnActions>(&log);
        // Done before the list is made, since the list leaves an occupied slot alone. The
        // "pending" lines in the log come from these actions.
        RootEnv()->setService<IrTrnCtrl>(actions);
        list.reset(TKIVAliasList::Create());
        TConnDesc *shared = list->AliasAt(0)->GetConnDesc();
        for (const QString &name : {u"a"_s, u"b"_s}) {
            TRecordingTrnControl *made = TRecordingTrnControl::Create(connect(shared));
            made->SetDesc(shared);
            made->name = name;
            made->log = &log;
            // Both connections begin with an open transaction, so a commit or rollback has work to
            // do without any scope being opened.
            made->open = true;
            controls.push_back(made);
        }
    }
    void TearDown() override
    {
        // The list must give up its service slots while the root environment still exists, and the
        // base class ends that environment.
        list.reset();
        AliasLists::TearDown();
    }

    TKeyedProbe *keyed(const QString &name, bool changed)
    {
        TKeyedProbe *data = TKeyedProbe::Create(owner());
        data->SetName(name);
        data->FieldDefs()->Add(u"ID"_s, ftInteger, 0);
        data->Open();
        for (int id : {1, 2, 3})
            data->AppendRecord({Variant(id)});
        // Stands on the middle one of three rows, so neither the first nor the last row can pass
        // for a restored position.
        data->Locate(u"ID"_s, Variant(2), {});
        data->SetUpdated(changed);
        return data;
    }

    QStringList log;
    std::shared_ptr<RecordingTrnActions> actions;
    OwnedPtr<TKIVAliasList> list;
    std::vector<TRecordingTrnControl *> controls;
};

TEST_F(AliasTransactions, CommitAllCommitsEveryOpenConnectionOnceThenClearsPending)
{
    // Only a still has a transaction, and its commit is logged once although the list holds two
    // aliases. The closed connection b is passed over.
    controls[1]->open = false;
    list->CommitAll();
    EXPECT_EQ(log, (QStringList {u"a: commit"_s, u"pending false"_s}));
}

// The commit step of all aliases did no work and still told the actions that nothing was
// pending, so Save and Cancel went off while the server transaction stayed open.
TEST_F(AliasTransactions, CommitAllDidNoWorkButClearedPending)
{
    // The commit of a throws. The error must reach the caller, the transaction must stay open, and
    // the pending mark must stay as it was, so that the user can try again or cancel.
    controls[0]->failCommit = true;
    EXPECT_THROW(list->CommitAll(), Exception);
    EXPECT_FALSE(log.contains(u"pending false"_s));
    EXPECT_TRUE(controls[0]->open);
}

// A connection that lost its work made the commit of all aliases report everything as saved.
TEST_F(AliasTransactions, CommitAllRaisesForLostWorkUntilRollbackAllAfterSavingTheRest)
{
    controls[0]->loseConnection();
    // The first attempt commits b and then raises for a. The second finds nothing left to commit
    // and still raises, because a failed commit does not make the lost work forgotten.
    for (int attempt : {1, 2}) {
        SCOPED_TRACE(attempt);
        log.clear();
        try {
            list->CommitAll();
            ADD_FAILURE() << "the lost work was reported as saved";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf16(kLostWork));
        }
        EXPECT_EQ(log, attempt == 1 ? QStringList {u"b: commit"_s} : QStringList {});
    }
    log.clear();
    // Rolling back is what ends the lost period: a forgets it, and b has no open transaction left
    // to roll back. The commit after that raises nothing.
    list->RollbackAll();
    EXPECT_EQ(log, (QStringList {u"a: forget"_s, u"pending false"_s}));
    log.clear();
    list->CommitAll();
    EXPECT_EQ(log, (QStringList {u"pending false"_s}));
}

TEST_F(AliasTransactions, RollbackAllRefreshesOnlyLiveChangedDataSetsKeepingTheirKeys)
{
    TKeyedProbe *changed = keyed(u"Changed"_s, true);
    TKeyedProbe *master = keyed(u"Master"_s, false);
    // The master has no changed mark itself, so it is refreshed only because the changed data set
    // names it in this property.
    changed->m_masterUpdate = master;
    TKeyedProbe *untouched = keyed(u"Untouched"_s, false);
    TKeyedProbe *freed = keyed(u"Freed"_s, true);
    controls[0]->dataSets = {changed, untouched, freed};
    controls[1]->dataSets = {};
    // Freed while its connection rolls back: the refresh must skip it.
    controls[0]->onRollback = [freed] { freed->Free(); };

    list->RollbackAll();
    EXPECT_EQ(changed->refreshes, 1);
    // The refresh moved the data set to ID 1, so finding ID 2 here proves that the key was located
    // again.
    EXPECT_EQ(changed->FieldValues(u"ID"_s), Variant(2));
    EXPECT_EQ(master->refreshes, 1);
    EXPECT_EQ(master->FieldValues(u"ID"_s), Variant(2));
    EXPECT_EQ(untouched->refreshes, 0);
    EXPECT_FALSE(changed->GetUpdated());
    EXPECT_EQ(log.filter(u"rollback"_s).size(), 2);
    // Pending is cleared last, after both connections have been rolled back.
    EXPECT_EQ(log.back(), u"pending false"_s);
}

} // namespace
} // namespace kiv
