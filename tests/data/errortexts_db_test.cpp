// What a person reads of a server's constraint and value errors: the failing statements run on a
// private copy of the demo database through a query named as a list's data set is.
#include "data/pgconnection.h"
#include "foundation/kivmsg.h"
#include "platform/classes/tstrings.h"
#include "platform/sql/esqlerror.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "support/demodatabase.h"
#include "support/pgsession.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace errortexts_db_test {

// The tests send SQL through query and compare the exception with the text shown to the user.
// Member order matters: conn and query are created with owner, so owner must stand above them, and
// demo, declared first, is destroyed last, after the components that use its database.
class DbErrorTexts : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no statement is sent
        // without a database and a connection.
        ASSERT_TRUE(demo.isReady());
        ASSERT_TRUE(datatest::connectToServer(conn, demo.pgConnectionText()));
        // The name becomes the "ObjTable: " prefix that the expected messages are built from.
        query->SetName(u"ObjTable"_s);
        query->SetConnection(conn);
    }

    kivtest::DemoDatabase demo;
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    TZConnection *conn = TZConnection::Create(owner.get());
    TZQuery *query = TZQuery::Create(owner.get());
};

TEST_F(DbErrorTexts, AServersRefusalIsLedByWhatItsSqlStateMeans)
{
    struct Case
    {
        const char *name;
        QString sql;
        QString sqlState;
        QString lead; // empty: the server's text alone
    };
    // A refused statement changes no data, so the rows share one database copy and don't depend on
    // each other. Code 23503 stands for both directions of a foreign key, a parent that isn't
    // there and a row still referred to, hence one lead for two rows; 22007 and 22008 share a lead
    // as well.
    const QList<Case> cases {
        {"uniqueKey", u"update counterparties set id = 1 where id = 2"_s, u"23505"_s,
            u"Запись с таким ключом уже есть"_s},
        {"foreignKey", u"update documents set contrid = 999999 where id = 1"_s, u"23503"_s,
            u"Нарушена связь с другими данными: связанной записи нет или на запись ещё "
            "ссылаются"_s},
        {"referencedRow", u"delete from counterparties where id = 1"_s, u"23503"_s,
            u"Нарушена связь с другими данными: связанной записи нет или на запись ещё "
            "ссылаются"_s},
        {"notNull", u"update counterparties set name = null where id = 2"_s, u"23502"_s,
            u"Не заполнено обязательное значение"_s},
        {"check", u"update documents set amount = -1 where id = 1"_s, u"23514"_s,
            u"Значение не проходит проверку базы данных"_s},
        {"tooLong", u"update counterparties set inn = '1234567890123' where id = 2"_s, u"22001"_s,
            u"Текст длиннее, чем допускает поле"_s},
        {"numericOverflow", u"update counterparties set credit = 99999999999999 where id = 2"_s,
            u"22003"_s, u"Число вне допустимого диапазона"_s},
        {"unreadableDate", u"update counterparties set since = 'завтра' where id = 2"_s, u"22007"_s,
            u"Неверная дата или время"_s},
        {"dateOutOfRange", u"update counterparties set since = '32132026' where id = 2"_s,
            u"22008"_s, u"Неверная дата или время"_s},
        {"noLeadOfItsOwn", u"update counterparties set nosuchcolumn = 1"_s, u"42703"_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        query->SQL()->SetText(c.sql);
        try {
            query->ExecSQL();
            // Without this line a statement that the server accepts would pass the case unnoticed.
            ADD_FAILURE() << "the statement ran";
        } catch (const ESqlError &e) {
            EXPECT_EQ(e.nativeCode(), c.sqlState);
            // The exception keeps the query's name and the server's whole text.
            const QString server = e.message().mid(u"ObjTable: "_s.size());
            // server was cut out by length alone, so this comparison is what proves that the
            // message really began with the query's name.
            EXPECT_EQ(e.message(), u"ObjTable: "_s + server);
            // Only the beginning is compared, as the whole text may go on after the server's main
            // message.
            EXPECT_TRUE(server.startsWith(e.serverMessage())) << server.toStdString();
            // The shown text drops the query's name. For 23502 it is the lead, a line break and
            // the server's text; for 42703, which has no lead, it is the server's text alone.
            EXPECT_EQ(ExceptionText({}, &e), c.lead.isEmpty() ? server : c.lead + u'\n' + server);
        }
    }
}

// Regression: a serialisation failure showed the server's English; the database's own 40001
// (a row changed since it was read) keeps its Russian text.
TEST_F(DbErrorTexts, aSerialisationFailureIsToldInRussianAndTheDatabasesOwn40001Stays)
{
    // Gives the SQLSTATE and the shown text, or two empty strings when the statement ran, which is
    // why the rollback below can ignore the result.
    const auto refusal = [this](const QString &sql) -> std::pair<QString, QString> {
        query->SQL()->SetText(sql);
        try {
            query->ExecSQL();
        } catch (const ESqlError &e) {
            return {e.nativeCode(), ExceptionText({}, &e)};
        }
        return {};
    };
    // In PostgreSQL this level fixes its snapshot at the first query, not at begin, so the select
    // has to run before the other session writes.
    query->SQL()->SetText(u"begin isolation level repeatable read"_s);
    query->ExecSQL();
    query->SQL()->SetText(u"select name from counterparties where id = 2"_s);
    query->Open();
    query->Close();
    kivtest::PgSession other(demo.pgConnectionText());
    // The other session changes row 2 after the snapshot was taken, so updating the same row from
    // here is refused with 40001.
    other.query("update counterparties set name = name || ' (другой)' where id = 2");
    const auto [code, shown] = refusal(u"update counterparties set name = 'x' where id = 2"_s);
    // After an error the server refuses further statements of the transaction until it is rolled
    // back, so the second half of the test needs this.
    refusal(u"rollback"_s);
    EXPECT_EQ(code, u"40001"_s);
    EXPECT_EQ(shown,
        u"Действие отменено: другой пользователь в это же время изменил те же данные. "
        "Повторите его."_s);

    // Passing rowver + 1 gives the function a version other than the one the row holds. The code
    // is again 40001 but the text differs, so the code alone can't decide what is shown.
    const auto [ownCode, ownShown] = refusal(u"select единицы_изм(id, id, code, name, rowver + 1) "
                                             "from units order by id limit 1"_s);
    EXPECT_EQ(ownCode, u"40001"_s);
    EXPECT_TRUE(ownShown.startsWith(u"Запись изменена другим пользователем."_s))
        << ownShown.toStdString();
}

} // namespace errortexts_db_test
} // namespace kiv
