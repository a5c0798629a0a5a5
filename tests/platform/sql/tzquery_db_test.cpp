/*
 * Runs queries, updates and transactions through the database classes against a live PostgreSQL
 * server. The shared fixture opens one connection and creates a uniquely named schema; its helpers
 * run SQL text or read a column back over that same connection, so they see uncommitted work too.
 * Suite names are aliases of this fixture, except for the login test, which builds its own
 * connection. Tests usually create a table, act through a query or its update object, then compare
 * with a fresh select. Teardown rolls back before it drops the schema, so a test may leave a
 * transaction open.
 */
#include "platform/classes/tstrings.h"
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/db/tfield.h"
#include "platform/db/tparams.h"
#include "platform/sql/esqlerror.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "platform/sql/tzupdatesql.h"
#include "sqltesting.h"
#include "support/testenv.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// A connection to the private server and a schema of its own, dropped at the end.
class DbZQueryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // An empty text fails fatally here, which skips the test body but still runs TearDown;
        // that is why TearDown asks whether the connection is open.
        const std::string text = kivtest::pgConnectionText();
        ASSERT_FALSE(text.empty());
        applyConnectionText(conn, text);
        conn->Connect();
        schema = QString::fromStdString(kivtest::uniqueName("kiv_zq"));
        exec(u"create schema "_s + schema);
    }

    void TearDown() override
    {
        if (conn->Connected()) {
            // The rollback has to come first: PostgreSQL refuses the drop inside a failed
            // transaction, and inside an open one the drop would not be committed.
            conn->Rollback();
            exec(u"drop schema "_s + schema + u" cascade"_s);
        }
    }

    // The query belongs to owner, so tests need not free it. Its name matters to the error tests,
    // since messages start with it, as in "Q: null value in column".
    TZQuery *query(const QString &sql, const QString &name = u"Q"_s)
    {
        TZQuery *q = TZQuery::Create(owner.get());
        q->SetName(name);
        q->SetConnection(conn);
        q->SQL()->SetText(sql);
        return q;
    }
    // Runs in whatever transaction is open on conn, so work done here can be committed or rolled
    // back by the test.
    void exec(const QString &sql)
    {
        TZQuery *q = query(sql, {});
        q->ExecSQL();
        q->Free();
    }
    // The values of the first field of every row of a select.
    QStringList column(const QString &sql)
    {
        TZQuery *q = query(sql, {});
        q->Open();
        // A Null is listed as "<null>" to keep it apart from empty text.
        QStringList values;
        for (; !q->Eof(); q->Next())
            values << (q->Fields(0)->IsNull() ? u"<null>"_s : q->Fields(0)->AsString());
        q->Free();
        return values;
    }
    // Names are qualified because SetUp does not put the schema on the search path.
    QString table(const QString &name) const { return schema + u'.' + name; }

    // Must stay declared before conn, whose initializer uses it; members are initialized in
    // declaration order.
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    TZConnection *conn = TZConnection::Create(owner.get());
    QString schema;
};

using DbZConnection = DbZQueryTest;

TEST_F(DbZConnection, aConnectionBuiltFromPropertiesReadsTheServer)
{
    TZQuery *q = query(u"select current_user as who, current_setting('client_encoding') as enc"_s);
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    // The column is named "who" but asked for as "WHO": field lookup ignores case.
    EXPECT_EQ(q->FieldByName(u"WHO"_s)->AsString(), conn->User());
    EXPECT_EQ(q->FieldByName(u"enc"_s)->AsString(), u"UTF8"_s);
}

