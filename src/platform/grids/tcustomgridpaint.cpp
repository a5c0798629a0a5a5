// TCustomGrid: invalidation and the paint pass with the base's default drawing.
#include "platform/forms/graphics/tfont.h"
#include "platform/grids/tcustomgrid.h"
#include "platform/ui/tcolor.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace kiv {

namespace {

// Grid lines of the data area and of the fixed lines.
constexpr TColor kDataLineColor = clSilver;
constexpr TColor kFixedLineColor = clBlack;

// A button the style draws into the rectangle, in the grid's palette (the application's before
// the grid has a widget).
void fillButtonOption(QStyleOption &option, const QWidget *widget, const TRect &rect, bool pressed)
{
    option.rect = rect.toQRect();
    option.palette = widget ? widget->palette() : QApplication::palette();
    // The state is built afresh as enabled plus sunken or raised, so the look depends on the
    // pressed flag and not on the widget's own state.
    option.state = QStyle::State_Enabled | (pressed ? QStyle::State_Sunken : QStyle::State_Raised);
}

} // namespace

// The cell widened by the line on its right and bottom, so that a repaint covers the line that
// closes the cell as well. With one-pixel lines a 50 by 20 cell gives a 51 by 21 rectangle.
QRect TCustomGrid::viewRectOf(int col, int row) const
{
    const QRect cell = m_geo.CellRect(col, row);
    return cell.adjusted(0, 0, GridLineWidth(), GridLineWidth());
}

// Requests made while a pass is running are dropped, here and in the other Invalidate methods. A
// drawing handler that changes the grid would otherwise queue a new paint from inside each paint.
void TCustomGrid::InvalidateCell(int col, int row)
{
    QWidget *view = viewport();
    if (view && !m_painting)
        view->update(viewRectOf(col, row));
}

void TCustomGrid::InvalidateRow(int row)
{
    QWidget *view = viewport();
    if (!view || m_painting || row < 0 || row >= RowCount())
        return;
    // Only y and height are taken from the cell of column 0; the strip spans the view's width, so
    // it covers the row's fixed and scrolled cells alike.
    const QRect cell = viewRectOf(0, row);
    view->update(QRect(0, cell.y(), view->width(), cell.height()));
}

void TCustomGrid::InvalidateCol(int col)
{
    QWidget *view = viewport();
    if (!view || m_painting || col < 0 || col >= ColCount())
        return;
    const QRect cell = viewRectOf(col, 0);
    view->update(QRect(cell.x(), 0, cell.width(), view->height()));
}

void TCustomGrid::InvalidateGrid()
{
    QWidget *view = viewport();
    if (view && !m_painting)
        view->update();
}

void TCustomGrid::invalidateSelection(const TGridRect &rect)
{
    QWidget *view = viewport();
    if (!view || m_painting)
        return;
    // The two corner cells span the block, so their union covers the cells between them. The cut
    // to the view keeps a selection that reaches past the edge from asking for more than can be
    // seen.
    const QRect first = viewRectOf(rect.Left, rect.Top);
    const QRect last = viewRectOf(rect.Right, rect.Bottom);
    view->update(first.united(last).intersected(view->rect()));
}

// Shifts the pixels already on the screen instead of painting the whole view, and repaints the
// fixed strip that was shifted along with them.
void TCustomGrid::ScrollDataArea(int dx, int dy)
{
    QWidget *view = viewport();
    if (!view || m_painting)
        return;
    const int fixedWidth = m_geo.Cols().FixedExtent();
    const int fixedHeight = m_geo.Rows().FixedExtent();
    // The area starts as the whole view and loses the fixed lines only on the axis that scrolls.
    // With fixed columns 12 pixels wide and dx = -50 it begins at x = 12 and y = 0: the fixed
    // columns stand still while the titles are shifted with the data.
    QRect area(0, 0, view->width(), view->height());
    if (dx != 0)
        area.setLeft(fixedWidth);
    if (dy != 0)
        area.setTop(fixedHeight);
    // The fixed lines that cross the scrolled area (the titles when scrolling sideways, the fixed
    // columns when scrolling up and down) move too, so they are painted again.
    view->scroll(dx, dy, area);
    if (dx != 0 && fixedHeight > 0)
        view->update(QRect(fixedWidth, 0, view->width() - fixedWidth, fixedHeight));
    if (dy != 0 && fixedWidth > 0)
        view->update(QRect(0, fixedHeight, fixedWidth, view->height() - fixedHeight));
    // Scrolling a rectangle of a widget leaves its child widgets where they are, so the editor has
    // to be put back over its cell by hand.
    placeEditor();
}

