/*
 * Runs connections, queries and update objects against a recording driver, so the tests can
 * compare the exact SQL texts, parameters and connect settings that would go to a server. A test
 * files results or errors under a statement's text, works the components, then reads the driver's
 * log of calls. The fixture supplies a connection, an owner that frees the components and two
 * ready rows. A driver has to be prepared before the connect that will use it. The streaming test
 * does without the fixture and builds its components from a form text.
 */
#include "platform/classes/classregistry.h"
#include "platform/classes/componentstreaming.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/exceptions.h"
#include "platform/core/streammemory.h"
#include "platform/core/streamstring.h"
#include "platform/core/tickcount.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "platform/db/tparams.h"
#include "platform/sql/esqlerror.h"
#include "platform/sql/loginprompt.h"
#include "platform/sql/sqlclasses.h"
#include "platform/sql/sqlscalar.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "platform/sql/tzreadonlyquery.h"
#include "platform/sql/tzupdatesql.h"
#include "sqltesting.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// A connection named "Conn" on recording drivers, and queries on it; everything belongs to one
// owner freed at the end.
class ZQueryTest : public testing::Test
{
protected:
    // The members are initialised before this body runs, so conn and drivers can be used here.
    // Many tests count on the two rows filed below, with ids 1 and 2.
    ZQueryTest()
    {
        conn->SetName(u"Conn"_s);
        RecordingDriver::Result rows;
        rows.columns = {RecordingDriver::column(u"id"_s, ftInteger),
            RecordingDriver::column(u"name"_s, ftString, 20)};
        rows.addRow({1, u"Один"_s}).addRow({2, u"Два"_s});
        // The rows are filed under the text of kSelect. A query that sends the same words written
        // out as a literal gets them too.
        drivers.next().setResult(kSelect, rows);
    }

    // Another query class is named explicitly, as in query<TZReadOnlyQuery>. The owner frees the
    // query, so a test calls Free itself when the query has to go earlier.
    template<class Q = TZQuery> Q *query(const QString &name, const QString &sql)
    {
        Q *q = Q::Create(owner.get());
        q->SetName(name);
        q->SetConnection(conn);
        q->SQL()->SetText(sql);
        return q;
    }
    // A query over kSelect with update statements for its rows.
    TZQuery *updatable(
        const QString &modify, const QString &insert = {}, const QString &remove = {})
    {
        // The name is fixed, so messages about this query begin with "Q: ". The insert and delete
        // texts stay empty unless given, which the test of refused changes relies on.
        TZQuery *q = query(u"Q"_s, kSelect);
        TZUpdateSQL *update = TZUpdateSQL::Create(owner.get());
        update->ModifySQL()->SetText(modify);
        update->InsertSQL()->SetText(insert);
        update->DeleteSQL()->SetText(remove);
        q->SetUpdateObject(update);
        return q;
    }
    // Used before a connect to file results and after it to read what was sent.
    RecordingDriver &driver() { return drivers.driver(); }
    // The statements recorded after `from`.
    QStringList sqlSince(qsizetype from) { return driver().sqlLog().mid(from); }

    const QString kSelect = u"select id, name from t"_s;
    // The order of these members matters. The initialiser of conn needs owner, and destruction
    // runs in reverse, so the owner frees the components while the recording drivers still exist.
    RecordingDriverScope drivers;
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    TZConnection *conn = TZConnection::Create(owner.get());
};

using ZConnection = ZQueryTest;

// Applies the same ten setters forwards and backwards to a new connection each time. Neither order
// may create a driver before Connect, and both must end in the same connect parameters.
TEST_F(ZConnection, settingsTakeEffectOnlyAtConnectWhateverTheirOrder)
{
    using Step = std::function<void(TZConnection *)>;
    const std::vector<Step> steps = {
        [](TZConnection *c) { c->SetAutoEncodeStrings(true); },
        [](TZConnection *c) { c->SetHostName(u"db.local"_s); },
        [](TZConnection *c) { c->SetPort(6543); },
        [](TZConnection *c) { c->SetDatabase(u"kiv"_s); },
        [](TZConnection *c) { c->SetUser(u"оператор"_s); },
        [](TZConnection *c) { c->SetPassword(u"Pw;'x"_s); },
        [](TZConnection *c) { c->SetProtocol(u"postgresql-8"_s); },
        [](TZConnection *c) { c->SetCatalog(u"cat"_s); },
        [](TZConnection *c) { c->SetLibraryLocation(u"/opt/lib/libpq.so"_s); },
        [](TZConnection *c) { c->SetTransactIsolationLevel(tiReadCommitted); },
    };
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "in order");
        TZConnection *c = TZConnection::Create(owner.get());
        // Reversed, i = 0 picks step 10 - 1 - 0 = 9, the isolation level, and i = 9 picks step 0.
        for (std::size_t i = 0; i < steps.size(); ++i)
            steps[reversed ? steps.size() - 1 - i : i](c);
        // Taken after the setters, so the growth by one below is what Connect itself asked for. In
        // the second pass the list already holds the first pass's request.
        const qsizetype asked = drivers.protocols().size();
        EXPECT_FALSE(c->Connected());
        EXPECT_EQ(c->driver(), nullptr);
        c->Connect();
        ASSERT_EQ(drivers.protocols().size(), asked + 1);
        EXPECT_EQ(drivers.protocols().last(), u"postgresql-8"_s);
        const SqlConnectParams &p = driver().connectParams();
        EXPECT_EQ(p.hostName, u"db.local"_s);
        EXPECT_EQ(p.port, 6543);
        EXPECT_EQ(p.database, u"kiv"_s);
        EXPECT_EQ(p.user, u"оператор"_s);
        EXPECT_EQ(p.password, u"Pw;'x"_s);
        EXPECT_EQ(p.catalog, u"cat"_s);
        EXPECT_EQ(p.libraryLocation, u"/opt/lib/libpq.so"_s);
        EXPECT_EQ(p.isolationLevel, tiReadCommitted);
        // No setter touched the login prompt, so this is the value a new connection starts with.
        EXPECT_FALSE(p.loginPrompt);
        EXPECT_TRUE(c->Connected());
    }
}

