/*
 * Connects a client to a data source by keeping a window of rows over the data set and turning its
 * events into virtual steps. State changes come in as deUpdateState and refresh the active and
 * editing flags, while changes of rows or layout first move the window and then call the step a
 * subclass overrides. Row numbers on this side count from m_firstRecord and are converted on the
 * way to and from the data set.
 */
#include "platform/db/tdatalink.h"

#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"

#include <algorithm>

namespace kiv {

TDataLink::~TDataLink()
{
    if (m_dataSource)
        m_dataSource->removeLink(this);
}

void TDataLink::SetDataSource(TDataSource *source)
{
    if (source == m_dataSource)
        return;
    if (m_dataSource)
        m_dataSource->removeLink(this);
    m_dataSource = source;
    if (m_dataSource)
        m_dataSource->addLink(this);
    updateState();
}

TDataSet *TDataLink::DataSet() const
{
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool readOnly)
{
    if (readOnly != m_readOnly) {
        m_readOnly = readOnly;
        updateState();
    }
}

// Active is settled before editing, so ActiveChanged runs ahead of EditingChanged when one event
// alters both.
void TDataLink::updateState()
{
    setActive(m_dataSource && m_dataSource->State() != dsInactive);
    setEditing(m_dataSource && isEditMode(m_dataSource->State()) && !m_readOnly);
}

void TDataLink::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // The flag and the window are set before ActiveChanged, so an override already sees the new
    // state.
    m_firstRecord = 0;
    if (active)
        updateWindow();
    ActiveChanged();
}

void TDataLink::setEditing(bool editing)
{
    if (editing != m_editing) {
        m_editing = editing;
        EditingChanged();
    }
}

int TDataLink::updateWindow()
{
    TDataSet *dataSet = DataSet();
    if (!dataSet || !dataSet->Active())
        return 0;
    const int size = int(dataSet->m_order.size());
    const int cursor = dataSet->m_cursor;
    const int old = m_firstRecord;
    // With 10 buffered rows, a window starting at 0 and the cursor on 12, first becomes 12 - 10 +
    // 1 = 3 and the answer is 3. If the set shrinks to 5 rows, the upper bound is 0 and the window
    // returns to the top.
    int first = std::min(old, std::max(0, size - m_bufferCount));
    if (cursor >= 0) {
        if (cursor < first)
            first = cursor;
        else if (cursor >= first + m_bufferCount)
            first = cursor - m_bufferCount + 1;
    }
    m_firstRecord = std::max(0, first);
    dataSet->ensureCalculated(m_firstRecord, m_bufferCount);
    return m_firstRecord - old;
}

int TDataLink::ActiveRecord() const
{
    const TDataSet *dataSet = DataSet();
    return m_active && dataSet ? dataSet->ActiveRecord() - m_firstRecord : 0;
}

void TDataLink::SetActiveRecord(int record)
{
    if (TDataSet *dataSet = DataSet(); m_active && dataSet)
        dataSet->SetActiveRecord(record + m_firstRecord);
}

void TDataLink::SetBufferCount(int count)
{
    m_bufferCount = std::max(1, count);
    if (m_active)
        updateWindow();
}

int TDataLink::RecordCount() const
{
    const TDataSet *dataSet = DataSet();
    if (!m_active || !dataSet)
        return 0;
    // With 25 visible rows, a window starting at 20 and 10 buffered rows, this gives 5.
    return std::clamp(int(dataSet->m_order.size()) - m_firstRecord, 0, m_bufferCount);
}

bool TDataLink::Bof() const
{
    const TDataSet *dataSet = DataSet();
    return !dataSet || dataSet->Bof();
}

bool TDataLink::Eof() const
{
    const TDataSet *dataSet = DataSet();
    return !dataSet || dataSet->Eof();
}

int TDataLink::MoveBy(int distance)
{
    TDataSet *dataSet = DataSet();
    return dataSet ? dataSet->MoveBy(distance) : 0;
}

bool TDataLink::Edit()
{
    if (!m_readOnly && m_dataSource)
        m_dataSource->Edit();
    return m_editing;
}

void TDataLink::UpdateRecord()
{
    // While the flag is set, DataEvent skips the field and record changes that UpdateData causes,
    // so the client is not refreshed halfway through its own write. It must be cleared on an
    // exception too, or the link would go on ignoring those events.
    m_updating = true;
    try {
        UpdateData();
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void TDataLink::DataSetChanged()
{
    RecordChanged(nullptr);
}

void TDataLink::DataSetScrolled(int)
{
    DataSetChanged();
}

void TDataLink::FocusControl(TField **) { }

void TDataLink::RecordChanged(TField *) { }

void TDataLink::DataEvent(TDataEvent event, std::intptr_t info)
{
    // Handled ahead of the m_active test, because this event is what turns an inactive link
    // active.
    if (event == deUpdateState) {
        updateState();
        return;
    }
    if (!m_active)
        return;
    switch (event) {
    case deFieldChange:
        if (!m_updating)
            RecordChanged(reinterpret_cast<TField *>(info));
        break;
    case deRecordChange:
        if (!m_updating)
            RecordChanged(nullptr);
        break;
    case deDataSetChange:
        updateWindow();
        DataSetChanged();
        break;
    case deDataSetScroll:
        DataSetScrolled(updateWindow());
        break;
    case deLayoutChange:
        updateWindow();
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(reinterpret_cast<TField **>(info));
        break;
    default:
        break;
    }
}

} // namespace kiv