// Painting

bool TCustomGrid::GridFocused() const
{
    const QWidget *self = widget();
    if (!self)
        return false;
    const QWidget *focus = QApplication::focusWidget();
    // A child with the focus, such as an open editor, counts as the grid having it; otherwise the
    // current cell would lose its focused state as soon as editing began.
    return focus && (focus == self || self->isAncestorOf(focus));
}

// Fixed cells carry gdFixed alone, never selected or focused, whatever the selection covers.
TGridDrawState TCustomGrid::stateOf(int col, int row) const
{
    TGridDrawState state;
    if (col < FixedCols() || row < FixedRows()) {
        state.include(gdFixed);
        return state;
    }
    // During a pass focus and selection come from the copy taken at its start, so a handler that
    // changes either cannot make one half of the picture disagree with the other.
    const bool focused = m_painting ? m_pass.focused : GridFocused();
    if ((m_painting ? m_pass.selection : Selection()).contains(col, row))
        state.include(gdSelected);
    if (col == Col() && row == Row() && focused)
        state.include(gdFocused);
    return state;
}

int TCustomGrid::lastShownLine(const TGridAxis &axis) const
{
    // The last line that starts inside the view, partly shown ones included.
    const int atEnd = axis.LineAt(axis.ClientSize() - 1);
    // A negative answer is taken to mean that the lines end before the view does, so the last line
    // of the axis is the last one shown: five lines that fill 100 of 300 pixels give 4.
    return atEnd >= 0 ? atEnd : axis.Count() - 1;
}

// Runs one pass in a fixed order: colours and selection are copied, the empty space is filled,
// then come the data cells, the fixed cells and last the focus rectangle. A call made while a pass
// is running returns at once, since the canvas and the pass state serve one pass at a time.
void TCustomGrid::paintViewport(QPainter &painter, const QRect &dirty)
{
    if (m_painting || isLoading() || !widget() || !widget()->isVisible())
        return;
    // Ends the pass on each way out, errors included. The painter belongs to the caller, so the
    // canvas must not keep it; a flag left set would silence the Invalidate methods and block
    // later passes.
    struct PassScope
    {
        TCustomGrid &grid;
        ~PassScope()
        {
            grid.Canvas()->setPainter(nullptr);
            grid.m_painting = false;
            grid.m_drawingNow.clear();
        }
    } scope {*this};
    m_painting = true;
    m_dirty = dirty;
    // The values are given by position, so their order has to match the fields of the pass:
    // focused, selection, fixed, highlight, window, edge.
    m_pass = {GridFocused(), Selection(), ColorToQColor(m_fixedColor), ColorToQColor(clHighlight),
        ColorToQColor(Color()), ColorToQColor(clBtnHighlight)};
    TCanvas *canvas = Canvas();
    canvas->setPainter(&painter);
    // The canvas outlives the pass, so font, brush and pen start from known values and not from
    // what the last drawing left.
    canvas->SetFont(Font());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Pen()->SetColor(clBlack);
    try {
        const int lastCol = lastShownLine(m_geo.Cols());
        const int lastRow = lastShownLine(m_geo.Rows());
        const int clientWidth = m_geo.ClientWidth();
        const int clientHeight = m_geo.ClientHeight();
        // What lies beyond the last line is the grid's colour.
        const QRect last = viewRectOf(ColCount() - 1, RowCount() - 1);
        // QRect::right() is the last pixel inside, hence the + 1. A last column at x = 100, 60
        // wide with a one-pixel line, ends at 160 and the fill starts at 161. The fixed extent is
        // the lower limit, so the fill does not start inside the fixed lines.
        const int gridRight = std::max(last.right() + 1, m_geo.Cols().FixedExtent());
        const int gridBottom = std::max(last.bottom() + 1, m_geo.Rows().FixedExtent());
        painter.fillRect(
            QRect(gridRight, 0, clientWidth - gridRight, clientHeight), ColorToQColor(Color()));
        // The lower strip stops at gridRight because the strip on the right already runs the full
        // height; together they meet without overlapping.
        painter.fillRect(
            QRect(0, gridBottom, gridRight, clientHeight - gridBottom), ColorToQColor(Color()));
        // The corner comes last, over the ends of the fixed columns and rows. Without fixed
        // columns or rows a range becomes 0 to -1, which drawBlock leaves out.
        drawBlock(LeftCol(), lastCol, TopRow(), lastRow, false);
        drawBlock(0, FixedCols() - 1, TopRow(), lastRow, true);
        drawBlock(LeftCol(), lastCol, 0, FixedRows() - 1, true);
        drawBlock(0, FixedCols() - 1, 0, FixedRows() - 1, true);
        // Drawn after the cells, which would paint over it. An open editor or a selected row marks
        // the place by itself, and a current cell scrolled off to the left or top gets no
        // rectangle.
        if (m_defaultDrawing && m_pass.focused && !m_options.contains(goRowSelect)
            && !InplaceEditorVisible()) {
            const TRect focus = CellRect(Col(), Row());
            if (!focus.isEmpty() && Col() >= LeftCol() && Row() >= TopRow())
                canvas->DrawFocusRect(focus);
        }
        // A pass that succeeds arms the report again, so a later failure is thrown once more.
        m_lastPassFailed = false;
    } catch (...) {
        // One report per run of failing passes: the report's own repaints fail the same way.
        if (m_lastPassFailed)
            return;
        m_lastPassFailed = true;
        throw;
    }
}

