// The record grid's widget-free rules: the key remapping, the record bar's codes and the
// parameter reference under the mouse.
#include "controls/grids/kivdbrecgrid.h"
#include "platform/grids/tcustomgrid.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {
using namespace Qt::StringLiterals;

// Rows with Shift come back unchanged, as do Tab, Home, Ctrl+Home and Ctrl+Left; the rest change
// the key, the shift state or both. Ctrl+Up and Ctrl+Down only lose their Ctrl, which gives back
// the plain Up and Down that the unmodified keys turn into Left and Right.
TEST(RecordGridKeys, RemapTable)
{
    struct Case
    {
        const char *name;
        Word key;
        TShiftState shift;
        // Decides what plain Left and Right become: Up and Down when true, a dropped key when
        // false.
        bool sideKeys;
        // 0 stands for a dropped key.
        Word mapped;
        TShiftState mappedShift;
    };
    const Case cases[] = {
        {"PageUp", VK_PRIOR, {}, true, VK_HOME, {}},
        {"PageDown", VK_NEXT, {}, false, VK_END, {}},
        {"Up", VK_UP, {}, false, VK_LEFT, {}},
        {"Down", VK_DOWN, {}, false, VK_RIGHT, {}},
        {"Left with side keys", VK_LEFT, {}, true, VK_UP, {}},
        {"Right with side keys", VK_RIGHT, {}, true, VK_DOWN, {}},
        {"Left dropped", VK_LEFT, {}, false, 0, {}},
        {"Right dropped", VK_RIGHT, {}, false, 0, {}},
        {"Ctrl+PageUp", VK_PRIOR, {ssCtrl}, true, VK_HOME, {}},
        {"Ctrl+PageDown", VK_NEXT, {ssCtrl}, true, VK_END, {}},
        {"Ctrl+Up", VK_UP, {ssCtrl}, false, VK_UP, {}},
        {"Ctrl+Down", VK_DOWN, {ssCtrl}, false, VK_DOWN, {}},
        {"Ctrl+Home keeps Ctrl", VK_HOME, {ssCtrl}, true, VK_HOME, {ssCtrl}},
        {"Ctrl+Left keeps Ctrl", VK_LEFT, {ssCtrl}, false, VK_LEFT, {ssCtrl}},
        {"Shift+Up untouched", VK_UP, {ssShift}, true, VK_UP, {ssShift}},
        {"Ctrl+Shift+Down untouched", VK_DOWN, {ssCtrl, ssShift}, true, VK_DOWN, {ssCtrl, ssShift}},
        {"Tab", VK_TAB, {}, true, VK_TAB, {}},
        {"Home", VK_HOME, {}, true, VK_HOME, {}},
    };
    for (const Case &c : cases) {
        const TRemappedKey remapped = RemapRecordGridKey(c.key, c.shift, c.sideKeys);
        EXPECT_EQ(remapped.key, c.mapped) << c.name;
        // The shift state matters as much as the key: Ctrl+PageUp has to come out as plain Home,
        // because Ctrl+Home is a different key that the table keeps apart.
        EXPECT_EQ(remapped.shift, c.mappedShift) << c.name;
    }
}

// Line steps leave the visible columns, counted from the zero-based column 2 of 4: left is -(2 +
// 1) = -3, one before the first column, and right is 4 - 2 = 2, one after the last. Page steps are
// 4 either way.
TEST(RecordGridBar, HorizontalCodesMoveRecords)
{
    struct Case
    {
        const char *name;
        int code, position;
        // With record numbers the thumb position is the record to go to, with 1 and 50 giving
        // First and Last. Without them the positions 0 to 4 mean first, page back, stay, page
        // forward and last.
        bool hasRecNo;
        TRecordMove::Kind kind;
        int value;
    };
    // Current record column 2 of 4 visible, the link holds 4, the set 50.
    const Case cases[] = {
        {"line left", SB_LINEUP, 0, true, TRecordMove::By, -3},
        {"line right", SB_LINEDOWN, 0, true, TRecordMove::By, 2},
        {"page left", SB_PAGEUP, 0, true, TRecordMove::By, -4},
        {"page right", SB_PAGEDOWN, 0, false, TRecordMove::By, 4},
        {"to the start", SB_TOP, 0, true, TRecordMove::First, 0},
        {"to the end", SB_BOTTOM, 0, false, TRecordMove::Last, 0},
        {"thumb 0 without numbers", SB_THUMBPOSITION, 0, false, TRecordMove::First, 0},
        {"thumb 1 without numbers", SB_THUMBPOSITION, 1, false, TRecordMove::By, -4},
        {"thumb 2 without numbers", SB_THUMBPOSITION, 2, false, TRecordMove::None, 0},
        {"thumb 3 without numbers", SB_THUMBPOSITION, 3, false, TRecordMove::By, 4},
        {"thumb 4 without numbers", SB_THUMBPOSITION, 4, false, TRecordMove::Last, 0},
        {"thumb 1 with numbers", SB_THUMBPOSITION, 1, true, TRecordMove::First, 0},
        {"thumb 2 with numbers", SB_THUMBPOSITION, 2, true, TRecordMove::RecNo, 2},
        {"thumb 49 with numbers", SB_THUMBPOSITION, 49, true, TRecordMove::RecNo, 49},
        {"thumb 50 with numbers", SB_THUMBPOSITION, 50, true, TRecordMove::Last, 0},
        {"track", SB_THUMBTRACK, 10, true, TRecordMove::None, 0},
        {"end scroll", SB_ENDSCROLL, 0, true, TRecordMove::None, 0},
    };
    for (const Case &c : cases) {
        const TRecordMove move = RecordBarMove(c.code, c.position, 2, 4, 4, c.hasRecNo, 50);
        EXPECT_EQ(move.kind, c.kind) << c.name;
        // The value has no meaning for None, so it is compared for the other kinds only; First and
        // Last carry 0.
        if (c.kind != TRecordMove::None) {
            EXPECT_EQ(move.value, c.value) << c.name;
        }
    }
}

