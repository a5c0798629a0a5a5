/*
 * Drives a grid's in-place editor with key events and checks what the user would see against the
 * hook calls the grid made. The fixture leaves a focused, editable grid at cell 1,1. A test then
 * sends keys or calls grid methods, reads the editor widget's state and filters the probe's log by
 * hook name. Keys go to whichever widget has focus, so the same call reaches the grid before the
 * editor opens and the editor afterwards. The log accumulates, so a test that expects an exact
 * list first clears whatever its own preparation added.
 */
#include "gridprobe.h"
#include "platform/forms/controls/editmask.h"
#include "platform/forms/controls/tcustomedit.h"

#include <QPointer>

namespace kiv {
namespace {

// An OnKeyPress handler that takes the grid's widget down, as moving the grid to a form not yet
// shown does.
class TWidgetDropper : public TComponent
{
    KIV_CLASS(TWidgetDropper, TComponent)

public:
    TControl *control = nullptr;
    // Destroys the widget while the key event that led here is still being handled, so the code
    // that called the handler returns to a grid without a handle.
    void KeyPress(TObject *, QChar &) { control->DestroyHandle(); }

protected:
    using TComponent::TComponent;
};

class Editor : public GridFixture<TProbeGrid>
{
protected:
    void SetUp() override
    {
        // The base SetUp has to run first, because it creates the form and the grid that the
        // following lines configure.
        GridFixture<TProbeGrid>::SetUp();
        grid->SetColCount(8);
        grid->SetRowCount(20);
        grid->SetOptions(grid->Options() + TGridOptions {goEditing});
        // Building, showing and resizing the grid can already have called hooks. Emptying the log
        // lets tests compare whole lists, not just look for an entry.
        grid->log.clear();
    }
    QLineEdit *editor() const { return grid->InplaceEditor(); }
    bool editorShown() const { return grid->InplaceEditorVisible(); }
};

TEST_F(Editor, typingOnTheGridOpensTheEditorAndEveryChangeReachesSetEditText)
{
    // The first letter goes to the grid and opens the editor, the other two go to the editor
    // itself. The result is "абв" and not "текстабв", so the opening letter replaces the cell's
    // text.
    type(QStringLiteral("абв"));
    ASSERT_TRUE(editorShown());
    EXPECT_EQ(focused(), editor());
    EXPECT_EQ(logged(QStringLiteral("set")),
        (QStringList {QStringLiteral("set 1,1 а"), QStringLiteral("set 1,1 аб"),
            QStringLiteral("set 1,1 абв")}));
    EXPECT_EQ(editor()->text(), QStringLiteral("абв"));
}

TEST_F(Editor, showEditorLoadsTheTextSelectedWithoutWritingIt)
{
    grid->ShowEditor();
    ASSERT_TRUE(editorShown());
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_EQ(editor()->text(), QStringLiteral("текст"));
    EXPECT_EQ(editor()->selectedText(), QStringLiteral("текст"));
    // One entry means the text is fetched once per opening. A second fetch would fail here even if
    // the text shown were right.
    EXPECT_EQ(logged(QStringLiteral("get")), QStringList {QStringLiteral("get 1,1")});
    EXPECT_EQ(logged(QStringLiteral("set")), QStringList {});
    EXPECT_EQ(editor()->geometry(), grid->CellRect(1, 1).toQRect());
}

TEST_F(Editor, escapeHidesTheEditorWithoutAWrite)
{
    key(Qt::Key_F2);
    ASSERT_TRUE(editorShown());
    // The text is selected on opening, so "x" replaces it and is written at once. Escape then has
    // to add no second entry, neither a repeated "x" nor the old text put back.
    type(QStringLiteral("x"));
    key(Qt::Key_Escape);
    EXPECT_FALSE(editorShown());
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(logged(QStringLiteral("set")), QStringList {QStringLiteral("set 1,1 x")});
    EXPECT_EQ(focused(), grid->Handle());
}

TEST_F(Editor, enterTogglesTheEditorAndF2OnlyOpensIt)
{
    key(Qt::Key_Return);
    EXPECT_TRUE(editorShown());
    key(Qt::Key_Return);
    EXPECT_FALSE(editorShown());
    key(Qt::Key_Return);
    EXPECT_TRUE(editorShown());
    key(Qt::Key_Escape);
    ASSERT_FALSE(editorShown());

    key(Qt::Key_F2);
    EXPECT_TRUE(editorShown());
    key(Qt::Key_F2);
    EXPECT_TRUE(editorShown()) << "F2 leaves an open editor open";
    EXPECT_TRUE(grid->EditorMode());
    key(Qt::Key_Return);
    EXPECT_FALSE(editorShown()) << "Enter still closes it";
}

// A message box over the window (a refused value) takes its activation; the editor opened before
// the window is active again must still get what is typed then.
TEST_F(Editor, anEditorOpenedWhileTheWindowIsInactiveTakesTheKeysOnceItIsActive)
{
    // Without an active window there is no focus widget, so key() and type() would fail their
    // assertion. The editor is therefore opened by a direct call.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(focused(), nullptr);
    grid->ShowEditor();
    ASSERT_TRUE(editorShown());
    QApplication::setActiveWindow(m_form->Handle());
    EXPECT_EQ(focused(), editor());
    type(QStringLiteral("5"));
    // A lone "5" also shows that the loaded text was still selected when the window became active.
    // Otherwise the digit would have joined "текст".
    EXPECT_EQ(editor()->text(), QStringLiteral("5"));
    EXPECT_EQ(logged(QStringLiteral("set")), QStringList {QStringLiteral("set 1,1 5")});
    key(Qt::Key_Escape);
    EXPECT_FALSE(editorShown());
    EXPECT_EQ(focused(), grid->Handle()) << "the grid keeps the focus the editor gave back";
}

TEST_F(Editor, navigationAndCommandKeysTypedInTheEditorReachKeyDown)
{
    struct Case
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // The code KeyDown is expected to log, as a number: Ctrl+S gives Word('S'), so the entry
        // is "keydown 83".
        Word vk;
    };
    const Case cases[] {{"Up", Qt::Key_Up, Qt::NoModifier, VK_UP},
        {"Down", Qt::Key_Down, Qt::NoModifier, VK_DOWN},
        {"PageUp", Qt::Key_PageUp, Qt::NoModifier, VK_PRIOR},
        {"PageDown", Qt::Key_PageDown, Qt::NoModifier, VK_NEXT},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, VK_TAB},
        {"Enter", Qt::Key_Return, Qt::NoModifier, VK_RETURN},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE},
        {"F2", Qt::Key_F2, Qt::NoModifier, Word(VK_F1 + 1)},
        {"F7", Qt::Key_F7, Qt::NoModifier, Word(VK_F1 + 6)},
        {"F9", Qt::Key_F9, Qt::NoModifier, Word(VK_F1 + 8)},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, Word('S')},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, VK_HOME},
        {"Left at the start", Qt::Key_Left, Qt::NoModifier, VK_LEFT}};
    // Tab reaches the grid with goTabs (without it, it leaves the grid).
    grid->SetOptions(grid->Options() + TGridOptions {goTabs});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous key may have closed the editor or moved to another cell, so the editor is
        // opened afresh for every case.
        grid->ShowEditor();
        // Puts the caret before the first letter and drops the selection. The last case needs
        // this, since Left goes to the grid there only because the caret can move no further.
        editor()->setCursorPosition(0);
        ASSERT_EQ(focused(), editor());
        grid->log.clear();
        key(c.key, c.modifiers);
        EXPECT_EQ(logged(QStringLiteral("keydown")),
            QStringList {QStringLiteral("keydown %1").arg(c.vk)});
        // Enter, Escape and Tab leave different states behind. Hiding the editor and focusing the
        // grid gives the next case the same start.
        grid->HideEditor();
        grid->SetFocus();
    }
}

