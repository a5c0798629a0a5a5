// The data-aware grid driven by keys: record and vector moves, the Shift-extended selection,
// select all / invert / deselect, deletion with its question, the lookup search and F9.
#include "controls/controlsstartup.h"
#include "controls/grids/kivdbgrid.h"
#include "dbgrid_testing.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivlog.h"
#include "foundation/kivmsg.h"
#include "platform/classes/classbuilder.h"
#include "platform/core/exceptions.h"
#include "platform/core/tickcount.h"
#include "platform/db/dbmessages.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tfields.h"
#include "platform/db/tstringfield.h"
#include "platform/forms/controls/tcustomedit.h"
#include "platform/forms/kernel/tclipboard.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/exceptionboundary.h"
#include "platform/ui/keyboard.h"
#include "support/answeringpresenter.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace kiv::dbgrid_keys_test {
using namespace Qt::StringLiterals;
using dbgrid_testing::TCanceledMemDataSet;

constexpr Word kF2 = VK_F1 + 1;
constexpr Word kF9 = VK_F1 + 8;

// A data set keyed by ID that counts its refreshes and key hooks.
class TKeyedMemDataSet : public TCanceledMemDataSet, public IPrimaryKeyControl
{
    KIV_CLASS(TKeyedMemDataSet, TCanceledMemDataSet)

public:
    static void describe(ClassBuilder<TKeyedMemDataSet> &c) { c.implements<IPrimaryKeyControl>(); }
    TDataSet *GetDataSet() override { return this; }
    void Apply() override { }
    void Requery() override { }
    void RememberKey() override { }
    void ClearCaches() override { }
    QString GetKeyFieldNames() override { return u"ID"_s; }
    Variant GetKeyValue() override { return FieldByName(u"ID"_s)->Value(); }
    void RefreshPosition() override
    {
        ++refreshed;
        // A refresh loses the position, as a re-read would.
        First();
    }
    void RelinkMaster() override { }
    void KeyControlHook() override { ++hooked; }

    int refreshed = 0;
    int hooked = 0;
    int posted = 0;

protected:
    using TCanceledMemDataSet::TCanceledMemDataSet;
    void DoBeforePost() override
    {
        ++posted;
        TCanceledMemDataSet::DoBeforePost();
    }
};

// ID, NAME, QTY, NOTE over `count` records named "Запись n".
class DBGridKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterControlsClasses();
        RegisterDbClasses();
        InitRootEnv();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 800, 400);
        dataSet = TKeyedMemDataSet::Create(form.get());
        dataSet->FieldDefs()->Add(u"ID"_s, ftInteger, 0);
        dataSet->FieldDefs()->Add(u"NAME"_s, ftString, 20);
        dataSet->FieldDefs()->Add(u"QTY"_s, ftInteger, 0);
        dataSet->FieldDefs()->Add(u"NOTE"_s, ftString, 20);
        beforeOpen();
        dataSet->Open();
        fill(10);
        source = TDataSource::Create(form.get());
        source->SetDataSet(dataSet);
        grid = dbgrid_testing::TListLikeDBGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetBounds(0, 0, 800, 400);
        grid->SetDefaultRowHeight(20);
        grid->SetScrollBars(ssNone);
        grid->SetParent(form.get());
        form->Show();
        grid->SetDataSource(source);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        DoneRootEnv();
        UnregisterControlsClasses();
    }
    virtual void beforeOpen() { }
    void fill(int count)
    {
        while (!dataSet->IsEmpty()) {
            dataSet->First();
            dataSet->Delete();
        }
        for (int id = 1; id <= count; ++id) {
            dataSet->Append();
            dataSet->FieldByName(u"ID"_s)->SetAsInteger(id);
            dataSet->FieldByName(u"NAME"_s)->SetAsString(u"Запись %1"_s.arg(id));
            dataSet->FieldByName(u"QTY"_s)->SetAsInteger(id * 10);
            dataSet->Post();
        }
        dataSet->First();
    }
    void options(std::initializer_list<TKIVDBGridOption> add,
        std::initializer_list<TKIVDBGridOption> remove = {})
    {
        TKIVDBGridOptions set = grid->Options();
        for (TKIVDBGridOption option : add)
            set.set(option, true);
        for (TKIVDBGridOption option : remove)
            set.set(option, false);
        grid->SetOptions(set);
    }
    int currentId() const { return dataSet->FieldByName(u"ID"_s)->AsInteger(); }
    void gotoId(int id) { ASSERT_TRUE(dataSet->Locate(u"ID"_s, Variant(id), {})); }
    // The key after the grid's handler: 0 when handled.
    Word pressOnce(Word key, TShiftState shift = {})
    {
        grid->KeyDown(key, shift);
        return key;
    }
    void select(std::initializer_list<int> ids)
    {
        for (int id : ids) {
            gotoId(id);
            grid->SelectedRows()->SetCurrentRowSelected(true);
        }
    }
    QList<int> selectedIds()
    {
        QList<int> ids;
        const TBookmark here = dataSet->GetBookmark();
        for (int i = 0; i < grid->SelectedRows()->BookmarkCount(); ++i) {
            dataSet->GotoBookmark(grid->SelectedRows()->BookmarkItem(i).toLatin1());
            ids << currentId();
        }
        dataSet->GotoBookmark(here);
        return ids;
    }
    QList<int> allIds()
    {
        QList<int> ids;
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            ids << currentId();
        return ids;
    }

    OwnedPtr<TForm> form;
    TKeyedMemDataSet *dataSet = nullptr;
    TDataSource *source = nullptr;
    dbgrid_testing::TListLikeDBGrid *grid = nullptr;
};

