/*
 * Holds a data set weakly from construction on and, just before destruction, calls its
 * EnableControls inside guardEntryPoint if it still exists.
 */
#include "foundation/tautoenablecontrols.h"

#include "platform/db/tdataset.h"
#include "platform/ui/exceptionboundary.h"

namespace kiv {

TAutoEnableControls::TAutoEnableControls(TDataSet *dataSet)
    : m_dataSet(dataSet)
{ }

void TAutoEnableControls::BeforeDestruction()
{
    TInterfacedObject::BeforeDestruction();
    if (TDataSet *dataSet = m_dataSet.get())
        guardEntryPoint([dataSet] { dataSet->EnableControls(); });
}

} // namespace kiv