TEST_F(ZConnection, theTwoPropertyLinesOfMssqlReachTheDriverAsGiven)
{
    conn->SetProtocol(u"mssql"_s);
    conn->SetControlsCodePage(cCP_UTF16);
    // Cleared after the code page is set, so that the list starts empty and holds just the two
    // lines added next, in that order.
    conn->Properties()->Clear();
    conn->Properties()->Add(u"controls_cp=CP_UTF16"_s);
    conn->Properties()->Add(u"AutoEncodeStrings=ON"_s);
    conn->SetTransactIsolationLevel(tiReadUncommitted);
    // Prepared before Connect, so that the connection gets a driver of the SQL Server dialect. The
    // one from the fixture was made without naming a dialect.
    drivers.next(SqlDialect::SqlServer);
    conn->Connect();
    EXPECT_EQ(driver().dialect(), SqlDialect::SqlServer);
    EXPECT_EQ(driver().connectParams().properties,
        (QStringList {u"controls_cp=CP_UTF16"_s, u"AutoEncodeStrings=ON"_s}));
    EXPECT_EQ(driver().connectParams().isolationLevel, tiReadUncommitted);
    EXPECT_EQ(conn->Properties()->Text(), u"controls_cp=CP_UTF16\nAutoEncodeStrings=ON\n"_s);
}

// A component and not a lambda, because OnLogin is bound to a method of an object. The owner frees
// it with the rest.
class TLoginAnswer : public TComponent
{
    KIV_CLASS(TLoginAnswer, TComponent)

public:
    void answer(TObject *, QString &user, QString &password)
    {
        // Noted before the name is overwritten, so the list shows what the connection proposed,
        // "guest", and not the answer "admin".
        asked << user;
        user = u"admin"_s;
        password = u"typed"_s;
    }
    QStringList asked;

protected:
    using TComponent::TComponent;
};

// Goes through three logins in turn: answered by OnLogin, refused by the shell's handler, and
// accepted by it. What was typed must reach the driver, while the connection's own Password stays
// empty.
TEST_F(ZConnection, aLoginPromptAsksOnLoginOrTheShellsHandler)
{
    conn->SetUser(u"guest"_s);
    conn->SetLoginPrompt(true);
    auto *answer = TLoginAnswer::Create(owner.get());
    conn->OnLogin = MakeMethod<&TLoginAnswer::answer>(answer);
    conn->Connect();
    EXPECT_EQ(answer->asked, QStringList {u"guest"_s});
    EXPECT_EQ(driver().connectParams().user, u"admin"_s);
    EXPECT_EQ(driver().connectParams().password, u"typed"_s);
    EXPECT_TRUE(conn->Password().isEmpty()) << "a typed password is not kept";
    // Without this the next Connect would find the connection open and there would be no second
    // login to test.
    conn->Disconnect();

    // With OnLogin empty the question goes to the handler set below. A false answer ends Connect
    // with EAbort and leaves the connection closed.
    conn->OnLogin = {};
    setLoginPromptHandler([](const QString &, QString &, QString &) { return false; });
    EXPECT_THROW(conn->Connect(), EAbort);
    EXPECT_FALSE(conn->Connected());
    setLoginPromptHandler([](const QString &, QString &user, QString &password) {
        user = u"shell"_s;
        password = u"pw"_s;
        return true;
    });
    conn->Connect();
    EXPECT_EQ(driver().connectParams().user, u"shell"_s);
    // The handler is set by a free function and not on the connection, so it would outlast this
    // test and answer the logins of later ones.
    setLoginPromptHandler({});
}

// The link between a connection and its data sets has two ends. Freeing a data set takes it off
// the list, and freeing the connection closes the remaining data set and clears its Connection.
TEST_F(ZConnection, dataSetsAreListedAndDetachedWhenEitherSideIsFreed)
{
    TZQuery *a = query(u"A"_s, kSelect);
    TZQuery *b = query(u"B"_s, kSelect);
    ASSERT_EQ(conn->DataSetCount(), 2);
    EXPECT_EQ(conn->DataSets(1), b);
    a->Open();
    b->Open();
    conn->Disconnect();
    EXPECT_FALSE(a->Active()) << "disconnecting closes the data sets";
    EXPECT_FALSE(b->Active());

    // B moves from index 1 to index 0, so an index into DataSets does not hold once a data set is
    // freed.
    a->Free();
    ASSERT_EQ(conn->DataSetCount(), 1);
    EXPECT_EQ(conn->DataSets(0), b);
    RecordingDriver::Result none;
    none.columns = {RecordingDriver::column(u"id"_s, ftInteger)};
    // The disconnect ended the work of the first driver, so opening B connects anew and needs a
    // driver with its own result for kSelect. One column without rows is enough to open.
    drivers.next().setResult(kSelect, none);
    b->Open();
    // From here conn points to a freed object, so the rest of the test asks B alone.
    conn->Free();
    EXPECT_EQ(b->Connection(), nullptr);
    EXPECT_FALSE(b->Active());
    EXPECT_EQ(messageOf<EDatabaseError>([&] { b->Open(); }),
        u"B: Не задано соединение с базой данных (Connection)"_s);
}