TEST_F(Editor, tabWithoutGoTabsLeavesTheGridFromTheEditor)
{
    TEdit *next = TEdit::Create(m_form.get());
    next->SetName(QStringLiteral("Next"));
    next->SetParent(m_form.get());
    // The top at 220 lies below the grid, which ends at 200, so the two controls do not overlap.
    next->SetBounds(0, 220, 100, 21);
    QCoreApplication::processEvents();
    grid->SetFocus();
    grid->ShowEditor();
    ASSERT_EQ(focused(), editor());
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), next->Handle());
    // The column must stay 1: Tab moves the focus to the next control and not to the next cell.
    EXPECT_EQ(grid->Col(), 1);
}

TEST_F(Editor, editingKeysStayInTheEditor)
{
    grid->ShowEditor();
    // The caret stands inside "текст" with nothing selected, so Left has room to move. The keys
    // share one editor and build on each other: Left goes from 2 to 1, Backspace removes the first
    // letter, Ctrl+A selects the rest and the letter replaces it.
    editor()->setCursorPosition(2);
    for (const auto &[name, k, modifiers] :
        {std::tuple {"Left inside", Qt::Key_Left, Qt::NoModifier},
            std::tuple {"Backspace", Qt::Key_Backspace, Qt::NoModifier},
            std::tuple {"Ctrl+A", Qt::Key_A, Qt::ControlModifier},
            std::tuple {"letter", Qt::Key_Q, Qt::NoModifier}}) {
        SCOPED_TRACE(name);
        grid->log.clear();
        key(k, modifiers);
        EXPECT_EQ(logged(QStringLiteral("keydown")), QStringList {});
        EXPECT_TRUE(editorShown());
    }
}

