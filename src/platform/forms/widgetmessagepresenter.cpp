/*
 * Builds a QMessageBox from Windows-style flags or from a dialog type and button set, runs it
 * modally and returns the answer of the clicked button. The answer travels on the button itself:
 * addButton stores it as a dynamic property, which setEscape and answerOf read back. Both show
 * methods build, run and read in that order, and the box is destroyed on return.
 */
#include "platform/forms/widgetmessagepresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

#include <array>
#include <vector>

namespace kiv {

namespace {

const char kAnswerProperty[] = "kivAnswer";

struct ButtonSpec
{
    const char16_t *text;
    int answer;
};

constexpr ButtonSpec kOk {u"ОК", IDOK};
constexpr ButtonSpec kCancel {u"Отмена", IDCANCEL};
constexpr ButtonSpec kAbort {u"Прервать", IDABORT};
constexpr ButtonSpec kRetry {u"Повтор", IDRETRY};
constexpr ButtonSpec kIgnore {u"Пропустить", IDIGNORE};
constexpr ButtonSpec kYes {u"Да", IDYES};
constexpr ButtonSpec kNo {u"Нет", IDNO};

// Indexed by the low four bits of the flags.
const std::array<std::vector<ButtonSpec>, 6> kBoxButtons {{
    {kOk},
    {kOk, kCancel},
    {kAbort, kRetry, kIgnore},
    {kYes, kNo, kCancel},
    {kYes, kNo},
    {kRetry, kCancel},
}};

// Indexed by TMsgDlgBtn.
constexpr std::array<ButtonSpec, 12> kDialogButtons {{
    kYes,
    kNo,
    kOk,
    kCancel,
    kAbort,
    kRetry,
    kIgnore,
    {u"Все", mrAll},
    {u"Нет для всех", mrNoToAll},
    {u"Да для всех", mrYesToAll},
    {u"Справка", mrNone},
    {u"Закрыть", mrClose},
}};

QMessageBox::Icon boxIcon(int flags)
{
    // The mask keeps the icon bits only: flags 36 is 0x24, which leaves 0x20, the question icon.
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::Icon dialogIcon(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    // Reached by mtCustom; with no default label above, the compiler can warn when a new type is
    // left out.
    return QMessageBox::NoIcon;
}

std::unique_ptr<QMessageBox> newBox(
    const QString &text, const QString &caption, QMessageBox::Icon icon, QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setObjectName(QStringLiteral("kivMessageBox"));
    box->setWindowTitle(caption);
    box->setText(text);
    box->setIcon(icon);
    return box;
}

// Every button has the same role, so the box keeps the Windows order instead of the desktop's.
QPushButton *addButton(QMessageBox &box, const ButtonSpec &spec)
{
    QPushButton *button = box.addButton(QString::fromUtf16(spec.text), QMessageBox::ActionRole);
    button->setProperty(kAnswerProperty, spec.answer);
    return button;
}

// Escape is Cancel, or the only button; otherwise it does nothing, as on Windows.
void setEscape(QMessageBox &box)
{
    // Needs the buttons already in place, so it runs last in both create methods. A box with Да
    // and Нет has no Cancel and more than one button, so it gets no escape button.
    const QList<QAbstractButton *> buttons = box.buttons();
    for (QAbstractButton *button : buttons) {
        if (button->property(kAnswerProperty).toInt() == IDCANCEL) {
            box.setEscapeButton(button);
            return;
        }
    }
    if (buttons.size() == 1)
        box.setEscapeButton(buttons.first());
}

} // namespace

int WidgetMessagePresenter::messageBox(const QString &text, const QString &caption, int flags)
{
    const auto box = createMessageBox(text, caption, flags, parentWindow());
    box->exec();
    return answerOf(*box);
}

int WidgetMessagePresenter::messageDialog(
    const QString &text, const QString &caption, TMsgDlgType type, TMsgDlgButtons buttons)
{
    const auto box = createMessageDialog(text, caption, type, buttons, parentWindow());
    box->exec();
    return answerOf(*box);
}

std::unique_ptr<QMessageBox> WidgetMessagePresenter::createMessageBox(
    const QString &text, const QString &caption, int flags, QWidget *parent)
{
    auto box = newBox(text, caption, boxIcon(flags), parent);
    const std::size_t kind = std::size_t(flags & 0xF);
    // An unknown button kind falls back to the single ОК: flags 7 gives kind 7, past the six
    // entries, so entry 0 is used.
    const std::vector<ButtonSpec> &specs = kBoxButtons.at(kind < kBoxButtons.size() ? kind : 0);
    std::vector<QPushButton *> added;
    for (const ButtonSpec &spec : specs)
        added.push_back(addButton(*box, spec));
    // Counts from zero: flags 0x124 gives kind 4 (Да, Нет) and index 1, so Нет is the default. An
    // index past the last button falls back to the first.
    const std::size_t defaultIndex = std::size_t((flags >> 8) & 0xF);
    box->setDefaultButton(added.at(defaultIndex < added.size() ? defaultIndex : 0));
    setEscape(*box);
    return box;
}

std::unique_ptr<QMessageBox> WidgetMessagePresenter::createMessageDialog(const QString &text,
    const QString &caption, TMsgDlgType type, TMsgDlgButtons buttons, QWidget *parent)
{
    auto box = newBox(text, caption, dialogIcon(type), parent);
    QPushButton *preferred = nullptr;
    QPushButton *first = nullptr;
    // The loop index doubles as the enum value, so the table must keep the order of TMsgDlgBtn;
    // the buttons appear in that order whatever order the caller named them in.
    for (std::size_t i = 0; i < kDialogButtons.size(); ++i) {
        const auto member = static_cast<TMsgDlgBtn>(i);
        if (!buttons.contains(member))
            continue;
        QPushButton *button = addButton(*box, kDialogButtons.at(i));
        if (!first)
            first = button;
        // mbOK counts only when mbYes is absent from the whole set, so the result does not depend
        // on which of them the loop meets first.
        if (member == mbYes || (member == mbOK && !buttons.contains(mbYes)))
            preferred = button;
    }
    // An empty set still gets an ОК that carries an answer, and setDefaultButton below has a
    // button to take.
    if (!first)
        first = addButton(*box, kOk);
    box->setDefaultButton(preferred ? preferred : first);
    setEscape(*box);
    return box;
}

int WidgetMessagePresenter::answerOf(const QMessageBox &box)
{
    const QAbstractButton *clicked = box.clickedButton();
    // A null button means the box closed without a click, which counts as Cancel even when no
    // Cancel button was shown.
    return clicked ? clicked->property(kAnswerProperty).toInt() : IDCANCEL;
}

QWidget *WidgetMessagePresenter::parentWindow()
{
    // A modal window blocks input to the others, so it comes first as parent; with no active
    // window either, the result is null and the box has no parent.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace kiv
