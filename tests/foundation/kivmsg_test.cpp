/*
 * Checks what a person is shown and what the log keeps when the program asks, warns or fails. The
 * box tests script the answers, make the call, then compare the recorded request, the returned
 * answer and the log line, which have to agree. The later tests need no box: they pass texts and
 * errors straight to the functions that build the shown wording. Server errors are made the way a
 * query raises them, with a component name in front and the server's code in the details, since
 * those details decide which Russian lead or replacement text is used.
 */
#include "foundation/foundationmessages.h"
#include "foundation/kivlog.h"
#include "foundation/kivmsg.h"
#include "logfixture.h"
#include "platform/core/varianttesting.h"
#include "platform/db/dbmessages.h"
#include "platform/sql/esqlerror.h"
#include "platform/sql/sqlmessages.h"
#include "platform/sql/tdsdriver.h"
#include "platform/ui/exceptionboundary.h"
#include "support/answeringpresenter.h"

#include <QCoreApplication>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

const QString kStamp = u"03.03.2024 10:15:30.123"_s;

// Builds the line as logLines() gives it: a box with flags 48 answered 1 ends in (48 -> 1). Flags
// and answer are filled in after the texts, so caption and text must hold no percent-and-digit
// marker of their own.
QString logged(const QString &caption, const QString &text, int flags, int answer)
{
    return u"%1 : %2 : %3 (%4 -> %5)"_s.arg(kStamp, caption, text).arg(flags).arg(answer);
}

// Message boxes answered by a scripted presenter, logged into a temporary folder.
class LoggedBoxes : public LogFixture
{
protected:
    // Replaces the presenter's whole state, so requests recorded earlier are forgotten and
    // references to them must not be kept. The object itself stays in place, which
    // m_scopedPresenter depends on.
    void answer(std::deque<int> answers) { m_presenter = AnsweringPresenter(std::move(answers)); }
    const AnsweringPresenter::Request &onlyRequest()
    {
        // EXPECT and not ASSERT, since ASSERT can leave only a void function. Without a request an
        // empty static one is returned, so the caller's comparisons fail instead of reading past
        // an empty list.
        EXPECT_EQ(m_presenter.requests.size(), 1);
        static const AnsweringPresenter::Request none;
        return m_presenter.requests.isEmpty() ? none : m_presenter.requests.first();
    }

    AnsweringPresenter m_presenter;
    ScopedMessagePresenter m_scopedPresenter {m_presenter};
};

struct BoxRow
{
    const char *name;
    std::function<int()> call;
    int answer;
    QString text;
    QString caption;
    int flags;
};

TEST_F(LoggedBoxes, eachBoxShowsItsCaptionAndFlagsAndLogsTheAnswer)
{
    // The flags tell the boxes apart: 36 for yes or no, 35 once Cancel is added, 48 for both the
    // attention and the warning box, 0 for MB_OK alone. An empty text and caption are still shown
    // and logged.
    const QList<BoxRow> rows {
        {"askYesNoAnsweredNo", [] { return AskYesNo(u"Удалить запись?"_s); }, IDNO,
            u"Удалить запись?"_s, u"Вопрос пользователю"_s, 36},
        {"askYesNoCancel", [] { return AskYesNoCancel(u"Сохранить?"_s); }, IDCANCEL,
            u"Сохранить?"_s, u"Вопрос пользователю"_s, 35},
        {"attention", [] { return ShowAttention(u"Нет данных"_s); }, IDOK, u"Нет данных"_s,
            u"Внимание!"_s, 48},
        {"warning", [] { return ShowWarning(u"Период закрыт"_s); }, IDOK, u"Период закрыт"_s,
            u"Предупреждение пользователю"_s, 48},
        {"emptyBox", [] { return LoggedMessageBox({}, {}, MB_OK); }, IDOK, u""_s, u""_s, 0},
    };
    // The day file is removed in every pass, leaving logLines() with this row's record alone. That
    // works only while the log opens its file by name for each record.
    for (const BoxRow &row : rows) {
        SCOPED_TRACE(row.name);
        ::unlink(QFile::encodeName(logFile()).constData());
        answer({row.answer});
        EXPECT_EQ(row.call(), row.answer);
        const AnsweringPresenter::Request &request = onlyRequest();
        EXPECT_EQ(request.text, row.text);
        EXPECT_EQ(request.caption, row.caption);
        EXPECT_EQ(request.flags, row.flags);
        EXPECT_EQ(logLines(), QStringList {logged(row.caption, row.text, row.flags, row.answer)});
    }
    // Plain boxes leave debug logging off; boxes that report an error switch it on, as the tests
    // below show.
    EXPECT_FALSE(IsDebugLogging());
}