TEST_F(Editor, aCharacterTheGridRefusesIsDropped)
{
    grid->refused = QStringLiteral("ж");
    type(QStringLiteral("ажб"));
    // The refused letter arrives when the editor is already open. It must neither show up nor
    // cause a write, so three typed letters give two "set" entries.
    EXPECT_EQ(editor()->text(), QStringLiteral("аб"));
    EXPECT_EQ(logged(QStringLiteral("set")),
        (QStringList {QStringLiteral("set 1,1 а"), QStringLiteral("set 1,1 аб")}));
}

TEST_F(Editor, aReadOnlyEditorShowsTheTextAndTakesNoTyping)
{
    grid->readOnly = true;
    grid->ShowEditor();
    ASSERT_TRUE(editorShown());
    EXPECT_TRUE(editor()->isReadOnly());
    type(QStringLiteral("юя"));
    EXPECT_EQ(editor()->text(), QStringLiteral("текст"));
    EXPECT_EQ(logged(QStringLiteral("set")), QStringList {});
}

TEST_F(Editor, theMaskIsConvertedAndTheMaximumLengthCutsTheText)
{
    grid->editMask = QStringLiteral("!00/00;1;_");
    grid->editText = QString();
    grid->ShowEditor();
    // Compared with the converter's own result, so this checks that the grid passes the mask
    // through conversion, not what the conversion yields.
    EXPECT_EQ(editor()->inputMask(), ConvertEditMask(grid->editMask).inputMask);
    grid->HideEditor();

    // The mask is removed first so that only the length limit acts on the text. With a limit of 3,
    // "абвгд" is loaded as "абв".
    grid->editMask = QString();
    grid->editText = QStringLiteral("абвгд");
    grid->editLimit = 3;
    grid->ShowEditor();
    EXPECT_EQ(editor()->text(), QStringLiteral("абв"));
    // Moving the caret to the end also clears the selection. With the text still selected, the new
    // letter would replace it and the limit would not be tested.
    editor()->setCursorPosition(3);
    type(QStringLiteral("е"));
    EXPECT_EQ(editor()->text(), QStringLiteral("абв"));
}

TEST_F(Editor, alwaysShowEditorShowsItOnEveryCellChange)
{
    // Setting the option is enough to open the editor; no key or ShowEditor call comes between.
    grid->SetOptions(grid->Options() + TGridOptions {goAlwaysShowEditor});
    EXPECT_TRUE(editorShown());
    grid->log.clear();
    key(Qt::Key_Down);
    EXPECT_TRUE(editorShown());
    EXPECT_EQ(grid->Row(), 2);
    // Only the new cell is read, and only once, although the editor stays visible across the move.
    EXPECT_EQ(logged(QStringLiteral("get")), QStringList {QStringLiteral("get 1,2")});
    EXPECT_EQ(editor()->geometry(), grid->CellRect(1, 2).toQRect());
    // Enter does not toggle it away.
    key(Qt::Key_Return);
    EXPECT_TRUE(editorShown());
}