// The right password is taken from the login text and then replaced, so that both passwords can be
// searched for in the error and in the log.
TEST(DbZLogin, aWrongPasswordFailsWithTheServersMessageAndShowsNoPassword)
{
    const char *login = std::getenv("KIV_TEST_PG_LOGIN");
    ASSERT_TRUE(login && *login) << "KIV_TEST_PG_LOGIN is not set (scripts/pg.sh env)";
    OwnedPtr<TZConnection> conn {TZConnection::Create(nullptr)};
    applyConnectionText(conn.get(), login);
    const QString rightPassword = conn->Password();
    ASSERT_FALSE(rightPassword.isEmpty());
    const QString wrongPassword = u"Wrong-Pw-0815-пароль"_s;
    conn->SetPassword(wrongPassword);
    // Capturing starts before Connect, so that lines logged during the failed attempt are
    // included.
    const LogCapture log;
    try {
        conn->Connect();
        FAIL() << "a wrong password was accepted";
    } catch (const ESqlError &e) {
        EXPECT_TRUE(e.message().contains(
            u"password authentication failed for user \"%1\""_s.arg(conn->User())))
            << e.message().toStdString();
        // Both forms of the error are searched, and what() is read as UTF-8 because the wrong
        // password has Cyrillic letters that would not match otherwise.
        for (const QString &password : {wrongPassword, rightPassword}) {
            EXPECT_FALSE(e.message().contains(password));
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains(password));
        }
    }
    EXPECT_FALSE(conn->Connected());
    for (const QString &line : log.lines()) {
        EXPECT_FALSE(line.contains(wrongPassword)) << line.toStdString();
        EXPECT_FALSE(line.contains(rightPassword)) << line.toStdString();
    }
    // A failed login must leave the object usable: the same connection opens once the right
    // password is back.
    conn->SetPassword(rightPassword);
    conn->Connect();
    EXPECT_TRUE(conn->Connected());
}

using DbZQuery = DbZQueryTest;

TEST_F(DbZQuery, aSetReturningFunctionTakesUntypedParameters)
{
    const QString function = table(u"rows_of"_s);
    // The body has semicolons inside its $$ quotes, so this text must reach the server as one
    // statement.
    exec(u"create function %1(n integer, prefix text) returns table(id integer, name text) "
         "language plpgsql as $$ begin "
         "return query select n + i, prefix || i from generate_series(1, 3) i; "
         "end $$"_s.arg(function));
    TZQuery *q = query(u"SELECT * FROM %1(:N, :PREFIX)"_s.arg(function));
    ASSERT_EQ(q->Params()->Count(), 2);
    // The number is given as text and must still reach an integer argument. With n = 10 the ids
    // are 11, 12 and 13, so the last row holds 13 and "стр3".
    q->Params()->ParamByName(u"n"_s)->SetValue(u"10"_s);
    q->Params()->ParamByName(u"prefix"_s)->SetValue(u"стр"_s);
    q->Open();
    ASSERT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->FieldByName(u"ID"_s)->DataType(), ftInteger);
    EXPECT_EQ(q->FieldByName(u"name"_s)->DataType(), ftMemo);
    q->Last();
    EXPECT_EQ(q->FieldByName(u"ID"_s)->AsInteger(), 13);
    EXPECT_EQ(q->FieldByName(u"NAME"_s)->AsString(), u"стр3"_s);

    q->Close();
    // The reverse mix: an integer goes to a text argument and n is Null. Null plus i is Null, so
    // id is Null, and the first name is "7" followed by "1".
    q->Params()->ParamByName(u"n"_s)->Clear();
    q->Params()->ParamByName(u"prefix"_s)->SetAsInteger(7);
    q->Open();
    ASSERT_EQ(q->RecordCount(), 3);
    EXPECT_TRUE(q->FieldByName(u"id"_s)->IsNull());
    EXPECT_EQ(q->FieldByName(u"name"_s)->AsString(), u"71"_s);
}

// The value is both what is written through the field and what must come back, except for bytea
// and char(3), which are compared in their own way.
struct TypeCase
{
    const char *column;
    const char *declaration;
    TFieldType fieldType;
    Variant value;
};

