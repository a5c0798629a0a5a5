#pragma once

#include "platform/core/codepage.h"
#include "reports/language/kivvorndlgmodel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kiv {

// What a dialog does once built: start values, showing by KIND, focus and keys, checks and
// colours, Back/Next/Exit, and the results written to the run variables. The controls are
// reached through IDlgWindow, which the widget window implements; TDlgMemoryWindow keeps them
// in memory (batch runs and tests).

class TRF;

// The item controls of a built dialog, addressed by item index. Alternatives count from 0.
// Setting a control from here raises no change of its own: the window reports only the user's
// changes (ItemChanged and the other calls of TDlgController). A window is built showing the
// Def of each Edit, ComboBox and Text item.
class IDlgWindow
{
public:
    virtual ~IDlgWindow() = default;

    // Edit text, ComboBox typed text, Text view text.
    virtual AnsiString Text(int cell) const = 0;
    virtual void SetText(int cell, const AnsiString &text) = 0;
    // The checked button of a RadioGroup, the selected entry of a ComboBox; -1 for none.
    virtual int Selected(int cell) const = 0;
    virtual void SetSelected(int cell, int index) = 0;
    // CheckListBox checks and its selected row (-1 none).
    virtual bool Checked(int cell, int alternative) const = 0;
    virtual void SetChecked(int cell, int alternative, bool checked) = 0;
    virtual int SelectedRow(int cell) const = 0;
    virtual void SetSelectedRow(int cell, int row) = 0;

    virtual void SetItemEnabled(int cell, bool enabled) = 0;
    virtual bool ItemEnabled(int cell) const = 0;
    virtual void SetAlternativeEnabled(int cell, int alternative, bool enabled) = 0;
    virtual bool AlternativeEnabled(int cell, int alternative) const = 0;
    // The look of a checked value: background (kDlgNoColor keeps it) and text colour.
    virtual void SetItemColors(int cell, std::int32_t background, std::int32_t text) = 0;
    virtual void SetDateHint(int cell, bool visible, const AnsiString &text) = 0;
    virtual void SetButtonEnabled(TButType type, bool enabled) = 0;

    // False when the control cannot take the focus now.
    virtual bool FocusItem(int cell) = 0;
    virtual bool FocusButton(TButType type) = 0;
    virtual bool IsVisible() const = 0;

    // Modal: returns once Close was called. Modeless: returns at once.
    virtual void ShowModal() = 0;
    virtual void ShowModeless() = 0;
    virtual void Close() = 0;
    // An open or save dialog by the item's settings; false when the user cancels.
    virtual bool ChooseFile(const TDlgCell &cell, AnsiString &fileName) = 0;
};

// The controls kept in memory. Nothing is visible while not shown; ShowModal runs the
// controller's focus step and OnShow (a test's user, or nothing) and returns.
class TDlgMemoryWindow : public IDlgWindow
{
public:
    TDlgMemoryWindow(const TDlgRep &rep, TDlgController *controller);

    TDlgController *Controller;
    struct CellState
    {
        AnsiString Text;
        int Selected = -1;
        int SelectedRow = -1;
        std::vector<bool> Checked;
        std::vector<bool> AlternativeEnabled;
        bool Enabled = true;
        std::int32_t Background = kDlgNoColor;
        std::int32_t TextColor = kDlgNoColor;
        bool HintVisible = false;
        AnsiString HintText;
    };
    std::vector<CellState> Cells;
    int FocusedCell = -1;
    int FocusedButton = -1;
    bool Visible = false;
    bool Modal = false;
    int ShowCount = 0;
    std::vector<std::pair<TButType, bool>> ButtonStates;
    std::function<void(TDlgMemoryWindow &window)> OnShow;
    std::function<bool(const TDlgCell &cell, AnsiString &fileName)> OnChooseFile;

    AnsiString Text(int cell) const override;
    void SetText(int cell, const AnsiString &text) override;
    int Selected(int cell) const override;
    void SetSelected(int cell, int index) override;
    bool Checked(int cell, int alternative) const override;
    void SetChecked(int cell, int alternative, bool checked) override;
    int SelectedRow(int cell) const override;
    void SetSelectedRow(int cell, int row) override;
    void SetItemEnabled(int cell, bool enabled) override;
    bool ItemEnabled(int cell) const override;
    void SetAlternativeEnabled(int cell, int alternative, bool enabled) override;
    bool AlternativeEnabled(int cell, int alternative) const override;
    void SetItemColors(int cell, std::int32_t background, std::int32_t text) override;
    void SetDateHint(int cell, bool visible, const AnsiString &text) override;
    void SetButtonEnabled(TButType type, bool enabled) override;
    bool FocusItem(int cell) override;
    bool FocusButton(TButType type) override;
    bool IsVisible() const override { return Visible; }
    void ShowModal() override;
    void ShowModeless() override;
    void Close() override;
    bool ChooseFile(const TDlgCell &cell, AnsiString &fileName) override;

private:
    CellState *state(int cell);
    const CellState *state(int cell) const;
};

