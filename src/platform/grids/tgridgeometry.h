#pragma once

#include "platform/grids/gridtypes.h"
#include "platform/grids/tgridaxis.h"

#include <QRect>

namespace kiv {

// The geometry of a grid without any widget: counts, fixed lines, the current cell, the top-left
// scrolled cell, line sizes and the view's size, with the hit test and the cell rectangles that
// painting and the mouse use. The widget feeds it the viewport's size and asks it everything else.
// Its members carry the grid's property names; each axis (Cols, Rows) also answers sums and
// positions. New geometries start as the class library's grid does: 5 x 5 lines, one fixed column
// and row, columns 64 and rows 24 pixels wide, grid lines of 1 pixel.
class TGridGeometry
{
public:
    TGridGeometry();

    int ColCount() const { return m_cols.Count(); }
    void SetColCount(int count) { m_cols.SetCount(count); }
    int RowCount() const { return m_rows.Count(); }
    void SetRowCount(int count) { m_rows.SetCount(count); }
    int FixedCols() const { return m_cols.FixedCount(); }
    void SetFixedCols(int count) { m_cols.SetFixedCount(count); }
    int FixedRows() const { return m_rows.FixedCount(); }
    void SetFixedRows(int count) { m_rows.SetFixedCount(count); }

    int Col() const { return m_cols.Current(); }
    void SetCol(int col) { m_cols.SetCurrent(col); }
    int Row() const { return m_rows.Current(); }
    void SetRow(int row) { m_rows.SetCurrent(row); }
    int LeftCol() const { return m_cols.First(); }
    void SetLeftCol(int col) { m_cols.SetFirst(col); }
    int TopRow() const { return m_rows.First(); }
    void SetTopRow(int row) { m_rows.SetFirst(row); }
    int MaxLeftCol() const { return m_cols.MaxFirst(); }
    int MaxTopRow() const { return m_rows.MaxFirst(); }
    int VisibleColCount() const { return m_cols.VisibleCount(); }
    int VisibleRowCount() const { return m_rows.VisibleCount(); }

    int ColWidths(int col) const { return m_cols.Size(col); }
    void SetColWidths(int col, int width) { m_cols.SetSize(col, width); }
    int RowHeights(int row) const { return m_rows.Size(row); }
    void SetRowHeights(int row, int height) { m_rows.SetSize(row, height); }
    int DefaultColWidth() const { return m_cols.DefaultSize(); }
    void SetDefaultColWidth(int width) { m_cols.SetDefaultSize(width); }
    int DefaultRowHeight() const { return m_rows.DefaultSize(); }
    void SetDefaultRowHeight(int height) { m_rows.SetDefaultSize(height); }
    int GridLineWidth() const { return m_cols.LineWidth(); }
    void SetGridLineWidth(int width);

    int ClientWidth() const { return m_cols.ClientSize(); }
    int ClientHeight() const { return m_rows.ClientSize(); }
    void SetClientSize(int width, int height);

    // The cell's rectangle in the view, without its grid lines; valid for cells scrolled out of
    // view (their position is then before the scrolled area, or negative). Empty for a cell
    // outside the grid.
    QRect CellRect(int col, int row) const;
    // The cell under the point, fixed cells included; -1 on an axis where the point is outside
    // the view or past the last line.
    TGridCoord MouseCoord(int x, int y) const;
    void MouseToCell(int x, int y, int &col, int &row) const;
    // Scrolls each axis as little as possible so that the cell is wholly shown.
    void ClampInView(int col, int row);

    const TGridAxis &Cols() const { return m_cols; }
    TGridAxis &Cols() { return m_cols; }
    const TGridAxis &Rows() const { return m_rows; }
    TGridAxis &Rows() { return m_rows; }

private:
    TGridAxis m_cols;
    TGridAxis m_rows;
};

} // namespace kiv
