/*
 * Turns the grid's virtual hooks into events and adds a grid that stores its cells. The draw grid
 * holds no contents: drawing, selecting, editing and moving are handed to the handlers, with
 * results coming back through reference parameters. The string grid overrides part of these hooks
 * to work on m_cells first and then fires the same event, so a handler finds the store already up
 * to date. Writes through its cell, column and row setters are checked against the grid's bounds;
 * reads are not.
 */
#include "platform/grids/tdrawgrid.h"

#include "platform/forms/graphics/tcanvas.h"
#include "platform/grids/gridmessages.h"

namespace kiv {

void TDrawGrid::describe(ClassBuilder<TDrawGrid> &c)
{
    c.prop(QStringLiteral("OnColumnMoved"), &TDrawGrid::OnColumnMoved);
    c.prop(QStringLiteral("OnDrawCell"), &TDrawGrid::OnDrawCell);
    c.prop(QStringLiteral("OnGetEditMask"), &TDrawGrid::OnGetEditMask);
    c.prop(QStringLiteral("OnGetEditText"), &TDrawGrid::OnGetEditText);
    c.prop(QStringLiteral("OnRowMoved"), &TDrawGrid::OnRowMoved);
    c.prop(QStringLiteral("OnSelectCell"), &TDrawGrid::OnSelectCell);
    c.prop(QStringLiteral("OnSetEditText"), &TDrawGrid::OnSetEditText);
}

TDrawGrid::TDrawGrid(TComponent *owner)
    : TCustomGrid(owner)
{ }

void TDrawGrid::DrawCell(int col, int row, const TRect &rect, TGridDrawState state)
{
    OnDrawCell(this, col, row, rect, state);
}

bool TDrawGrid::SelectCell(int col, int row)
{
    // Selection is allowed unless a handler sets this to false.
    bool canSelect = true;
    OnSelectCell(this, col, row, canSelect);
    return canSelect;
}

QString TDrawGrid::GetEditMask(int col, int row)
{
    QString mask;
    OnGetEditMask(this, col, row, mask);
    return mask;
}

QString TDrawGrid::GetEditText(int col, int row)
{
    QString text;
    OnGetEditText(this, col, row, text);
    return text;
}

void TDrawGrid::SetEditText(int col, int row, const QString &value)
{
    OnSetEditText(this, col, row, value);
}

void TDrawGrid::ColRowMoved(bool isColumn, int fromIndex, int toIndex)
{
    if (isColumn)
        OnColumnMoved(this, fromIndex, toIndex);
    else
        OnRowMoved(this, fromIndex, toIndex);
}

// String grid

TStringGrid::TStringGrid(TComponent *owner)
    : TDrawGrid(owner)
{ }

void TStringGrid::checkCell(const char16_t *property, int col, int row) const
{
    // The property name goes into the message, so that the error tells which setter was called
    // with the bad cell.
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        throw EInvalidGridOperation(gridmsg::text(gridmsg::kNoSuchCell)
                                        .arg(QString::fromUtf16(property))
                                        .arg(col)
                                        .arg(row)
                                        .arg(ColCount())
                                        .arg(RowCount()));
}

QString TStringGrid::Cells(int col, int row) const
{
    return m_cells.Text(col, row);
}

void TStringGrid::SetCells(int col, int row, const QString &text)
{
    // Checked before the comparison, so a cell outside the grid is refused even when the text
    // would change nothing.
    checkCell(u"Cells", col, row);
    if (m_cells.Text(col, row) == text)
        return;
    m_cells.SetText(col, row, text);
    InvalidateCell(col, row);
}

TObject *TStringGrid::Objects(int col, int row) const
{
    return m_cells.Object(col, row);
}

void TStringGrid::SetObjects(int col, int row, TObject *object)
{
    checkCell(u"Objects", col, row);
    // Nothing is repainted, because DrawCell draws the texts and not the objects.
    m_cells.SetObject(col, row, object);
}

QStringList TStringGrid::Cols(int col) const
{
    QStringList texts;
    for (int row = 0; row < RowCount(); ++row)
        texts.append(m_cells.Text(col, row));
    return texts;
}

void TStringGrid::SetCols(int col, const QStringList &texts)
{
    // Row 0 stands in for the row, so that the column is what gets tested.
    checkCell(u"Cols", col, 0);
    // Writes the whole column. With 5 rows, two texts fill rows 0 and 1 and empty rows 2 to 4; of
    // seven texts the last two are ignored.
    for (int row = 0; row < RowCount(); ++row)
        m_cells.SetText(col, row, row < texts.size() ? texts.at(row) : QString());
    InvalidateCol(col);
}

QStringList TStringGrid::Rows(int row) const
{
    QStringList texts;
    for (int col = 0; col < ColCount(); ++col)
        texts.append(m_cells.Text(col, row));
    return texts;
}

void TStringGrid::SetRows(int row, const QStringList &texts)
{
    checkCell(u"Rows", 0, row);
    // As in SetCols, cells beyond the end of the list are emptied, not left as they were.
    for (int col = 0; col < ColCount(); ++col)
        m_cells.SetText(col, row, col < texts.size() ? texts.at(col) : QString());
    InvalidateRow(row);
}

void TStringGrid::DrawCell(int col, int row, const TRect &rect, TGridDrawState state)
{
    if (DefaultDrawing()) {
        TCanvas *canvas = Canvas();
        // A clear brush lets the text be drawn without filling the cell's background. The style is
        // then set to solid, whatever it was before, and the handler below starts from that.
        canvas->Brush()->SetStyle(bsClear);
        canvas->TextRect(rect, rect.Left + 2, rect.Top + 2, m_cells.Text(col, row));
        canvas->Brush()->SetStyle(bsSolid);
    }
    // Fired after the text is drawn, so a handler paints on top of it, and also when
    // DefaultDrawing is off.
    TDrawGrid::DrawCell(col, row, rect, state);
}

QString TStringGrid::GetEditText(int col, int row)
{
    QString text = m_cells.Text(col, row);
    // The event is fired directly: the inherited method would start from an empty text, while here
    // the handler gets the stored one and may replace it.
    OnGetEditText(this, col, row, text);
    return text;
}

void TStringGrid::SetEditText(int col, int row, const QString &value)
{
    m_cells.SetText(col, row, value);
    TDrawGrid::SetEditText(col, row, value);
}

void TStringGrid::ColRowMoved(bool isColumn, int fromIndex, int toIndex)
{
    // The contents move before the handler runs, so that it reads cells at their new places.
    if (isColumn)
        m_cells.MoveCol(fromIndex, toIndex);
    else
        m_cells.MoveRow(fromIndex, toIndex);
    InvalidateGrid();
    TDrawGrid::ColRowMoved(isColumn, fromIndex, toIndex);
}

void TStringGrid::LayoutChanged()
{
    // Trimmed to the current counts before the inherited reaction to the layout.
    m_cells.Trim(ColCount(), RowCount());
    TDrawGrid::LayoutChanged();
}

} // namespace kiv