// The program's window for a dialog; without one, dialogs are never shown (as with
// DIALOGSHOWING Off) and run over a TDlgMemoryWindow.
using TDlgWindowFactory
    = std::function<std::unique_ptr<IDlgWindow>(TDlgRep &rep, TDlgController &controller)>;
void SetDlgWindowFactory(TDlgWindowFactory factory);
// DIALOGSHOWING is on and there is a window to show.
bool DlgShowing(const TRF &run);

enum class TDlgValueMode { Start, Restore, Plain };
// The key codes the controller reads.
enum class TDlgKey { Enter, Up, Down, Left, Right, Backspace, F7, Other };
struct TDlgKeyMods
{
    bool Ctrl = false;
    bool Alt = false;
};

// An alternative of a CheckListBox: "true;false;variable;default".
struct TDlgCheckParts
{
    AnsiString TrueValue;
    AnsiString FalseValue;
    AnsiString Variable;
    AnsiString Default;
};
TDlgCheckParts DlgCheckParts(const AnsiString &value);
// Whether a value checks an alternative (its default, or a rule's value for it).
bool DlgCheckedByValue(const TDlgCheckParts &parts, const AnsiString &value);

enum class TDlgDateCheck { Invalid, Valid, ValidRed };
// A typed date on the date-time scale: readable, and whether it lies outside 1960-2020.
TDlgDateCheck DlgCheckDate(const TDlgCell &cell, const AnsiString &text, TDateTime *date = nullptr);

inline constexpr std::int32_t kDlgInvalidColor = 0xDFDFFF;
inline constexpr std::int32_t kDlgValidColor = 0xFFFFFF;
inline constexpr std::int32_t kDlgRedText = 0x0000FF;

class TDlgController
{
public:
    explicit TDlgController(TDlgRep &rep);

    TDlgRep &Rep;
    IDlgWindow *Window = nullptr;

    // SHOW's end: the window, start values, rules, checks, and showing by KIND. Answers when
    // the window closed (or was never shown).
    void Show();

    AnsiString ItemValue(int cell) const;
    void SetValue(int cell, const AnsiString &value, TDlgValueMode mode);
    // One alternative of a CheckListBox, by a rule's value.
    void SetAlternativeValue(int cell, int alternative, const AnsiString &value);
    void StorePage(bool withVariables);
    void WriteResults(int cell, const AnsiString &value);

    bool BackAllowed() const;
    bool ForwardAllowed() const;
    // Nothing when the button does not exist, is disabled or hidden.
    void PressButton(TButType type);
    void Next();
    void Back();
    void Exit();
    // The window's close box: false (refused) for ShowAndGo.
    bool CloseQuery();

    void CheckItem(int cell);
    void CheckAll();
    void ItemChanged(int cell);
    // Entering and leaving a control.
    void ItemEntered(int cell);
    void ItemLeft(int cell);
    // A key the window saw first; true when it was used or swallowed.
    bool KeyDown(TDlgKey key, TDlgKeyMods mods);
    // A character typed into an Edit; the character to put in its place.
    AnsiString TypedChar(int cell, const AnsiString &character) const;
    void FocusStep();
    bool FocusCell(int cell, bool forward);
    void FileButtonClicked(int cell);

    void SetItemEnabled(int cell, bool enabled);
    // A ";" list of alternatives gets the state; with othersOpposite the rest the other one;
    // a single alternative (>= 0) limits a CheckListBox to that one.
    void EnableAlternatives(
        int cell, const AnsiString &list, bool enabled, int single, bool othersOpposite);

    bool Closed() const { return m_closed; }
    // After showing (a kept window) or without a run: the controls show their last state and
    // store nothing.
    bool Inactive() const { return m_shown || !Rep.Run || !Rep.Page; }

private:
    bool focusable(int cell) const;
    void writeCheckList(int cell, bool withVariables, AnsiString &joined);
    void setStartValue(int cell);
    void markValid(int cell, bool valid, bool red);
    void updateNextButton();
    int nextFocusable(int from, int step) const;
    bool m_closed = false;
    bool m_shown = false;
};

} // namespace kiv
