/*
 * Checks through libpq alone that the test database server accepts a connection, answers a query
 * and handles UTF-8 text.
 */
#include "support/testenv.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>

namespace {

using Conn = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

TEST(DbHarness, privateServerAnswersSelectOne)
{
    const std::string text = kivtest::pgConnectionText();
    ASSERT_FALSE(text.empty());
    // PQconnectdb hands back an object even when connecting fails; it carries the error message
    // and still needs PQfinish, which the holder calls on an early return too.
    Conn conn(PQconnectdb(text.c_str()), &PQfinish);
    ASSERT_EQ(PQstatus(conn.get()), CONNECTION_OK) << PQerrorMessage(conn.get());
    Result res(PQexec(conn.get(), "select 1"), &PQclear);
    ASSERT_EQ(PQresultStatus(res.get()), PGRES_TUPLES_OK) << PQerrorMessage(conn.get());
    ASSERT_EQ(PQntuples(res.get()), 1);
    EXPECT_STREQ(PQgetvalue(res.get(), 0, 0), "1");
}

TEST(DbHarness, serverSpeaksUtf8)
{
    const std::string text = kivtest::pgConnectionText();
    ASSERT_FALSE(text.empty());
    Conn conn(PQconnectdb(text.c_str()), &PQfinish);
    ASSERT_EQ(PQstatus(conn.get()), CONNECTION_OK) << PQerrorMessage(conn.get());
    Result res(PQexec(conn.get(), "select 'дерево'::text, length('дерево')"), &PQclear);
    ASSERT_EQ(PQresultStatus(res.get()), PGRES_TUPLES_OK) << PQerrorMessage(conn.get());
    EXPECT_STREQ(PQgetvalue(res.get(), 0, 0), "дерево");
    // Six letters take twelve bytes in UTF-8, so 6 shows that the server counts characters, not
    // bytes.
    EXPECT_STREQ(PQgetvalue(res.get(), 0, 1), "6");
}

} // namespace
