#pragma once

#include "data/tconnectioncontrol.h"

namespace kiv {

class TZAbstractConnection;

// The connection control of the SQL layer's connection component: connected, data sets and their
// count are the component's. Without a component: not connected, no data set, count -1.
class TDBConnControl : public TConnectionControl
{
    KIV_CLASS(TDBConnControl, TConnectionControl)

public:
    bool GetConnected() const override;
    TDataSet *GetDataSet(int index) const override;
    int GetDataSetCount() const override;

protected:
    explicit TDBConnControl(TComponent *component)
        : TConnectionControl(component)
    { }

private:
    TZAbstractConnection *connection() const;
};

} // namespace kiv