TEST_F(DBGridKeys, ShiftArrowsExtendFromTheAnchorAndShrinkBack)
{
    options({dgMultiSelect});
    gotoId(3);
    EXPECT_EQ(pressOnce(VK_UP, {ssShift}), 0);
    EXPECT_EQ(pressOnce(VK_UP, {ssShift}), 0);
    EXPECT_EQ(currentId(), 1);
    EXPECT_EQ(selectedIds(), (QList<int> {1, 2, 3}));
    EXPECT_TRUE(grid->SelectAnchorSet());
    pressOnce(VK_DOWN, {ssShift});
    EXPECT_EQ(currentId(), 2);
    EXPECT_EQ(selectedIds(), (QList<int> {2, 3}));
    // A move without Shift drops the selection and its anchor.
    pressOnce(VK_DOWN);
    EXPECT_TRUE(selectedIds().isEmpty());
    EXPECT_FALSE(grid->SelectAnchorSet());
}

TEST_F(DBGridKeys, ShiftDownThreeTimesThenUpOnce)
{
    options({dgMultiSelect});
    gotoId(5);
    for (int i = 0; i < 3; ++i)
        pressOnce(VK_DOWN, {ssShift});
    EXPECT_EQ(selectedIds(), (QList<int> {5, 6, 7, 8}));
    pressOnce(VK_UP, {ssShift});
    EXPECT_EQ(selectedIds(), (QList<int> {5, 6, 7}));
    EXPECT_EQ(currentId(), 7);
}

