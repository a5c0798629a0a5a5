/*
 * Builds message boxes through the widget presenter and inspects them without running one modally:
 * buttons, icon, texts, default and escape button are read from the box, or a button is clicked by
 * code and the answer is asked of the same box. Flag-style boxes and dialog-style boxes come from
 * two creators but share the answer lookup. Captions are compared as Russian literals, and a
 * button to click is looked up by its text. The last test asks for the window that is to own a box
 * instead of building one.
 */
#include "platform/core/varianttesting.h"
#include "platform/forms/dialogs/widgetmessagepresenter.h"
#include "platform/ui/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Keeps the order that QMessageBox::buttons() reports. The tests compare the whole list, so a
// changed order fails just as a missing button does.
QStringList buttonTexts(const QMessageBox &box)
{
    QStringList texts;
    for (const QAbstractButton *button : box.buttons())
        texts.append(button->text());
    return texts;
}

// Gives null when no button has exactly this text. The callers click the result at once, so pass a
// text that the box is known to have.
QAbstractButton *buttonNamed(const QMessageBox &box, const QString &text)
{
    for (QAbstractButton *button : box.buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

struct BoxRow
{
    const char *name;
    // Button kind, icon and number of the default button packed into one int.
    int flags;
    QStringList buttons;
    QMessageBox::Icon icon;
    // Text of the button that Enter presses.
    QString defaultButton;
    QString escapeButton; // empty: Escape does nothing
};

TEST(WidgetMessageBox, flagsChooseButtonsIconAndDefault)
{
    // As in the Windows flags, the low four bits pick the buttons, the next four the icon and the
    // next the default. So 35 is 32 + 3, a question with Yes, No and Cancel, and 36 is 32 + 4, the
    // same without Cancel. Escape answers only where there is a Cancel or a lone OK. A third
    // default among two buttons falls back to the first, and 0xE, which names no button kind,
    // gives a plain OK.
    const QList<BoxRow> rows {
        {"ok", MB_OK, {u"ОК"_s}, QMessageBox::NoIcon, u"ОК"_s, u"ОК"_s},
        {"okCancel", MB_OKCANCEL, {u"ОК"_s, u"Отмена"_s}, QMessageBox::NoIcon, u"ОК"_s,
            u"Отмена"_s},
        {"abortRetryIgnore", MB_ABORTRETRYIGNORE | MB_ICONERROR,
            {u"Прервать"_s, u"Повтор"_s, u"Пропустить"_s}, QMessageBox::Critical, u"Прервать"_s,
            {}},
        {"askYesNoCancel35", 35, {u"Да"_s, u"Нет"_s, u"Отмена"_s}, QMessageBox::Question, u"Да"_s,
            u"Отмена"_s},
        {"askYesNo36", 36, {u"Да"_s, u"Нет"_s}, QMessageBox::Question, u"Да"_s, {}},
        {"attention48", 48, {u"ОК"_s}, QMessageBox::Warning, u"ОК"_s, u"ОК"_s},
        {"secondDefault", MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2, {u"Да"_s, u"Нет"_s},
            QMessageBox::Information, u"Нет"_s, {}},
        {"thirdDefault", MB_YESNOCANCEL | MB_DEFBUTTON3, {u"Да"_s, u"Нет"_s, u"Отмена"_s},
            QMessageBox::NoIcon, u"Отмена"_s, u"Отмена"_s},
        {"defaultPastTheButtons", MB_RETRYCANCEL | MB_DEFBUTTON3, {u"Повтор"_s, u"Отмена"_s},
            QMessageBox::NoIcon, u"Повтор"_s, u"Отмена"_s},
        {"unknownKindIsOk", 0xE, {u"ОК"_s}, QMessageBox::NoIcon, u"ОК"_s, u"ОК"_s},
    };
    for (const BoxRow &row : rows) {
        SCOPED_TRACE(row.name);
        const auto box
            = WidgetMessagePresenter::createMessageBox(u"Текст"_s, u"Заголовок"_s, row.flags);
        EXPECT_EQ(buttonTexts(*box), row.buttons);
        EXPECT_EQ(box->icon(), row.icon);
        // Has to be an ASSERT, because the next line dereferences the button.
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), row.defaultButton);
        // No escape button becomes an empty text, which is how the rows mark it.
        const QAbstractButton *escape = box->escapeButton();
        EXPECT_EQ(escape ? escape->text() : QString(), row.escapeButton);
        EXPECT_EQ(box->text(), u"Текст"_s);
        EXPECT_EQ(box->windowTitle(), u"Заголовок"_s);
        // Creating a box must not show it; showing is left to the caller.
        EXPECT_FALSE(box->isVisible());
    }
}

