#pragma once

#include "foundation/tobjectcontrols.h"

namespace kiv {

class TConnectionControl;

// The connection components bound to one connection descriptor.
class TConnectionControls : public TObjectControls
{
    KIV_CLASS(TConnectionControls, TObjectControls)

public:
    TConnectionControl *GetControl(int index) const;

protected:
    TConnectionControls(TObjectDesc *desc, const ClassInfo *itemClass)
        : TObjectControls(desc, itemClass)
    { }
};

} // namespace kiv