// The number is what is written after the colon, the position is the place in the statement's
// parameter list. In the first text ":5" is number 5 at position 2 and ":-5" is number -5 at
// position 3.
TEST(RecordGridHint, ParameterReferenceUnderACharacter)
{
    struct Case
    {
        QString text;
        QString under; // the character's text and the occurrence searched for
        int occurrence;
        // Number 0 means that no parameter was found, which is why ":0" counts as none.
        int number, position;
    };
    const QString upd = u"EXEC UPD_ITEM :1, :5, :-5"_s;
    // The second statement starts its own count: one comma lies between ";" and ":12", so its
    // position is 2, where counting from the start of the text would give 3.
    const QString two = u"EXEC A :1, :2; EXEC B :3, :12"_s;
    const Case cases[] = {
        {upd, u"-5"_s, 0, -5, 3},
        {upd, u":-"_s, 0, -5, 3}, // the colon itself
        {upd, u"5,"_s, 0, 5, 2},
        {upd, u":1"_s, 0, 1, 1},
        {upd, u"EXEC"_s, 0, 0, 0}, // no colon before
        {two, u"12"_s, 0, 12, 2}, // commas counted from the ";"
        {two, u"3,"_s, 0, 3, 1},
        {two, u"2;"_s, 0, 2, 2},
        {u":7 at the start"_s, u"7"_s, 0, 0, 0}, // a colon on the first character does not count
        {u"x :0"_s, u"0"_s, 0, 0, 0},
        {u"x :abc"_s, u"b"_s, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const int index = int(c.text.indexOf(c.under));
        // A search text that is not found would give -1, which itself yields number 0, so a
        // mistyped row expecting 0 would pass without this check.
        ASSERT_GE(index, 0);
        const int at = index;
        const TParamReference reference = ParamReferenceAt(c.text, at);
        EXPECT_EQ(reference.number, c.number) << c.text.toStdString() << " @" << at;
        EXPECT_EQ(reference.position, c.position) << c.text.toStdString() << " @" << at;
    }
    // One before the first character and one past the last are both accepted and give no
    // reference.
    EXPECT_EQ(ParamReferenceAt(upd, -1).number, 0);
    EXPECT_EQ(ParamReferenceAt(upd, int(upd.size())).number, 0);
    // The digits among the next 100 characters only.
    EXPECT_EQ(ParamReferenceAt(u"x :"_s + QString(120, u'1'), 3).number, 0) << "overflow guarded";
}

TEST(RecordGridHint, CharacterByHalving)
{
    // Ten pixels a character.
    const auto width = [](QStringView part) { return int(part.size()) * 10; };
    struct Case
    {
        int offset, index;
    };
    // Character i covers the offsets 10 * i + 1 to 10 * i + 10, so 10 is still character 0 and 11
    // is character 1. Offset 0 belongs to the first character too, while 101 and -3 lie outside
    // the text and give -1.
    const Case cases[] = {{0, 0}, {1, 0}, {10, 0}, {11, 1}, {55, 5}, {100, 9}, {101, -1}, {-3, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(CharIndexAtOffset(u"0123456789"_s, c.offset, width), c.index) << c.offset;
    // An empty text has no character to return, so even a small positive offset gives -1.
    EXPECT_EQ(CharIndexAtOffset(QString(), 5, width), -1);
}

} // namespace
} // namespace kiv
