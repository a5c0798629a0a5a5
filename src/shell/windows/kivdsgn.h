#pragma once

#include "shell/windows/kivdsgnf.h"

namespace kiv {

// The inspector the program opens: after the application object its roots are the scripts'
// application object, the text style set, the alias list "Список алиасов KIV" and the script
// host's class descriptors, each when present.
class TKIVDesignerForm : public TKIVSysDesignerForm
{
    KIV_CLASS(TKIVDesignerForm, TKIVSysDesignerForm)

protected:
    using TKIVSysDesignerForm::TKIVSysDesignerForm;

    void AddRoots() override;
};

} // namespace kiv
