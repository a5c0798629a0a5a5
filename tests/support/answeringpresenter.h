#pragma once

#include "platform/ui/messagebox.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <deque>
#include <memory>

namespace kiv {

// Records every question and dialog and answers from one queue of scripted answers; nothing is
// ever shown. A box takes a number (0 once the queue runs dry). An input or file dialog takes a
// text or names and is confirmed with them; a font dialog takes the family and, optionally, the
// size in points; a colour dialog takes a number, the colour. cancel(), an answer of another
// kind or a dry queue cancels a dialog. A find or replace dialog is shown at once; a text
// answer (and a second one for the replacement) becomes its request, handed to the dialog's
// events from the event loop after Execute returned.
class AnsweringPresenter : public MessagePresenter
{
public:
    enum class Operation {
        MessageBox,
        MessageDialog,
        InputQuery,
        OpenFile,
        SaveFile,
        Color,
        Font,
        Find,
        Replace,
    };

    // Everything a request carried; what its operation does not use stays empty.
    struct Request
    {
        Operation operation = Operation::MessageBox;
        QString text; // box text, prompt, a file dialog's start name, a find text
        QString caption; // caption or title
        QString value; // an input's preset value, a font's name
        int flags = 0; // message boxes
        TMsgDlgType type = mtCustom; // message dialogs
        TMsgDlgButtons buttons; // message dialogs
        DialogPosition position;
        QList<FileFilter> filter;
        int index = 0; // a file dialog's filter index
        std::uint64_t options = 0; // the dialog's option bits
        TColor color = 0; // a colour dialog's colour
        FileDialogRequest file;
        bool dialog() const { return operation == Operation::MessageDialog; }
    };

    class Answer
    {
    public:
        Answer(int number)
            : m_number(number)
        { }
        Answer(const QString &text)
            : m_kind(Kind::Texts)
            , m_texts {text}
        { }
        Answer(const char16_t *text)
            : Answer(QString::fromUtf16(text))
        { }
        Answer(const QStringList &names)
            : m_kind(Kind::Texts)
            , m_texts(names)
        { }
        static Answer cancel()
        {
            Answer answer(0);
            answer.m_kind = Kind::Cancel;
            return answer;
        }

        bool isNumber() const { return m_kind == Kind::Number; }
        bool isTexts() const { return m_kind == Kind::Texts; }
        int number() const { return m_number; }
        const QStringList &texts() const { return m_texts; }

    private:
        enum class Kind {
            Number,
            Texts,
            Cancel,
        };
        Kind m_kind = Kind::Number;
        int m_number = 0;
        QStringList m_texts;
    };

    AnsweringPresenter(std::deque<Answer> answers = {});
    // Numbers only, for boxes.
    template<class T>
    requires std::same_as<T, int>
    explicit AnsweringPresenter(std::deque<T> answers)
        : m_answers(answers.begin(), answers.end())
    { }

    void addAnswer(const Answer &answer) { m_answers.push_back(answer); }

    int messageBox(const QString &text, const QString &caption, int flags) override;
    int messageDialog(const QString &text, const QString &caption, TMsgDlgType type,
        TMsgDlgButtons buttons) override;
    int messageDialogAt(const QString &text, const QString &caption, TMsgDlgType type,
        TMsgDlgButtons buttons, const DialogPosition &position) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;
    bool fileDialog(const FileDialogRequest &request, FileDialogAnswer &answer) override;
    bool colorDialog(const ColorDialogRequest &request, TColor &color) override;
    bool fontDialog(const FontDialogRequest &request, FontChoice &font) override;
    std::unique_ptr<ModelessDialog> showFindDialog(
        const FindDialogRequest &request, FindDialogSink sink) override;

    // Hands a request or a closing to the find or replace dialog shown last, as the user would.
    void sendToFindDialog(const FindDialogEvent &event);
    // How many find or replace dialogs are shown now.
    int shownFindDialogs() const;

    QList<Request> requests;

private:
    class FindSession;

    int nextNumber();
    // The next text answer; false for a dry queue, a cancel or a number.
    bool nextTexts(QStringList &texts);

    std::deque<Answer> m_answers;
    // Shared with the shown dialogs, which may outlive the presenter.
    std::shared_ptr<QList<FindSession *>> m_sessions = std::make_shared<QList<FindSession *>>();
};

} // namespace kiv