TEST_F(LoggedBoxes, askYesNoAnsweredNoLogs36To7)
{
    answer({IDNO});
    // Plain numbers are used here so that a changed value of the constants would be noticed; the
    // answers in the table above would follow such a change.
    EXPECT_EQ(AskYesNo(u"Удалить?"_s), 7);
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines().first().endsWith(u"(36 -> 7)"_s));
}

TEST_F(LoggedBoxes, exceptionAttentionTranslatesAndSwitchesDebugOn)
{
    EXPECT_EQ(ShowExceptionAttention(u"Ошибка"_s, nullptr), 0);
    EXPECT_TRUE(m_presenter.requests.isEmpty());
    EXPECT_FALSE(IsDebugLogging());

    answer({IDOK});
    const EDatabaseError error(u"Login failed for user 'kiv'."_s);
    EXPECT_EQ(ShowExceptionAttention(u"Ошибка входа: подробности ниже"_s, &error), IDOK);
    // The caller's text is kept up to the first colon and one character more, here the space; then
    // come another space and the message. That is why two spaces follow the colon and the rest of
    // the text is gone.
    const QString shown = u"Ошибка входа:  Отказано в доступе пользователю 'kiv'."_s;
    EXPECT_EQ(onlyRequest().text, shown);
    EXPECT_EQ(onlyRequest().caption, u"Внимание!"_s);
    EXPECT_EQ(onlyRequest().flags, 48);
    EXPECT_TRUE(IsDebugLogging());
    EXPECT_EQ(logLines(), QStringList {logged(u"Внимание!"_s, shown, 48, 1)});
}

// The box says in Russian that the work was undone; the server's own text goes to the log.
TEST_F(LoggedBoxes, aDeadlockShowsRussianAndLogsTheServersText)
{
    answer({IDOK});
    const QString server = u"deadlock detected"_s;
    ESqlError::Details details;
    details.serverMessage = server;
    details.nativeCode = u"40P01"_s;
    const ESqlError error(server, std::move(details));
    EXPECT_EQ(ShowExceptionAttention({}, &error), IDOK);
    const QString shown = QString::fromUtf16(foundationmsg::kSqlDeadlock);
    EXPECT_EQ(onlyRequest().text, shown);
    // The server's text is written first, with 0 -> 0 because no box asked anything, and the box's
    // own record follows once it is answered.
    EXPECT_EQ(logLines(),
        (QStringList {logged(QString::fromUtf16(foundationmsg::kSqlServerText), server, 0, 0),
            logged(u"Внимание!"_s, shown, 48, 1)}));
}

TEST_F(LoggedBoxes, errorAttentionShowsNothingForAnEmptyError)
{
    // An empty error text counts as no error, just like a null exception.
    EXPECT_EQ(ShowErrorAttention(u"Ошибка"_s, QString()), 0);
    EXPECT_TRUE(m_presenter.requests.isEmpty());
    EXPECT_FALSE(IsDebugLogging());

    answer({IDOK});
    EXPECT_EQ(ShowErrorAttention(u"Не удалось сохранить"_s, u"Timeout expired"_s), IDOK);
    EXPECT_EQ(onlyRequest().text,
        u"Не удалось сохранить\r\nВремя ожидания истекло\r(возможно, задан слишком сложный запрос)"_s);
    EXPECT_TRUE(IsDebugLogging());
}

TEST_F(LoggedBoxes, exceptionTextIsTheTextAloneWithoutAnException)
{
    const EConvertError error(u"Timeout expired"_s);
    EXPECT_EQ(ExceptionText(u"Текст"_s, nullptr), u"Текст"_s);
    EXPECT_EQ(ExceptionText(u"Текст"_s, &error),
        u"Текст\r\nВремя ожидания истекло\r(возможно, задан слишком сложный запрос)"_s);
}

