/*
 * Splits every question about the grid into a column part and a row part and hands each to its own
 * axis, which does the arithmetic. The axes know nothing of each other; only the grid line width
 * has to agree between them.
 */
#include "platform/grids/tgridgeometry.h"

namespace kiv {

namespace {

constexpr TGridAxisNames kColNames {u"ColCount", u"FixedCols", u"Col", u"LeftCol", u"ColWidths",
    u"DefaultColWidth", u"GridLineWidth"};
constexpr TGridAxisNames kRowNames {u"RowCount", u"FixedRows", u"Row", u"TopRow", u"RowHeights",
    u"DefaultRowHeight", u"GridLineWidth"};

} // namespace

TGridGeometry::TGridGeometry()
    : m_cols(kColNames, 5, 1, 64)
    , m_rows(kRowNames, 5, 1, 24)
{
    SetGridLineWidth(1);
}

void TGridGeometry::SetGridLineWidth(int width)
{
    // GridLineWidth() reads the columns' width alone, so both axes must be given the same value
    // here.
    m_cols.SetLineWidth(width);
    m_rows.SetLineWidth(width);
}

void TGridGeometry::SetClientSize(int width, int height)
{
    m_cols.SetClientSize(width);
    m_rows.SetClientSize(height);
}

QRect TGridGeometry::CellRect(int col, int row) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return {};
    return QRect(
        m_cols.Position(col), m_rows.Position(row), m_cols.CellSize(col), m_rows.CellSize(row));
}

TGridCoord TGridGeometry::MouseCoord(int x, int y) const
{
    // The axes answer independently: a point past the last column but on row 2 gives {-1, 2}.
    return {m_cols.LineAt(x), m_rows.LineAt(y)};
}

void TGridGeometry::MouseToCell(int x, int y, int &col, int &row) const
{
    const TGridCoord cell = MouseCoord(x, y);
    col = cell.X;
    row = cell.Y;
}

void TGridGeometry::ClampInView(int col, int row)
{
    m_cols.ScrollInView(col);
    m_rows.ScrollInView(row);
}

} // namespace kiv
