/*
 * Passes data-link events on to the grid through TKIVGridLinkTarget and keeps the map from vector
 * positions to data-set field indexes. Most handlers run the TDataLink version first and then tell
 * the grid. m_modified ties the paths together: it marks editor text not yet written, UpdateData
 * has the grid store it, and ResetEdit decides by it whether to reload the editor or cancel the
 * record. A null grid is allowed and simply gets no calls.
 */
#include "controls/grids/kivdbgridlink.h"

#include "controls/grids/kivdbgridrules.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"

#include <algorithm>

namespace kiv {

TKIVGridDataLink::TKIVGridDataLink(TKIVGridLinkTarget *grid)
    : m_grid(grid)
{ }

void TKIVGridDataLink::MapField(const QString &name)
{
    TField *field = m_columnsDefined ? FindDataSetField(DataSet(), name)
                                     : DataSetFieldByName(DataSet(), name);
    AddToFieldMap(field);
}

void TKIVGridDataLink::AddToFieldMap(TField *field)
{
    const int count = FieldMapCount();
    // Throws before anything is changed when the map is full to the limit. Otherwise capacity 0
    // becomes 8, and the ninth field (count 8, capacity 8) raises it to 16.
    const int capacity = FieldMapCapacityFor(m_capacity, count);
    if (capacity != m_capacity) {
        m_fieldMap.reserve(std::size_t(capacity));
        m_capacity = capacity;
    }
    m_fieldMap.push_back(field ? field->Index() : -1);
    if (field && m_grid && m_grid->LinkComponent())
        field->FreeNotification(m_grid->LinkComponent());
}

void TKIVGridDataLink::ClearFieldMap()
{
    // Swapping with an empty vector releases the storage, which clear() would not do, so the
    // capacity of 0 set next stays true.
    std::vector<int>().swap(m_fieldMap);
    m_capacity = 0;
    m_textColorField = nullptr;
}

bool TKIVGridDataLink::FieldMapIsDefault() const
{
    TDataSet *dataSet = DataSet();
    if (!dataSet)
        return true;
    if (!dataSet->DefaultFields())
        return false;
    // A -1 entry makes the map non-default only while columns are defined.
    return !m_columnsDefined || std::ranges::find(m_fieldMap, -1) == m_fieldMap.end();
}

int TKIVGridDataLink::MappedFieldIndex(int index) const
{
    if (index < 0 || index >= FieldMapCount())
        return -1;
    return m_fieldMap[std::size_t(index)];
}

TField *TKIVGridDataLink::MappedField(int index) const
{
    const int fieldIndex = MappedFieldIndex(index);
    TDataSet *dataSet = DataSet();
    // The map stores indexes, not pointers, so an entry can outlast the field list it was made
    // from; the count is checked again on each lookup.
    if (fieldIndex < 0 || !dataSet || fieldIndex >= dataSet->Fields()->Count())
        return nullptr;
    return dataSet->Fields()->Fields(fieldIndex);
}

void TKIVGridDataLink::ResetEdit()
{
    if (m_modified) {
        // Also clears m_modified, so a second ResetEdit goes on to cancel the data set.
        RecordChanged(nullptr);
        return;
    }
    TDataSet *dataSet = DataSet();
    if (!dataSet)
        return;
    ICanceledDataSet *canceled = nullptr;
    QueryObjectInterface(dataSet, canceled);
    if (canceled) {
        canceled->SetCanceled(true);
        // The state has to be read before Cancel, which ends the insert.
        if (dataSet->State() == dsInsert)
            canceled->SetCanceledInsert(true);
    }
    // The flags are cleared even when a cancel handler raises.
    struct ClearFlags
    {
        ICanceledDataSet *intf;
        ~ClearFlags()
        {
            if (intf) {
                intf->SetCanceled(false);
                intf->SetCanceledInsert(false);
            }
        }
    } clear {canceled};
    dataSet->Cancel();
}

void TKIVGridDataLink::ActiveChanged()
{
    TDataLink::ActiveChanged();
    if (m_grid)
        m_grid->LinkActiveChanged(Active());
}

void TKIVGridDataLink::DataSetChanged()
{
    TDataLink::DataSetChanged();
    if (m_grid)
        m_grid->LinkDataSetChanged();
    // Cleared last, so the grid still sees Modified() as it was while it handles the change.
    m_modified = false;
}

void TKIVGridDataLink::DataSetScrolled(int distance)
{
    // Not the base's: it reports a whole data-set change, which rebuilds the rows and repaints
    // the grid on every move; the grid scrolls what it shows itself.
    if (m_grid)
        m_grid->LinkDataSetScrolled(distance);
}

void TKIVGridDataLink::EditingChanged()
{
    TDataLink::EditingChanged();
    if (m_grid)
        m_grid->LinkEditingChanged();
}

void TKIVGridDataLink::LayoutChanged()
{
    if (m_grid)
        m_grid->LinkLayoutChanged();
    TDataLink::LayoutChanged();
}

void TKIVGridDataLink::RecordChanged(TField *field)
{
    TDataLink::RecordChanged(field);
    if (m_grid)
        m_grid->LinkRecordChanged(field);
    m_modified = false;
}

void TKIVGridDataLink::UpdateData()
{
    TDataLink::UpdateData();
    // Raised only after the base call; the guard lowers it on every way out, including an
    // exception from the grid.
    m_inUpdateData = true;
    struct Clear
    {
        TKIVGridDataLink *link;
        ~Clear() { link->m_inUpdateData = false; }
    } clear {this};
    // A text the field refused stays modified: the next post asks for it again instead of saving
    // the record without it.
    if (m_modified && m_grid)
        m_grid->LinkUpdateData();
    // Not reached when LinkUpdateData throws, which is how refused text keeps its modified mark.
    m_modified = false;
}

} // namespace kiv
