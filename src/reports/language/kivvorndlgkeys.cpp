/*
 * Holds the handlers for the dialog keys of the report language and enters them in the key table.
 * DIALOG creates the description in run->Dialog, the FORM keys fill its form and page style, and
 * each item key adds a cell. The keys that follow an item write into CurrentCell. SHOW clears the
 * page's show settings at its start, lets its own keys set them, and at its end runs a
 * TDlgController, after which the description is either kept or dropped. Handlers take their
 * arguments from the run in order, so each must use up its own even when there is nothing to write
 * to.
 */
#include "reports/language/kivvorndlgkeys.h"

#include "platform/classes/tcomponent.h"
#include "platform/core/datetimetext.h"
#include "platform/core/numbertext.h"
#include "platform/db/tdataset.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvorndlgcontroller.h"
#include "reports/language/kivvorndlghistory.h"
#include "reports/language/kivvorndlgmodel.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornkeyargs.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"

#include <array>
#include <vector>

namespace kiv {

namespace {
namespace dlgkeys {

// --- argument readers

AnsiString word(TRF *run)
{
    return run->NextArgExpanded();
}

AnsiString upperWord(TRF *run)
{
    return StrUpper(run->NextArgExpanded());
}

int integer(TRF *run)
{
    return StrToInt(fromAnsi(run->NextArgExpanded()));
}

bool boolean(TRF *run)
{
    return ParseBool(run->NextArgExpanded());
}

std::int32_t colour(TRF *run)
{
    return ParseColor(run->NextArgExpanded());
}

// The description the FORM and SHOW keys write into; without one the key's arguments are
// passed over.
TDlgRep *repOf(TRF *run)
{
    // When a description is returned nothing has been read yet and the caller must read the
    // arguments. After a null answer it must read none, because they are already passed over here.
    if (run->Dialog)
        return run->Dialog.get();
    if (run->Pars)
        run->SkipArgs(ArgCount(run->Pars->ProcKey));
    return nullptr;
}

TDlgCell *cellOf(TRF *run)
{
    // Works like repOf, but also needs a current item: a description without one passes the
    // arguments over too. A returned cell therefore means that run->Dialog is set.
    if (run->Dialog && run->Dialog->CurrentCell)
        return run->Dialog->CurrentCell;
    if (run->Pars)
        run->SkipArgs(ArgCount(run->Pars->ProcKey));
    return nullptr;
}

// The text of a Text item: expanded as rich text with "\par " between lines.
class RtfExpansion
{
public:
    // The old format is saved in the initialiser list, before the body switches to RTF. The line
    // break received in exchange is kept so that the destructor can hand it back.
    explicit RtfExpansion(TRF *run)
        : m_run(run)
        , m_format(run->RepFormat)
    {
        run->RepFormat = rtRTF;
        if (IRunExtension *extension = run->Extension())
            m_lineBreak = extension->ExchangeLineBreak(*run, "\\par ");
        else
            m_lineBreak = "\\par ";
    }
    ~RtfExpansion()
    {
        m_run->RepFormat = m_format;
        if (IRunExtension *extension = m_run->Extension()) {
            // A destructor that lets an exception out ends the program, and this one may run while
            // another exception is passing through, so a failure to put the line break back is
            // swallowed.
            try {
                extension->ExchangeLineBreak(*m_run, m_lineBreak);
            } catch (...) { }
        }
    }
    // A copy would restore the format and the line break a second time, perhaps in the middle of
    // another expansion.
    RtfExpansion(const RtfExpansion &) = delete;
    RtfExpansion &operator=(const RtfExpansion &) = delete;

private:
    TRF *m_run;
    int m_format;
    AnsiString m_lineBreak;
};

AnsiString expandAsRtf(TRF *run, const AnsiString &raw)
{
    // The guard needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, and the text would be expanded with the old format.
    const RtfExpansion kept(run);
    return run->ExpandFormat(raw);
}

// Align words common to FORM and the items; false for a word that is no such setting.
bool applyAlign(const AnsiString &w, int &align, bool &relate, bool &relBase)
{
    // Each word changes one setting and leaves the other two alone. RIGHT followed by RELATE in a
    // second key ends with align 1 and relate true.
    if (w == "LEFT")
        align = 0;
    else if (w == "RIGHT")
        align = 1;
    else if (w == "CENTER")
        align = 2;
    else if (w == "RELATE")
        relate = true;
    else if (w == "NORELATE")
        relate = false;
    else if (w == "RELBASE")
        relBase = true;
    else if (w == "NORELBASE")
        relBase = false;
    else
        return false;
    return true;
}

int alignmentOf(const AnsiString &w)
{
    if (w == "LEFT")
        return 0;
    if (w == "RIGHT")
        return 1;
    // CENTER and unknown words alike give 2, whereas applyAlign leaves everything unchanged for a
    // word it does not know.
    return 2;
}

// --- top level and DIALOG

void startDialogShowing(TRF *run)
{
    run->DialogShowing = boolean(run);
}

void startDialog(TRF *run)
{
    // Keep is set by endShow, so a description that outlived its SHOW is replaced by a new one
    // here. One that was not shown yet stays, and a second DIALOG goes on filling it.
    if (run->Dialog && run->Dialog->Keep)
        run->Dialog.reset();
    if (!run->Dialog)
        run->Dialog = std::make_unique<TDlgRep>(*run, run->Pars ? run->Pars->Pos : 0);
}

void startForm(TRF *run)
{
    if (TDlgRep *rep = repOf(run))
        rep->ResetForm();
}

void endForm(TRF *run)
{
    // Reads run->Dialog directly: repOf would pass over arguments when there is no description,
    // and those belong to the start of the key.
    if (run->Dialog)
        run->Dialog->ApplyForm();
}

// The kind is a template argument, so one body serves all the item keys while each instance keeps
// the plain handler signature the key table takes.
template<int Kind> void startItem(TRF *run)
{
    if (TDlgRep *rep = repOf(run))
        rep->Cells.AddCell(Kind, run->Pars ? run->Pars->Pos : 0);
}

void startClose(TRF *run)
{
    // Destroys the description together with what it owns. With no description this has no effect,
    // so a repeated close does nothing.
    run->Dialog.reset();
}

void startShow(TRF *run)
{
    TDlgRep *rep = repOf(run);
    if (!rep || !rep->Page)
        return;
    // The keys between the start and the end of SHOW change these values, so they are cleared
    // first; otherwise a page shown again would inherit the settings of its earlier SHOW. Mode 0
    // means that no key spoke: BACK sets 1 and NOBACK sets 2.
    TDlgMem &page = *rep->Page;
    page.Last = false;
    page.BackMode = 0;
    page.ForwardMode = 0;
    page.ExitMode = 0;
    page.Kind = 0;
}

void endShow(TRF *run)
{
    TDlgRep *rep = run->Dialog.get();
    if (!rep || !rep->Page)
        return;
    // The description owns the controller, so dropping the description also ends the controller,
    // and a kept description keeps its controller with it.
    rep->Controller = std::make_unique<TDlgController>(*rep);
    rep->Controller->Show();
    // The run may have dropped the description while it was shown.
    if (run->Dialog.get() != rep)
        return;
    // These two kinds leave the description in place until the next DIALOG or the closing key
    // removes it. For every other kind it ends here.
    if (rep->Page->Kind == skShowAndGo || rep->Page->Kind == skKeepAfterShow)
        rep->Keep = true;
    else
        run->Dialog.reset();
}

// --- FORM keys

void formStyle(TRF *run)
{
    if (TDlgRep *rep = repOf(run))
        rep->SetStyle(word(run));
}

void formCap(TRF *run)
{
    if (TDlgRep *rep = repOf(run)) {
        rep->FormCaption = word(run);
        // Records that a caption was given even if it is empty, which the text alone could not
        // tell from no caption.
        rep->FormCapSet = true;
    }
}

template<std::int32_t TDlgRep::*Field> void formColour(TRF *run)
{
    if (TDlgRep *rep = repOf(run))
        rep->*Field = colour(run);
}

void formSize(TRF *run)
{
    if (TDlgRep *rep = repOf(run))
        rep->FormFontSize = integer(run);
}

void formFont(TRF *run)
{
    if (TDlgRep *rep = repOf(run))
        rep->FormFontName = word(run);
}

template<bool Bold> void formBold(TRF *run)
{
    if (TDlgRep *rep = repOf(run)) {
        // Set by NOBOLD as well, so that an explicit "not bold" differs from no setting. Only the
        // bold bit changes; the other style bits stay.
        rep->FormFontStyleSet = true;
        if (Bold)
            rep->FormFontStyle |= dfsBold;
        else
            rep->FormFontStyle &= ~dfsBold;
    }
}

template<int TAStyle::*Field> void formInt(TRF *run)
{
    if (TDlgRep *rep = repOf(run))
        rep->Page->Style.*Field = integer(run);
}

template<bool On> void formDateHint(TRF *run)
{
    if (TDlgRep *rep = repOf(run))
        rep->Page->Style.DateHint = On;
}

void formAlign(TRF *run)
{
    TDlgRep *rep = repOf(run);
    if (!rep)
        return;
    // The words shared with the items are tried first. The three further words set GroupAlign and
    // are known to FORM only; any other word changes nothing.
    TAStyle &style = rep->Page->Style;
    const AnsiString w = upperWord(run);
    if (applyAlign(w, style.Align, style.Relate, style.RelBase))
        return;
    if (w == "RELLEFT")
        style.GroupAlign = 0;
    else if (w == "RELRIGHT")
        style.GroupAlign = 1;
    else if (w == "RELCENTER")
        style.GroupAlign = 2;
}

void formAlignment(TRF *run)
{
    if (TDlgRep *rep = repOf(run))
        rep->Page->Style.Alignment = alignmentOf(upperWord(run));
}

void formWrap(TRF *run)
{
    if (TDlgRep *rep = repOf(run))
        rep->Page->Style.Wrap = boolean(run);
}

// --- item keys

// CAP and DEF: a Text item's text is read raw and expanded as rich text, and is both.
template<AnsiString TDlgCell::*Field> void itemCapOrDef(TRF *run)
{
    TDlgCell *cell = cellOf(run);
    if (!cell)
        return;
    if (cell->Kind == dckText) {
        // The argument is taken with NextArg because word() would expand it before the format is
        // switched to RTF. As both keys fill both fields for a Text item, the later of CAP and DEF
        // wins.
        cell->Caption = expandAsRtf(run, run->NextArg());
        cell->Def = cell->Caption;
    } else {
        cell->*Field = word(run);
    }
}

void itemCapPlace(TRF *run)
{
    if (TDlgCell *cell = cellOf(run)) {
        const AnsiString w = StrUpper(TrimText(word(run)));
        // LEFT, TOP and RIGHT give 0, 1 and 2, and any other word gives 3. Surrounding blanks are
        // trimmed before the comparison.
        cell->CapPlace = w == "LEFT" ? 0 : w == "TOP" ? 1 : w == "RIGHT" ? 2 : 3;
    }
}

template<int TDlgCell::*Field> void itemInt(TRF *run)
{
    if (TDlgCell *cell = cellOf(run))
        cell->*Field = integer(run);
}

template<AnsiString TDlgCell::*Field> void itemText(TRF *run)
{
    if (TDlgCell *cell = cellOf(run))
        cell->*Field = word(run);
}

template<bool TDlgCell::*Field> void itemBool(TRF *run)
{
    if (TDlgCell *cell = cellOf(run))
        cell->*Field = boolean(run);
}

template<std::int32_t TDlgCell::*Field> void itemColour(TRF *run)
{
    if (TDlgCell *cell = cellOf(run))
        cell->*Field = colour(run);
}

template<bool TDlgCell::*Field, bool Value> void itemFlag(TRF *run)
{
    // Reads no argument, unlike itemBool: the key itself carries the value, as with DATEHINT and
    // NODATEHINT, which write true and false to the same field.
    if (TDlgCell *cell = cellOf(run))
        cell->*Field = Value;
}

void itemAlign(TRF *run)
{
    // The answer of applyAlign is not needed: an unknown word leaves the item as it was, without
    // an error.
    if (TDlgCell *cell = cellOf(run))
        applyAlign(upperWord(run), cell->Align, cell->Relate, cell->RelBase);
}

void itemAlignment(TRF *run)
{
    if (TDlgCell *cell = cellOf(run))
        cell->Alignment = alignmentOf(upperWord(run));
}

void itemDefTest(TRF *run)
{
    if (TDlgCell *cell = cellOf(run)) {
        cell->DefTest = word(run);
        // Tells a DefTest that was given as an empty text from one that was not given.
        cell->DefTestSet = true;
    }
}

void itemDefHistoryClear(TRF *run)
{
    TDlgCell *cell = cellOf(run);
    if (!cell)
        return;
    // The history is cleared as soon as the key is read, with the item's names as they are at that
    // moment. CELL therefore has to come after the key that names the variable; before it the
    // store key is empty and nothing is deleted. Unknown words clear nothing.
    const AnsiString w = upperWord(run);
    if (w == "ALL")
        ClearDlgHistory(*run->Dialog, cell, TDlgHistoryClear::All);
    else if (w == "FORM")
        ClearDlgHistory(*run->Dialog, cell, TDlgHistoryClear::Form);
    else if (w == "CELL")
        ClearDlgHistory(*run->Dialog, cell, TDlgHistoryClear::Cell);
}

void itemType(TRF *run)
{
    TDlgCell *cell = cellOf(run);
    if (!cell)
        return;
    // The word is kept in its own letter case for the error message, while the comparison uses the
    // upper-case copy.
    const AnsiString original = word(run);
    const AnsiString w = StrUpper(original);
    static const std::array<std::pair<const char *, int>, 7> kTypes
        = {{{"DATE", 9}, {"DATETIME", 11}, {"TIME", 10}, {"FLOAT", 6}, {"INTEGER", 3},
            {"BOOLEAN", 5}, {"STRING", 1}}};
    for (const auto &[name, code] : kTypes) {
        if (w == name) {
            cell->ValueType = code;
            return;
        }
    }
    // An unknown type falls back to the code of FLOAT. It is assigned before the error is
    // reported, so the item has a type whether or not VornError returns.
    cell->ValueType = 6;
    VornError(run, recBadFieldType, {original});
}

void itemVar(TRF *run)
{
    TDlgCell *cell = cellOf(run);
    if (!cell)
        return;
    cell->VarName = word(run);
    // Defines the variable only if it is not there yet. An existing definition is left alone, so
    // naming it in a dialog does not overwrite its value.
    if (run->Pars && !cell->VarName.empty() && !run->Pars->Defs.FindVar(cell->VarName))
        run->Pars->Defs.SetVar(cell->VarName, {}, vkUser, false);
}

template<TDlgList<TDlgPair> TDlgCell::*Field> void itemPair(TRF *run)
{
    TDlgCell *cell = cellOf(run);
    if (!cell)
        return;
    // Separate statements fix the reading order: the first argument becomes the left part of the
    // pair, the second the right. Each use of the key adds one pair to those already in the list.
    AnsiString first = word(run);
    AnsiString second = word(run);
    (cell->*Field).Add({std::move(first), std::move(second)});
}

template<TDlgList<AnsiString> TDlgCell::*Field> void itemMay(TRF *run)
{
    TDlgCell *cell = cellOf(run);
    if (!cell)
        return;
    TDlgList<AnsiString> &list = cell->*Field;
    // A repeated key replaces the list instead of extending it. The text is then cut at its
    // commas, so "1,2,5" gives three entries, and a refused Add ends the reading early.
    list.Clear();
    AnsiString text = word(run);
    AnsiString item;
    while (!text.empty()) {
        CutItemEsc(item, text, ',');
        if (!list.Add(item))
            break;
    }
}

void itemTable(TRF *run)
{
    TDlgCell *cell = cellOf(run);
    if (!cell)
        return;
    const AnsiString alias = word(run);
    TDataSet *dataSet = nullptr;
    if (run->DataSetOwner) {
        const QString name = fromAnsi(alias);
        // Names are compared without regard to case. A component with the right name that is no
        // data set leaves dataSet null, so the search goes on; the extension is asked only if the
        // owner has no match.
        for (int i = 0; i < run->DataSetOwner->ComponentCount() && !dataSet; ++i) {
            TComponent *component = run->DataSetOwner->Components(i);
            if (component && component->Name().compare(name, Qt::CaseInsensitive) == 0)
                dataSet = dynamic_cast<TDataSet *>(component);
        }
    }
    IRunExtension *extension = run->Extension();
    if (!dataSet && extension)
        dataSet = extension->FindPartDataSet(*run, alias);
    if (!dataSet) {
        // The alias is already read, so only the two formats remain. Skipping the key's full
        // argument count here would run into the text after it.
        run->SkipArgs(2);
        return;
    }
    // Both formats are taken unexpanded, because they are compiled and then evaluated once for
    // each record rather than once now.
    const AnsiString valueFormat = run->NextArg();
    const AnsiString nameFormat = run->NextArg();
    std::function<AnsiString()> value;
    std::function<AnsiString()> name;
    if (extension) {
        value = extension->CompileRecordFormat(*run, valueFormat, *dataSet);
        name = extension->CompileRecordFormat(*run, nameFormat, *dataSet);
    }
    // Without an extension both functions are still empty, so this also covers a run that has
    // none. The check comes before the data set's cursor is moved.
    if (!value || !name) {
        VornError(run, recGeneralError,
            {toAnsi(u"не установлена служба форматированных строк для данных (TABLE)")});
        return;
    }
    // The compiled formats are released with the functions, also when the walk fails.
    dataSet->First();
    // Each record gives one pair, its value first and its name second. The walk moves the data
    // set's own cursor and does not put it back; a refused Add stops it on the current record.
    while (!dataSet->Eof()) {
        if (!cell->Items.Add({value(), name()}))
            break;
        dataSet->Next();
    }
}

void itemMode(TRF *run)
{
    // LIST gives 0 and every other word gives 1.
    if (TDlgCell *cell = cellOf(run))
        cell->Mode = upperWord(run) == "LIST" ? 0 : 1;
}

void itemBorder(TRF *run)
{
    if (TDlgCell *cell = cellOf(run))
        cell->Border = upperWord(run) == "SINGLE" ? 2 : 1;
}

template<bool Bold> void itemBold(TRF *run)
{
    if (TDlgCell *cell = cellOf(run)) {
        cell->BoldSet = true;
        cell->Bold = Bold;
    }
}

template<bool Bold> void itemCapBold(TRF *run)
{
    if (TDlgCell *cell = cellOf(run)) {
        cell->CapBoldSet = true;
        cell->CapBold = Bold;
    }
}

void itemDefDate(TRF *run)
{
    if (TDlgCell *cell = cellOf(run))
        cell->DefDate = StrToDate(fromAnsi(word(run)));
}

template<bool Enables> void itemEnables(TRF *run)
{
    if (TDlgCell *cell = cellOf(run)) {
        // Both keys write the same two fields, so an item holds either a list of what it enables
        // or one of what it disables, and the later key replaces the earlier.
        cell->EnablesList = word(run);
        cell->EnablesAreEnabled = Enables;
    }
}

void itemRestoreVal(TRF *run)
{
    if (TDlgCell *cell = cellOf(run)) {
        const AnsiString w = upperWord(run);
        // ONLYBACK, ONLYFORWARD and NO give 1, 2 and 3. Any other word gives 0.
        cell->RestoreVal = w == "ONLYBACK" ? 1 : w == "ONLYFORWARD" ? 2 : w == "NO" ? 3 : 0;
    }
}

void itemOnChange(TRF *run)
{
    // Existing rules are kept: a second key of this kind does not empty the set that earlier WHEN
    // keys have filled.
    if (TDlgCell *cell = cellOf(run); cell && !cell->Whens)
        cell->Whens = std::make_unique<TDlgWhens>(run);
}

void itemWhen(TRF *run)
{
    TDlgCell *cell = cellOf(run);
    if (!cell)
        return;
    const AnsiString expression = word(run);
    // The rule set is made on demand, so WHEN works without the on-change key before it.
    if (!cell->Whens)
        cell->Whens = std::make_unique<TDlgWhens>(run);
    cell->Whens->AddWhen(expression);
}

void itemWhenElse(TRF *run)
{
    TDlgCell *cell = cellOf(run);
    if (!cell)
        return;
    if (!cell->Whens)
        cell->Whens = std::make_unique<TDlgWhens>(run);
    cell->Whens->AddWhenElse();
}

template<int Kind> void itemWhenOper(TRF *run)
{
    TDlgCell *cell = cellOf(run);
    if (!cell)
        return;
    // Both arguments are read before the test for rules, so an operation outside a rule set is
    // dropped without leaving its arguments to be taken for the next key. They are stored
    // unexpanded.
    const AnsiString target = run->NextArg();
    const AnsiString value = run->NextArg();
    if (cell->Whens)
        cell->Whens->AddOper(Kind, target, value);
}

void itemOpenFile(TRF *run)
{
    if (TDlgCell *cell = cellOf(run))
        cell->ButtonShown = boolean(run);
}

void itemOpenType(TRF *run)
{
    // Only SAVE selects the save dialog; every other word means open.
    if (TDlgCell *cell = cellOf(run))
        cell->OpenIsOpen = upperWord(run) != "SAVE";
}

void itemOpenResult(TRF *run)
{
    if (TDlgCell *cell = cellOf(run)) {
        // A word that is not in the list gives 4.
        const AnsiString w = upperWord(run);
        cell->OpenResult = w == "NAME" ? 0
            : w == "NAMEEXT"           ? 1
            : w == "DIR"               ? 2
            : w == "DIRNAME"           ? 3
            : w == "FILETEXT"          ? 5
                                       : 4;
    }
}

void itemOption(TRF *run)
{
    if (TDlgCell *cell = cellOf(run)) {
        const int index = DlgOpenOptionIndex(word(run));
        // Options add up, one bit for each name, and there is no key here that removes one.
        // FileMustExist has index 9 and sets bit 9, which is 512. Unknown names are ignored.
        if (index >= 0)
            cell->OpenOptions |= 1u << unsigned(index);
    }
}

void itemLookupListId(TRF *run)
{
    if (TDlgCell *cell = cellOf(run)) {
        cell->LookupListID = word(run);
        // Naming a lookup list also turns the button on. The open-file key writes the same flag,
        // so the later of the two decides.
        cell->ButtonShown = true;
    }
}

void itemLookupParams(TRF *run)
{
    if (TDlgCell *cell = cellOf(run)) {
        AnsiString params = word(run);
        // The text was expanded by word() first, so the percent signs made here are not expanded
        // in this step. Every "@" is replaced: "id=@x@" becomes "id=%x%".
        for (char &c : params) {
            if (c == '@')
                c = '%';
        }
        cell->LookupParams = params;
    }
}

void itemFields(TRF *run)
{
    if (TDlgCell *cell = cellOf(run)) {
        cell->LookupKeyField = word(run);
        cell->LookupNameField = word(run);
    }
}

// --- SHOW keys

template<auto Set> void showKey(TRF *run)
{
    // Set is a lambda without captures passed as a template argument, so each SHOW key gets a
    // handler of its own without a separately written function.
    if (TDlgRep *rep = repOf(run))
        Set(*rep->Page);
}

void showKind(TRF *run)
{
    if (TDlgRep *rep = repOf(run)) {
        const int row = run->Pars ? run->Pars->ProcKey : parrShowKind;
        // The position of the word among the key's permitted values is used directly as the kind,
        // so that list and the sk constants have to keep the same order. An unknown word or a
        // position beyond skOkAndExit gives 0.
        const int kind = KeyArgValueIndex(row, 0, word(run));
        rep->Page->Kind = kind >= 0 && kind <= skOkAndExit ? kind : 0;
    }
}

const std::vector<int> &dialogRows()
{
    static const std::vector<int> rows = [] {
        std::vector<int> list;
        // Relies on the dialog rows lying together between these two constants: a dialog key
        // numbered outside the range would be missing from the list. The list is built once, at
        // the first call.
        for (int row = keyDialogShowing; row <= parrShowKind; ++row) {
            if (IsKeyRow(row) && !IsReferenceRow(row))
                list.push_back(row);
        }
        return list;
    }();
    return rows;
}

// The position of a name is its bit number in OpenOptions, so inserting or reordering names
// changes the meaning of the bits.
constexpr std::array<std::string_view, 24> kOpenOptionNames
    = {"ReadOnly", "OverwritePrompt", "HideReadOnly", "NoChangeDir", "ShowHelp", "NoValidate",
        "AllowMultiSelect", "ExtensionDifferent", "PathMustExist", "FileMustExist", "CreatePrompt",
        "ShareAware", "NoReadOnlyReturn", "NoTestFileCreate", "NoNetworkButton", "NoLongNames",
        "OldStyleDialog", "NoDereferenceLinks", "EnableIncludeNotify", "EnableSizing",
        "DontAddToRecent", "ForceShowHidden", "ViewDetail", "AutoPreview"};

} // namespace dlgkeys
} // namespace

int DlgOpenOptionIndex(std::string_view word)
{
    using dlgkeys::kOpenOptionNames;
    // Both sides get the same prefix and are put in upper case, so letter case does not matter.
    // The word must come without the prefix: "FileMustExist" matches, "ofFileMustExist" does not.
    const AnsiString name = "OF" + StrUpper(word);
    for (std::size_t i = 0; i < kOpenOptionNames.size(); ++i) {
        if (name == "OF" + StrUpper(kOpenOptionNames[i]))
            return int(i);
    }
    return -1;
}

std::span<const int> DialogKeyRows()
{
    // The span points into a static vector that is not changed after it is built, so callers may
    // hold on to it while the program runs.
    return dlgkeys::dialogRows();
}

// What a handler reads has to agree with the argument count of its row, because repOf and cellOf
// skip by that count when there is no description or item.
void RegisterDialogKeys(TKeyProcArray &p)
{
    using namespace dlgkeys;
    auto set = [&p](int row, TKeyProcFn start, TKeyProcFn end = nullptr) {
        p[std::size_t(row)].Start = start;
        // End is written only when a handler is given; otherwise the entry keeps what it held
        // before. In this table only FORM and SHOW have an end step.
        if (end)
            p[std::size_t(row)].End = end;
    };
    set(keyDialogShowing, startDialogShowing);
    set(keyDialog2, startDialog);
    set(keyDialog, startDialog);
    set(parFORM, startForm, endForm);
    set(parrSTYLE, formStyle);
    set(parrFormCAP, formCap);
    set(parrFormColor, formColour<&TDlgRep::FormColor>);
    set(parrFormBgColor, formColour<&TDlgRep::FormBgColor>);
    set(parrFormCapColor, formColour<&TDlgRep::FormCapColor>);
    set(parrFormSIZE, formSize);
    set(parrFormFONT, formFont);
    set(parrFormBOLD, formBold<true>);
    set(parrFormNOBOLD, formBold<false>);
    set(parrFormWIDTH, formInt<&TAStyle::Width>);
    set(parrMINWIDTH, formInt<&TAStyle::MinWidth>);
    set(parrFormMAXWIDTH, formInt<&TAStyle::MaxWidth>);
    set(parrMARGTOP, formInt<&TAStyle::MargTop>);
    set(parrMARGBOTTOM, formInt<&TAStyle::MargBottom>);
    set(parrMARGLEFT, formInt<&TAStyle::MargLeft>);
    set(parrMARGRIGHT, formInt<&TAStyle::MargRight>);
    set(parrFormDATEHINT, formDateHint<true>);
    set(parrFormNODATEHINT, formDateHint<false>);
    set(parrFormSPACE, formInt<&TAStyle::Space>);
    set(parrFormALIGN, formAlign);
    set(parrFormAlignment, formAlignment);
    set(parrFormWrap, formWrap);

    set(parEDIT, startItem<dckEdit>);
    set(parRADIOGROUP, startItem<dckRadioGroup>);
    set(parComboBox, startItem<dckComboBox>);
    set(parCheckListBox, startItem<dckCheckListBox>);
    set(parTEXT, startItem<dckText>);
    set(parSeparator, startItem<dckSeparator>);
    set(parDlgClose, startClose);
    set(parSHOW, startShow, endShow);

    set(parrEditCAP, itemCapOrDef<&TDlgCell::Caption>);
    set(parrCAPPLACE, itemCapPlace);
    set(parrEditSPACE, itemInt<&TDlgCell::Space>);
    set(parrALIGN, itemAlign);
    set(parrAlignMent, itemAlignment);
    set(parrWrap, itemBool<&TDlgCell::Wrap>);
    set(parrMASK, itemText<&TDlgCell::Mask>);
    set(parrDEF, itemCapOrDef<&TDlgCell::Def>);
    set(parrDefTest, itemDefTest);
    set(parrDefHistory, itemBool<&TDlgCell::DefHistory>);
    set(parrDefHistoryClear, itemDefHistoryClear);
    set(parrTYPE, itemType);
    set(parrVAR, itemVar);
    set(parrINVVAR, itemText<&TDlgCell::InvVarName>);
    set(parrREPLACE, itemPair<&TDlgCell::Replaces>);
    set(parrINVREPLACE, itemPair<&TDlgCell::InvReplaces>);
    set(parrRESULT, itemText<&TDlgCell::ResultFormula>);
    set(parrMAY, itemMay<&TDlgCell::MayList>);
    set(parrNOMAY, itemMay<&TDlgCell::NoMayList>);
    set(parrCOLS, itemInt<&TDlgCell::Cols>);
    set(parrMark, itemPair<&TDlgCell::Items>);
    set(parDlgItem, itemPair<&TDlgCell::Items>);
    set(parrEditItemSpace, itemInt<&TDlgCell::ItemSpace>);
    set(parrItemIndex, itemInt<&TDlgCell::ItemIndex>);
    set(parrTable, itemTable);
    set(parrHint, itemText<&TDlgCell::Hint>);
    set(parrMode, itemMode);
    set(parrEditWIDTH, itemInt<&TDlgCell::Width>);
    set(parrHEIGHT, itemInt<&TDlgCell::Height>);
    set(parrEditMAXWIDTH, itemInt<&TDlgCell::MaxWidth>);
    set(parrMAXHEIGHT, itemInt<&TDlgCell::MaxHeight>);
    set(parrEditFONT, itemText<&TDlgCell::FontName>);
    set(parrEditBorder, itemBorder);
    set(parrEditColor, itemColour<&TDlgCell::Color>);
    set(parrEditBgColor, itemColour<&TDlgCell::BgColor>);
    set(parrEditCapColor, itemColour<&TDlgCell::CapColor>);
    set(parrEditSIZE, itemInt<&TDlgCell::FontSize>);
    set(parrEditBOLD, itemBold<true>);
    set(parrEditNOBOLD, itemBold<false>);
    set(parrCAPFONT, itemText<&TDlgCell::CapFont>);
    set(parrCAPSIZE, itemInt<&TDlgCell::CapSize>);
    set(parrCAPBOLD, itemCapBold<true>);
    set(parrCAPNOBOLD, itemCapBold<false>);
    set(parrDEFDATE, itemDefDate);
    set(parrMONTH, itemFlag<&TDlgCell::DayEntry, false>);
    set(parrDATEHINT, itemFlag<&TDlgCell::DateHint, true>);
    set(parrNODATEHINT, itemFlag<&TDlgCell::DateHint, false>);
    set(parrEnable, itemBool<&TDlgCell::Enabled>);
    set(parrEnables, itemEnables<true>);
    set(parrDisables, itemEnables<false>);
    set(parDlgEditRestoreVal, itemRestoreVal);
    set(parrOnChange, itemOnChange);
    set(parrWhen, itemWhen);
    set(parrWhenSetVal, itemWhenOper<dwoSetVal>);
    set(parrWhenSetEnable, itemWhenOper<dwoSetEnable>);
    set(parrWhenSetEnables, itemWhenOper<dwoSetEnables>);
    set(parrWhenSetDisables, itemWhenOper<dwoSetDisables>);
    set(parrWhenElse, itemWhenElse);
    set(parrOpenFile, itemOpenFile);
    set(parrOpenFileOpenType, itemOpenType);
    set(parrOpenFileOpenResult, itemOpenResult);
    set(parrOpenFileOpenWidth, itemInt<&TDlgCell::OpenWidth>);
    set(parrOpenFileOpenHeight, itemInt<&TDlgCell::OpenHeight>);
    set(parrOpenFileOpenFlat, itemBool<&TDlgCell::OpenFlat>);
    set(parrOpenFileOpenHint, itemText<&TDlgCell::OpenHint>);
    set(parrOpenFileDefaultExt, itemText<&TDlgCell::DefaultExt>);
    set(parrOpenFileFileName, itemText<&TDlgCell::FileName>);
    set(parrOpenFileFilter, itemText<&TDlgCell::Filter>);
    set(parrOpenFileFilterIndex, itemInt<&TDlgCell::FilterIndex>);
    set(parrOpenFileInitialDir, itemText<&TDlgCell::InitialDir>);
    set(parrOpenFileOption, itemOption);
    set(parrLookupListID, itemLookupListId);
    set(parrLookupParams, itemLookupParams);
    set(parrLookupCaption, itemText<&TDlgCell::LookupCaption>);
    set(parrVarField, itemPair<&TDlgCell::VarFields>);
    set(parrLookupFields, itemFields);

    set(parrLAST, showKey<[](TDlgMem &page) { page.Last = true; }>);
    set(parrBACK, showKey<[](TDlgMem &page) { page.BackMode = 1; }>);
    set(parrNOBACK, showKey<[](TDlgMem &page) { page.BackMode = 2; }>);
    set(parrNoForward, showKey<[](TDlgMem &page) { page.ForwardMode = 2; }>);
    set(parrDlgShowNoExit, showKey<[](TDlgMem &page) { page.ExitMode = 2; }>);
    set(parrShowKind, showKind);
}

} // namespace kiv
