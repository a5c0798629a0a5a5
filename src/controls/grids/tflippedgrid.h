/*
 * Gives a grid a second vocabulary of records and vectors beside its columns and rows. Each public
 * member forwards to one TFlippedAxes object, which reads and writes the counts, cursor and scroll
 * position of this same grid, so no second copy of them can drift apart. The only state added is
 * the orientation and the number of frozen vectors. Descendants choose the orientation; the
 * members then pick the column or row side on every call.
 */
#pragma once

#include "controls/grids/tflippedaxes.h"
#include "controls/grids/tkivfirstgrid.h"

namespace kiv {

// A grid whose axes may be swapped: records along rows and vectors along columns, or, Flipped,
// the other way round (a record card). Code above this class reaches cells only through the
// record and vector members, never through columns and rows (see TFlippedAxes).
class TFlippedGrid : public TKIVFirstGrid
{
    KIV_CLASS(TFlippedGrid, TKIVFirstGrid)

public:
    // Changing the flag moves no counts, cursor or fixed lines; the same grid numbers are simply
    // read along the other axis from then on.
    bool Flipped() const { return m_axes.Flipped(); }
    int FrozenVectors() const { return m_axes.FrozenVectors(); }
    // Only stores the number that shifts vector positions; the fixed lines are set separately.
    void SetFrozenVectors(int count) { m_axes.SetFrozenVectors(count); }

    int FixedRecCount() const { return m_axes.FixedRecCount(); }
    int FixedVecCount() const { return m_axes.FixedVecCount(); }
    int RecLineCount() const { return m_axes.RecLineCount(); }
    void SetRecLineCount(int count) { m_axes.SetRecLineCount(count); }
    int VecLineCount() const { return m_axes.VecLineCount(); }
    void SetVecLineCount(int count) { m_axes.SetVecLineCount(count); }
    int CurRecLine() const { return m_axes.CurRecLine(); }
    void SetCurRecLine(int line) { m_axes.SetCurRecLine(line); }
    int CurVecLine() const { return m_axes.CurVecLine(); }
    void SetCurVecLine(int line) { m_axes.SetCurVecLine(line); }
    int TopRecLine() const { return m_axes.TopRecLine(); }
    void SetTopRecLine(int line) { m_axes.SetTopRecLine(line); }
    int LeftVecLine() const { return m_axes.LeftVecLine(); }
    void SetLeftVecLine(int line) { m_axes.SetLeftVecLine(line); }
    int VisibleRecLines() const { return m_axes.VisibleRecLines(); }
    int VisibleVecLines() const { return m_axes.VisibleVecLines(); }
    void InvalidateRecLine(int line) { m_axes.InvalidateRecLine(line); }
    void InvalidateVecLine(int line) { m_axes.InvalidateVecLine(line); }
    void SetFixedRecCount(int count) { m_axes.SetFixedRecCount(count); }
    void SetFixedVecCount(int count) { m_axes.SetFixedVecCount(count); }
    int RecToLine(int index) const { return m_axes.RecToLine(index); }
    int LineToRec(int line) const { return m_axes.LineToRec(line); }
    int VecToLine(int position) const { return m_axes.VecToLine(position); }
    int LineToVec(int line) const { return m_axes.LineToVec(line); }
    int RecordCount() const { return m_axes.RecordCount(); }
    // One line past the fixed ones is kept at least, so asking for 0 records leaves RecordCount at
    // 1.
    void SetRecordCount(int count) { m_axes.SetRecordCount(count); }
    int VectorCount() const { return m_axes.VectorCount(); }
    void SetVectorCount(int count) { m_axes.SetVectorCount(count); }
    int CurrentRecIndex() const { return m_axes.CurrentRecIndex(); }
    void SetCurrentRecIndex(int index) { m_axes.SetCurrentRecIndex(index); }
    int CurrentVecPos() const { return m_axes.CurrentVecPos(); }
    void SetCurrentVecPos(int position) { m_axes.SetCurrentVecPos(position); }
    int TopRecIndex() const { return m_axes.TopRecIndex(); }
    void SetTopRecIndex(int index) { m_axes.SetTopRecIndex(index); }
    // Counts from the first line after the fixed ones, so unlike CurrentVecPos it leaves the
    // frozen vectors out.
    int LeftVecIndex() const { return m_axes.LeftVecIndex(); }
    void SetLeftVecIndex(int index) { m_axes.SetLeftVecIndex(index); }
    int VisibleRecCount() const { return m_axes.VisibleRecCount(); }
    int VisibleVecCount() const { return m_axes.VisibleVecCount(); }
    void MapToColRow(int vecValue, int recValue, int &col, int &row) const
    {
        m_axes.MapToColRow(vecValue, recValue, col, row);
    }
    void CellToVecRec(int col, int row, int &position, int &index) const
    {
        m_axes.CellToVecRec(col, row, position, index);
    }
    // A point over a title line gives a negative index.
    void MouseToVecRec(QPoint point, int &position, int &index) const
    {
        m_axes.MouseToVecRec(point, position, index);
    }

protected:
    explicit TFlippedGrid(TComponent *owner);

    // Only the constructors of descendants choose the orientation.
    void SetFlipped(bool flipped) { m_axes.SetFlipped(flipped); }

private:
    TFlippedAxes<TCustomGrid> m_axes;
};

} // namespace kiv
