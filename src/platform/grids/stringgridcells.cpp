/*
 * Keeps a string grid's cells in a hash keyed by column and row packed into one number. The
 * setters read a cell, change one half and pass it to store(), which drops cells left with neither
 * text nor object. Moving a line rebuilds the hash under new keys.
 */
#include "platform/grids/stringgridcells.h"

#include <utility>

namespace kiv {

namespace stringgridcells {

// Where a line goes when the line `from` moves to `to`.
int movedLine(int line, int from, int to)
{
    if (line == from)
        return to;
    if (from < to && line > from && line <= to)
        return line - 1;
    if (to < from && line >= to && line < from)
        return line + 1;
    return line;
}

} // namespace stringgridcells

QString TStringGridCells::Text(int col, int row) const
{
    const auto found = m_cells.constFind(key(col, row));
    return found == m_cells.cend() ? QString() : found->text;
}

TObject *TStringGridCells::Object(int col, int row) const
{
    const auto found = m_cells.constFind(key(col, row));
    return found == m_cells.cend() ? nullptr : found->object;
}

void TStringGridCells::SetText(int col, int row, const QString &text)
{
    // A missing cell comes back as an empty one, and an existing one keeps its object.
    Cell cell = m_cells.value(key(col, row));
    cell.text = text;
    store(col, row, cell);
}

void TStringGridCells::SetObject(int col, int row, TObject *object)
{
    Cell cell = m_cells.value(key(col, row));
    cell.object = object;
    store(col, row, cell);
}

void TStringGridCells::store(int col, int row, const Cell &cell)
{
    if (cell.text.isEmpty() && !cell.object)
        m_cells.remove(key(col, row));
    else
        m_cells.insert(key(col, row), cell);
}

void TStringGridCells::Trim(int colCount, int rowCount)
{
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        // Erasing drops the object pointer without deleting the object.
        if (colOf(it.key()) >= colCount || rowOf(it.key()) >= rowCount)
            it = m_cells.erase(it);
        else
            ++it;
    }
}

template<class Map> void TStringGridCells::remap(Map map)
{
    // Filled apart from the old hash, so a moved cell cannot overwrite one still waiting. The map
    // must be one-to-one, as movedLine is, or cells would be lost.
    QHash<quint64, Cell> moved;
    moved.reserve(m_cells.size());
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        const auto [col, row] = map(colOf(it.key()), rowOf(it.key()));
        moved.insert(key(col, row), it.value());
    }
    m_cells = std::move(moved);
}

void TStringGridCells::MoveCol(int from, int to)
{
    remap([from, to](int col, int row) {
        return std::pair {stringgridcells::movedLine(col, from, to), row};
    });
}

void TStringGridCells::MoveRow(int from, int to)
{
    remap([from, to](int col, int row) {
        return std::pair {col, stringgridcells::movedLine(row, from, to)};
    });
}

} // namespace kiv