// Two queries show the same rows, one browsing on the second row and one with an unposted edit.
// After a rollback the first is read again and put back on its row, while the second keeps its
// edit.
TEST_F(ZConnection, rollbackRefreshesTheBrowsingDataSetsAndKeepsTheirRow)
{
    TZQuery *browsing = query(u"A"_s, kSelect);
    TZQuery *editing = updatable(u"update t set name = :name where id = :OLD_id"_s);
    browsing->Open();
    browsing->Next();
    editing->Open();
    editing->Edit();
    editing->FieldByName(u"name"_s)->SetAsString(u"правка"_s);
    conn->StartTransaction();
    // Taken after StartTransaction, so BEGIN is left out. The count of calls serves as an index
    // into sqlLog, so the two have to grow together.
    const qsizetype from = driver().calls().size();
    conn->Rollback();
    // One kSelect and not two: a second would mean that the query being edited was read again as
    // well.
    EXPECT_EQ(sqlSince(from), (QStringList {u"ROLLBACK"_s, kSelect}));
    EXPECT_EQ(browsing->FieldByName(u"id"_s)->AsInteger(), 2);
    EXPECT_EQ(editing->State(), dsEdit);
    EXPECT_EQ(editing->FieldByName(u"name"_s)->AsString(), u"правка"_s);
}

// Connect itself sends the first BEGIN, and a commit is followed at once by the next one, so
// InTransaction is true on both sides of Commit.
TEST_F(ZConnection, withoutAutoCommitATransactionIsAlwaysOpen)
{
    conn->SetAutoCommit(false);
    conn->Connect();
    EXPECT_TRUE(conn->InTransaction());
    conn->Commit();
    EXPECT_TRUE(conn->InTransaction());
    EXPECT_EQ(driver().sqlLog(), (QStringList {u"BEGIN"_s, u"COMMIT"_s, u"BEGIN"_s}));
}

// Every reading of the clock is 7 ms after the last one.
class SteppingTicks : public TickSource
{
public:
    // The object is the clock for as long as it lives. The destructor sets no source at all and
    // does not restore an earlier one, so two of these must not be nested.
    SteppingTicks() { setTickSource(this); }
    ~SteppingTicks() override { setTickSource(nullptr); }
    // The first reading is 1007 and the second 1014, so a duration taken from two readings in a
    // row is 7. A sleep moves the clock on without any waiting.
    quint64 ticks() override { return m_now += 7; }
    void sleep(quint32 milliseconds) override { m_now += milliseconds; }

private:
    quint64 m_now = 1000;
};

// Two statements of 7 ms each are reported one by one, and the query's ExecutionTime is their sum,
// 14. An extra reading of the clock inside a statement would change these numbers.
TEST_F(ZConnection, everyStatementsDurationReachesTheObserver)
{
    std::vector<TZStatementTiming> heard;
    conn->setStatementObserver([&](const TZStatementTiming &t) { heard.push_back(t); });
    TZQuery *q = query(u"Q"_s, u"update t set a = 1; update t set b = :B"_s);
    const SteppingTicks ticks;
    q->ExecSQL();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].text, u"update t set a = 1"_s);
    // The observer hears the text as it was sent, with $1 in the place of :B. Numbering starts
    // afresh with each statement.
    EXPECT_EQ(heard[1].text, u"update t set b = $1"_s);
    EXPECT_EQ(heard[1].origin, q);
    EXPECT_EQ(heard[1].elapsedMs, 7u);
    EXPECT_EQ(q->ExecutionTime(), 14u);
}

using ZQuery = ZQueryTest;

// Sends one text through both dialects and checks that values travel apart from it, as parameters,
// with only the style of the placeholders differing.
TEST_F(ZQuery, statementsCarryPlaceholdersAndNeverTheValues)
{
    // Holds a quote, a semicolon and a comment mark. If the value were pasted into the statement,
    // the word DROP would turn up in the recorded text.
    const QString hostile = u"x'; DROP TABLE t; --"_s;
    const struct
    {
        const char *protocol;
        SqlDialect dialect;
        QString sent;
    } cases[] = {
        {"postgresql-8", SqlDialect::PostgreSQL,
            u"select * from t where name = $1 and id = $2 or name = $1"_s},
        {"mssql", SqlDialect::SqlServer,
            u"select * from t where name = @p1 and id = @p2 or name = @p1"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.protocol);
        TZConnection *connection = TZConnection::Create(owner.get());
        connection->SetProtocol(QString::fromLatin1(c.protocol));
        RecordingDriver &recording = drivers.next(c.dialect);
        recording.setResult(c.sent, {});
        TZQuery *q = TZQuery::Create(owner.get());
        q->SetConnection(connection);
        q->SQL()->SetText(u"select * from t where name = :NAME and id = :ID or name = :name"_s);
        // Three markers make two parameters, since :NAME and :name differ only in case. The
        // repeated marker gets the number of the first, so the text ends in $1 or @p1 again.
        ASSERT_EQ(q->Params()->Count(), 2);
        q->Params()->ParamByName(u"name"_s)->SetAsString(hostile);
        q->Params()->ParamByName(u"ID"_s)->SetAsInteger(7);
        q->ExecSQL();
        // An ASSERT, because front() on an empty log would be undefined.
        ASSERT_EQ(recording.calls().size(), 1u);
        const RecordingDriver::Call &call = recording.calls().front();
        EXPECT_EQ(call.sql, c.sent);
        EXPECT_FALSE(call.sql.contains(u"DROP"_s));
        ASSERT_EQ(call.params.size(), 2u);
        EXPECT_TRUE(identical(call.params[0].value, Variant(hostile)));
        EXPECT_EQ(call.params[0].dataType, ftString);
        EXPECT_TRUE(identical(call.params[1].value, Variant(7)));
        // Named for messages about the value (a text the server cannot keep).
        EXPECT_EQ(call.params[0].name, u"NAME"_s);
        EXPECT_EQ(call.params[1].name, u"ID"_s);
    }
}

