/*
 * Tests the common dialogs at two levels. The Dialogs fixture mostly runs the dialog components
 * against an AnsweringPresenter, which records requests and replies with queued answers, while
 * TDialogsProbeForm logs the events that come back. The WidgetDialogs tests look at the Qt dialogs
 * that WidgetMessagePresenter builds, and show just a few of them. A ScopedMessagePresenter puts a
 * presenter in place for a scope, so the presenter is declared before it and outlives it. Find and
 * replace dialogs are modeless: a queued answer arrives after Execute has returned, once events
 * are processed.
 */
#include "platform/classes/tstrings.h"
#include "platform/classes/twriter.h"
#include "platform/forms/dialogs/finddialogwindow.h"
#include "platform/forms/dialogs/messagedialogform.h"
#include "platform/forms/dialogs/tdialogs.h"
#include "platform/forms/dialogs/widgetmessagepresenter.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/ui/exceptionboundary.h"
#include "support/answeringpresenter.h"
#include "support/probeform.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;

// A form whose handlers log what the dialogs hand back.
class TDialogsProbeForm : public TForm
{
    KIV_CLASS(TDialogsProbeForm, TForm)
public:
    static void describe(ClassBuilder<TDialogsProbeForm> &c)
    {
        // A stored form refers to its handlers by these names, so they have to match the form's
        // text.
        c.method<&TDialogsProbeForm::FindClick>(QStringLiteral("FindClick"));
        c.method<&TDialogsProbeForm::ReplaceClick>(QStringLiteral("ReplaceClick"));
        c.method<&TDialogsProbeForm::DialogShow>(QStringLiteral("DialogShow"));
        c.method<&TDialogsProbeForm::DialogClose>(QStringLiteral("DialogClose"));
    }
    void FindClick(TObject *sender)
    {
        // Bound to OnFind of find and replace dialogs alike, so the unchecked cast relies on a
        // replace dialog being a TFindDialog too.
        const auto *dialog = static_cast<TFindDialog *>(sender);
        log.append(u"find "_s + dialog->FindText());
        // Comes last because the hook may free the dialog, after which it must not be touched.
        if (onFind)
            onFind(dialog);
    }
    void ReplaceClick(TObject *sender)
    {
        const auto *dialog = static_cast<TReplaceDialog *>(sender);
        // One arg() call with three values fills the markers in a single pass, so a %1 within the
        // searched text is not taken for a marker. A result reads "replace а -> б all", or lacks
        // the last word when frReplaceAll is not set.
        log.append(u"replace %1 -> %2%3"_s.arg(dialog->FindText(), dialog->ReplaceText(),
            dialog->Options().contains(frReplaceAll) ? u" all"_s : QString()));
    }
    void DialogShow(TObject *sender) { log.append(u"show "_s + nameOf(sender)); }
    void DialogClose(TObject *sender) { log.append(u"close "_s + nameOf(sender)); }

    QStringList log;
    // Empty unless a test sets it; lets the test act from inside the find event.
    std::function<void(const TFindDialog *)> onFind;

protected:
    using TForm::TForm;

private:
    static QString nameOf(TObject *sender) { return static_cast<TComponent *>(sender)->Name(); }
};

namespace {

using Operation = AnsweringPresenter::Operation;

class Dialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClasses<TDialogsProbeForm>();
        m_form.reset(TForm::CreateNew<TDialogsProbeForm>(nullptr));
    }
    void TearDown() override
    {
        // The form goes first, so that deletions put off while it is destroyed are carried out
        // within this test.
        m_form.reset();
        flushDeletes();
    }

    // Makes a dialog owned by the form, with its show and close events already logged, so a test
    // adds just the handlers it is about. The pointer is borrowed: the dialog goes with the form
    // unless the test frees it earlier.
    template<class T> T *dialog(const QString &name)
    {
        T *made = T::Create(m_form.get());
        made->SetName(name);
        made->OnShow = MakeMethod<&TDialogsProbeForm::DialogShow>(m_form.get());
        made->OnClose = MakeMethod<&TDialogsProbeForm::DialogClose>(m_form.get());
        return made;
    }

    OwnedPtr<TDialogsProbeForm> m_form;
};

TEST_F(Dialogs, theOpenDialogHandsItsFilterIndexAndOptionsToThePresenter)
{
    // One queued answer, the chosen file name, is what makes Execute return true.
    AnsweringPresenter presenter({u"/tmp/отчёт.txt"_s});
    const ScopedMessagePresenter scope(presenter);
    auto *open = dialog<TOpenDialog>(u"OpenDialog1"_s);
    open->SetFilter(u"Текст|*.txt|Все файлы|*.*"_s);
    open->SetFilterIndex(2);
    open->SetOptions({ofAllowMultiSelect, ofFileMustExist, ofNoChangeDir, ofShareAware});
    open->SetInitialDir(u"/tmp"_s);
    open->SetDefaultExt(u"txt"_s);
    open->SetTitle(u"Выбор отчёта"_s);
    open->SetFileName(u"старый.txt"_s);
    open->HistoryList()->Add(u"/tmp/прошлый.txt"_s);
    ASSERT_TRUE(open->Execute());
    ASSERT_EQ(presenter.requests.size(), 1);
    const AnsweringPresenter::Request &asked = presenter.requests[0];
    EXPECT_EQ(asked.operation, Operation::OpenFile);
    // The filter string is read as pairs of name and mask, so four parts give two filters.
    EXPECT_EQ(
        asked.filter, (QList<FileFilter> {{u"Текст"_s, u"*.txt"_s}, {u"Все файлы"_s, u"*.*"_s}}));
    // Filter indexes count from 1, so 2 is "Все файлы".
    EXPECT_EQ(asked.index, 2);
    // The request carries the options as bits; they are turned back into a set for the comparison.
    // Options without an effect in Qt, such as ofShareAware, must come through as well.
    EXPECT_EQ(TOpenOptions::fromBits(asked.options),
        (TOpenOptions {ofAllowMultiSelect, ofFileMustExist, ofNoChangeDir, ofShareAware}));
    EXPECT_EQ(asked.caption, u"Выбор отчёта"_s);
    EXPECT_EQ(asked.text, u"старый.txt"_s);
    EXPECT_EQ(asked.file.initialDir, u"/tmp"_s);
    EXPECT_EQ(asked.file.defaultExt, u"txt"_s);
    EXPECT_EQ(asked.file.history, QStringList {u"/tmp/прошлый.txt"_s});
    EXPECT_FALSE(asked.file.save);
    // Show and close are logged once each around the modal request.
    EXPECT_EQ(m_form->log, (QStringList {u"show OpenDialog1"_s, u"close OpenDialog1"_s}));
}

