#pragma once

#include "platform/classes/tcomponent.h"
#include "platform/core/interface.h"

#include <functional>
#include <memory>

namespace kiv {

class TBasicAction;
class TCustomAction;
class TCustomActionList;
class TKIVPanel;
class TObjectList;

// The form-side selection service: keeps a form's search, copy-record, select and copy-content
// actions in step with the grid and field the user is in, and carries out the select, search
// and copy-record commands. Frames reach it through their owner chain.
class IXKIVSelection : public virtual IInterface
{
public:
    KIV_INTERFACE("{5A0C1E2B-7D44-4F0A-9E61-3B8F2C7D9A10}", IXKIVSelection)
    // A component of the form was inserted or removed.
    virtual void Notification(TComponent *component, TOperation operation) = 0;
    // Enables the form's actions for its active control.
    virtual void UpdateActions() = 0;
    // The sender (a grid, else nothing) becomes the current grid; the select handler follows.
    virtual void SetCurrent(TObject *sender) = 0;
    // Runs SelectAction.
    virtual void Select(TObject *sender) = 0;
    virtual void Search(TObject *sender) = 0;
    virtual void CopyRecord(TObject *sender) = 0;
    // Kept for its place among the operations; does nothing.
    virtual void Export(TObject *sender) = 0;
    // 0 search, 1 copy record, 2 select, 3 copy content; nil for any other index or a missing one.
    virtual TCustomAction *ActionByIndex(int index) = 0;
};

// The panels of a form that host client windows.
class IKIVPanelList : public virtual IInterface
{
public:
    KIV_INTERFACE("{EA831780-7433-4F80-B7F6-C330CBAC4E8E}", IKIVPanelList)
    // Answers the panel's index.
    virtual int Add(TKIVPanel *panel) = 0;
    // Answers the index the panel had, -1 when it was not listed.
    virtual int Remove(TKIVPanel *panel) = 0;
    virtual TKIVPanel *Items(int index) = 0;
    virtual int Count() = 0;
};

// The action lists a browser window keeps for its frames and data modules.
class IXKIVActionLists : public virtual IInterface
{
public:
    KIV_INTERFACE("{2F6D8B41-93A7-4C5E-B0D8-61E4A7C3F952}", IXKIVActionLists)
    // Adds the list once; answers its index.
    virtual int AddActionList(TCustomActionList *list) = 0;
    virtual void RemoveActionList(TCustomActionList *list) = 0;
};

// The action bar of a browser frame; the items it makes for an action go into `items`, which the
// caller owns.
class IXKIVActionBar : public virtual IInterface
{
public:
    KIV_INTERFACE("{B7E04C19-5A2D-4F83-9C6B-0D2E85A1F374}", IXKIVActionBar)
    virtual void AddAction(TBasicAction *action, TObjectList *items) = 0;
};

// The action references of a data module or frame: they show its action lists in the host
// window's bar.
class IXKIVRefs : public virtual IInterface
{
public:
    KIV_INTERFACE("{8E27D0F4-6B3C-4A19-A5D2-0C4F7B91E3A6}", IXKIVRefs)
    // Finds the host form, its action lists and its action bar.
    virtual void Attach(TComponent *owner) = 0;
    virtual void AddActionsToBar(TCustomActionList *list) = 0;
    virtual void RemoveActionList(TCustomActionList *list) = 0;
    virtual void Notification(TComponent *component, TOperation operation) = 0;
};

// Where the grids and controls layer makes the references of forms and data modules. A maker
// left empty makes nothing: the forms then forward to no one.
struct TFormRefsFactory
{
    std::function<std::shared_ptr<IXKIVSelection>(TComponent *form)> selection;
    // Binds selection references to their form once it is read (raises when a required action
    // is missing).
    std::function<void(IXKIVSelection *selection, TComponent *form)> attachSelection;
    std::function<std::shared_ptr<IKIVPanelList>(TComponent *form)> panelList;
    std::function<std::shared_ptr<IXKIVRefs>(TComponent *module)> moduleRefs;
};

const TFormRefsFactory &FormRefsFactory();
void setFormRefsFactory(TFormRefsFactory factory);

} // namespace kiv