TEST_F(LoggedBoxes, dialogsLogTheirCaptionWithFlagsZero)
{
    answer({mrNo, mrCancel, mrOk});
    EXPECT_EQ(AskYesNoDialog(u"Закрыть окно?"_s), mrNo);
    EXPECT_EQ(AskYesNoCancelDialog(u"Сохранить изменения?"_s), mrCancel);
    EXPECT_EQ(AskDialog(u"Готово"_s, mtInformation, {mbOK}), mrOk);
    ASSERT_EQ(m_presenter.requests.size(), 3);
    EXPECT_EQ(m_presenter.requests[0].type, mtConfirmation);
    EXPECT_EQ(m_presenter.requests[0].buttons, (TMsgDlgButtons {mbYes, mbNo}));
    EXPECT_EQ(m_presenter.requests[1].buttons, (TMsgDlgButtons {mbYes, mbNo, mbCancel}));
    EXPECT_EQ(m_presenter.requests[2].type, mtInformation);
    // With no caption passed, the logged one follows from the dialog type, and the numbers 7, 2
    // and 1 are the modal results.
    EXPECT_EQ(logLines(),
        (QStringList {logged(u"Подтверждение"_s, u"Закрыть окно?"_s, 0, 7),
            logged(u"Подтверждение"_s, u"Сохранить изменения?"_s, 0, 2),
            logged(u"Информация"_s, u"Готово"_s, 0, 1)}));
}

// Runs the call inside the application's event loop; answers the loop's exit code (5 when the
// call did not end the loop).
int runInEventLoop(const std::function<void()> &call)
{
    // The call is queued and not made directly, because ending the application has an effect only
    // while its loop runs.
    QTimer::singleShot(0, call);
    QTimer::singleShot(200, [] { QCoreApplication::exit(5); });
    return QCoreApplication::exec();
}

// Yes lets the program go on, so the loop runs until the timer ends it with 5; No ends it with 0
// before that.
TEST_F(LoggedBoxes, askContinueAnsweredNoEndsTheApplication)
{
    const EDatabaseError error(u"Timeout expired"_s);
    answer({IDYES, IDNO});
    int first = 0;
    EXPECT_EQ(runInEventLoop([&] { first = AskContinue(u"Отчёт"_s, &error); }), 5);
    EXPECT_EQ(first, IDYES);
    const QString text
        = u"Отчёт\r\nВремя ожидания истекло\r(возможно, задан слишком сложный запрос)\nПродолжить выполнение программы?"_s;
    EXPECT_EQ(m_presenter.requests.first().text, text);
    EXPECT_EQ(m_presenter.requests.first().caption, u"Прерывание!"_s);
    EXPECT_EQ(m_presenter.requests.first().flags, 36);

    int second = 0;
    EXPECT_EQ(runInEventLoop([&] { second = AskContinue(u"Отчёт"_s, &error); }), 0);
    EXPECT_EQ(second, IDNO);
    // The file already holds the first question's record, so only its end is compared.
    EXPECT_TRUE(logText().endsWith(logged(u"Прерывание!"_s, text, 36, 7) + u'\n'));
}

TEST_F(LoggedBoxes, theApplicationHandlerShowsTheLoggedAttentionBox)
{
    // The handler is set for the whole process, so it is taken out again before the checks.
    installApplicationExceptionHandler();
    answer({IDOK});
    QTimer::singleShot(0, guarded([] { throw EDatabaseError(u"Timeout expired"_s); }));
    // Abort is the silent exception: the handler has to show nothing for it, and onlyRequest()
    // would report a second box.
    QTimer::singleShot(0, guarded([] { Abort(); }));
    // Both timers are due at once; guarded hands their exceptions to the handler, so neither
    // passes through the Qt event loop.
    QCoreApplication::processEvents();
    setApplicationExceptionHandler({});

    const QString shown = u"Время ожидания истекло\r(возможно, задан слишком сложный запрос)"_s;
    EXPECT_EQ(onlyRequest().text, shown);
    EXPECT_EQ(onlyRequest().caption, u"Внимание!"_s);
    EXPECT_EQ(logLines(), QStringList {logged(u"Внимание!"_s, shown, 48, 1)});
    EXPECT_TRUE(IsDebugLogging());
}