// Turns a value of each listed type into the text form a driver delivers, and expects the field to
// give the same value back. A second row holds nothing but nulls.
TEST_F(ZQuery, rowsReachFieldsOfTheirTypes)
{
    // The integers sit at the edges of their types: -32768 is the lowest 16-bit value, 2147483647
    // the highest 32-bit one, and -9000000000 needs 64 bits.
    const struct
    {
        const char *name;
        TFieldType type;
        int size;
        Variant value;
    } columns[] = {
        {"flag", ftBoolean, 0, Variant(true)},
        {"small", ftSmallint, 0, Variant(-32768)},
        {"ID", ftInteger, 0, Variant(2147483647)},
        {"big", ftLargeint, 0, Variant(-9000000000LL)},
        {"ratio", ftFloat, 0, Variant(0.1)},
        {"amount", ftBCD, 2, Variant(Currency::fromRaw(-12345678901234500))},
        {"cash", ftCurrency, 0, Variant(Currency::fromRaw(12345600))},
        {"wide", ftFMTBcd, 0, Variant(1234567.125)},
        {"day", ftDate, 0, Variant::fromDateTime(EncodeDate(1812, 9, 7))},
        {"at", ftTime, 0, Variant::fromDateTime(EncodeTime(23, 59, 58, 0))},
        {"stamp", ftDateTime, 0, Variant::fromDateTime(EncodeDateTime(2024, 2, 29, 13, 5, 9, 7))},
        {"code", ftFixedChar, 3, Variant(u"ёЁ "_s)},
        {"name", ftString, 20, Variant(u"Дерево 'x'"_s)},
        {"note", ftMemo, 0, Variant(u"строка\nвторая"_s)},
        {"nname", ftWideString, 10, Variant(u"Юникод"_s)},
    };
    RecordingDriver::Result result;
    std::vector<Variant> values;
    for (const auto &c : columns) {
        result.columns.push_back(
            RecordingDriver::column(QString::fromLatin1(c.name), c.type, c.size));
        values.push_back(c.value);
    }
    // The length is passed because the first byte is zero, where a plain literal would end. The
    // five bytes are zero, 0xff, a quote, a backslash and x.
    const QByteArray bytes("\0\xff'\\x", 5);
    result.columns.push_back(RecordingDriver::column(u"data"_s, ftBlob));
    values.push_back(VarArrayFromBytes(bytes));
    result.rows.push_back({});
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The same conversion that serves query parameters writes the server's text here, so the
        // expected values need no second, handwritten form.
        const SqlScalar scalar = SqlScalar::fromParam({values[i], result.columns[i].fieldType});
        result.rows.back().push_back(scalar.canonicalText());
    }
    // The optionals are left without a value, which stands for SQL Null. There are 16 of them, the
    // 15 columns of the table and the blob.
    result.rows.push_back(std::vector<std::optional<QByteArray>>(values.size()));
    driver().setResult(u"select * from every"_s, result);

    TZQuery *q = query(u"Q"_s, u"select * from every"_s);
    q->Open();
    ASSERT_EQ(q->RecordCount(), 2);
    ASSERT_EQ(q->FieldCount(), int(values.size()));
    // The search ignores case, but the field keeps the spelling the server gave.
    EXPECT_EQ(q->FieldByName(u"id"_s)->FieldName(), u"ID"_s);
    // Runs over the table and not over all fields. The blob comes after it at index 15 and has its
    // own check below.
    for (std::size_t i = 0; i < std::size(columns); ++i) {
        const auto &c = columns[i];
        SCOPED_TRACE(c.name);
        const TField *field = q->Fields(int(i));
        EXPECT_EQ(field->DataType(), c.type);
        EXPECT_TRUE(field->Value() == c.value) << testing::PrintToString(field->Value());
    }
    EXPECT_EQ(q->FieldByName(u"name"_s)->Size(), 20);
    // Expects "1234567,125": the field writes a decimal comma where the literal has a point.
    EXPECT_EQ(q->FieldByName(u"wide"_s)->AsString(), u"1234567.125"_s.replace(u'.', u','))
        << "the exact text is kept";
    // Latin-1 maps each byte to one character, so this compares all five bytes, the leading zero
    // included.
    EXPECT_EQ(q->FieldByName(u"data"_s)->AsString(), QString::fromLatin1(bytes));
    q->Next();
    for (int i = 0; i < q->FieldCount(); ++i)
        EXPECT_TRUE(q->Fields(i)->IsNull()) << q->Fields(i)->FieldName().toStdString();
}