// Paints the lines of a block as long strips, one for each column and row, instead of four edges
// per cell. Horizontal strips come second and so win where the two cross.
void TCustomGrid::drawLines(int firstCol, int lastCol, int firstRow, int lastRow, bool fixed)
{
    const int lineWidth = GridLineWidth();
    if (lineWidth <= 0 || firstCol > lastCol || firstRow > lastRow)
        return;
    QPainter *painter = Canvas()->painter();
    // A line that is switched off still takes up its width between the cells; that gap is filled
    // with the background colour so that no old pixels remain in it.
    const bool vertical = m_options.contains(fixed ? goFixedVertLine : goVertLine);
    const bool horizontal = m_options.contains(fixed ? goFixedHorzLine : goHorzLine);
    const QColor lineColor = ColorToQColor(fixed ? kFixedLineColor : kDataLineColor);
    const QColor background = ColorToQColor(fixed ? m_fixedColor : Color());
    const int top = m_geo.Rows().Position(firstRow);
    // The closing line counts only when the last row has a height. A last row at y = 80, 20 high
    // with a one-pixel line, gives 80 + 20 + 1 = 101.
    const int bottom = m_geo.Rows().Position(lastRow) + m_geo.Rows().CellSize(lastRow)
        + (m_geo.Rows().CellSize(lastRow) > 0 ? lineWidth : 0);
    const int left = m_geo.Cols().Position(firstCol);
    const int right = m_geo.Cols().Position(lastCol) + m_geo.Cols().CellSize(lastCol)
        + (m_geo.Cols().CellSize(lastCol) > 0 ? lineWidth : 0);
    for (int col = firstCol; col <= lastCol; ++col) {
        // Columns of size 0 are hidden and get no line either.
        const int size = m_geo.Cols().CellSize(col);
        if (size > 0)
            painter->fillRect(
                QRect(m_geo.Cols().Position(col) + size, top, lineWidth, bottom - top),
                vertical ? lineColor : background);
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        const int size = m_geo.Rows().CellSize(row);
        if (size > 0)
            painter->fillRect(
                QRect(left, m_geo.Rows().Position(row) + size, right - left, lineWidth),
                horizontal ? lineColor : background);
    }
}

void TCustomGrid::drawBlock(int firstCol, int lastCol, int firstRow, int lastRow, bool fixed)
{
    if (firstCol > lastCol || firstRow > lastRow)
        return;
    drawLines(firstCol, lastCol, firstRow, lastRow, fixed);
    const TGridAxis &cols = m_geo.Cols();
    const TGridAxis &rows = m_geo.Rows();
    const int lineWidth = GridLineWidth();
    // Positions step from line to line: one lookup per block, not per cell.
    int y = rows.Position(firstRow);
    const int firstX = cols.Position(firstCol);
    for (int row = firstRow; row <= lastRow; ++row) {
        const int height = rows.CellSize(row);
        // A hidden line moves the position by neither its size nor the grid line. Widths 50, 0 and
        // 30 with one-pixel lines put the third column 51 pixels after the first.
        if (height <= 0)
            continue;
        int x = firstX;
        for (int col = firstCol; col <= lastCol; ++col) {
            const int width = cols.CellSize(col);
            if (width <= 0)
                continue;
            const QRect cell(x, y, width, height);
            // Cells outside what is repainted are left out; one that paints beyond itself draws
            // the cells it covers through DrawCellNow.
            if (cell.adjusted(0, 0, lineWidth, lineWidth).intersects(m_dirty))
                drawOneCell(col, row, cell);
            x += width + lineWidth;
        }
        y += height + lineWidth;
    }
}