// A text of many lines (a script's call trace a thousand calls deep) made a box taller than the
// screen, its buttons out of reach: the box shows the text's head and end, the whole under its
// details.
TEST(WidgetMessageBox, aLongTextShowsItsHeadAndEndAndKeepsTheWholeInTheDetails)
{
    // Numbered lines let the test recognise the first and the last after a cut. They are joined
    // without a closing newline, which would add an empty last line to the split.
    const auto linesOf = [](int count) {
        QStringList lines;
        for (int i = 1; i <= count; ++i)
            lines.append(u"строка %1"_s.arg(i));
        return lines.join(u'\n');
    };
    // 30 and 31 are the two sides of the limit: 30 lines are still shown whole, 31 are already
    // cut.
    const struct
    {
        int lines;
        bool cut;
    } rows[] = {{1, false}, {30, false}, {31, true}, {1000, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.lines);
        const QString text = linesOf(row.lines);
        // Both creators get the same text, since the cut must work alike for flags and for button
        // sets.
        const auto box = WidgetMessagePresenter::createMessageBox(text, {}, 48);
        const auto dialog
            = WidgetMessagePresenter::createMessageDialog(text, {}, mtError, {mbOK, mbCancel});
        for (const QMessageBox *shown : {box.get(), dialog.get()}) {
            if (!row.cut) {
                EXPECT_EQ(shown->text(), text);
                EXPECT_EQ(shown->detailedText(), QString());
                continue;
            }
            const QStringList lines = shown->text().split(u'\n');
            // The line with the ellipsis counts too, so a cut text is never taller than the
            // longest uncut one.
            EXPECT_LE(lines.size(), 30);
            EXPECT_EQ(lines.front(), u"строка 1"_s);
            EXPECT_EQ(lines.back(), u"строка %1"_s.arg(row.lines));
            EXPECT_TRUE(lines.contains(u"…"_s));
            EXPECT_EQ(shown->detailedText(), text);
        }
        // The details do not change which button Escape and Enter press.
        ASSERT_NE(box->escapeButton(), nullptr);
        EXPECT_EQ(box->escapeButton()->text(), u"ОК"_s);
        EXPECT_EQ(box->defaultButton()->text(), u"ОК"_s);
        ASSERT_NE(dialog->escapeButton(), nullptr);
        EXPECT_EQ(dialog->escapeButton()->text(), u"Отмена"_s);
    }
}

TEST(WidgetMessageBox, eachButtonAnswersItsWindowsNumber)
{
    // Flags of the box, then the text of each button with the number it must answer.
    const QList<std::pair<int, QList<std::pair<QString, int>>>> rows {
        {MB_YESNOCANCEL, {{u"Да"_s, IDYES}, {u"Нет"_s, IDNO}, {u"Отмена"_s, IDCANCEL}}},
        {MB_OKCANCEL, {{u"ОК"_s, IDOK}, {u"Отмена"_s, IDCANCEL}}},
        {MB_ABORTRETRYIGNORE,
            {{u"Прервать"_s, IDABORT}, {u"Повтор"_s, IDRETRY}, {u"Пропустить"_s, IDIGNORE}}},
    };
    for (const auto &[flags, answers] : rows) {
        for (const auto &[text, answer] : answers) {
            SCOPED_TRACE(text.toStdString());
            // Each click gets a box of its own, so an answer cannot be left over from the click
            // before.
            const auto box = WidgetMessagePresenter::createMessageBox({}, {}, flags);
            buttonNamed(*box, text)->click();
            EXPECT_EQ(WidgetMessagePresenter::answerOf(*box), answer);
        }
    }
    // A box closed without a click counts as cancelled, even this one, which has no Cancel button.
    const auto unanswered = WidgetMessagePresenter::createMessageBox({}, {}, MB_YESNO);
    EXPECT_EQ(WidgetMessagePresenter::answerOf(*unanswered), IDCANCEL);
}

