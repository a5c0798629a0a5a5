#pragma once

#include "foundation/kivdbintf.h"

namespace kiv {

class TFieldControl;

// What a field bound to a field descriptor answers: the field control's operations and the
// control itself. Reached by type only (no GUID text).
class IFieldControl : public virtual IrFieldControl
{
public:
    KIV_INTERFACE(nullptr, IFieldControl)
    KIV_INTERFACE_BASES(IFieldControl, IrFieldControl)
    virtual TFieldControl *GetFieldControl() = 0;
};

} // namespace kiv
