#pragma once

#include "data/connections/tconnectioncontrol.h"

namespace kiv {

class TDataSet;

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
};

// What a connection control answers for a connection component of the SQL layer: connected,
// its data set number `index`, its data set count. Nil (or another component) is a connection
// that is not connected, with no data set and the count -1.
bool SqlConnectionConnected(TComponent *connection);
TDataSet *SqlConnectionDataSet(TComponent *connection, int index);
int SqlConnectionDataSetCount(TComponent *connection);

} // namespace kiv