TEST_F(DbZQuery, everyMappedTypeRoundTripsThroughAQuery)
{
    // Five bytes that are easy to damage on the way: a zero, FF, a quote, and a backslash with an
    // x, which is also how PostgreSQL's hex form of bytea begins.
    const QByteArray bytes("\0\xff'\\x", 5);
    // Several values sit at a limit: the smallest int2, the largest int4, and -1234567890123.45,
    // which fills all 15 digits of numeric(15,2). The fractions 0.5 and 1234567.125 are exact in
    // binary, so they can be compared for equality.
    const TypeCase cases[] = {
        {"i2", "int2", ftSmallint, Variant(-32768)},
        {"i4", "int4", ftInteger, Variant(2147483647)},
        {"i8", "int8", ftLargeint, Variant(-9000000000LL)},
        {"f4", "float4", ftFloat, Variant(0.5)},
        {"f8", "float8", ftFloat, Variant(0.1)},
        {"n", "numeric(15,2)", ftBCD, Variant(Currency::fromRaw(-12345678901234500))},
        {"wide", "numeric", ftFMTBcd, Variant(1234567.125)},
        {"m", "money", ftCurrency, Variant(Currency::fromRaw(-12345600))},
        {"d", "date", ftDate, Variant::fromDateTime(EncodeDate(1812, 9, 7))},
        {"t", "time", ftTime, Variant::fromDateTime(EncodeTime(23, 59, 58, 0))},
        {"ts", "timestamp", ftDateTime,
            Variant::fromDateTime(EncodeDateTime(2024, 2, 29, 13, 5, 9, 7))},
        {"tz", "timestamptz", ftDateTime,
            Variant::fromDateTime(EncodeDateTime(2024, 7, 1, 0, 30, 0, 250))},
        {"b", "bool", ftBoolean, Variant(true)},
        {"by", "bytea", ftBlob, VarArrayFromBytes(bytes)},
        {"c", "char(3)", ftFixedChar, Variant(u"ёЁ"_s)},
        {"v", "varchar(20)", ftString, Variant(u"Дерево 'x' \"y\" ; --"_s)},
        {"tx", "text", ftMemo, Variant(u"строка\nвторая \\ ; --"_s)},
    };
    QStringList declarations {u"id int primary key"_s};
    QStringList names {u"id"_s};
    for (const TypeCase &c : cases) {
        declarations << QString::fromLatin1(c.column) + u' ' + QString::fromLatin1(c.declaration);
        names << QString::fromLatin1(c.column);
    }
    const QString t = table(u"types"_s);
    exec(u"create table %1 (%2)"_s.arg(t, declarations.join(u", "_s)));

    TZQuery *q = query(u"select * from %1 order by id"_s.arg(t));
    TZUpdateSQL *update = TZUpdateSQL::Create(owner.get());
    // Joining with ", :" after the leading colon turns the column list into "(:id, :i2, :i4,
    // ...)", so each placeholder is named after the field that feeds it.
    update->InsertSQL()->SetText(
        u"insert into %1 (%2) values (:%3)"_s.arg(t, names.join(u", "_s), names.join(u", :"_s)));
    q->SetUpdateObject(update);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 0);
    q->Append();
    q->FieldByName(u"ID"_s)->SetAsInteger(1);
    for (const TypeCase &c : cases)
        q->FieldByName(QString::fromLatin1(c.column))->SetAsVariant(c.value);
    q->Post();
    // Only id is given, so every other column of the second row goes to the server as Null.
    q->AppendRecord({2});

    // Reopening makes the comparison use rows read from the server instead of the values just
    // typed into the dataset.
    q->Close();
    q->Open();
    ASSERT_EQ(q->RecordCount(), 2);
    for (const TypeCase &c : cases) {
        SCOPED_TRACE(c.declaration);
        const TField *field = q->FieldByName(QString::fromLatin1(c.column));
        EXPECT_EQ(field->DataType(), c.fieldType);
        if (c.fieldType == ftBlob) {
            // The field gives one character per byte, so the expected text is built as Latin-1;
            // UTF-8 would misread FF.
            EXPECT_EQ(field->AsString(), QString::fromLatin1(bytes));
        } else if (c.fieldType == ftFixedChar)
            EXPECT_EQ(field->AsString(), u"ёЁ "_s) << "char(n) comes back blank-padded";
        else {
            EXPECT_TRUE(field->Value() == c.value) << testing::PrintToString(field->Value());
        }
    }
    // Size means the length for varchar(20) but the number of decimals for numeric(15,2).
    EXPECT_EQ(q->FieldByName(u"v"_s)->Size(), 20);
    EXPECT_EQ(q->FieldByName(u"n"_s)->Size(), 2);
    q->Next();
    for (const TypeCase &c : cases)
        EXPECT_TRUE(q->FieldByName(QString::fromLatin1(c.column))->IsNull()) << c.column;
}