TEST(TranslateDbError, joinsTheTextAndRewritesKnownDriverPhrases)
{
    const QString timeout = u"Время ожидания истекло\r(возможно, задан слишком сложный запрос)"_s;
    // Columns are the row's name, the caller's text, the driver's message and the result. An empty
    // message returns the text untouched; with a message the joined whole is rewritten, the
    // caller's part included. In a:b:c the first colon and the b behind it are kept, then a space
    // and the message follow, which gives a:b сбой.
    const QList<std::tuple<const char *, QString, QString, QString>> rows {
        {"noDriverMessage", u"Timeout expired"_s, u""_s, u"Timeout expired"_s},
        {"noText", u""_s, u"Timeout expired"_s, timeout},
        {"colonKeepsOneMoreCharacter", u"Ошибка: подробности"_s, u"сбой"_s, u"Ошибка:  сбой"_s},
        {"colonAtTheEnd", u"Ошибка:"_s, u"сбой"_s, u"Ошибка: сбой"_s},
        {"firstColonOnly", u"a:b:c"_s, u"сбой"_s, u"a:b сбой"_s},
        {"noColonGoesOnANewLine", u"Ошибка"_s, u"сбой"_s, u"Ошибка\r\nсбой"_s},
        {"sqlServerPrefix", u""_s,
            u"[Microsoft][ODBC SQL Server Driver][SQL Server]Invalid object name 'T'."_s,
            u"Сервер БД: Invalid object name 'T'."_s},
        {"driverPrefix", u""_s, u"[Microsoft][ODBC SQL Server Driver]Communication link failure"_s,
            u"Сервер БД: Communication link failure"_s},
        {"bothPrefixesOnceEach", u""_s,
            u"[Microsoft][ODBC SQL Server Driver][SQL Server]A [Microsoft][ODBC SQL Server Driver]B [Microsoft][ODBC SQL Server Driver]C"_s,
            u"Сервер БД: A Сервер БД: B [Microsoft][ODBC SQL Server Driver]C"_s},
        {"timeoutTwiceFirstOnly", u""_s, u"Timeout expired; Timeout expired"_s,
            timeout + u"; Timeout expired"_s},
        {"lockTimeout", u""_s, u"Lock request time out period exceeded."_s,
            u"Время ожидания истекло\r(возможно, другой пользователь измененяет те же данные, что и Вы)."_s},
        {"loginAfterAPrefix", u"Соединение: не установлено"_s, u"Login failed for user 'kiv'."_s,
            u"Соединение:  Отказано в доступе пользователю 'kiv'."_s},
        {"connectionWrite", u""_s, u"[DBNETLIB]ConnectionWrite (send())."_s,
            u"Ошибка связи, обратитесь к системному администратору."_s},
        {"theTextIsRewrittenToo", u"Timeout expired:"_s, u"x"_s, timeout + u": x"_s},
        {"caseMatters", u""_s, u"timeout expired"_s, u"timeout expired"_s},
    };
    // A phrase is replaced at its first occurrence only. In bothPrefixesOnceEach the longer prefix
    // goes first, at A; the shorter one then finds its first match at B, and the one at C stays.
    // In the other order the shorter one would take the start of A's prefix and leave [SQL Server]
    // behind.
    for (const auto &[name, text, message, expected] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TranslateDbError(text, message), expected);
    }
}

// A server's error as the query named "ObjTable" raises it: the name in front, the SQLSTATE
// (or a db-library message number) in the details.
std::shared_ptr<Exception> serverError(
    const QString &serverText, const QString &code, int dbLibraryNumber = 0)
{
    ESqlError::Details details;
    // Only the first line counts as the server's message; a detail line such as Key (id)=(1) stays
    // in the exception's text alone.
    details.serverMessage = serverText.section(u'\n', 0, 0);
    details.nativeCode = code;
    // Left at 0 for PostgreSQL; another number marks the code as a db-library one, not an
    // SQLSTATE.
    details.nativeNumber = dbLibraryNumber;
    details.origin = u"ObjTable"_s;
    // Made as an ESqlError though returned as Exception, so that ExceptionText can still find the
    // details through the base pointer. The name in front equals origin, which lets it be taken
    // off exactly.
    return std::make_shared<ESqlError>(u"ObjTable: "_s + serverText, std::move(details));
}