// Takes QString::fromUtf8 as the measure for both a string and a memo column, so broken input must
// also give the same replacement characters in the same number.
TEST_F(ZQuery, textsArriveAsTheyWouldThroughQtsDecoder)
{
    // Valid texts use sequences of one to four bytes. The broken ones have a lone 0xff, sequences
    // cut off at the end, an overlong form, an encoded surrogate and 0xf4 0x90 0x80 0x80, which
    // would be U+110000, past the last code point U+10FFFF.
    const QByteArray texts[] = {
        "",
        "plain ascii",
        "Дерево ёЁ",
        "№ 5 — €",
        "emoji \xf0\x9f\x98\x80 end",
        "bad \xff byte",
        "cut \xd0",
        "cut \xe2\x84",
        "overlong \xc0\xaf",
        "surrogate \xed\xa0\x80",
        "beyond \xf4\x90\x80\x80",
        "Кириллица \xe2\x84\x96 \xd0",
    };
    RecordingDriver::Result result;
    result.columns
        = {RecordingDriver::column(u"s"_s, ftString, 40), RecordingDriver::column(u"m"_s, ftMemo)};
    for (const QByteArray &text : texts)
        result.rows.push_back({text, text});
    driver().setResult(u"select s, m from texts"_s, result);
    TZQuery *q = query(u"Q"_s, u"select s, m from texts"_s);
    q->Open();
    ASSERT_EQ(q->RecordCount(), int(std::size(texts)));
    for (const QByteArray &text : texts) {
        // The trace shows hex, since some of these texts cannot be printed as they are.
        SCOPED_TRACE(text.toHex(' ').toStdString());
        EXPECT_EQ(q->Fields(0)->AsString(), QString::fromUtf8(text));
        EXPECT_EQ(q->Fields(1)->AsString(), QString::fromUtf8(text));
        EXPECT_FALSE(q->Fields(0)->IsNull()) << "an empty text is not Null";
        q->Next();
    }
}

// Names are compared without case, so id, ID and id clash. The first keeps its name and the later
// ones get _1 and _2, which lets FieldByName reach all three values.
TEST_F(ZQuery, duplicateColumnNamesGetNumberedFields)
{
    RecordingDriver::Result result;
    result.columns = {RecordingDriver::column(u"id"_s, ftInteger),
        RecordingDriver::column(u"ID"_s, ftInteger), RecordingDriver::column(u"id"_s, ftInteger)};
    result.addRow({1, 2, 3});
    driver().setResult(u"select a.id, b.id, c.id from a, b, c"_s, result);
    TZQuery *q = query(u"Q"_s, u"select a.id, b.id, c.id from a, b, c"_s);
    q->Open();
    EXPECT_EQ(q->FieldByName(u"id"_s)->AsInteger(), 1);
    EXPECT_EQ(q->FieldByName(u"ID_1"_s)->AsInteger(), 2);
    EXPECT_EQ(q->FieldByName(u"id_2"_s)->AsInteger(), 3);
}

