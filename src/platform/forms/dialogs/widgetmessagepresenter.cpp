/*
 * Shows the program's message, input, file, colour, font and find dialogs with Qt widgets. The
 * modal ones share a path: a create function builds the dialog from the request without showing
 * it, execDialog runs it, and the answer is read from the widget, with the caller's variable
 * written on acceptance alone. Message boxes carry the answer of a button as a property on it,
 * which setEscape and answerOf read. Find windows are modeless and live in a session object that
 * the caller holds.
 */
#include "platform/forms/dialogs/widgetmessagepresenter.h"

#include "platform/forms/dialogs/finddialogwindow.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/tapplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <array>
#include <vector>

namespace kiv {

namespace {

// The property that marks a button as an answer; a button without it is not counted when the
// Escape button is chosen.
const char kAnswerProperty[] = "kivAnswer";

// A button of the Windows message boxes: its caption in UTF-16 and the code returned when it is
// pressed.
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

// The icon sits in bits 4 to 7, apart from the button kind in bits 0 to 3: 0x24 gives 0x20 here
// and kind 4 in createMessageBox. The mask is needed because the other bits would spoil the
// comparison.
QMessageBox::Icon boxIcon(int flags)
{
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
    // Reached by mtCustom and by values outside the enum.
    return QMessageBox::NoIcon;
}

// A text of more lines (a script's call trace, a thousand calls deep) made the box taller than
// the screen, its buttons out of reach: it shows the head and the end, the whole under details.
constexpr qsizetype kMostShownLines = 30;
// The rest goes to the ellipsis and the end: a text of 1000 lines shows 24 lines, "…" and the last
// 30 - 24 - 1 = 5, which is 30 together.
constexpr qsizetype kShownHeadLines = 24;

std::unique_ptr<QMessageBox> newBox(
    const QString &text, const QString &caption, QMessageBox::Icon icon, QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setObjectName(QStringLiteral("kivMessageBox"));
    box->setWindowTitle(caption);
    const QStringList lines = text.split(u'\n');
    // A text of exactly 30 lines is still shown whole.
    if (lines.size() <= kMostShownLines) {
        box->setText(text);
    } else {
        QStringList shown = lines.first(kShownHeadLines);
        shown.append(QStringLiteral("…"));
        shown.append(lines.last(kMostShownLines - kShownHeadLines - 1));
        box->setText(shown.join(u'\n'));
        // Detailed text makes Qt add a button of its own to the box, which setEscape has to leave
        // out.
        box->setDetailedText(text);
    }
    box->setIcon(icon);
    return box;
}

// Every button has the same role, so the box keeps the Windows order instead of the desktop's.
QPushButton *addButton(QMessageBox &box, const ButtonSpec &spec)
{
    QPushButton *button = box.addButton(QString::fromUtf16(spec.text), QMessageBox::ActionRole);
    // The answer travels on the button, so no table from buttons to codes has to be kept beside
    // the box.
    button->setProperty(kAnswerProperty, spec.answer);
    return button;
}

// Escape is Cancel, or the only button; otherwise it does nothing, as on Windows. The details
// button answers nothing and does not count.
void setEscape(QMessageBox &box)
{
    // Works on the buttons present now, so it has to run after the last one was added.
    QList<QAbstractButton *> buttons = box.buttons();
    buttons.removeIf(
        [](const QAbstractButton *button) { return !button->property(kAnswerProperty).isValid(); });
    for (QAbstractButton *button : buttons) {
        if (button->property(kAnswerProperty).toInt() == IDCANCEL) {
            box.setEscapeButton(button);
            return;
        }
    }
    // An "ОК" box with details has two buttons for Qt but one answer, so Qt would not pick the
    // Escape button by itself. "Да" with "Нет" gets none.
    if (buttons.size() == 1)
        box.setEscapeButton(buttons.first());
}

// A shown find or replace window. The window goes later, never inside its own signal.
class FindSession : public ModelessDialog
{
public:
    // Takes the window out of the unique_ptr, because it has to end through deleteLater and not by
    // a direct delete.
    explicit FindSession(std::unique_ptr<FindDialogWindow> window)
        : m_window(window.release())
    { }
    ~FindSession() override
    {
        if (m_window) {
            // The sink goes first, so nothing reaches the caller while the window is being taken
            // down.
            m_window->setSink({});
            m_window->closeQuietly();
            // The session may be dropped from inside a button press of this window; deleteLater
            // waits for the event loop, when that signal has returned.
            m_window->deleteLater();
        }
    }

