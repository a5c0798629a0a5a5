/*
 * Builds the table through which scripts reach the common dialogs, the message and input routines
 * and their constants, and registers it. Small adapters sit between script values and the
 * platform's routines: texts arrive as Variant and go through toString, and button lists go
 * through ScriptDialogButtons, which folds them into one set. The rows point either at a class's
 * own members or at one of these adapters. The table is built at the first DialogsScriptTable call
 * and shared by the later ones, registration included.
 */
#include "scripthost/forms/dialogsscriptlib.h"

#include "platform/classes/tstrings.h"
#include "platform/forms/dialogs/messagedialogform.h"
#include "platform/forms/dialogs/tdialogs.h"
#include "platform/forms/kernel/formstypes.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/tcolor.h"
#include "scripthost/forms/controlrows.h"
#include "scripthost/routinerow.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

constexpr std::size_t kMaxButtonItems = 50;
// Ones in bits 0 to mbClose: an ordinal of 3, say, would give (1 << 4) - 1 = 15. The mask takes
// mbClose as the highest button, so a button added after it would be dropped until this line names
// the new last one.
constexpr std::uint64_t kButtonBits = (std::uint64_t(1) << (int(mbClose) + 1)) - 1;

void setHistoryList(TOpenDialog *self, TStrings *list)
{
    self->SetHistoryList(CheckNil(list));
}

// The text and the buttons are converted before MessageDlg is entered, so an item that is no
// number raises its error with no dialog on the screen.
int messageDlg(const Variant &text, TMsgDlgType type, std::vector<Variant> buttons, int help)
{
    return MessageDlg(text.toString(), type, ScriptDialogButtons(buttons), help);
}

int messageDlgPos(
    const Variant &text, TMsgDlgType type, std::vector<Variant> buttons, int help, int x, int y)
{
    return MessageDlgPos(text.toString(), type, ScriptDialogButtons(buttons), help, x, y);
}

// Unlike messageDlg, this hands the script the form itself and not the number of a pressed button.
TForm *createMessageDialog(const Variant &text, TMsgDlgType type, std::vector<Variant> buttons)
{
    return CreateMessageDialog(text.toString(), type, ScriptDialogButtons(buttons));
}

void showMessage(const Variant &text)
{
    ShowMessage(text.toString());
}

void showMessagePos(const Variant &text, int x, int y)
{
    ShowMessagePos(text.toString(), x, y);
}

QString inputBox(const Variant &caption, const Variant &prompt, const Variant &defaultText)
{
    return InputBox(caption.toString(), prompt.toString(), defaultText.toString());
}

// The var argument is written only when the user confirmed: a cancelled box leaves the script's
// variable as it was, whatever its type.
void inputQuery(Variant &result, TObject *, Variant *args, int high)
{
    // The count is checked first because args[2] is both read and written below. The {0, 0, 1} of
    // the INPUTQUERY row marks that same third argument, so the two must change together.
    binding::checkArgCount(high, 3);
    // The variable's present text is what the box starts with. The box edits this local copy, so
    // whatever was typed before a cancel is thrown away with it.
    QString value = args[2].toString();
    const bool confirmed = InputQuery(args[0].toString(), args[1].toString(), value);
    // A confirmed answer is stored as text whatever the variable held: an integer 5 answered with
    // 7 becomes the text "7".
    if (confirmed)
        args[2] = Variant(value);
    result = Variant(confirmed);
}

TBindingRow colorConst(const QString &name, TColor color)
{
    return ConstRow(name, Variant(int(color)));
}

