/*
 * Cuts SQL text into statements, finds keywords in it and replaces parameter markers by the
 * placeholders of the dialect. Splitting and keyword search rest on one scanner that steps over
 * literals, quoted names, comments and dollar-quoted bodies, so a ";" or a word inside them has no
 * effect. Marker replacement does not scan: it trusts the positions it is given, once
 * sortedMarkers has ordered and checked them. prepareSqlCommands joins the two, splitting first
 * and then rewriting each piece with markers moved to its own start.
 */
#include "platform/sql/sqltext.h"

#include "platform/core/exceptions.h"
#include "platform/core/strutils.h"
#include "platform/sql/sqlmessages.h"

#include <algorithm>

namespace kiv {
namespace {

bool isBlank(QChar c)
{
    return c.isSpace();
}

// Walks an SQL text token by token far enough to tell code from literals, quoted identifiers,
// comments and dollar-quoted bodies. Unterminated constructs run to the end of the text.
class SqlScanner
{
public:
    enum class Kind { Blank, Comment, Quoted, Semicolon, Code };

    SqlScanner(QStringView text, SqlDialect dialect)
        : m_text(text)
        , m_dialect(dialect)
    { }

    bool atEnd() const { return m_pos >= m_text.size(); }
    qsizetype pos() const { return m_pos; }

    // Consumes one token and says what it was.
    Kind next()
    {
        // Must not be called at the end of the text. Every path moves forward by at least one code
        // unit, which is what ends the loops of the callers. The tests for quotes and comments
        // come before skipWord, which would take their opening character for plain code.
        const QChar c = m_text[m_pos];
        if (isBlank(c)) {
            ++m_pos;
            return Kind::Blank;
        }
        if (c == u';') {
            ++m_pos;
            return Kind::Semicolon;
        }
        if (c == u'-' && peek(1) == u'-') {
            skipLineComment();
            return Kind::Comment;
        }
        if (c == u'/' && peek(1) == u'*') {
            skipBlockComment();
            return Kind::Comment;
        }
        if (c == u'\'') {
            skipQuoted(u'\'', escapeStringAt(m_pos));
            return Kind::Quoted;
        }
        if (c == u'"') {
            skipQuoted(u'"', false);
            return Kind::Quoted;
        }
        // On PostgreSQL a bracket is an array subscript, as in a[1], and stays code.
        if (c == u'[' && m_dialect == SqlDialect::SqlServer) {
            skipQuoted(u']', false);
            return Kind::Quoted;
        }
        // When no body opens here, skipDollarBody leaves the position alone and the "$" is read as
        // code below.
        if (c == u'$' && m_dialect == SqlDialect::PostgreSQL && skipDollarBody())
            return Kind::Quoted;
        skipWord();
        return Kind::Code;
    }

private:
    // Past the end this gives the null character, which equals none of the characters looked for,
    // so callers need no bounds check.
    QChar peek(qsizetype ahead) const
    {
        const qsizetype at = m_pos + ahead;
        return at < m_text.size() ? m_text[at] : QChar();
    }

    void skipLineComment()
    {
        // The line feed stays behind and comes out as the next Blank token.
        while (m_pos < m_text.size() && m_text[m_pos] != u'\n')
            ++m_pos;
    }

    // Block comments nest on both servers.
    void skipBlockComment()
    {
        int depth = 0;
        while (m_pos < m_text.size()) {
            if (m_text[m_pos] == u'/' && peek(1) == u'*') {
                ++depth;
                m_pos += 2;
            } else if (m_text[m_pos] == u'*' && peek(1) == u'/') {
                m_pos += 2;
                if (--depth == 0)
                    return;
            } else {
                ++m_pos;
            }
        }
    }

    // PostgreSQL's E'...' strings take backslash escapes: there \' does not end the literal.
    bool escapeStringAt(qsizetype quote) const
    {
        // Looks back in the text, since the E has already been consumed as a word of its own. The
        // character before it must not belong to a name: in nameE'...' the E is merely the end of
        // that name.
        if (m_dialect != SqlDialect::PostgreSQL || quote == 0)
            return false;
        const QChar prefix = m_text[quote - 1];
        if (prefix != u'E' && prefix != u'e')
            return false;
        return quote == 1 || !isWordChar(m_text[quote - 2]);
    }

