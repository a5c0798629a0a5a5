/*
 * Converts between key codes, Qt keys, shortcut values and shortcut texts. A shortcut holds the
 * key code in its low byte and the modifiers as bits above it; its text is the modifier names
 * followed by the key name. Letters, digits and function keys are worked out by range, the other
 * keys through one table searched from the top. Where two rows share a code, the first decides the
 * way back to a Qt key, so the order of rows matters.
 */
#include "platform/ui/keyboard.h"

#include <QStringList>

#include <array>

namespace kiv {

namespace {

struct KeyEntry
{
    Word vk;
    int qtKey;
    const char16_t *name; // the shortcut text, or nullptr
};

// The one table of keys: virtual-key code, Qt key and shortcut name. Letters, digits and
// function keys follow it by their ranges.
constexpr std::array kKeys {
    KeyEntry {VK_BACK, Qt::Key_Backspace, u"BkSp"},
    KeyEntry {VK_TAB, Qt::Key_Tab, u"Tab"},
    KeyEntry {VK_TAB, Qt::Key_Backtab, nullptr},
    KeyEntry {VK_RETURN, Qt::Key_Return, u"Enter"},
    KeyEntry {VK_RETURN, Qt::Key_Enter, nullptr},
    KeyEntry {VK_SHIFT, Qt::Key_Shift, nullptr},
    KeyEntry {VK_CONTROL, Qt::Key_Control, nullptr},
    KeyEntry {VK_MENU, Qt::Key_Alt, nullptr},
    KeyEntry {VK_PAUSE, Qt::Key_Pause, nullptr},
    KeyEntry {VK_CAPITAL, Qt::Key_CapsLock, nullptr},
    KeyEntry {VK_ESCAPE, Qt::Key_Escape, u"Esc"},
    KeyEntry {VK_SPACE, Qt::Key_Space, u"Space"},
    KeyEntry {VK_PRIOR, Qt::Key_PageUp, u"PgUp"},
    KeyEntry {VK_NEXT, Qt::Key_PageDown, u"PgDn"},
    KeyEntry {VK_END, Qt::Key_End, u"End"},
    KeyEntry {VK_HOME, Qt::Key_Home, u"Home"},
    KeyEntry {VK_LEFT, Qt::Key_Left, u"Left"},
    KeyEntry {VK_UP, Qt::Key_Up, u"Up"},
    KeyEntry {VK_RIGHT, Qt::Key_Right, u"Right"},
    KeyEntry {VK_DOWN, Qt::Key_Down, u"Down"},
    KeyEntry {VK_SNAPSHOT, Qt::Key_Print, nullptr},
    KeyEntry {VK_INSERT, Qt::Key_Insert, u"Ins"},
    KeyEntry {VK_DELETE, Qt::Key_Delete, u"Del"},
    KeyEntry {VK_LWIN, Qt::Key_Meta, nullptr},
    KeyEntry {VK_APPS, Qt::Key_Menu, nullptr},
    KeyEntry {VK_NUMLOCK, Qt::Key_NumLock, nullptr},
    KeyEntry {VK_SCROLL, Qt::Key_ScrollLock, nullptr},
    KeyEntry {186, Qt::Key_Semicolon, nullptr},
    KeyEntry {187, Qt::Key_Equal, nullptr},
    KeyEntry {188, Qt::Key_Comma, nullptr},
    KeyEntry {189, Qt::Key_Minus, nullptr},
    KeyEntry {190, Qt::Key_Period, nullptr},
    KeyEntry {191, Qt::Key_Slash, nullptr},
    KeyEntry {192, Qt::Key_QuoteLeft, nullptr},
    KeyEntry {219, Qt::Key_BracketLeft, nullptr},
    KeyEntry {220, Qt::Key_Backslash, nullptr},
    KeyEntry {221, Qt::Key_BracketRight, nullptr},
    KeyEntry {222, Qt::Key_Apostrophe, nullptr},
};

// Names read besides those written.
constexpr std::array<std::pair<const char16_t *, Word>, 1> kInputAliases {
    {{u"Backspace", VK_BACK}}};

// F1 to F24, which have consecutive codes in both numberings.
constexpr int kFunctionKeys = 24;

QString keyName(Word key)
{
    // For digits and letters the virtual-key code is the character code, so 65 gives "A".
    if ((key >= VK_0 && key <= VK_0 + 9) || (key >= VK_A && key <= VK_A + 25))
        return QString(QChar(key));
    if (key >= VK_F1 && key < VK_F1 + kFunctionKeys)
        return QStringLiteral("F%1").arg(key - VK_F1 + 1);
    for (const KeyEntry &entry : kKeys) {
        // Rows without a name are passed over; a key with no named row, such as VK_SHIFT, ends in
        // an empty text.
        if (entry.vk == key && entry.name)
            return QString::fromUtf16(entry.name);
    }
    return QString();
}

Word keyOfName(const QString &name)
{
    // Taken before the function keys, so that a lone F is the letter.
    if (name.size() == 1) {
        const QChar c = name.front().toUpper();
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
            return c.unicode();
    }
    if (name.size() >= 2 && name.front().toUpper() == u'F') {
        bool ok = false;
        const int number = name.mid(1).toInt(&ok);
        // toInt also takes forms keyName never writes. F05 fails on the leading zero, F+5 on the
        // digit test, F0 and F25 on the range; F12 gives VK_F1 + 11.
        if (ok && number >= 1 && number <= kFunctionKeys && !name.mid(1).startsWith(u'0')
            && name.mid(1).at(0).isDigit())
            return Word(VK_F1 + number - 1);
    }
    for (const KeyEntry &entry : kKeys) {
        if (entry.name && name.compare(QString::fromUtf16(entry.name), Qt::CaseInsensitive) == 0)
            return entry.vk;
    }
    for (const auto &[alias, key] : kInputAliases) {
        if (name.compare(QString::fromUtf16(alias), Qt::CaseInsensitive) == 0)
            return key;
    }
    return 0;
}

// The written order of the modifiers.
struct ModifierName
{
    TShortCut bit;
    const char16_t *name;
};
constexpr std::array<ModifierName, 3> kModifiers {
    {{scCtrl, u"Ctrl+"}, {scAlt, u"Alt+"}, {scShift, u"Shift+"}}};

} // namespace

const TypeInfo *TypeInfoOfShortCut()
{
    static const TypeInfo info
        = TypeInfo::ordinal(QStringLiteral("TShortCut"), tkInteger, TOrdType::otUWord, 0, 0xFFFF);
    return &info;
}

TShortCut ShortCut(Word key, TShiftState shift)
{
    // Only the low byte is kept, so that a larger code cannot set modifier bits.
    TShortCut result = key & 0xFF;
    if (shift.contains(ssShift))
        result |= scShift;
    if (shift.contains(ssCtrl))
        result |= scCtrl;
    if (shift.contains(ssAlt))
        result |= scAlt;
    return result;
}

void ShortCutToKey(TShortCut shortCut, Word &key, TShiftState &shift)
{
    key = shortCut & 0xFF;
    // Cleared first, so that mouse buttons or other flags the caller had set do not stay.
    shift = {};
    shift.set(ssShift, shortCut & scShift);
    shift.set(ssCtrl, shortCut & scCtrl);
    shift.set(ssAlt, shortCut & scAlt);
}

QString ShortCutToText(TShortCut shortCut)
{
    const QString name = keyName(shortCut & 0xFF);
    // Without a key name there is no text, even when modifiers are set.
    if (name.isEmpty())
        return QString();
    QString text;
    // The table's order is the written one: VK_DELETE with scShift and scCtrl gives
    // Ctrl+Shift+Del.
    for (const ModifierName &modifier : kModifiers) {
        if (shortCut & modifier.bit)
            text += QString::fromUtf16(modifier.name);
    }
    return text + name;
}

TShortCut TextToShortCut(const QString &text)
{
    QString rest = text.trimmed();
    TShortCut modifiers = 0;
    // Repeats until a pass strips nothing, so modifiers are read in whatever order: Shift+Ctrl+A
    // loses Shift+ in the first pass, Ctrl+ in the second, and leaves A.
    for (bool found = true; found;) {
        found = false;
        for (const ModifierName &modifier : kModifiers) {
            const QString name = QString::fromUtf16(modifier.name);
            if (rest.size() > name.size() && rest.startsWith(name, Qt::CaseInsensitive)) {
                modifiers |= modifier.bit;
                rest = rest.mid(name.size());
                found = true;
            }
        }
    }
    const Word key = keyOfName(rest);
    // An unknown key name voids the modifiers too: Ctrl+Foo gives 0, not a bare scCtrl.
    return key ? TShortCut(key | modifiers) : TShortCut(0);
}

Word VirtualKeyOfQtKey(int qtKey)
{
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return Word(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + kFunctionKeys)
        return Word(VK_F1 + (qtKey - Qt::Key_F1));
    // Several Qt keys may share a code: Key_Tab and Key_Backtab both give VK_TAB.
    for (const KeyEntry &entry : kKeys) {
        if (entry.qtKey == qtKey)
            return entry.vk;
    }
    return 0;
}

int QtKeyOfVirtualKey(Word key)
{
    if ((key >= VK_0 && key <= VK_0 + 9) || (key >= VK_A && key <= VK_A + 25))
        return key;
    if (key >= VK_F1 && key < VK_F1 + kFunctionKeys)
        return Qt::Key_F1 + (key - VK_F1);
    // The first row with the code wins, so VK_RETURN gives Key_Return, never Key_Enter, and a
    // round trip can change the key.
    for (const KeyEntry &entry : kKeys) {
        if (entry.vk == key)
            return entry.qtKey;
    }
    return Qt::Key_unknown;
}

// Modifiers and buttons other than the six tested here, such as the Meta modifier, are dropped.
TShiftState ShiftStateOfQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState shift;
    shift.set(ssShift, modifiers & Qt::ShiftModifier);
    shift.set(ssAlt, modifiers & Qt::AltModifier);
    shift.set(ssCtrl, modifiers & Qt::ControlModifier);
    shift.set(ssLeft, buttons & Qt::LeftButton);
    shift.set(ssRight, buttons & Qt::RightButton);
    shift.set(ssMiddle, buttons & Qt::MiddleButton);
    return shift;
}

} // namespace kiv
