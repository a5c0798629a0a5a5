#pragma once

#include "platform/ui/messagebox.h"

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

    explicit AnsweringPresenter(std::deque<int> answers = {});

    int messageBox(const QString &text, const QString &caption, int flags) override;
    int messageDialog(const QString &text, const QString &caption, TMsgDlgType type,
        TMsgDlgButtons buttons) override;

    QList<Request> requests;

private:
    int next();

    std::deque<int> m_answers;
};

} // namespace kiv