    // A doubled closing character stands for itself.
    void skipQuoted(QChar close, bool backslashEscapes)
    {
        // Steps over the opening character, which may differ from the closing one ("[" and "]").
        // In 'it''s' the second quote is followed by another, so both are skipped and the literal
        // ends at the last one.
        ++m_pos;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (backslashEscapes && c == u'\\') {
                m_pos += 2;
                continue;
            }
            ++m_pos;
            if (c == close) {
                if (peek(0) != close)
                    return;
                ++m_pos;
            }
        }
        // Reached when nothing closes the literal. It also pulls the position back when a
        // backslash as the last character has moved it one past the end.
        m_pos = m_text.size();
    }

    // $tag$ ... $tag$ with an empty or identifier tag. A "$" inside a name or before a digit
    // ("$1") opens nothing.
    bool skipDollarBody()
    {
        if (m_pos > 0 && (isWordChar(m_text[m_pos - 1]) || m_text[m_pos - 1] == u'$'))
            return false;
        qsizetype end = m_pos + 1;
        if (end < m_text.size() && m_text[end].isDigit())
            return false;
        while (end < m_text.size() && isWordChar(m_text[end]))
            ++end;
        if (end >= m_text.size() || m_text[end] != u'$')
            return false;
        // The tag includes both dollar signs, so a body opened by $a$ is closed by $a$ and not by
        // $$. In "$a$x$a$" the tag is 3 long, the search starts at 3 and finds 4, and scanning
        // resumes at 7.
        const QStringView tag = m_text.mid(m_pos, end - m_pos + 1);
        const qsizetype close = m_text.indexOf(tag, end + 1);
        m_pos = close < 0 ? m_text.size() : close + tag.size();
        return true;
    }

    void skipWord()
    {
        if (!isWordChar(m_text[m_pos])) {
            ++m_pos;
            return;
        }
        // A "$" inside a name belongs to it, so a$b$ is one word and does not open a dollar body.
        while (m_pos < m_text.size() && (isWordChar(m_text[m_pos]) || m_text[m_pos] == u'$'))
            ++m_pos;
    }

    // Merely a view: the text must outlive the scanner.
    QStringView m_text;
    SqlDialect m_dialect;
    qsizetype m_pos = 0;
};

QString placeholder(SqlDialect dialect, qsizetype number)
{
    return (dialect == SqlDialect::PostgreSQL ? QStringLiteral("$") : QStringLiteral("@p"))
        + QString::number(number);
}

// Returns the markers in text order, which rewriteSqlParams needs to copy the text between them in
// one pass. Starting `end` at 0 makes the overlap test catch negative positions too; markers that
// touch are allowed.
std::vector<SqlParamMarker> sortedMarkers(QStringView text, std::span<const SqlParamMarker> markers)
{
    std::vector<SqlParamMarker> sorted(markers.begin(), markers.end());
    std::sort(sorted.begin(), sorted.end(),
        [](const SqlParamMarker &a, const SqlParamMarker &b) { return a.position < b.position; });
    qsizetype end = 0;
    for (const SqlParamMarker &m : sorted) {
        if (m.position < end || m.length <= 0 || m.position + m.length > text.size())
            throw EDatabaseError(QString::fromUtf16(sqlmsg::kBadMarker).arg(m.name));
        end = m.position + m.length;
    }
    return sorted;
}

} // namespace

std::vector<SqlTextRange> splitSqlStatements(QStringView text, SqlDialect dialect)
{
    std::vector<SqlTextRange> ranges;
    SqlScanner scanner(text, dialect);
    qsizetype start = -1; // first character of the current statement that is not blank
    qsizetype end = 0; // behind its last such character
    bool hasCode = false;
    // Closes the current statement, keeping its range when it held more than comments. `end` needs
    // no reset, as it is set again before the next range can be stored.
    auto finish = [&] {
        if (hasCode)
            ranges.push_back({start, end - start});
        start = -1;
        hasCode = false;
    };
    while (!scanner.atEnd()) {
        const qsizetype from = scanner.pos();
        const SqlScanner::Kind kind = scanner.next();
        if (kind == SqlScanner::Kind::Semicolon) {
            finish();
            continue;
        }
        if (kind == SqlScanner::Kind::Blank)
            continue;
        if (start < 0)
            start = from;
        // Blanks do not get here, so trailing ones stay outside the range while inner ones are
        // covered by the next token. "a; b" gives {0, 1} and {3, 1}.
        end = scanner.pos();
        if (kind != SqlScanner::Kind::Comment)
            hasCode = true;
    }
    finish();
    return ranges;
}

qsizetype leadingSqlTokenStart(QStringView text, SqlDialect dialect)
{
    SqlScanner scanner(text, dialect);
    while (!scanner.atEnd()) {
        const qsizetype from = scanner.pos();
        const SqlScanner::Kind kind = scanner.next();
        // A semicolon counts as a token: for "; select 1" the result is 0, and leadingSqlKeyword
        // then gives "".
        if (kind != SqlScanner::Kind::Blank && kind != SqlScanner::Kind::Comment)
            return from;
    }
    return text.size();
}

