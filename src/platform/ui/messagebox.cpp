/*
 * Routes questions for the user to one replaceable presenter and supplies the one that answers
 * when none is installed. The free functions look up messagePresenter() on each call, so a
 * presenter swapped in takes effect from the next question. The unattended presenter shows
 * nothing: its methods all end in answerUnattended, which writes the question to standard error,
 * hands it to the log hook if there is one and returns the given answer. The presenter pointer and
 * the hook are process-wide state kept in function-local statics.
 */
#include "platform/ui/messagebox.h"

#include <QCoreApplication>

#include <cstdio>

namespace kiv {

namespace {

MessagePresenter *&installedPresenter()
{
    // Null means that nothing is installed. The pointer is not owned, so a presenter must be taken
    // out of here before it is destroyed.
    static MessagePresenter *presenter = nullptr;
    return presenter;
}

MessageLogHook &unattendedLog()
{
    static MessageLogHook hook;
    return hook;
}

// One line per question on standard error, then the log record; the answer is always Cancel.
int answerUnattended(const QString &text, const QString &caption, int flags, int answer)
{
    const QString line = caption + QStringLiteral(": ") + text
        + QStringLiteral(" [нет окна для ответа: Отмена]\n");
    // The temporary from toUtf8() lives until the end of this statement, which keeps constData()
    // valid during the call.
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
    // Calling an empty std::function throws, hence the test. The hook runs through a reference, so
    // it must not replace itself while it is running.
    if (const MessageLogHook &hook = unattendedLog())
        hook(text, caption, flags, answer);
    return answer;
}

} // namespace

int UnattendedMessagePresenter::messageBox(const QString &text, const QString &caption, int flags)
{
    return answerUnattended(text, caption, flags, IDCANCEL);
}

int UnattendedMessagePresenter::messageDialog(
    const QString &text, const QString &caption, TMsgDlgType, TMsgDlgButtons)
{
    return answerUnattended(text, caption, 0, mrCancel);
}

int UnattendedMessagePresenter::messageDialogAt(const QString &text, const QString &caption,
    TMsgDlgType type, TMsgDlgButtons buttons, const DialogPosition &)
{
    // Delegates through the virtual messageDialog, so a subclass that overrides only that one
    // answers both forms.
    return messageDialog(text, caption, type, buttons);
}

bool UnattendedMessagePresenter::inputQuery(
    const QString &caption, const QString &prompt, QString &)
{
    answerUnattended(prompt, caption, 0, IDCANCEL);
    return false;
}

bool UnattendedMessagePresenter::fileDialog(const FileDialogRequest &request, FileDialogAnswer &)
{
    // An untitled request is logged under the same default title the dialog would carry, chosen by
    // its save flag.
    const QString title = request.title.isEmpty()
        ? (request.save ? QStringLiteral("Сохранить как") : QStringLiteral("Открыть"))
        : request.title;
    answerUnattended(request.fileName, title, 0, IDCANCEL);
    return false;
}

bool UnattendedMessagePresenter::colorDialog(const ColorDialogRequest &, TColor &)
{
    answerUnattended(QString(), QStringLiteral("Цвет"), 0, IDCANCEL);
    return false;
}

bool UnattendedMessagePresenter::fontDialog(const FontDialogRequest &request, FontChoice &)
{
    answerUnattended(request.font.name, QStringLiteral("Шрифт"), 0, IDCANCEL);
    return false;
}

std::unique_ptr<ModelessDialog> UnattendedMessagePresenter::showFindDialog(
    const FindDialogRequest &request, FindDialogSink)
{
    answerUnattended(request.findText,
        request.replace ? QStringLiteral("Заменить") : QStringLiteral("Найти"), 0, IDCANCEL);
    // With nothing shown the sink is dropped uncalled, so no Closed event follows; callers must
    // test for null.
    return nullptr;
}

// Walks the parts two at a time: "Text|*.txt|All" splits into three, gives the pair Text and
// *.txt, and drops "All", which has no mask. An empty filter splits into one empty part and gives
// an empty list. Dropped pairs take no place, so later ones move up in the 1-based filterIndex.
QList<FileFilter> parseFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QList<FileFilter> filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString mask = i + 1 < parts.size() ? parts.at(i + 1).trimmed() : QString();
        if (mask.isEmpty())
            continue;
        filters.append({parts.at(i), mask});
    }
    return filters;
}

