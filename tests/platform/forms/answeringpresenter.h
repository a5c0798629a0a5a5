#pragma once

#include "platform/forms/messagebox.h"

#include <QList>
#include <QString>

#include <deque>

namespace kiv {

// Records every question and answers from a queue of scripted answers (0 once it runs dry); no
// dialog is ever shown.
class AnsweringPresenter : public MessagePresenter
{
public:
    struct Request
    {
        QString text;
        QString caption;
        int flags = 0; // message boxes
        TMsgDlgType type = mtCustom; // message dialogs
        TMsgDlgButtons buttons; // message dialogs
        bool dialog = false;
    };

    explicit AnsweringPresenter(std::deque<int> answers = {})
        : m_answers(std::move(answers))
    { }

    int messageBox(const QString &text, const QString &caption, int flags) override
    {
        requests.append({text, caption, flags, mtCustom, {}, false});
        return next();
    }
    int messageDialog(const QString &text, const QString &caption, TMsgDlgType type,
        TMsgDlgButtons buttons) override
    {
        requests.append({text, caption, 0, type, buttons, true});
        return next();
    }

    QList<Request> requests;

private:
    int next()
    {
        if (m_answers.empty())
            return 0;
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    std::deque<int> m_answers;
};

} // namespace kiv