// Draws one cell for drawBlock or DrawCellNow: background, then contents, then the raised edge of
// a fixed cell, which goes last so that the contents cannot cover it.
void TCustomGrid::drawOneCell(int col, int row, const QRect &cell)
{
    const TRect rect = TRect::fromQRect(cell);
    const TGridDrawState state = stateOf(col, row);
    // While a cell is on this stack DrawCellNow refuses to draw it again. Pop takes it off even
    // when a handler throws, which keeps the stack in step with the calls.
    m_drawingNow.push_back({col, row});
    struct Pop
    {
        std::vector<TGridCoord> &stack;
        ~Pop() { stack.pop_back(); }
    } pop {m_drawingNow};
    TCanvas *canvas = Canvas();
    // A handler may have changed the font for the cell before, so it is set again for this one. It
    // must come before DrawCellBackground, which puts the text colour into it.
    canvas->SetFont(Font());
    if (m_defaultDrawing)
        DrawCellBackground(rect, state);
    DrawCell(col, row, rect, state);
    if (m_defaultDrawing && state.contains(gdFixed)) {
        // The raised edge of a fixed cell.
        QPainter *painter = canvas->painter();
        painter->fillRect(QRect(cell.left(), cell.top(), cell.width(), 1), m_pass.edge);
        painter->fillRect(QRect(cell.left(), cell.top(), 1, cell.height()), m_pass.edge);
    }
}

void TCustomGrid::DrawCellBackground(const TRect &rect, TGridDrawState state)
{
    TCanvas *canvas = Canvas();
    // The focused cell of a selection keeps the plain background, so that the focus rectangle
    // marks it. Selected and focused with neither option gives the window colour; selected alone
    // gives the highlight.
    const bool highlighted = state.contains(gdSelected)
        && (!state.contains(gdFocused) || m_options.contains(goDrawFocusSelected)
            || m_options.contains(goRowSelect));
    TColor brush = Color();
    TColor text = Font()->Color();
    if (state.contains(gdFixed)) {
        brush = m_fixedColor;
        text = clBtnText;
    } else if (highlighted) {
        brush = clHighlight;
        text = clHighlightText;
    }
    // Brush and text colour stay on the canvas for the DrawCell that follows; they are set even
    // when there is no painter to fill with.
    canvas->Brush()->SetColor(brush);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Font()->SetColor(text);
    QPainter *painter = canvas->painter();
    if (!painter)
        return;
    // The colours of the pass, converted once.
    if (m_painting)
        painter->fillRect(rect.toQRect(),
            state.contains(gdFixed) ? m_pass.fixed
                : highlighted       ? m_pass.highlight
                                    : m_pass.window);
    else
        canvas->FillRect(rect);
}

// The base has no contents to show; a descendant draws them over the background that is already
// there.
void TCustomGrid::DrawCell(int, int, const TRect &, TGridDrawState) { }

// Outside a pass the cell is repainted at once through the view, not queued. Inside one it is
// drawn straight away with the pass's painter, even if drawBlock would have left it out.
void TCustomGrid::DrawCellNow(int col, int row)
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return;
    if (!m_painting) {
        if (QWidget *view = viewport(); view && view->isVisible())
            view->repaint(viewRectOf(col, row));
        return;
    }
    // Stops endless recursion. If the handler of cell A asks for B and that of B asks for A, the
    // second request finds A on the stack and does nothing.
    const bool drawing = std::find(m_drawingNow.begin(), m_drawingNow.end(), TGridCoord {col, row})
        != m_drawingNow.end();
    if (!drawing && m_geo.Cols().CellSize(col) > 0 && m_geo.Rows().CellSize(row) > 0)
        drawOneCell(col, row, m_geo.CellRect(col, row));
}

void TCustomGrid::DrawButtonFrame(const TRect &rect, bool pressed)
{
    QPainter *painter = Canvas()->painter();
    if (!painter)
        return;
    QStyleOptionButton option;
    fillButtonOption(option, widget(), rect, pressed);
    QApplication::style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, painter, widget());
}

void TCustomGrid::DrawComboButton(const TRect &rect, bool pressed)
{
    QPainter *painter = Canvas()->painter();
    if (!painter)
        return;
    QStyleOptionComboBox option;
    fillButtonOption(option, widget(), rect, pressed);
    // Only the arrow part is asked for, so the style leaves out the frame and the edit field of a
    // whole combo box; the active part makes the arrow look pressed.
    option.subControls = QStyle::SC_ComboBoxArrow;
    option.activeSubControls = pressed ? QStyle::SC_ComboBoxArrow : QStyle::SC_None;
    option.editable = false;
    QApplication::style()->drawComplexControl(QStyle::CC_ComboBox, &option, painter, widget());
}

} // namespace kiv
