/*
 * Stands in for the user in tests. Each request is first recorded in requests and only then takes
 * an answer from the front of the queue, so cancelled dialogs are recorded too. Boxes read numbers
 * through nextNumber, and dialogs that need text go through nextTexts. A find or replace dialog
 * becomes a FindSession owned by the caller; it registers itself in a list shared with the
 * presenter and passes events to the caller's sink, either from the event loop or through
 * sendToFindDialog.
 */
#include "support/answeringpresenter.h"

#include "platform/ui/exceptionboundary.h"

#include <QTimer>

namespace kiv {

// A shown find or replace dialog; the caller owns it, the presenter only knows it while it
// lives.
class AnsweringPresenter::FindSession : public ModelessDialog
{
public:
    FindSession(
        AnsweringPresenter &presenter, const FindDialogRequest &request, FindDialogSink sink)
        : m_sessions(presenter.m_sessions)
        , m_request(request)
        , m_position(request.position)
        , m_sink(std::move(sink))
    {
        // New sessions go to the end, so the last entry is the dialog shown most recently. The
        // session holds its own share of the list, so it can still remove itself after the
        // presenter is gone.
        m_sessions->append(this);
    }
    ~FindSession() override { detach(); }

    // Closing twice has no further effect, and the sink is not told: only an event passed to
    // send() reaches it.
    void close() override
    {
        if (!m_shown)
            return;
        m_shown = false;
        detach();
    }
    void activate() override { }
    bool shown() const override { return m_shown; }
    DialogPosition position() const override { return m_position; }
    void move(const DialogPosition &position) override { m_position = position; }

    // The user's request: the texts and options typed in the dialog go with it.
    void send(const FindDialogEvent &event)
    {
        if (!m_shown)
            return;
        // Closed before the sink runs, so the sink already sees shown() as false and the dialog is
        // no longer counted. The Closed event itself is still delivered.
        if (event.kind == FindDialogEvent::Closed)
            close();
        // The sink may free this session: nothing of it is touched after the call.
        const FindDialogSink sink = m_sink;
        // Calls the local copy: if the sink frees the session, m_sink is destroyed with it while
        // the call is still running.
        guardEntryPoint([&] { sink(event); });
    }

    // A scripted request: delivered from the event loop, after Execute has returned.
    void post(const FindDialogEvent &event)
    {
        // The lambda holds only a weak reference, so a pending request does not keep the session
        // alive. Once the session is destroyed, lock() fails and this is never used; if it is
        // merely closed, send() drops the event.
        QTimer::singleShot(0, [alive = std::weak_ptr<bool>(m_alive), this, event] {
            if (alive.lock())
                send(event);
        });
    }

    const FindDialogRequest &request() const { return m_request; }

private:
    // Runs from both close() and the destructor; removeOne does nothing when the session has
    // already left the list.
    void detach() { m_sessions->removeOne(this); }

