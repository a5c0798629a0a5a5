/*
 * Lets scripts work with the control base classes by describing their methods, properties and
 * constants as rows of one binding table. Most rows point straight at class library members; the
 * rest go through small adapters that narrow a number, pass an object through CheckNil or keep a
 * value the library has no place for. The table is built on the first request and then shared, and
 * registration hands that same table to RegisterBindingTable. Drag cursors are the only other
 * state held here, in a map shared by their getter and setter.
 */
#include "scripthost/forms/controlsscriptlib.h"

#include "platform/classes/weakref.h"
#include "platform/core/variant.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/tcontrol.h"
#include "platform/forms/kernel/tcustomcontrol.h"
#include "platform/forms/kernel/twincontrol.h"

#include <unordered_map>

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

// The class library keeps no drag cursor of its own; scripts' values live here, held weakly so
// that a freed control's address taken by a new one reads the default again.
constexpr TCursor kDragCursor = -12;

// The map is keyed by bare address, which says nothing about whether the control still exists. The
// weak reference beside the cursor answers that, so an entry counts only while its reference still
// gives the control being asked about.
struct DragCursorEntry
{
    WeakRef<TControl> control;
    TCursor cursor = kDragCursor;
};

// The map is created on first use and lives until the process ends. It is returned by reference so
// that dragCursor and setDragCursor work on the same entries.
std::unordered_map<const TControl *, DragCursorEntry> &dragCursors()
{
    static std::unordered_map<const TControl *, DragCursorEntry> cursors;
    return cursors;
}

// 16-bit values through the Variant conversion: out of range raises its overflow error.
std::int16_t smallint(const Variant &value)
{
    // The range check is in VarAsType; the cast after it only changes the type. With the cast
    // alone, 40000 would wrap to -25536 instead of raising.
    return std::int16_t(VarAsType(value, varSmallint).toInt());
}

Variant dragCursor(TWinControl *self)
{
    auto &cursors = dragCursors();
    const auto found = cursors.find(self);
    // Two cases read as the default: a control that was never given a cursor, and an entry left by
    // a freed control at the same address. If a control set to -3 is freed and a new one takes its
    // address, the old reference no longer gives self and the new control reads -12.
    if (found == cursors.end() || found->second.control.get() != self)
        return Variant(short(kDragCursor));
    return Variant(short(found->second.cursor));
}

void setDragCursor(TWinControl *self, const Variant &value)
{
    // The conversion comes before the map is touched, so a value that raises leaves the earlier
    // cursor in place.
    const TCursor cursor = smallint(value);
    auto &cursors = dragCursors();
    // Freed controls do not announce themselves here, so each write first sweeps out the entries
    // whose control is gone. Without this the map would grow with every control that was ever
    // given a cursor.
    std::erase_if(cursors, [](const auto &entry) { return !entry.second.control; });
    // A second write for the same control replaces its entry. The cursor is only remembered for
    // scripts to read back; nothing is passed on to the control.
    cursors[self] = {WeakRef<TControl>(self), cursor};
}

Variant tabOrder(TWinControl *self)
{
    // Read as a 16-bit value, the same width that setTabOrder accepts.
    return Variant(short(self->TabOrder()));
}

void setTabOrder(TWinControl *self, const Variant &value)
{
    // An order outside -32768..32767 raises during the conversion, before the control is asked to
    // move.
    self->SetTabOrder(smallint(value));
}

// The message number as an unsigned 32-bit value, checked before anything is sent.
std::int64_t perform(
    TControl *self, const Variant &message, std::int64_t wParam, std::int64_t lParam)
{
    // Read back as 64-bit because the upper half of the unsigned range, from 2147483648 on, does
    // not fit a signed 32-bit integer.
    const auto number = std::uint32_t(VarAsType(message, varLongWord).toUInt64());
    // Both parameters are cut to pointer width, so a 32-bit process keeps only their low halves.
    // The result is widened back to 64 bits for the script.
    return std::int64_t(self->Perform(number, std::intptr_t(wParam), std::intptr_t(lParam)));
}

void insertControl(TWinControl *self, TControl *control)
{
    // CheckNil runs on the argument before InsertControl is entered, so the parent's list is not
    // touched until the check has passed.
    self->InsertControl(CheckNil(control));
}