TEST_F(Dialogs, aFilterIndexOutsideTheFiltersOffersTheFirst)
{
    const struct
    {
        int index;
        QString filter;
        // The index that the presenter should receive, as opposed to the one set on the dialog.
        int asked;
    } rows[] = {
        {0, u"Текст|*.txt|Все файлы|*.*"_s, 1},
        {3, u"Текст|*.txt|Все файлы|*.*"_s, 1},
        {-4, u"Текст|*.txt|Все файлы|*.*"_s, 1},
        {2, u"Текст|*.txt|Все файлы|*.*"_s, 2},
        // The second pair has no mask and is left out, so index 2 is outside.
        {2, u"Текст|*.txt|Прочее"_s, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.index);
        // Without a queued answer the presenter cancels, so Execute returns false below.
        AnsweringPresenter presenter;
        const ScopedMessagePresenter scope(presenter);
        auto *open = dialog<TOpenDialog>(QString());
        open->SetFilter(row.filter);
        open->SetFilterIndex(row.index);
        EXPECT_FALSE(open->Execute());
        ASSERT_EQ(presenter.requests.size(), 1);
        EXPECT_EQ(presenter.requests[0].index, row.asked);
        // A cancelled dialog keeps what it had.
        EXPECT_EQ(open->FilterIndex(), row.index);
        // The presenter is local to this pass, and the dialog is not kept beyond it either.
        open->Free();
    }
}

TEST_F(Dialogs, filesHoldOneOrSeveralChosenNames)
{
    const struct
    {
        const char *name;
        QStringList chosen;
    } rows[] = {
        {"one", {u"/tmp/а.txt"_s}},
        {"several", {u"/tmp/а.txt"_s, u"/tmp/б.txt"_s, u"/tmp/в г.txt"_s}},
    };
    auto *open = dialog<TOpenDialog>(u"OpenDialog1"_s);
    open->SetOptions({ofAllowMultiSelect, ofNoChangeDir});
    // An entry from before shows that a confirmed choice replaces the list and is not added to it.
    open->Files()->Add(u"/tmp/прежний.txt"_s);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The whole list is a single answer, so its names come back from one Execute.
        AnsweringPresenter presenter({row.chosen});
        const ScopedMessagePresenter scope(presenter);
        ASSERT_TRUE(open->Execute());
        EXPECT_EQ(open->Files()->toStringList(), row.chosen);
        // FileName holds the first of the chosen names.
        EXPECT_EQ(open->FileName(), row.chosen.first());
    }
    // Cancelled: the last choice stays.
    AnsweringPresenter presenter;
    const ScopedMessagePresenter scope(presenter);
    EXPECT_FALSE(open->Execute());
    // Three names are left from the "several" row, the last one confirmed.
    EXPECT_EQ(open->Files()->Count(), 3);
}

TEST_F(Dialogs, withoutNoChangeDirTheCurrentFolderFollowsTheChosenName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The current folder belongs to the whole process, so it is put back at the end for the other
    // tests.
    const QString saved = QDir::currentPath();
    const QString chosen = folder.filePath(u"файл.txt"_s);
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        // Starts both passes from the same folder, whatever the one before did.
        QDir::setCurrent(saved);
        AnsweringPresenter presenter({chosen});
        const ScopedMessagePresenter scope(presenter);
        auto *save = dialog<TSaveDialog>(QString());
        save->SetOptions(keep ? TOpenOptions {ofNoChangeDir} : TOpenOptions {});
        ASSERT_TRUE(save->Execute());
        EXPECT_EQ(presenter.requests[0].operation, Operation::SaveFile);
        // The temporary folder's path may lead through a symbolic link, while the current path
        // comes back resolved; canonicalPath() makes the two comparable.
        EXPECT_EQ(QDir::currentPath(), keep ? saved : QDir(folder.path()).canonicalPath());
        save->Free();
    }
    QDir::setCurrent(saved);
}

