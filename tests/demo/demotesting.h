#pragma once

#include "support/demodatabase.h"
#include "support/pgsession.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace demotest {

// Type identifiers of the server's result columns.
namespace pgtypes {
constexpr unsigned kBoolean = 16;
constexpr unsigned kBytea = 17;
constexpr unsigned kInteger = 23;
constexpr unsigned kText = 25;
constexpr unsigned kFloat8 = 701;
constexpr unsigned kVarchar = 1043;
constexpr unsigned kDate = 1082;
constexpr unsigned kTime = 1083;
constexpr unsigned kTimestamp = 1114;
constexpr unsigned kNumeric = 1700;
} // namespace pgtypes

// Checks that only read run on the demo database itself.
class DemoTest : public ::testing::Test
{
protected:
    kivtest::PgSession db {kivtest::demoPgConnectionText()};
};

// One LISTS row of the demo's metadata.
struct ListRow
{
    std::string rootId;
    // The function the list reads (OBJECTNAME without the parameter text that may follow).
    std::string objectName;
    std::string alias;
    std::string componentName;
    std::string parameters;
    std::string insertSql;
    std::string modifySql;
    std::string deleteSql;
};

std::vector<ListRow> readLists(kivtest::PgSession &session);
ListRow readList(kivtest::PgSession &session, const std::string &rootId);

// The properties of a list with a positive TAG, by tag.
std::map<int, std::string> taggedProperties(kivtest::PgSession &session, const std::string &rootId);

// Checks that write run on a private copy of the demo database.
class DemoCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(copy.isReady());
        session.emplace(copy.pgConnectionText());
        ASSERT_TRUE(session->isConnected());
    }
    kivtest::PgSession &db() { return *session; }

    kivtest::DemoDatabase copy;
    std::optional<kivtest::PgSession> session;
};

// A demo user the user check names for a session, as the program does after its login; none for
// a session the check never named (tests, tools).
struct DemoUser
{
    const char *name;
    const char *password;
};
constexpr DemoUser kAsNobody {nullptr, nullptr};
constexpr DemoUser kAsOperator {"operator", "demo123"};
constexpr DemoUser kAsPetrova {"Петрова", "весна2024"};
constexpr DemoUser kAsAdm {"ADM", "adm2024"};

// Names the user as the session's program user; nothing for none. A refused check fails the test.
void logIn(kivtest::PgSession &session, const DemoUser &user);

// All rows of a function of the demo, called with as many untyped NULLs as it takes.
kivtest::PgResult callWithNulls(kivtest::PgSession &session, const std::string &function);

// The name the server gives an unquoted name: ASCII letters folded to lower case.
std::string folded(const std::string &name);

// A list statement made ready to run as the data layer runs it on PostgreSQL: references to a
// tagged property (":N" new value, ":-N" old value) replaced by its name, the text
// "EXEC name args" turned into "select * from name(args)", and each ":NAME" marker into "$n".
struct StatementCall
{
    std::string sql;
    std::vector<std::string> params;
};

StatementCall prepareStatement(
    const std::string &statement, const std::map<int, std::string> &tagged);

// Field values of a row, by property name.
using Values = std::map<std::string, kivtest::PgValue>;

// The parameter values in marker order: a field name takes the new value, "OLD_" + a field name
// the old one; anything else is NULL.
std::vector<kivtest::PgValue> bind(
    const StatementCall &call, const Values &newValues, const Values &oldValues);

// The bytes of a bytea value in the server's hexadecimal text form ("\x...").
std::string byteaBytes(const std::string &text);

// The bytes a zlib stream holds; nullopt when the bytes are not a complete zlib stream.
std::optional<std::string> inflated(const std::string &bytes);

} // namespace demotest
