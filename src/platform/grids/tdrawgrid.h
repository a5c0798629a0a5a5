#pragma once

#include "platform/grids/stringgridcells.h"
#include "platform/grids/tcustomgrid.h"

#include <QStringList>

namespace kiv {

KIV_EVENT(TDrawCellEvent, void(TObject *, int, int, TRect, TGridDrawState), "Sender", "ACol",
    "ARow", "Rect", "State")
KIV_EVENT(TGetEditEvent, void(TObject *, int, int, QString &), "Sender", "ACol", "ARow", "Value")
KIV_EVENT(
    TSetEditEvent, void(TObject *, int, int, const QString &), "Sender", "ACol", "ARow", "Value")

// The class library's grid whose cells its OnDrawCell handler draws; the editor's texts come and
// go through OnGetEditText and OnSetEditText.
class TDrawGrid : public TCustomGrid
{
    KIV_CLASS(TDrawGrid, TCustomGrid)

public:
    static void describe(ClassBuilder<TDrawGrid> &c);

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TGetEditEvent OnGetEditMask;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;
    TMovedEvent OnColumnMoved;
    TMovedEvent OnRowMoved;

protected:
    explicit TDrawGrid(TComponent *owner);

    void DrawCell(int col, int row, const TRect &rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    QString GetEditMask(int col, int row) override;
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString &value) override;
    void ColRowMoved(bool isColumn, int fromIndex, int toIndex) override;
};

// A draw grid that keeps a text and an object per cell and draws the texts itself (unless
// DefaultDrawing is off); the editor edits the texts.
class TStringGrid : public TDrawGrid
{
    KIV_CLASS(TStringGrid, TDrawGrid)

public:
    // Outside the grid: read empty, refused when written (EInvalidGridOperation).
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);
    TObject *Objects(int col, int row) const;
    void SetObjects(int col, int row, TObject *object);
    // The texts of a column (row) from line 0; setting one writes as many cells as it has
    // texts, within the grid.
    QStringList Cols(int col) const;
    void SetCols(int col, const QStringList &texts);
    QStringList Rows(int row) const;
    void SetRows(int row, const QStringList &texts);
    const TStringGridCells &CellStore() const { return m_cells; }

protected:
    explicit TStringGrid(TComponent *owner);

    void DrawCell(int col, int row, const TRect &rect, TGridDrawState state) override;
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString &value) override;
    void ColRowMoved(bool isColumn, int fromIndex, int toIndex) override;
    void LayoutChanged() override;

private:
    void checkCell(const char16_t *property, int col, int row) const;

    TStringGridCells m_cells;
};

} // namespace kiv