TEST_F(Dialogs, colourAndFontDialogsTakeTheChoiceOnlyWhenConfirmed)
{
    // Answers are used in order: the colour confirmed, the colour cancelled, the font confirmed,
    // the font cancelled. A font answer is a list of the name and the size in points.
    AnsweringPresenter presenter({clTeal, AnsweringPresenter::Answer::cancel(),
        QStringList {u"Times New Roman"_s, u"14"_s}, AnsweringPresenter::Answer::cancel()});
    const ScopedMessagePresenter scope(presenter);
    auto *colour = dialog<TColorDialog>(u"ColorDialog1"_s);
    colour->SetColor(clRed);
    EXPECT_TRUE(colour->Execute());
    EXPECT_EQ(colour->Color(), clTeal);
    EXPECT_FALSE(colour->Execute());
    EXPECT_EQ(colour->Color(), clTeal);
    auto *font = dialog<TFontDialog>(u"FontDialog1"_s);
    font->Font()->SetName(u"Arial"_s);
    font->Font()->SetHeight(-11);
    font->Font()->SetColor(clMaroon);
    font->Font()->SetStyle({fsItalic});
    EXPECT_TRUE(font->Execute());
    EXPECT_EQ(font->Font()->Name(), u"Times New Roman"_s);
    EXPECT_EQ(font->Font()->Size(), 14);
    // The answer holds a name and a size, so colour and style have to stay as they were set
    // before.
    EXPECT_EQ(font->Font()->Color(), clMaroon);
    EXPECT_EQ(font->Font()->Style(), TFontStyles {fsItalic});
    EXPECT_FALSE(font->Execute());
    EXPECT_EQ(font->Font()->Name(), u"Times New Roman"_s);
    ASSERT_EQ(presenter.requests.size(), 4);
    // Requests carry the value held before the choice. Index 2 is the first font request, after
    // the two for the colour.
    EXPECT_EQ(presenter.requests[0].color, clRed);
    EXPECT_EQ(presenter.requests[2].value, u"Arial"_s);
}

TEST_F(Dialogs, aFindRequestReachesOnFindAfterExecuteReturned)
{
    AnsweringPresenter presenter({u"договор"_s});
    const ScopedMessagePresenter scope(presenter);
    auto *find = dialog<TFindDialog>(u"FindDialog1"_s);
    find->OnFind = MakeMethod<&TDialogsProbeForm::FindClick>(m_form.get());
    find->SetOptions({frDown, frMatchCase});
    find->SetLeft(30);
    find->SetTop(40);
    // The handle is 0 as long as the dialog is not shown, which the tests use to tell whether it
    // is open.
    EXPECT_EQ(find->Handle(), 0);
    ASSERT_TRUE(find->Execute());
    EXPECT_NE(find->Handle(), 0);
    // Execute has returned, yet the queued answer is not in the log: it waits for the event loop,
    // which processEvents() runs next.
    EXPECT_EQ(m_form->log, QStringList {u"show FindDialog1"_s});
    QCoreApplication::processEvents();
    EXPECT_EQ(m_form->log, (QStringList {u"show FindDialog1"_s, u"find договор"_s}));
    // The event's frFindNext is added to the options set before, and those are kept.
    EXPECT_EQ(find->Options(), (TFindOptions {frDown, frMatchCase, frFindNext}));
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_EQ(presenter.requests[0].operation, Operation::Find);
    // Left and Top travel to the presenter as the position to show the dialog at.
    EXPECT_EQ(presenter.requests[0].position, (DialogPosition {30, 40}));
    // Executing a shown dialog shows no second one.
    EXPECT_TRUE(find->Execute());
    EXPECT_EQ(presenter.requests.size(), 1);
    find->CloseDialog();
    EXPECT_EQ(find->Handle(), 0);
    EXPECT_EQ(presenter.shownFindDialogs(), 0);
    EXPECT_EQ(m_form->log.last(), u"close FindDialog1"_s);
}

TEST_F(Dialogs, replaceRequestsAndTheUsersClosingReachTheReplaceDialog)
{
    // For a replace dialog the answer is a pair: the text to find and its replacement.
    AnsweringPresenter presenter({QStringList {u"старое"_s, u"новое"_s}});
    const ScopedMessagePresenter scope(presenter);
    auto *replace = dialog<TReplaceDialog>(u"ReplaceDialog1"_s);
    replace->OnFind = MakeMethod<&TDialogsProbeForm::FindClick>(m_form.get());
    replace->OnReplace = MakeMethod<&TDialogsProbeForm::ReplaceClick>(m_form.get());
    ASSERT_TRUE(replace->Execute());
    QCoreApplication::processEvents();
    // Unlike the queued answer, events sent this way arrive at once, without another run of the
    // event loop.
    presenter.sendToFindDialog(
        {FindDialogEvent::Replace, u"а"_s, u"б"_s, TFindOptions {frReplaceAll}});
    // A find event from a replace dialog goes to OnFind and not to OnReplace.
    presenter.sendToFindDialog({FindDialogEvent::Find, u"в"_s, {}, TFindOptions {frFindNext}});
    // Requests leave the dialog open; it is the Closed event that takes its handle away.
    EXPECT_NE(replace->Handle(), 0);
    presenter.sendToFindDialog({FindDialogEvent::Closed, {}, {}, {}});
    EXPECT_EQ(replace->Handle(), 0);
    EXPECT_EQ(m_form->log,
        (QStringList {u"show ReplaceDialog1"_s, u"replace старое -> новое"_s,
            u"replace а -> б all"_s, u"find в"_s, u"close ReplaceDialog1"_s}));
    EXPECT_EQ(presenter.requests[0].operation, Operation::Replace);
    // Shown again after the user closed it.
    ASSERT_TRUE(replace->Execute());
    // A second request was made because the dialog had been closed. The one queued answer is used
    // up, but showing a modeless dialog does not need one.
    EXPECT_EQ(presenter.requests.size(), 2);
}

