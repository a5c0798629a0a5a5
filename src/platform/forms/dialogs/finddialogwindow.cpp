/*
 * Builds a modeless find or replace window and turns its button presses into events. The
 * constructor lays out the controls from the request. Presses and the closing of the window go
 * through send, where eventFor gathers the current texts and options for the sink. The request's
 * options are kept as the base of the events, so flags without a control here travel back to the
 * caller. The sink is set after construction; until then presses and closings are dropped.
 */
#include "platform/forms/dialogs/finddialogwindow.h"

#include "platform/forms/dialogs/widgetmessagepresenter.h"
#include "platform/ui/exceptionboundary.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kiv {

namespace {

// frHide... hides the choice, frDisable... greys it.
void applyHideDisable(
    QWidget *widget, const TFindOptions &options, TFindOption hide, TFindOption disable)
{
    widget->setVisible(!options.contains(hide));
    // The two flags act apart from each other, and neither touches the checked state: eventFor
    // still reads a hidden or greyed box.
    widget->setEnabled(!options.contains(disable));
}

QPushButton *addColumnButton(QBoxLayout *column, const QString &text, const char *name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so a focused one would take Enter; with this
    // off, Enter stays with the default button.
    button->setAutoDefault(false);
    column->addWidget(button);
    return button;
}

} // namespace

FindDialogWindow::FindDialogWindow(const FindDialogRequest &request, QWidget *parent)
    : QDialog(parent)
    , m_options(request.options)
{
    const bool replace = request.replace;
    setObjectName(replace ? QStringLiteral("kivReplaceDialog") : QStringLiteral("kivFindDialog"));
    setWindowTitle(replace ? QStringLiteral("Заменить") : QStringLiteral("Найти"));
    setModal(false);

    auto *fields = new QFormLayout;
    m_findText = new QLineEdit(request.findText);
    m_findText->setObjectName(QStringLiteral("kivFindText"));
    fields->addRow(QStringLiteral("Что:"), m_findText);
    // In the find window m_replaceText stays null, which eventFor tests for.
    if (replace) {
        m_replaceText = new QLineEdit(request.replaceText);
        m_replaceText->setObjectName(QStringLiteral("kivReplaceText"));
        fields->addRow(QStringLiteral("Чем:"), m_replaceText);
    }
    m_wholeWord = new QCheckBox(QStringLiteral("Только слово целиком"));
    m_wholeWord->setObjectName(QStringLiteral("kivWholeWord"));
    m_wholeWord->setChecked(m_options.contains(frWholeWord));
    applyHideDisable(m_wholeWord, m_options, frHideWholeWord, frDisableWholeWord);
    m_matchCase = new QCheckBox(QStringLiteral("С учётом регистра"));
    m_matchCase->setObjectName(QStringLiteral("kivMatchCase"));
    m_matchCase->setChecked(m_options.contains(frMatchCase));
    applyHideDisable(m_matchCase, m_options, frHideMatchCase, frDisableMatchCase);

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(m_wholeWord);
    left->addWidget(m_matchCase);
    // The replace window searches forward only.
    if (!replace) {
        // Without this group, as in the replace window, m_down stays null and eventFor leaves
        // frDown as the request had it.
        m_direction = new QGroupBox(QStringLiteral("Направление"));
        auto *up = new QRadioButton(QStringLiteral("Вверх"));
        up->setObjectName(QStringLiteral("kivUp"));
        m_down = new QRadioButton(QStringLiteral("Вниз"));
        m_down->setObjectName(QStringLiteral("kivDown"));
        (m_options.contains(frDown) ? m_down : up)->setChecked(true);
        // A layout set on the group box makes both radio buttons its children, and radio buttons
        // of one parent exclude each other.
        auto *directions = new QHBoxLayout(m_direction);
        directions->addWidget(up);
        directions->addWidget(m_down);
        applyHideDisable(m_direction, m_options, frHideUpDown, frDisableUpDown);
        left->addWidget(m_direction);
    }
    left->addStretch();

    auto *right = new QVBoxLayout;
    m_findNext = addColumnButton(right, QStringLiteral("Найти далее"), "kivFindNext");
    m_findNext->setDefault(true);
    connect(m_findNext, &QPushButton::clicked, [this] { send(FindDialogEvent::Find, frFindNext); });
    if (replace) {
        // Both replace buttons send the same kind of event; the flag tells one replacement from
        // all.
        connect(addColumnButton(right, QStringLiteral("Заменить"), "kivReplace"),
            &QPushButton::clicked, [this] { send(FindDialogEvent::Replace, frReplace); });
        connect(addColumnButton(right, QStringLiteral("Заменить все"), "kivReplaceAll"),
            &QPushButton::clicked, [this] { send(FindDialogEvent::Replace, frReplaceAll); });
    }
    // reject ends in the finished signal, so this button is reported by closed() like Escape and
    // the title bar.
    connect(addColumnButton(right, QStringLiteral("Отмена"), "kivCancel"), &QPushButton::clicked,
        this, &QDialog::reject);
    right->addStretch();

    // Nothing to find: nothing to press.
    const auto updateButtons = [this] { m_findNext->setEnabled(!m_findText->text().isEmpty()); };
    connect(m_findText, &QLineEdit::textChanged, this, updateButtons);
    // Called once by hand: the text given to the constructor came before the connection and raised
    // no signal.
    updateButtons();

    // Setting this outer layout on the window makes the widgets of the nested layouts its
    // children, and it then frees them.
    auto *columns = new QHBoxLayout(this);
    columns->addLayout(left);
    columns->addLayout(right);
    connect(this, &QDialog::finished, this, [this] { closed(); });
    WidgetMessagePresenter::placeDialog(*this, request.position);
}