TEST(ExceptionText, aPersonReadsNoComponentNameAndARussianLeadBeforeTheServersText)
{
    const QString duplicate
        = u"duplicate key value violates unique constraint \"counterparties_pkey\"\n"
          "Key (id)=(1) already exists."_s;
    // Already opens with a Russian line, so it is shown as it is, with no second lead on top.
    const QString locked = u"Данные заняты: их держит другой пользователь\n"
                           "canceling statement due to lock timeout"_s;
    // Shares code 40001 with the serialisation failure, whose English text is replaced; this one
    // is shown unchanged, so the code alone does not decide.
    const QString changed
        = u"Запись изменена другим пользователем. Обновите список и повторите изменение."_s;
    // The expected wording combines three things: the component name comes off, a lead chosen by
    // the code goes above the server's text, and the caller's text is joined in front. For code
    // 23505 with a caller's text ending in a colon, that gives the caller's text, a space, the
    // lead, a line feed and both server lines. A code without a lead leaves the server's text
    // alone.
    const QList<std::tuple<const char *, QString, std::shared_ptr<Exception>, QString>> rows {
        {"uniqueKey", {}, serverError(duplicate, u"23505"_s),
            u"Запись с таким ключом уже есть\n"_s + duplicate},
        {"badDate", {}, serverError(u"invalid input syntax for type date: \"x\""_s, u"22007"_s),
            u"Неверная дата или время\ninvalid input syntax for type date: \"x\""_s},
        {"leadAfterTheCallersText", u"Ошибка сохранения:"_s, serverError(duplicate, u"23505"_s),
            u"Ошибка сохранения: Запись с таким ключом уже есть\n"_s + duplicate},
        {"aCodeWithoutALead", {}, serverError(u"syntax error at or near \"x\""_s, u"42601"_s),
            u"syntax error at or near \"x\""_s},
        {"afterTheCallersText", u"Ошибка:"_s, serverError(u"сбой"_s, u"42601"_s),
            u"Ошибка: сбой"_s},
        {"theLayersOwnText", {}, serverError(locked, u"55P03"_s), locked},
        // The server's English for a deadlock or a serialisation failure tells the user nothing:
        // the work was undone and wants doing again.
        {"deadlock", u"Ошибка сохранения:"_s,
            serverError(u"deadlock detected\nProcess 7 waits for ShareLock on transaction 9."_s,
                u"40P01"_s),
            u"Ошибка сохранения: "_s + SqlStateLead(u"40P01"_s)},
        {"serialisationFailure", {},
            serverError(u"could not serialize access due to concurrent update"_s, u"40001"_s),
            QString::fromUtf16(foundationmsg::kSqlSerializationFailure)},
        // The database's own 40001 says in Russian what happened.
        {"theDatabasesOwn40001", {}, serverError(changed, u"40001"_s), changed},
        // db-library's message numbers are no SQLSTATEs, even when they read as one.
        {"dbLibraryNumber", {}, serverError(u"Violation"_s, u"23505"_s, 23505), u"Violation"_s},
        {"dataSetRefusal", {},
            std::make_shared<EDataSetError>(
                u"ObjTable"_s, u"'32132026' не является допустимым значением поля 'Дата'"_s),
            u"'32132026' не является допустимым значением поля 'Дата'"_s},
        // Without the name carried, a text that only looks like a name stays.
        {"plainDatabaseError", {}, std::make_shared<EDatabaseError>(u"Query1: сбой"_s),
            u"Query1: сбой"_s},
    };
    for (const auto &[name, text, error, shown] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ExceptionText(text, error.get()), shown);
    }
    // The exception keeps the name for scripts and the report engine.
    EXPECT_TRUE(std::get<2>(rows.front())->message().startsWith(u"ObjTable: "_s));
}