TEST_F(Editor, withoutAlwaysShowEditorACellChangeHidesIt)
{
    grid->ShowEditor();
    key(Qt::Key_Down);
    EXPECT_FALSE(editorShown());
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(Editor, theEditorFollowsItsCellAndLeavesWithIt)
{
    // Column 1 and row 1 lie before cell 2,2, so resizing them shifts the cell without changing
    // its size: 100 - 64 = 36 pixels right and 40 - 24 = 16 down.
    grid->SetCol(2);
    grid->SetRow(2);
    grid->ShowEditor();
    grid->SetColWidths(1, 100);
    grid->SetRowHeights(1, 40);
    EXPECT_EQ(editor()->geometry(), grid->CellRect(2, 2).toQRect());
    // With row 4 on top, row 2 is scrolled out of view. The editor is hidden but EditorMode stays
    // true, and that is what brings it back when the row returns.
    grid->SetTopRow(4);
    EXPECT_FALSE(editorShown());
    EXPECT_TRUE(grid->EditorMode());
    grid->SetTopRow(1);
    EXPECT_TRUE(editorShown());
    EXPECT_EQ(editor()->geometry(), grid->CellRect(2, 2).toQRect());
}

TEST_F(Editor, noEditorWithoutGoEditingOrWithRowSelect)
{
    // Both option sets are computed before the loop changes anything, so the second still contains
    // goEditing and tests goRowSelect alone.
    for (const auto &[name, options] :
        {std::pair {"no editing", grid->Options() - TGridOptions {goEditing}},
            std::pair {"row select", grid->Options() + TGridOptions {goRowSelect}}}) {
        SCOPED_TRACE(name);
        grid->SetOptions(options);
        key(Qt::Key_F2);
        type(QStringLiteral("а"));
        EXPECT_FALSE(grid->EditorMode());
        EXPECT_FALSE(editorShown());
    }
}

TEST_F(Editor, aSwallowedKeyDownGivesNoKeyPress)
{
    grid->swallow = {Word('A'), VK_RETURN};
    key(Qt::Key_A);
    // The key is logged before it is swallowed, so 65, the code of 'A', appears although no
    // KeyPress follows and no editor opens.
    EXPECT_EQ(logged(QStringLiteral("keydown")), QStringList {QStringLiteral("keydown 65")});
    EXPECT_EQ(logged(QStringLiteral("keypress")), QStringList {});
    EXPECT_FALSE(editorShown());

    grid->swallow = {VK_RETURN};
    grid->ShowEditor();
    grid->log.clear();
    key(Qt::Key_Return);
    EXPECT_EQ(logged(QStringLiteral("keypress")), QStringList {});
    // An unswallowed Enter would have closed the editor, as the toggle test shows.
    EXPECT_TRUE(editorShown());
}

TEST_F(Editor, altDownAsksForTheDropDownAndKeepsTheRowWhenTaken)
{
    grid->dropDown = true;
    grid->ShowEditor();
    key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(logged(QStringLiteral("dropdown")), QStringList {QStringLiteral("dropdown")});
    // Plain Down would have moved to row 2. The row stays because EditorDropDown answered true.
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_TRUE(editorShown());
}

TEST_F(Editor, aKeyPressHandlerThatDropsTheWidgetLeavesNoEditorBehind)
{
    OwnedPtr<TWidgetDropper> dropper(TWidgetDropper::Create(nullptr));
    dropper->control = grid;
    grid->ShowEditor();
    ASSERT_EQ(focused(), editor());
    // Becomes null when the widget is really deleted, which editor() cannot tell, since it returns
    // null as soon as the grid lets go of it.
    const QPointer<QLineEdit> old = editor();
    grid->OnKeyPress = MakeMethod<&TWidgetDropper::KeyPress>(dropper.get());
    type(QStringLiteral("я"));
    EXPECT_FALSE(grid->HandleAllocated());
    EXPECT_EQ(editor(), nullptr);
    EXPECT_FALSE(editorShown());
    // The handler ran before the letter was entered, so nothing may be written once the widget is
    // gone.
    EXPECT_EQ(logged(QStringLiteral("set")), QStringList {});
    // The old editor goes with its viewport.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

} // namespace
} // namespace kiv