// Starts from the stored options, strips the three request flags, lays the state of the controls
// over them and adds the given flag. Stored {frDown, frReplace} with frFindNext, "Вниз" checked
// and both boxes clear gives {frDown, frFindNext}.
FindDialogEvent FindDialogWindow::eventFor(FindDialogEvent::Kind kind, TFindOption flag) const
{
    FindDialogEvent made;
    made.kind = kind;
    made.findText = m_findText->text();
    made.replaceText = m_replaceText ? m_replaceText->text() : QString();
    TFindOptions options = m_options;
    // TFindDialog stores the options of an event and hands them in again at the next showing, so
    // the flag of an earlier press may still be set.
    for (TFindOption own : {frFindNext, frReplace, frReplaceAll})
        options.exclude(own);
    options.set(frMatchCase, m_matchCase->isChecked());
    options.set(frWholeWord, m_wholeWord->isChecked());
    if (m_down)
        options.set(frDown, m_down->isChecked());
    if (kind != FindDialogEvent::Closed)
        options.include(flag);
    made.options = options;
    return made;
}

void FindDialogWindow::closeQuietly()
{
    // reject emits finished before it returns, so closed() runs while the flag is up; lowering it
    // afterwards lets a later closing by the user be reported.
    m_quiet = true;
    reject();
    m_quiet = false;
}

void FindDialogWindow::send(FindDialogEvent::Kind kind, TFindOption flag)
{
    if (!m_sink)
        return;
    // The event holds its own texts and options, taken before the sink can change or free the
    // controls.
    const FindDialogEvent made = eventFor(kind, flag);
    // The sink may free this window: nothing of it is touched afterwards.
    const FindDialogSink sink = m_sink;
    // The lambda refers to the two locals and to no member.
    guardEntryPoint([&] { sink(made); });
}

void FindDialogWindow::closed()
{
    if (m_quiet)
        return;
    // The flag merely fills the parameter: eventFor adds none to a closing.
    send(FindDialogEvent::Closed, frFindNext);
}

} // namespace kiv
