/*
 * Checks the text side of running SQL: cutting a script into statements, recognising its first
 * keyword, and turning named parameter markers into numbered placeholders for PostgreSQL or SQL
 * Server. The splitting and keyword tests are tables of input and expected result. The rewriting
 * tests pass a marker list along with the text, found by a small scanner here or written by hand,
 * since the rewriter takes positions instead of searching for names. The last test joins both
 * halves: one marker list for a whole script is shared out among its statements.
 */
#include "platform/core/exceptions.h"
#include "platform/sql/sqltext.h"
#include "sqltesting.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Turns the splitter's ranges back into text, so that the tables can hold readable statements
// instead of offsets. A range that is off by one character still shows up as a wrong string.
QStringList statementsOf(const QString &text, SqlDialect dialect)
{
    QStringList result;
    for (const SqlTextRange &r : splitSqlStatements(text, dialect))
        result.append(text.mid(r.start, r.length));
    return result;
}

struct SplitCase
{
    const char *name;
    SqlDialect dialect;
    QString text;
    // In script order, without the separating semicolon and without blanks at either end. An empty
    // list means that nothing in the text is worth sending.
    QStringList statements;
};

// The same characters can separate or not depending on the dialect: `$$; ` hides a semicolon in
// PostgreSQL but not in SQL Server, and `[a;` the other way round. A piece holding only comments
// is dropped when a semicolon ends it, while a comment with no semicolon of its own before the
// next statement travels with that statement.
const SplitCase kSplitCases[] = {
    {"one statement without a semicolon", SqlDialect::PostgreSQL, u"select 1"_s, {u"select 1"_s}},
    {"blanks trimmed, empty statements dropped", SqlDialect::PostgreSQL,
        u"  select 1 ;; \n ;select 2;  "_s, {u"select 1"_s, u"select 2"_s}},
    {"semicolon in a literal", SqlDialect::PostgreSQL, u"select 'a;b'; select 'it''s;'"_s,
        {u"select 'a;b'"_s, u"select 'it''s;'"_s}},
    {"semicolon in a quoted identifier", SqlDialect::PostgreSQL,
        u"select 1 as \"a;\"\"b\"; select 2"_s, {u"select 1 as \"a;\"\"b\""_s, u"select 2"_s}},
    {"semicolon in line and block comments", SqlDialect::PostgreSQL,
        u"select 1 -- x; y\n; select /* ; /* nested; */ ; */ 2"_s,
        {u"select 1 -- x; y"_s, u"select /* ; /* nested; */ ; */ 2"_s}},
    {"a commented first statement is dropped", SqlDialect::PostgreSQL,
        u"-- SELECT * FROM old;\n;\nselect 2"_s, {u"select 2"_s}},
    {"a comment line before a statement stays with it", SqlDialect::PostgreSQL,
        u"-- SELECT * FROM old;\nselect 2"_s, {u"-- SELECT * FROM old;\nselect 2"_s}},
    {"only comments", SqlDialect::PostgreSQL, u"/* a; */ -- b;\n ; "_s, {}},
    {"dollar bodies", SqlDialect::PostgreSQL,
        u"create function f() returns int as $$ begin; return 1; end $$ language plpgsql; "
        "select $tag$ ; $$ ; $tag$"_s,
        {u"create function f() returns int as $$ begin; return 1; end $$ language plpgsql"_s,
            u"select $tag$ ; $$ ; $tag$"_s}},
    {"positional parameters and dollar names are no bodies", SqlDialect::PostgreSQL,
        u"select $1, a$b$ from t; select 2"_s, {u"select $1, a$b$ from t"_s, u"select 2"_s}},
    {"escape strings take backslashes", SqlDialect::PostgreSQL,
        u"select E'a\\'; b'; select 'c\\'; select 3"_s,
        {u"select E'a\\'; b'"_s, u"select 'c\\'"_s, u"select 3"_s}},
    {"unterminated literal runs to the end", SqlDialect::PostgreSQL, u"select 'a; select 2"_s,
        {u"select 'a; select 2"_s}},
    {"SQL Server brackets", SqlDialect::SqlServer, u"EXEC [a;]]b] 1; EXEC b 2"_s,
        {u"EXEC [a;]]b] 1"_s, u"EXEC b 2"_s}},
    {"SQL Server has no dollar bodies", SqlDialect::SqlServer, u"SELECT $$; SELECT $$"_s,
        {u"SELECT $$"_s, u"SELECT $$"_s}},
    {"PostgreSQL has no brackets", SqlDialect::PostgreSQL, u"select a[1; select 2]"_s,
        {u"select a[1"_s, u"select 2]"_s}},
};

TEST(SqlSplit, statementsSplitAtTopLevelSemicolons)
{
    for (const SplitCase &c : kSplitCases) {
        // Names the row in a failure message, as all rows share the one assertion below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statementsOf(c.text, c.dialect), c.statements);
    }
}

TEST(SqlSplit, leadingKeywordSkipsBlanksAndComments)
{
    // The keyword comes back in upper case whatever the spelling in the text, so callers can
    // compare it directly.
    EXPECT_EQ(
        leadingSqlKeyword(u"  -- x\n /* y */ commit work", SqlDialect::PostgreSQL), u"COMMIT"_s);
    // Text that opens with something other than a word, or holds nothing but a comment, gives an
    // empty string and no error.
    EXPECT_EQ(leadingSqlKeyword(u"'x'", SqlDialect::PostgreSQL), QString());
    EXPECT_EQ(leadingSqlKeyword(u"-- only", SqlDialect::PostgreSQL), QString());
    // Only the first keyword decides, in any letter case. The last two rows hold the word commit
    // inside a literal and a comment, where it must not count.
    const struct
    {
        const char *text;
        bool control;
    } cases[] = {
        {"BEGIN", true},
        {"start transaction", true},
        {"commit", true},
        {"End", true},
        {"rollback to savepoint a", true},
        {"savepoint a", true},
        {"release savepoint a", true},
        {"abort", true},
        {"insert into t values (1)", false},
        {"select 'commit'", false},
        {"/* commit */ select 1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(
            isTransactionControl(QString::fromUtf8(c.text), SqlDialect::PostgreSQL), c.control);
    }
}