    // Hides the window and keeps it, so its position can still be read and activate can show it
    // again.
    void close() override
    {
        if (m_window)
            m_window->closeQuietly();
    }
    void activate() override
    {
        if (!m_window)
            return;
        // show brings back a hidden window, raise puts it over the others, and activateWindow
        // gives it the keyboard.
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
    bool shown() const override { return m_window && m_window->isVisible(); }
    DialogPosition position() const override
    {
        if (!m_window)
            return {};
        // x and y include the window frame, as move does, so a position read here and given back
        // later does not drift.
        return {m_window->x(), m_window->y()};
    }
    void move(const DialogPosition &position) override
    {
        if (m_window)
            WidgetMessagePresenter::placeDialog(*m_window, position);
    }

private:
    // Turns null when Qt deletes the window together with its parent; hence the test in each
    // method.
    QPointer<FindDialogWindow> m_window;
};

// createFileDialog gives the check box this name, and fileAnswerOf finds it by the name again.
const char kReadOnlyCheckName[] = "kivReadOnly";

// A program ended from outside has nobody to answer: the dialog is not shown and answers as its
// Escape would (a message box then answers IDCANCEL).
int execDialog(QDialog &dialog)
{
    // Without an application object the dialog is run as usual.
    if (Application() && Application()->EndingWithoutAsking())
        return QDialog::Rejected;
    return dialog.exec();
}

} // namespace

int WidgetMessagePresenter::messageDialogAt(const QString &text, const QString &caption,
    TMsgDlgType type, TMsgDlgButtons buttons, const DialogPosition &position)
{
    const auto box = createMessageDialog(text, caption, type, buttons, parentWindow());
    placeDialog(*box, position);
    execDialog(*box);
    // The result of exec says nothing useful for custom buttons, so the answer comes from the
    // button pressed.
    return answerOf(*box);
}

bool WidgetMessagePresenter::inputQuery(
    const QString &caption, const QString &prompt, QString &value)
{
    const auto dialog = createInputDialog(caption, prompt, value, parentWindow());
    // On a cancel the caller's value stays as it was.
    if (execDialog(*dialog) != QDialog::Accepted)
        return false;
    value = dialog->textValue();
    return true;
}

bool WidgetMessagePresenter::fileDialog(const FileDialogRequest &request, FileDialogAnswer &answer)
{
    const auto dialog = createFileDialog(request, parentWindow());
    // An accepted dialog without a file counts as cancelled, so a true result comes with at least
    // one name.
    if (execDialog(*dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    answer = fileAnswerOf(*dialog, request);
    return true;
}

bool WidgetMessagePresenter::colorDialog(const ColorDialogRequest &request, TColor &color)
{
    const auto dialog = createColorDialog(request, parentWindow());
    if (execDialog(*dialog) != QDialog::Accepted)
        return false;
    color = QColorToColor(dialog->selectedColor());
    return true;
}

bool WidgetMessagePresenter::fontDialog(const FontDialogRequest &request, FontChoice &font)
{
    const auto dialog = createFontDialog(request, parentWindow());
    if (execDialog(*dialog) != QDialog::Accepted)
        return false;
    // The font asked with is the base of the answer, which keeps what the Qt dialog does not
    // offer.
    font = fontChoiceOf(dialog->selectedFont(), request.font);
    return true;
}

std::unique_ptr<ModelessDialog> WidgetMessagePresenter::showFindDialog(
    const FindDialogRequest &request, FindDialogSink sink)
{
    auto window = createFindDialog(request, parentWindow());
    // Set before the window is shown, so no press can come while there is nobody to take it.
    window->setSink(std::move(sink));
    window->show();
    // The session takes the window over; dropping the session closes and frees it.
    return std::make_unique<FindSession>(std::move(window));
}

void WidgetMessagePresenter::placeDialog(QWidget &dialog, const DialogPosition &position)
{
    // A centred position moves nothing and leaves the placing to Qt.
    if (!position.centred())
        dialog.move(position.x, position.y);
}

std::unique_ptr<QInputDialog> WidgetMessagePresenter::createInputDialog(
    const QString &caption, const QString &prompt, const QString &value, QWidget *parent)
{
    // The dialog has a parent and a unique_ptr at once. That works because a QObject takes itself
    // off its parent's list when deleted, as long as the pointer lets go before the parent does.
    auto dialog = std::make_unique<QInputDialog>(parent);
    dialog->setObjectName(QStringLiteral("kivInputDialog"));
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setWindowTitle(caption);
    dialog->setLabelText(prompt);
    dialog->setTextValue(value);
    // The captions are set here so that they do not depend on a Qt translation being loaded.
    dialog->setOkButtonText(QStringLiteral("ОК"));
    dialog->setCancelButtonText(QStringLiteral("Отмена"));
    return dialog;
}

std::unique_ptr<QInputDialog> WidgetMessagePresenter::createPasswordDialog(
    const QString &caption, const QString &prompt, QWidget *parent)
{
    // An input dialog with an empty start text; the name and the echo mode are changed afterwards,
    // so the other settings stay in one place.
    auto dialog = createInputDialog(caption, prompt, QString(), parent);
    dialog->setObjectName(QStringLiteral("kivPasswordDialog"));
    dialog->setTextEchoMode(QLineEdit::Password);
    return dialog;
}

// Builds the widget dialog directly instead of going through the installed presenter. It still
// uses execDialog, so a program being ended gets false at once, and the password is written on
// acceptance alone.
bool PasswordQuery(const QString &caption, const QString &prompt, QString &password)
{
    const auto dialog = WidgetMessagePresenter::createPasswordDialog(
        caption, prompt, WidgetMessagePresenter::parentWindow());
    if (execDialog(*dialog) != QDialog::Accepted)
        return false;
    password = dialog->textValue();
    return true;
}

// Gives one Qt filter text for each filter, in the same order; createFileDialog and fileAnswerOf
// rely on that to turn an index into a text and back.
QStringList WidgetMessagePresenter::nameFilters(const QList<FileFilter> &filters)
{
    QStringList texts;
    for (const FileFilter &filter : filters) {
        // Qt separates masks by blanks; a description that shows its masks keeps them shown.
        const QString masks = filter.mask.split(u';', Qt::SkipEmptyParts).join(u' ');
        // For "Text (*.txt;*.log)" with the mask "*.txt;*.log" the ending "(*.txt;*.log)" is cut
        // off and the result is "Text (*.txt *.log)". Without the cut the masks would stand there
        // twice.
        const QString shown = u'(' + filter.mask + u')';
        QString description = filter.description.trimmed();
        if (description.endsWith(shown))
            description.chop(shown.size());
        texts.append(description.trimmed() + QStringLiteral(" (") + masks + u')');
    }
    return texts;
}

std::unique_ptr<QFileDialog> WidgetMessagePresenter::createFileDialog(
    const FileDialogRequest &request, QWidget *parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setObjectName(QStringLiteral("kivFileDialog"));
    // Qt's own dialog is needed: the read-only box is put into its layout below, and a native
    // dialog has no such layout. Set first, as Qt wants options set before other properties.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    const TOpenOptions options = request.options;
    QString title = request.title;
    if (title.isEmpty())
        title = request.save ? QStringLiteral("Сохранить как") : QStringLiteral("Открыть");
    dialog->setWindowTitle(title);
    if (request.save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        // Choosing several files wins over ofFileMustExist, and Qt's ExistingFiles mode asks for
        // existing files in itself.
        if (options.contains(ofAllowMultiSelect))
            dialog->setFileMode(QFileDialog::ExistingFiles);
        else if (options.contains(ofFileMustExist))
            dialog->setFileMode(QFileDialog::ExistingFile);
        else
            dialog->setFileMode(QFileDialog::AnyFile);
    }
    // The Qt option is a negative one: it is off, and the question asked, just for a save dialog
    // with ofOverwritePrompt.
    dialog->setOption(
        QFileDialog::DontConfirmOverwrite, !(request.save && options.contains(ofOverwritePrompt)));
    // Starts from the dialog's own filter and changes the hidden bit alone, so that folders and
    // files stay listed.
    QDir::Filters listed = dialog->filter();
    listed.setFlag(QDir::Hidden, options.contains(ofForceShowHidden));
    dialog->setFilter(listed);
    const QStringList filters = nameFilters(request.filters);
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
        // The index counts from 1 and the list from 0, so 1 selects at(0). It is checked again
        // here because a request need not come from TOpenDialog.
        const int index = request.filterIndex >= 1 && request.filterIndex <= filters.size()
            ? request.filterIndex
            : 1;
        dialog->selectNameFilter(filters.at(index - 1));
    }
    if (!request.initialDir.isEmpty())
        dialog->setDirectory(request.initialDir);
    // After the folder: a file name with a full path moves the dialog to its own folder and so
    // wins over initialDir.
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    // "txt" and ".txt" both give the suffix "txt".
    QString suffix = request.defaultExt;
    if (suffix.startsWith(u'.'))
        suffix.remove(0, 1);
    dialog->setDefaultSuffix(suffix);
    // Qt's history lists folders; the dialog's history lists names chosen before.
    QStringList folders;
    for (const QString &name : request.history) {
        const QString folder = QFileInfo(name).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    if (!folders.isEmpty())
        dialog->setHistory(folders);
    // Only an open dialog without ofHideReadOnly gets the box; for the others fileAnswerOf returns
    // the flag of the request.
    if (!request.save && !options.contains(ofHideReadOnly)) {
        auto *check = new QCheckBox(QStringLiteral("Только для чтения"), dialog.get());
        check->setObjectName(QString::fromLatin1(kReadOnlyCheckName));
        check->setChecked(options.contains(ofReadOnly));
        // Qt's dialog arranges its widgets in a grid; the box gets a new last row over the full
        // width.
        if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout()))
            grid->addWidget(check, grid->rowCount(), 0, 1, grid->columnCount());
    }
    // Stands at the end because the fixed size comes from the size hint, which has to count the
    // read-only box.
    const bool sizing = options.contains(ofEnableSizing);
    dialog->setSizeGripEnabled(sizing);
    if (!sizing)
        dialog->setFixedSize(dialog->sizeHint());
    return dialog;
}

FileDialogAnswer WidgetMessagePresenter::fileAnswerOf(
    const QFileDialog &dialog, const FileDialogRequest &request)
{
    FileDialogAnswer answer;
    answer.names = dialog.selectedFiles();
    // The filter texts are built again in the same way and the chosen one is looked up; of two
    // equal texts the first is reported.
    const qsizetype chosen = nameFilters(request.filters).indexOf(dialog.selectedNameFilter());
    // Back to counting from 1: the second filter is found at 1 and reported as 2. With no filters
    // nothing is found and the answer is 1.
    answer.filterIndex = chosen >= 0 ? int(chosen) + 1 : 1;
    const auto *check = dialog.findChild<QCheckBox *>(QString::fromLatin1(kReadOnlyCheckName));
    answer.readOnly = check ? check->isChecked() : request.options.contains(ofReadOnly);
    return answer;
}

std::unique_ptr<QColorDialog> WidgetMessagePresenter::createColorDialog(
    const ColorDialogRequest &request, QWidget *parent)
{
    // Custom colours are kept as "ColorA=RRGGBB" ... "ColorP=RRGGBB" in the colour's own
    // byte order; Qt keeps one set for the whole program.
    for (const QString &entry : request.customColors) {
        // In "ColorC=0000FF" the sign stands at 6 and the letter at 5 gives slot 2. Entries of
        // another shape are skipped.
        const qsizetype equals = entry.indexOf(u'=');
        if (equals != 6 || !entry.startsWith(QStringLiteral("Color")))
            continue;
        const int slot = entry.at(5).toUpper().unicode() - u'A';
        bool ok = false;
        const uint value = entry.mid(equals + 1).toUInt(&ok, 16);
        // A bad number or a letter past Qt's last slot leaves the slots as they are, with colours
        // set earlier in the program. Of a longer number the low 24 bits are used.
        if (ok && slot >= 0 && slot < QColorDialog::customCount())
            QColorDialog::setCustomColor(slot, ColorToQColor(TColor(value & 0xFFFFFF)));
    }
    auto dialog = std::make_unique<QColorDialog>(parent);
    dialog->setObjectName(QStringLiteral("kivColorDialog"));
    dialog->setOption(QColorDialog::DontUseNativeDialog, true);
    dialog->setWindowTitle(QStringLiteral("Цвет"));
    dialog->setCurrentColor(ColorToQColor(request.color));
    return dialog;
}

std::unique_ptr<QFontDialog> WidgetMessagePresenter::createFontDialog(
    const FontDialogRequest &request, QWidget *parent)
{
    // A temporary TFont does the conversion, so the family mapping and the height rule are the
    // ones fonts follow elsewhere in this layer.
    TFont font;
    font.SetName(request.font.name);
    font.SetHeight(request.font.height);
    TFontStyles styles;
    styles.set(fsBold, request.font.bold);
    styles.set(fsItalic, request.font.italic);
    styles.set(fsUnderline, request.font.underline);
    styles.set(fsStrikeOut, request.font.strikeOut);
    font.SetStyle(styles);
    auto dialog = std::make_unique<QFontDialog>(parent);
    dialog->setObjectName(QStringLiteral("kivFontDialog"));
    dialog->setOption(QFontDialog::DontUseNativeDialog, true);
    // These two options narrow the list of families offered; without them Qt applies no such
    // limit.
    dialog->setOption(QFontDialog::MonospacedFonts, request.options.contains(fdFixedPitchOnly));
    dialog->setOption(QFontDialog::ScalableFonts, request.options.contains(fdScalableOnly));
    dialog->setWindowTitle(QStringLiteral("Шрифт"));
    dialog->setCurrentFont(font.toQFont());
    return dialog;
}

FontChoice WidgetMessagePresenter::fontChoiceOf(const QFont &font, const FontChoice &from)
{
    // Starting from the old choice keeps the colour, which a QFont does not hold.
    FontChoice choice = from;
    // A family the stored name stands for keeps the stored name.
    if (font.family() != TFont::mapFamily(from.name))
        choice.name = font.family();
    // QFont gives -1 for the pixel size when the font was set in points, and the point size is
    // then converted at 96 dots per inch: 12 pt gives 12 * 96 / 72 = 16, stored as -16, and 10 pt
    // gives 13.33, stored as -13. A font with neither keeps the old height.
    if (font.pixelSize() > 0)
        choice.height = -font.pixelSize();
    else if (font.pointSizeF() > 0)
        choice.height = -int(std::lround(font.pointSizeF() * 96.0 / 72.0));
    choice.bold = font.bold();
    choice.italic = font.italic();
    choice.underline = font.underline();
    choice.strikeOut = font.strikeOut();
    return choice;
}

std::unique_ptr<FindDialogWindow> WidgetMessagePresenter::createFindDialog(
    const FindDialogRequest &request, QWidget *parent)
{
    return std::make_unique<FindDialogWindow>(request, parent);
}

int WidgetMessagePresenter::messageBox(const QString &text, const QString &caption, int flags)
{
    const auto box = createMessageBox(text, caption, flags, parentWindow());
    execDialog(*box);
    return answerOf(*box);
}

int WidgetMessagePresenter::messageDialog(
    const QString &text, const QString &caption, TMsgDlgType type, TMsgDlgButtons buttons)
{
    const auto box = createMessageDialog(text, caption, type, buttons, parentWindow());
    execDialog(*box);
    return answerOf(*box);
}

std::unique_ptr<QMessageBox> WidgetMessagePresenter::createMessageBox(
    const QString &text, const QString &caption, int flags, QWidget *parent)
{
    auto box = newBox(text, caption, boxIcon(flags), parent);
    const std::size_t kind = std::size_t(flags & 0xF);
    // A kind past the table, such as 7, falls back to the single "ОК" button.
    const std::vector<ButtonSpec> &specs = kBoxButtons.at(kind < kBoxButtons.size() ? kind : 0);
    std::vector<QPushButton *> added;
    for (const ButtonSpec &spec : specs)
        added.push_back(addButton(*box, spec));
    // Bits 8 to 11 hold the default button counted from 0: 0x100 means the second. A number past
    // the buttons of this box means the first.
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
    // Walking the enum gives the buttons a fixed order, whatever order the set was filled in.
    for (int i = 0; i <= int(mbClose); ++i) {
        const auto member = static_cast<TMsgDlgBtn>(i);
        if (!buttons.contains(member))
            continue;
        QPushButton *button = box->addButton(messageButtonCaption(member), QMessageBox::ActionRole);
        button->setProperty(kAnswerProperty, messageButtonResult(member));
        if (!first)
            first = button;
        // "Да" wins over "ОК" when both are present; with neither, the first button becomes the
        // default below.
        if (member == mbYes || (member == mbOK && !buttons.contains(mbYes)))
            preferred = button;
    }
    // An empty set still gets an "ОК", so the box can be answered.
    if (!first)
        first = addButton(*box, kOk);
    box->setDefaultButton(preferred ? preferred : first);
    setEscape(*box);
    return box;
}

int WidgetMessagePresenter::answerOf(const QMessageBox &box)
{
    const QAbstractButton *clicked = box.clickedButton();
    // No button was clicked when the box was not shown at all, and that counts as a cancel. Escape
    // with a button set for it counts as a click on that button, so a lone "ОК" gives IDOK.
    return clicked ? clicked->property(kAnswerProperty).toInt() : IDCANCEL;
}

QWidget *WidgetMessagePresenter::parentWindow()
{
    // An open modal dialog comes first, so that a box raised from it lies above it and not behind.
    // The result is null when no window of the program is active, and the dialog then has no
    // parent.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace kiv
