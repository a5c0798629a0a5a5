#pragma once

#include <QString>

namespace kiv {

class ClassInfo;
class TComponent;
class TControl;
class TCustomForm;

// The control side of the access rights: the data layer's registry asks, through the hook that
// InstallAccessControlHook sets, for a control's form and the caption of its access context.

// The nearest parent of the control that is a form (the control itself does not count); nil
// outside any form. A form embedded in another one is the form of its own controls.
TCustomForm *NearestParentForm(const TControl *control);

// The nearest owner of the component that is a form: the form of what is no control (an action, a
// list of actions), whose records the access registry reads; nil when none is.
TCustomForm *OwnerForm(const TComponent *component);

// Walking up from the control's parent: the caption, with its first "&" removed, of the first
// parent of one of the access container classes whose caption so stripped is not empty; empty
// when there is none.
QString ParentCaptionOf(const TControl *control);

// Every direct child that answers IAccessControl applies its rights; then every windowed child
// is visited the same way, except one whose class name is exactly "TCustomButtonControl".
void ApplyAccessRights(TControl *control);

// The nearest parent of the control that is of the class gets that Visible; nothing when none is.
void SetParentOfClassVisible(TControl *control, const ClassInfo *cls, bool visible);

// Points the registry's control hook at NearestParentForm and ParentCaptionOf, and adds the form
// and tab sheet classes to the access container classes (once). Remove undoes both.
void InstallAccessControlHook();
void RemoveAccessControlHook();

} // namespace kiv