TEST_F(Dialogs, aFindDialogFreedByItsOwnHandlerOrWhileShownLeavesNothingBehind)
{
    AnsweringPresenter presenter({u"первое"_s});
    const ScopedMessagePresenter scope(presenter);
    auto *find = dialog<TFindDialog>(u"FindDialog1"_s);
    find->OnFind = MakeMethod<&TDialogsProbeForm::FindClick>(m_form.get());
    // Frees the dialog from inside its own event, so the code that raised the event must not use
    // the dialog afterwards. The hook receives a const pointer, hence the cast.
    m_form->onFind = [](const TFindDialog *sender) { const_cast<TFindDialog *>(sender)->Free(); };
    ASSERT_TRUE(find->Execute());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_form->FindComponent(u"FindDialog1"_s), nullptr);
    EXPECT_EQ(presenter.shownFindDialogs(), 0);
    // Freed with a request still waiting: the request goes nowhere.
    presenter.addAnswer(u"второе"_s);
    auto *second = dialog<TFindDialog>(u"FindDialog2"_s);
    second->OnFind = MakeMethod<&TDialogsProbeForm::FindClick>(m_form.get());
    ASSERT_TRUE(second->Execute());
    // Freed before events are processed, while the answer "второе" is still on its way.
    second->Free();
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_form->log.contains(u"find второе"_s));
}

// Without a presenter (a batch run) nothing is shown and nothing is confirmed.
TEST_F(Dialogs, withoutAPresenterEveryExecuteAnswersFalse)
{
    // The test depends on the unattended presenter being the one in use when no scope has put
    // another in place.
    ASSERT_NE(dynamic_cast<UnattendedMessagePresenter *>(&messagePresenter()), nullptr);
    // Takes the log calls and drops them. The setting outlives the test, so it is reset at the
    // end.
    setUnattendedMessageLog([](const QString &, const QString &, int, int) {});
    const qsizetype windows = QApplication::topLevelWidgets().size();
    const struct
    {
        TCommonDialog *dialog;
        QStringList log; // a modeless dialog that never showed never closes
    } rows[] = {
        {dialog<TOpenDialog>(u"Open"_s), {u"show Open"_s, u"close Open"_s}},
        {dialog<TSaveDialog>(u"Save"_s), {u"show Save"_s, u"close Save"_s}},
        {dialog<TColorDialog>(u"Color"_s), {u"show Color"_s, u"close Color"_s}},
        {dialog<TFontDialog>(u"Font"_s), {u"show Font"_s, u"close Font"_s}},
        {dialog<TFindDialog>(u"Find"_s), {u"show Find"_s}},
        {dialog<TReplaceDialog>(u"Replace"_s), {u"show Replace"_s}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.dialog->Name().toStdString());
        // The rows share one form and one log, so it is emptied before each dialog runs.
        m_form->log.clear();
        EXPECT_FALSE(row.dialog->Execute());
        EXPECT_EQ(m_form->log, row.log);
        if (auto *find = dynamic_cast<TFindDialog *>(row.dialog)) {
            EXPECT_EQ(find->Handle(), 0);
        }
    }
    // Compares with the number of windows at the start, so a dialog that was built and left behind
    // would show up.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    setUnattendedMessageLog({});
}

TEST_F(Dialogs, createMessageDialogGivesAFormNotShownWhoseButtonsEndShowModal)
{
    const QString savedName = QCoreApplication::applicationName();
    OwnedPtr<TForm> form(
        CreateMessageDialog(u"Сохранить изменения?"_s, mtConfirmation, {mbYes, mbNo, mbCancel}));
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->HandleAllocated());
    EXPECT_EQ(form->Owner(), Application());
    EXPECT_EQ(form->Caption(), u"Подтверждение"_s);
    EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsDialog);
    auto *message = static_cast<TLabel *>(form->FindComponent(u"Message"_s));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->Caption(), u"Сохранить изменения?"_s);
    const struct
    {
        // The component name by which the button is found; the caption is the text that the user
        // sees.
        const char *name;
        QString caption;
        int result;
        bool isDefault;
        bool isCancel;
    } rows[] = {
        {"Yes", u"Да"_s, mrYes, true, false},
        {"No", u"Нет"_s, mrNo, false, false},
        {"Cancel", u"Отмена"_s, mrCancel, false, true},
    };
    // Below any valid position, so the first button passes; after that each Left must be greater
    // than the last, which fixes the order Yes, No, Cancel from left to right.
    int previousLeft = -1;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto *button = dynamic_cast<TButton *>(form->FindComponent(QString::fromLatin1(row.name)));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Caption(), row.caption);
        EXPECT_EQ(button->ModalResult(), row.result);
        EXPECT_EQ(button->Default(), row.isDefault);
        EXPECT_EQ(button->Cancel(), row.isCancel);
        EXPECT_GT(button->Left(), previousLeft);
        // The buttons stand below the text, and the next check keeps them within the form's width.
        EXPECT_GE(button->Top(), message->Top() + message->Height());
        EXPECT_LE(button->Left() + button->Width(), form->ClientWidth());
        previousLeft = button->Left();
        // ShowModal blocks, so the click is queued beforehand and runs inside its event loop. The
        // button's ModalResult then ends the loop and becomes the return value. The same form is
        // shown again for the next row.
        QTimer::singleShot(0, [button] { button->Click(); });
        EXPECT_EQ(form->ShowModal(), row.result);
        EXPECT_FALSE(form->Visible());
    }
    // Buttons that were not asked for are left out.
    EXPECT_EQ(form->FindComponent(u"OK"_s), nullptr);
    // A long text wraps instead of widening the dialog past the screen.
    OwnedPtr<TForm> wide(
        CreateMessageDialog(u"Очень длинное сообщение "_s.repeated(20), mtError, {mbOK}));
    auto *wrapped = static_cast<TLabel *>(wide->FindComponent(u"Message"_s));
    EXPECT_TRUE(wrapped->WordWrap());
    EXPECT_LE(wide->ClientWidth(), 500);
    // The first dialog's label holds a short text, so more than twice its height means that the
    // long text took several lines.
    EXPECT_GT(wrapped->Height(), 2 * message->Height());
    OwnedPtr<TForm> empty(CreateMessageDialog(u"Без кнопок"_s, mtCustom, {}));
    // mtCustom brings no title of its own, so the application's name stands in.
    EXPECT_EQ(empty->Caption(), savedName);
    // An empty set of buttons still gives an OK button, so that the dialog can be answered.
    EXPECT_NE(empty->FindComponent(u"OK"_s), nullptr);
}