    std::shared_ptr<QList<FindSession *>> m_sessions;
    FindDialogRequest m_request;
    DialogPosition m_position;
    FindDialogSink m_sink;
    bool m_shown = true;
    // Posted requests die with the session.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

AnsweringPresenter::AnsweringPresenter(std::deque<Answer> answers)
    : m_answers(std::move(answers))
{ }

int AnsweringPresenter::messageBox(const QString &text, const QString &caption, int flags)
{
    Request request;
    request.operation = Operation::MessageBox;
    request.text = text;
    request.caption = caption;
    request.flags = flags;
    requests.append(request);
    return nextNumber();
}

int AnsweringPresenter::messageDialog(
    const QString &text, const QString &caption, TMsgDlgType type, TMsgDlgButtons buttons)
{
    // Delegates with a default position, so either call leaves exactly one record of the same
    // kind.
    return messageDialogAt(text, caption, type, buttons, DialogPosition {});
}

int AnsweringPresenter::messageDialogAt(const QString &text, const QString &caption,
    TMsgDlgType type, TMsgDlgButtons buttons, const DialogPosition &position)
{
    Request request;
    request.operation = Operation::MessageDialog;
    request.text = text;
    request.caption = caption;
    request.type = type;
    request.buttons = buttons;
    request.position = position;
    requests.append(request);
    return nextNumber();
}

bool AnsweringPresenter::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    Request request;
    request.operation = Operation::InputQuery;
    request.text = prompt;
    request.caption = caption;
    request.value = value;
    requests.append(request);
    QStringList texts;
    if (!nextTexts(texts))
        return false;
    // An answer with an empty list of texts confirms with an empty string here, whereas fileDialog
    // treats it as a cancel. On a cancel the caller's value is left as it was.
    value = texts.value(0);
    return true;
}

bool AnsweringPresenter::fileDialog(const FileDialogRequest &file, FileDialogAnswer &answer)
{
    Request request;
    request.operation = file.save ? Operation::SaveFile : Operation::OpenFile;
    request.text = file.fileName;
    request.caption = file.title;
    request.filter = file.filters;
    request.index = file.filterIndex;
    request.options = file.options.bits();
    request.file = file;
    requests.append(request);
    QStringList names;
    if (!nextTexts(names) || names.isEmpty())
        return false;
    answer.names = names;
    answer.filterIndex = file.filterIndex;
    // Echoes the option from the request; a script can't change it, nor the filter index.
    answer.readOnly = file.options.contains(ofReadOnly);
    return true;
}

bool AnsweringPresenter::colorDialog(const ColorDialogRequest &colour, TColor &color)
{
    Request request;
    request.operation = Operation::Color;
    request.options = colour.options.bits();
    request.color = colour.color;
    requests.append(request);
    // Does not use nextNumber, whose 0 for a dry queue could not be told from the colour 0.
    if (m_answers.empty())
        return false;
    const Answer answer = m_answers.front();
    m_answers.pop_front();
    if (!answer.isNumber())
        return false;
    color = answer.number();
    return true;
}

bool AnsweringPresenter::fontDialog(const FontDialogRequest &font, FontChoice &chosen)
{
    Request request;
    request.operation = Operation::Font;
    request.value = font.font.name;
    request.options = font.options.bits();
    requests.append(request);
    QStringList texts;
    if (!nextTexts(texts) || texts.isEmpty())
        return false;
    chosen = font.font;
    chosen.name = texts.at(0);
    if (texts.size() > 1)
        chosen.height = -int(texts.at(1).toInt() * 96 / 72);
    return true;
}

std::unique_ptr<ModelessDialog> AnsweringPresenter::showFindDialog(
    const FindDialogRequest &find, FindDialogSink sink)
{
    Request request;
    request.operation = find.replace ? Operation::Replace : Operation::Find;
    request.text = find.findText;
    request.value = find.replaceText;
    request.options = find.options.bits();
    request.position = find.position;
    requests.append(request);
    auto session = std::make_unique<FindSession>(*this, find, std::move(sink));
    QStringList texts;
    // With no usable text the session is still returned and stays shown, waiting for
    // sendToFindDialog.
    if (nextTexts(texts) && !texts.isEmpty()) {
        FindDialogEvent event;
        event.findText = texts.at(0);
        event.options = find.options;
        // Two texts make a replacement only in a replace dialog. In a find dialog the second text
        // is ignored and the event is a find-next whose kind keeps its default.
        if (find.replace && texts.size() > 1) {
            event.kind = FindDialogEvent::Replace;
            event.replaceText = texts.at(1);
            event.options.include(frReplace);
        } else {
            event.replaceText = find.replaceText;
            event.options.include(frFindNext);
        }
        session->post(event);
    }
    return session;
}

void AnsweringPresenter::sendToFindDialog(const FindDialogEvent &event)
{
    // With no dialog shown the event is dropped.
    if (!m_sessions->isEmpty())
        m_sessions->last()->send(event);
}

int AnsweringPresenter::shownFindDialogs() const
{
    return int(m_sessions->size());
}

int AnsweringPresenter::nextNumber()
{
    if (m_answers.empty())
        return 0;
    const Answer answer = m_answers.front();
    m_answers.pop_front();
    // The kind is not checked: a text or cancel answer is used up and yields 0, the same as a dry
    // queue.
    return answer.number();
}

bool AnsweringPresenter::nextTexts(QStringList &texts)
{
    if (m_answers.empty())
        return false;
    const Answer answer = m_answers.front();
    m_answers.pop_front();
    // An answer of the wrong kind is already removed. With 5 and then "a" queued, the first input
    // query is cancelled and the second gets "a".
    if (!answer.isTexts())
        return false;
    texts = answer.texts();
    return true;
}

} // namespace kiv
