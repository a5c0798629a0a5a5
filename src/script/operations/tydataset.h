#pragma once

#include "script/events/ty.h"

namespace kiv {

class TDataSet;

// A TY that works on a data set: the reference reads nil once the data set is freed.
class tyDataSetTY : public TY
{
    KIV_CLASS(tyDataSetTY, TY)
    KIV_TY_STEPS(tyDataSetTY)

public:
    static void describe(ClassBuilder<tyDataSetTY> &c);
    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);

protected:
    using TY::TY;
    void Notification(TComponent *component, TOperation operation) override;
    // Where DataSet is kept, for a scan to see it change without a call per record.
    TDataSet *const *dataSetSlot() const { return &m_dataSet; }

private:
    TDataSet *m_dataSet = nullptr;
};

} // namespace kiv
