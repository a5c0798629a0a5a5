#pragma once

#include "platform/grids/tcustomgrid.h"

namespace kiv {

class TDataLink;

// Record lines over a data link's window, shared by the data-aware grids and tested without a
// window: how many record lines a grid shows, which one is current and where the record bar
// stands.
class TDBRecordLines
{
public:
    explicit TDBRecordLines(TDataLink *link)
        : m_link(link)
    { }

    // Whether the link is active with a data set and a non-negative active record; an open set
    // without records stands on line 0.
    bool IsDataActive() const;
    // Sizes the link's window to the fully visible record lines and answers the record line
    // count: the link's record count, or 1 without active data.
    int UpdateRowCount(int fullyVisibleLines);
    // -1 without a link; 0 for an open set without records; while the data set's controls are
    // disabled its active record less the link's first record, else the link's active record.
    int CurrentRecord() const;
    // 3 while the data set edits, 4 while it inserts, else 2.
    int IndicatorKind() const;
    TRecordBar RecordBar() const;

private:
    TDataLink *m_link;
};

} // namespace kiv
