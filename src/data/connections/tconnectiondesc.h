#pragma once

#include "data/connections/tconnectioncontrols.h"
#include "foundation/tdisplayedobjectdesc.h"

namespace kiv {

// A database connection; each of its object controls binds one connection component.
class TConnectionDesc : public TDisplayedObjectDesc
{
    KIV_CLASS(TConnectionDesc, TDisplayedObjectDesc)

public:
    TConnectionControls *ObjectControls() const
    {
        return static_cast<TConnectionControls *>(TDisplayedObjectDesc::ObjectControls());
    }
    TObjectControls *CreateObjectControls() override;

    // The component of the first control whose component is of that class; nil when none.
    TComponent *FindControl(const ClassInfo *controlClass) const;
    // Whether some control is bound to that very component.
    bool HasControl(const TComponent *component) const;

protected:
    explicit TConnectionDesc(TCollection *collection)
        : TDisplayedObjectDesc(collection)
    { }
};

} // namespace kiv
