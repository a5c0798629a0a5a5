// Feeds arbitrary bytes, as a user's SQL text, to what reads and rewrites SQL before it is sent:
// the parameter parser, the parameter list a data set builds from it (TParams::ParseSQL), the
// statement splitter and the placeholder rewrite of both dialects (bindSqlText), the rewrite of
// numbered parameters into field names (TagParamsToFieldNames), the date macros of list filters,
// and the EXEC texts of stored procedures.
//
// Besides crashes and sanitizer reports, a run fails (abort) when
// - a marker does not lie inside the text, overlaps or precedes the one before it, does not
//   start with ":", or does not spell its name (plain, or quoted with "" for each quote);
// - the parameter list does not hold each name once, in the order of first use, or its text is
//   not the SQL text with each marker, and nothing else, turned into "?";
// - a statement range is out of order or begins with a blank; a marker falls outside every
//   PostgreSQL statement (it would be sent as text); a prepared statement is not its text with
//   each of its markers, and nothing else, turned into the placeholder of its name (and a blank
//   before a name character), or names its placeholders otherwise;
// - the tag rewrite changes a character outside its markers (it may put a blank between a quoted
//   name and a quote) or a marker into anything but the field name the tag gives, or its markers
//   differ from the text's in number;
// - the date macros leave an "@" or change the text before the first one.
// The EXEC texts and the list's extra parameters are read for crashes alone.

#include "data/datasets/kivdshelpers.h"
#include "data/descriptors/tdblistdesc.h"
#include "foundation/kivlibmore.h"
#include "fuzzcheck.h"
#include "platform/classes/decodetext.h"
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/core/strutils.h"
#include "platform/db/sqlparamparser.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "platform/db/tparams.h"
#include "platform/sql/sqlbinding.h"
#include "platform/sql/sqltext.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace kiv;
using namespace Qt::StringLiterals;

