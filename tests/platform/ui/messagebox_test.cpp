/*
 * Checks what message boxes and dialogs answer with and without somebody to answer them. With no
 * presenter installed, a question is refused with a cancel result, written to standard error and
 * passed to the log function if one is set. With a ScopedMessagePresenter in place, the request
 * goes to that presenter and its answer comes back. StderrCapture redirects the process's standard
 * error descriptor, so it sees output whichever way it is written.
 */
#include "platform/core/varianttesting.h"
#include "platform/ui/messagebox.h"
#include "support/answeringpresenter.h"

#include <QCoreApplication>
#include <QTemporaryFile>

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Sends standard error to a temporary file while it lives; text() reads what was written.
class StderrCapture
{
public:
    StderrCapture()
    {
        EXPECT_TRUE(m_file.open());
        // Text buffered earlier belongs to the real standard error; without this flush it would
        // land in the file.
        std::fflush(stderr);
        // This duplicate is the only way back to the original stream once dup2 has replaced the
        // descriptor.
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Reading ends the capture: standard error is restored first, so later output is no longer
    // collected.
    QString text()
    {
        restore();
        // The redirected descriptor shares the file's offset, which writing has left behind the
        // text.
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    void restore()
    {
        // A value of -1 marks a stream already restored, so the destructor can follow text()
        // without closing the descriptor twice.
        if (m_saved < 0)
            return;
        // Pushes buffered text into the file while the descriptor still points there.
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

struct LoggedBox
{
    QString text;
    QString caption;
    int flags;
    int answer;
};

class UnattendedBoxes : public testing::Test
{
protected:
    void SetUp() override
    {
        setUnattendedMessageLog(
            [this](const QString &text, const QString &caption, int flags, int answer) {
                logged.push_back({text, caption, flags, answer});
            });
    }
    // The log function captures this and must not outlive the fixture.
    void TearDown() override { setUnattendedMessageLog({}); }

    std::vector<LoggedBox> logged;
};

// Without a presenter nobody can answer: every question is refused as a box closed without a
// button, even one whose only sensible answer would be Yes, and leaves a trace.
TEST_F(UnattendedBoxes, everyQuestionAnswersCancelAndIsWrittenToStandardErrorAndTheLog)
{
    // The dialog flag picks the call: MessageBox takes flags and caption, MessageDlg takes type
    // and buttons. For a dialog, the caption is the expected one derived from its type, and flags
    // is the 0 that the log should receive.
    struct Case
    {
        const char *name;
        bool dialog;
        int flags;
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        int answer;
        QString caption;
    };
    const Case cases[] = {
        {"yes/no box", false, MB_YESNO | MB_ICONQUESTION, mtCustom, {}, IDCANCEL, u"Вопрос"_s},
        {"OK box", false, MB_OK, mtCustom, {}, IDCANCEL, u"Вопрос"_s},
        {"yes/no dialog", true, 0, mtConfirmation, {mbYes, mbNo}, mrCancel, u"Подтверждение"_s},
        {"OK dialog", true, 0, mtError, {mbOK}, mrCancel, u"Ошибка"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, and each must leave exactly one entry.
        logged.clear();
        StderrCapture capture;
        const int answer = c.dialog ? MessageDlg(u"Удалить запись?"_s, c.type, c.buttons)
                                    : MessageBox(u"Удалить запись?"_s, c.caption, c.flags);
        EXPECT_EQ(answer, c.answer);
        // Also puts standard error back before the checks below.
        const QString written = capture.text();
        // Caption and text are joined by a colon, as in "Вопрос: Удалить запись?" for the first
        // case.
        EXPECT_TRUE(written.startsWith(c.caption + u": Удалить запись?"_s))
            << written.toStdString();
        EXPECT_TRUE(written.endsWith(u"\n"_s));
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].text, u"Удалить запись?"_s);
        EXPECT_EQ(logged[0].caption, c.caption);
        EXPECT_EQ(logged[0].flags, c.flags);
        EXPECT_EQ(logged[0].answer, c.answer);
    }
}

TEST(UnattendedBoxesWithoutLog, stillAnswerCancelAndWriteToStandardError)
{
    StderrCapture capture;
    EXPECT_EQ(MessageBox(u"Сохранить?"_s, u"Вопрос"_s, MB_YESNOCANCEL), IDCANCEL);
    EXPECT_TRUE(capture.text().contains(u"Вопрос: Сохранить?"_s));
}

TEST(MessagePresenter, installedPresenterAnswersAndTheUnattendedOneComesBack)
{
    {
        AnsweringPresenter presenter({IDNO, mrYes});
        // Declared after the presenter and so destroyed before it, which keeps the installed
        // presenter from dangling.
        const ScopedMessagePresenter scope(presenter);
        EXPECT_EQ(MessageBox(u"Удалить?"_s, u"Вопрос"_s, 36), IDNO);
        EXPECT_EQ(MessageDlg(u"Сохранить?"_s, mtConfirmation, {mbYes, mbNo}), mrYes);
        ASSERT_EQ(presenter.requests.size(), 2);
        EXPECT_EQ(presenter.requests[0].text, u"Удалить?"_s);
        EXPECT_EQ(presenter.requests[0].caption, u"Вопрос"_s);
        EXPECT_EQ(presenter.requests[0].flags, 36);
        EXPECT_EQ(presenter.requests[1].caption, u"Подтверждение"_s);
        EXPECT_EQ(presenter.requests[1].buttons, (TMsgDlgButtons {mbYes, mbNo}));
    }
    // The scope has ended, so the unattended presenter must be in charge again.
    EXPECT_NE(dynamic_cast<UnattendedMessagePresenter *>(&messagePresenter()), nullptr);
}

TEST(MessagePresenter, dialogCaptionsFollowTheKind)
{
    // The application name is shared by the whole process, so it is put back at the end for other
    // tests.
    const QString savedName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(u"KIV"_s);
    // Only mtCustom has no caption of its own and falls back to the application name.
    const std::pair<TMsgDlgType, QString> cases[] = {{mtWarning, u"Предупреждение"_s},
        {mtError, u"Ошибка"_s}, {mtInformation, u"Информация"_s},
        {mtConfirmation, u"Подтверждение"_s}, {mtCustom, u"KIV"_s}};
    for (const auto &[type, caption] : cases) {
        SCOPED_TRACE(caption.toStdString());
        EXPECT_EQ(messageDialogCaption(type), caption);
    }
    AnsweringPresenter presenter({mrOk});
    const ScopedMessagePresenter scope(presenter);
    // ShowMessage arrives as a dialog with a single OK button and the caption of the mtCustom
    // kind.
    ShowMessage(u"Готово"_s);
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_EQ(presenter.requests[0].caption, u"KIV"_s);
    EXPECT_EQ(presenter.requests[0].buttons, TMsgDlgButtons {mbOK});
    EXPECT_TRUE(presenter.requests[0].dialog());
    QCoreApplication::setApplicationName(savedName);
}

} // namespace
} // namespace kiv
