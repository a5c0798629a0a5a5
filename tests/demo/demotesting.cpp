/*
 * Gives the demo tests their helpers for reading list metadata, running stored statements,
 * decoding binary results and logging in. The map from taggedProperties goes into
 * prepareStatement, which swaps tags for field names and numbers the placeholders; bind then puts
 * a row's values into the order of those numbers. Nothing is kept between calls, and the caller
 * passes in the session.
 */
#include "demotesting.h"

#include <cctype>
#include <gtest/gtest.h>
#include <zlib.h>

namespace demotest {

using kivtest::PgResult;
using kivtest::PgSession;
using kivtest::PgValue;

namespace {

bool isNameByte(char c)
{
    // Bytes from 0x80 up are parts of UTF-8 characters, so Cyrillic names count as names. The cast
    // comes first because std::isalnum is undefined for negative values.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || std::isalnum(byte) || c == '_';
}

std::string trimmed(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // Blank or empty text ends here; substr would throw if it started at npos.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void replaceAll(std::string &text, const std::string &what, const std::string &with)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, or the loop would never
    // end.
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

ListRow listOf(const PgResult &rows, std::size_t row)
{
    // "name params": the program calls the function before the first blank.
    const std::string spec = rows.at(row, "OBJECTNAME").value_or("");
    // Without a blank, find gives npos and substr keeps the whole text. The values are given by
    // position and have to follow the order ListRow expects.
    return {rows.at(row, "ROOTID").value_or(""), spec.substr(0, spec.find(' ')),
        rows.at(row, "MOVESALIAS").value_or(""), rows.at(row, "COMPONENTNAME").value_or(""),
        rows.at(row, "TTLALIASES").value_or(""), rows.at(row, "INSERTSQL").value_or(""),
        rows.at(row, "MODIFYSQL").value_or(""), rows.at(row, "DELETESQL").value_or("")};
}

// "EXEC name args" as "select * from name(args)", the data layer's rewrite for this server.
std::string fittedToServer(const std::string &statement)
{
    // Five characters go unconditionally: " EXEC документы_уд :OLD_ID, :OLD_ROWVER" loses " EXEC"
    // and, once trimmed, ends as "select * from документы_уд(:OLD_ID, :OLD_ROWVER)".
    std::string text = statement.size() > 5 ? statement.substr(5) : std::string();
    replaceAll(text, "\r\n", " ");
    text = trimmed(text);
    if (text.size() >= 5 && kivtest::equalsIgnoringAsciiCase(text.substr(0, 5), "EXEC "))
        text = text.substr(5);
    const std::size_t blank = text.find(' ');
    const std::string name = text.substr(0, blank);
    std::string args = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    const std::size_t next = args.find("; EXEC");
    if (next != std::string::npos)
        args.resize(next);
    return "select * from " + name + "(" + args + ")";
}

} // namespace

std::vector<ListRow> readLists(PgSession &session)
{
    const PgResult rows = session.query("select * from SETUP_LISTS_V order by rootid");
    std::vector<ListRow> lists;
    for (std::size_t row = 0; row < rows.rows.size(); ++row)
        lists.push_back(listOf(rows, row));
    return lists;
}

ListRow readList(PgSession &session, const std::string &rootId)
{
    const PgResult rows = session.query("select * from SETUP_LISTS_V where rootid = $1", {rootId});
    if (rows.rows.size() != 1) {
        // ADD_FAILURE marks the test as failed but lets it run on with an empty row; an ASSERT
        // would need a function returning void.
        ADD_FAILURE() << "no LISTS row " << rootId;
        return {};
    }
    return listOf(rows, 0);
}

std::map<int, std::string> taggedProperties(PgSession &session, const std::string &rootId)
{
    const PgResult rows = session.query(
        "select fieldname, tag from SETUP_LISTFLD_V where rootid = $1 and tag > 0", {rootId});
    // A tag used by two fields keeps the one read last.
    std::map<int, std::string> tagged;
    for (std::size_t row = 0; row < rows.rows.size(); ++row)
        tagged[std::stoi(rows.text(row, "TAG"))] = rows.text(row, "FIELDNAME");
    return tagged;
}

PgResult callWithNulls(PgSession &session, const std::string &function)
{
    const PgResult count = session.query(
        "select pronargs from pg_proc where proname = $1 and pronamespace = 'public'::regnamespace",
        {folded(function)});
    if (count.rows.size() != 1) {
        ADD_FAILURE() << function << " is not exactly one function";
        return {};
    }
    const int arguments = std::stoi(count.text(0, "pronargs"));
    std::string sql = "select * from " + function + "(";
    // Three arguments give "($1, $2, $3)" and none gives "()"; the values are as many default
    // PgValues, which are null.
    for (int n = 1; n <= arguments; ++n)
        sql += (n > 1 ? ", $" : "$") + std::to_string(n);
    return session.query(sql + ")", std::vector<PgValue>(arguments));
}

std::string folded(const std::string &name)
{
    std::string result = name;
    for (char &c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

StatementCall prepareStatement(
    const std::string &statement, const std::map<int, std::string> &tagged)
{
    // The added ";" gives a placeholder at the very end a closing character to match. It has to go
    // again before fittedToServer, which would otherwise put it inside the brackets.
    std::string text = statement + ";";
    // Built by appending: GCC 12 takes "literal" + string for an overlapping copy in Release.
    const auto joined = [](std::string head, const std::string &middle, const char *end) {
        return head.append(middle).append(end);
    };
    // The closing character keeps tag 1 from matching inside ":12". With tag 1 as ID, ":1,"
    // becomes ":ID," and ":-1," becomes ":OLD_ID,".
    for (const auto &[tag, name] : tagged)
        for (const char *end : {";", ",", " ", ")"}) {
            replaceAll(text, joined(":", std::to_string(tag), end), joined(":", name, end));
            replaceAll(text, joined(":-", std::to_string(tag), end), joined(":OLD_", name, end));
        }
    text.pop_back();
    text = fittedToServer(text);

    StatementCall call;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != ':' || at + 1 >= text.size() || !isNameByte(text[at + 1])) {
            call.sql += text[at];
            continue;
        }
        std::size_t end = at + 1;
        while (end < text.size() && isNameByte(text[end]))
            ++end;
        // The name is stored first, so the new size is its number: ":OLD_ID, :ID" gives "$1, $2".
        // A repeated name gets a number of its own.
        call.params.push_back(text.substr(at + 1, end - at - 1));
        call.sql.append("$").append(std::to_string(call.params.size()));
        at = end - 1;
    }
    return call;
}

std::vector<PgValue> bind(
    const StatementCall &call, const Values &newValues, const Values &oldValues)
{
    const auto find = [](const Values &values, const std::string &name) -> PgValue {
        for (const auto &[field, value] : values)
            if (kivtest::equalsIgnoringAsciiCase(field, name))
                return value;
        return std::nullopt;
    };
    std::vector<PgValue> values;
    for (const std::string &param : call.params) {
        // "OLD_ROWVER" looks up ROWVER in the old values. A name found in neither place is bound
        // as null.
        const bool old
            = param.size() > 4 && kivtest::equalsIgnoringAsciiCase(param.substr(0, 4), "OLD_");
        values.push_back(old ? find(oldValues, param.substr(4)) : find(newValues, param));
    }
    return values;
}

std::string byteaBytes(const std::string &text)
{
    EXPECT_EQ(text.rfind("\\x", 0), 0u) << "not a bytea text: " << text;
    std::string bytes;
    // Two hex digits make one byte, starting behind the "\x": "\x4142" gives "AB".
    for (std::size_t at = 2; at + 1 < text.size(); at += 2)
        bytes += static_cast<char>(std::stoi(text.substr(at, 2), nullptr, 16));
    return bytes;
}

std::optional<std::string> inflated(const std::string &bytes)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::string output;
    int status = Z_OK;
    // Each pass adds up to 4096 bytes. Truncated input ends the loop too, as inflate returns
    // Z_BUF_ERROR once it can make no progress.
    while (status == Z_OK) {
        char chunk[4096];
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        output.append(chunk, sizeof chunk - stream.avail_out);
    }
    inflateEnd(&stream);
    // Only a complete stream with no bytes left behind it is accepted.
    if (status != Z_STREAM_END || stream.avail_in != 0)
        return std::nullopt;
    return output;
}

void logIn(kivtest::PgSession &session, const DemoUser &user)
{
    // A user without a name means that the session stays without a login.
    if (!user.name)
        return;
    const kivtest::PgResult checked = session.query("SELECT * FROM xp_user($1, $2, 0, '')",
        {kivtest::PgValue(user.name), kivtest::PgValue(user.password)});
    ASSERT_EQ(checked.rows.size(), 1u);
    ASSERT_NE(checked.text(0, "userid"), "0") << user.name;
}

} // namespace demotest
