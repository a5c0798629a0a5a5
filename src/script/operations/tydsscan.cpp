/*
 * Moves through a data set or edits its current record on behalf of a script. Both scan directions
 * share scan, which goes to the starting record and leaves the walk to scanRecords. The other two
 * operations work in DoBeforeIt and answer 0 even when there is nothing for them to do. Events
 * fired along the way may free objects, hence the checks after such calls.
 */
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

std::int32_t tyDSForward::scan(TYA *args, std::int32_t code, bool forward)
{
    TDataSet *dataSet = DataSet();
    if (!dataSet)
        return code;
    // Taken before the move, so that First or Last already runs under it, and held in a local so
    // that it is released on each way out, an exception included.
    const IInterfacePtr guard = DisableControlsGuard(dataSet, m_controlsDisabled);
    const TYRunGuard self(this);
    if (forward)
        dataSet->First();
    else
        dataSet->Last();
    // The data set's scroll events may free the scan or the data set already.
    if (!self || DataSet() != dataSet)
        return code;
    // The slot points into this object, so it may be read only while the object lives.
    return scanRecords(args, code, {dataSet, dataSetSlot(), forward});
}

TObject *DataSetListControl(TDataSet *dataSet)
{
    // Only the success of the query counts: a data set without this interface is not asked for its
    // control.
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
    // Bof and Eof together mean no records. An empty data set then has nothing to edit, unless a
    // record is being inserted, which can take the defaults.
    const bool empty = dataSet->Bof() && dataSet->Eof();
    if (empty && dataSet->State() != dsInsert)
        return 0;
    // Edit and AssignDefaults may run handlers that free the data set; CheckBrowseMode must not be
    // called on it then.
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