TEST_F(DBGridKeys, SelectionCommandsOverSixRecords)
{
    fill(6);
    options({dgMultiSelect});
    select({2, 5});
    gotoId(4);
    EXPECT_EQ(pressOnce('I', {ssCtrl}), 0);
    EXPECT_EQ(selectedIds(), (QList<int> {1, 3, 4, 6}));
    EXPECT_EQ(currentId(), 1) << "back on the first record";
    EXPECT_EQ(pressOnce('O', {ssCtrl}), 0);
    EXPECT_TRUE(selectedIds().isEmpty());
    EXPECT_EQ(pressOnce('A', {ssCtrl}), 0);
    EXPECT_EQ(selectedIds(), (QList<int> {1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(dataSet->ControlsDisabled());
}

TEST_F(DBGridKeys, SelectionCommandsWithoutMultiSelectPassTheKeyOn)
{
    options({}, {dgMultiSelect});
    for (Word key : {Word('A'), Word('I'), Word('O')}) {
        gotoId(4);
        EXPECT_EQ(pressOnce(key, {ssCtrl}), key) << char(key);
        EXPECT_EQ(currentId(), 4) << char(key);
        EXPECT_EQ(grid->SelectedRows()->BookmarkCount(), 0) << char(key);
    }
}

TEST_F(DBGridKeys, CtrlDeleteAsksAndDeletes)
{
    struct Case
    {
        const char *name;
        bool confirm;
        QList<int> selected;
        std::deque<int> answers;
        QString question; // empty: none asked
        bool handled;
        QList<int> left;
    };
    const QList<int> all {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const Case cases[] = {
        {"three, No", true, {2, 4, 6}, {IDNO}, u"Удалить элементы?"_s, false, all},
        {"three, Yes", true, {2, 4, 6}, {IDYES}, u"Удалить элементы?"_s, true,
            {1, 3, 5, 7, 8, 9, 10}},
        {"two, Yes", true, {2, 3}, {IDYES}, u"Удалить элементы?"_s, true,
            {1, 4, 5, 6, 7, 8, 9, 10}},
        {"current, Yes", true, {}, {IDYES}, u"Удалить элемент?"_s, true,
            {1, 2, 3, 5, 6, 7, 8, 9, 10}},
        {"three, no question", false, {2, 4, 6}, {}, {}, true, {1, 3, 5, 7, 8, 9, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fill(10);
        options({dgMultiSelect});
        if (c.confirm)
            options({dgConfirmDelete});
        else
            options({}, {dgConfirmDelete});
        grid->ClearGridSelection();
        for (int id : c.selected) {
            gotoId(id);
            grid->SelectedRows()->SetCurrentRowSelected(true);
        }
        gotoId(4);
        AnsweringPresenter presenter(c.answers);
        ScopedMessagePresenter scoped(presenter);
        const Word after = pressOnce(VK_DELETE, {ssCtrl});
        EXPECT_EQ(after == 0, c.handled);
        ASSERT_EQ(presenter.requests.size(), c.question.isEmpty() ? 0 : 1);
        if (!c.question.isEmpty()) {
            EXPECT_EQ(presenter.requests.first().text, c.question);
        }
        EXPECT_EQ(allIds(), c.left);
    }
}

TEST_F(DBGridKeys, PlainDeleteIsNotHandled)
{
    gotoId(4);
    EXPECT_EQ(pressOnce(VK_DELETE), VK_DELETE);
    EXPECT_EQ(dataSet->RecordCount(), 10);
}

TEST_F(DBGridKeys, TabAppendsOnTheLastVectorOfTheLastRecord)
{
    dataSet->Last();
    grid->GotoVector(grid->VectorCount() - 1);
    EXPECT_EQ(pressOnce(VK_TAB), 0);
    EXPECT_EQ(dataSet->State(), dsInsert);
    EXPECT_EQ(grid->CurrentVecPos(), 0);
    // Untouched, Up cancels it again.
    EXPECT_EQ(pressOnce(VK_UP), 0);
    EXPECT_EQ(dataSet->State(), dsBrowse);
    EXPECT_EQ(dataSet->RecordCount(), 10);
    EXPECT_EQ(currentId(), 10);
    // Down past the end appends; a typed record is posted by Up.
    pressOnce(VK_DOWN);
    ASSERT_EQ(dataSet->State(), dsInsert);
    dataSet->FieldByName(u"ID"_s)->SetAsInteger(11);
    pressOnce(VK_UP);
    EXPECT_EQ(dataSet->State(), dsBrowse);
    EXPECT_EQ(dataSet->RecordCount(), 11);
}

TEST_F(DBGridKeys, ShiftTabOnTheFirstVectorGoesToTheLastOfThePreviousRecord)
{
    gotoId(5);
    grid->GotoVector(0);
    pressOnce(VK_TAB, {ssShift});
    EXPECT_EQ(currentId(), 4);
    EXPECT_EQ(grid->CurrentVecPos(), grid->VectorCount() - 1);
    // Alt+Tab is not the grid's.
    EXPECT_EQ(pressOnce(VK_TAB, {ssAlt}), VK_TAB);
}

// Tab as a person presses it, with a control after the grid and the list frame's options (no
// dgTabs): a row being typed keeps Tab among its cells, new or edited; a row only browsed lets
// it go on to the next control.
TEST_F(DBGridKeys, TabOnATypedRowStaysInTheGridAndLeavesItFromABrowsedOne)
{
    options({dgEditing}, {dgTabs});
    TEdit *next = TEdit::Create(form.get());
    next->SetParent(form.get());
    next->SetBounds(0, 370, 100, 21);
    QCoreApplication::processEvents();
    const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QApplication::setActiveWindow(form->Handle());
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : form->Handle(), key, modifiers);
    };
    // Key by key where the focus is: the first key opens the editor, which takes the rest.
    const auto type = [](const char *text) {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
    };
    const auto inGrid = [this] {
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == grid->Handle() || grid->Handle()->isAncestorOf(focus));
    };
    dataSet->Last();
    grid->GotoVector(0);
    grid->SetFocus();
    ASSERT_TRUE(inGrid());
    press(Qt::Key_Down);
    ASSERT_EQ(dataSet->State(), dsInsert);
    const int postedBefore = dataSet->posted;
    type("12");
    ASSERT_TRUE(grid->InplaceEditorVisible());

    struct Step
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int vector;
        TDataSetState state;
    };
    const int last = grid->VectorCount() - 1;
    ASSERT_GE(last, 2);
    const Step steps[] = {
        {"Tab from the typed cell", Qt::Key_Tab, Qt::NoModifier, 1, dsInsert},
        {"Shift+Tab back", Qt::Key_Backtab, Qt::ShiftModifier, 0, dsInsert},
        {"Tab again", Qt::Key_Tab, Qt::NoModifier, 1, dsInsert},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        press(step.key, step.modifiers);
        EXPECT_TRUE(inGrid()) << "the focus left the grid";
        EXPECT_EQ(grid->CurrentVecPos(), step.vector);
        EXPECT_EQ(dataSet->State(), step.state);
    }
    EXPECT_EQ(currentId(), 12) << "the typed text reached its field";
    // On along the row to its last cell, and from there on to a new row after the posted one.
    while (grid->CurrentVecPos() < last && inGrid())
        press(Qt::Key_Tab);
    EXPECT_EQ(grid->CurrentVecPos(), last);
    press(Qt::Key_Tab);
    EXPECT_TRUE(inGrid());
    EXPECT_EQ(dataSet->posted, postedBefore + 1);
    EXPECT_EQ(dataSet->State(), dsInsert);
    EXPECT_EQ(grid->CurrentVecPos(), 0);

    // A browsed row: Tab is the form's, as before.
    press(Qt::Key_Escape);
    ASSERT_EQ(dataSet->State(), dsBrowse);
    gotoId(3);
    grid->GotoVector(1);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next->Handle());

    // An existing row being typed into keeps it again.
    grid->SetFocus();
    grid->GotoVector(1);
    type("New");
    ASSERT_EQ(dataSet->State(), dsEdit);
    press(Qt::Key_Tab);
    EXPECT_TRUE(inGrid());
    EXPECT_EQ(grid->CurrentVecPos(), 2);
    EXPECT_EQ(dataSet->State(), dsEdit);
}

TEST_F(DBGridKeys, EscapeResetsTheEditClearsTheSelectionAndHidesTheEditor)
{
    options({dgMultiSelect});
    select({2, 3});
    gotoId(3);
    grid->GotoVector(1);
    grid->ShowEditor();
    ASSERT_TRUE(grid->EditorMode());
    dataSet->Edit();
    dataSet->FieldByName(u"NAME"_s)->SetAsString(u"изменено"_s);
    // The first Escape takes back the editor's text, the next one the record's edit.
    EXPECT_EQ(pressOnce(VK_ESCAPE), 0);
    EXPECT_TRUE(selectedIds().isEmpty());
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(pressOnce(VK_ESCAPE), 0);
    EXPECT_EQ(dataSet->State(), dsBrowse);
    EXPECT_EQ(dataSet->FieldByName(u"NAME"_s)->AsString(), u"Запись 3"_s);
    EXPECT_TRUE(selectedIds().isEmpty());
    EXPECT_FALSE(grid->EditorMode());
}

TEST_F(DBGridKeys, CtrlSPosts)
{
    gotoId(2);
    dataSet->Edit();
    dataSet->FieldByName(u"NOTE"_s)->SetAsString(u"готово"_s);
    EXPECT_EQ(pressOnce('S', {ssCtrl}), 0);
    EXPECT_EQ(dataSet->State(), dsBrowse);
    EXPECT_EQ(dataSet->FieldByName(u"NOTE"_s)->AsString(), u"готово"_s);
}

TEST_F(DBGridKeys, F9RefreshesInBrowseKeepingTheRecordAndNotWhileEditing)
{
    gotoId(7);
    Word key = kF9;
    grid->KeyUp(key, {});
    EXPECT_EQ(dataSet->refreshed, 1);
    EXPECT_EQ(dataSet->hooked, 0);
    EXPECT_EQ(currentId(), 7) << "located again by its key after the refresh";
    EXPECT_FALSE(dataSet->ControlsDisabled());
    key = kF9;
    grid->KeyUp(key, {ssCtrl});
    EXPECT_EQ(dataSet->hooked, 1);
    EXPECT_EQ(dataSet->refreshed, 2);
    dataSet->Edit();
    AnsweringPresenter presenter;
    ScopedMessagePresenter scoped(presenter);
    key = kF9;
    grid->KeyUp(key, {});
    EXPECT_EQ(dataSet->refreshed, 2);
    EXPECT_EQ(dataSet->State(), dsEdit);
}

// F9 on a row being typed did nothing and said nothing. It still refreshes nothing and keeps
// the typing, and now tells why, whether the row is edited or inserted.
TEST_F(DBGridKeys, F9OnARowBeingTypedKeepsItAndSaysWhy)
{
    const QString refused = u"Строка ещё редактируется, список не обновлён. Сохраните строку "
                            u"(перейдите на другую строку) или отмените правку (Esc), затем "
                            u"обновите список (F9)."_s;
    for (const TDataSetState state : {dsEdit, dsInsert}) {
        SCOPED_TRACE(int(state));
        gotoId(3);
        if (state == dsEdit)
            dataSet->Edit();
        else
            dataSet->Insert();
        dataSet->FieldByName(u"NOTE"_s)->SetAsString(u"набрано"_s);
        const int refreshed = dataSet->refreshed;
        AnsweringPresenter presenter;
        ScopedMessagePresenter scoped(presenter);
        Word key = kF9;
        grid->KeyUp(key, {});
        ASSERT_EQ(presenter.requests.size(), 1u);
        EXPECT_EQ(presenter.requests.first().text, refused);
        EXPECT_EQ(dataSet->refreshed, refreshed);
        EXPECT_EQ(dataSet->State(), state);
        EXPECT_EQ(dataSet->FieldByName(u"NOTE"_s)->AsString(), u"набрано"_s);
        dataSet->Cancel();
    }
}

TEST_F(DBGridKeys, KeyTableMovesRecordsVectorsAndState)
{
    struct Case
    {
        const char *name;
        Word key;
        TShiftState shift;
        bool handled;
        int id; // the current record's ID afterwards
        int vector;
        TDataSetState state;
    };
    // From record 5, second vector; ten records fit the grid.
    const Case cases[] = {
        {"Up", VK_UP, {}, true, 4, 1, dsBrowse},
        {"Down", VK_DOWN, {}, true, 6, 1, dsBrowse},
        {"Left", VK_LEFT, {}, true, 5, 0, dsBrowse},
        {"Right", VK_RIGHT, {}, true, 5, 2, dsBrowse},
        {"Home", VK_HOME, {}, true, 5, 0, dsBrowse},
        {"End", VK_END, {}, true, 5, 3, dsBrowse},
        {"Ctrl+Home", VK_HOME, {ssCtrl}, true, 1, 1, dsBrowse},
        {"Ctrl+End", VK_END, {ssCtrl}, true, 10, 1, dsBrowse},
        {"Ctrl+Left", VK_LEFT, {ssCtrl}, true, 5, 0, dsBrowse},
        {"Ctrl+Right", VK_RIGHT, {ssCtrl}, true, 5, 3, dsBrowse},
        {"Ctrl+Up", VK_UP, {ssCtrl}, true, 1, 1, dsBrowse},
        {"Ctrl+PageUp", VK_PRIOR, {ssCtrl}, true, 1, 1, dsBrowse},
        {"Ctrl+Down", VK_DOWN, {ssCtrl}, true, 10, 1, dsBrowse},
        {"PageUp", VK_PRIOR, {}, true, 1, 1, dsBrowse},
        {"PageDown", VK_NEXT, {}, true, 10, 1, dsBrowse},
        {"Insert", VK_INSERT, {}, true, 0, 1, dsInsert},
        {"Enter without TabOnReturn", VK_RETURN, {}, false, 5, 1, dsBrowse},
        {"Ctrl+X", 'X', {ssCtrl}, false, 5, 1, dsBrowse},
        {"Delete", VK_DELETE, {}, false, 5, 1, dsBrowse},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (dataSet->State() != dsBrowse)
            dataSet->Cancel();
        gotoId(5);
        grid->GotoVector(1);
        const Word after = pressOnce(c.key, c.shift);
        EXPECT_EQ(after == 0, c.handled);
        EXPECT_EQ(currentId(), c.id);
        EXPECT_EQ(grid->CurrentVecPos(), c.vector);
        EXPECT_EQ(dataSet->State(), c.state);
    }
}

TEST_F(DBGridKeys, EnterWithTabOnReturnMovesToTheNextVector)
{
    grid->SetTabOnReturn(true);
    gotoId(2);
    grid->GotoVector(1);
    EXPECT_EQ(pressOnce(VK_RETURN), 0);
    EXPECT_EQ(grid->CurrentVecPos(), 2);
}

TEST_F(DBGridKeys, F2AndAltDownOpenTheEditorOnlyWhenEditable)
{
    gotoId(3);
    grid->GotoVector(1);
    EXPECT_EQ(pressOnce(kF2), 0);
    EXPECT_TRUE(grid->EditorMode());
    grid->HideEditor();
    EXPECT_EQ(pressOnce(VK_DOWN, {ssAlt}), 0);
    EXPECT_TRUE(grid->EditorMode());
    grid->HideEditor();
    dbgrid_testing::dbVector(grid, 1)->SetReadOnly(true);
    EXPECT_EQ(pressOnce(VK_DOWN, {ssAlt}), VK_DOWN);
    EXPECT_FALSE(grid->EditorMode());
}

// A grid that takes no change says why at F2, Ctrl+V and Shift+Insert, with the data set's own
// read-only text (the grid's own read-only setting alike) or, for a read-only column at F2, the
// field's; nothing is edited or added.
TEST_F(DBGridKeys, F2AndPasteOnAReadOnlyGridOrColumnSayWhy)
{
    const QString readOnlySet = dbMessage(DbMessage::DataSetReadOnly);
    const QString readOnlyName = dbMessage(DbMessage::FieldReadOnly, {u"NAME"_s});
    struct Case
    {
        const char *name;
        bool gridReadOnly;
        bool dataSetReadOnly;
        bool columnReadOnly;
        Word key;
        TShiftState shift;
        QString message; // empty: taken
    };
    const Case cases[] = {
        {"F2, the grid read-only", true, false, false, kF2, {}, readOnlySet},
        {"F2, the data set read-only", false, true, false, kF2, {}, readOnlySet},
        {"F2, the column read-only", false, false, true, kF2, {}, readOnlyName},
        {"Ctrl+V, the grid read-only", true, false, false, Word('V'), {ssCtrl}, readOnlySet},
        {"Ctrl+V, the data set read-only", false, true, false, Word('V'), {ssCtrl}, readOnlySet},
        {"Shift+Insert, the data set read-only", false, true, false, VK_INSERT, {ssShift},
            readOnlySet},
        {"F2, all writable", false, false, false, kF2, {}, {}},
        {"Ctrl+V, all writable", false, false, false, Word('V'), {ssCtrl}, {}},
    };
    Clipboard()->SetAsText(u"Новое\r\nЕщё\r\n"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        grid->DataLink()->SetReadOnly(c.gridReadOnly);
        dataSet->SetReadOnly(c.dataSetReadOnly);
        dbgrid_testing::dbVector(grid, 1)->SetReadOnly(c.columnReadOnly);
        gotoId(3);
        grid->GotoVector(1);
        QString said;
        try {
            EXPECT_EQ(pressOnce(c.key, c.shift), 0);
        } catch (const Exception &e) {
            said = e.message();
        }
        EXPECT_EQ(said, c.message);
        if (!c.message.isEmpty()) {
            EXPECT_FALSE(grid->EditorMode());
            EXPECT_EQ(dataSet->State(), dsBrowse);
            EXPECT_EQ(dataSet->RecordCount(), 10);
            EXPECT_EQ(dataSet->FieldByName(u"NAME"_s)->AsString(), u"Запись 3"_s);
        }
        grid->HideEditor();
        if (dataSet->State() != dsBrowse)
            dataSet->Cancel();
        dataSet->SetReadOnly(false);
        dbgrid_testing::dbVector(grid, 1)->SetReadOnly(false);
        fill(10);
    }
}

TEST_F(DBGridKeys, CtrlDeleteInTheOpenEditorDeletesTextNotARecord)
{
    gotoId(3);
    grid->GotoVector(1);
    grid->ShowEditor();
    QLineEdit *editor = grid->InplaceEditor();
    ASSERT_TRUE(editor && editor->isVisible());
    editor->setCursorPosition(0);
    QTest::keyClick(editor, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_NE(editor->text(), u"Запись 3"_s);
    EXPECT_EQ(dataSet->RecordCount(), 10);
}

// An editor opened and left is no change: the record stays unedited and nothing is posted when
// the grid moves on; the first key typed puts it into edit and the key is kept.
TEST_F(DBGridKeys, TheEditorStartsTheEditAtTheFirstChangeNotWhenShown)
{
    struct Case
    {
        const char *name;
        QString typed; // nothing: the editor is left as shown
        TDataSetState whileOpen;
        int posts;
        QString name3; // record 3's NAME afterwards
    };
    const Case cases[] = {
        {"shown only", {}, dsBrowse, 0, u"Запись 3"_s},
        {"a letter", u"x"_s, dsEdit, 1, u"Запись 3x"_s},
        {"backspace", u"\b"_s, dsEdit, 1, u"Запись "_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fill(10);
        dataSet->posted = 0;
        gotoId(3);
        grid->GotoVector(1);
        grid->ShowEditor();
        QLineEdit *editor = grid->InplaceEditor();
        ASSERT_TRUE(editor && editor->isVisible());
        EXPECT_EQ(dataSet->State(), dsBrowse);
        editor->end(false);
        if (c.typed == u"\b"_s)
            QTest::keyClick(editor, Qt::Key_Backspace);
        else if (!c.typed.isEmpty())
            QTest::keyClicks(editor, c.typed);
        EXPECT_EQ(dataSet->State(), c.whileOpen);
        // Down moves on: the record goes, and the editor stays open on the next one.
        EXPECT_EQ(pressOnce(VK_DOWN), 0);
        EXPECT_EQ(currentId(), 4);
        EXPECT_EQ(dataSet->State(), dsBrowse) << "the next record is not taken into edit";
        EXPECT_EQ(dataSet->posted, c.posts);
        gotoId(3);
        EXPECT_EQ(dataSet->FieldByName(u"NAME"_s)->AsString(), c.name3);
        grid->HideEditor();
    }
}

TEST_F(DBGridKeys, KeysNeedActiveData)
{
    dataSet->Close();
    Word key = VK_INSERT;
    grid->KeyDown(key, {});
    EXPECT_EQ(key, VK_INSERT);
}

// The data set has the name the program gives a list's data set, and two more columns whose
// titles carry the line breaks of the list's two title rows.
class DBGridRefusal : public DBGridKeys
{
protected:
    void beforeOpen() override
    {
        dataSet->SetName(u"ObjTable"_s);
        dataSet->FieldDefs()->Add(u"SINCE"_s, ftDate, 0);
        dataSet->FieldDefs()->Add(u"CREDIT"_s, ftFloat, 0);
    }
    void SetUp() override
    {
        DBGridKeys::SetUp();
        dataSet->FieldByName(u"SINCE"_s)->SetDisplayLabel(u"Работаем с\n"_s);
        dataSet->FieldByName(u"CREDIT"_s)->SetDisplayLabel(u"Кредитный\nлимит"_s);
        installApplicationExceptionHandler();
    }
    void TearDown() override
    {
        setApplicationExceptionHandler({});
        setDebugHook(NoDebug);
        DBGridKeys::TearDown();
    }

    // Types the text into the column's cell and presses Enter; the texts of the boxes shown.
    QStringList typeIntoCell(int column, const QString &text)
    {
        AnsweringPresenter presenter(std::deque<int> {IDOK, IDOK});
        ScopedMessagePresenter scoped(presenter);
        grid->GotoVector(column);
        grid->ShowEditor();
        QLineEdit *editor = grid->InplaceEditor();
        if (!editor || !editor->isVisible()) {
            ADD_FAILURE() << "no editor";
            return {};
        }
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QStringList shown;
        for (const AnsweringPresenter::Request &request : presenter.requests)
            shown.append(request.text);
        return shown;
    }

    // A log that never writes: the boxes are logged as the program logs them.
    DiagnosticLog log {[] { return QString(); }};
    ScopedDiagnosticLog scopedLog {log};
};

TEST_F(DBGridRefusal, TheBoxNamesTheFieldByItsTitleOnOneLineAndNotTheDataSet)
{
    const QList<std::tuple<const char *, int, QString, QString>> cases {
        {"badDate", 4, u"32132026"_s,
            u"'32132026' не является допустимым значением поля 'Работаем с'"_s},
        {"twoLineTitle", 5, u"12,34,5"_s,
            u"'12,34,5' не является допустимым значением поля 'Кредитный лимит'"_s},
    };
    for (const auto &[name, column, typed, shown] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(typeIntoCell(column, typed), QStringList {shown});
        grid->HideEditor();
        dataSet->Cancel();
    }
}

// A point typed into a number takes the decimal separator's place: the field refused it, and
// "1234.56" became 123456 with nothing said.
TEST_F(DBGridRefusal, APointTypedIntoANumberIsTheDecimalSeparator)
{
    const struct
    {
        QString typed;
        double stored;
    } cases[] = {
        {u"1234.56"_s, 1234.56},
        {u"1234,56"_s, 1234.56},
        {u"-0.5"_s, -0.5},
        {u"12"_s, 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        gotoId(3);
        EXPECT_EQ(typeIntoCell(5, c.typed), QStringList {});
        grid->HideEditor();
        EXPECT_DOUBLE_EQ(dataSet->FieldByName(u"CREDIT"_s)->AsFloat(), c.stored);
        dataSet->Cancel();
    }
}

// A memo column: its cell takes no typing, and F2 or a typed key says why instead of opening an
// editor that drops the keys.
class DBGridMemo : public DBGridKeys
{
protected:
    void beforeOpen() override { dataSet->FieldDefs()->Add(u"REMARK"_s, ftMemo, 0); }
    void SetUp() override
    {
        DBGridKeys::SetUp();
        // Padded as a list's title is, to line up with two-line titles.
        dataSet->FieldByName(u"REMARK"_s)->SetDisplayLabel(u"Примечание\n"_s);
    }
};

TEST_F(DBGridMemo, F2OrAKeyOnAMemoCellSaysItTakesNoTyping)
{
    const QString readOnlyRemark = u"Поле 'Примечание' доступно только для чтения"_s;
    struct Case
    {
        const char *name;
        int vector;
        Word key; // 0: the character typed
        QChar typed;
        QString message; // empty: taken
    };
    const Case cases[] = {
        {"F2 on the memo", 4, kF2, {}, readOnlyRemark},
        {"a letter on the memo", 4, 0, u'ж', readOnlyRemark},
        {"a letter on a text", 1, 0, u'ж', {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gotoId(3);
        grid->GotoVector(c.vector);
        ASSERT_EQ(dbgrid_testing::dbVector(grid, c.vector)->FieldName(),
            c.vector == 4 ? u"REMARK"_s : u"NAME"_s);
        QString said;
        try {
            if (c.key != 0) {
                pressOnce(c.key);
            } else {
                QChar key = c.typed;
                grid->KeyPress(key);
            }
        } catch (const Exception &e) {
            said = e.message();
        }
        EXPECT_EQ(said, c.message);
        if (!c.message.isEmpty()) {
            EXPECT_FALSE(grid->EditorMode());
            EXPECT_EQ(dataSet->State(), dsBrowse);
        }
        grid->HideEditor();
        if (dataSet->State() != dsBrowse)
            dataSet->Cancel();
    }
}

// The tick clock the search pause is read from.
class FakeTicks : public TickSource
{
public:
    quint64 ticks() override { return now; }
    void sleep(quint32 milliseconds) override { now += milliseconds; }
    quint64 now = 100000;
};

// A lookup column over four goods.
class DBGridLookupSearch : public DBGridKeys
{
protected:
    void SetUp() override
    {
        DBGridKeys::SetUp();
        fill(3);
        gotoId(2);
        grid->GotoVector(position(u"GOOD"_s));
    }
    void beforeOpen() override
    {
        setTickSource(&ticks);
        goods = TCanceledMemDataSet::Create(form.get());
        goods->FieldDefs()->Add(u"GID"_s, ftInteger, 0);
        goods->FieldDefs()->Add(u"GNAME"_s, ftString, 40);
        goods->Open();
        int id = 1;
        for (const QString &name : {u"Болт"_s, u"Винт"_s, u"Вилка"_s, u"Втулка"_s}) {
            goods->AppendRecord({Variant(id++), Variant(name)});
        }
        dataSet->FieldDefs()->Add(u"GOOD_ID"_s, ftInteger, 0);
        auto *lookup = TStringField::Create(dataSet);
        lookup->SetFieldName(u"GOOD"_s);
        lookup->SetSize(40);
        lookup->SetFieldKind(fkLookup);
        lookup->SetLookupDataSet(goods);
        lookup->SetKeyFields(u"GOOD_ID"_s);
        lookup->SetLookupKeyFields(u"GID"_s);
        lookup->SetLookupResultField(u"GNAME"_s);
        lookup->SetDataSet(dataSet);
    }
    void TearDown() override
    {
        setTickSource(nullptr);
        DBGridKeys::TearDown();
    }
    int position(const QString &name)
    {
        for (int i = 0; i < grid->VectorCount(); ++i)
            if (dbgrid_testing::dbVector(grid, i)->FieldName() == name)
                return i;
        return -1;
    }
    QString typed(QChar c)
    {
        QChar key = c;
        grid->KeyPress(key);
        EXPECT_TRUE(key.isNull()) << "consumed";
        return dataSet->FieldByName(u"GOOD"_s)->AsString();
    }

    FakeTicks ticks;
    TCanceledMemDataSet *goods = nullptr;
};

TEST_F(DBGridLookupSearch, LocatesByPrefixAndStartsAgainAfterThePause)
{
    ASSERT_GE(position(u"GOOD"_s), 0);
    EXPECT_EQ(typed(u'в'), u"Винт"_s);
    EXPECT_EQ(dataSet->State(), dsEdit);
    EXPECT_EQ(dataSet->FieldByName(u"GOOD_ID"_s)->AsInteger(), 2);
    ticks.now += 500;
    EXPECT_EQ(typed(u'и'), u"Винт"_s);
    ticks.now += 1999;
    EXPECT_EQ(typed(u'л'), u"Вилка"_s);
    EXPECT_EQ(grid->LocateText(), u"вил"_s);
    ticks.now += 2001;
    EXPECT_EQ(typed(u'Б'), u"Болт"_s);
    EXPECT_EQ(grid->LocateText(), u"Б"_s);
    QChar back = u'\b';
    grid->KeyPress(back);
    EXPECT_TRUE(grid->LocateText().isEmpty());
}

TEST_F(DBGridLookupSearch, KeepsAtMostThirtyTwoCharacters)
{
    // No entry matches: the text stays as it was, never longer than 32.
    for (int i = 0; i < 40; ++i)
        EXPECT_FALSE(grid->LookupLocate(u'щ')) << i;
    EXPECT_TRUE(grid->LocateText().isEmpty());
    goods->AppendRecord({Variant(9), Variant(QString(32, u'ж'))});
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(grid->LookupLocate(u'ж')) << i;
    EXPECT_EQ(grid->LocateText().size(), 32);
    EXPECT_FALSE(grid->LookupLocate(u'ж')) << "a 33rd character is not added";
    EXPECT_EQ(grid->LocateText().size(), 32);
}

// Letters the search does not find go into the cell's editor as the text typed; a later letter
// of that text is no new search. Typing a name no good has ("Жёлтый в") chose "Винт" at its
// "в", and the record kept that good when the typed name was refused.
TEST_F(DBGridLookupSearch, TextTypedIntoTheEditorIsNoSearch)
{
    struct Case
    {
        const char *name;
        QString keys;
        QString editorText; // empty: no editor text typed
        int goodId; // 0: none chosen
    };
    const Case cases[] = {
        {"a name no good has", u"Жёлтый в"_s, u"Жёлтый в"_s, 0},
        {"the start of a good's name", u"вил"_s, {}, 3},
        {"a good found, then text typed", u"вxи"_s, u"xи"_s, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gotoId(2);
        grid->SetFocus();
        for (const QChar key : c.keys) {
            QWidget *target = grid->InplaceEditorVisible()
                ? static_cast<QWidget *>(grid->InplaceEditor())
                : grid->Handle();
            // As the keyboard sends a letter beyond Latin: no key code, the text.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
            QApplication::sendEvent(target, &press);
        }
        const bool typedText = grid->InplaceEditorVisible() && grid->InplaceEditor()->isModified();
        EXPECT_EQ(typedText ? grid->InplaceEditor()->text() : QString(), c.editorText);
        EXPECT_EQ(dataSet->FieldByName(u"GOOD_ID"_s)->AsInteger(), c.goodId);
        grid->HideEditor();
        dataSet->Cancel();
        ticks.now += 2001;
    }
}

// Where no change is taken a letter typed on a lookup column searches the rows as on a read-only
// column: the lookup search put the record into edit and wrote the reference it found, through
// a read-only grid, or refused a read-only list with its read-only text.
TEST_F(DBGridLookupSearch, AReadOnlyGridOrListChangesNoReference)
{
    struct Case
    {
        const char *name;
        bool gridReadOnly;
        bool dataSetReadOnly;
    };
    const Case cases[] = {
        {"a read-only grid", true, false},
        {"a read-only list", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        grid->DataLink()->SetReadOnly(c.gridReadOnly);
        dataSet->SetReadOnly(c.dataSetReadOnly);
        QChar key = u'в';
        QString said;
        try {
            grid->KeyPress(key);
        } catch (const Exception &e) {
            said = e.message();
        }
        EXPECT_EQ(said, QString());
        EXPECT_TRUE(key.isNull());
        EXPECT_EQ(dataSet->State(), dsBrowse);
        EXPECT_TRUE(dataSet->FieldByName(u"GOOD_ID"_s)->IsNull());
        if (dataSet->State() != dsBrowse)
            dataSet->Cancel();
        grid->DataLink()->SetReadOnly(false);
        dataSet->SetReadOnly(false);
    }
}

// The search ends with its column: the letters typed on the column before (an entry chosen by
// "в" on one lookup column) made the next column's first letter no match, and it went in as a
// text the field refused.
TEST_F(DBGridLookupSearch, AnotherColumnStartsANewSearch)
{
    const int good = position(u"GOOD"_s);
    ASSERT_LT(good, grid->VectorCount() - 1) << "a column follows";
    EXPECT_EQ(typed(u'в'), u"Винт"_s);
    struct Move
    {
        const char *name;
        Word key;
        TShiftState back;
        Word backKey;
    };
    const Move moves[] = {
        {"Right and Left", VK_RIGHT, {}, VK_LEFT},
        {"Tab and Shift+Tab", VK_TAB, {ssShift}, VK_TAB},
    };
    for (const Move &m : moves) {
        SCOPED_TRACE(m.name);
        ASSERT_FALSE(grid->LocateText().isEmpty());
        pressOnce(m.key);
        ASSERT_EQ(grid->CurrentVecPos(), good + 1);
        pressOnce(m.backKey, m.back);
        ASSERT_EQ(grid->CurrentVecPos(), good);
        EXPECT_EQ(typed(u'б'), u"Болт"_s);
        EXPECT_EQ(grid->LocateText(), u"б"_s);
    }
}

TEST_F(DBGridLookupSearch, ANavigationKeyClearsTheSearch)
{
    typed(u'в');
    dataSet->Post();
    ASSERT_FALSE(grid->LocateText().isEmpty());
    pressOnce(VK_DOWN);
    EXPECT_TRUE(grid->LocateText().isEmpty());
}

} // namespace kiv::dbgrid_keys_test

namespace kiv::dbgrid_keys_test {

TEST_F(DBGridKeys, SavesAPictureOfASelection)
{
    options({dgMultiSelect, dgIndicator});
    select({2, 5});
    gotoId(3);
    pressOnce(VK_DOWN, {ssShift});
    ASSERT_EQ(selectedIds(), (QList<int> {2, 3, 4, 5}));
    pressOnce(VK_UP, {ssShift});
    ASSERT_EQ(selectedIds(), (QList<int> {2, 3, 5}));
    gotoId(5);
    grid->RepaintGrid();
    QCoreApplication::processEvents();
    const QImage image = dbgrid_testing::renderGrid(grid);
    const QString folder = QStringLiteral(KIV_CONTROLS_TEST_OUTPUT);
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + u"/selection.png"_s));
    // The indicator of a selected line carries a dot; an unselected one is empty.
    const auto darkPixels = [&image](const QRect &cell) {
        int count = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (image.pixelColor(x, y).lightness() < 60)
                    ++count;
        return count;
    };
    const auto indicator
        = [this](int line) { return grid->CellRect(0, line).toQRect().adjusted(2, 2, -2, -2); };
    EXPECT_GT(darkPixels(indicator(2)), 3) << "record 2";
    EXPECT_GT(darkPixels(indicator(3)), 3) << "record 3";
    EXPECT_EQ(darkPixels(indicator(1)), 0) << "record 1";
    EXPECT_EQ(darkPixels(indicator(4)), 0) << "record 4";
    EXPECT_GT(darkPixels(indicator(5)), darkPixels(indicator(2))) << "arrow with dot";
}

} // namespace kiv::dbgrid_keys_test