// A number typed with more decimals than its column keeps is refused before it is sent: the
// server rounded 0,005 into a numeric(15,2) to 0,01 and the row showed what was never typed.
TEST_F(DbZQuery, aTypedNumberTheColumnWouldRoundIsRefusedAndTheRestIsStoredExactly)
{
    const QString t = table(u"decimals"_s);
    exec(u"create table %1 (id int primary key, credit numeric(15,2), qty numeric(12,3), "
         "whole numeric(10,0), wide numeric(20,6))"_s.arg(t));
    TZQuery *q = query(u"select * from %1 order by id"_s.arg(t));
    TZUpdateSQL *update = TZUpdateSQL::Create(owner.get());
    update->InsertSQL()->SetText(
        u"insert into %1 values (:id, :credit, :qty, :whole, :wide)"_s.arg(t));
    q->SetUpdateObject(update);
    q->Open();
    // Numbers are typed with a decimal comma. What counts is whether digits would be lost: "7,5"
    // is refused for a column without decimals, but "7,0" is stored as 7. The last row has 20
    // digits, more than a double can hold, so a detour through floating point would show.
    const struct
    {
        const char *column;
        QString typed;
        QString stored; // as psql prints it; null: refused
    } cases[] = {
        {"credit", u"0,005"_s, {}},
        {"credit", u"1234567890123,45"_s, u"1234567890123.45"_s},
        {"qty", u"1,2345"_s, {}},
        {"qty", u"-0,125"_s, u"-0.125"_s},
        {"whole", u"7,5"_s, {}},
        {"whole", u"7,0"_s, u"7"_s},
        {"wide", u"0,0000001"_s, {}},
        {"wide", u"12345678901234,123456"_s, u"12345678901234.123456"_s},
    };
    // Refused rows use up an id as well, so the stored ones are 2, 4, 6 and 8.
    int id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.typed.toStdString());
        q->Append();
        q->FieldByName(u"id"_s)->SetAsInteger(++id);
        TField *field = q->FieldByName(QString::fromLatin1(c.column));
        if (c.stored.isNull()) {
            // The refusal comes from setting the field, before any Post. Cancel then discards the
            // half-filled row so that the next case starts with a new one.
            EXPECT_THROW(field->SetAsString(c.typed), EDatabaseError);
            q->Cancel();
            continue;
        }
        field->SetAsString(c.typed);
        q->Post();
        // The cast to text makes the server print the number, so no client-side conversion can
        // mask a difference.
        EXPECT_EQ(column(u"select %1::text from %2 where id = %3"_s.arg(
                      QString::fromLatin1(c.column), t, QString::number(id))),
            QStringList {c.stored});
    }
    // Four of the eight cases are accepted; a larger count would mean that a refused row was sent
    // after all.
    EXPECT_EQ(column(u"select count(*)::text from %1"_s.arg(t)), QStringList {u"4"_s});
}