TBindingTable dialogsTable()
{
    return {
        ClassRow<TCommonDialog>(),
        ClassRow<TOpenDialog>(),
        ClassRow<TSaveDialog>(),
        ClassRow<TColorDialog>(),
        ClassRow<TFontDialog>(),
        ClassRow<TFindDialog>(),
        ClassRow<TReplaceDialog>(),

        ConstructorRow<TCommonDialog>(u"TCOMMONDIALOG.CREATE"_s),
        ConstructorRow<TOpenDialog>(u"TOPENDIALOG.CREATE"_s),
        ConstructorRow<TColorDialog>(u"TCOLORDIALOG.CREATE"_s),
        ConstructorRow<TFontDialog>(u"TFONTDIALOG.CREATE"_s),
        ConstructorRow<TFindDialog>(u"TFINDDIALOG.CREATE"_s),
        ConstructorRow<TReplaceDialog>(u"TREPLACEDIALOG.CREATE"_s),
        FuncRow<&TCommonDialog::Execute, TOpenDialog>(u"TOPENDIALOG.EXECUTE"_s),
        FuncRow<&TCommonDialog::Execute, TSaveDialog>(u"TSAVEDIALOG.EXECUTE"_s),
        FuncRow<&TCommonDialog::Execute, TColorDialog>(u"TCOLORDIALOG.EXECUTE"_s),
        FuncRow<&TCommonDialog::Execute, TFontDialog>(u"TFONTDIALOG.EXECUTE"_s),
        FuncRow<&TCommonDialog::Execute, TFindDialog>(u"TFINDDIALOG.EXECUTE"_s),
        PropRow<&TOpenDialog::Files>(u"TOPENDIALOG.FILES"_s),
        PropRow<&TOpenDialog::HistoryList, &setHistoryList>(u"TOPENDIALOG.HISTORYLIST"_s),
        ProcRow<&TFindDialog::CloseDialog>(u"TFINDDIALOG.CLOSEDIALOG"_s),
        PropRow<&TFindDialog::Handle>(u"TFINDDIALOG.HANDLE"_s),
        PropRow<&TFindDialog::Left, &TFindDialog::SetLeft>(u"TFINDDIALOG.LEFT"_s),
        PropRow<&TFindDialog::Top, &TFindDialog::SetTop>(u"TFINDDIALOG.TOP"_s),

        RoutineProcRow<&showMessage>(u"SHOWMESSAGE"_s),
        RoutineProcRow<&showMessagePos>(u"SHOWMESSAGEPOS"_s),
        RoutineFuncRow<&messageDlg>(u"MESSAGEDLG"_s),
        RoutineFuncRow<&messageDlgPos>(u"MESSAGEDLGPOS"_s),
        RoutineFuncRow<&createMessageDialog>(u"CREATEMESSAGEDIALOG"_s),
        RoutineFuncRow<&inputBox>(u"INPUTBOX"_s),
        HandFuncRow(u"INPUTQUERY"_s, nullptr, &inputQuery, {0, 0, 1}),

        OrdinalConstRow(u"mtWarning"_s, mtWarning),
        OrdinalConstRow(u"mtError"_s, mtError),
        OrdinalConstRow(u"mtInformation"_s, mtInformation),
        OrdinalConstRow(u"mtConfirmation"_s, mtConfirmation),
        OrdinalConstRow(u"mtCustom"_s, mtCustom),
        OrdinalConstRow(u"mbYes"_s, mbYes),
        OrdinalConstRow(u"mbNo"_s, mbNo),
        OrdinalConstRow(u"mbOK"_s, mbOK),
        OrdinalConstRow(u"mbCancel"_s, mbCancel),
        OrdinalConstRow(u"mbAbort"_s, mbAbort),
        OrdinalConstRow(u"mbRetry"_s, mbRetry),
        OrdinalConstRow(u"mbIgnore"_s, mbIgnore),
        OrdinalConstRow(u"mbAll"_s, mbAll),
        OrdinalConstRow(u"mbHelp"_s, mbHelp),
        colorConst(u"clBlack"_s, clBlack),
        colorConst(u"clMaroon"_s, clMaroon),
        colorConst(u"clGreen"_s, clGreen),
        colorConst(u"clGray"_s, clGray),
        colorConst(u"clRed"_s, clRed),
        colorConst(u"clBlue"_s, clBlue),
        colorConst(u"clWhite"_s, clWhite),
        OrdinalConstRow(u"prAllPages"_s, prAllPages),
        OrdinalConstRow(u"prSelection"_s, prSelection),
        OrdinalConstRow(u"prPageNums"_s, prPageNums),
    };
}

} // namespace

TMsgDlgButtons ScriptDialogButtons(const std::vector<Variant> &items)
{
    std::uint64_t bits = 0;
    // Items past the limit are not even converted, so a text in the 51st place raises no error.
    const std::size_t count = std::min(items.size(), kMaxButtonItems);
    for (std::size_t i = 0; i < count; ++i) {
        // b mod 32 as the shift counts it: the low five bits, negative numbers included.
        const int b = items[i].toInt();
        // 33 & 31 is 1 and sets bit 1, while -1 & 31 is 31 and sets bit 31. The one being shifted
        // is 64 bits wide, so bit 31 stays clear of a sign bit. Repeated items set the same bit
        // again, and an empty list leaves the set empty.
        bits |= std::uint64_t(1) << (b & 31);
    }
    return TMsgDlgButtons::fromBits(bits & kButtonBits);
}

const TBindingTable &DialogsScriptTable()
{
    // Made at the first call and kept until the program ends, so the returned reference stays good
    // for callers that hold on to it.
    static const TBindingTable table = dialogsTable();
    return table;
}

void RegisterDialogsScriptLib()
{
    RegisterBindingTable(DialogsScriptTable());
}

} // namespace kiv
