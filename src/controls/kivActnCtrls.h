#pragma once

#include "controls/xkivformrefs.h"
#include "foundation/kivdbintf.h"
#include "foundation/tcointerfacedobject.h"
#include "foundation/tcopersistent.h"
#include "platform/classes/event.h"
#include "platform/classes/weakref.h"

#include <QString>

#include <memory>

namespace kiv {

class TCustomAction;
class TCustomForm;
class TCustomImageList;
class TField;
class TKIVCustomDBGrid;
class TObjectList;
class TPropControl;

// The image list every grid the references hook shows; the image data module fills it. Held
// weakly: a freed list is forgotten.
TCustomImageList *BrowserHotImages();
void SetBrowserHotImages(TCustomImageList *images);

// What the select action does for a field.
enum class TSelectHandler { None, Lookup, Calculator, Calendar, FilePath };
// The handler for the field: the lookup when its property links to a list, else by the field's
// kind (numeric, date-time, a string named "FILEPATH…" in any case); None without a field.
TSelectHandler ChooseSelectHandler(TField *field, bool linksToList);
// The file dialog's filter and the index of the one for a name's extension (1 based).
QString FilePathFilter();
int FilePathFilterIndex(const QString &fileName);

// The references of a data module or frame: they find the form hosting it, that form's action
// lists and the owner chain's action bar and client form, and show the owner's action lists in
// the bar.
class TXKIVRefs : public TCoPersistent, public IXKIVRefs
{
    KIV_CLASS(TXKIVRefs, TCoPersistent)

public:
    static void describe(ClassBuilder<TXKIVRefs> &c);

    void Attach(TComponent *owner) override;
    void AddActionsToBar(TCustomActionList *list) override;
    void RemoveActionList(TCustomActionList *list) override;
    void Notification(TComponent *component, TOperation operation) override;

    TComponent *Owner() const { return m_owner; }
    TCustomForm *HostForm() const { return m_hostForm; }
    TCustomForm *ActionsForm() const { return m_actionsForm; }
    IXKIVActionLists *ActionLists() const { return m_actionLists; }
    IXKIVActionBar *ActionBar() const { return m_actionBar; }
    IXKIVClientForm *ClientForm() const { return m_clientForm; }
    // The items the bar made for this owner's actions; nil before the first.
    TObjectList *BarItems() const { return m_items.get(); }

protected:
    TXKIVRefs();
    ~TXKIVRefs() override;
    void BeforeDestruction() override;
    // Clears every reference whose object is the component.
    virtual void Forget(TComponent *component);
    // Asks for the free notification of the component behind the interface and answers it: the
    // component is remembered, as it cannot be asked again while it goes.
    TComponent *linkBehind(IInterface *intf);

private:
    TComponent *m_owner = nullptr;
    std::unique_ptr<TObjectList> m_items;
    TCustomForm *m_hostForm = nullptr;
    TCustomForm *m_actionsForm = nullptr;
    IXKIVActionLists *m_actionLists = nullptr;
    IXKIVActionBar *m_actionBar = nullptr;
    IXKIVClientForm *m_clientForm = nullptr;
    TComponent *m_actionListsBehind = nullptr;
    TComponent *m_actionBarBehind = nullptr;
    TComponent *m_clientFormBehind = nullptr;
};

// A frame's references: grids the frame makes are wired to the owner chain's selection service.
class TXKIVFrameRefs : public TXKIVRefs
{
    KIV_CLASS(TXKIVFrameRefs, TXKIVRefs)

public:
    static void describe(ClassBuilder<TXKIVFrameRefs> &c);

    void Attach(TComponent *owner) override;
    void Notification(TComponent *component, TOperation operation) override;

    IXKIVSelection *Selection() const { return m_selection; }

    void SelectionChanged(TObject *sender);
    void EllipsisClick(TObject *sender);
    void SearchClick(TObject *sender);
    void CopyRecClick(TObject *sender);

protected:
    using TXKIVRefs::TXKIVRefs;
    void Forget(TComponent *component) override;

private:
    // The owners' selection, else that of the form the sender sits on.
    IXKIVSelection *selectionFor(TObject *sender) const;

    IXKIVSelection *m_selection = nullptr;
    TComponent *m_selectionBehind = nullptr;
};

// A form's references: its four standard actions follow the grid and field the user is in, and
// the select action picks a value through a selection window, calculator, calendar or file
// dialog.
class TXKIVFormRefs : public TCoInterfacedObject, public IXKIVSelection
{
    KIV_CLASS(TXKIVFormRefs, TCoInterfacedObject)

public:
    static void describe(ClassBuilder<TXKIVFormRefs> &c);

    // Raises, naming the component, when SearchAction, CopyRecAction or SelectAction is missing
    // or no action; CopyContAction is optional.
    void Attach(TComponent *form);

    // IXKIVSelection
    void Notification(TComponent *component, TOperation operation) override;
    void UpdateActions() override;
    void SetCurrent(TObject *sender) override;
    void Select(TObject *sender) override;
    void Search(TObject *sender) override;
    void CopyRecord(TObject *sender) override;
    void Export(TObject *) override { }
    TCustomAction *ActionByIndex(int index) override;

    TComponent *Form() const { return m_form; }
    TKIVCustomDBGrid *CurrentGrid() const { return m_grid; }
    TPropControl *CurrentControl() const;
    TSelectHandler Handler() const { return m_handler; }
    TCustomAction *SearchAction() const { return m_searchAction; }
    TCustomAction *CopyRecAction() const { return m_copyRecAction; }
    TCustomAction *SelectAction() const { return m_selectAction; }
    TCustomAction *CopyContAction() const { return m_copyContAction; }

    // The handlers SelectAction runs.
    void LookupExecute(TObject *sender);
    void CalculatorExecute(TObject *sender);
    void CalendarExecute(TObject *sender);
    void FilePathExecute(TObject *sender);
    // The grid handlers the references give the grids they hook.
    void GridSelectionChanged(TObject *sender);
    void GridEllipsisClick(TObject *sender);

protected:
    TXKIVFormRefs() = default;
    void BeforeDestruction() override;

private:
    void chooseHandler(TKIVCustomDBGrid *grid);
    void clearCurrent();
    void clearActions();
    void hookGrid(TKIVCustomDBGrid *grid);
    TKIVCustomDBGrid *activeGrid() const;
    // The current field when the current vector may be written and its picker is known.
    TField *pickerField() const;
    void runPicker(bool calendar);

    TComponent *m_form = nullptr;
    TKIVCustomDBGrid *m_grid = nullptr;
    WeakRef<TPropControl> m_control;
    TComponent *m_controlComponent = nullptr;
    TCustomAction *m_searchAction = nullptr;
    TCustomAction *m_copyRecAction = nullptr;
    TCustomAction *m_selectAction = nullptr;
    TCustomAction *m_copyContAction = nullptr;
    TSelectHandler m_handler = TSelectHandler::None;
    // The select action's handler as the form was read.
    TNotifyEvent m_designedSelect;
    TComponent *m_leaving = nullptr;
};

class TXKIVFormXRefs : public TXKIVFormRefs
{
    KIV_CLASS(TXKIVFormXRefs, TXKIVFormRefs)

protected:
    using TXKIVFormRefs::TXKIVFormRefs;
};

// Fills the factory slot through which the shell's forms and data modules make their references
// and panel lists; Uninstall empties it.
void InstallFormRefsFactory();
void UninstallFormRefsFactory();

} // namespace kiv
