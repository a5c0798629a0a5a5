/*
 * Keeps a plain pointer to a data set usable through free notifications: SetDataSet moves the
 * registration from the old data set to the new one, and Notification clears the pointer on
 * removal.
 */
#include "script/operations/tydataset.h"

#include "platform/db/tdataset.h"

namespace kiv {

using namespace Qt::StringLiterals;

void tyDataSetTY::describe(ClassBuilder<tyDataSetTY> &c)
{
    c.prop(u"DataSet"_s, &tyDataSetTY::DataSet, &tyDataSetTY::SetDataSet);
}

void tyDataSetTY::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->RemoveFreeNotification(this);
    m_dataSet = dataSet;
    if (dataSet)
        dataSet->FreeNotification(this);
}

void tyDataSetTY::Notification(TComponent *component, TOperation operation)
{
    TY::Notification(component, operation);
    // Removals of other components can arrive here too.
    if (operation == opRemove && component == m_dataSet)
        m_dataSet = nullptr;
}

} // namespace kiv