TEST_F(DbZQuery, severalStatementsRunInOrderAndOpenTheLastRowSet)
{
    const QString t = table(u"multi"_s);
    // Semicolons inside a literal, a comment and a $x$ quote must not split the text. :ID and :id
    // are one parameter, so setting it to 7 inserts row 7 and then copies it as row 8.
    TZQuery *q = query(u"create table %1 (id int, note text);\n"
                       "insert into %1 values (:ID, 'a;b');  /* ; */\n"
                       "insert into %1 select id + 1, $x$;$x$ from %1 where id = :id;"_s.arg(t));
    q->Params()->ParamByName(u"id"_s)->SetAsInteger(7);
    q->ExecSQL();
    // Each insert adds one row, so the count is not the sum over the statements, which would be 2.
    EXPECT_EQ(q->RowsAffected(), 1);
    EXPECT_EQ(
        column(u"select note from %1 order by id"_s.arg(t)), (QStringList {u"a;b"_s, u";"_s}));

    // Two selects return rows and an update follows them. The dataset must show the second select,
    // neither the row from set_config nor nothing because of the update. The unqualified name
    // multi is found only because set_config has run first.
    TZQuery *open = query(u"-- SELECT nothing\n;\nselect set_config('search_path', :S, false);\n"
                          "select id from multi order by id desc;\n"
                          "update multi set note = 'seen'"_s,
        u"Open"_s);
    open->Params()->Items(0)->SetAsString(schema);
    // This transaction is never committed; TearDown rolls it back.
    conn->StartTransaction();
    open->Open();
    ASSERT_EQ(open->FieldCount(), 1);
    EXPECT_EQ(open->Fields(0)->FieldName(), u"id"_s);
    EXPECT_EQ(open->Fields(0)->AsInteger(), 8);
    // Shows that the update after the opened select ran as well. The change is visible here
    // because the helper shares the connection.
    EXPECT_EQ(column(u"select distinct note from %1"_s.arg(t)), QStringList {u"seen"_s});
}

TEST_F(DbZQuery, refreshKeepsTheCurrentRow)
{
    const QString t = table(u"kept"_s);
    exec(u"create table %1 (id int, name text); insert into %1 values (1, 'a'), (2, 'b')"_s.arg(t));
    TZQuery *q = query(u"select * from %1 order by id"_s.arg(t));
    q->Open();
    // Moves to (2, 'b'), which is record 2. The new row 0 sorts before it, so after Refresh the
    // same row is record 3; keeping the position instead would land on 'a'.
    q->Next();
    exec(u"insert into %1 values (0, 'z')"_s.arg(t));
    q->Refresh();
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->FieldByName(u"name"_s)->AsString(), u"b"_s);
    EXPECT_EQ(q->RecNo(), 3);
}

using DbZUpdateSQL = DbZQueryTest;

TEST_F(DbZUpdateSQL, insertModifyAndDeleteWriteTheRightRows)
{
    const QString t = table(u"people"_s);
    exec(u"create table %1 (id int primary key, name varchar(20) not null); "
         "insert into %1 values (1, 'Анна'), (2, 'Борис'), (3, 'Вера')"_s.arg(t));
    TZQuery *q = query(u"select id, name from %1 order by id"_s.arg(t));
    TZUpdateSQL *update = TZUpdateSQL::Create(owner.get());
    // :NEW_NAME and :NAME both take the field's current value, while :OLD_ID takes the value from
    // before the edit. The where clauses need the old one, or an edit that changes the key would
    // look for a row that does not exist yet.
    update->InsertSQL()->SetText(u"insert into %1 (id, name) values (:ID, :NEW_NAME)"_s.arg(t));
    update->ModifySQL()->SetText(
        u"update %1 set id = :ID, name = :NAME where id = :OLD_ID"_s.arg(t));
    update->DeleteSQL()->SetText(u"delete from %1 where id = :OLD_ID"_s.arg(t));
    q->SetUpdateObject(update);
    q->Open();

    ASSERT_TRUE(q->Locate(u"id"_s, 2, {}));
    q->Edit();
    q->FieldByName(u"id"_s)->SetAsInteger(20);
    q->FieldByName(u"name"_s)->SetAsString(u"Борис Б."_s);
    q->Post();
    // After a successful Post the old value moves on to 20, so a further edit of this row would
    // look for the key the server now has.
    EXPECT_EQ(q->FieldByName(u"id"_s)->OldValue().toInt(), 20);
    // The first record is still id 1, so Delete removes 'Анна' and leaves 3 and 20 before 7 is
    // added.
    q->First();
    q->Delete();
    q->AppendRecord({7, u"Галина"_s});
    EXPECT_EQ(column(u"select id || ':' || name from %1 order by id"_s.arg(t)),
        (QStringList {u"3:Вера"_s, u"7:Галина"_s, u"20:Борис Б."_s}));

    // An insert that works and an update that fails share this transaction. PostgreSQL normally
    // rejects everything after an error until a rollback, so row 8 can be committed only if the
    // failed update is undone by itself.
    conn->StartTransaction();
    q->AppendRecord({8, u"Дмитрий"_s});
    ASSERT_TRUE(q->Locate(u"id"_s, 3, {}));
    q->Edit();
    q->FieldByName(u"id"_s)->SetAsInteger(30);
    q->FieldByName(u"name"_s)->Clear();
    try {
        q->Post();
        FAIL() << "a Null name was accepted";
    } catch (const ESqlError &e) {
        // message() carries the name of the query in front, while serverMessage() is the server's
        // text alone.
        EXPECT_TRUE(e.message().startsWith(u"Q: null value in column \"name\""_s))
            << e.message().toStdString();
        EXPECT_TRUE(e.serverMessage().startsWith(u"null value in column \"name\""_s));
        EXPECT_EQ(e.nativeCode(), u"23502"_s);
    }
    // The failed Post must keep the user's input: the row is still being edited with id 30 and a
    // Null name, and the old id is still 3, so the corrected Post finds the right row.
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(q->FieldByName(u"id"_s)->AsInteger(), 30);
    EXPECT_EQ(q->FieldByName(u"id"_s)->OldValue().toInt(), 3);
    EXPECT_TRUE(q->FieldByName(u"name"_s)->IsNull());
    q->FieldByName(u"name"_s)->SetAsString(u"Вера В."_s);
    q->Post();
    conn->Commit();
    EXPECT_EQ(column(u"select id || ':' || name from %1 order by id"_s.arg(t)),
        (QStringList {u"7:Галина"_s, u"8:Дмитрий"_s, u"20:Борис Б."_s, u"30:Вера В."_s}));
}

