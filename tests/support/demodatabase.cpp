/*
 * Reads the demo database's connection texts from the environment and makes throwaway copies of
 * that database. The constructor picks a unique name, has an administrative session create the
 * copy from the template, then rewrites both connection texts to point at it. Only then is the
 * object marked ready, and the destructor drops the copy only in that case. Problems are reported
 * as non-fatal test failures, so a test has to ask isReady() before using the copy.
 */
#include "demodatabase.h"

#include "pgsession.h"
#include "testenv.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace kivtest {

namespace {

// The template scripts/demo-db.sh makes beside the demo database: its name + "_tpl".
std::string templateOf(const std::string &pgText)
{
    const std::string key = "dbname=";
    std::size_t at = pgText.find(key);
    // "host=h dbname=demo user=u" gives "demo_tpl". With dbname last, no space is found and the
    // oversized count makes substr stop at the end of the text.
    if (at == std::string::npos)
        return "kivb_demo_tpl";
    at += key.size();
    return pgText.substr(at, pgText.find(' ', at) - at) + "_tpl";
}

std::string environmentText(const char *variable)
{
    const char *text = std::getenv(variable);
    // An empty variable counts as unset, so callers need to test only for an empty text.
    if (!text || !*text) {
        ADD_FAILURE() << variable << " is not set: load the demo with 'scripts/demo-db.sh' and "
                      << "'eval $(scripts/pg.sh env)', or run scripts/test.sh";
        return {};
    }
    return text;
}

// The text with the value of one key replaced; pairs are split by separator, keys compared
// ignoring ASCII case.
std::string withValue(
    const std::string &text, char separator, const std::string &key, const std::string &value)
{
    std::string result;
    std::size_t from = 0;
    for (;;) {
        // Clamping to the size lets the last pair, which no separator follows, take the same path
        // as the others.
        const std::size_t to = std::min(text.find(separator, from), text.size());
        std::string pair = text.substr(from, to - from);
        const std::size_t equals = pair.find('=');
        // Only the part after '=' changes, so the key keeps its spelling: with key "Database" and
        // value "y", "Server=a;database=x" becomes "Server=a;database=y". A text without the key
        // comes back unchanged.
        if (equals != std::string::npos && equalsIgnoringAsciiCase(pair.substr(0, equals), key))
            pair.replace(equals + 1, std::string::npos, value);
        result += pair;
        if (to == text.size())
            return result;
        result += separator;
        from = to + 1;
    }
}

} // namespace

std::string demoPgConnectionText()
{
    return environmentText("KIV_DEMO_PG");
}

std::string demoConnectionText()
{
    return environmentText("KIV_DEMO_CONN");
}

DemoDatabase::DemoDatabase()
    : m_name(uniqueName("kivb_demo_t"))
{
    const std::string pgText = demoPgConnectionText();
    const std::string connText = demoConnectionText();
    const std::string admin = kivtest::pgConnectionText();
    // Both demo texts are fetched before this check, so one run reports each that is missing.
    if (pgText.empty() || connText.empty() || admin.empty())
        return;
    PgSession session(admin);
    // Database names cannot be bound as parameters, hence the joined text. PostgreSQL refuses the
    // copy while another session is connected to the template.
    const PgResult made = session.exec(
        "create database " + m_name + " template " + templateOf(pgText) + " owner kiv_demo");
    if (!made.ok) {
        ADD_FAILURE() << "cannot copy the demo database: " << made.error;
        return;
    }
    m_pgText = withValue(pgText, ' ', "dbname", m_name);
    m_connText = withValue(connText, ';', "Database", m_name);
    m_ready = true;
}

DemoDatabase::~DemoDatabase()
{
    if (!m_ready)
        return;
    PgSession session(kivtest::pgConnectionText());
    // Force ends sessions a test left open on the copy; without it they would make the drop fail.
    const PgResult dropped = session.exec("drop database " + m_name + " with (force)");
    EXPECT_TRUE(dropped.ok) << "cannot drop " << m_name << ": " << dropped.error;
}

} // namespace kivtest
