/*
 * Passes the frame's data source through to its group box, which alone holds it, so without a
 * group box the getter gives null and the setter does nothing.
 */
#include "shell/frames/kivdbgbfr.h"

#include "controls/kivctrls.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"

namespace kiv {

void TDBGroupBoxFrame::describe(ClassBuilder<TDBGroupBoxFrame> &c)
{
    c.prop(QStringLiteral("DataSource"), &TDBGroupBoxFrame::DataSource,
        &TDBGroupBoxFrame::SetDataSource);
}

TDataSource *TDBGroupBoxFrame::DataSource() const
{
    return GroupBox ? GroupBox->DataSource() : nullptr;
}

void TDBGroupBoxFrame::SetDataSource(TDataSource *source)
{
    if (GroupBox)
        GroupBox->SetDataSource(source);
}

void TDBGroupBoxFrame::ViewFrameActionExecute(TObject *sender)
{
    inherited::ViewFrameActionExecute(sender);
    TDataSource *source = DataSource();
    // Opened even when OpenDataSets is off, the case the inherited step leaves out.
    if (TDataSet *dataSet = source ? source->DataSet() : nullptr)
        dataSet->Open();
}

} // namespace kiv
