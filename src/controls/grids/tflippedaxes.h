#pragma once

#include <QPoint>

#include <algorithm>

namespace kiv {

// The record and vector axes of a grid whose columns and rows may be swapped. A record is a data
// row (a column when flipped), a vector a field shown along the grid (a row when flipped). A line
// is a grid column or row number; an index counts records from 0 after the fixed lines; a
// position counts vectors from 0 after the indicator line, the frozen vectors included.
//
// Plain arithmetic over the counts of G, which answers the class library's grid members
// (ColCount, FixedCols, Col, LeftCol, VisibleColCount … and their row twins); invalidation and the
// mouse test are used only where G has them. The grid widget and TGridGeometry both serve.
template<class G> class TFlippedAxes
{
public:
    explicit TFlippedAxes(G &grid)
        : m_grid(grid)
    { }

    bool Flipped() const { return m_flipped; }
    void SetFlipped(bool flipped) { m_flipped = flipped; }
    int FrozenVectors() const { return m_frozenVectors; }
    void SetFrozenVectors(int count) { m_frozenVectors = count; }

    int FixedRecCount() const { return m_flipped ? m_grid.FixedCols() : m_grid.FixedRows(); }
    int FixedVecCount() const { return m_flipped ? m_grid.FixedRows() : m_grid.FixedCols(); }
    int RecLineCount() const { return m_flipped ? m_grid.ColCount() : m_grid.RowCount(); }
    void SetRecLineCount(int count)
    {
        count = std::max(count, FixedRecCount() + 1);
        m_flipped ? m_grid.SetColCount(count) : m_grid.SetRowCount(count);
    }
    int VecLineCount() const { return m_flipped ? m_grid.RowCount() : m_grid.ColCount(); }
    void SetVecLineCount(int count)
    {
        count = std::max(count, FixedVecCount() + 1);
        m_flipped ? m_grid.SetRowCount(count) : m_grid.SetColCount(count);
    }
    int CurRecLine() const { return m_flipped ? m_grid.Col() : m_grid.Row(); }
    void SetCurRecLine(int line) { m_flipped ? m_grid.SetCol(line) : m_grid.SetRow(line); }
    int CurVecLine() const { return m_flipped ? m_grid.Row() : m_grid.Col(); }
    void SetCurVecLine(int line) { m_flipped ? m_grid.SetRow(line) : m_grid.SetCol(line); }
    int TopRecLine() const { return m_flipped ? m_grid.LeftCol() : m_grid.TopRow(); }
    void SetTopRecLine(int line) { m_flipped ? m_grid.SetLeftCol(line) : m_grid.SetTopRow(line); }
    int LeftVecLine() const { return m_flipped ? m_grid.TopRow() : m_grid.LeftCol(); }
    void SetLeftVecLine(int line) { m_flipped ? m_grid.SetTopRow(line) : m_grid.SetLeftCol(line); }
    int VisibleRecLines() const
    {
        return m_flipped ? m_grid.VisibleColCount() : m_grid.VisibleRowCount();
    }
    int VisibleVecLines() const
    {
        return m_flipped ? m_grid.VisibleRowCount() : m_grid.VisibleColCount();
    }
    void InvalidateRecLine(int line)
    {
        if constexpr (requires { m_grid.InvalidateRow(line); })
            m_flipped ? m_grid.InvalidateCol(line) : m_grid.InvalidateRow(line);
    }
    void InvalidateVecLine(int line)
    {
        if constexpr (requires { m_grid.InvalidateCol(line); })
            m_flipped ? m_grid.InvalidateRow(line) : m_grid.InvalidateCol(line);
    }
    // The line count grows first when the fixed lines would reach it.
    void SetFixedRecCount(int count)
    {
        if (count >= RecLineCount())
            SetRecLineCount(count + 1);
        m_flipped ? m_grid.SetFixedCols(count) : m_grid.SetFixedRows(count);
    }
    void SetFixedVecCount(int count)
    {
        if (count >= VecLineCount())
            SetVecLineCount(count + 1);
        m_flipped ? m_grid.SetFixedRows(count) : m_grid.SetFixedCols(count);
    }

    int RecToLine(int index) const { return index + FixedRecCount(); }
    int LineToRec(int line) const { return line - FixedRecCount(); }
    int VecToLine(int position) const { return position + FixedVecCount() - m_frozenVectors; }
    int LineToVec(int line) const { return line + m_frozenVectors - FixedVecCount(); }

    int RecordCount() const { return RecLineCount() - FixedRecCount(); }
    void SetRecordCount(int count) { SetRecLineCount(count + FixedRecCount()); }
    int VectorCount() const { return VecLineCount() + m_frozenVectors - FixedVecCount(); }
    void SetVectorCount(int count) { SetVecLineCount(count - m_frozenVectors + FixedVecCount()); }
    int CurrentRecIndex() const { return LineToRec(CurRecLine()); }
    void SetCurrentRecIndex(int index) { SetCurRecLine(RecToLine(index)); }
    int CurrentVecPos() const { return LineToVec(CurVecLine()); }
    void SetCurrentVecPos(int position) { SetCurVecLine(VecToLine(position)); }
    int TopRecIndex() const { return TopRecLine() - FixedRecCount(); }
    void SetTopRecIndex(int index) { SetTopRecLine(index + FixedRecCount()); }
    int LeftVecIndex() const { return LeftVecLine() - FixedVecCount(); }
    void SetLeftVecIndex(int index) { SetLeftVecLine(index + FixedVecCount()); }
    // The grid's visible counts leave the fixed lines out already: taking them off again would
    // leave a record line empty under every title row.
    int VisibleRecCount() const { return VisibleRecLines(); }
    int VisibleVecCount() const { return VisibleVecLines(); }

    // A (vector, record) pair as (column, row), or the other way round: the swap is its own
    // inverse.
    void MapToColRow(int vecValue, int recValue, int &col, int &row) const
    {
        col = m_flipped ? recValue : vecValue;
        row = m_flipped ? vecValue : recValue;
    }
    void CellToVecRec(int col, int row, int &position, int &index) const
    {
        int vecLine = 0;
        int recLine = 0;
        MapToColRow(col, row, vecLine, recLine);
        position = LineToVec(vecLine);
        index = LineToRec(recLine);
    }
    void MouseToVecRec(QPoint point, int &position, int &index) const
    {
        int col = -1;
        int row = -1;
        m_grid.MouseToCell(point.x(), point.y(), col, row);
        CellToVecRec(col, row, position, index);
    }

private:
    G &m_grid;
    bool m_flipped = false;
    int m_frozenVectors = 0;
};

} // namespace kiv
