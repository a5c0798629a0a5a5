/*
 * Opens the standard controls (edits, labels, buttons, combo and list boxes, scroll bars and
 * others) to scripts through one table of rows. Where a property's own accessors suit a script,
 * the row names them directly. Where they don't, a small function taking the control as its first
 * parameter does the work: it converts a character to text, holds a number to 16 bits, checks a
 * list or rebuilds a text around its selection. StdCtrlsScriptTable builds the table on the first
 * request, and RegisterStdCtrlsScriptLib passes it on.
 */
#include "scripthost/forms/stdctrlsscriptlib.h"

#include "platform/classes/tstrings.h"
#include "platform/forms/containers/tcustomgroupbox.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/controls/tcustomcombobox.h"
#include "platform/forms/controls/tcustomedit.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/controls/tcustomlistbox.h"
#include "platform/forms/controls/tcustommemo.h"
#include "platform/forms/controls/tscrollbar.h"
#include "scripthost/forms/controlrows.h"

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

// The password character as a one-character text; the character 0 when none is set.
QString passwordChar(TEdit *self)
{
    const QChar c = self->PasswordChar();
    // The result is one character long in both cases. With no password character set, the script
    // reads a text holding the character 0 and not an empty text, so code that looks at the first
    // character still finds one.
    return QString(c.isNull() ? QChar(u'\0') : c);
}

// The first character of the value's text; an empty text sets none.
void setPasswordChar(TEdit *self, const QString &text)
{
    // A text of "*#" sets '*' and ignores the rest. The empty case is tested first because front()
    // may not be called on an empty string. Writing back the character 0 that passwordChar returns
    // also sets none, as a QChar of value 0 is the null character.
    self->SetPasswordChar(text.isEmpty() ? QChar() : text.front());
}

// Scroll-bar steps are 16-bit unsigned values (the Variant conversion's overflow error beyond).
Variant largeChange(TScrollBar *self)
{
    // The cast makes the Variant an unsigned 16-bit one, matching the type that setLargeChange
    // converts to.
    return Variant((unsigned short)(self->LargeChange()));
}

void setLargeChange(TScrollBar *self, const Variant &value)
{
    // The range is 0 to 65535. A step of 70000 or -1 fails in the conversion, before
    // SetLargeChange is reached, so the scroll bar keeps its old step. A value that passes fits an
    // int with room to spare.
    self->SetLargeChange(VarAsType(value, varWord).toInt());
}

Variant smallChange(TScrollBar *self)
{
    // Same width as the large step, so a script can copy one into the other without leaving the
    // range.
    return Variant((unsigned short)(self->SmallChange()));
}

void setSmallChange(TScrollBar *self, const Variant &value)
{
    // Converted first and set second, as in setLargeChange: a value out of range leaves the old
    // step in place.
    self->SetSmallChange(VarAsType(value, varWord).toInt());
}

// String-list setters copy the script's list (strings and objects); it stays the script's.
void setLines(TCustomMemo *self, TStrings *lines)
{
    // CheckNil sees the list before the memo does, so the memo's lines are not touched until the
    // check has passed.
    self->SetLines(CheckNil(lines));
}

void setComboItems(TCustomComboBox *self, TStrings *items)
{
    // Bound for TCustomComboBox, and the check comes ahead of any change to the items.
    self->SetItems(CheckNil(items));
}

void setListItems(TCustomListBox *self, TStrings *items)
{
    // The list box counterpart of setComboItems, with the same order of check and copy.
    self->SetItems(CheckNil(items));
}

// A label's focus control is a window control or nil.
void setFocusControl(TLabel *self, TWinControl *control)
{
    // The pointer goes through as it is. The CheckNil of the list setters would be out of place
    // here, because nil is a proper value that means no control is linked.
    self->SetFocusControl(control);
}

// Selected text of a combo box's edit part: replaces the selection.
void setComboSelText(TCustomComboBox *self, const QString &text)
{
    // The text and both ends of the selection are read before anything is written, since replacing
    // the text may move or clear the selection. With "one two three", start 4 and length 3,
    // setting "2" joins "one ", "2" and " three" into "one 2 three".
    const QString whole = self->Text();
    const int start = self->SelStart();
    const int length = self->SelLength();
    // A selection of length 0 makes this an insertion at the caret, and an empty new text makes it
    // a deletion of the selected part.
    self->SetText(whole.left(start) + text + whole.mid(start + length));
    // Puts the caret just behind the inserted text: in the example above, 4 + 1 = 5. The size is
    // cast because Qt 6 counts string lengths in a type wider than int.
    self->SetSelStart(start + int(text.size()));
    // Leaves no selection behind, so a second assignment adds its text after the first one instead
    // of replacing it.
    self->SetSelLength(0);
}