QString leadingSqlKeyword(QStringView text, SqlDialect dialect)
{
    const qsizetype from = leadingSqlTokenStart(text, dialect);
    if (from >= text.size() || !isWordChar(text[from]))
        return {};
    qsizetype end = from;
    while (end < text.size() && (isWordChar(text[end]) || text[end] == u'$'))
        ++end;
    return UpperCase(text.mid(from, end - from).toString());
}

// Judges by the first word alone, so it wants a single statement: "select 1; commit" gives false.
// The list must stay in upper case to match what leadingSqlKeyword returns.
bool isTransactionControl(QStringView text, SqlDialect dialect)
{
    static const QStringList kWords = {
        QStringLiteral("ABORT"),
        QStringLiteral("BEGIN"),
        QStringLiteral("COMMIT"),
        QStringLiteral("END"),
        QStringLiteral("PREPARE"),
        QStringLiteral("RELEASE"),
        QStringLiteral("ROLLBACK"),
        QStringLiteral("SAVE"),
        QStringLiteral("SAVEPOINT"),
        QStringLiteral("START"),
    };
    return kWords.contains(leadingSqlKeyword(text, dialect));
}

bool hasSqlKeyword(QStringView text, SqlDialect dialect, std::initializer_list<QStringView> words)
{
    SqlScanner scanner(text, dialect);
    while (!scanner.atEnd()) {
        const qsizetype from = scanner.pos();
        // Punctuation comes out as Code too, hence the second test.
        if (scanner.next() != SqlScanner::Kind::Code || !isWordChar(text[from]))
            continue;
        // A variable or a temporary table of that name is no keyword.
        if (from > 0 && (text[from - 1] == u'@' || text[from - 1] == u'#'))
            continue;
        // Whole tokens are compared, so a name such as in$x does not match "in".
        const QStringView word = text.mid(from, scanner.pos() - from);
        for (QStringView w : words) {
            if (word.compare(w, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

SqlCommand rewriteSqlParams(
    QStringView text, std::span<const SqlParamMarker> markers, SqlDialect dialect)
{
    SqlCommand command;
    qsizetype copied = 0;
    for (const SqlParamMarker &m : sortedMarkers(text, markers)) {
        command.text += text.mid(copied, m.position - copied);
        qsizetype number = 0;
        // Looks for the name among those already numbered, so a repeated one shares its
        // placeholder: on PostgreSQL "a = :X or b = :x" becomes "a = $1 or b = $1", with X as the
        // single name.
        while (
            number < command.paramNames.size() && !AnsiSameText(command.paramNames[number], m.name))
            ++number;
        if (number == command.paramNames.size())
            command.paramNames.append(m.name);
        command.text += placeholder(dialect, number + 1);
        copied = m.position + m.length;
        if (copied < text.size() && (isWordChar(text[copied]) || text[copied] == u'$'))
            command.text += u' ';
    }
    command.text += text.mid(copied);
    return command;
}

std::vector<SqlCommand> prepareSqlCommands(
    QStringView text, std::span<const SqlParamMarker> markers, SqlDialect dialect, SqlSplit split)
{
    // Checked against the whole text first, because the filter below would silently pass over a
    // marker that is out of range.
    const std::vector<SqlParamMarker> sorted = sortedMarkers(text, markers);
    std::vector<SqlTextRange> ranges;
    if (split == SqlSplit::Statements)
        ranges = splitSqlStatements(text, dialect);
    else {
        qsizetype start = 0;
        qsizetype end = text.size();
        while (start < end && text[start].isSpace())
            ++start;
        while (end > start && text[end - 1].isSpace())
            --end;
        // Unlike splitting, this yields one command even for a blank text, with an empty
        // statement.
        ranges.push_back({start, end - start});
    }
    std::vector<SqlCommand> commands;
    for (const SqlTextRange &r : ranges) {
        std::vector<SqlParamMarker> inside;
        for (const SqlParamMarker &m : sorted) {
            // A marker belongs to the statement that contains it entirely and is moved to that
            // statement's start: position 15 in a range from 10 becomes 5. Markers in dropped
            // pieces, such as a comment standing alone, go nowhere.
            if (m.position >= r.start && m.position + m.length <= r.start + r.length)
                inside.push_back({m.position - r.start, m.length, m.name});
        }
        commands.push_back(rewriteSqlParams(text.mid(r.start, r.length), inside, dialect));
    }
    return commands;
}

} // namespace kiv