TEST(WidgetMessageDialog, buttonsInTheirOrderWithTheirModalResults)
{
    // Cancel is passed first but Yes comes out first: the order of the buttons does not follow the
    // order of the call.
    const auto box = WidgetMessagePresenter::createMessageDialog(u"Сохранить?"_s,
        messageDialogCaption(mtConfirmation), mtConfirmation,
        {mbCancel, mbNo, mbYes, mbYesToAll, mbNoToAll, mbAll, mbClose});
    EXPECT_EQ(buttonTexts(*box),
        (QStringList {u"Да"_s, u"Нет"_s, u"Отмена"_s, u"Все"_s, u"Нет для всех"_s, u"Да для всех"_s,
            u"Закрыть"_s}));
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->windowTitle(), u"Подтверждение"_s);
    EXPECT_EQ(box->defaultButton()->text(), u"Да"_s);
    const QList<std::pair<QString, int>> answers {{u"Да"_s, mrYes}, {u"Нет"_s, mrNo},
        {u"Отмена"_s, mrCancel}, {u"Все"_s, mrAll}, {u"Нет для всех"_s, mrNoToAll},
        {u"Да для всех"_s, mrYesToAll}, {u"Закрыть"_s, mrClose}};
    for (const auto &[text, answer] : answers) {
        SCOPED_TRACE(text.toStdString());
        // The box above was only looked at; clicks go to a fresh one per button.
        const auto fresh = WidgetMessagePresenter::createMessageDialog(
            {}, {}, mtConfirmation, {mbCancel, mbNo, mbYes, mbYesToAll, mbNoToAll, mbAll, mbClose});
        buttonNamed(*fresh, text)->click();
        EXPECT_EQ(WidgetMessagePresenter::answerOf(*fresh), answer);
    }
}

TEST(WidgetMessageDialog, kindGivesIconAndCaptionAndOkIsTheDefaultWithoutYes)
{
    // The custom kind has no icon and no caption of its own, so its box is titled with the
    // application's name.
    const QList<std::tuple<TMsgDlgType, QMessageBox::Icon, QString>> rows {
        {mtWarning, QMessageBox::Warning, u"Предупреждение"_s},
        {mtError, QMessageBox::Critical, u"Ошибка"_s},
        {mtInformation, QMessageBox::Information, u"Информация"_s},
        {mtConfirmation, QMessageBox::Question, u"Подтверждение"_s},
        {mtCustom, QMessageBox::NoIcon, QCoreApplication::applicationName()},
    };
    for (const auto &[type, icon, caption] : rows) {
        SCOPED_TRACE(caption.toStdString());
        // Cancel is listed before OK, so a default that simply took the first button passed would
        // fail here.
        const auto box = WidgetMessagePresenter::createMessageDialog(
            {}, messageDialogCaption(type), type, {mbCancel, mbOK});
        EXPECT_EQ(box->icon(), icon);
        EXPECT_EQ(box->windowTitle(), caption);
        EXPECT_EQ(box->defaultButton()->text(), u"ОК"_s);
    }
    // An empty button set still yields an OK, otherwise the box would have nothing to press.
    const auto empty = WidgetMessagePresenter::createMessageDialog({}, {}, mtWarning, {});
    EXPECT_EQ(buttonTexts(*empty), QStringList {u"ОК"_s});
}

TEST(WidgetMessageBox, isCentredOverTheActiveWindow)
{
    QMainWindow main;
    main.setObjectName(u"mainWindow"_s);
    main.show();
    main.activateWindow();
    // activateWindow is only a request to the window system. This sets Qt's own record of the
    // active window, so the result does not hang on the desktop.
    QApplication::setActiveWindow(&main);
    EXPECT_EQ(WidgetMessagePresenter::parentWindow(), &main);
}

} // namespace
} // namespace kiv
