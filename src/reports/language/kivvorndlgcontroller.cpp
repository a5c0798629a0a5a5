/*
 * Runs one dialog page of a report run, from its start values to the variables that hold the
 * answers. TDlgController works on a window interface; TDlgMemoryWindow implements it with plain
 * vectors and stands in when the factory gives no window. Show must come first, since it makes the
 * window and fills it by start values or remembered ones, then runs the rules and the checks. A
 * change by the user goes through ItemChanged to the rules and on to CheckAll, which decides
 * whether the forward button is enabled. On the way forward StorePage reads the window once more
 * and fills the page memory and the run variables; on the way back it fills just the page memory.
 */
#include "reports/language/kivvorndlgcontroller.h"

#include "platform/core/datetimetext.h"
#include "platform/core/filepath.h"
#include "platform/core/floattext.h"
#include "platform/core/formatsettings.h"
#include "platform/core/numbertext.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvorndlghistory.h"
#include "reports/language/kivvorndlgrules.h"
#include "reports/language/kivvornfiles.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornvalues.h"

#include <QElapsedTimer>

#include <algorithm>

namespace kiv {

namespace {

// Held in a function-local static, so the slot exists at its first use, even from the start-up
// code of another unit. It begins empty, and DlgShowing counts an empty slot as "not shown".
TDlgWindowFactory &dlgWindowFactory()
{
    static TDlgWindowFactory factory;
    return factory;
}

// The TYPE codes of a date, a time and both together; their texts are parsed as dates where other
// codes are checked as numbers or not at all.
bool dlgIsDateType(int type)
{
    return type == 9 || type == 10 || type == 11;
}

// Both texts get a ";" at each end so that whole entries match: "AB" is not found in "ABC;D",
// because ";AB;" does not occur in ";ABC;D;". The comparison heeds case, and an empty item is
// found in an empty list.
bool dlgListHas(const AnsiString &list, const AnsiString &item)
{
    return (";" + list + ";").find(";" + item + ";") != AnsiString::npos;
}

// A text as a literal of the formula language, which has no escapes: pieces in apostrophes
// joined with the apostrophe itself in double quotes.
AnsiString dlgLiteral(const AnsiString &value)
{
    // The loop below adds nothing for an empty value and would return "()", which is no string.
    if (value.empty())
        return "''";
    AnsiString literal = "(";
    std::size_t from = 0;
    for (;;) {
        // Each turn takes the piece up to the next apostrophe and then the apostrophe itself: it's
        // becomes ('it' + "'" + 's'). After the last apostrophe the piece is the rest of the
        // value.
        const std::size_t quote = value.find('\'', from);
        const AnsiString piece = value.substr(from, quote - from);
        // A literal longer than its opening bracket already has a part, so this one needs the plus
        // sign before it. Empty pieces, as between two apostrophes in a row, are left out.
        if (!piece.empty())
            literal += (literal.size() > 1 ? " + '" : "'") + piece + "'";
        if (quote == AnsiString::npos)
            break;
        literal += literal.size() > 1 ? " + \"'\"" : "\"'\"";
        from = quote + 1;
    }
    return literal + ")";
}

// A value put into a formula: a number as it is, anything else as a string literal, so that no
// typed text becomes code. Inside a literal of the formula the literal is closed around it.
AnsiString dlgFormulaText(const AnsiString &formula, const AnsiString &value, bool &needsWrap)
{
    // Matched in lower case: "result" stands for the value, while "Result" in another case stays
    // in the formula as the variable it assigns to.
    static const AnsiString kWord = "result";
    // The number test uses the point whatever the user's settings say, since the accepted text
    // goes into the formula unchanged. A value with a space or a tab counts as text.
    TFormatSettings point = formatSettings();
    point.DecimalSeparator = u'.';
    point.ThousandSeparator = QChar();
    double number = 0;
    const bool numeric = !value.empty() && value.find_first_of(" \t") == AnsiString::npos
        && TryStrToFloat(fromAnsi(value), number, point);
    const AnsiString literal = dlgLiteral(value);
    AnsiString text;
    AnsiString skeleton; // the formula without the replaced words
    char quote = 0; // the quote of the literal the scan is in
    for (std::size_t i = 0; i < formula.size();) {
        if (formula.compare(i, kWord.size(), kWord) == 0) {
            // The open literal is closed, the value joined and the literal opened again: 'No.
            // result' with 7 becomes 'No. ' + ('7') + ''. The quoted form is used for numbers too,
            // because the neighbours are strings.
            if (quote)
                text += AnsiString(1, quote) + " + " + literal + " + " + AnsiString(1, quote);
            else
                text += numeric ? value : literal;
            i += kWord.size();
            continue;
        }
        const char c = formula[i];
        // The quote that opened a literal is the one that closes it; the other kind inside it is
        // ordinary text.
        if (!quote && (c == '\'' || c == '"'))
            quote = c;
        else if (quote && c == quote)
            quote = 0;
        text += c;
        skeleton += c;
        ++i;
    }
    // Judged on the formula without the inserted values, so a typed "RESULT" cannot pass for an
    // assignment. "Result := result * 2" keeps its own "Result" and needs no wrap; "result * 2"
    // has none left and needs one.
    needsWrap = StrUpper(skeleton).find("RESULT") == AnsiString::npos;
    return text;
}

AnsiString dlgDateText(const char *pattern, TDateTime date)
{
    return toAnsi(FormatDateTime(QString::fromLatin1(pattern), date));
}

} // namespace

// --- the memory window

TDlgMemoryWindow::TDlgMemoryWindow(const TDlgRep &rep, TDlgController *controller)
    : Controller(controller)
{
    // Cells has the same indexes as rep.Cells. The sizes set here for the alternatives are the
    // bounds that the setters test later, so the window does not follow alternatives added
    // afterwards.
    Cells.resize(std::size_t(rep.Cells.Count()));
    for (int i = 0; i < rep.Cells.Count(); ++i) {
        const TDlgCell &cell = *rep.Cells.Cell(i);
        Cells[std::size_t(i)].Checked.assign(std::size_t(cell.Items.Count()), false);
        Cells[std::size_t(i)].AlternativeEnabled.assign(std::size_t(cell.Items.Count()), true);
        Cells[std::size_t(i)].Enabled = cell.Enabled;
        // A combo box of Mode 0 has no text of its own, so its default is not entered as typed
        // text; SetValue puts in the text of the chosen alternative.
        const bool listOnly = cell.Kind == dckComboBox && cell.Mode == 0;
        if ((cell.Kind == dckEdit || cell.Kind == dckComboBox || cell.Kind == dckText) && !listOnly)
            Cells[std::size_t(i)].Text = cell.Def;
    }
    // A copy of the states at this moment, which is why Show fills Rep.Buttons before it makes the
    // window. Later changes arrive through SetButtonEnabled.
    for (const TDlgButton &button : rep.Buttons)
        ButtonStates.emplace_back(button.ButtonType, button.Enabled);
}

// Null for an index outside the items. The getters then answer with a neutral value and the
// setters do nothing, so callers may pass -1 for "no item".
TDlgMemoryWindow::CellState *TDlgMemoryWindow::state(int cell)
{
    return cell >= 0 && cell < int(Cells.size()) ? &Cells[std::size_t(cell)] : nullptr;
}

const TDlgMemoryWindow::CellState *TDlgMemoryWindow::state(int cell) const
{
    return cell >= 0 && cell < int(Cells.size()) ? &Cells[std::size_t(cell)] : nullptr;
}

AnsiString TDlgMemoryWindow::Text(int cell) const
{
    const CellState *s = state(cell);
    return s ? s->Text : AnsiString();
}

void TDlgMemoryWindow::SetText(int cell, const AnsiString &text)
{
    if (CellState *s = state(cell))
        s->Text = text;
}

int TDlgMemoryWindow::Selected(int cell) const
{
    const CellState *s = state(cell);
    return s ? s->Selected : -1;
}

// An index outside the alternatives clears the selection. The size of Checked serves as the number
// of alternatives for radio groups and combo boxes as well.
void TDlgMemoryWindow::SetSelected(int cell, int index)
{
    if (CellState *s = state(cell))
        s->Selected = index >= 0 && index < int(s->Checked.size()) ? index : -1;
}

bool TDlgMemoryWindow::Checked(int cell, int alternative) const
{
    const CellState *s = state(cell);
    return s && alternative >= 0 && alternative < int(s->Checked.size())
        && s->Checked[std::size_t(alternative)];
}

void TDlgMemoryWindow::SetChecked(int cell, int alternative, bool checked)
{
    CellState *s = state(cell);
    if (s && alternative >= 0 && alternative < int(s->Checked.size()))
        s->Checked[std::size_t(alternative)] = checked;
}

int TDlgMemoryWindow::SelectedRow(int cell) const
{
    const CellState *s = state(cell);
    return s ? s->SelectedRow : -1;
}

// The row the cursor of a check list is on, kept apart from the checks and from Selected; KeyDown
// and ItemChanged read it. A row outside the list becomes -1, no row.
void TDlgMemoryWindow::SetSelectedRow(int cell, int row)
{
    if (CellState *s = state(cell))
        s->SelectedRow = row >= 0 && row < int(s->Checked.size()) ? row : -1;
}

void TDlgMemoryWindow::SetItemEnabled(int cell, bool enabled)
{
    if (CellState *s = state(cell))
        s->Enabled = enabled;
}

bool TDlgMemoryWindow::ItemEnabled(int cell) const
{
    const CellState *s = state(cell);
    return s && s->Enabled;
}

void TDlgMemoryWindow::SetAlternativeEnabled(int cell, int alternative, bool enabled)
{
    CellState *s = state(cell);
    if (s && alternative >= 0 && alternative < int(s->AlternativeEnabled.size()))
        s->AlternativeEnabled[std::size_t(alternative)] = enabled;
}

bool TDlgMemoryWindow::AlternativeEnabled(int cell, int alternative) const
{
    const CellState *s = state(cell);
    return s && alternative >= 0 && alternative < int(s->AlternativeEnabled.size())
        && s->AlternativeEnabled[std::size_t(alternative)];
}

void TDlgMemoryWindow::SetItemColors(int cell, std::int32_t background, std::int32_t text)
{
    if (CellState *s = state(cell)) {
        s->Background = background;
        s->TextColor = text;
    }
}

// Hiding also drops the text, so the hint of an earlier date cannot be read back after the entry
// became invalid.
void TDlgMemoryWindow::SetDateHint(int cell, bool visible, const AnsiString &text)
{
    if (CellState *s = state(cell)) {
        s->HintVisible = visible;
        s->HintText = visible ? text : AnsiString();
    }
}

// Sets all buttons of that type; a type without a button changes nothing.
void TDlgMemoryWindow::SetButtonEnabled(TButType type, bool enabled)
{
    for (auto &[buttonType, state] : ButtonStates) {
        if (buttonType == type)
            state = enabled;
    }
}

// Refused while the window is hidden or the item disabled, and then the old focus stays. Item and
// button exclude each other: the one without the focus is -1.
bool TDlgMemoryWindow::FocusItem(int cell)
{
    const CellState *s = state(cell);
    if (!Visible || !s || !s->Enabled)
        return false;
    FocusedCell = cell;
    FocusedButton = -1;
    return true;
}

bool TDlgMemoryWindow::FocusButton(TButType type)
{
    if (!Visible)
        return false;
    // Goes by the window's own copy of the states, so a button enabled in Rep.Buttons alone would
    // still be refused here.
    for (const auto &[buttonType, enabled] : ButtonStates) {
        if (buttonType == type && enabled) {
            FocusedButton = type;
            FocusedCell = -1;
            return true;
        }
    }
    return false;
}

// There is no event loop: OnShow plays the user, and its return ends the modal show. Without a
// handler the window is hidden again at once. Visible has to be set before FocusStep, since a
// hidden window refuses the focus.
void TDlgMemoryWindow::ShowModal()
{
    Visible = true;
    Modal = true;
    ++ShowCount;
    if (Controller)
        Controller->FocusStep();
    if (OnShow)
        OnShow(*this);
    Modal = false;
    Visible = false;
}

// Returns at once and leaves the window visible until Close.
void TDlgMemoryWindow::ShowModeless()
{
    Visible = true;
    ++ShowCount;
    if (Controller)
        Controller->FocusStep();
}

void TDlgMemoryWindow::Close()
{
    Visible = false;
}

// Without a handler this answers as if the user had cancelled the choice.
bool TDlgMemoryWindow::ChooseFile(const TDlgCell &cell, AnsiString &fileName)
{
    return OnChooseFile && OnChooseFile(cell, fileName);
}

// --- slots and small rules

void SetDlgWindowFactory(TDlgWindowFactory factory)
{
    // Setting an empty factory turns showing off: DlgShowing becomes false and Show falls back to
    // the memory window.
    dlgWindowFactory() = std::move(factory);
}

// The run must want dialogs and a factory must be set. Otherwise pages answer themselves: test
// values replace the item values, the history is not written and validity does not hold back the
// forward button.
bool DlgShowing(const TRF &run)
{
    return run.DialogShowing && bool(dlgWindowFactory());
}

// Cuts the key of a check list row into its true value, false value, variable and default, in this
// order. A key that ends early leaves the later parts empty, apart from the default handled below.
TDlgCheckParts DlgCheckParts(const AnsiString &value)
{
    TDlgCheckParts parts;
    AnsiString text = value;
    AnsiString *fields[] = {&parts.TrueValue, &parts.FalseValue, &parts.Variable, &parts.Default};
    int count = 0;
    while (count < 4) {
        const bool more = CutItemEsc(*fields[count], text, ';');
        ++count;
        if (!more)
            break;
    }
    // Without a fourth part the row starts at its false value: "1;0" gets the default "0" and so
    // starts unchecked.
    if (count < 4 && !parts.TrueValue.empty())
        parts.Default = parts.FalseValue;
    return parts;
}

// For "J;N" both "J" and "1" check the row and "N" does not. A "1" that is the false value, as in
// "0;1", leaves it unchecked. If true and false value are equal, "1" is the one value that can
// check the row.
bool DlgCheckedByValue(const TDlgCheckParts &parts, const AnsiString &value)
{
    return (value == parts.TrueValue && value != parts.FalseValue)
        || (parts.FalseValue != "1" && value == "1");
}

// Silent, because it runs at each check of the entry. The date is handed out just for a valid
// text; for an invalid one the caller's variable keeps its value, and null is accepted when the
// date is not wanted.
TDlgDateCheck DlgCheckDate(const TDlgCell &cell, const AnsiString &text, TDateTime *date)
{
    TDateTime value = 0;
    if (!ParseDateEntry(text, cell.DayEntry ? DateOrder::DayFirst : DateOrder::MonthFirst,
            DateMessages::Silent, value, cell.DefDate))
        return TDlgDateCheck::Invalid;
    if (date)
        *date = value;
    // Dates on or before 1960-01-01 or on or after 2020-01-01 are shown red.
    return value <= 21916 || value >= 43831 ? TDlgDateCheck::ValidRed : TDlgDateCheck::Valid;
}

// --- the controller

TDlgController::TDlgController(TDlgRep &rep)
    : Rep(rep)
{ }

// The order matters: button states, window, values, rules, checks, and showing last. The rules
// need the values in place, and the checks must see what the rules made of them.
void TDlgController::Show()
{
    TRF &run = *Rep.Run;
    TDlgMem &page = *Rep.Page;
    const bool shown = DlgShowing(run);
    Rep.Buttons = DlgButtonsFor(page);
    // In the modes of a page 2 forbids the button. For the forward button this is a first answer;
    // CheckAll below also takes the validity of the items into account.
    for (TDlgButton &button : Rep.Buttons) {
        switch (button.ButtonType) {
        case buttBack:
            button.Enabled = BackAllowed();
            break;
        case buttForward:
            button.Enabled = ForwardAllowed();
            break;
        case buttClose:
            button.Enabled = page.ExitMode != 2;
            break;
        default:
            break;
        }
    }
    // Asked whenever a factory is set, even if this run does not show its dialogs.
    if (dlgWindowFactory())
        Rep.Form = dlgWindowFactory()(Rep, *this);
    // Covers both a missing factory and one that returned no window, so Window is not null after
    // the next assignment. Rep.Form owns the window; Window just points to it.
    if (!Rep.Form)
        Rep.Form = std::make_unique<TDlgMemoryWindow>(Rep, this);
    Window = Rep.Form.get();
    for (const TDlgButton &button : Rep.Buttons)
        Window->SetButtonEnabled(button.ButtonType, button.Enabled);
    for (int i = 0; i < Rep.Cells.Count(); ++i) {
        const TDlgCell &cell = *Rep.Cells.Cell(i);
        Window->SetItemEnabled(i, cell.Enabled);
        // Alternatives in the list get the given state and the others the opposite one.
        if ((cell.Kind == dckRadioGroup || cell.Kind == dckCheckListBox)
            && !cell.EnablesList.empty())
            EnableAlternatives(i, cell.EnablesList, cell.EnablesAreEnabled, -1, true);
    }

    // Start values.
    TDlgMems *mems = run.DlgMems.get();
    // Coming back to a page restores its answers, provided that it stored any; otherwise it starts
    // as new.
    const bool revisit = mems && mems->Revisit && page.Values.Count() > 0;
    Rep.Cells.FocusIndex = page.FocusIndex;
    if (!revisit) {
        for (int i = 0; i < Rep.Cells.Count(); ++i)
            setStartValue(i);
    } else {
        // Keeps the rules from setting values while the items are filled one after another; a rule
        // run halfway would work on a mixture of old and new answers.
        page.RulesMaySetValues = false;
        const bool forward = mems->Forward;
        for (int i = 0; i < Rep.Cells.Count(); ++i) {
            const TDlgCell &cell = *Rep.Cells.Cell(i);
            const int mode = cell.RestoreVal;
            // RestoreVal 0 restores in both directions, 2 on the way forward, 1 on the way back,
            // and other values not at all. An item that is passed over keeps what the new window
            // gave it.
            const bool allowed = forward ? (mode == 0 || mode == 2) : (mode == 0 || mode == 1);
            if (!allowed)
                continue;
            // Values are remembered under the item's KeyPos, not its index; an item without one
            // gets its default.
            const TDlgResVal *remembered = page.Values.Find(cell.KeyPos);
            SetValue(i, remembered ? remembered->Value : cell.Def, TDlgValueMode::Restore);
        }
        page.RulesMaySetValues = true;
    }
    // On a revisit the rules run but may not set values, so that the user's earlier answers stand.
    // This asks for Revisit alone, whether or not the page has stored values.
    page.RulesMaySetValues = !(mems && mems->Revisit);
    try {
        for (int i = 0; i < Rep.Cells.Count(); ++i)
            RunDlgRules(Rep, i);
    } catch (...) {
        // The flag belongs to the page and not to this call, so it is set back before the
        // exception goes on.
        page.RulesMaySetValues = true;
        throw;
    }
    page.RulesMaySetValues = true;
    CheckAll();

    // Showing.
    QElapsedTimer timer;
    // The time a page waits for the user is added to PauseTime below. Pages of the kind
    // skShowAndGo return earlier and add nothing.
    timer.start();
    const int kind = page.Kind;
    // The report goes on while the page stands there, so no answer is awaited and no button is
    // pressed.
    if (kind == skShowAndGo) {
        if (shown)
            Window->ShowModeless();
        else
            FocusStep();
        m_shown = true;
        return;
    }
    if (shown) {
        Window->ShowModal();
        m_shown = true;
        // The modal show has ended by now; the window comes up once more without holding the run,
        // unless the user has stopped it.
        if (kind == skKeepAfterShow && !run.StopRequested)
            Window->ShowModeless();
    } else {
        // Nobody is there to answer, so the page presses its own forward button, which stores the
        // values through Next. PressButton still obeys the button's state: with ForwardMode 2
        // nothing is stored.
        FocusStep();
        PressButton(buttForward);
        m_shown = true;
    }
    run.PauseTime += timer.elapsed();
}

// Radio groups and selected combo boxes give the key of the alternative, not its caption. A check
// list gives one digit for each row, "101" for the first and third of three; SetValue takes this
// form back in Restore mode.
AnsiString TDlgController::ItemValue(int index) const
{
    const TDlgCell *cell = Rep.Cells.Cell(index);
    if (!cell || !Window)
        return {};
    switch (cell->Kind) {
    case dckEdit:
    case dckText:
        return Window->Text(index);
    case dckRadioGroup: {
        const int selected = Window->Selected(index);
        return selected >= 0 && selected < cell->Items.Count() ? cell->Items[selected].first
                                                               : AnsiString();
    }
    // A selection goes before the text, so code that enters a text has to clear the selection, as
    // SetValue does.
    case dckComboBox: {
        const int selected = Window->Selected(index);
        return selected >= 0 && selected < cell->Items.Count() ? cell->Items[selected].first
                                                               : Window->Text(index);
    }
    case dckCheckListBox: {
        AnsiString value;
        for (int a = 0; a < cell->Items.Count(); ++a)
            value += Window->Checked(index, a) ? '1' : '0';
        return value;
    }
    default:
        return {};
    }
}

// The mode matters for check lists alone; the other kinds treat a start value, a restored one and
// a plain one alike.
void TDlgController::SetValue(int index, const AnsiString &value, TDlgValueMode mode)
{
    TDlgCell *cell = Rep.Cells.Cell(index);
    if (!cell || !Window)
        return;
    auto alternativeOf = [&](const AnsiString &v) {
        for (int a = 0; a < cell->Items.Count(); ++a) {
            if (cell->Items[a].first == v)
                return a;
        }
        return -1;
    };
    switch (cell->Kind) {
    case dckEdit:
    case dckText:
        Window->SetText(index, value);
        return;
    case dckRadioGroup:
        // An unknown value leaves the present selection as it is, whereas a list-only combo box
        // loses its selection.
        if (const int a = alternativeOf(value); a >= 0)
            Window->SetSelected(index, a);
        return;
    case dckComboBox:
        if (cell->Mode == 1) {
            Window->SetSelected(index, -1);
            Window->SetText(index, value);
        } else {
            // A list holds no text of its own.
            const int a = alternativeOf(value);
            Window->SetSelected(index, a);
            Window->SetText(index, a >= 0 ? cell->Items[a].second : AnsiString());
        }
        return;
    case dckCheckListBox: {
        const int count = cell->Items.Count();
        // Each row starts from the default in its own key, and the passed value is ignored. If it
        // came from the history, the digits below then replace these checks.
        if (mode == TDlgValueMode::Start) {
            for (int a = 0; a < count; ++a) {
                const TDlgCheckParts parts = DlgCheckParts(cell->Items[a].first);
                Window->SetChecked(index, a, DlgCheckedByValue(parts, parts.Default));
            }
            if (!(cell->DefHistory && cell->FromHistory))
                return;
        }
        if (mode != TDlgValueMode::Plain) {
            // One digit for each row: "101" checks rows 0 and 2. Rows beyond the end of a shorter
            // value are unchecked.
            for (int a = 0; a < count; ++a)
                Window->SetChecked(index, a, std::size_t(a) < value.size() && value[a] == '1');
            return;
        }
        // A plain value is a ";" list of row keys: "*" checks all rows and an empty value none. A
        // row with a variable goes by the variable's name, another one by its true value.
        for (int a = 0; a < count; ++a) {
            const TDlgCheckParts parts = DlgCheckParts(cell->Items[a].first);
            bool checked;
            if (value.empty())
                checked = false;
            else if (value == "*")
                checked = true;
            else
                checked
                    = dlgListHas(value, parts.Variable.empty() ? parts.TrueValue : parts.Variable);
            Window->SetChecked(index, a, checked);
        }
        return;
    }
    default:
        return;
    }
}

// The value is read in the terms of that row's key: for "J;N" the values "J" and "1" check it and
// any other unchecks it.
void TDlgController::SetAlternativeValue(int index, int alternative, const AnsiString &value)
{
    const TDlgCell *cell = Rep.Cells.Cell(index);
    if (!cell || !Window || alternative < 0 || alternative >= cell->Items.Count())
        return;
    Window->SetChecked(index, alternative,
        DlgCheckedByValue(DlgCheckParts(cell->Items[alternative].first), value));
}

void TDlgController::setStartValue(int index)
{
    TDlgCell &cell = *Rep.Cells.Cell(index);
    // Cleared first, because SetValue reads it in Start mode and an earlier show may have left it
    // set.
    cell.FromHistory = false;
    const bool listed = cell.Kind == dckRadioGroup || cell.Kind == dckComboBox;
    if (listed && cell.ItemIndex >= 0 && cell.Items.Count() > 0) {
        // An index beyond the end takes the last alternative: 7 with three alternatives gives 2.
        const int at = std::min(cell.ItemIndex, cell.Items.Count() - 1);
        AnsiString value = cell.Items[at].first;
        AnsiString remembered;
        if (cell.DefHistory && ReadDlgHistory(Rep, cell, remembered)) {
            // A remembered value counts only while it is still among the alternatives; otherwise
            // the one at ItemIndex stays.
            const bool known = std::any_of(cell.Items.begin(), cell.Items.end(),
                [&](const TDlgPair &item) { return item.first == remembered; });
            if (known)
                value = remembered;
        }
        SetValue(index, value, TDlgValueMode::Start);
        return;
    }
    AnsiString remembered;
    if (cell.DefHistory && ReadDlgHistory(Rep, cell, remembered)) {
        // Has to be set before SetValue, which would otherwise pass over the remembered checks of
        // a check list.
        cell.FromHistory = true;
        SetValue(index, remembered, TDlgValueMode::Start);
        return;
    }
    SetValue(index, cell.Def, TDlgValueMode::Start);
}

// Next passes true. Back passes false, so the answers are kept for a later return while the run
// variables stay untouched.
void TDlgController::StorePage(bool withVariables)
{
    if (Inactive())
        return;
    TDlgMem &page = *Rep.Page;
    const bool shown = DlgShowing(*Rep.Run);
    page.FocusIndex = Rep.Cells.FocusIndex;
    for (int i = 0; i < Rep.Cells.Count(); ++i) {
        const TDlgCell &cell = *Rep.Cells.Cell(i);
        AnsiString value = ItemValue(i);
        // A run without dialogs takes the item's test value, where one is set, in place of what
        // the window holds.
        if (cell.DefTestSet && !shown) {
            value = cell.DefTest;
            // A check list's test value is its checks: its variables follow them.
            if (cell.Kind == dckCheckListBox)
                SetValue(i, value, TDlgValueMode::Restore);
        }
        page.Values.Set(cell.KeyPos, value);
        // Written just for shown pages, so that an automatic run does not replace the choices the
        // user made last.
        if (cell.DefHistory && shown)
            WriteDlgHistory(Rep, cell, value);
        if (!withVariables)
            continue;
        // The page memory keeps the digits such as "101", but the variables need the true and
        // false values of the rows, which writeCheckList works out from the checks in the window.
        if (cell.Kind == dckCheckListBox) {
            AnsiString joined;
            writeCheckList(i, true, joined);
        } else {
            WriteResults(i, value);
        }
    }
}

// A row with its own variable writes its part there; the other non-empty parts are joined with
// ";". Take the keys "A", "B;b" and "C;;V" with the first and third checked: V becomes "C" and
// joined becomes "A;b". The joined text comes back to the caller, and CheckItem tests it against
// its lists.
void TDlgController::writeCheckList(int index, bool withVariables, AnsiString &joined)
{
    const TDlgCell &cell = *Rep.Cells.Cell(index);
    TDefs *defs = Rep.Run->Pars ? &Rep.Run->Pars->Defs : nullptr;
    joined.clear();
    for (int a = 0; a < cell.Items.Count(); ++a) {
        const TDlgCheckParts parts = DlgCheckParts(cell.Items[a].first);
        const AnsiString &part = Window->Checked(index, a) ? parts.TrueValue : parts.FalseValue;
        if (!parts.Variable.empty()) {
            if (withVariables && defs)
                defs->SetVar(parts.Variable, part, vkUser, true);
        } else if (!part.empty()) {
            if (!joined.empty())
                joined += ';';
            joined += part;
        }
    }
    if (withVariables)
        WriteResults(index, joined);
}

// Writes up to two variables from one value, VarName and InvVarName, each with its own
// replacements. A matching replacement is final and skips the formula; what has none is collected
// first and then goes through the formula, if there is one.
void TDlgController::WriteResults(int index, const AnsiString &value)
{
    if (Inactive())
        return;
    const TDlgCell *cell = Rep.Cells.Cell(index);
    TRF &run = *Rep.Run;
    if (!cell || !run.Pars)
        return;
    TDefs &defs = run.Pars->Defs;
    struct Pending
    {
        AnsiString Name;
        AnsiString Value;
    };
    std::vector<Pending> remaining;
    if (!cell->VarName.empty()) {
        const auto found = std::find_if(cell->Replaces.begin(), cell->Replaces.end(),
            [&](const TDlgPair &pair) { return pair.first == value; });
        if (found != cell->Replaces.end())
            defs.SetVar(cell->VarName, found->second, vkUser, true);
        else
            remaining.push_back({cell->VarName, value});
    }
    if (!cell->InvVarName.empty()) {
        const auto found = std::find_if(cell->InvReplaces.begin(), cell->InvReplaces.end(),
            [&](const TDlgPair &pair) { return pair.first == value; });
        if (found != cell->InvReplaces.end()) {
            defs.SetVar(cell->InvVarName, found->second, vkUser, true);
        } else if (dlgIsDateType(cell->ValueType)) {
            // The second variable gets a date with the year first, so that comparing the texts
            // compares the dates: 5 March 2021 becomes "2021.03.05". A text that does not parse is
            // passed on unchanged.
            TDateTime date = 0;
            AnsiString text = value;
            const QString q = fromAnsi(value);
            if (cell->ValueType == 9 && TryStrToDate(q, date))
                text = dlgDateText("yyyy.mm.dd", date);
            else if (cell->ValueType == 10 && TryStrToTime(q, date))
                text = dlgDateText("hh:nn:ss", date);
            else if (cell->ValueType == 11 && TryStrToDateTime(q, date))
                text = dlgDateText("yyyy.mm.dd hh:nn:ss", date);
            remaining.push_back({cell->InvVarName, text});
        }
    }
    for (const Pending &pending : remaining) {
        if (cell->ResultFormula.empty()) {
            TDef &def = defs.SetVar(pending.Name, pending.Value, vkUser, true);
            // The type and file marks belong to the main variable alone. The name test is needed
            // because the second variable is in front when the main one was replaced; the position
            // test keeps the second out when both names are equal.
            if (&pending == &remaining.front() && pending.Name == cell->VarName) {
                def.DlgValueType = cell->ValueType;
                // The value names a chosen file just when the item shows its button without a
                // lookup list; with OpenResult 5 it is the file's content, not its name.
                def.FromFileItem
                    = cell->ButtonShown && cell->LookupListID.empty() && cell->OpenResult != 5;
            }
            continue;
        }
        bool needsWrap = true;
        AnsiString formula = dlgFormulaText(cell->ResultFormula, pending.Value, needsWrap);
        // A bare expression becomes a statement: "result * 2" with 5 arrives as "5 * 2" and is run
        // as "Result := 5 * 2;".
        if (needsWrap)
            formula = "Result := " + formula + ";";
        Variant result;
        CalcFormula(result, &run, formula);
        defs.SetVar(pending.Name, VariantToText(result), vkUser, true);
    }
}

// The nearest earlier page that waited for an answer decides, and pages of the kind skShowAndGo
// are skipped. If that page is marked Last, the way back is closed unless this page has BackMode
// 1. Without such a page there is nothing to go back to.
bool TDlgController::BackAllowed() const
{
    if (Inactive())
        return false;
    const TDlgMem &page = *Rep.Page;
    const TDlgMems *mems = Rep.Run->DlgMems.get();
    if (page.BackMode == 2 || !mems)
        return false;
    // The smaller of the two keeps the start inside the list when CurrentIndex lies beyond its
    // end.
    for (int i = std::min(mems->CurrentIndex, mems->Count()) - 1; i >= 0; --i) {
        const TDlgMem *earlier = mems->Page(i);
        if (earlier->Kind == skShowAndGo)
            continue;
        return !earlier->Last || page.BackMode == 1;
    }
    return false;
}

// The page's mode alone; whether the entries are valid is added by updateNextButton.
bool TDlgController::ForwardAllowed() const
{
    if (Inactive())
        return false;
    return Rep.Page->ForwardMode != 2;
}

// The common way for buttons, keys and automatic runs. The test of m_closed keeps a second press
// from storing the page and moving on twice.
void TDlgController::PressButton(TButType type)
{
    TDlgButton *button = Rep.Button(type);
    if (!button || !button->Enabled || !button->Visible || m_closed || Inactive())
        return;
    // Before the action, because the action closes the window and a hidden memory window takes no
    // focus.
    if (Window)
        Window->FocusButton(type);
    // A single "Ok" has the type of the button it acts as.
    switch (type) {
    case buttBack:
        Back();
        return;
    case buttForward:
        Next();
        return;
    case buttClose:
        Exit();
        return;
    default:
        return;
    }
}

// The page is stored first, while the window still stands with the answers that StorePage reads.
void TDlgController::Next()
{
    StorePage(true);
    m_closed = true;
    if (Window)
        Window->Close();
    if (Rep.Run->DlgMems)
        Rep.Run->DlgMems->MarkForward();
}

void TDlgController::Back()
{
    TRF &run = *Rep.Run;
    if (!run.DlgMems || !run.Pars)
        return;
    std::int32_t pos = run.Pars->Pos;
    // GoBack may refuse; up to here nothing has changed, so the page simply stays open.
    if (!run.DlgMems->GoBack(pos))
        return;
    // The loop goes on at the earlier DIALOG key itself.
    run.Pars->Pos = pos;
    StorePage(false);
    m_closed = true;
    if (Window)
        Window->Close();
}

// Stores nothing: the answers of this page are dropped. StopRequested also keeps Show from
// bringing a skKeepAfterShow window up again.
void TDlgController::Exit()
{
    m_closed = true;
    if (Window)
        Window->Close();
    Rep.Run->StopRequested = true;
}

// Answers whether the window may close. After a button, or without a run or page, it may. A
// skShowAndGo page refuses, and for any other page closing counts as Exit and stops the run.
bool TDlgController::CloseQuery()
{
    if (m_closed || !Rep.Run || !Rep.Page)
        return true;
    if (Rep.Page->Kind == skShowAndGo)
        return false;
    Exit();
    return true;
}

// Validity is recorded for all kinds, but colours are set just for enabled edits and combo boxes.
// Red is independent of validity: a negative number is valid and still red.
void TDlgController::markValid(int index, bool valid, bool red)
{
    TDlgCell &cell = *Rep.Cells.Cell(index);
    cell.Valid = valid;
    if (Window && cell.Enabled && (cell.Kind == dckEdit || cell.Kind == dckComboBox)) {
        const std::int32_t validBackground
            = cell.BgColor != kDlgNoColor ? cell.BgColor : kDlgValidColor;
        Window->SetItemColors(
            index, valid ? validBackground : kDlgInvalidColor, red ? kDlgRedText : cell.Color);
    }
    updateNextButton();
}

void TDlgController::updateNextButton()
{
    TDlgButton *next = Rep.Button(buttForward);
    if (!next)
        return;
    bool enabled = ForwardAllowed();
    // Invalid items block the way forward while a user can correct them; an automatic run would
    // otherwise stop at the page for good.
    if (enabled && DlgShowing(*Rep.Run)) {
        for (int i = 0; i < Rep.Cells.Count() && enabled; ++i)
            enabled = Rep.Cells.Cell(i)->Valid;
    }
    // Kept in both places, because PressButton reads the state in Rep while the window decides by
    // its own copy whether the button takes the focus.
    next->Enabled = enabled;
    if (Window)
        Window->SetButtonEnabled(buttForward, enabled);
}

void TDlgController::CheckItem(int index)
{
    if (Inactive())
        return;
    TDlgCell *cell = Rep.Cells.Cell(index);
    if (!cell || !Window)
        return;
    // The second text must already be in upper case; just the list entries are converted here.
    auto listed = [](const TDlgList<AnsiString> &list, const AnsiString &upper) {
        return std::any_of(list.begin(), list.end(),
            [&](const AnsiString &entry) { return StrUpper(entry) == upper; });
    };
    // Kinds other than edits have no type to check. A value is invalid when NoMayList has it and
    // MayList does not, so MayList makes exceptions and is not a complete list of what is allowed.
    // Checking a check list also writes its variables, which therefore follow the checks before
    // the page is left.
    if (cell->Kind != dckEdit) {
        AnsiString value;
        if (cell->Kind == dckCheckListBox)
            writeCheckList(index, true, value);
        else
            value = ItemValue(index);
        const AnsiString upper = StrUpper(value);
        markValid(index, listed(cell->MayList, upper) || !listed(cell->NoMayList, upper), false);
        return;
    }
    const AnsiString text = Window->Text(index);
    const bool dated = dlgIsDateType(cell->ValueType);
    if (dated && cell->DateHint) {
        TDateTime date = 0;
        if (DlgCheckDate(*cell, text, &date) == TDlgDateCheck::Invalid) {
            Window->SetDateHint(index, false, {});
        } else {
            // Gives the date with the month's name and the weekday in brackets. The lower-casing
            // ends before the weekday, which keeps the case it is delivered in.
            const AnsiString hint = cp1251LowerCase(
                toAnsi(FormatDateTime(QStringLiteral("dd.mm.yyyy (mmmm, "), date)),
                Cp1251Case::Cyrillic);
            Window->SetDateHint(index, true, hint + DayOfWeekName(date, DayNameForm::Full) + ")");
        }
    }
    // The lists go before the type: with "none" in MayList an Integer item accepts this word
    // although it is no number. A text in both lists is valid.
    const AnsiString upper = StrUpper(text);
    if (listed(cell->MayList, upper)) {
        markValid(index, true, false);
        return;
    }
    if (listed(cell->NoMayList, upper)) {
        markValid(index, false, true);
        return;
    }
    switch (cell->ValueType) {
    case 3: {
        std::int32_t number = 0;
        const bool ok = TryStrToInt(fromAnsi(text), number);
        markValid(index, ok, ok && number < 0);
        return;
    }
    case 6: {
        double number = 0;
        TFormatSettings point = formatSettings();
        point.DecimalSeparator = u'.';
        // Accepts the user's separator and also the point, which TypedChar enters in place of a
        // comma.
        const bool ok
            = TryStrToFloat(fromAnsi(text), number) || TryStrToFloat(fromAnsi(text), number, point);
        markValid(index, ok, ok && number < 0);
        return;
    }
    case 9:
    case 10:
    case 11: {
        const TDlgDateCheck check = DlgCheckDate(*cell, text);
        markValid(index, check != TDlgDateCheck::Invalid, check == TDlgDateCheck::ValidRed);
        return;
    }
    default:
        markValid(index, true, false);
        return;
    }
}

void TDlgController::CheckAll()
{
    if (Inactive())
        return;
    for (int i = 0; i < Rep.Cells.Count(); ++i)
        CheckItem(i);
    // Each checked item has already updated the button; this call serves a page without items.
    updateNextButton();
}

// Handles the outermost change alone. A value set by a rule may come back here as another change;
// it returns at depth 2, and the CheckAll of the outer call covers it. Otherwise rules could set
// each other off without end.
void TDlgController::ItemChanged(int index)
{
    TDlgCells &cells = Rep.Cells;
    ++cells.ChangeDepth;
    // Its destructor takes the depth back on all ways out, an exception from a rule included; a
    // depth left too high would silence later changes.
    struct DepthKept
    {
        int &depth;
        ~DepthKept() { --depth; }
    } kept {cells.ChangeDepth};
    const TDlgCell *cell = cells.Cell(index);
    if (cells.ChangeDepth != 1 || !cell || !cell->IsInput || !Window || Inactive())
        return;
    AnsiString name = cell->VarName.empty() ? cell->InvVarName : cell->VarName;
    if (cell->Kind == dckCheckListBox) {
        const int row = Window->SelectedRow(index);
        // A row with its own variable names the variable the user has just changed, in place of
        // the one for the whole list.
        if (row >= 0 && row < cell->Items.Count()) {
            const AnsiString variable = DlgCheckParts(cell->Items[row].first).Variable;
            if (!variable.empty())
                name = variable;
        }
    }
    if (TVornPars *pars = Rep.Run->Pars) {
        // Looks up and does not create: if the variable does not exist yet, there is no current
        // variable, and it is made when the results are written.
        TDef *def = name.empty() ? nullptr : pars->Defs.FindVar(name);
        pars->Defs.SetCurrentVar(def);
        if (def)
            def->Value = ItemValue(index);
    }
    // Rules first, so that the check also judges the values they have set.
    RunDlgRules(Rep, index);
    CheckAll();
}

// The index remembered here goes into the page with StorePage and brings the focus back to this
// item on a return.
void TDlgController::ItemEntered(int index)
{
    if (!Rep.Cells.Cell(index))
        return;
    Rep.Cells.FocusIndex = index;
    if (Rep.Cells.Cell(index)->Kind == dckEdit)
        CheckItem(index);
}

void TDlgController::ItemLeft(int index)
{
    if (Inactive())
        return;
    const TDlgCell *cell = Rep.Cells.Cell(index);
    if (!cell || cell->Kind != dckEdit || !Window)
        return;
    // A valid entry is rewritten in full when the user leaves it and not during typing, where the
    // text would change under the cursor. An invalid one stays as typed, and the check below
    // judges the text that now stands there.
    if (dlgIsDateType(cell->ValueType)) {
        TDateTime date = 0;
        if (DlgCheckDate(*cell, Window->Text(index), &date) != TDlgDateCheck::Invalid)
            Window->SetText(index, dlgDateText("dd.mm.yyyy", date));
    }
    CheckItem(index);
}

// In a Float item these characters become the point, which CheckItem accepts whatever the user's
// settings and which a formula takes as a number.
AnsiString TDlgController::TypedChar(int index, const AnsiString &character) const
{
    const TDlgCell *cell = Rep.Cells.Cell(index);
    // "б" and "ю" share their keys with "," and ".".
    if (cell && cell->Kind == dckEdit && cell->ValueType == 6
        && (character == "," || character == "/" || character == "\xE1" || character == "\xFE"))
        return ".";
    return character;
}

// Asks the window, not the cell, whether the item is enabled. True also means that Window is not
// null, which FocusCell relies on.
bool TDlgController::focusable(int index) const
{
    const TDlgCell *cell = Rep.Cells.Cell(index);
    return cell && cell->IsInput && Window && Window->ItemEnabled(index);
}

bool TDlgController::FocusCell(int index, bool forward)
{
    TDlgCell *cell = Rep.Cells.Cell(index);
    if (!focusable(index) || !Window->IsVisible())
        return false;
    // A radio group without a choice takes its first alternative on getting the focus.
    if (cell->Kind == dckRadioGroup && cell->Items.Count() > 0) {
        const int selected = Window->Selected(index);
        if (selected < 0 || selected >= cell->Items.Count())
            Window->SetSelected(index, 0);
    }
    // Coming from above starts at the first row and coming from below at the last, so that the
    // arrow keys walk through the list without a jump.
    if (cell->Kind == dckCheckListBox && cell->Items.Count() > 0)
        Window->SetSelectedRow(index, forward ? 0 : cell->Items.Count() - 1);
    if (!Window->FocusItem(index))
        return false;
    // Changed just after the window has taken the focus, so a refusal leaves the index at the old
    // item.
    Rep.Cells.FocusIndex = index;
    return true;
}

// Prefers the item that had the focus when the page was stored, then the first one that can take
// it. A page without such an item goes to the forward button, if that is enabled.
void TDlgController::FocusStep()
{
    int first = -1;
    for (int i = 0; i < Rep.Cells.Count() && first < 0; ++i) {
        if (focusable(i))
            first = i;
    }
    if (first < 0) {
        const TDlgButton *next = Rep.Button(buttForward);
        if (next && next->Enabled && Window)
            Window->FocusButton(buttForward);
        return;
    }
    const int at = Rep.Cells.FocusIndex;
    if (!(focusable(at) && FocusCell(at, true)))
        FocusCell(first, true);
}

// Walks round the list in either direction. The last step returns to the start, so a lone
// focusable item finds itself, and -1 means there is none.
int TDlgController::nextFocusable(int from, int step) const
{
    const int count = Rep.Cells.Count();
    for (int n = 1; n <= count; ++n) {
        // The remainder of a negative number is negative in C++, hence the added count: from 0
        // with step -1 and three items, -1 becomes 2. With no items the loop does not run, so
        // nothing is divided by zero.
        const int i = ((from + step * n) % count + count) % count;
        if (focusable(i))
            return i;
    }
    return -1;
}

// True means that the key is used up; false leaves it to the control that has the focus.
bool TDlgController::KeyDown(TDlgKey key, TDlgKeyMods mods)
{
    if (Inactive())
        return false;
    if ((mods.Ctrl && key == TDlgKey::Enter) || (mods.Alt && key == TDlgKey::Right)) {
        PressButton(buttForward);
        return true;
    }
    if ((mods.Ctrl && key == TDlgKey::Backspace) || (mods.Alt && key == TDlgKey::Left)) {
        PressButton(buttBack);
        return true;
    }
    const int at = Rep.Cells.FocusIndex;
    const TDlgCell *cell = Rep.Cells.Cell(at);
    // The arrows belong to the list itself and leave it at its first or last row, and then just if
    // all rows fit. Enter goes on to the common part below.
    if (cell && cell->Kind == dckCheckListBox && key != TDlgKey::Enter) {
        const int count = cell->Items.Count();
        int row = Window->SelectedRow(at);
        if (row < 0 && count > 0) {
            row = 0;
            Window->SetSelectedRow(at, 0);
        }
        if (cell->ListFits && key == TDlgKey::Up && row == 0) {
            const int previous = nextFocusable(at, -1);
            return previous >= 0 && FocusCell(previous, false);
        }
        if (cell->ListFits && key == TDlgKey::Down && row == count - 1) {
            const int next = nextFocusable(at, 1);
            return next >= 0 && FocusCell(next, true);
        }
        return false;
    }
    if ((!cell || !cell->IsInput) && key != TDlgKey::Enter)
        return false;
    // Up and Down choose in the combo box's own list, so they do not move the focus.
    if (cell && cell->Kind == dckComboBox) {
        if (key == TDlgKey::Up || key == TDlgKey::Down)
            return false;
        // The lookup selection is not part of this program: its key does nothing.
        if (key == TDlgKey::F7)
            return true;
    }
    if (key == TDlgKey::Up) {
        const int previous = nextFocusable(at, -1);
        if (previous >= 0)
            FocusCell(previous, false);
        return true;
    }
    if (key != TDlgKey::Down && key != TDlgKey::Enter)
        return false;
    int focusableCount = 0;
    int last = -1;
    for (int i = 0; i < Rep.Cells.Count(); ++i) {
        if (focusable(i)) {
            ++focusableCount;
            last = i;
        }
    }
    // With at most one item to fill in, Enter finishes the page. The key counts as used even if
    // the button is disabled.
    if (key == TDlgKey::Enter && focusableCount <= 1) {
        PressButton(buttForward);
        return true;
    }
    // On the last item Enter moves to the forward button without pressing it. If the button is
    // disabled or refuses the focus, the search below wraps round to the first item.
    if (key == TDlgKey::Enter && at == last) {
        const TDlgButton *next = Rep.Button(buttForward);
        if (next && next->Enabled && Window->FocusButton(buttForward))
            return true;
    }
    const int next = nextFocusable(at, 1);
    if (next >= 0)
        FocusCell(next, true);
    return true;
}

void TDlgController::FileButtonClicked(int index)
{
    if (Inactive())
        return;
    const TDlgCell *cell = Rep.Cells.Cell(index);
    AnsiString fileName;
    if (!cell || !Window || !Window->ChooseFile(*cell, fileName))
        return;
    const QString name = fromAnsi(fileName);
    const QString base = ExtractFileName(name);
    const QString folder = ExtractFilePath(name);
    AnsiString value;
    // OpenResult selects what goes into the item. For a chosen file "list.txt", 0 gives "list" and
    // 1 "list.txt"; 2 gives its folder, 3 the full name without the extension, 5 the content of
    // the file, and any other code the full name.
    switch (cell->OpenResult) {
    case 0:
        value = toAnsi(ChangeFileExt(base, QString()));
        break;
    case 1:
        value = toAnsi(base);
        break;
    case 2:
        value = toAnsi(folder);
        break;
    case 3:
        value = toAnsi(ChangeFileExt(name, QString()));
        break;
    case 5:
        // A file that cannot be read gives an empty value, so the failure does not leave the
        // handler of the button.
        try {
            if (!LoadFileToString(value, fileName))
                value.clear();
        } catch (const std::exception &) {
            value.clear();
        }
        break;
    default:
        value = fileName;
        break;
    }
    SetValue(index, value, TDlgValueMode::Plain);
    // Called here because setting a value is not in itself a report of a change; without it
    // neither rules nor checks would follow the new file.
    ItemChanged(index);
}

// Kept in the cell and in the window alike: markValid goes by the cell, and the focus search by
// the window.
void TDlgController::SetItemEnabled(int index, bool enabled)
{
    TDlgCell *cell = Rep.Cells.Cell(index);
    if (!cell)
        return;
    cell->Enabled = enabled;
    if (Window)
        Window->SetItemEnabled(index, enabled);
}

// With the list "A;C" and enabled set, A and C are enabled; B is disabled if othersOpposite is set
// and otherwise keeps its state. A single of 0 or more limits a check list to that row; radio
// groups ignore it.
void TDlgController::EnableAlternatives(
    int index, const AnsiString &list, bool enabled, int single, bool othersOpposite)
{
    const TDlgCell *cell = Rep.Cells.Cell(index);
    if (!cell || !Window)
        return;
    if (cell->Kind == dckRadioGroup) {
        for (int a = 0; a < cell->Items.Count(); ++a) {
            if (dlgListHas(list, cell->Items[a].first))
                Window->SetAlternativeEnabled(index, a, enabled);
            else if (othersOpposite)
                Window->SetAlternativeEnabled(index, a, !enabled);
        }
        return;
    }
    if (cell->Kind != dckCheckListBox)
        return;
    // With a row but no list there is nothing to match, so the row takes the state directly.
    if (single >= 0 && list.empty()) {
        Window->SetAlternativeEnabled(index, single, enabled);
        return;
    }
    for (int a = 0; a < cell->Items.Count(); ++a) {
        if (single >= 0 && a != single)
            continue;
        const TDlgCheckParts parts = DlgCheckParts(cell->Items[a].first);
        // The same key that a plain value uses in SetValue: the variable's name or, without one,
        // the true value.
        const AnsiString &key = parts.Variable.empty() ? parts.TrueValue : parts.Variable;
        if (dlgListHas(list, key))
            Window->SetAlternativeEnabled(index, a, enabled);
        else if (othersOpposite)
            Window->SetAlternativeEnabled(index, a, !enabled);
    }
}

} // namespace kiv
