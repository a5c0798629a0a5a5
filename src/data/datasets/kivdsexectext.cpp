/*
 * Takes apart procedure calls written as EXEC texts and rewrites them for the connected server. A
 * text is first made one line, then the EXEC word is removed, and the rest is split at its first
 * blank into name and parameters. PostgreSQL gets a select from the procedure as a function, the
 * kind Other gets a transaction around the text, and Oracle and unknown servers get it unchanged.
 */
#include "data/datasets/kivdshelpers.h"
#include "env/databasekind.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace kivdsexectext {

const QString execWord = u"EXEC"_s;
const QString beginTran = u"BEGIN TRAN "_s;
const QString commitTran = u" COMMIT TRAN"_s;
const QString nextExec = u"; EXEC"_s;

// Line breaks count as blanks, so that a statement written over several lines splits the same.
QString oneLine(const QString &text)
{
    QString line = text;
    // The pair is replaced before the single characters, otherwise it would leave two blanks.
    line.replace(u"\r\n"_s, u" "_s);
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line.trimmed();
}

// The text after a leading EXEC word; nullopt when the first word is something else.
std::optional<QString> afterExecWord(const QString &line)
{
    if (!line.startsWith(execWord, Qt::CaseInsensitive))
        return std::nullopt;
    // A bare EXEC counts as a call with nothing after it. The test also keeps the index below
    // within the text.
    if (line.size() == execWord.size())
        return QString();
    // A blank must follow, so a word that merely begins with EXEC, such as EXECUTE, is not taken
    // for it.
    if (!line.at(execWord.size()).isSpace())
        return std::nullopt;
    return line.mid(execWord.size()).trimmed();
}

QString selectFrom(const QString &name, const QString &params)
{
    return u"select * from "_s + name + u'(' + params + u')';
}

} // namespace kivdsexectext

using namespace kivdsexectext;

// "EXEC DOC_SAVE 1, 2" gives "DOC_SAVE" and "1, 2" and answers true; "DOC_SAVE" alone gives empty
// parameters and false. The leading EXEC is optional.
bool SplitExecText(const QString &text, QString &procName, QString &params)
{
    const QString line = oneLine(text);
    const QString call = afterExecWord(line).value_or(line);
    const qsizetype blank = call.indexOf(u' ');
    procName = blank < 0 ? call : call.left(blank);
    params = blank < 0 ? QString() : call.mid(blank + 1).trimmed();
    return blank >= 0;
}

bool IsExecText(const QString &text)
{
    return afterExecWord(oneLine(text)).has_value();
}

QString FitExecTextToServer(const QString &text)
{
    if (DatabaseKind().Kind != TDatabaseKind::PostgreSQL || !IsExecText(text))
        return text;
    QString name;
    QString params;
    SplitExecText(text, name, params);
    // The parameters end where a further call begins: "EXEC A 1; EXEC B 2" becomes "select * from
    // A(1)".
    const qsizetype next = params.indexOf(nextExec, 0, Qt::CaseInsensitive);
    if (next >= 0)
        params = params.left(next).trimmed();
    return selectFrom(name, params);
}

void ExecQuerySQL(TDataSet *dataSet)
{
    auto *query = QueryObjectInterface<IQueryControl>(dataSet);
    if (!query)
        return;
    const QString text = query->GetSQLText();
    QString fitted = text;
    switch (DatabaseKind().Kind) {
    case TDatabaseKind::Other:
        // A text that already opens with this prefix, in the same letter case, is not wrapped a
        // second time.
        if (!text.startsWith(beginTran))
            fitted = beginTran + text + commitTran;
        break;
    case TDatabaseKind::PostgreSQL:
        if (IsExecText(text)) {
            QString name;
            QString params;
            SplitExecText(text, name, params);
            fitted = selectFrom(name, params);
        }
        break;
    case TDatabaseKind::Unknown:
    case TDatabaseKind::Oracle:
        break;
    }
    // The fitted text stays in the query after execution. On a repeated run it starts with the
    // prefix or with "select", so it is not changed again.
    if (fitted != text)
        query->SetSQLText(fitted);
    query->PrepareExecution();
    query->Execute();
}

} // namespace kiv
