/*
 * Ties a detail data set's parameters to the current row of its master. The master's events arrive
 * in the overrides, which compare the field values with the parameters and reopen the detail if
 * one differs. Bound parameters are left out of both the copying and the comparing.
 */
#include "platform/db/tdetailparamslink.h"

#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tparams.h"

namespace kiv {

namespace {

bool sameValue(const Variant &a, const Variant &b)
{
    // Null and unassigned count as the same value: both sides blank is equal, blank against 5 is
    // not.
    if (a.isNull() || a.isEmpty() || b.isNull() || b.isEmpty())
        return (a.isNull() || a.isEmpty()) == (b.isNull() || b.isEmpty());
    try {
        return VarCompareValue(a, b) == vrEqual;
    } catch (const Exception &) {
        // Values that cannot be compared count as different, which leads to a reopen and not to an
        // error.
        return false;
    }
}

} // namespace

void TDetailParamsLink::applyMasterValues()
{
    TDataSet *master = DataSet();
    if (!master || !master->Active())
        return;
    for (int i = 0; i < m_params->Count(); ++i) {
        TParam *param = m_params->Items(i);
        if (param->Bound())
            continue;
        if (const TField *field = master->FindField(param->Name())) {
            param->AssignFieldValue(field, field->Value());
            // Cleared after the assignment, so that the parameter is not skipped as bound on the
            // next master row.
            param->SetBound(false);
        }
    }
}

bool TDetailParamsLink::masterValuesChanged() const
{
    // The master must not be null here; the callers test for it or for an active link first. A
    // parameter without a field of its name is not counted as a change.
    const TDataSet *master = DataSet();
    for (int i = 0; i < m_params->Count(); ++i) {
        const TParam *param = m_params->Items(i);
        if (param->Bound())
            continue;
        if (const TField *field = master->FindField(param->Name());
            field && !sameValue(field->Value(), param->Value()))
            return true;
    }
    return false;
}

void TDetailParamsLink::reopen()
{
    m_detail->DisableControls();
    try {
        m_detail->Close();
        m_detail->Open();
    } catch (...) {
        // Balances DisableControls before the error goes on, or the detail's controls would stay
        // disabled.
        m_detail->EnableControls();
        throw;
    }
    m_detail->EnableControls();
}

void TDetailParamsLink::ActiveChanged()
{
    if (!m_detail->Active())
        return;
    if (!Active())
        m_detail->Close();
    else if (masterValuesChanged())
        reopen();
}

void TDetailParamsLink::CheckBrowseMode()
{
    if (m_detail->Active())
        m_detail->CheckBrowseMode();
}

void TDetailParamsLink::RecordChanged(TField *field)
{
    // A given field means a single value changed, not the row, so the detail waits. A closed
    // detail is not opened from here.
    if (field || !m_detail->Active() || !DataSet() || DataSet()->State() == dsSetKey)
        return;
    if (masterValuesChanged())
        reopen();
}

} // namespace kiv
