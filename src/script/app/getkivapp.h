#pragma once

#include "platform/core/variant.h"

#include <QString>

namespace kiv {

class IRootApp;
class TComponent;
class TField;
class TKIVApp;
class TKIVRoot;
class TObject;

// The application object of the process, made on first use (named "KIVApp"): its IrApp goes into
// the root environment's slot and the list registry in the IrLists slot becomes one of its
// components.
TKIVApp *GetKIVApp();
// Nil before the first GetKIVApp and after DoneKIVApp.
TKIVApp *KIVAppIfAny();
IRootApp *KIVRootApp();
// Shut-down: the global finder unregistered, the slot cleared, the object freed with its roots.
void DoneKIVApp();

// The application object's classes for component texts (TKIVPack, TKIVRoot) and scripts.
void RegisterKIVAppClasses();
void UnregisterKIVAppClasses();

// The component's root (nil: the current root), made current; nil without application or root.
TKIVRoot *FindKIVRoot(TComponent *component);
TKIVRoot *GetKIVRoot(TComponent *component);
// The MasterField and MasterListID of the component's root; "GetKIVRoot = nil" with the
// component is raised when there is no root.
TObject *RootMasterField(TComponent *component);
QString RootMasterListID(TComponent *component);

// Runs an object script: nothing for an empty list text; a script identifier ending in "!"
// shows the first root opened with it (its first MDI child maximised) or opens one; one ending
// in a blank asks the runners of the sender's root; any other opens a root.
void RunObjScript(Variant &result, TObject *sender, const QString &scriptId, const QString &listIds,
    TField *field);

// The component a component text names across modules: "APPLICATION", "KIVAPP", "TEXTSTYLES",
// "MASTER", then the current root's tracked and owned components by class "T" + name, then by
// name. Nil without application or current root.
TComponent *ResolveGlobalName(const QString &name);
// The text style set, set by the layer that makes it; nil until then.
void SetKIVTextStyles(TComponent *styles);

} // namespace kiv
