#pragma once

#include "data/connections/tconnectioncontrol.h"

namespace kiv {

class TConnControl;
class TConnectionDesc;

// The connection control bound to a connection component. Shares its GUID text with the
// property controls' IPropControl; the two are distinct types.
class IConnControl : public virtual IInterface
{
public:
    KIV_INTERFACE("{DCDEEF25-7031-47AB-81C9-F40915C3A4D3}", IConnControl)
    virtual TConnControl *GetConnControl() = 0;
    virtual TConnectionDesc *GetConnectionDesc() = 0;
};

// The base of the database components' connection controls: answers IConnControl. What a
// connection knows stays with the descendants.
class TConnControl : public TConnectionControl, public IConnControl
{
    KIV_CLASS(TConnControl, TConnectionControl)

public:
    static void describe(ClassBuilder<TConnControl> &c);

    TConnControl *GetConnControl() override { return this; }
    TConnectionDesc *GetConnectionDesc() override;

protected:
    explicit TConnControl(TComponent *component)
        : TConnectionControl(component)
    { }
};

// The control that answers IConnControl for the component; nil when none does.
TConnControl *ConnControlOf(TComponent *component);

} // namespace kiv
