/*
 * Checks the translation between Qt's keys, modifiers and mouse buttons and the virtual keys,
 * shift states and shortcuts used here, mostly through tables of rows. Key events go one way, to a
 * virtual key and a TShiftState; shortcuts go both ways between number and text, with a looser
 * reading for text that people type. SCOPED_TRACE names the failing row.
 */
#include "platform/ui/keyboard.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

TEST(Keyboard, qtKeysAndModifiersGiveVirtualKeysAndShiftStates)
{
    // Several Qt keys share one virtual key: Key_Backtab becomes VK_TAB with the shift kept in the
    // modifiers, and Key_Enter becomes VK_RETURN like Key_Return. Digits and letters give their
    // character code, as 55 for '7' and 83 for 'S'. Function keys count up from F1, so F12 is 112
    // + 11 = 123. A key without a counterpart gives 0.
    const struct Row
    {
        const char *name;
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        Word vk;
        TShiftState shift;
    } rows[] = {
        {"backspace", Qt::Key_Backspace, {}, VK_BACK, {}},
        {"tab", Qt::Key_Tab, {}, VK_TAB, {}},
        {"back tab", Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB, {ssShift}},
        {"return", Qt::Key_Return, {}, VK_RETURN, {}},
        {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN, {}},
        {"escape", Qt::Key_Escape, {}, VK_ESCAPE, {}},
        {"space", Qt::Key_Space, {}, VK_SPACE, {}},
        {"page up", Qt::Key_PageUp, {}, VK_PRIOR, {}},
        {"page down", Qt::Key_PageDown, {}, VK_NEXT, {}},
        {"end", Qt::Key_End, {}, VK_END, {}},
        {"home", Qt::Key_Home, {}, VK_HOME, {}},
        {"left", Qt::Key_Left, {}, VK_LEFT, {}},
        {"up", Qt::Key_Up, {}, VK_UP, {}},
        {"right", Qt::Key_Right, {}, VK_RIGHT, {}},
        {"down", Qt::Key_Down, {}, VK_DOWN, {}},
        {"insert", Qt::Key_Insert, {}, VK_INSERT, {}},
        {"delete", Qt::Key_Delete, {}, VK_DELETE, {}},
        {"shift", Qt::Key_Shift, Qt::ShiftModifier, VK_SHIFT, {ssShift}},
        {"control", Qt::Key_Control, Qt::ControlModifier, VK_CONTROL, {ssCtrl}},
        {"alt", Qt::Key_Alt, Qt::AltModifier, VK_MENU, {ssAlt}},
        {"digit", Qt::Key_7, {}, 55, {}},
        {"letter with Ctrl", Qt::Key_S, Qt::ControlModifier, 83, {ssCtrl}},
        {"Ctrl+Alt+Shift", Qt::Key_X, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, 88,
            {ssShift, ssAlt, ssCtrl}},
        {"F1", Qt::Key_F1, {}, 112, {}},
        {"F12", Qt::Key_F12, {}, 123, {}},
        {"no code", Qt::Key_VolumeUp, {}, 0, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VirtualKeyOfQtKey(row.qtKey), row.vk);
        // Modifiers without a shift state are dropped: KeypadModifier on the keypad's Enter gives
        // the empty set.
        EXPECT_EQ(ShiftStateOfQt(row.modifiers), row.shift);
    }
}

TEST(Keyboard, mouseButtonsJoinTheShiftState)
{
    // The buttons are a second argument, and their states join those of the modifiers in a single
    // set.
    EXPECT_EQ(ShiftStateOfQt(Qt::ShiftModifier, Qt::LeftButton | Qt::MiddleButton),
        (TShiftState {ssShift, ssLeft, ssMiddle}));
    EXPECT_EQ(ShiftStateOfQt({}, Qt::RightButton), TShiftState {ssRight});
}