// Finds ":name" markers the simple way, for the tests: every colon followed by a name.
std::vector<SqlParamMarker> markersOf(const QString &text)
{
    std::vector<SqlParamMarker> markers;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u':')
            continue;
        // A double colon is a PostgreSQL cast. Both colons are stepped over together, otherwise
        // the second one in `x::int` would start a marker named int.
        if (i + 1 < text.size() && text[i + 1] == u':') {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'_'))
            ++end;
        // A colon with no name after it gives no marker. The length includes the colon and the
        // name does not: `:ID` found at i is stored as position i, length 3, name "ID".
        if (end > i + 1)
            markers.push_back({i, end - i, text.mid(i + 1, end - i - 1)});
        i = end;
    }
    return markers;
}

TEST(SqlRewrite, markersBecomeNumberedPlaceholdersOnePerName)
{
    // Ident and ident are one parameter, so the third marker reuses number 1 and Вид becomes
    // number 3, not 4. The cast stays in the text untouched.
    const QString text = u"select * from f(:Ident, :ID, :ident) where x::int = :Вид"_s;
    const SqlCommand pg = rewriteSqlParams(text, markersOf(text), SqlDialect::PostgreSQL);
    EXPECT_EQ(pg.text, u"select * from f($1, $2, $1) where x::int = $3"_s);
    // Names are listed in placeholder order, each in the spelling of its first occurrence.
    EXPECT_EQ(pg.paramNames, (QStringList {u"Ident"_s, u"ID"_s, u"Вид"_s}));
    const SqlCommand tds = rewriteSqlParams(text, markersOf(text), SqlDialect::SqlServer);
    EXPECT_EQ(tds.text, u"select * from f(@p1, @p2, @p1) where x::int = @p3"_s);
    EXPECT_EQ(tds.paramNames, pg.paramNames);
}

TEST(SqlRewrite, aPlaceholderNeverRunsIntoTheNextName)
{
    // A quoted marker ':"a b"' followed directly by a digit or a letter.
    const QString text = u"select :\"a b\"1, :\"c\"x"_s;
    // Positions and lengths cover the colon and the quotes: `:"a b"` fills 6 characters from 7, so
    // the digit stands at 13. Without the inserted space, `$1` followed by 1 would read as
    // parameter 11.
    const std::vector<SqlParamMarker> markers = {{7, 6, u"a b"_s}, {16, 4, u"c"_s}};
    EXPECT_EQ(rewriteSqlParams(text, markers, SqlDialect::PostgreSQL).text, u"select $1 1, $2 x"_s);
    EXPECT_EQ(
        rewriteSqlParams(text, markers, SqlDialect::SqlServer).text, u"select @p1 1, @p2 x"_s);
}

TEST(SqlRewrite, markersOutsideTheTextOrOverlappingAreRefused)
{
    const QString text = u"select :a"_s;
    // The text has 9 characters. In order: a marker ending at 12, two markers that share position
    // 8, a negative start, and an empty marker.
    const std::vector<std::vector<SqlParamMarker>> bad = {
        {{7, 5, u"a"_s}},
        {{7, 2, u"a"_s}, {8, 1, u"b"_s}},
        {{-1, 2, u"a"_s}},
        {{7, 0, u"a"_s}},
    };
    for (const auto &markers : bad)
        EXPECT_THROW(rewriteSqlParams(text, markers, SqlDialect::PostgreSQL), EDatabaseError);
}

TEST(SqlRewrite, eachStatementGetsItsOwnMarkersAndNumbering)
{
    const QString text
        = u"insert into t values (:a, ':x;'); -- :b;\n update t set v = :b where k = :a"_s;
    std::vector<SqlParamMarker> markers = markersOf(text);
    // The parameter parser skips literals and comments; so does this list.
    const qsizetype inComment = text.indexOf(u"-- :b") + 3;
    // The commented marker is removed by position, because another marker with the same name b is
    // real and must stay.
    std::erase_if(markers,
        [&](const SqlParamMarker &m) { return m.name == u"x" || m.position == inComment; });
    // Marker positions refer to the whole script, yet each command has its own text and numbers
    // from 1: a is `$1` in the insert and `$2` in the update.
    const std::vector<SqlCommand> split
        = prepareSqlCommands(text, markers, SqlDialect::PostgreSQL, SqlSplit::Statements);
    // An assertion that ends the test, since the lines below index into the list.
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].text, u"insert into t values ($1, ':x;')"_s);
    EXPECT_EQ(split[0].paramNames, QStringList {u"a"_s});
    EXPECT_EQ(split[1].text, u"-- :b;\n update t set v = $1 where k = $2"_s);
    EXPECT_EQ(split[1].paramNames, (QStringList {u"b"_s, u"a"_s}));

    // Sent whole, the script is one command with one numbering, so the second a reuses `@p1`.
    const std::vector<SqlCommand> whole
        = prepareSqlCommands(text, markers, SqlDialect::SqlServer, SqlSplit::WholeText);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].text,
        u"insert into t values (@p1, ':x;'); -- :b;\n update t set v = @p2 where k = @p1"_s);
}

} // namespace
} // namespace kiv