// The common dialogs as a stored form has them read, bind their handlers and write back as
// they were.
TEST(DialogNames, aFormWithTheCommonDialogsReadsAndWritesBackByteForByte)
{
    QFile file(kivtest::besideExecutable(KIV_FORMS_TEST_DATA "/dialogs.txt"));
    // Opened without QIODevice::Text, which may turn CR LF into LF; the comparison below needs the
    // line endings as stored.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The reader looks classes up by name, so the form's class is registered before the text is
    // read.
    RegisterClasses<TDialogsProbeForm>();
    OwnedPtr<TDialogsProbeForm> form = readForm<TDialogsProbeForm>(text);
    auto *open = dynamic_cast<TOpenDialog *>(form->FindComponent(u"OpenDialog1"_s));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->Filter(), u"Текст|*.txt|Все файлы|*.*"_s);
    EXPECT_EQ(open->FilterIndex(), 2);
    EXPECT_EQ(open->Options(),
        (TOpenOptions {ofHideReadOnly, ofAllowMultiSelect, ofFileMustExist, ofEnableSizing}));
    auto *save = dynamic_cast<TSaveDialog *>(form->FindComponent(u"SaveDialog1"_s));
    ASSERT_NE(save, nullptr);
    // An option without an effect in the Qt dialog still has to be read and kept, or it would be
    // lost when the form is written back.
    EXPECT_TRUE(save->Options().contains(ofViewDetail));
    auto *colour = dynamic_cast<TColorDialog *>(form->FindComponent(u"ColorDialog1"_s));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->Color(), clNavy);
    EXPECT_EQ(colour->CustomColors()->Count(), 2);
    auto *font = dynamic_cast<TFontDialog *>(form->FindComponent(u"FontDialog1"_s));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Font()->Name(), u"Arial"_s);
    EXPECT_EQ(font->MaxFontSize(), 48);
    auto *replace = dynamic_cast<TReplaceDialog *>(form->FindComponent(u"ReplaceDialog1"_s));
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(replace->ReplaceText(), u"new"_s);

    TStringStream output;
    TWriter writer(&output, sofText);
    writer.WriteRootComponent(form.get());
    const QString written = output.DataString();
    // Line by line first, so that a failure names the line.
    EXPECT_EQ(written.split(u"\r\n"_s), text.split(u"\r\n"_s));
    EXPECT_EQ(written, text);

    // The bound handlers run.
    AnsweringPresenter presenter({u"/tmp/x.txt"_s, QStringList {u"a"_s, u"b"_s}});
    const ScopedMessagePresenter scope(presenter);
    // The stored open dialog lacks ofNoChangeDir, so confirming "/tmp/x.txt" moves the current
    // folder to /tmp. It is put back right after Execute.
    const QString folder = QDir::currentPath();
    EXPECT_TRUE(open->Execute());
    QDir::setCurrent(folder);
    EXPECT_TRUE(replace->Execute());
    // Delivers the replace request, which Execute left waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->log,
        (QStringList {u"show OpenDialog1"_s, u"close OpenDialog1"_s, u"replace a -> b"_s}));
    // Closed while the presenter that shows it is still in place.
    replace->CloseDialog();
}

// The widget presenter's dialogs, built and never shown.

TEST(WidgetDialogs, aMessageDialogAtAPositionIsPlacedThere)
{
    const auto placed = WidgetMessagePresenter::createMessageDialog(
        u"Текст"_s, u"Заголовок"_s, mtWarning, {mbOK});
    WidgetMessagePresenter::placeDialog(*placed, {120, 45});
    EXPECT_EQ(placed->pos(), QPoint(120, 45));
    // Qt sets WA_Moved when a position is given to the widget; a QDialog without it is positioned
    // by Qt when shown. The flag therefore tells a placed dialog from a centred one without
    // showing either.
    EXPECT_TRUE(placed->testAttribute(Qt::WA_Moved));
    const auto centred = WidgetMessagePresenter::createMessageDialog(
        u"Текст"_s, u"Заголовок"_s, mtWarning, {mbOK});
    // An empty position leaves the placing to Qt.
    WidgetMessagePresenter::placeDialog(*centred, {});
    EXPECT_FALSE(centred->testAttribute(Qt::WA_Moved));
}

