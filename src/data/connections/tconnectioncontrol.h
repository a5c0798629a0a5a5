#pragma once

#include "foundation/tobjectcontrol.h"

namespace kiv {

class TDataSet;

// Binds a connection component to its connection descriptor. What a connection knows (whether it
// is connected, its data sets) depends on the database components, which the descendants know.
class TConnectionControl : public TObjectControl
{
    KIV_CLASS(TConnectionControl, TObjectControl)

public:
    static void describe(ClassBuilder<TConnectionControl> &c);

    virtual bool GetConnected() const = 0;
    virtual TDataSet *GetDataSet(int index) const = 0;
    // -1 without a connection component.
    virtual int GetDataSetCount() const = 0;

protected:
    explicit TConnectionControl(TComponent *component)
        : TObjectControl(component)
    { }
};

} // namespace kiv
