/*
 * Checks the dialog functions without opening a window, by putting another presenter in the place
 * where they send their questions. An answering presenter hands out queued answers in order and
 * keeps each request, so a test can look at both directions. It is declared before the scope that
 * installs it, so the scope ends first. The last test installs none and reads the log of
 * unattended questions instead.
 */
#include "platform/ui/messagebox.h"
#include "support/answeringpresenter.h"

#include <QCoreApplication>

#include <functional>
#include <gtest/gtest.h>

namespace kiv {

// Test messages print a filter through this function. It is found by the type's namespace, so it
// stands in kiv and not in the unnamed namespace below.
inline void PrintTo(const FileFilter &filter, std::ostream *os)
{
    *os << '{' << filter.description.toStdString() << " | " << filter.mask.toStdString() << '}';
}

using namespace Qt::StringLiterals;
namespace {

using Operation = AnsweringPresenter::Operation;

TEST(FileFilter, pairsAreParsedAndAPairWithoutAMaskIsDropped)
{
    // The text is cut at each bar and read in pairs. "Текст|*.txt|Прочее" gives three parts, and
    // the third has no mask and is dropped. A mask of blanks counts as none, while several masks
    // joined by a semicolon stay one text.
    const struct
    {
        const char *name;
        QString filter;
        QList<FileFilter> want;
    } rows[] = {
        {"two pairs", u"Текст|*.txt|Все файлы|*.*"_s,
            {{u"Текст"_s, u"*.txt"_s}, {u"Все файлы"_s, u"*.*"_s}}},
        {"several masks", u"Таблицы|*.xls;*.csv"_s, {{u"Таблицы"_s, u"*.xls;*.csv"_s}}},
        {"description at the end without a mask", u"Текст|*.txt|Прочее"_s,
            {{u"Текст"_s, u"*.txt"_s}}},
        {"empty mask in the middle", u"Пусто||Все файлы|*.*"_s, {{u"Все файлы"_s, u"*.*"_s}}},
        {"blank mask", u"Пусто| |Все|*"_s, {{u"Все"_s, u"*"_s}}},
        {"empty", QString(), {}},
        {"description only", u"Текст"_s, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(parseFileFilter(row.filter), row.want);
    }
}

TEST(MessageRoutines, positionsReachThePresenter)
{
    // The answers are taken in this order, one for each of the three calls below, so a call added
    // between them would shift the rest.
    AnsweringPresenter presenter({mrNo, mrOk, mrOk});
    const ScopedMessagePresenter scope(presenter);
    // The 0 before the coordinates is the help context, so the position is 120, 45.
    EXPECT_EQ(MessageDlgPos(u"Удалить?"_s, mtConfirmation, {mbYes, mbNo}, 0, 120, 45), mrNo);
    ShowMessagePos(u"Готово"_s, 7, 9);
    ShowMessagePos(u"По центру"_s, -1, -1);
    ASSERT_EQ(presenter.requests.size(), 3);
    const auto &asked = presenter.requests[0];
    EXPECT_EQ(asked.operation, Operation::MessageDialog);
    EXPECT_EQ(asked.caption, u"Подтверждение"_s);
    EXPECT_EQ(asked.buttons, (TMsgDlgButtons {mbYes, mbNo}));
    EXPECT_EQ(asked.position, (DialogPosition {120, 45}));
    EXPECT_EQ(presenter.requests[1].position, (DialogPosition {7, 9}));
    EXPECT_EQ(presenter.requests[1].buttons, TMsgDlgButtons {mbOK});
    EXPECT_EQ(presenter.requests[1].type, mtCustom);
    // The pair -1, -1 does not name a point but asks for a centred box.
    EXPECT_TRUE(presenter.requests[2].position.centred());
}

// InputBox returns just a text, so a cancel shows as the default coming back: "Петров" for the
// queued cancel and "Сидоров" once the answers have run out. The unanswered call is still
// recorded, hence three requests.
TEST(MessageRoutines, inputBoxAnsweredAndCancelled)
{
    AnsweringPresenter presenter({u"Иванов"_s, AnsweringPresenter::Answer::cancel()});
    const ScopedMessagePresenter scope(presenter);
    EXPECT_EQ(InputBox(u"Поиск"_s, u"Фамилия:"_s, u"Петров"_s), u"Иванов"_s);
    EXPECT_EQ(InputBox(u"Поиск"_s, u"Фамилия:"_s, u"Петров"_s), u"Петров"_s);
    // A dry queue cancels too.
    EXPECT_EQ(InputBox(u"Поиск"_s, u"Фамилия:"_s, u"Сидоров"_s), u"Сидоров"_s);
    ASSERT_EQ(presenter.requests.size(), 3);
    EXPECT_EQ(presenter.requests[0].operation, Operation::InputQuery);
    EXPECT_EQ(presenter.requests[0].caption, u"Поиск"_s);
    EXPECT_EQ(presenter.requests[0].text, u"Фамилия:"_s);
    EXPECT_EQ(presenter.requests[0].value, u"Петров"_s);
}

TEST(MessageRoutines, inputQueryConfirmedSetsTheValueAndCancelledLeavesIt)
{
    AnsweringPresenter presenter({u""_s, AnsweringPresenter::Answer::cancel(), IDOK});
    const ScopedMessagePresenter scope(presenter);
    QString value = u"10"_s;
    // Confirmed with an empty text: the empty text is the answer.
    EXPECT_TRUE(InputQuery(u"Число"_s, u"Сколько:"_s, value));
    // In Qt an empty and a null QString compare equal, so this holds for either.
    EXPECT_EQ(value, QString());
    // Set again because the confirmed call emptied it. Otherwise an unchanged value could not be
    // told from a cleared one.
    value = u"10"_s;
    EXPECT_FALSE(InputQuery(u"Число"_s, u"Сколько:"_s, value));
    EXPECT_EQ(value, u"10"_s);
    // A number meant for a box does not confirm an input.
    EXPECT_FALSE(InputQuery(u"Число"_s, u"Сколько:"_s, value));
    EXPECT_EQ(value, u"10"_s);
}

// A presenter that changes the text it was given and then reports a cancel: the caller's text
// must not change.
class CancellingEditor : public AnsweringPresenter
{
public:
    bool inputQuery(const QString &, const QString &, QString &value) override
    {
        // Writes to the reference before refusing. The test below holds only if InputQuery hands
        // the presenter a text of its own and copies it back when the answer is true.
        value = u"испорчено"_s;
        return false;
    }
};

TEST(MessageRoutines, aCancelledInputNeverChangesTheCallersText)
{
    CancellingEditor presenter;
    const ScopedMessagePresenter scope(presenter);
    QString value = u"исходное"_s;
    EXPECT_FALSE(InputQuery(u"Ввод"_s, u"Текст:"_s, value));
    EXPECT_EQ(value, u"исходное"_s);
    EXPECT_EQ(InputBox(u"Ввод"_s, u"Текст:"_s, u"по умолчанию"_s), u"по умолчанию"_s);
}

// With no answers left a box gets 0, which is neither a button nor IDCANCEL. The dialogs return
// false and leave the caller's value as it was, and each call is still recorded.
TEST(AnsweringPresenter, aDryQueueAnswersZeroToABoxAndCancelsEveryDialog)
{
    AnsweringPresenter presenter;
    EXPECT_EQ(presenter.messageBox(u"?"_s, u"Вопрос"_s, MB_YESNO), 0);
    EXPECT_EQ(presenter.messageDialogAt(u"?"_s, u"Вопрос"_s, mtWarning, {mbOK}, {1, 2}), 0);
    QString value = u"v"_s;
    EXPECT_FALSE(presenter.inputQuery(u"c"_s, u"p"_s, value));
    EXPECT_EQ(value, u"v"_s);
    FileDialogAnswer file;
    EXPECT_FALSE(presenter.fileDialog(FileDialogRequest {}, file));
    EXPECT_TRUE(file.names.isEmpty());
    TColor color = clRed;
    EXPECT_FALSE(presenter.colorDialog(ColorDialogRequest {}, color));
    EXPECT_EQ(color, clRed);
    FontChoice font;
    EXPECT_FALSE(presenter.fontDialog(FontDialogRequest {}, font));
    // The file request is a default one, with save not set, so it is recorded as OpenFile.
    const QList<Operation> operations {Operation::MessageBox, Operation::MessageDialog,
        Operation::InputQuery, Operation::OpenFile, Operation::Color, Operation::Font};
    ASSERT_EQ(presenter.requests.size(), operations.size());
    for (qsizetype i = 0; i < operations.size(); ++i)
        EXPECT_EQ(presenter.requests[i].operation, operations[i]) << i;
}

TEST(AnsweringPresenter, fileColourAndFontAnswers)
{
    // One answer for each dialog: a list of names for the file dialog, a colour, and a list of
    // font name and size.
    AnsweringPresenter presenter({QStringList {u"/tmp/а.txt"_s, u"/tmp/б.txt"_s}, clNavy,
        QStringList {u"Arial"_s, u"12"_s}});
    FileDialogRequest request;
    request.save = true;
    request.filters = {{u"Текст"_s, u"*.txt"_s}};
    request.filterIndex = 1;
    request.options = TOpenOptions {ofOverwritePrompt};
    FileDialogAnswer file;
    ASSERT_TRUE(presenter.fileDialog(request, file));
    EXPECT_EQ(file.names, (QStringList {u"/tmp/а.txt"_s, u"/tmp/б.txt"_s}));
    TColor color = clBlack;
    ASSERT_TRUE(presenter.colorDialog(ColorDialogRequest {clRed, {}, {}}, color));
    EXPECT_EQ(color, clNavy);
    FontDialogRequest fontRequest;
    fontRequest.font.name = u"Courier New"_s;
    fontRequest.font.height = -11;
    fontRequest.font.bold = true;
    FontChoice font;
    ASSERT_TRUE(presenter.fontDialog(fontRequest, font));
    EXPECT_EQ(font.name, u"Arial"_s);
    // A size of 12 points at 96 dots per inch gives a height of -12 * 96 / 72 = -16.
    EXPECT_EQ(font.height, -16);
    // The answer names just a font and a size. Bold comes from the font in the request, so the
    // presenter starts from that font.
    EXPECT_TRUE(font.bold);
    ASSERT_EQ(presenter.requests.size(), 3);
    EXPECT_EQ(presenter.requests[0].operation, Operation::SaveFile);
    EXPECT_EQ(presenter.requests[0].options, TOpenOptions {ofOverwritePrompt}.bits());
    EXPECT_EQ(presenter.requests[1].color, clRed);
    EXPECT_EQ(presenter.requests[2].value, u"Courier New"_s);
}

// One call of the unattended log. The third argument of that callback is not kept.
struct LoggedQuestion
{
    QString text;
    QString caption;
    int answer;
};

// Without a presenter nobody answers: every operation answers as cancelled, shows nothing and
// leaves one line in the log.
TEST(UnattendedDialogs, everyOperationAnswersAsCancelled)
{
    std::vector<LoggedQuestion> logged;
    setUnattendedMessageLog([&](const QString &text, const QString &caption, int, int answer) {
        logged.push_back({text, caption, answer});
    });
    // The presenter in force when none is installed. The cast below fails if an earlier test left
    // its own behind.
    MessagePresenter &batch = messagePresenter();
    ASSERT_NE(dynamic_cast<UnattendedMessagePresenter *>(&batch), nullptr);
    // Each row runs one operation and tells whether it answered as cancelled, leaving any value it
    // was given unchanged where there is one to compare. The caption is what the log must show for
    // it.
    const struct
    {
        const char *name;
        std::function<bool()> answersAsCancelled;
        QString caption;
    } rows[] = {
        {"MessageBox", [] { return MessageBox(u"?"_s, u"Вопрос"_s, MB_YESNO) == IDCANCEL; },
            u"Вопрос"_s},
        {"MessageDlg",
            [] {
                return MessageDlg(u"?"_s, mtWarning, {mbYes, mbNo}) == mrCancel;
            },
            u"Предупреждение"_s},
        {"MessageDlgPos",
            [] { return MessageDlgPos(u"?"_s, mtError, {mbOK}, 0, 10, 10) == mrCancel; },
            u"Ошибка"_s},
        {"ShowMessagePos",
            [] {
                // This call returns nothing, so the row reports true and its single log line is
                // the real check. Its caption is the application's name, as no other is passed.
                ShowMessagePos(u"?"_s, 10, 10);
                return true;
            },
            QCoreApplication::applicationName()},
        {"InputBox",
            [] { return InputBox(u"Ввод"_s, u"?"_s, u"по умолчанию"_s) == u"по умолчанию"_s; },
            u"Ввод"_s},
        {"InputQuery",
            [] {
                QString value = u"было"_s;
                return !InputQuery(u"Ввод"_s, u"?"_s, value) && value == u"было"_s;
            },
            u"Ввод"_s},
        {"open file",
            [&batch] {
                FileDialogAnswer answer;
                return !batch.fileDialog(FileDialogRequest {}, answer) && answer.names.isEmpty();
            },
            u"Открыть"_s},
        {"save file",
            [&batch] {
                FileDialogRequest request;
                request.save = true;
                FileDialogAnswer answer;
                return !batch.fileDialog(request, answer);
            },
            u"Сохранить как"_s},
        {"colour",
            [&batch] {
                TColor color = clRed;
                return !batch.colorDialog(ColorDialogRequest {}, color) && color == clRed;
            },
            u"Цвет"_s},
        {"font",
            [&batch] {
                FontChoice font;
                return !batch.fontDialog(FontDialogRequest {}, font);
            },
            u"Шрифт"_s},
        {"find", [&batch] { return batch.showFindDialog(FindDialogRequest {}, {}) == nullptr; },
            u"Найти"_s},
        {"replace",
            [&batch] {
                // The same call serves both dialogs, and this flag alone changes the logged
                // caption from "Найти" to "Заменить".
                FindDialogRequest request;
                request.replace = true;
                return batch.showFindDialog(request, {}) == nullptr;
            },
            u"Заменить"_s},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Emptied for each row, so that a count of 1 means one line from this operation.
        logged.clear();
        EXPECT_TRUE(row.answersAsCancelled());
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].caption, row.caption);
        // Boxes answer with IDCANCEL and dialogs with mrCancel, so either constant is accepted.
        EXPECT_TRUE(logged[0].answer == IDCANCEL || logged[0].answer == mrCancel);
    }
    // The callback writes into the local list above, so it has to be taken away before that list
    // is gone.
    setUnattendedMessageLog({});
}

} // namespace
} // namespace kiv
