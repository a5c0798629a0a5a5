#include "platform/db/sqlparamparser.h"

namespace kiv {

bool IsSqlParamNameChar(QChar c)
{
    return c.isLetter() || (c >= u'0' && c <= u'9') || c == u'_';
}

namespace {

bool isTagStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

class Scanner
{
public:
    Scanner(const QString &sql, SqlDialect dialect)
        : m_sql(sql)
        , m_dialect(dialect)
    { }

    std::vector<TSqlParamMarker> run()
    {
        while (m_at < m_sql.size()) {
            const QChar c = m_sql.at(m_at);
            if (c == u'\'')
                skipLiteral(isEscapeStringPrefix());
            else if (c == u'"')
                skipQuoted(u'"');
            else if (c == u'[' && m_dialect == SqlDialect::SqlServer)
                skipQuoted(u']');
            else if (c == u'-' && peek(1) == u'-')
                skipLineComment();
            else if (c == u'/' && peek(1) == u'*')
                skipBlockComment();
            else if (c == u'$' && m_dialect == SqlDialect::PostgreSQL && skipDollarBody())
                continue;
            else if (c == u':')
                colon();
            else
                ++m_at;
        }
        return std::move(m_markers);
    }

private:
    QChar peek(qsizetype offset) const
    {
        return m_at + offset < m_sql.size() ? m_sql.at(m_at + offset) : QChar();
    }

    // E'…' (PostgreSQL escape strings): the E must not end a longer word.
    bool isEscapeStringPrefix() const
    {
        if (m_dialect != SqlDialect::PostgreSQL || m_at == 0
            || (m_sql.at(m_at - 1) != u'E' && m_sql.at(m_at - 1) != u'e'))
            return false;
        return m_at == 1 || !IsSqlParamNameChar(m_sql.at(m_at - 2));
    }

    void skipLiteral(bool backslashEscapes)
    {
        ++m_at;
        while (m_at < m_sql.size()) {
            const QChar c = m_sql.at(m_at);
            if (backslashEscapes && c == u'\\') {
                m_at += 2;
                continue;
            }
            ++m_at;
            if (c == u'\'') {
                if (peek(0) == u'\'') {
                    ++m_at;
                    continue;
                }
                return;
            }
        }
    }

    void skipQuoted(QChar quote)
    {
        ++m_at;
        while (m_at < m_sql.size()) {
            const QChar c = m_sql.at(m_at++);
            if (c == quote) {
                if (peek(0) == quote) {
                    ++m_at;
                    continue;
                }
                return;
            }
        }
    }

    void skipLineComment()
    {
        while (m_at < m_sql.size() && m_sql.at(m_at) != u'\n')
            ++m_at;
    }

    void skipBlockComment()
    {
        int depth = 0;
        while (m_at < m_sql.size()) {
            if (m_sql.at(m_at) == u'/' && peek(1) == u'*') {
                ++depth;
                m_at += 2;
            } else if (m_sql.at(m_at) == u'*' && peek(1) == u'/') {
                m_at += 2;
                if (--depth == 0)
                    return;
            } else {
                ++m_at;
            }
        }
    }

    // $$…$$ or $tag$…$tag$; "$1" and a "$" inside a word are not bodies. A word goes on over its
    // "$" ("a$$$" is a name), as the statement splitter reads it.
    bool skipDollarBody()
    {
        if (m_at > 0 && (IsSqlParamNameChar(m_sql.at(m_at - 1)) || m_sql.at(m_at - 1) == u'$'))
            return false;
        qsizetype end = m_at + 1;
        if (end < m_sql.size() && isTagStart(m_sql.at(end))) {
            while (end < m_sql.size() && IsSqlParamNameChar(m_sql.at(end)))
                ++end;
        }
        if (end >= m_sql.size() || m_sql.at(end) != u'$')
            return false;
        const QString tag = m_sql.mid(m_at, end - m_at + 1);
        const qsizetype close = m_sql.indexOf(tag, end + 1);
        m_at = close < 0 ? m_sql.size() : close + tag.size();
        return true;
    }

    void colon()
    {
        const qsizetype start = m_at;
        if (peek(1) == u':') {
            m_at += 2;
            while (m_at < m_sql.size() && m_sql.at(m_at) == u':')
                ++m_at;
            return;
        }
        if (peek(1) == u'"') {
            qsizetype at = m_at + 2;
            QString name;
            while (at < m_sql.size()) {
                const QChar c = m_sql.at(at++);
                if (c == u'"') {
                    if (at < m_sql.size() && m_sql.at(at) == u'"') {
                        name += u'"';
                        ++at;
                        continue;
                    }
                    m_markers.push_back({name, start, at - start});
                    m_at = at;
                    return;
                }
                name += c;
            }
            ++m_at;
            return;
        }
        qsizetype at = m_at + 1;
        if (at < m_sql.size() && m_sql.at(at) == u'+') {
            ++at;
        } else {
            while (at < m_sql.size() && m_sql.at(at) == u'.')
                ++at;
        }
        const qsizetype nameStart = at;
        while (at < m_sql.size() && IsSqlParamNameChar(m_sql.at(at)))
            ++at;
        if (at == nameStart) {
            ++m_at;
            return;
        }
        m_markers.push_back({m_sql.mid(m_at + 1, at - m_at - 1), start, at - start});
        m_at = at;
    }

    const QString &m_sql;
    SqlDialect m_dialect;
    qsizetype m_at = 0;
    std::vector<TSqlParamMarker> m_markers;
};

} // namespace

std::vector<TSqlParamMarker> ParseSQLParams(
    const QString &sql, TParamCheck check, SqlDialect dialect)
{
    if (check == TParamCheck::Off)
        return {};
    return Scanner(sql, dialect).run();
}

} // namespace kiv
