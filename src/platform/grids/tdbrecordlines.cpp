#include "platform/grids/tdbrecordlines.h"

#include "platform/db/tdatalink.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"

#include <algorithm>

namespace kiv {

namespace {

bool emptyOpen(const TDataLink *link)
{
    // A set that closes reads empty too, while its link may not know yet.
    const TDataSet *dataSet = link->Active() ? link->DataSet() : nullptr;
    return dataSet && dataSet->Active() && dataSet->IsEmpty();
}

// An open set without records stands on its first, empty line (its active record reads -1), so
// that the grid keeps its columns and titles: a search that found nothing took them away.
int currentOf(const TDataLink *link)
{
    return emptyOpen(link) ? 0 : link->ActiveRecord();
}

} // namespace

bool TDBRecordLines::IsDataActive() const
{
    return m_link && m_link->Active() && currentOf(m_link) >= 0 && m_link->DataSource()
        && m_link->DataSource()->DataSet() && m_link->DataSet();
}

int TDBRecordLines::UpdateRowCount(int fullyVisibleLines)
{
    if (!m_link || !m_link->Active() || m_link->RecordCount() <= 0)
        return 1;
    m_link->SetBufferCount(std::max(1, fullyVisibleLines));
    return std::max(1, m_link->RecordCount());
}

int TDBRecordLines::CurrentRecord() const
{
    if (!m_link)
        return -1;
    TDataSet *dataSet = m_link->DataSet();
    if (dataSet && dataSet->ControlsDisabled() && !emptyOpen(m_link))
        return dataSet->ActiveRecord() - m_link->FirstRecord();
    return currentOf(m_link);
}

int TDBRecordLines::IndicatorKind() const
{
    TDataSet *dataSet = m_link ? m_link->DataSet() : nullptr;
    if (dataSet && dataSet->State() == dsEdit)
        return 3;
    if (dataSet && dataSet->State() == dsInsert)
        return 4;
    return 2;
}

TRecordBar TDBRecordLines::RecordBar() const
{
    TDataSet *dataSet = m_link ? m_link->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active())
        return {};
    return RecordBarFor(dataSet->IsSequenced(), dataSet->RecNo(), dataSet->RecordCount(),
        dataSet->Bof(), dataSet->Eof());
}

} // namespace kiv