TEST(SqlServerLead, theServersNumbersGetTheLeadsOfTheSameFaultsOnPostgreSql)
{
    // Most expected leads are taken from SqlStateLead, which ties both servers to the same
    // wording; an empty one means no lead. Number 547 covers foreign keys and checks alike, so
    // there the text decides, by the kind named before the constraint's own name: FOREIGN KEY and
    // REFERENCE give 23503, CHECK gives 23514, in the Russian message too.
    const QList<std::tuple<int, QString, QString>> rows {
        {2627,
            u"Violation of PRIMARY KEY constraint 'PK_t'. Cannot insert duplicate key in object "
            "'dbo.t'. The duplicate key value is (1)."_s,
            SqlStateLead(u"23505"_s)},
        {2601, u"Cannot insert duplicate key row in object 'dbo.t' with unique index 'ix_code'."_s,
            SqlStateLead(u"23505"_s)},
        {547,
            u"The INSERT statement conflicted with the FOREIGN KEY constraint \"FK_doc_cp\". The "
            "conflict occurred in database \"kiv\", table \"dbo.cp\", column 'id'."_s,
            SqlStateLead(u"23503"_s)},
        {547, u"The DELETE statement conflicted with the REFERENCE constraint \"FK_doc_cp\"."_s,
            SqlStateLead(u"23503"_s)},
        {547, u"The UPDATE statement conflicted with the CHECK constraint \"CK_doc_sum\"."_s,
            SqlStateLead(u"23514"_s)},
        {547, u"Конфликт инструкции INSERT с ограничением CHECK \"CK_doc_sum\"."_s,
            SqlStateLead(u"23514"_s)},
        // Only the kind before the name counts: a foreign key named CHECK stays one.
        {547, u"The INSERT statement conflicted with the FOREIGN KEY constraint \"CHECK\"."_s,
            SqlStateLead(u"23503"_s)},
        {515,
            u"Cannot insert the value NULL into column 'name', table 'kiv.dbo.cp'; column does "
            "not allow nulls. INSERT fails."_s,
            SqlStateLead(u"23502"_s)},
        {8152, u"String or binary data would be truncated."_s, SqlStateLead(u"22001"_s)},
        {2628, u"String or binary data would be truncated in table 'kiv.dbo.cp', column 'inn'."_s,
            SqlStateLead(u"22001"_s)},
        {8115, u"Arithmetic overflow error converting numeric to data type numeric."_s,
            SqlStateLead(u"22003"_s)},
        {220, u"Arithmetic overflow error for data type smallint, value = 99999."_s,
            SqlStateLead(u"22003"_s)},
        {241, u"Conversion failed when converting date and/or time from character string."_s,
            SqlStateLead(u"22007"_s)},
        {242,
            u"The conversion of a varchar data type to a datetime data type resulted in an "
            "out-of-range value."_s,
            SqlStateLead(u"22008"_s)},
        {245, u"Conversion failed when converting the varchar value 'abc' to data type int."_s,
            SqlStateLead(u"22P02"_s)},
        {8114, u"Error converting data type varchar to numeric."_s, SqlStateLead(u"22P02"_s)},
        {1205,
            u"Transaction (Process ID 52) was deadlocked on lock resources with another process "
            "and has been chosen as the deadlock victim. Rerun the transaction."_s,
            SqlStateLead(u"40P01"_s)},
        {229, u"The SELECT permission was denied on the object 'cp', database 'kiv'."_s,
            u"Недостаточно прав в базе данных для этого действия"_s},
        {230, u"The SELECT permission was denied on the column 'inn' of the object 'cp'."_s,
            u"Недостаточно прав в базе данных для этого действия"_s},
        // The driver leads a lock time-out itself.
        {1222, u"Lock request time out period exceeded."_s, {}},
        {102, u"Incorrect syntax near 'x'."_s, {}},
        {20009, u"Unable to connect: Adaptive Server is unavailable or does not exist"_s, {}},
        {23505, u"a number that reads as an SQLSTATE"_s, {}},
        {0, u"no number"_s, {}},
    };
    for (const auto &[number, text, lead] : rows) {
        SCOPED_TRACE(number);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(SqlServerLead(number, text), lead);
    }
    // The leads borrowed above are real ones, not empty texts that would match anything empty.
    for (const char16_t *code : {u"23505", u"23503", u"23514", u"23502", u"22001", u"22003",
             u"22007", u"22008", u"22P02", u"40P01"})
        EXPECT_FALSE(SqlStateLead(QString::fromUtf16(code)).isEmpty())
            << QString::fromUtf16(code).toStdString();
}