TEST(Keyboard, theShiftStateBitsAreTheStoredOnes)
{
    // Each state's bit is fixed by its position: ssShift is 1 << 0, ssAlt 1 << 1, ssCtrl 1 << 2
    // and ssDouble 1 << 6 = 64. Reordering the states would change the meaning of numbers already
    // stored.
    EXPECT_EQ(TShiftState {ssShift}.bits(), 1u);
    EXPECT_EQ(TShiftState {ssAlt}.bits(), 2u);
    EXPECT_EQ(TShiftState {ssCtrl}.bits(), 4u);
    EXPECT_EQ(TShiftState {ssDouble}.bits(), 64u);
}

TEST(Keyboard, shortcutTextsBothWays)
{
    // Only the spelling that ShortCutToText itself writes can stand here, since each row is
    // checked in both directions: modifiers in the order Ctrl, Alt, Shift, and the short names
    // BkSp and Del. VK_F1 + 6 is F7, as F1 is offset 0.
    const struct Row
    {
        const char *text;
        TShortCut shortCut;
    } rows[] = {
        {"Ctrl+S", TShortCut(scCtrl | 'S')},
        {"F7", TShortCut(VK_F1 + 6)},
        {"Shift+F3", TShortCut(scShift | (VK_F1 + 2))},
        {"Ctrl+Shift+Space", TShortCut(scCtrl | scShift | VK_SPACE)},
        {"Alt+Enter", TShortCut(scAlt | VK_RETURN)},
        {"Ctrl+F4", TShortCut(scCtrl | (VK_F1 + 3))},
        {"Alt+BkSp", TShortCut(scAlt | VK_BACK)},
        {"Ctrl+Alt+Shift+X", TShortCut(scCtrl | scAlt | scShift | 'X')},
        {"Ctrl+Tab", TShortCut(scCtrl | VK_TAB)},
        {"Ctrl+N", TShortCut(scCtrl | 'N')},
        {"Del", VK_DELETE},
        {"F12", VK_F12},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ShortCutToText(row.shortCut), QString::fromLatin1(row.text));
        EXPECT_EQ(TextToShortCut(QString::fromLatin1(row.text)), row.shortCut);
    }
}

TEST(Keyboard, shortcutTextsReadInAnyOrderAndCase)
{
    // Reading ignores case and the order of modifiers, and takes Backspace as well as BkSp. A text
    // with any part that can't be read gives 0 as a whole: "Ctrl+" doesn't come back as a bare
    // scCtrl, and F0 and F25 are refused as numbers out of range.
    const struct Row
    {
        const char *text;
        TShortCut shortCut;
    } rows[] = {
        {"Ctrl+Backspace", TShortCut(scCtrl | VK_BACK)},
        {"Backspace", VK_BACK},
        {"shift+ctrl+space", TShortCut(scCtrl | scShift | VK_SPACE)},
        {"ALT+ENTER", TShortCut(scAlt | VK_RETURN)},
        {"ctrl+s", TShortCut(scCtrl | 'S')},
        {"f7", TShortCut(VK_F1 + 6)},
        {"", 0},
        {"Ctrl+", 0},
        {"Ctrl+Nothing", 0},
        {"Hyper+S", 0},
        {"F0", 0},
        {"F25", 0},
        {"F+1", 0},
        {"SS", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(TextToShortCut(QString::fromLatin1(row.text)), row.shortCut);
    }
}

TEST(Keyboard, shortcutsSplitIntoKeyAndShift)
{
    Word key = 0;
    TShiftState shift;
    ShortCutToKey(ShortCut('S', {ssCtrl, ssShift}), key, shift);
    EXPECT_EQ(key, 'S');
    EXPECT_EQ(shift, (TShiftState {ssCtrl, ssShift}));
    // The counterpart of the empty text that reads as 0: no shortcut has no text.
    EXPECT_EQ(ShortCutToText(0), QString());
    // Two Qt keys lead to VK_RETURN, so the way back has to settle on one, the main Return key.
    EXPECT_EQ(QtKeyOfVirtualKey(VK_RETURN), int(Qt::Key_Return));
    EXPECT_EQ(QtKeyOfVirtualKey(VK_F1 + 4), int(Qt::Key_F5));
}

} // namespace
} // namespace kiv