void removeControl(TWinControl *self, TControl *control)
{
    self->RemoveControl(CheckNil(control));
}

void setParent(TControl *self, TWinControl *parent)
{
    // Nil is a legal value here and reaches SetParent as it is: it leaves the control without a
    // parent. That is why there is no CheckNil as in insertControl.
    self->SetParent(parent);
}

void setFont(TWinControl *self, TFont *font)
{
    // A font has to be an object, so it passes CheckNil first, unlike the menu in setPopupMenu.
    self->SetFont(CheckNil(font));
}

void setPopupMenu(TWinControl *self, TPopupMenu *menu)
{
    // Nil is passed on, since a control may have no popup menu.
    self->SetPopupMenu(menu);
}

// A member declared in TControl but offered under TWinControl needs that class as the last
// template argument; adapters that take a TWinControl get it from their own signature. Align,
// Enabled, ShowHint and Visible therefore have two rows, one for each class. A property row with a
// getter alone, such as ControlCount, is read-only.
TBindingTable controlsTable()
{
    // Class rows come first, then the members that refer to them, then the constants. The cursor
    // constants are 16-bit like the result of dragCursor, so a script compares values of one type.
    return {
        ClassRow<TControl>(),
        ClassRow<TWinControl>(),
        ClassRow<TCustomControl>(),

        ProcRow<&TControl::BringToFront>(u"TCONTROL.BRINGTOFRONT"_s),
        ProcRow<&TControl::Hide>(u"TCONTROL.HIDE"_s),
        ProcRow<&TControl::Invalidate>(u"TCONTROL.INVALIDATE"_s),
        FuncRow<&perform>(u"TCONTROL.PERFORM"_s),
        ProcRow<&TControl::Refresh>(u"TCONTROL.REFRESH"_s),
        ProcRow<&TControl::Repaint>(u"TCONTROL.REPAINT"_s),
        ProcRow<&TControl::SendToBack>(u"TCONTROL.SENDTOBACK"_s),
        ProcRow<&TControl::SetBounds>(u"TCONTROL.SETBOUNDS"_s),
        ProcRow<&TControl::Show>(u"TCONTROL.SHOW"_s),
        ProcRow<&TControl::Update>(u"TCONTROL.UPDATE"_s),
        FuncRow<&TWinControl::CanFocus>(u"TWINCONTROL.CANFOCUS"_s),
        FuncRow<&TWinControl::ContainsControl>(u"TWINCONTROL.CONTAINSCONTROL"_s),
        FuncRow<&TWinControl::Focused>(u"TWINCONTROL.FOCUSED"_s),
        ProcRow<&insertControl>(u"TWINCONTROL.INSERTCONTROL"_s),
        ProcRow<&removeControl>(u"TWINCONTROL.REMOVECONTROL"_s),
        ProcRow<&TWinControl::ScaleBy>(u"TWINCONTROL.SCALEBY"_s),
        ProcRow<&TWinControl::ScrollBy>(u"TWINCONTROL.SCROLLBY"_s),
        ProcRow<&TWinControl::SetFocus>(u"TWINCONTROL.SETFOCUS"_s),

        PropRow<&TControl::Align, &TControl::SetAlign>(u"TCONTROL.ALIGN"_s),
        PropRow<&TControl::ClientHeight, &TControl::SetClientHeight>(u"TCONTROL.CLIENTHEIGHT"_s),
        PropRow<&TControl::ClientWidth, &TControl::SetClientWidth>(u"TCONTROL.CLIENTWIDTH"_s),
        PropRow<&TControl::Parent, &setParent>(u"TCONTROL.PARENT"_s),
        PropRow<&TControl::ShowHint, &TControl::SetShowHint>(u"TCONTROL.SHOWHINT"_s),
        PropRow<&TControl::Visible, &TControl::SetVisible>(u"TCONTROL.VISIBLE"_s),
        PropRow<&TControl::Enabled, &TControl::SetEnabled>(u"TCONTROL.ENABLED"_s),
        PropRow<&TControl::Caption, &TControl::SetCaption>(u"TControl.CAPTION"_s),
        PropRow<&TWinControl::ControlCount>(u"TWINCONTROL.CONTROLCOUNT"_s),
        PropRow<&TWinControl::Showing>(u"TWINCONTROL.SHOWING"_s),
        PropRow<&TControl::HelpContext, &TControl::SetHelpContext, void, TWinControl>(
            u"TWINCONTROL.HELPCONTEXT"_s),
        PropRow<&TControl::Align, &TControl::SetAlign, void, TWinControl>(u"TWINControl.ALIGN"_s),
        PropRow<&TControl::Text, &TControl::SetText, void, TWinControl>(u"TWINControl.TEXT"_s),
        PropRow<&TControl::Color, &TControl::SetColor, void, TWinControl>(u"TWINControl.COLOR"_s),
        PropRow<&dragCursor, &setDragCursor>(u"TWINControl.DRAGCURSOR"_s),
        PropRow<&TControl::DragMode, &TControl::SetDragMode, void, TWinControl>(
            u"TWINControl.DRAGMODE"_s),
        PropRow<&TControl::Enabled, &TControl::SetEnabled, void, TWinControl>(
            u"TWINControl.ENABLED"_s),
        PropRow<&TControl::ParentColor, &TControl::SetParentColor, void, TWinControl>(
            u"TWINControl.PARENTCOLOR"_s),
        PropRow<&TControl::ParentFont, &TControl::SetParentFont, void, TWinControl>(
            u"TWINControl.PARENTFONT"_s),
        PropRow<&TControl::ParentShowHint, &TControl::SetParentShowHint, void, TWinControl>(
            u"TWINControl.PARENTSHOWHINT"_s),
        PropRow<&TControl::ShowHint, &TControl::SetShowHint, void, TWinControl>(
            u"TWINControl.SHOWHINT"_s),
        PropRow<&TWinControl::TabStop, &TWinControl::SetTabStop>(u"TWINControl.TABSTOP"_s),
        PropRow<&TControl::Visible, &TControl::SetVisible, void, TWinControl>(
            u"TWINControl.VISIBLE"_s),
        PropRow<&TControl::Font, &setFont, void, TWinControl>(u"TWINControl.FONT"_s),
        PropRow<&TControl::PopupMenu, &setPopupMenu, void, TWinControl>(u"TWINControl.POPUPMENU"_s),
        PropRow<&tabOrder, &setTabOrder>(u"TWINControl.TABORDER"_s),

        ConstRow(u"clNavy"_s, Variant(std::int32_t(0x800000))),
        ConstRow(u"crDefault"_s, Variant(short(0))),
        ConstRow(u"crArrow"_s, Variant(short(-2))),
        ConstRow(u"crCross"_s, Variant(short(-3))),
        ConstRow(u"crSize"_s, Variant(short(-22))),
        ConstRow(u"crIBeam"_s, Variant(short(-4))),
        ConstRow(u"crHourglass"_s, Variant(short(-11))),
        ConstRow(u"crDrag"_s, Variant(short(-12))),
        OrdinalConstRow(u"alNone"_s, alNone),
        OrdinalConstRow(u"alTop"_s, alTop),
        OrdinalConstRow(u"alBottom"_s, alBottom),
        OrdinalConstRow(u"alLeft"_s, alLeft),
        OrdinalConstRow(u"alRight"_s, alRight),
        OrdinalConstRow(u"alClient"_s, alClient),
        OrdinalConstRow(u"dmAutomatic"_s, dmAutomatic),
        OrdinalConstRow(u"dmManual"_s, dmManual),
        OrdinalConstRow(u"mbLeft"_s, mbLeft),
        OrdinalConstRow(u"mbRight"_s, mbRight),
        OrdinalConstRow(u"mbMiddle"_s, mbMiddle),
    };
}

} // namespace

// The local static is initialised once, on the first call. Later calls return the same constant
// table, and the reference stays valid until static objects are destroyed at exit.
const TBindingTable &ControlsScriptTable()
{
    static const TBindingTable table = controlsTable();
    return table;
}

void RegisterControlsScriptLib()
{
    RegisterBindingTable(ControlsScriptTable());
}

} // namespace kiv