// A batch's error as the driver makes it, raised again by the query named "ObjTable" as the
// connection's unit does.
std::shared_ptr<Exception> batchErrorOf(const std::vector<SqlServerMessage> &messages)
{
    // The driver picks the message that speaks for the batch: in the rows below 2627 wins over the
    // 3621 after it, and 515 over the severity 10 notice before it.
    const ESqlError error = tdsBatchError(messages, u"UPDATE cp SET name = @p1"_s);
    ESqlError::Details details = error.details();
    details.origin = u"ObjTable"_s;
    return std::make_shared<ESqlError>(u"ObjTable: "_s + error.message(), std::move(details));
}

// Messages come from the server unless told otherwise; the source matters because a client
// library's number is not looked up among the server's.
SqlServerMessage tdsMessage(int number, int severity, const QString &text,
    SqlServerMessage::Source source = SqlServerMessage::Source::Server)
{
    SqlServerMessage m;
    m.source = source;
    m.number = number;
    m.severity = severity;
    m.text = text;
    return m;
}

TEST(ExceptionText, aSqlServerErrorIsLedByWhatItsNumberMeans)
{
    const QString duplicate = u"Violation of UNIQUE KEY constraint 'uq_code'."_s;
    const QString terminated = u"The statement has been terminated."_s;
    const QString lock = u"Lock request time out period exceeded."_s;
    const QString lockLead = QString::fromUtf16(sqlmsg::kLockTimeout);
    // The lock time-out is handled in two places: the driver puts its lead into the exception's
    // message, SqlServerLead adds none for 1222, and the known phrase in the server's line is then
    // rewritten. The reader gets one lead and one translated text.
    const QString lockShown
        = u"Время ожидания истекло\r(возможно, другой пользователь измененяет те же данные, что и "
          "Вы)."_s;
    // The results carry no ObjTable, as it is the origin. A number without a lead, such as 208,
    // leaves the server's text as it is, while 1205 has its text replaced completely.
    const QList<std::tuple<const char *, std::vector<SqlServerMessage>, QString>> rows {
        {"uniqueKeyThenTheEnd", {tdsMessage(2627, 14, duplicate), tdsMessage(3621, 0, terminated)},
            u"Запись с таким ключом уже есть\n"_s + duplicate},
        {"informationFirst",
            {tdsMessage(5701, 10, u"Changed database context to 'kiv'."_s),
                tdsMessage(515, 16, u"Cannot insert the value NULL into column 'name'."_s)},
            u"Не заполнено обязательное значение\nCannot insert the value NULL into column "
            "'name'."_s},
        // One lead, the driver's, then the server's text as the known phrases put it.
        {"lockTimeOut", {tdsMessage(1222, 16, lock)}, lockLead + u'\n' + lockShown},
        // The client library's numbers are its own.
        {"clientLibrary",
            {tdsMessage(
                20047, 9, u"DBPROCESS is dead or not enabled"_s, SqlServerMessage::Source::Client)},
            u"DBPROCESS is dead or not enabled"_s},
        {"noLead", {tdsMessage(208, 16, u"Invalid object name 'cpx'."_s)},
            u"Invalid object name 'cpx'."_s},
        {"deadlockVictim",
            {tdsMessage(1205, 13,
                u"Transaction (Process ID 52) was deadlocked on lock resources with another "
                "process and has been chosen as the deadlock victim. Rerun the transaction."_s)},
            QString::fromUtf16(foundationmsg::kSqlDeadlock)},
    };
    for (const auto &[name, messages, shown] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ExceptionText({}, batchErrorOf(messages).get()), shown);
    }
    // Scripts read the lock time-out with the lead too, as on PostgreSQL.
    EXPECT_EQ(batchErrorOf({tdsMessage(1222, 16, lock)})->message(),
        u"ObjTable: "_s + lockLead + u'\n' + lock);
}

TEST(TranslateDbError, replaceFirstChangesOnlyAPresentFirstOccurrence)
{
    QString s = u"a-b-c"_s;
    ReplaceFirst(s, u"-"_s, u"+"_s);
    EXPECT_EQ(s, u"a+b-c"_s);
    ReplaceFirst(s, u"x"_s, u"y"_s);
    // An empty search text is found at position 0 of any string, so a plain replacement would put
    // y in front; the string has to stay as it is, just as for the absent x.
    ReplaceFirst(s, u""_s, u"y"_s);
    EXPECT_EQ(s, u"a+b-c"_s);
}

} // namespace
} // namespace kiv
