#include "foundation/kivmsg.h"

#include "foundation/foundationmessages.h"
#include "foundation/kivlog.h"
#include "platform/db/dbmessages.h"
#include "platform/sql/esqlerror.h"
#include "platform/ui/exceptionboundary.h"
#include "platform/ui/terminateapplication.h"

#include <QRegularExpression>

#include <array>

namespace kiv {

namespace {

const QString kQuestionCaption = QStringLiteral("Вопрос пользователю");
const QString kAttentionCaption = QStringLiteral("Внимание!");
const QString kWarningCaption = QStringLiteral("Предупреждение пользователю");
const QString kAbortCaption = QStringLiteral("Прерывание!");
const QString kContinueQuestion = QStringLiteral("Продолжить выполнение программы?");

struct Rewrite
{
    const char16_t *driverText;
    const char16_t *replacement;
};

// Applied in this order, each to its first occurrence only.
constexpr std::array<Rewrite, 6> kRewrites {{
    {u"[Microsoft][ODBC SQL Server Driver][SQL Server]", u"Сервер БД: "},
    {u"[Microsoft][ODBC SQL Server Driver]", u"Сервер БД: "},
    {u"Timeout expired", u"Время ожидания истекло\r(возможно, задан слишком сложный запрос)"},
    {u"Lock request time out period exceeded",
        u"Время ожидания истекло\r(возможно, другой пользователь измененяет те же данные, что "
        u"и Вы)"},
    {u"Login failed for user", u"Отказано в доступе пользователю"},
    {u"[DBNETLIB]ConnectionWrite (send())",
        u"Ошибка связи, обратитесь к системному администратору"},
}};

QString joinDriverMessage(const QString &text, const QString &driverMessage)
{
    if (text.isEmpty())
        return driverMessage;
    const qsizetype colon = text.indexOf(u':');
    if (colon >= 0)
        return text.left(colon + 2) + u' ' + driverMessage;
    return text + QStringLiteral("\r\n") + driverMessage;
}

struct SqlStateText
{
    const char16_t *sqlState;
    const char16_t *lead;
};

// 22007 is a date or time text that cannot be read, 22008 one out of range.
constexpr std::array<SqlStateText, 10> kSqlStateLeads {{
    {u"23505", foundationmsg::kSqlUniqueViolation},
    {u"23503", foundationmsg::kSqlForeignKeyViolation},
    {u"23502", foundationmsg::kSqlNotNullViolation},
    {u"23514", foundationmsg::kSqlCheckViolation},
    {u"22001", foundationmsg::kSqlStringTooLong},
    {u"22003", foundationmsg::kSqlNumericOverflow},
    {u"22007", foundationmsg::kSqlBadDateTime},
    {u"22008", foundationmsg::kSqlBadDateTime},
    {u"22P02", foundationmsg::kSqlBadValue},
    {u"40P01", foundationmsg::kSqlDeadlock},
}};

struct ServerNumberText
{
    int number;
    const char16_t *lead;
};

// SQL Server's message numbers of the same faults, with PostgreSQL's leads. A lock time-out
// (1222) is led by the driver, as 55P03 is. Client library numbers (20000 and up) are none of
// these.
constexpr std::array<ServerNumberText, 18> kServerNumberLeads {{
    {2627, foundationmsg::kSqlUniqueViolation}, // PRIMARY KEY or UNIQUE constraint
    {2601, foundationmsg::kSqlUniqueViolation}, // unique index
    {547, foundationmsg::kSqlForeignKeyViolation}, // a CHECK constraint reads apart below
    {515, foundationmsg::kSqlNotNullViolation},
    {8152, foundationmsg::kSqlStringTooLong},
    {2628, foundationmsg::kSqlStringTooLong}, // the same, naming the column
    {220, foundationmsg::kSqlNumericOverflow},
    {232, foundationmsg::kSqlNumericOverflow},
    {8115, foundationmsg::kSqlNumericOverflow},
    {241, foundationmsg::kSqlBadDateTime}, // a date or time text that cannot be read
    {242, foundationmsg::kSqlBadDateTime}, // one out of range
    {296, foundationmsg::kSqlBadDateTime},
    {245, foundationmsg::kSqlBadValue},
    {8114, foundationmsg::kSqlBadValue},
    {1205, foundationmsg::kSqlDeadlock},
    // PostgreSQL's 42501 gets none: the database's own refusals use it with a text of their own.
    {229, foundationmsg::kSqlPermissionDenied},
    {230, foundationmsg::kSqlPermissionDenied},
    {297, foundationmsg::kSqlPermissionDenied},
}};

// 547 names the kind of constraint before the constraint's quoted name ("... conflicted with
// the CHECK constraint "ck_sum"..."): an argument of the message, the same word in every
// language of the server.
bool isCheckConflict(const QString &serverMessage)
{
    const QString kind = serverMessage.left(serverMessage.indexOf(u'"'));
    static const QRegularExpression check(QStringLiteral("\\bCHECK\\b"));
    return check.match(kind).hasMatch();
}

// The message without the name of the component that raised it: the name means nothing to the
// person reading the box (the exception keeps it for scripts).
QString withoutComponentName(const Exception &e)
{
    QString name;
    if (const auto *sql = dynamic_cast<const ESqlError *>(&e))
        name = sql->details().origin;
    else if (const auto *dataSet = dynamic_cast<const EDataSetError *>(&e))
        name = dataSet->componentName();
    const QString prefix = name + QStringLiteral(": ");
    if (name.isEmpty() || !e.message().startsWith(prefix))
        return e.message();
    return e.message().mid(prefix.size());
}

// What a deadlock's victim or a serialisation failure tells the user instead of the server's
// text: the work was undone by another user's and only needs doing again. A 40001 the database
// raises itself carries its own Russian text, so only the server's own phrase counts.
QString retryText(const Exception &e)
{
    const auto *sql = dynamic_cast<const ESqlError *>(&e);
    if (!sql)
        return {};
    if (sql->nativeNumber() != 0)
        return sql->nativeNumber() == 1205 ? QString::fromUtf16(foundationmsg::kSqlDeadlock)
                                           : QString();
    if (sql->nativeCode() == u"40P01")
        return QString::fromUtf16(foundationmsg::kSqlDeadlock);
    if (sql->nativeCode() == u"40001"
        && sql->serverMessage().startsWith(u"could not serialize access"))
        return QString::fromUtf16(foundationmsg::kSqlSerializationFailure);
    return {};
}

int showAttention(const QString &text)
{
    setDebugHook(LogDebug);
    return LoggedMessageBox(text, kAttentionCaption, kAttentionFlags);
}

} // namespace

int LoggedMessageBox(const QString &text, const QString &caption, int flags)
{
    const int answer = MessageBox(text, caption, flags);
    WriteLogRecord(text, caption, flags, answer);
    return answer;
}

int AskYesNoCancel(const QString &text)
{
    return LoggedMessageBox(text, kQuestionCaption, kAskYesNoCancelFlags);
}

int AskYesNo(const QString &text)
{
    return LoggedMessageBox(text, kQuestionCaption, kAskYesNoFlags);
}

int ShowAttention(const QString &text)
{
    return LoggedMessageBox(text, kAttentionCaption, kAttentionFlags);
}

int ShowWarning(const QString &text)
{
    return LoggedMessageBox(text, kWarningCaption, kAttentionFlags);
}

int ShowExceptionAttention(const QString &text, const Exception *e)
{
    if (!e)
        return 0;
    if (!retryText(*e).isEmpty())
        WriteLogText(e->message(), QString::fromUtf16(foundationmsg::kSqlServerText));
    return showAttention(ExceptionText(text, e));
}

int ShowErrorAttention(const QString &text, const QString &errorText)
{
    return errorText.isEmpty() ? 0 : showAttention(TranslateDbError(text, errorText));
}

QString ExceptionText(const QString &text, const Exception *e)
{
    if (!e)
        return text;
    if (const QString retry = retryText(*e); !retry.isEmpty())
        return TranslateDbError(text, retry);
    QString message = withoutComponentName(*e);
    // A db-library error has a message number instead, which could read as an SQLSTATE.
    if (const auto *sql = dynamic_cast<const ESqlError *>(e)) {
        const QString lead = sql->nativeNumber() == 0
            ? SqlStateLead(sql->nativeCode())
            : SqlServerLead(sql->nativeNumber(), sql->serverMessage());
        if (!lead.isEmpty() && !message.isEmpty())
            message = lead + u'\n' + message;
    }
    return TranslateDbError(text, message);
}

QString SqlStateLead(const QString &sqlState)
{
    for (const SqlStateText &known : kSqlStateLeads)
        if (sqlState == QStringView(known.sqlState))
            return QString::fromUtf16(known.lead);
    return {};
}

QString SqlServerLead(int number, const QString &serverMessage)
{
    if (number == 547 && isCheckConflict(serverMessage))
        return QString::fromUtf16(foundationmsg::kSqlCheckViolation);
    for (const ServerNumberText &known : kServerNumberLeads)
        if (number == known.number)
            return QString::fromUtf16(known.lead);
    return {};
}

QString TranslateDbError(const QString &text, const QString &driverMessage)
{
    if (driverMessage.isEmpty())
        return text;
    QString result = joinDriverMessage(text, driverMessage);
    for (const Rewrite &rewrite : kRewrites)
        ReplaceFirst(result, QString::fromUtf16(rewrite.driverText),
            QString::fromUtf16(rewrite.replacement));
    return result;
}

void ReplaceFirst(QString &s, const QString &oldText, const QString &newText)
{
    const qsizetype at = oldText.isEmpty() ? -1 : s.indexOf(oldText);
    if (at >= 0)
        s.replace(at, oldText.size(), newText);
}

int AskDialog(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    const int answer = MessageDlg(text, type, buttons);
    WriteLogRecord(text, messageDialogCaption(type), 0, answer);
    return answer;
}

int AskYesNoCancelDialog(const QString &text)
{
    return AskDialog(text, mtConfirmation, {mbYes, mbNo, mbCancel});
}

int AskYesNoDialog(const QString &text)
{
    return AskDialog(text, mtConfirmation, {mbYes, mbNo});
}

int AskContinue(const QString &text, const Exception *e)
{
    const int answer = LoggedMessageBox(
        ExceptionText(text, e) + u'\n' + kContinueQuestion, kAbortCaption, kAskYesNoFlags);
    if (answer == IDNO)
        TerminateApplication();
    return answer;
}

void installApplicationExceptionHandler()
{
    setApplicationExceptionHandler(
        [](const Exception &e) { ShowExceptionAttention(QString(), &e); });
}

} // namespace kiv