void setUnattendedMessageLog(MessageLogHook hook)
{
    unattendedLog() = std::move(hook);
}

MessagePresenter &messagePresenter()
{
    static UnattendedMessagePresenter unattended;
    MessagePresenter *presenter = installedPresenter();
    return presenter ? *presenter : unattended;
}

void setMessagePresenter(MessagePresenter *presenter)
{
    installedPresenter() = presenter;
}

// Saves the raw pointer, which may be null, so the destructor can also restore the unattended
// state. Nested objects must end in reverse order of creation, and the presenter must outlive this
// object.
ScopedMessagePresenter::ScopedMessagePresenter(MessagePresenter &presenter)
    : m_previous(installedPresenter())
{
    installedPresenter() = &presenter;
}

ScopedMessagePresenter::~ScopedMessagePresenter()
{
    installedPresenter() = m_previous;
}

int MessageBox(const QString &text, const QString &caption, int flags)
{
    return messagePresenter().messageBox(text, caption, flags);
}

int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext)
{
    Q_UNUSED(helpContext);
    return messagePresenter().messageDialog(text, messageDialogCaption(type), type, buttons);
}

int MessageDlgPos(
    const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext, int x, int y)
{
    Q_UNUSED(helpContext);
    return messagePresenter().messageDialogAt(
        text, messageDialogCaption(type), type, buttons, DialogPosition {x, y});
}

void ShowMessage(const QString &text)
{
    MessageDlg(text, mtCustom, TMsgDlgButtons {mbOK});
}

void ShowMessagePos(const QString &text, int x, int y)
{
    MessageDlgPos(text, mtCustom, TMsgDlgButtons {mbOK}, 0, x, y);
}

QString InputBox(const QString &caption, const QString &prompt, const QString &defaultText)
{
    QString value = defaultText;
    // A confirmed empty entry is returned as empty; only cancelling gives defaultText.
    return InputQuery(caption, prompt, value) ? value : defaultText;
}

bool InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    // The presenter works on a copy, so a cancelled box cannot change the caller's text.
    QString entered = value;
    if (!messagePresenter().inputQuery(caption, prompt, entered))
        return false;
    value = entered;
    return true;
}

namespace {

// Captions are zero-terminated literals, since messageButtonCaption passes no length to fromUtf16.
struct ButtonRow
{
    const char16_t *caption;
    int result;
};

// Indexed by TMsgDlgBtn.
constexpr ButtonRow kButtonRows[] = {
    {u"Да", mrYes},
    {u"Нет", mrNo},
    {u"ОК", mrOk},
    {u"Отмена", mrCancel},
    {u"Прервать", mrAbort},
    {u"Повтор", mrRetry},
    {u"Пропустить", mrIgnore},
    {u"Все", mrAll},
    {u"Нет для всех", mrNoToAll},
    {u"Да для всех", mrYesToAll},
    {u"Справка", mrNone},
    {u"Закрыть", mrClose},
};

} // namespace

// The index is not range-checked: the rows must keep the order and number of the TMsgDlgBtn
// values.
QString messageButtonCaption(TMsgDlgBtn button)
{
    return QString::fromUtf16(kButtonRows[std::size_t(button)].caption);
}

int messageButtonResult(TMsgDlgBtn button)
{
    return kButtonRows[std::size_t(button)].result;
}

QString messageDialogCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStringLiteral("Предупреждение");
    case mtError:
        return QStringLiteral("Ошибка");
    case mtInformation:
        return QStringLiteral("Информация");
    case mtConfirmation:
        return QStringLiteral("Подтверждение");
    case mtCustom:
        break;
    }
    // Reached for mtCustom, which is why ShowMessage is captioned with the application's name.
    return QCoreApplication::applicationName();
}

} // namespace kiv