// Statements run in order and the last one that returns rows fills the query. In the second case
// an update follows the select and must not displace its rows. A text with no row set at all is an
// error.
TEST_F(ZQuery, openOfSeveralStatementsShowsTheLastRowSet)
{
    RecordingDriver::Result b;
    b.columns = {RecordingDriver::column(u"b"_s, ftInteger)};
    b.addRow({2});
    driver().setResult(u"select 2 as b"_s, b);
    driver().setResult(u"update t set x = 1"_s, {});
    driver().setResult(u"set search_path to s"_s, {});
    const struct
    {
        QString sql;
        QString field;
    } cases[] = {
        {u"-- nothing\n;\nset search_path to s;\nselect id, name from t;\nselect 2 as b"_s, u"b"_s},
        {u"select id, name from t; update t set x = 1"_s, u"name"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        TZQuery *q = query(u"Q"_s, c.sql);
        q->Open();
        EXPECT_NE(q->FindField(c.field), nullptr);
        // The result filed for b has one row. The other case shows the fixture's two rows for the
        // select.
        EXPECT_EQ(q->RecordCount(), c.field == u"b"_s ? 1 : 2);
        // Freed within the loop, so that the next query can take the name Q under the same owner.
        q->Free();
    }
    TZQuery *q = query(u"Q"_s, u"set search_path to s; update t set x = 1"_s);
    EXPECT_EQ(messageOf<EDatabaseError>([&] { q->Open(); }), u"Q: Запрос не вернул набора строк"_s);
    EXPECT_FALSE(q->Active());
}

// The text is not split at the semicolon, so the log has one call and not two. Both :ID markers
// share @p1 because the numbering runs over the whole batch.
TEST_F(ZQuery, sqlServerSendsTheWholeTextAsOneBatch)
{
    conn->SetProtocol(u"mssql"_s);
    RecordingDriver &recording = drivers.next(SqlDialect::SqlServer);
    const QString batch = u"EXEC a @p1; EXEC b @p1"_s;
    recording.setResult(batch, {});
    TZQuery *q = query(u"Q"_s, u"EXEC a :ID; EXEC b :ID"_s);
    q->Params()->ParamByName(u"ID"_s)->SetAsInteger(5);
    q->ExecSQL();
    EXPECT_EQ(recording.sqlLog(), QStringList {batch});
}

// On SQL Server a bracketed name, an N'' string and the comments keep their colons: only the
// marker outside them is a parameter, and the text around it reaches the server unchanged. The
// parameters follow the connection's server also when its protocol is set after the text; a
// value set before keeps its place.
TEST_F(ZQuery, sqlServerTextsKeepTheirBracketedNamesAndStrings)
{
    // Six colons stand before a letter, and only the one in :y is outside brackets, strings and
    // comments. That one becomes @p1.
    const QString text = u"select [a:b], [c?d:e], N'f:g' from t /* :h */ where x = :y -- :z"_s;
    const QString batch = u"select [a:b], [c?d:e], N'f:g' from t /* :h */ where x = @p1 -- :z"_s;
    for (const bool protocolFirst : {true, false}) {
        SCOPED_TRACE(protocolFirst ? "protocol before the text" : "protocol after the text");
        // Both passes start from the PostgreSQL protocol, so the second really does read the text
        // and take the value 5 before the server is known to be SQL Server.
        conn->SetProtocol(u"postgresql-8"_s);
        if (protocolFirst)
            conn->SetProtocol(u"mssql"_s);
        TZQuery *q = query(u"Q"_s, text);
        q->Params()->ParamByName(u"y"_s)->SetAsInteger(5);
        // Changes nothing in the first pass. In the second it is the switch under test: afterwards
        // y must be the sole parameter and still hold 5.
        conn->SetProtocol(u"mssql"_s);
        RecordingDriver &recording = drivers.next(SqlDialect::SqlServer);
        recording.setResult(batch, {});
        q->ExecSQL();
        EXPECT_EQ(recording.sqlLog(), QStringList {batch});
        ASSERT_EQ(q->Params()->Count(), 1);
        EXPECT_EQ(q->Params()->Items(0)->Name(), u"y"_s);
        ASSERT_EQ(recording.calls().size(), 1u);
        ASSERT_EQ(recording.calls().front().params.size(), 1u);
        EXPECT_TRUE(identical(recording.calls().front().params[0].value, Variant(5)));
        // Closes the connection, so that the next pass can change the protocol and then connect to
        // the driver it prepares.
        conn->Disconnect();
        q->Free();
    }
}

// The message is the server's text with the name of the data set in front. The bare text, the
// server's code and the statement stay available as separate parts of the exception.
TEST_F(ZQuery, aServerErrorNamesTheDataSetAndKeepsTheServersText)
{
    const QString sent = u"select * from t where id = $1"_s;
    driver().setError(sent, u"relation \"t\" does not exist"_s, u"42P01"_s);
    TZQuery *q = query(u"Query1"_s, u"select * from t where id = :id"_s);
    // The comparisons below are exact, so this value can appear in neither the message nor the
    // statement, which holds $1 in its place.
    q->Params()->Items(0)->SetAsString(u"секрет"_s);
    try {
        q->Open();
        FAIL() << "the error was swallowed";
    } catch (const ESqlError &e) {
        EXPECT_EQ(e.message(), u"Query1: relation \"t\" does not exist"_s);
        EXPECT_EQ(e.serverMessage(), u"relation \"t\" does not exist"_s);
        EXPECT_EQ(e.nativeCode(), u"42P01"_s);
        EXPECT_EQ(e.statement(), sent);
    }
    EXPECT_FALSE(q->Active());
}

// Inside an open transaction the statements of one ExecSQL are bracketed by a savepoint. If one
// fails, the work goes back to that point and the transaction itself stays usable.
TEST_F(ZQuery, severalStatementsOfExecSqlRunAsOneUnitInATransaction)
{
    // The 3 is the number of rows affected. The text below runs this update twice and RowsAffected
    // is still 3, so the counts are not added up to 6.
    driver().setResult(u"update t set a = 1"_s, {{}, {}, 3});
    driver().setError(u"update t set b = 1"_s, u"boom"_s);
    conn->Connect();
    conn->StartTransaction();
    TZQuery *q = query(u"Q"_s, u"update t set a = 1;\nupdate t set a = 1;"_s);
    qsizetype from = driver().calls().size();
    q->ExecSQL();
    EXPECT_EQ(q->RowsAffected(), 3);
    EXPECT_EQ(sqlSince(from),
        (QStringList {kSave, u"update t set a = 1"_s, u"update t set a = 1"_s, kRelease}));

    q->SQL()->SetText(u"update t set a = 1; update t set b = 1"_s);
    from = driver().calls().size();
    EXPECT_THROW(q->ExecSQL(), ESqlError);
    // After the failure the savepoint is rolled back to and then also released, so none is left
    // behind in the transaction.
    EXPECT_EQ(sqlSince(from),
        (QStringList {kSave, u"update t set a = 1"_s, u"update t set b = 1"_s, kBack, kRelease}));
    EXPECT_TRUE(conn->InTransaction());
    conn->Commit();
    EXPECT_EQ(driver().sqlLog().last(), u"COMMIT"_s);
}

// The detail's :id is filled from the master's field ID through the data source. Opening sends key
// 10, and moving the master to its second row sends the statement again with 20.
TEST_F(ZQuery, aDetailOpensAgainWithTheMastersNewKey)
{
    TMemDataSet *master = TMemDataSet::Create(owner.get());
    master->FieldDefs()->Add(u"ID"_s, ftInteger);
    master->Open();
    master->AppendRecord({10});
    master->AppendRecord({20});
    master->First();
    TDataSource *source = TDataSource::Create(owner.get());
    source->SetDataSet(master);
    const QString sent = u"select id, name from t where owner = $1"_s;
    RecordingDriver::Result lines = RecordingDriver::Result();
    lines.columns = {RecordingDriver::column(u"id"_s, ftInteger)};
    driver().setResult(sent, lines);

    TZQuery *detail = query(u"Lines"_s, u"select id, name from t where owner = :id"_s);
    detail->SetDataSource(source);
    detail->Open();
    master->Next();
    std::vector<Variant> sentKeys;
    // Picks the detail's statement out of the log by its text, so other calls do not count as
    // keys.
    for (const RecordingDriver::Call &call : driver().calls()) {
        if (call.sql == sent)
            sentKeys.push_back(call.params.at(0).value);
    }
    ASSERT_EQ(sentKeys.size(), 2u);
    EXPECT_TRUE(identical(sentKeys[0], Variant(10)));
    EXPECT_TRUE(identical(sentKeys[1], Variant(20)));
    TDataSource *detailSource = TDataSource::Create(owner.get());
    detailSource->SetDataSet(detail);
    // The master would then depend on the detail, which already depends on the master. Such a
    // circle is refused.
    EXPECT_THROW(master->SetMasterSource(detailSource), EDatabaseError);
}

// The refusal shows at three levels: CanModify is false, the field is read-only, and Edit throws
// before the state leaves dsBrowse.
TEST_F(ZQuery, aReadOnlyQueryRefusesChanges)
{
    auto *q = query<TZReadOnlyQuery>(u"R"_s, kSelect);
    q->Open();
    EXPECT_FALSE(q->CanModify());
    EXPECT_TRUE(q->FieldByName(u"name"_s)->ReadOnly());
    EXPECT_THROW(q->Edit(), EDatabaseError);
    EXPECT_EQ(q->State(), dsBrowse);
}

using ZUpdateSQL = ZQueryTest;

// A plain name or NEW_ takes the field's current value, and OLD_ takes the one before the edit.
// MARK is no field and comes from the update object's own parameters. NOPE is found nowhere, so it
// binds Null and leaves a warning.
TEST_F(ZUpdateSQL, parametersTakeNewOldAndOwnValuesAndUnknownNamesBindNull)
{
    const QString modify = u"update t set id = :id, name = :NEW_NAME, mark = :MARK "
                           "where id = :OLD_ID and x = :NOPE"_s;
    const QString sent = u"update t set id = $1, name = $2, mark = $3 "
                         "where id = $4 and x = $5"_s;
    TZQuery *q = updatable(modify, u"insert into t values (:ID, :OLD_ID)"_s);
    q->UpdateObject()->Params()->CreateParam(ftString, u"mark"_s, ptInput)->SetAsString(u"m"_s);
    q->Open();
    const LogCapture log;
    // Both passes edit the same row, whose id goes from 1 to 5 and then to 6. A post turns the new
    // values into the old ones, so OLD_id is 1 in the first pass and 5 in the second.
    for (const int id : {5, 6}) {
        q->Edit();
        q->FieldByName(u"ID"_s)->SetAsInteger(id);
        q->FieldByName(u"name"_s)->SetAsString(u"x'; DROP TABLE t; --"_s);
        q->Post();
        const RecordingDriver::Call &call = driver().calls().back();
        EXPECT_EQ(call.sql, sent);
        ASSERT_EQ(call.params.size(), 5u);
        EXPECT_TRUE(identical(call.params[0].value, Variant(id)));
        EXPECT_EQ(call.params[0].dataType, ftInteger);
        EXPECT_TRUE(identical(call.params[1].value, Variant(u"x'; DROP TABLE t; --"_s)));
        EXPECT_TRUE(identical(call.params[2].value, Variant(u"m"_s)));
        EXPECT_TRUE(identical(call.params[3].value, Variant(id == 5 ? 1 : 5)))
            << "the old value is the one read, then the one posted";
        EXPECT_TRUE(call.params[4].value.isNull());
        EXPECT_EQ(q->FieldByName(u"id"_s)->OldValue().toInt(), id);
    }
    // The statement ran twice with the unknown name, yet one line is expected. The line begins
    // with the query's name, which tells a reader of the log where to look.
    const QStringList warnings = log.lines().filter(u"NOPE"_s);
    EXPECT_EQ(warnings.size(), 1) << "one warning per statement";
    EXPECT_TRUE(warnings.value(0).startsWith(u"Q"_s));

    q->Append();
    q->FieldByName(u"id"_s)->SetAsInteger(9);
    q->Post();
    const RecordingDriver::Call &insert = driver().calls().back();
    EXPECT_EQ(insert.sql, u"insert into t values ($1, $2)"_s);
    EXPECT_TRUE(identical(insert.params[0].value, Variant(9)));
    EXPECT_TRUE(insert.params[1].value.isNull()) << "a new row has no old values";
}

// The second statement of ModifySQL fails after the first went through. The savepoint takes the
// first one back, while the query stays in edit with the typed text and the old value.
TEST_F(ZUpdateSQL, aFailingModifyKeepsTheEditAndReturnsToTheSavepoint)
{
    TZQuery *q = updatable(u"update t set name = :name where id = :OLD_id;\n"
                           "update log set n = n + 1"_s);
    driver().setError(u"update log set n = n + 1"_s, u"permission denied for table log"_s);
    q->Open();
    conn->StartTransaction();
    q->Edit();
    q->FieldByName(u"name"_s)->SetAsString(u"Новое"_s);
    const qsizetype from = driver().calls().size();
    EXPECT_EQ(messageOf<ESqlError>([&] { q->Post(); }), u"Q: permission denied for table log"_s);
    EXPECT_EQ(sqlSince(from),
        (QStringList {kSave, u"update t set name = $1 where id = $2"_s,
            u"update log set n = n + 1"_s, kBack, kRelease}));
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(q->FieldByName(u"name"_s)->AsString(), u"Новое"_s);
    EXPECT_EQ(q->FieldByName(u"name"_s)->OldValue().toString(), u"Один"_s);
    EXPECT_TRUE(conn->InTransaction());

    // Leaves the edit that the failed Post kept open, so that Delete starts from an unchanged row.
    q->Cancel();
    q->UpdateObject()->DeleteSQL()->SetText(u"delete from t where id = :OLD_ID"_s);
    q->Delete();
    // The delete is the last call but one, because the unit around it is closed by one more call.
    EXPECT_EQ(driver().calls()[driver().calls().size() - 2].sql, u"delete from t where id = $1"_s);
    EXPECT_EQ(q->RecordCount(), 1);
    conn->Commit();
    EXPECT_EQ(driver().sqlLog().last(), u"COMMIT"_s);
}

// Editing itself is allowed and the refusal comes when the change is to be stored. The message
// says which part is absent: the update object as a whole, or the text for this kind of change.
TEST_F(ZUpdateSQL, aChangeWithoutAStatementIsRefused)
{
    TZQuery *plain = query(u"Plain"_s, kSelect);
    plain->Open();
    plain->Edit();
    plain->FieldByName(u"name"_s)->SetAsString(u"x"_s);
    EXPECT_EQ(messageOf<EDatabaseError>([&] { plain->Post(); }),
        u"Plain: Изменения нельзя сохранить: у набора данных нет объекта обновления "
        "(UpdateObject)"_s);
    // The state stays dsEdit, so the typed value is not lost with the error.
    EXPECT_EQ(plain->State(), dsEdit);

    TZQuery *q = updatable(u"update t set name = :name where id = :OLD_id"_s);
    q->Open();
    EXPECT_EQ(messageOf<EDatabaseError>([&] { q->Delete(); }),
        u"Q: Изменения нельзя сохранить: у объекта обновления пуст текст DeleteSQL"_s);
    EXPECT_EQ(q->RecordCount(), 2);
}

// Giving the update object to a second query takes it from the first. Freeing either side clears
// the pointer that the other one held.
TEST_F(ZUpdateSQL, anUpdateObjectServesOneQueryAtATime)
{
    TZQuery *first = updatable(u"update t set name = :name"_s);
    TZUpdateSQL *update = first->UpdateObject();
    TZQuery *second = query(u"Second"_s, kSelect);
    second->SetUpdateObject(update);
    EXPECT_EQ(first->UpdateObject(), nullptr);
    EXPECT_EQ(update->DataSet(), second);
    update->Free();
    EXPECT_EQ(second->UpdateObject(), nullptr);
    TZUpdateSQL *other = TZUpdateSQL::Create(owner.get());
    second->SetUpdateObject(other);
    second->Free();
    EXPECT_EQ(other->DataSet(), nullptr);
}

// Reading a form creates objects by class name, so the three register calls come first. The
// references Connection = Conn and UpdateObject = Upd must end as pointers to the objects read.
TEST(ZStreaming, storedFormsCreateAndLinkTheClasses)
{
    RegisterBaseClasses();
    RegisterDbClasses();
    RegisterSqlClasses();
    // Has to exist before the form is read, because Connected = True makes the connection open
    // during the reading.
    RecordingDriverScope drivers;
    const QByteArray text = "object Module: TComponent\n"
                            "  object Conn: TZConnection\n"
                            "    Protocol = 'postgresql-8'\n"
                            "    HostName = 'db'\n"
                            "    Password = 'secret'\n"
                            "    Connected = True\n"
                            "  end\n"
                            "  object Upd: TZUpdateSQL\n"
                            "    ModifySQL.Strings = (\n"
                            "      'update t set name = :NAME where id = :OLD_ID')\n"
                            "  end\n"
                            "  object Q: TZQuery\n"
                            "    Connection = Conn\n"
                            "    SQL.Strings = (\n"
                            "      'select * from t where id = :ID')\n"
                            "    UpdateObject = Upd\n"
                            "  end\n"
                            "end\n";
    TMemoryStream input(text);
    OwnedPtr<TComponent> module(ReadComponent(&input, nullptr));
    auto *conn = static_cast<TZConnection *>(module->FindComponent(u"Conn"_s));
    auto *q = static_cast<TZQuery *>(module->FindComponent(u"Q"_s));
    // The casts above check nothing by themselves. The pointer is tested first and then the class,
    // before either object is used.
    ASSERT_TRUE(conn && conn->InheritsFrom(TZConnection::classInfo()));
    ASSERT_TRUE(q && q->InheritsFrom(TZQuery::classInfo()));
    EXPECT_TRUE(conn->Connected()) << "connected once the form was read";
    EXPECT_EQ(drivers.driver().connectParams().hostName, u"db"_s);
    EXPECT_EQ(q->Connection(), conn);
    EXPECT_EQ(conn->DataSetCount(), 1);
    EXPECT_EQ(q->UpdateObject(), module->FindComponent(u"Upd"_s));
    ASSERT_EQ(q->Params()->Count(), 1);
    EXPECT_EQ(q->Params()->Items(0)->Name(), u"ID"_s);

    TMemoryStream binary;
    WriteComponent(&binary, conn);
    // Writing leaves the position at the end of the stream, so the conversion to text would
    // otherwise find nothing to read.
    binary.SetPosition(0);
    TStringStream written;
    ObjectBinaryToText(&binary, &written);
    EXPECT_TRUE(written.DataString().contains(u"HostName = 'db'"_s))
        << written.DataString().toStdString();
    EXPECT_FALSE(written.DataString().contains(u"secret"_s)) << "a password is never written";
}

} // namespace
} // namespace kiv