namespace {

QString quotedName(const QString &name)
{
    QString doubled = name;
    doubled.replace(u'"', u"\"\""_s);
    return u":\""_s + doubled + u'"';
}

std::vector<TSqlParamMarker> checkedMarkers(const QString &sql)
{
    const std::vector<TSqlParamMarker> markers = ParseSQLParams(sql);
    qsizetype end = 0;
    for (const TSqlParamMarker &m : markers) {
        require(m.position >= end && m.length >= 2 && m.position + m.length <= sql.size());
        require(sql.at(m.position) == u':');
        const QStringView text = QStringView(sql).mid(m.position, m.length);
        if (text.at(1) == u'"') {
            require(text == quotedName(m.name));
        } else {
            require(text.mid(1) == m.name);
            const qsizetype prefix = m.name.startsWith(u'+') ? 1 : 0;
            qsizetype at = prefix;
            while (!prefix && at < m.name.size() && m.name.at(at) == u'.')
                ++at;
            require(at < m.name.size());
            for (; at < m.name.size(); ++at)
                require(IsSqlParamNameChar(m.name.at(at)));
            // The name runs to the first character that cannot continue it.
            require(m.position + m.length == sql.size()
                || !IsSqlParamNameChar(sql.at(m.position + m.length)));
        }
        end = m.position + m.length;
    }
    require(ParseSQLParams(sql, TParamCheck::Off).empty());
    return markers;
}

// The text with each marker replaced by what `replace` gives for it.
template<class Replace>
QString replaced(const QString &sql, const std::vector<TSqlParamMarker> &markers, Replace replace)
{
    QString text;
    qsizetype copied = 0;
    for (const TSqlParamMarker &m : markers) {
        text += QStringView(sql).mid(copied, m.position - copied);
        text += replace(m);
        copied = m.position + m.length;
    }
    text += QStringView(sql).mid(copied);
    return text;
}

void checkParamList(const QString &sql, const std::vector<TSqlParamMarker> &markers)
{
    OwnedPtr<TParams> params(TParams::Create(nullptr));
    const QString text = params->ParseSQL(sql, true);
    require(text == replaced(sql, markers, [](const TSqlParamMarker &) { return u"?"_s; }));
    QStringList names;
    for (const TSqlParamMarker &m : markers) {
        bool known = false;
        for (const QString &name : names)
            known = known || QString::compare(name, m.name, Qt::CaseInsensitive) == 0;
        if (!known)
            names.append(m.name);
    }
    require(params->Count() == names.size());
    for (int i = 0; i < params->Count(); ++i)
        require(params->Items(i)->Name() == names.at(i));
}

// The ranges of the statements prepareSqlCommands makes: the splitter's, or the whole text less
// the blanks around it.
std::vector<SqlTextRange> statementRanges(const QString &sql, SqlDialect dialect, SqlSplit split)
{
    if (split == SqlSplit::Statements)
        return splitSqlStatements(sql, dialect);
    qsizetype start = 0;
    qsizetype end = sql.size();
    while (start < end && sql.at(start).isSpace())
        ++start;
    while (end > start && sql.at(end - 1).isSpace())
        --end;
    return {{start, end - start}};
}

void checkStatements(const QString &sql, const std::vector<TSqlParamMarker> &markers,
    SqlDialect dialect, SqlSplit split)
{
    const std::vector<SqlTextRange> ranges = statementRanges(sql, dialect, split);
    if (split == SqlSplit::Statements) {
        qsizetype end = 0;
        for (const SqlTextRange &r : ranges) {
            require(r.start >= end && r.length > 0 && r.start + r.length <= sql.size());
            // Blanks may end one: inside a comment or an unterminated literal.
            require(!sql.at(r.start).isSpace());
            end = r.start + r.length;
        }
    }
    std::vector<SqlParamMarker> given;
    for (const TSqlParamMarker &m : markers) {
        given.push_back({m.position, m.length, m.name});
        bool inside = false;
        for (const SqlTextRange &r : ranges)
            inside
                = inside || (m.position >= r.start && m.position + m.length <= r.start + r.length);
        // The parser reads PostgreSQL's literals (E'…' escapes, no [names]); SQL Server's
        // splitter may cut through a marker it finds there.
        require(inside || dialect != SqlDialect::PostgreSQL);
    }
    const std::vector<SqlCommand> commands = prepareSqlCommands(sql, given, dialect, split);
    require(commands.size() == ranges.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // The statement's own text with its markers as the dialect's placeholders, a blank
        // after one that a name character follows.
        const SqlTextRange &r = ranges[i];
        const QString statement = sql.mid(r.start, r.length);
        std::vector<TSqlParamMarker> own;
        for (const TSqlParamMarker &m : markers) {
            if (m.position >= r.start && m.position + m.length <= r.start + r.length)
                own.push_back({m.name, m.position - r.start, m.length});
        }
        QStringList names;
        const QString expected = replaced(statement, own, [&](const TSqlParamMarker &m) {
            qsizetype n = 0;
            while (n < names.size() && !AnsiSameText(names.at(n), m.name))
                ++n;
            if (n == names.size())
                names.append(m.name);
            QString placeholder
                = (dialect == SqlDialect::PostgreSQL ? u"$"_s : u"@p"_s) + QString::number(n + 1);
            const qsizetype after = m.position + m.length;
            if (after < statement.size()
                && (isWordChar(statement.at(after)) || statement.at(after) == u'$'))
                placeholder += u' ';
            return placeholder;
        });
        require(commands[i].paramNames == names);
        require(commands[i].text == expected);
    }
}

// Each dialect binds the markers it reads: on SQL Server "$$" opens no body, so a marker there
// is one PostgreSQL's reading does not have.
void checkBinding(const QString &sql)
{
    for (SqlDialect dialect : {SqlDialect::PostgreSQL, SqlDialect::SqlServer}) {
        const std::size_t markers = ParseSQLParams(sql, TParamCheck::On, dialect).size();
        int asked = 0;
        const std::vector<SqlStatement> statements
            = bindSqlText(sql, TParamCheck::On, dialect, [&asked](const QString &name) {
                  ++asked;
                  return SqlParam {name};
              });
        std::size_t bound = 0;
        for (const SqlStatement &statement : statements)
            bound += statement.params.size();
        require(int(bound) == asked);
        require(bound <= markers);
        require(markers == 0 || !statements.empty());
    }
}

// Fields with tags 1..4 (and -5: an old value), one of them not a plain name.
TMemDataSet *taggedDataSet()
{
    static TMemDataSet *dataSet = [] {
        TMemDataSet *made = TMemDataSet::Create(nullptr);
        const std::pair<QString, int> fields[] = {
            {u"ID"_s, 1}, {u"NAME"_s, 2}, {u"ODD \"NAME\""_s, 3}, {u"ИМЯ"_s, 4}, {u"BARE"_s, -5}};
        for (const auto &[name, tag] : fields)
            made->FieldDefs()->Add(name, ftInteger, 0);
        made->Open();
        for (const auto &[name, tag] : fields)
            made->FieldByName(name)->SetTag(tag);
        return made;
    }();
    return dataSet;
}

void checkTagRewrite(const QString &sql, const std::vector<TSqlParamMarker> &markers)
{
    TMemDataSet *dataSet = taggedDataSet();
    const QString rewritten = TagParamsToFieldNames(dataSet, sql);
    const std::vector<TSqlParamMarker> after = ParseSQLParams(rewritten);
    require(after.size() == markers.size());
    // Each marker stays, or names the field its tag gives; the text between them stays, after a
    // blank where a quoted name written in place of a tag meets a quote.
    qsizetype from = 0;
    qsizetype fromAfter = 0;
    bool spaced = false;
    const auto same = [&](QStringView original, QStringView now) {
        return spaced ? now == u' ' + original.toString() : now == original;
    };
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const TSqlParamMarker &m = markers[i];
        const TSqlParamMarker &n = after[i];
        require(same(QStringView(sql).mid(from, m.position - from),
            QStringView(rewritten).mid(fromAfter, n.position - fromAfter)));
        const bool renamed = n.name != m.name;
        if (renamed) {
            const QString field = TagParamToFieldName(dataSet, m.name);
            require(n.name == field && !field.isEmpty());
        }
        from = m.position + m.length;
        fromAfter = n.position + n.length;
        spaced = renamed && rewritten.at(n.position + 1) == u'"' && from < sql.size()
            && sql.at(from) == u'"';
    }
    require(same(QStringView(sql).mid(from), QStringView(rewritten).mid(fromAfter)));
}