using DbZTransactions = DbZQueryTest;

TEST_F(DbZTransactions, aFailingStatementLeavesTheEarlierInsertsOfThePeriodCommittable)
{
    const QString t = table(u"period"_s);
    exec(u"create table %1 (id int primary key, note text)"_s.arg(t));
    TZQuery *insert = query(u"insert into %1 values (:id, :note)"_s.arg(t), u"Insert"_s);
    // One query object is run again with new values, so it also has to work after its own failed
    // execution.
    auto run = [&](int id, const QString &note) {
        insert->Params()->ParamByName(u"id"_s)->SetAsInteger(id);
        insert->Params()->ParamByName(u"note"_s)->SetAsString(note);
        insert->ExecSQL();
    };
    conn->StartTransaction();
    run(1, u"первая"_s);
    try {
        run(1, u"секретное значение"_s);
        FAIL() << "a duplicate key was accepted";
    } catch (const ESqlError &e) {
        // Only the first line is compared, but the whole message is searched for the bound note,
        // since parameter values must not show up in errors.
        EXPECT_EQ(e.message().section(u'\n', 0, 0),
            u"Insert: duplicate key value violates unique constraint \"period_pkey\""_s);
        EXPECT_FALSE(e.message().contains(u"секретное"_s));
    }
    // This insert succeeds only if the duplicate key did not spoil the transaction, and the final
    // select needs both the first and the third run to be committed.
    run(2, u"вторая"_s);
    EXPECT_TRUE(conn->InTransaction());
    conn->Commit();
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(column(u"select note from %1 order by id"_s.arg(t)),
        (QStringList {u"первая"_s, u"вторая"_s}));
}

// The transaction is started through the connection but ended by SQL text, so InTransaction has to
// follow the real state of the session and not just its own StartTransaction and Commit calls.
TEST_F(DbZTransactions, inTransactionFollowsACommitSentAsText)
{
    const QString t = table(u"behind"_s);
    exec(u"create table %1 (id int)"_s.arg(t));
    conn->StartTransaction();
    exec(u"insert into %1 values (1)"_s.arg(t));
    EXPECT_TRUE(conn->InTransaction());
    exec(u"COMMIT"_s);
    EXPECT_FALSE(conn->InTransaction());
    // With no transaction left this must neither throw nor undo anything: the row committed by the
    // text is still there.
    conn->Rollback();
    EXPECT_EQ(column(u"select id from %1"_s.arg(t)), QStringList {u"1"_s});
}

} // namespace
} // namespace kiv
