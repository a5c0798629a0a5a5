/*
 * Runs SQL through libpq and copies each answer into plain strings that outlive libpq's own
 * result. exec() binds the parameters and sends the statement, and readResult() turns the outcome
 * into either an error or columns and rows. query() does the same but also reports a failed
 * statement to the test. The lookup methods on the result then find columns by name and rows by
 * value.
 */
#include "pgsession.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace kivtest {

namespace {

std::string fieldOf(const PGresult *result, int field)
{
    // libpq returns null for a field the error lacks, and a std::string must not be built from
    // null.
    const char *text = PQresultErrorField(result, field);
    return text ? text : "";
}

PgResult readResult(PGconn *conn, const PGresult *result)
{
    PgResult answer;
    // A null result means libpq itself could not carry out the call, so the message then comes
    // from the connection and there is no SQLSTATE.
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    answer.ok = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
    if (!answer.ok) {
        answer.error = result ? fieldOf(result, PG_DIAG_MESSAGE_PRIMARY) : PQerrorMessage(conn);
        answer.sqlState = result ? fieldOf(result, PG_DIAG_SQLSTATE) : "";
        return answer;
    }
    for (int c = 0; c < PQnfields(result); ++c) {
        answer.columns.emplace_back(PQfname(result, c));
        answer.types.push_back(PQftype(result, c));
        answer.typeModifiers.push_back(PQfmod(result, c));
    }
    for (int r = 0; r < PQntuples(result); ++r) {
        auto &row = answer.rows.emplace_back();
        // libpq gives an empty string for NULL too, so only the null check keeps the two apart.
        for (int c = 0; c < PQnfields(result); ++c)
            row.push_back(
                PQgetisnull(result, r, c) ? PgValue {} : PgValue {PQgetvalue(result, r, c)});
    }
    return answer;
}

} // namespace

bool equalsIgnoringAsciiCase(const std::string &a, const std::string &b)
{
    // Sizes are compared first because std::equal would otherwise read past the end of a shorter
    // b. The casts are needed because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x))
            == std::tolower(static_cast<unsigned char>(y));
    });
}

int PgResult::column(const std::string &name) const
{
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (equalsIgnoringAsciiCase(columns[c], name))
            return static_cast<int>(c);
    return -1;
}

const PgValue &PgResult::at(std::size_t row, const std::string &name) const
{
    // Static, so the reference returned for a missing value stays valid. Other references point
    // into this result and last only as long as it does.
    static const PgValue null;
    const int c = column(name);
    if (c < 0 || row >= rows.size()) {
        ADD_FAILURE() << "no column " << name << " or row " << row << " in the result";
        return null;
    }
    return rows[row][c];
}

std::string PgResult::text(std::size_t row, const std::string &name) const
{
    return at(row, name).value_or("<null>");
}

std::size_t PgResult::find(const std::string &name, const std::string &value) const
{
    std::size_t row = 0;
    // NULL never equals the text, so such rows are passed over. With three rows and no match the
    // answer is 3, which must be checked before it is used as a row index.
    while (row < rows.size() && at(row, name) != value)
        ++row;
    return row;
}

struct PgSession::Connection
{
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn {nullptr, &PQfinish};
};

PgSession::PgSession(const std::string &connectionText)
    : m_connection(std::make_unique<Connection>())
{
    m_connection->conn.reset(PQconnectdb(connectionText.c_str()));
    // PQconnectdb normally returns an object even when connecting fails, and that object holds the
    // error message.
    if (!isConnected())
        ADD_FAILURE() << "cannot connect: " << PQerrorMessage(m_connection->conn.get());
}

// Defined here, where Connection is complete, because unique_ptr needs the full type to delete it.
PgSession::~PgSession() = default;

bool PgSession::isConnected() const
{
    return m_connection->conn && PQstatus(m_connection->conn.get()) == CONNECTION_OK;
}

PgResult PgSession::exec(const std::string &sql, const std::vector<PgValue> &params)
{
    std::vector<const char *> values;
    // These pointers borrow from params, which must stay unchanged until the call returns; a null
    // pointer sends SQL NULL.
    for (const PgValue &value : params)
        values.push_back(value ? value->c_str() : nullptr);
    // PQexecParams accepts one SQL command per call, and the final 0 asks for results in text
    // form.
    std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecParams(m_connection->conn.get(), sql.c_str(), static_cast<int>(values.size()),
            nullptr, values.data(), nullptr, nullptr, 0),
        &PQclear);
    return readResult(m_connection->conn.get(), result.get());
}

PgResult PgSession::query(const std::string &sql, const std::vector<PgValue> &params)
{
    PgResult result = exec(sql, params);
    // The expectation is non-fatal, so a failed result is still returned, without rows.
    EXPECT_TRUE(result.ok) << sql << "\n  " << result.error;
    return result;
}

} // namespace kivtest