// Many rows bind a member of a base class but name a derived class as the last template argument,
// for instance TCustomLabel::WordWrap for TLabel. This publishes the property under the derived
// class's name, so a script finds it on TLabel and not on TCustomLabel. Rows without that
// argument, such as those of TCustomEdit's selection, belong to the class that the accessor itself
// names. A property wanted on a further class needs a row of its own, as AutoSize has for both
// TLabel and TEdit.
TBindingTable stdCtrlsTable()
{
    // The prefix in a row's name and the class it is bound for have to agree, and nothing in the
    // table compares them: a row called "TEDIT.READONLY" gets its class from the template argument
    // TEdit, not from the text. Getter and setter also come as a pair, so a helper may stand on
    // one side with the class's own member on the other, as in "TCUSTOMCOMBOBOX.SELTEXT".
    return {
        ClassRow<TMemo>(),
        ClassRow<TEdit>(),
        ClassRow<TLabel>(),
        ClassRow<TButton>(),
        ClassRow<TComboBox>(),
        ClassRow<TScrollBar>(),
        ClassRow<TListBox>(),
        ClassRow<TCustomListBox>(),
        ClassRow<TRadioButton>(),
        ClassRow<TCheckBox>(),
        ClassRow<TCustomComboBox>(),
        ClassRow<TButton>(),
        ClassRow<TCustomEdit>(),
        ClassRow<TGroupBox>(),
        ClassRow<TCustomLabel>(),

        OrdinalConstRow(u"taLeftJustify"_s, taLeftJustify),
        OrdinalConstRow(u"taCenter"_s, taCenter),
        OrdinalConstRow(u"taRightJustify"_s, taRightJustify),
        OrdinalConstRow(u"ecUpperCase"_s, ecUpperCase),
        OrdinalConstRow(u"ecLowerCase"_s, ecLowerCase),
        OrdinalConstRow(u"ecNormal"_s, ecNormal),
        OrdinalConstRow(u"ssNone"_s, ssNone),
        OrdinalConstRow(u"ssHorizontal"_s, ssHorizontal),
        OrdinalConstRow(u"ssVertical"_s, ssVertical),
        OrdinalConstRow(u"ssBoth"_s, ssBoth),
        OrdinalConstRow(u"csDropDown"_s, csDropDown),
        OrdinalConstRow(u"csSimple"_s, csSimple),
        OrdinalConstRow(u"csDropDownList"_s, csDropDownList),
        OrdinalConstRow(u"csOwnerDrawFixed"_s, csOwnerDrawFixed),
        OrdinalConstRow(u"csOwnerDrawVariable"_s, csOwnerDrawVariable),
        OrdinalConstRow(u"cbUnchecked"_s, cbUnchecked),
        OrdinalConstRow(u"cbChecked"_s, cbChecked),
        OrdinalConstRow(u"cbGrayed"_s, cbGrayed),
        OrdinalConstRow(u"lbStandard"_s, lbStandard),
        OrdinalConstRow(u"lbOwnerDrawFixed"_s, lbOwnerDrawFixed),
        OrdinalConstRow(u"lbOwnerDrawVariable"_s, lbOwnerDrawVariable),

        ConstructorRow<TGroupBox>(u"TGROUPBOX.CREATE"_s),
        ConstructorRow<TCustomLabel>(u"TCUSTOMLABEL.CREATE"_s),
        ConstructorRow<TCustomEdit>(u"TCUSTOMEDIT.CREATE"_s),
        ConstructorRow<TCustomMemo>(u"TCUSTOMMEMO.CREATE"_s),
        ConstructorRow<TButton>(u"TBUTTON.CREATE"_s),
        ConstructorRow<TRadioButton>(u"TRADIOBUTTON.CREATE"_s),
        ConstructorRow<TCustomListBox>(u"TCUSTOMLISTBOX.CREATE"_s),
        ConstructorRow<TScrollBar>(u"TSCROLLBAR.CREATE"_s),

        ProcRow<&TCustomEdit::Clear>(u"TCUSTOMEDIT.CLEAR"_s),
        ProcRow<&TCustomEdit::ClearSelection>(u"TCUSTOMEDIT.CLEARSELECTION"_s),
        ProcRow<&TCustomEdit::CopyToClipboard>(u"TCUSTOMEDIT.COPYTOCLIPBOARD"_s),
        ProcRow<&TCustomEdit::CutToClipboard>(u"TCUSTOMEDIT.CUTTOCLIPBOARD"_s),
        ProcRow<&TCustomEdit::PasteFromClipboard>(u"TCUSTOMEDIT.PASTEFROMCLIPBOARD"_s),
        ProcRow<&TCustomEdit::SelectAll>(u"TCUSTOMEDIT.SELECTALL"_s),
        ProcRow<&TCustomComboBox::SelectAll>(u"TCUSTOMCOMBOBOX.SELECTALL"_s),
        ProcRow<&TCustomButton::Click, TButton>(u"TBUTTON.CLICK"_s),
        ProcRow<&TCustomListBox::Clear>(u"TCUSTOMLISTBOX.CLEAR"_s),

        PropRow<&TCustomLabel::Alignment, &TCustomLabel::SetAlignment, void, TLabel>(
            u"TLABEL.ALIGNMENT"_s),
        PropRow<&TControl::AutoSize, &TControl::SetAutoSize, void, TLabel>(u"TLABEL.AUTOSIZE"_s),
        PropRow<&TCustomLabel::FocusControl, &setFocusControl, void, TLabel>(
            u"TLABEL.FOCUSCONTROL"_s),
        PropRow<&TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar, void, TLabel>(
            u"TLABEL.SHOWACCELCHAR"_s),
        PropRow<&TCustomLabel::Transparent, &TCustomLabel::SetTransparent, void, TLabel>(
            u"TLABEL.TRANSPARENT"_s),
        PropRow<&TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap, void, TLabel>(
            u"TLABEL.WORDWRAP"_s),

        PropRow<&TCustomEdit::Modified, &TCustomEdit::SetModified>(u"TCUSTOMEDIT.MODIFIED"_s),
        PropRow<&TCustomEdit::SelLength, &TCustomEdit::SetSelLength>(u"TCUSTOMEDIT.SELLENGTH"_s),
        PropRow<&TCustomEdit::SelStart, &TCustomEdit::SetSelStart>(u"TCUSTOMEDIT.SELSTART"_s),
        PropRow<&TCustomEdit::SelText, &TCustomEdit::SetSelText>(u"TCUSTOMEDIT.SELTEXT"_s),

        PropRow<&TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect, void, TEdit>(
            u"TEDIT.AUTOSELECT"_s),
        PropRow<&TControl::AutoSize, &TControl::SetAutoSize, void, TEdit>(u"TEDIT.AUTOSIZE"_s),
        PropRow<&TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly, void, TEdit>(
            u"TEDIT.READONLY"_s),
        PropRow<&TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle, void, TEdit>(
            u"TEDIT.BORDERSTYLE"_s),
        PropRow<&TCustomEdit::CharCase, &TCustomEdit::SetCharCase, void, TEdit>(
            u"TEDIT.CHARCASE"_s),
        PropRow<&TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength, void, TEdit>(
            u"TEDIT.MAXLENGTH"_s),
        PropRow<&passwordChar, &setPasswordChar>(u"TEDIT.PASSWORDCHAR"_s),

        PropRow<&TCustomMemo::Lines, &setLines>(u"TCUSTOMMEMO.LINES"_s),

        PropRow<&TCustomMemo::Alignment, &TCustomMemo::SetAlignment, void, TMemo>(
            u"TMEMO.ALIGNMENT"_s),
        PropRow<&TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars, void, TMemo>(
            u"TMEMO.SCROLLBARS"_s),
        PropRow<&TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns, void, TMemo>(
            u"TMEMO.WANTRETURNS"_s),
        PropRow<&TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs, void, TMemo>(
            u"TMEMO.WANTTABS"_s),
        PropRow<&TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap, void, TMemo>(
            u"TMEMO.WORDWRAP"_s),

        PropRow<&TCustomComboBox::DroppedDown, &TCustomComboBox::SetDroppedDown>(
            u"TCUSTOMCOMBOBOX.DROPPEDDOWN"_s),
        PropRow<&TCustomComboBox::Items, &setComboItems>(u"TCUSTOMCOMBOBOX.ITEMS"_s),
        PropRow<&TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex>(
            u"TCUSTOMCOMBOBOX.ITEMINDEX"_s),
        PropRow<&TCustomComboBox::SelLength, &TCustomComboBox::SetSelLength>(
            u"TCUSTOMCOMBOBOX.SELLENGTH"_s),
        PropRow<&TCustomComboBox::SelStart, &TCustomComboBox::SetSelStart>(
            u"TCUSTOMCOMBOBOX.SELSTART"_s),
        PropRow<&TCustomComboBox::SelText, &setComboSelText>(u"TCUSTOMCOMBOBOX.SELTEXT"_s),

        PropRow<&TCustomComboBox::Style, &TCustomComboBox::SetStyle, void, TComboBox>(
            u"TCOMBOBOX.STYLE"_s),
        PropRow<&TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight, void, TComboBox>(
            u"TCOMBOBOX.ITEMHEIGHT"_s),
        PropRow<&TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength, void, TComboBox>(
            u"TCOMBOBOX.MAXLENGTH"_s),
        PropRow<&TCustomComboBox::Sorted, &TCustomComboBox::SetSorted, void, TComboBox>(
            u"TCOMBOBOX.SORTED"_s),

        PropRow<&TCustomButton::Cancel, &TCustomButton::SetCancel, void, TButton>(
            u"TBUTTON.CANCEL"_s),
        PropRow<&TCustomButton::Default, &TCustomButton::SetDefault, void, TButton>(
            u"TBUTTON.DEFAULT"_s),
        PropRow<&TCustomButton::ModalResult, &TCustomButton::SetModalResult, void, TButton>(
            u"TBUTTON.MODALRESULT"_s),

        PropRow<&TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment, void, TCheckBox>(
            u"TCHECKBOX.ALIGNMENT"_s),
        PropRow<&TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed, void, TCheckBox>(
            u"TCHECKBOX.ALLOWGRAYED"_s),
        PropRow<&TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked, void, TCheckBox>(
            u"TCHECKBOX.CHECKED"_s),
        PropRow<&TCustomCheckBox::State, &TCustomCheckBox::SetState, void, TCheckBox>(
            u"TCHECKBOX.STATE"_s),

        PropRow<&TRadioButton::Alignment, &TRadioButton::SetAlignment>(u"TRADIOBUTTON.ALIGNMENT"_s),

        PropRow<&TCustomListBox::Items, &setListItems>(u"TCUSTOMLISTBOX.ITEMS"_s),
        PropRow<&TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex>(
            u"TCUSTOMLISTBOX.ITEMINDEX"_s),
        PropRow<&TCustomListBox::TopIndex, &TCustomListBox::SetTopIndex>(
            u"TCUSTOMLISTBOX.TOPINDEX"_s),

        PropRow<&TCustomListBox::Columns, &TCustomListBox::SetColumns, void, TListBox>(
            u"TLISTBOX.COLUMNS"_s),
        PropRow<&TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight, void, TListBox>(
            u"TLISTBOX.ITEMHEIGHT"_s),
        PropRow<&TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect, void,
            TListBox>(u"TLISTBOX.EXTENDEDSELECT"_s),
        PropRow<&TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight, void,
            TListBox>(u"TLISTBOX.INTEGRALHEIGHT"_s),
        PropRow<&TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect, void, TListBox>(
            u"TLISTBOX.MULTISELECT"_s),
        PropRow<&TCustomListBox::Sorted, &TCustomListBox::SetSorted, void, TListBox>(
            u"TLISTBOX.SORTED"_s),
        PropRow<&TCustomListBox::Style, &TCustomListBox::SetStyle, void, TListBox>(
            u"TLISTBOX.STYLE"_s),

        PropRow<&TScrollBar::Kind, &TScrollBar::SetKind>(u"TSCROLLBAR.KIND"_s),
        PropRow<&largeChange, &setLargeChange>(u"TSCROLLBAR.LARGECHANGE"_s),
        PropRow<&smallChange, &setSmallChange>(u"TSCROLLBAR.SMALLCHANGE"_s),
        PropRow<&TScrollBar::Max, &TScrollBar::SetMax>(u"TSCROLLBAR.MAX"_s),
        PropRow<&TScrollBar::Min, &TScrollBar::SetMin>(u"TSCROLLBAR.MIN"_s),
        PropRow<&TScrollBar::Position, &TScrollBar::SetPosition>(u"TSCROLLBAR.POSITION"_s),
    };
}

} // namespace

const TBindingTable &StdCtrlsScriptTable()
{
    // The rows are member and function addresses, names and constants, all fixed when the program
    // is built, so there is no need to make them again for later callers.
    static const TBindingTable table = stdCtrlsTable();
    return table;
}

void RegisterStdCtrlsScriptLib()
{
    // The call also triggers the building of the table if nobody has asked for it before.
    RegisterBindingTable(StdCtrlsScriptTable());
}

} // namespace kiv