TEST(WidgetDialogs, theInputDialogShowsCaptionPromptAndValue)
{
    const auto dialog
        = WidgetMessagePresenter::createInputDialog(u"Поиск"_s, u"Фамилия:"_s, u"Петров"_s);
    EXPECT_EQ(dialog->windowTitle(), u"Поиск"_s);
    EXPECT_EQ(dialog->labelText(), u"Фамилия:"_s);
    EXPECT_EQ(dialog->textValue(), u"Петров"_s);
    EXPECT_EQ(dialog->okButtonText(), u"ОК"_s);
    EXPECT_EQ(dialog->cancelButtonText(), u"Отмена"_s);
}

// Answered as a person would: typing into the masked box, then OK or Отмена.
TEST(WidgetDialogs, thePasswordQueryMasksTheTextAndKeepsThePasswordWhenCancelled)
{
    struct Case
    {
        const char *name;
        // Whether the user confirms; the two fields below are the expected return value and the
        // expected content of the password variable.
        bool accept;
        bool answered;
        QString password;
    };
    const Case cases[] {
        {"confirmed", true, true, u"s3cret"_s},
        {"cancelled", false, false, u"before"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString password = u"before"_s;
        QString seen;
        // PasswordQuery blocks, so the user's part is queued first and runs inside the dialog's
        // event loop. Capturing locals by reference works because they are still in scope while
        // the query runs.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto *edit = dialog->findChild<QLineEdit *>();
            if (!edit)
                return;
            QTest::keyClicks(edit, u"s3cret"_s);
            // Masked means one sign for each of the six typed characters, with the start of the
            // typed text not readable.
            const bool masked
                = edit->displayText().size() == 6 && !edit->displayText().contains(u"s3"_s);
            // Gathered before the key press, which closes the dialog. The result reads
            // "Вход|Пароль:|s3cret|masked".
            seen = dialog->windowTitle() + u'|' + dialog->labelText() + u'|' + edit->text()
                + (masked ? u"|masked"_s : u"|shown"_s);
            QTest::keyClick(edit, c.accept ? Qt::Key_Return : Qt::Key_Escape);
        });
        EXPECT_EQ(PasswordQuery(u"Вход"_s, u"Пароль:"_s, password), c.answered);
        // When cancelled, the variable still holds "before", although another text had been typed.
        EXPECT_EQ(password, c.password);
        EXPECT_EQ(seen, u"Вход|Пароль:|s3cret|masked"_s);
    }
}

