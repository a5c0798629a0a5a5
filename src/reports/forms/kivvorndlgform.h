#pragma once

#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/tcolor.h"
#include "reports/language/kivvorndlgcontroller.h"

#include <vector>

namespace kiv {

class TButton;
class TCheckListBox;
class TComboBox;
class TControl;
class TImage;
class TLabel;
class TMaskEdit;
class TPanelGrad;
class TRadioGroupEx;
class TRichEdit;
class TScrollBox;
class TShape;
class TSpeedButton;
class TTimer;
class TWinControl;

// The controls and the geometry of one item of a dialog window. Geometry is in pixels,
// relative to the item's panel.
struct TDlgItemControls
{
    TPanelGrad *Panel = nullptr;
    TLabel *CapLabel = nullptr; // Edit, ComboBox, CheckListBox; a Separator's caption
    TControl *Control = nullptr; // the control of the kind
    TMaskEdit *Edit = nullptr;
    TRadioGroupEx *Radio = nullptr;
    TComboBox *Combo = nullptr;
    TCheckListBox *List = nullptr;
    TRichEdit *Memo = nullptr;
    TShape *Line = nullptr;
    TLabel *HintLabel = nullptr;
    TSpeedButton *Button = nullptr;

    int LeftCapW = 0;
    int LeftCapH = 0;
    int TopCapW = 0;
    int TopCapH = 0;
    int LeftCapTop = 0;
    int TopCapLeft = 0;
    int CtlW = 0;
    int CtlH = 0;
    int CtlLeft = 0;
    int CtlTop = 0;
    int HintAdjust = 0;
    int BaseLeft = 0;
    int BaseRight = 0;
    int GroupOffset = 0;
};

// The window of a parameter dialog, built from its description: the header "lbTop", one panel
// per item with its caption and control, the bottom panel "pnBottom" with the buttons, and the
// frame lines of the framed look. What the controls do is the controller's: the form reports
// the user's changes, entries, exits, keys and clicks to it.
class TDlgForm : public TForm
{
    KIV_CLASS(TDlgForm, TForm)

public:
    static void describe(ClassBuilder<TDlgForm> &c);
    // The window of the description, built and laid out, not shown.
    static TDlgForm *CreateFor(TDlgRep &rep, TDlgController &controller);

    TDlgRep *Rep = nullptr;
    TDlgController *Controller = nullptr;
    // A lookup selection form while one is open; nothing opens one.
    TComponent *SelectForm = nullptr;

    TImage *imOpenFile = nullptr;
    TImage *imSaveFile = nullptr;
    TImage *imSelectForm = nullptr;
    TTimer *SelectFormTimer = nullptr;
    TLabel *lbTop = nullptr;
    TPanelGrad *pnBottom = nullptr;
    // Set when the items are taller than the screen: the item panels scroll inside it.
    TScrollBox *sbItems = nullptr;
    std::vector<TDlgItemControls> Items;
    std::vector<TButton *> Buttons; // in the order they were made
    std::vector<TShape *> FrameLines;

    // The item a control belongs to (its panel, caption, control, hint, side button or a radio
    // button of its group); -1 for none.
    int ItemOf(const TObject *control) const;
    TButton *ButtonOf(TButType type) const;
    // The control that takes the focus for the item.
    TWinControl *FocusTarget(int item) const;

    // Sets a control without reporting a change.
    template<class F> void Quietly(F &&set)
    {
        const bool was = m_quiet;
        m_quiet = true;
        try {
            set();
        } catch (...) {
            m_quiet = was;
            throw;
        }
        m_quiet = was;
    }

    void FormShow(TObject *sender);
    void FormCloseQuery(TObject *sender, bool &canClose);
    void FormKeyDown(TObject *sender, Word &key, TShiftState shift);
    void ItemChange(TObject *sender);
    void ItemEnter(TObject *sender);
    void ItemExit(TObject *sender);
    void EditKeyPress(TObject *sender, QChar &key);
    void SideButtonClick(TObject *sender);
    void BottomButtonClick(TObject *sender);
    void ListMeasureItem(TWinControl *control, int index, int &height);
    void ListMouseDown(TObject *sender, TMouseButton button, TShiftState shift, int x, int y);
    void ListMouseUp(TObject *sender, TMouseButton button, TShiftState shift, int x, int y);
    void SelectFormTimerTimer(TObject *sender);

protected:
    using TForm::TForm;

private:
    void build();
    void createWindow();
    void buildItem(int index, int top);
    void placePanels();
    void applyWidthLimits();
    void stretchSeparators();
    void makeButtons();
    void drawFrame();
    void scrollIfTall();
    bool m_quiet = false;
    // The check-list row a press began on and its state then.
    int m_pressedRow = -1;
    bool m_pressedChecked = false;
};

// The dialog's IDlgWindow over its form; the form goes with it.
class TDlgFormWindow : public IDlgWindow
{
public:
    TDlgFormWindow(TDlgRep &rep, TDlgController &controller);
    ~TDlgFormWindow() override;
    TDlgFormWindow(const TDlgFormWindow &) = delete;
    TDlgFormWindow &operator=(const TDlgFormWindow &) = delete;

    TDlgForm *Form() const { return m_form; }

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
    bool IsVisible() const override;
    void ShowModal() override;
    void ShowModeless() override;
    void Close() override;
    bool ChooseFile(const TDlgCell &cell, AnsiString &fileName) override;

private:
    const TDlgItemControls *item(int cell) const;
    const TDlgCell *cell(int index) const;
    TDlgForm *m_form;
};

// The program's start-up step: report dialogs are shown in their windows; removed, they run
// unseen as with DIALOGSHOWING Off.
void InstallDlgWindow();
void RemoveDlgWindow();

} // namespace kiv
