#pragma once

#include "foundation/tobjectcontrols.h"

namespace kiv {

class TListControl;

// The list controls bound to one list descriptor.
class TListControls : public TObjectControls
{
    KIV_CLASS(TListControls, TObjectControls)

public:
    // Nil for a control of another class.
    TListControl *GetListControl(int index) const;

protected:
    TListControls(TObjectDesc *desc, const ClassInfo *itemClass)
        : TObjectControls(desc, itemClass)
    { }
};

} // namespace kiv
