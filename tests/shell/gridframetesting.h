#pragma once

#include "controls/grids/kivdbgrids.h"
#include "shell/frames/kivgridfr.h"

#include <QStringList>

namespace kiv::shelltest {

// The middle of the field's cell on the grid's first data line; (-1, -1) without its column.
inline TPoint GridFrameCellOf(TGridFrame *frame, const QString &field)
{
    TKIVDBGridVectors *columns = frame->DBGrid->Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        if (columns->GetVector(i)->FieldName().compare(field, Qt::CaseInsensitive) != 0)
            continue;
        const TRect cell
            = frame->DBGrid->CellRect(frame->DBGrid->VecToLine(i), frame->DBGrid->RecToLine(0));
        return {(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2};
    }
    return {-1, -1};
}

// The field's column (its name in any case); nil without one.
inline TKIVDBVector *GridFrameVectorOf(TGridFrame *frame, const QString &field)
{
    TKIVDBGridVectors *columns = frame->DBGrid->Columns();
    for (int i = 0; i < columns->Count(); ++i)
        if (columns->GetVector(i)->FieldName().compare(field, Qt::CaseInsensitive) == 0)
            return columns->GetVector(i);
    return nullptr;
}

// The fields whose columns show, in their order, joined by ";".
inline QString GridFrameShownOf(TGridFrame *frame)
{
    QStringList names;
    TKIVDBGridVectors *columns = frame->DBGrid->Columns();
    for (int i = 0; i < columns->Count(); ++i)
        if (columns->GetVector(i)->Visible())
            names << columns->GetVector(i)->FieldName();
    return names.join(u';');
}

} // namespace kiv::shelltest
