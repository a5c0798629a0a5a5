#pragma once

#include "platform/classes/typeinfo.h"

#include <QString>

#include <cstdint>

namespace kiv {

// Virtual-key codes as the system passes and tests them.
using Word = std::uint16_t;
inline constexpr Word VK_BACK = 8;
inline constexpr Word VK_TAB = 9;
inline constexpr Word VK_RETURN = 13;
inline constexpr Word VK_SHIFT = 16;
inline constexpr Word VK_CONTROL = 17;
inline constexpr Word VK_MENU = 18;
inline constexpr Word VK_PAUSE = 19;
inline constexpr Word VK_CAPITAL = 20;
inline constexpr Word VK_ESCAPE = 27;
inline constexpr Word VK_SPACE = 32;
inline constexpr Word VK_PRIOR = 33;
inline constexpr Word VK_NEXT = 34;
inline constexpr Word VK_END = 35;
inline constexpr Word VK_HOME = 36;
inline constexpr Word VK_LEFT = 37;
inline constexpr Word VK_UP = 38;
inline constexpr Word VK_RIGHT = 39;
inline constexpr Word VK_DOWN = 40;
inline constexpr Word VK_SNAPSHOT = 44;
inline constexpr Word VK_INSERT = 45;
inline constexpr Word VK_DELETE = 46;
inline constexpr Word VK_0 = 48; // "0"-"9" are 48-57
inline constexpr Word VK_A = 65; // "A"-"Z" are 65-90
inline constexpr Word VK_LWIN = 91;
inline constexpr Word VK_APPS = 93;
inline constexpr Word VK_F1 = 112; // VK_F1-VK_F24 are 112-135
inline constexpr Word VK_F2 = 113;
inline constexpr Word VK_F7 = 118;
inline constexpr Word VK_F9 = 120;
inline constexpr Word VK_F12 = 123;
inline constexpr Word VK_NUMLOCK = 144;
inline constexpr Word VK_SCROLL = 145;

KIV_ENUM(TShiftStateEnum, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)
KIV_SET(TShiftState, TShiftStateEnum)

// A key with its modifiers: key + scShift + scCtrl + scAlt.
using TShortCut = Word;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;
// The type of shortcut properties ("TShortCut": written as a number).
const TypeInfo *TypeInfoOfShortCut();

TShortCut ShortCut(Word key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, Word &key, TShiftState &shift);
// "Ctrl+S", "Shift+F3", "Ctrl+Alt+Shift+X", "Alt+BkSp"; "" for 0 or a key without a name.
QString ShortCutToText(TShortCut shortCut);
// Modifiers in any order and letter case, then a key name ("Backspace" is read as well); 0 for
// a text that names no key.
TShortCut TextToShortCut(const QString &text);

// Qt's keys and modifiers as virtual-key codes and shift states; 0 for a key without a code.
Word VirtualKeyOfQtKey(int qtKey);
// The Qt key of a virtual-key code (Qt::Key_unknown for none).
int QtKeyOfVirtualKey(Word key);
TShiftState ShiftStateOfQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});

} // namespace kiv
