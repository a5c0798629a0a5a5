#include "support/answeringpresenter.h"

namespace kiv {

AnsweringPresenter::AnsweringPresenter(std::deque<int> answers)
    : m_answers(std::move(answers))
{ }

int AnsweringPresenter::messageBox(const QString &text, const QString &caption, int flags)
{
    requests.append({text, caption, flags, mtCustom, {}, false});
    return next();
}

int AnsweringPresenter::messageDialog(
    const QString &text, const QString &caption, TMsgDlgType type, TMsgDlgButtons buttons)
{
    requests.append({text, caption, 0, type, buttons, true});
    return next();
}

int AnsweringPresenter::next()
{
    if (m_answers.empty())
        return 0;
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

} // namespace kiv