TEST(WidgetDialogs, theSevenAppliedOptionsBecomeFileDialogSettings)
{
    // Each row holds the request's direction and options, followed by the settings expected on the
    // QFileDialog.
    const struct
    {
        const char *name;
        bool save;
        TOpenOptions options;
        QFileDialog::FileMode mode;
        bool confirmOverwrite;
        bool hidden;
        bool sizeGrip;
        int readOnlyCheck; // -1 none, 0 unchecked, 1 checked
    } rows[] = {
        {"plain open", false, {}, QFileDialog::AnyFile, false, false, false, 0},
        {"the usual open", false, {ofHideReadOnly, ofEnableSizing}, QFileDialog::AnyFile, false,
            false, true, -1},
        {"must exist", false, {ofFileMustExist, ofHideReadOnly}, QFileDialog::ExistingFile, false,
            false, false, -1},
        {"several", false, {ofAllowMultiSelect, ofHideReadOnly}, QFileDialog::ExistingFiles, false,
            false, false, -1},
        {"several that must exist", false, {ofAllowMultiSelect, ofFileMustExist, ofHideReadOnly},
            QFileDialog::ExistingFiles, false, false, false, -1},
        {"read-only checked", false, {ofReadOnly}, QFileDialog::AnyFile, false, false, false, 1},
        {"hidden files", false, {ofForceShowHidden, ofHideReadOnly}, QFileDialog::AnyFile, false,
            true, false, -1},
        {"save asking before overwriting", true, {ofOverwritePrompt, ofEnableSizing},
            QFileDialog::AnyFile, true, false, true, -1},
        {"save without asking", true, {}, QFileDialog::AnyFile, false, false, false, -1},
        // Options Qt has nothing for change nothing.
        {"ignored options", false, {ofHideReadOnly, ofShareAware, ofNoNetworkButton, ofNoValidate},
            QFileDialog::AnyFile, false, false, false, -1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        FileDialogRequest request;
        request.save = row.save;
        request.options = row.options;
        const auto dialog = WidgetMessagePresenter::createFileDialog(request);
        // The read-only check box is an extra child widget, which needs Qt's own dialog rather
        // than the platform's.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(
            dialog->acceptMode(), row.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Choosing several files gives ExistingFiles with or without ofFileMustExist, since Qt has
        // no mode for several files that need not exist.
        EXPECT_EQ(dialog->fileMode(), row.mode);
        // Qt's option is worded the other way round, hence the negation.
        EXPECT_EQ(!dialog->testOption(QFileDialog::DontConfirmOverwrite), row.confirmOverwrite);
        EXPECT_EQ(dialog->filter().testFlag(QDir::Hidden), row.hidden);
        EXPECT_EQ(dialog->isSizeGripEnabled(), row.sizeGrip);
        // Without ofEnableSizing the dialog has a fixed size, so its minimum and maximum are
        // equal.
        EXPECT_EQ(dialog->minimumSize() == dialog->maximumSize(), !row.sizeGrip);
        // An open dialog has the box unless ofHideReadOnly is set; the save rows expect none even
        // without that option. A missing box counts as -1.
        const auto *check = dialog->findChild<QCheckBox *>(u"kivReadOnly"_s);
        EXPECT_EQ(check ? int(check->isChecked()) : -1, row.readOnlyCheck);
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST(WidgetDialogs, theFileDialogListsTheFiltersAndAnswersTheChosenOne)
{
    FileDialogRequest request;
    // Three filters: a plain one, one whose name already shows its mask, and one with two masks.
    request.filters = parseFileFilter(u"Текст|*.txt|Файлы Excel (*.xls)|*.xls|Все файлы|*.*;*"_s);
    request.filterIndex = 2;
    request.title = u"Выбор"_s;
    // Given with a dot, but expected back from the dialog without it.
    request.defaultExt = u".csv"_s;
    request.options = TOpenOptions {ofHideReadOnly};
    // Three files in two folders: the dialog's history lists folders, and /tmp appears once.
    request.history = {u"/tmp/а.txt"_s, u"/var/б.txt"_s, u"/tmp/в.txt"_s};
    const auto dialog = WidgetMessagePresenter::createFileDialog(request);
    // Qt adds the folder it opens in after them.
    EXPECT_EQ(dialog->history().mid(0, 2), (QStringList {u"/tmp"_s, u"/var"_s}));
    // The mask is added in brackets unless the name already has it, as with the Excel filter.
    // Masks are separated by semicolons in the request and by spaces in Qt, so "*.*;*" becomes
    // "(*.* *)".
    EXPECT_EQ(dialog->nameFilters(),
        (QStringList {u"Текст (*.txt)"_s, u"Файлы Excel (*.xls)"_s, u"Все файлы (*.* *)"_s}));
    EXPECT_EQ(dialog->selectedNameFilter(), u"Файлы Excel (*.xls)"_s);
    EXPECT_EQ(dialog->windowTitle(), u"Выбор"_s);
    EXPECT_EQ(dialog->defaultSuffix(), u"csv"_s);
    dialog->selectNameFilter(u"Все файлы (*.* *)"_s);
    // The selected text is turned back into an index that counts from 1, so the last of three
    // filters gives 3.
    EXPECT_EQ(WidgetMessagePresenter::fileAnswerOf(*dialog, request).filterIndex, 3);
    // Index 7 is past the three filters, so the first is selected; the cleared title lets the save
    // dialog's default caption show.
    request.filterIndex = 7;
    request.title.clear();
    request.save = true;
    const auto outside = WidgetMessagePresenter::createFileDialog(request);
    EXPECT_EQ(outside->selectedNameFilter(), u"Текст (*.txt)"_s);
    EXPECT_EQ(outside->windowTitle(), u"Сохранить как"_s);
}

TEST(WidgetDialogs, colourAndFontDialogsStartFromTheRequest)
{
    const auto colour = WidgetMessagePresenter::createColorDialog({clNavy, {}, {}});
    // Navy is blue alone, so red and blue swapped on the way would show up as (128, 0, 0).
    EXPECT_EQ(colour->currentColor(), QColor(0, 0, 128));
    EXPECT_TRUE(colour->testOption(QColorDialog::DontUseNativeDialog));
    FontDialogRequest request;
    request.font.name = u"Courier New"_s;
    request.font.height = -16;
    request.font.bold = true;
    request.options = TFontDialogOptions {fdFixedPitchOnly};
    const auto font = WidgetMessagePresenter::createFontDialog(request);
    // The stored family name may be mapped to another one, so the expected value goes through the
    // same mapping.
    EXPECT_EQ(font->currentFont().family(), TFont::mapFamily(u"Courier New"_s));
    EXPECT_TRUE(font->currentFont().bold());
    EXPECT_TRUE(font->testOption(QFontDialog::MonospacedFonts));
    // The stored name survives a confirmation that kept its family; the dialog answers in
    // points.
    QFont kept(TFont::mapFamily(u"Courier New"_s));
    // At 96 dots per inch, 12 points are 12 * 96 / 72 = 16 pixels, which matches the request's
    // height of -16.
    kept.setPointSize(12);
    kept.setBold(true);
    EXPECT_EQ(WidgetMessagePresenter::fontChoiceOf(kept, request.font), request.font);
    QFont other(u"DejaVu Serif"_s);
    // A size in pixels becomes a negative height: 20 gives -20.
    other.setPixelSize(20);
    other.setItalic(true);
    const FontChoice chosen = WidgetMessagePresenter::fontChoiceOf(other, request.font);
    EXPECT_EQ(chosen.name, u"DejaVu Serif"_s);
    EXPECT_EQ(chosen.height, -20);
    EXPECT_TRUE(chosen.italic);
    // The request was bold, the chosen font is not: the style comes from the choice.
    EXPECT_FALSE(chosen.bold);
}

TEST(WidgetDialogs, theFindWindowHandsBackWhatWasTypedAndChecked)
{
    FindDialogRequest request;
    request.findText = u"счёт"_s;
    request.options = TFindOptions {frDown, frHideWholeWord, frDisableUpDown};
    const auto window = WidgetMessagePresenter::createFindDialog(request);
    QList<FindDialogEvent> events;
    // The window reports through its sink. Here the events go to a list, which the replace window
    // below shares, so its event is the second entry.
    window->setSink([&](const FindDialogEvent &event) { events.append(event); });
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u"Найти"_s);
    // The window is not shown, so isVisible() would be false for any child; isHidden() tells that
    // this one was hidden on purpose.
    EXPECT_TRUE(window->findChild<QCheckBox *>(u"kivWholeWord"_s)->isHidden());
    // The direction buttons are disabled through their common parent.
    EXPECT_FALSE(window->findChild<QWidget *>(u"kivDown"_s)->parentWidget()->isEnabled());
    EXPECT_EQ(window->findChild<QPushButton *>(u"kivReplace"_s), nullptr);
    window->findChild<QCheckBox *>(u"kivMatchCase"_s)->setChecked(true);
    window->findChild<QLineEdit *>(u"kivFindText"_s)->setText(u"акт"_s);
    window->findChild<QPushButton *>(u"kivFindNext"_s)->click();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].kind, FindDialogEvent::Find);
    EXPECT_EQ(events[0].findText, u"акт"_s);
    // The options of the request come back together with the checked box and frFindNext.
    EXPECT_EQ(events[0].options,
        (TFindOptions {frDown, frHideWholeWord, frDisableUpDown, frMatchCase, frFindNext}));
    // Nothing to find: nothing to press.
    window->findChild<QLineEdit *>(u"kivFindText"_s)->clear();
    EXPECT_FALSE(window->findChild<QPushButton *>(u"kivFindNext"_s)->isEnabled());

    request.replace = true;
    request.replaceText = u"счёт-фактура"_s;
    const auto replace = WidgetMessagePresenter::createFindDialog(request);
    replace->setSink([&](const FindDialogEvent &event) { events.append(event); });
    EXPECT_EQ(replace->windowTitle(), u"Заменить"_s);
    replace->findChild<QPushButton *>(u"kivReplaceAll"_s)->click();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[1].kind, FindDialogEvent::Replace);
    EXPECT_EQ(events[1].replaceText, u"счёт-фактура"_s);
    // The button pressed decides the flag: "replace all" sets frReplaceAll and leaves frReplace
    // out.
    EXPECT_TRUE(events[1].options.contains(frReplaceAll));
    EXPECT_FALSE(events[1].options.contains(frReplace));
}

