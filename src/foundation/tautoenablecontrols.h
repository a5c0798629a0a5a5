#pragma once

#include "platform/classes/tinterfacedobject.h"
#include "platform/classes/weakref.h"

namespace kiv {

class TDataSet;

// Keeps a data set's controls disabled for one step (DisableControlsGuard disabled them); when the
// last holder lets the guard go they are enabled once, unless the data set is gone by then.
// Letting it go never throws: a failure goes to the application's exception handler.
class TAutoEnableControls : public TInterfacedObject
{
    KIV_CLASS(TAutoEnableControls, TInterfacedObject)

public:
    TDataSet *DataSet() const { return m_dataSet.get(); }

protected:
    explicit TAutoEnableControls(TDataSet *dataSet);

    void BeforeDestruction() override;

private:
    WeakRef<TDataSet> m_dataSet;
};

} // namespace kiv
