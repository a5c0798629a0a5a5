#pragma once

#include "controls/xkivformrefs.h"
#include "shell/windows/kivcbf.h"

#include <vector>

namespace kiv {

class TCustomActionList;
class TDataSet;

// The data set the full copy works on when the control is active: that of a data-aware grid
// that may edit (not read-only, editing on) over a list data set; nil for anything else.
TDataSet *EditableListDataSetOf(TControl *control);

// The one browser window of the program, its main form.
class TBrowForm : public TCustomBrowForm, public IXKIVActionLists
{
    KIV_CLASS(TBrowForm, TCustomBrowForm)

public:
    static void describe(ClassBuilder<TBrowForm> &c);

    void CloseActionExecute(TObject *sender);
    // Present for stored texts and menus; they do nothing of their own.
    void PrintSetupActionExecute(TObject *sender);
    void CutActionExecute(TObject *sender);
    void CopyActionExecute(TObject *sender);
    void PasteActionExecute(TObject *sender);
    void SearchAllActionExecute(TObject *sender);
    // A copy of the active grid's current object that remembers the copied one.
    void CopyContActionExecute(TObject *sender);
    // After the form's own action update, full copy follows the new active control.
    void ActiveControlChanged(TWinControl *control);

    // The action lists hosted forms register: a list is added once; the answer is its index.
    int AddActionList(TCustomActionList *list) override;
    void RemoveActionList(TCustomActionList *list) override;
    const std::vector<TCustomActionList *> &ActionLists() const { return m_actionLists; }

    TAction *CloseAction = nullptr;
    TAction *PrintSetupAction = nullptr;
    TAction *CutAction = nullptr;
    TAction *CopyAction = nullptr;
    TAction *PasteAction = nullptr;
    TAction *SearchAllAction = nullptr;
    TAction *CopyContAction = nullptr;
    TMenuItem *DesignMI = nullptr;

protected:
    using TCustomBrowForm::TCustomBrowForm;

    void Init() override;
    void BeforeDestruction() override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    void screenActiveControlChange(TObject *sender);

    std::vector<TCustomActionList *> m_actionLists;
};

// The browser window of the run; nil outside its life.
TBrowForm *BrowForm();

} // namespace kiv