// The real modeless window, shown offscreen: typed, pressed, then closed by the user.
TEST_F(Dialogs, theShownFindWindowDrivesTheFindDialog)
{
    WidgetMessagePresenter widgets;
    const ScopedMessagePresenter scope(widgets);
    auto *find = dialog<TFindDialog>(u"FindDialog1"_s);
    find->OnFind = MakeMethod<&TDialogsProbeForm::FindClick>(m_form.get());
    find->SetFindText(u"pri"_s);
    find->SetLeft(50);
    find->SetTop(60);
    ASSERT_TRUE(find->Execute());
    // A modeless window is not the active modal widget, so none may be found here.
    auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    EXPECT_EQ(window, nullptr);
    QDialog *shown = nullptr;
    // The window belongs to the presenter, so the test looks for it by object name among the
    // top-level widgets.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == u"kivFindDialog"_s && top->isVisible())
            shown = static_cast<QDialog *>(top);
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(find->Left(), 50);
    EXPECT_EQ(find->Top(), 60);
    auto *text = shown->findChild<QLineEdit *>(u"kivFindText"_s);
    EXPECT_EQ(text->text(), u"pri"_s);
    // The keys go in after the existing text, so "pri" and "kaz" make "prikaz".
    QTest::keyClicks(text, "kaz");
    QTest::mouseClick(shown->findChild<QPushButton *>(u"kivFindNext"_s), Qt::LeftButton);
    // The click is handled at once, so the log is complete without processing events first.
    EXPECT_EQ(m_form->log, (QStringList {u"show FindDialog1"_s, u"find prikaz"_s}));
    EXPECT_NE(find->Handle(), 0);
    // Cancel reaches the component as a close: the handle goes back to 0 and OnClose runs.
    QTest::mouseClick(shown->findChild<QPushButton *>(u"kivCancel"_s), Qt::LeftButton);
    EXPECT_EQ(find->Handle(), 0);
    EXPECT_EQ(m_form->log.last(), u"close FindDialog1"_s);
    find->Free();
    // Carries out put-off deletions first, as a window that is still waiting to be deleted would
    // be found below.
    flushDeletes();
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_NE(top->objectName(), u"kivFindDialog"_s);
}

// The boxes elsewhere are built and clicked without being shown; this one is shown for real.
TEST(WidgetDialogs, aShownBoxAnswersYesWhenItsYesIsPressed)
{
    WidgetMessagePresenter widgets;
    const ScopedMessagePresenter scope(widgets);
    QString pressed;
    QTimer poll;
    poll.setInterval(10);
    // Asks again every 10 ms, because the box may not be visible yet when the event loop first
    // runs.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == u"Да"_s) {
                // The title is read before the click, which closes the box.
                pressed = box->windowTitle();
                // Stopped before the click, so that the timer cannot fire again while the box is
                // closing.
                poll.stop();
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
    });
    poll.start();
    // Should the box never be found, it is closed instead of hanging the run (the test fails).
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        ADD_FAILURE() << "the box was not found";
        // Closing the box lets the blocked call below return.
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(10000);
    // MessageBox blocks in an event loop of its own, and both timers fire inside it, so they have
    // to be started before this call.
    EXPECT_EQ(MessageBox(u"Продолжить?"_s, u"Вопрос"_s, MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(pressed, u"Вопрос"_s);
}

} // namespace
} // namespace kiv
