#pragma once

#include "platform/classes/tcomponent.h"
#include "platform/core/interface.h"

#include <functional>
#include <memory>

namespace kiv {

class TCustomActionList;

// The action references of a form: they find the form's grids and data sources and keep its
// search, copy-record and select actions in step with the active control.
class IXKIVSelection : public virtual IInterface
{
public:
    KIV_INTERFACE("{5A0C1E2B-7D44-4F0A-9E61-3B8F2C7D9A10}", IXKIVSelection)
    // Binds the references to the form's actions (raises when a required one is missing).
    virtual void Attach(TComponent *form) = 0;
    // Enables the form's actions for its active control.
    virtual void UpdateActions() = 0;
    virtual void Search(TObject *sender) = 0;
    virtual void CopyRecord(TObject *sender) = 0;
    virtual void Ellipsis(TObject *sender) = 0;
    virtual void Export(TObject *sender) = 0;
    // A component of the form was inserted or removed.
    virtual void Notification(TComponent *component, TOperation operation) = 0;
};

// The plug-in panels of a form.
class IKIVPanelList : public virtual IInterface
{
public:
    KIV_INTERFACE("{C4B9E6A3-2F81-4D57-8B0E-91A7D3C5E204}", IKIVPanelList)
};

// The action references of a data module: they show its action list in the host window's bar.
class IXKIVRefs : public virtual IInterface
{
public:
    KIV_INTERFACE("{8E27D0F4-6B3C-4A19-A5D2-0C4F7B91E3A6}", IXKIVRefs)
    // Finds the host form, its action lists and its action bar.
    virtual void Attach(TComponent *module) = 0;
    virtual void AddActionsToBar(TCustomActionList *list) = 0;
    virtual void RemoveActionsFromBar(TCustomActionList *list) = 0;
    virtual void Notification(TComponent *component, TOperation operation) = 0;
};

// Where the grids and controls layer makes the references of forms and data modules. A maker
// left empty makes nothing: the forms then forward to no one.
struct TFormRefsFactory
{
    std::function<std::shared_ptr<IXKIVSelection>(TComponent *form)> selection;
    std::function<std::shared_ptr<IKIVPanelList>(TComponent *form)> panelList;
    std::function<std::shared_ptr<IXKIVRefs>(TComponent *module)> moduleRefs;
};

const TFormRefsFactory &FormRefsFactory();
void setFormRefsFactory(TFormRefsFactory factory);

} // namespace kiv
