#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kivtest {

// One value of a row or a parameter as the server writes it in text form; nullopt is SQL NULL.
using PgValue = std::optional<std::string>;

// Names compared ignoring the case of ASCII letters, as the server folds unquoted names.
bool equalsIgnoringAsciiCase(const std::string &a, const std::string &b);

// What one statement answered: success or the server's error, and for a select the column
// descriptions and the rows as texts.
struct PgResult
{
    bool ok = false;
    std::string error;
    std::string sqlState;
    std::vector<std::string> columns;
    std::vector<unsigned> types;
    std::vector<int> typeModifiers;
    std::vector<std::vector<PgValue>> rows;

    // The position of a column, found ignoring the case of ASCII letters; -1 when absent.
    int column(const std::string &name) const;
    // The value of a named column; a missing column is a test failure and reads as NULL.
    const PgValue &at(std::size_t row, const std::string &name) const;
    // The same as text, "<null>" for NULL, for messages and comparisons.
    std::string text(std::size_t row, const std::string &name) const;
    // The first row whose named column holds the text; the row count when there is none.
    std::size_t find(const std::string &name, const std::string &value) const;
};

// A libpq session for database tests. Parameters go as the program sends them: text form, type
// left to the server (OID 0), so the server resolves function signatures itself.
class PgSession
{
public:
    // A failed connection is a test failure; the session then answers every statement with an
    // error.
    explicit PgSession(const std::string &connectionText);
    ~PgSession();
    PgSession(const PgSession &) = delete;
    PgSession &operator=(const PgSession &) = delete;

    bool isConnected() const;
    PgResult exec(const std::string &sql, const std::vector<PgValue> &params = {});
    // exec that must succeed: a failure is reported with the server's message.
    PgResult query(const std::string &sql, const std::vector<PgValue> &params = {});

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

} // namespace kivtest