void checkDateMacros(const QString &text)
{
    const QString expanded = TDBListDesc::ExpandDateMacros(text, EncodeDate(2024, 3, 15));
    require(!expanded.contains(u'@'));
    const qsizetype first = text.indexOf(u'@');
    require(first < 0 ? expanded == text : expanded.startsWith(text.first(first)));
}

void checkExecTexts(const QString &text)
{
    QString name;
    QString params;
    SplitExecText(text, name, params);
    (void)IsExecText(text);
    QString statement = text;
    QString schemas = u"S1,.S2"_s;
    TDBListDesc::ConvertExecToCall(statement, schemas);
    QString rest = text;
    QString value;
    const bool found = TDBListDesc::ExtractParenParam(u"TEMP("_s, rest, value);
    require(found ? rest.size() < text.size() : rest == text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString sql = utf8OrAnsi(QByteArrayView(data, qsizetype(size)));
    const std::vector<TSqlParamMarker> markers = checkedMarkers(sql);
    checkParamList(sql, markers);
    for (SqlDialect dialect : {SqlDialect::PostgreSQL, SqlDialect::SqlServer}) {
        checkStatements(sql, markers, dialect, SqlSplit::Statements);
        checkStatements(sql, markers, dialect, SqlSplit::WholeText);
        (void)isTransactionControl(sql, dialect);
    }
    checkBinding(sql);
    checkTagRewrite(sql, markers);
    checkDateMacros(sql);
    checkExecTexts(sql);
    return 0;
}
