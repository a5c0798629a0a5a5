#include "script/operations/tydsscan.h"

#include "data/bindings/ilistcontrol.h"
#include "data/bindings/tkivlocationcontrol.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/classes/weakref.h"
#include "platform/db/tdataset.h"

namespace kiv {

using namespace Qt::StringLiterals;

void tyDSForward::describe(ClassBuilder<tyDSForward> &c)
{
    c.prop(u"ControlsDisabled"_s, &tyDSForward::ControlsDisabled, &tyDSForward::SetControlsDisabled)
        .defaultValue(false);
    c.method<&tyDSForward::ScanIt>(u"ScanIt"_s);
}

std::int32_t tyDSForward::ScanIt(TYA *args, std::int32_t code)
{
    return scan(args, code, true);
}

std::int32_t tyDSBackward::ScanIt(TYA *args, std::int32_t code)
{
    return scan(args, code, false);
}

namespace {

// A child may free the scan or the data set, or give the scan another one: the walk then stops.
class DataSetWalk final : public TYRecordWalk
{
public:
    DataSetWalk(tyDataSetTY *scan, TDataSet *dataSet, bool forward)
        : m_scan(scan)
        , m_dataSet(dataSet)
        , m_forward(forward)
    { }

    bool atEnd() override { return m_forward ? m_dataSet->Eof() : m_dataSet->Bof(); }
    bool moveOn() override
    {
        if (m_scan->DataSet() != m_dataSet)
            return false;
        if (m_forward)
            m_dataSet->Next();
        else
            m_dataSet->Prior();
        return !atEnd();
    }

private:
    tyDataSetTY *m_scan;
    TDataSet *m_dataSet;
    bool m_forward;
};

} // namespace

std::int32_t tyDSForward::scan(TYA *args, std::int32_t code, bool forward)
{
    TDataSet *dataSet = DataSet();
    if (!dataSet)
        return code;
    const IInterfacePtr guard = DisableControlsGuard(dataSet, m_controlsDisabled);
    const TYRunGuard self(this);
    if (forward)
        dataSet->First();
    else
        dataSet->Last();
    // The data set's scroll events may free the scan or the data set already.
    if (!self || DataSet() != dataSet)
        return code;
    DataSetWalk walk(this, dataSet, forward);
    return scanRecords(args, code, walk);
}

TObject *DataSetListControl(TDataSet *dataSet)
{
    IListControl *marker = nullptr;
    if (!QueryObjectInterface(dataSet, marker))
        return nullptr;
    IrListControl *control = ListControlIntfOf(dataSet);
    return control ? control->GetControl() : nullptr;
}

void tyDSDefVal::describe(ClassBuilder<tyDSDefVal> &c)
{
    c.prop(u"FieldNames"_s, &tyDSDefVal::FieldNames, &tyDSDefVal::SetFieldNames);
}

std::int32_t tyDSDefVal::DoBeforeIt(TYA *)
{
    TDataSet *dataSet = DataSet();
    auto *control = AsClassOrNil<TKIVLocationControl>(DataSetListControl(dataSet));
    if (!control)
        return 0;
    const bool empty = dataSet->Bof() && dataSet->Eof();
    if (empty && dataSet->State() != dsInsert)
        return 0;
    const WeakRef<TDataSet> alive(dataSet);
    dataSet->Edit();
    control->AssignDefaults(m_fieldNames);
    if (alive)
        dataSet->CheckBrowseMode();
    return 0;
}

void tyLinkIDTail::describe(ClassBuilder<tyLinkIDTail> &c)
{
    c.prop(u"LinkIDTail"_s, &tyLinkIDTail::LinkIDTail, &tyLinkIDTail::SetLinkIDTail);
}

std::int32_t tyLinkIDTail::DoBeforeIt(TYA *)
{
    if (TDataSet *dataSet = DataSet())
        dataSet->CheckBrowseMode();
    return 0;
}

} // namespace kiv
