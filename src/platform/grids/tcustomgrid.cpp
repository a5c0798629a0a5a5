#include "platform/grids/tcustomgrid.h"

#include "platform/classes/treader.h"
#include "platform/classes/twriter.h"
#include "platform/forms/controls/editmask.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/grids/gridscrollarea.h"
#include "platform/ui/exceptionboundary.h"
#include "platform/ui/tcolor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace kiv {

namespace tcustomgrid {

constexpr TGridOptions kDefaultOptions {
    goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
// How near a line's end the pointer must be to size it, and how far it must go to move one.
constexpr int kSizingMargin = 3;
constexpr int kMoveThreshold = 4;
constexpr int kWheelNotch = 120;
constexpr Word kVkF2 = VK_F1 + 1;
// Grid lines of the data area and of the fixed lines.
constexpr TColor kDataLineColor = clSilver;
constexpr TColor kFixedLineColor = clBlack;

QColor qcolor(TColor color)
{
    return ColorToQColor(color);
}

} // namespace tcustomgrid

using namespace tcustomgrid;

TRecordBar RecordBarFor(bool sequenced, int recNo, int recordCount, bool bof, bool eof)
{
    if (sequenced && recordCount > 0) {
        const int position = std::clamp(recNo, 1, recordCount) - 1;
        return {0, recordCount - 1, position};
    }
    if (bof)
        return {0, 4, 0};
    if (eof)
        return {0, 4, 4};
    return {0, 4, 2};
}

void TCustomGrid::describe(ClassBuilder<TCustomGrid> &c)
{
    c.prop(QStringLiteral("BorderStyle"), &TCustomGrid::BorderStyle, &TCustomGrid::SetBorderStyle)
        .defaultValue(bsSingle);
    c.prop(QStringLiteral("ColCount"), &TCustomGrid::ColCount, &TCustomGrid::SetColCount)
        .defaultValue(5);
    c.prop(QStringLiteral("DefaultColWidth"), &TCustomGrid::DefaultColWidth,
         &TCustomGrid::SetDefaultColWidth)
        .defaultValue(64);
    c.prop(QStringLiteral("DefaultRowHeight"), &TCustomGrid::DefaultRowHeight,
         &TCustomGrid::SetDefaultRowHeight)
        .defaultValue(24);
    c.prop(QStringLiteral("DefaultDrawing"), &TCustomGrid::DefaultDrawing,
         &TCustomGrid::SetDefaultDrawing)
        .defaultValue(true);
    c.prop(QStringLiteral("FixedColor"), &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor)
        .defaultValue(clBtnFace)
        .type(TypeInfoOf<TColor>());
    c.prop(QStringLiteral("FixedCols"), &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols)
        .defaultValue(1);
    c.prop(QStringLiteral("RowCount"), &TCustomGrid::RowCount, &TCustomGrid::SetRowCount)
        .defaultValue(5);
    c.prop(QStringLiteral("FixedRows"), &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows)
        .defaultValue(1);
    c.prop(QStringLiteral("GridLineWidth"), &TCustomGrid::GridLineWidth,
         &TCustomGrid::SetGridLineWidth)
        .defaultValue(1);
    c.prop(QStringLiteral("Options"), &TCustomGrid::Options, &TCustomGrid::SetOptions)
        .defaultValue(kDefaultOptions);
    c.prop(QStringLiteral("ScrollBars"), &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars)
        .defaultValue(ssBoth);
    c.prop(QStringLiteral("OnTopLeftChanged"), &TCustomGrid::OnTopLeftChanged);
    c.prop(QStringLiteral("OnRowEnter"), &TCustomGrid::OnRowEnter);
    c.prop(QStringLiteral("OnRowExit"), &TCustomGrid::OnRowExit);
}

TCustomGrid::TCustomGrid(TComponent *owner)
    : TCustomControl(owner)
    , m_options(kDefaultOptions)
    , m_fixedColor(clBtnFace)
{
    initColor(clWindow, false);
    m_defaultColor = clWindow;
    m_defaultParentColor = false;
    m_defaultTabStop = true;
    SetTabStop(true);
    m_anchor = {m_geo.Col(), m_geo.Row()};
    SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid()
{
    if (GridScrollArea *scrollArea = area())
        scrollArea->detach();
}

// Line sizes in form texts

void TCustomGrid::DefineProperties(TFiler *filer)
{
    TCustomControl::DefineProperties(filer);
    const auto define = [this, filer](const QString &name, bool columns) {
        const auto read = [this, columns](TReader *reader) {
            reader->ReadListBegin();
            for (int line = 0; !reader->EndOfList(); ++line) {
                const int size = reader->ReadInteger();
                if (line < (columns ? ColCount() : RowCount())) {
                    if (columns)
                        SetColWidths(line, size);
                    else
                        SetRowHeights(line, size);
                }
            }
            reader->ReadListEnd();
        };
        const auto write = [this, columns](TWriter *writer) {
            writer->WriteListBegin();
            const int count = columns ? ColCount() : RowCount();
            for (int line = 0; line < count; ++line)
                writer->WriteInteger(columns ? ColWidths(line) : RowHeights(line));
            writer->WriteListEnd();
        };
        const TGridAxis &axis = columns ? m_geo.Cols() : m_geo.Rows();
        filer->DefineProperty(name, read, write, axis.Sizes().StoredCount() > 0);
    };
    define(QStringLiteral("ColWidths"), true);
    define(QStringLiteral("RowHeights"), false);
}

// Widget

QWidget *TCustomGrid::CreateWidget(QWidget *parentWidget)
{
    auto *scrollArea = new GridScrollArea(this, parentWidget);
    for (const TScrollBarKind kind : {sbHorizontal, sbVertical}) {
        QScrollBar *bar = kind == sbVertical ? scrollArea->verticalScrollBar()
                                             : scrollArea->horizontalScrollBar();
        QObject::connect(bar, &QAbstractSlider::actionTriggered, bar,
            guarded([this, kind](int action) { barAction(kind, action); }));
        QObject::connect(bar, &QAbstractSlider::sliderReleased, bar,
            guarded([this, kind] { barReleased(kind); }));
    }
    return scrollArea;
}

void TCustomGrid::WidgetCreated()
{
    TCustomControl::WidgetCreated();
    GridScrollArea *scrollArea = area();
    attachWidgetPart(scrollArea->viewport());
    scrollArea->setFrameStyle(
        m_borderStyle == bsSingle ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
    applyScrollBarPolicy();
    syncClientSize();
    UpdateScrollRange();
    if (m_editorMode)
        loadEditor();
}

void TCustomGrid::DestroyWnd()
{
    if (GridScrollArea *scrollArea = area())
        scrollArea->detach();
    TCustomControl::DestroyWnd();
    // The editor went with the viewport; a new widget makes a new one when the mode asks.
    m_editor = nullptr;
}

GridScrollArea *TCustomGrid::area() const
{
    return static_cast<GridScrollArea *>(widget());
}

QWidget *TCustomGrid::viewport() const
{
    GridScrollArea *scrollArea = area();
    return scrollArea ? scrollArea->viewport() : nullptr;
}

TRect TCustomGrid::ClientRect() const
{
    if (QWidget *view = viewport())
        return TRect::ofBounds(0, 0, view->width(), view->height());
    const int frame = m_borderStyle == bsSingle ? 2 : 0;
    return TRect::ofBounds(
        0, 0, std::max(0, Width() - 2 * frame), std::max(0, Height() - 2 * frame));
}

void TCustomGrid::syncClientSize()
{
    const TRect client = ClientRect();
    m_geo.SetClientSize(client.Width(), client.Height());
}

void TCustomGrid::viewportResized()
{
    syncClientSize();
    UpdateScrollRange();
    placeEditor();
}

void TCustomGrid::BoundsChanged()
{
    TCustomControl::BoundsChanged();
    if (!HandleAllocated())
        syncClientSize();
}

void TCustomGrid::ShowingChanged(bool showing)
{
    TCustomControl::ShowingChanged(showing);
    if (showing)
        viewportResized();
}

void TCustomGrid::Loaded()
{
    TCustomControl::Loaded();
    LayoutChanged();
}

void TCustomGrid::FontChanged()
{
    TCustomControl::FontChanged();
    if (m_editor)
        m_editor->setFont(widget() ? widget()->font() : m_editor->font());
    InvalidateGrid();
}

void TCustomGrid::ColorChanged()
{
    TCustomControl::ColorChanged();
    InvalidateGrid();
}

// Geometry

void TCustomGrid::afterGeometryChange()
{
    if (isLoading())
        return;
    LayoutChanged();
}

void TCustomGrid::LayoutChanged()
{
    m_anchor.X = std::clamp(m_anchor.X, FixedCols(), ColCount() - 1);
    m_anchor.Y = std::clamp(m_anchor.Y, FixedRows(), RowCount() - 1);
    if (!HandleAllocated())
        return;
    UpdateScrollRange();
    placeEditor();
    InvalidateGrid();
}

void TCustomGrid::SetColCount(int count)
{
    if (count == ColCount())
        return;
    m_geo.SetColCount(count);
    afterGeometryChange();
}

void TCustomGrid::SetRowCount(int count)
{
    if (count == RowCount())
        return;
    m_geo.SetRowCount(count);
    afterGeometryChange();
}

void TCustomGrid::SetFixedCols(int count)
{
    if (count == FixedCols())
        return;
    m_geo.SetFixedCols(count);
    afterGeometryChange();
}

void TCustomGrid::SetFixedRows(int count)
{
    if (count == FixedRows())
        return;
    m_geo.SetFixedRows(count);
    afterGeometryChange();
}

void TCustomGrid::SetColWidths(int col, int width)
{
    if (col >= 0 && col < ColCount() && width == ColWidths(col))
        return;
    m_geo.SetColWidths(col, width);
    afterGeometryChange();
}

void TCustomGrid::SetRowHeights(int row, int height)
{
    if (row >= 0 && row < RowCount() && height == RowHeights(row))
        return;
    m_geo.SetRowHeights(row, height);
    afterGeometryChange();
}

void TCustomGrid::SetDefaultColWidth(int width)
{
    m_geo.SetDefaultColWidth(width);
    afterGeometryChange();
}

void TCustomGrid::SetDefaultRowHeight(int height)
{
    m_geo.SetDefaultRowHeight(height);
    afterGeometryChange();
}

void TCustomGrid::SetGridLineWidth(int width)
{
    m_geo.SetGridLineWidth(width);
    afterGeometryChange();
}

void TCustomGrid::SetCol(int col)
{
    if (col == Col())
        return;
    // The geometry refuses a fixed or missing column; the move itself asks SelectCell.
    const int old = Col();
    m_geo.SetCol(col);
    m_geo.SetCol(old);
    FocusCell(col, Row(), true);
}

void TCustomGrid::SetRow(int row)
{
    if (row == Row())
        return;
    const int old = Row();
    m_geo.SetRow(row);
    m_geo.SetRow(old);
    FocusCell(Col(), row, true);
}

void TCustomGrid::SetLeftCol(int col)
{
    MoveTopLeft(col, TopRow());
}

void TCustomGrid::SetTopRow(int row)
{
    MoveTopLeft(LeftCol(), row);
}

void TCustomGrid::SetOptions(TGridOptions options)
{
    if (options == m_options)
        return;
    m_options = options;
    if (isLoading())
        return;
    if (m_options.contains(goRowSelect) || !m_options.contains(goEditing))
        HideEditor();
    else if (m_options.contains(goAlwaysShowEditor))
        ShowEditor();
    InvalidateGrid();
}

void TCustomGrid::SetScrollBars(TScrollStyle bars)
{
    if (bars == m_scrollBars)
        return;
    m_scrollBars = bars;
    applyScrollBarPolicy();
}

void TCustomGrid::SetBorderStyle(TBorderStyle style)
{
    if (style == m_borderStyle)
        return;
    m_borderStyle = style;
    if (GridScrollArea *scrollArea = area())
        scrollArea->setFrameStyle(
            style == bsSingle ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
    else
        syncClientSize();
}

void TCustomGrid::SetFixedColor(TColor color)
{
    if (color == m_fixedColor)
        return;
    m_fixedColor = color;
    InvalidateGrid();
}

void TCustomGrid::SetDefaultDrawing(bool on)
{
    if (on == m_defaultDrawing)
        return;
    m_defaultDrawing = on;
    InvalidateGrid();
}

TRect TCustomGrid::CellRect(int col, int row) const
{
    return TRect::fromQRect(m_geo.CellRect(col, row));
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) const
{
    return m_geo.MouseCoord(x, y);
}

void TCustomGrid::MouseToCell(int x, int y, int &col, int &row) const
{
    m_geo.MouseToCell(x, y, col, row);
}

// Selection and the current cell

TGridRect TCustomGrid::Selection() const
{
    TGridRect rect {std::min(m_anchor.X, Col()), std::min(m_anchor.Y, Row()),
        std::max(m_anchor.X, Col()), std::max(m_anchor.Y, Row())};
    if (!m_options.contains(goRangeSelect))
        rect = {Col(), Row(), Col(), Row()};
    if (m_options.contains(goRowSelect)) {
        rect.Left = FixedCols();
        rect.Right = ColCount() - 1;
    }
    return rect;
}

void TCustomGrid::SetSelection(const TGridRect &rect)
{
    const TGridRect old = Selection();
    FocusCell(rect.Right, rect.Bottom, true);
    if (Col() != rect.Right || Row() != rect.Bottom)
        return;
    m_anchor = {std::clamp(rect.Left, FixedCols(), ColCount() - 1),
        std::clamp(rect.Top, FixedRows(), RowCount() - 1)};
    invalidateSelection(old);
    invalidateSelection(Selection());
}

bool TCustomGrid::SelectCell(int, int)
{
    return true;
}

void TCustomGrid::FocusCell(int col, int row, bool moveAnchor)
{
    if (col < FixedCols() || col >= ColCount() || row < FixedRows() || row >= RowCount())
        return;
    const bool moves = col != Col() || row != Row();
    if (moves && !SelectCell(col, row))
        return;
    // SelectCell may have changed the grid.
    col = std::clamp(col, FixedCols(), ColCount() - 1);
    row = std::clamp(row, FixedRows(), RowCount() - 1);
    const TGridRect oldSelection = Selection();
    if (moves && !m_options.contains(goAlwaysShowEditor))
        HideEditor();
    m_geo.SetCol(col);
    m_geo.SetRow(row);
    if (moveAnchor)
        m_anchor = {col, row};
    invalidateSelection(oldSelection);
    invalidateSelection(Selection());
    const int oldLeft = LeftCol();
    const int oldTop = TopRow();
    m_geo.ClampInView(m_options.contains(goRowSelect) ? LeftCol() : col, row);
    if (LeftCol() != oldLeft || TopRow() != oldTop) {
        const int left = LeftCol();
        const int top = TopRow();
        m_geo.SetLeftCol(oldLeft);
        m_geo.SetTopRow(oldTop);
        MoveTopLeft(left, top);
    }
    if (moves && m_options.contains(goAlwaysShowEditor))
        ShowEditor();
    else
        placeEditor();
}

void TCustomGrid::MoveTopLeft(int left, int top)
{
    const int oldLeft = LeftCol();
    const int oldTop = TopRow();
    m_geo.SetLeftCol(left);
    m_geo.SetTopRow(top);
    if (LeftCol() == oldLeft && TopRow() == oldTop)
        return;
    if (HandleAllocated()) {
        UpdateScrollRange();
        placeEditor();
        InvalidateGrid();
    }
    TopLeftChanged();
}

void TCustomGrid::TopLeftChanged()
{
    OnTopLeftChanged(this);
}

void TCustomGrid::moveCurrentBy(int dCol, int dRow, bool moveAnchor)
{
    FocusCell(std::clamp(Col() + dCol, FixedCols(), ColCount() - 1),
        std::clamp(Row() + dRow, FixedRows(), RowCount() - 1), moveAnchor);
}

void TCustomGrid::MoveColumn(int from, int to)
{
    m_geo.Cols().MoveLine(from, to);
    afterGeometryChange();
    ColRowMoved(true, from, to);
}

void TCustomGrid::MoveRow(int from, int to)
{
    m_geo.Rows().MoveLine(from, to);
    afterGeometryChange();
    ColRowMoved(false, from, to);
}

void TCustomGrid::ColRowMoved(bool, int, int) { }
void TCustomGrid::HeaderClick(bool, int) { }
void TCustomGrid::ColWidthsChanged() { }
void TCustomGrid::RowHeightsChanged() { }

// Invalidation

QRect TCustomGrid::viewRectOf(int col, int row) const
{
    const QRect cell = m_geo.CellRect(col, row);
    return cell.adjusted(0, 0, GridLineWidth(), GridLineWidth());
}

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
    const QRect first = viewRectOf(rect.Left, rect.Top);
    const QRect last = viewRectOf(rect.Right, rect.Bottom);
    view->update(first.united(last).intersected(view->rect()));
}

void TCustomGrid::ScrollDataArea(int dx, int dy)
{
    QWidget *view = viewport();
    if (!view || m_painting)
        return;
    const int fixedWidth = m_geo.Cols().FixedExtent();
    const int fixedHeight = m_geo.Rows().FixedExtent();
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
    placeEditor();
}

// Painting

bool TCustomGrid::GridFocused() const
{
    const QWidget *self = widget();
    if (!self)
        return false;
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == self || self->isAncestorOf(focus));
}

TGridDrawState TCustomGrid::stateOf(int col, int row) const
{
    TGridDrawState state;
    if (col < FixedCols() || row < FixedRows()) {
        state.include(gdFixed);
        return state;
    }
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
    return atEnd >= 0 ? atEnd : axis.Count() - 1;
}

void TCustomGrid::paintViewport(QPainter &painter, const QRect &dirty)
{
    if (m_painting || isLoading() || !widget() || !widget()->isVisible())
        return;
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
    m_pass = {GridFocused(), Selection(), qcolor(m_fixedColor), qcolor(clHighlight),
        qcolor(Color()), qcolor(clBtnHighlight)};
    TCanvas *canvas = Canvas();
    canvas->setPainter(&painter);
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
        const int gridRight = std::max(last.right() + 1, m_geo.Cols().FixedExtent());
        const int gridBottom = std::max(last.bottom() + 1, m_geo.Rows().FixedExtent());
        painter.fillRect(
            QRect(gridRight, 0, clientWidth - gridRight, clientHeight), qcolor(Color()));
        painter.fillRect(
            QRect(0, gridBottom, gridRight, clientHeight - gridBottom), qcolor(Color()));
        drawBlock(LeftCol(), lastCol, TopRow(), lastRow, false);
        drawBlock(0, FixedCols() - 1, TopRow(), lastRow, true);
        drawBlock(LeftCol(), lastCol, 0, FixedRows() - 1, true);
        drawBlock(0, FixedCols() - 1, 0, FixedRows() - 1, true);
        if (m_defaultDrawing && m_pass.focused && !m_options.contains(goRowSelect)
            && !InplaceEditorVisible()) {
            const TRect focus = CellRect(Col(), Row());
            if (!focus.isEmpty() && Col() >= LeftCol() && Row() >= TopRow())
                canvas->DrawFocusRect(focus);
        }
        m_lastPassFailed = false;
    } catch (...) {
        // One report per run of failing passes: the report's own repaints fail the same way.
        if (m_lastPassFailed)
            return;
        m_lastPassFailed = true;
        throw;
    }
}

void TCustomGrid::drawLines(int firstCol, int lastCol, int firstRow, int lastRow, bool fixed)
{
    const int lineWidth = GridLineWidth();
    if (lineWidth <= 0 || firstCol > lastCol || firstRow > lastRow)
        return;
    QPainter *painter = Canvas()->painter();
    const bool vertical = m_options.contains(fixed ? goFixedVertLine : goVertLine);
    const bool horizontal = m_options.contains(fixed ? goFixedHorzLine : goHorzLine);
    const QColor lineColor = qcolor(fixed ? kFixedLineColor : kDataLineColor);
    const QColor background = qcolor(fixed ? m_fixedColor : Color());
    const int top = m_geo.Rows().Position(firstRow);
    const int bottom = m_geo.Rows().Position(lastRow) + m_geo.Rows().CellSize(lastRow)
        + (m_geo.Rows().CellSize(lastRow) > 0 ? lineWidth : 0);
    const int left = m_geo.Cols().Position(firstCol);
    const int right = m_geo.Cols().Position(lastCol) + m_geo.Cols().CellSize(lastCol)
        + (m_geo.Cols().CellSize(lastCol) > 0 ? lineWidth : 0);
    for (int col = firstCol; col <= lastCol; ++col) {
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

void TCustomGrid::drawOneCell(int col, int row, const QRect &cell)
{
    const TRect rect = TRect::fromQRect(cell);
    const TGridDrawState state = stateOf(col, row);
    m_drawingNow.push_back({col, row});
    struct Pop
    {
        std::vector<TGridCoord> &stack;
        ~Pop() { stack.pop_back(); }
    } pop {m_drawingNow};
    TCanvas *canvas = Canvas();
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

void TCustomGrid::DrawCell(int, int, const TRect &, TGridDrawState) { }

void TCustomGrid::DrawCellNow(int col, int row)
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return;
    if (!m_painting) {
        if (QWidget *view = viewport(); view && view->isVisible())
            view->repaint(viewRectOf(col, row));
        return;
    }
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
    option.rect = rect.toQRect();
    option.palette = widget() ? widget()->palette() : QApplication::palette();
    option.state = QStyle::State_Enabled | (pressed ? QStyle::State_Sunken : QStyle::State_Raised);
    QApplication::style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, painter, widget());
}

void TCustomGrid::DrawComboButton(const TRect &rect, bool pressed)
{
    QPainter *painter = Canvas()->painter();
    if (!painter)
        return;
    QStyleOptionComboBox option;
    option.rect = rect.toQRect();
    option.palette = widget() ? widget()->palette() : QApplication::palette();
    option.state = QStyle::State_Enabled | (pressed ? QStyle::State_Sunken : QStyle::State_Raised);
    option.subControls = QStyle::SC_ComboBoxArrow;
    option.activeSubControls = pressed ? QStyle::SC_ComboBoxArrow : QStyle::SC_None;
    option.editable = false;
    QApplication::style()->drawComplexControl(QStyle::CC_ComboBox, &option, painter, widget());
}

// The in-place editor

QString TCustomGrid::GetEditMask(int, int)
{
    return {};
}

QString TCustomGrid::GetEditText(int, int)
{
    return {};
}

void TCustomGrid::SetEditText(int, int, const QString &) { }

bool TCustomGrid::EditorIsReadOnly()
{
    return false;
}

bool TCustomGrid::EditorCanAcceptKey(QChar)
{
    return true;
}

bool TCustomGrid::CanEditShow()
{
    return m_options.contains(goEditing) && !m_options.contains(goRowSelect) && HandleAllocated()
        && !isLoading() && !isDestroying();
}

int TCustomGrid::GetEditLimit()
{
    return 0;
}

bool TCustomGrid::EditorDropDown()
{
    return false;
}

bool TCustomGrid::InplaceEditorVisible() const
{
    return m_editor && m_editor->isVisible();
}

void TCustomGrid::SetEditorMode(bool on)
{
    if (on)
        ShowEditor();
    else
        HideEditor();
}

void TCustomGrid::ShowEditor()
{
    if (!CanEditShow())
        return;
    m_editorMode = true;
    loadEditor();
}

void TCustomGrid::loadEditor()
{
    QWidget *view = viewport();
    if (!view)
        return;
    if (!m_editor) {
        m_editor = new QLineEdit(view);
        m_editor->setObjectName(QStringLiteral("InplaceEditor"));
        m_editor->setFrame(false);
        m_editor->hide();
        attachWidgetPart(m_editor);
        QObject::connect(m_editor, &QLineEdit::textChanged, m_editor,
            guarded([this](const QString &text) { editorTextChanged(text); }));
    }
    m_loadingEditor = true;
    struct Loading
    {
        bool &flag;
        ~Loading() { flag = false; }
    } loading {m_loadingEditor};
    // The mask first: setting one resets the maximum length.
    m_editor->setInputMask(ConvertEditMask(GetEditMask(Col(), Row())).inputMask);
    const int limit = GetEditLimit();
    m_editor->setMaxLength(limit > 0 ? limit : 32767);
    m_editor->setText(GetEditText(Col(), Row()));
    m_editor->setReadOnly(EditorIsReadOnly());
    m_editor->selectAll();
    placeEditor();
}

void TCustomGrid::placeEditor()
{
    if (!m_editor)
        return;
    const TRect cell = CellRect(Col(), Row());
    const bool inView = m_editorMode && !cell.isEmpty() && Col() >= LeftCol() && Row() >= TopRow()
        && cell.Left < m_geo.ClientWidth() && cell.Top < m_geo.ClientHeight();
    if (!inView) {
        if (m_editor->isVisible()) {
            const bool hadFocus = m_editor->hasFocus();
            m_editor->hide();
            if (hadFocus && widget())
                widget()->setFocus();
            InvalidateCell(Col(), Row());
        }
        return;
    }
    m_editor->setGeometry(cell.toQRect());
    if (!m_editor->isVisible()) {
        const bool focused = GridFocused();
        m_editor->show();
        if (focused)
            m_editor->setFocus();
    }
}

void TCustomGrid::HideEditor()
{
    m_editorMode = false;
    placeEditor();
}

void TCustomGrid::editorTextChanged(const QString &text)
{
    if (m_loadingEditor || !m_editorMode)
        return;
    SetEditText(Col(), Row(), text);
}

// Keys

bool TCustomGrid::WantsKey(Word key, TShiftState shift) const
{
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
        return true;
    case VK_TAB:
        return m_options.contains(goTabs) && !shift.contains(ssAlt) && !shift.contains(ssCtrl);
    case VK_RETURN:
    case VK_ESCAPE:
        return m_options.contains(goEditing) && m_editorMode;
    default:
        return false;
    }
}

void TCustomGrid::KeyDown(Word &key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    if (key == 0)
        return;
    const bool ctrl = shift.contains(ssCtrl);
    const bool extend = shift.contains(ssShift) && m_options.contains(goRangeSelect);
    const bool rowSelect = m_options.contains(goRowSelect);
    const int page = std::max(1, VisibleRowCount());
    switch (key) {
    case VK_UP:
        moveCurrentBy(0, -1, !extend);
        break;
    case VK_DOWN:
        moveCurrentBy(0, 1, !extend);
        break;
    case VK_LEFT:
        if (rowSelect)
            MoveTopLeft(LeftCol() - 1, TopRow());
        else
            moveCurrentBy(-1, 0, !extend);
        break;
    case VK_RIGHT:
        if (rowSelect)
            MoveTopLeft(LeftCol() + 1, TopRow());
        else
            moveCurrentBy(1, 0, !extend);
        break;
    case VK_PRIOR:
        MoveTopLeft(LeftCol(), TopRow() - page);
        moveCurrentBy(0, -page, !extend);
        break;
    case VK_NEXT:
        MoveTopLeft(LeftCol(), TopRow() + page);
        moveCurrentBy(0, page, !extend);
        break;
    case VK_HOME:
        if (ctrl || rowSelect)
            FocusCell(rowSelect ? Col() : FixedCols(), FixedRows(), !extend);
        else
            FocusCell(FixedCols(), Row(), !extend);
        break;
    case VK_END:
        if (ctrl || rowSelect)
            FocusCell(rowSelect ? Col() : ColCount() - 1, RowCount() - 1, !extend);
        else
            FocusCell(ColCount() - 1, Row(), !extend);
        break;
    case VK_TAB:
        if (!m_options.contains(goTabs) || shift.contains(ssAlt) || ctrl)
            return;
        if (shift.contains(ssShift)) {
            if (Col() > FixedCols())
                FocusCell(Col() - 1, Row(), true);
            else if (Row() > FixedRows())
                FocusCell(ColCount() - 1, Row() - 1, true);
        } else if (Col() < ColCount() - 1) {
            FocusCell(Col() + 1, Row(), true);
        } else if (Row() < RowCount() - 1) {
            FocusCell(FixedCols(), Row() + 1, true);
        }
        break;
    case kVkF2:
        if (m_options.contains(goEditing))
            SetEditorMode(!m_editorMode);
        break;
    case VK_ESCAPE:
        if (m_editorMode && !m_options.contains(goAlwaysShowEditor))
            HideEditor();
        break;
    default:
        return;
    }
}

void TCustomGrid::KeyPress(QChar &key)
{
    TCustomControl::KeyPress(key);
    if (key.isNull())
        return;
    if (key == u'\r') {
        // Enter toggles the editor.
        if (m_options.contains(goEditing) && !m_options.contains(goAlwaysShowEditor)) {
            SetEditorMode(!m_editorMode);
            key = QChar();
        }
        return;
    }
    // A character typed on the grid opens the editor and replaces the cell's text.
    if (!m_editorMode && key.unicode() >= u' ' && key != QChar(0x7F) && CanEditShow()) {
        const QChar typed = key;
        key = QChar();
        ShowEditor();
        if (m_editorMode && !EditorIsReadOnly())
            typeIntoEditor(typed);
    }
}

void TCustomGrid::typeIntoEditor(QChar key)
{
    if (!m_editor || !EditorCanAcceptKey(key))
        return;
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
    m_redeliveringKey = true;
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done {m_redeliveringKey};
    QCoreApplication::sendEvent(m_editor, &press);
}

bool TCustomGrid::isEditorKey(Word key, TShiftState shift) const
{
    // Keys the editor hands to the grid: navigation and commands; the rest edit the text.
    const bool ctrl = shift.contains(ssCtrl);
    switch (key) {
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_TAB:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        return true;
    case VK_HOME:
    case VK_END:
        return ctrl;
    case VK_LEFT:
        return !ctrl && !m_editor->hasSelectedText() && m_editor->cursorPosition() == 0;
    case VK_RIGHT:
        return !ctrl && !m_editor->hasSelectedText()
            && m_editor->cursorPosition() == m_editor->text().size();
    case 'C':
    case 'V':
    case 'X':
    case 'Z':
    case 'Y':
    case 'A':
    case VK_INSERT:
    case VK_DELETE:
    case VK_BACK:
        return false;
    default:
        if (key >= VK_F1 && key <= VK_F12)
            return true;
        return ctrl && key >= VK_0;
    }
}

bool TCustomGrid::editorKeyEvent(QEvent *event)
{
    if (m_redeliveringKey)
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const TShiftState shift = ShiftStateOfQt(keyEvent->modifiers());
    Word key = VirtualKeyOfQtKey(keyEvent->key());
    const bool forwarded = key != 0 && isEditorKey(key, shift);
    if (event->type() == QEvent::KeyRelease) {
        if (forwarded && !keyEvent->isAutoRepeat())
            KeyUp(key, shift);
        return forwarded;
    }
    if (key == VK_DOWN && shift.contains(ssAlt) && EditorDropDown())
        return true;
    TCustomForm *form = GetParentForm();
    if (form && key != 0 && form->IsShortCut(key, shift))
        return true;
    // Tab without goTabs leaves the grid, as on the grid itself.
    if (form && forwarded && !WantsKey(key, shift) && form->DialogKey(this, key, shift))
        return true;
    if (forwarded) {
        KeyDown(key, shift);
        if (key == 0)
            return true;
    }
    const QString text = keyEvent->text();
    if (text.isEmpty())
        return forwarded;
    QChar character = text.front();
    KeyPress(character);
    if (forwarded || character.isNull() || !m_editorMode || !m_editor->isVisible())
        return true;
    if (!EditorCanAcceptKey(character))
        return true;
    if (character == text.front())
        return false;
    typeIntoEditor(character);
    return true;
}

bool TCustomGrid::focusWithin(const QWidget *candidate) const
{
    const QWidget *self = widget();
    return candidate && self && (candidate == self || self->isAncestorOf(candidate));
}

// Mouse and wheel

bool TCustomGrid::widgetEvent(QObject *watched, QEvent *event)
{
    if (m_editor && watched == m_editor) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return editorKeyEvent(event);
        case QEvent::FocusIn:
            return TCustomControl::widgetEvent(widget(), event);
        case QEvent::FocusOut:
            if (focusWithin(QApplication::focusWidget()))
                return false;
            return TCustomControl::widgetEvent(widget(), event);
        default:
            return false;
        }
    }
    if (watched == widget() && event->type() == QEvent::FocusOut
        && focusWithin(QApplication::focusWidget()))
        return false;
    if (watched == widget()
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        InvalidateCell(Col(), Row());
    QWidget *view = viewport();
    if (view && watched == view) {
        switch (event->type()) {
        case QEvent::Wheel:
            return wheelEvent(event);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            // The grid's coordinates are the viewport's.
            auto *mouse = static_cast<QMouseEvent *>(event);
            QMouseEvent local(mouse->type(), mouse->position(), mouse->scenePosition(),
                mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers());
            return TCustomControl::widgetEvent(widget(), &local);
        }
        default:
            return false;
        }
    }
    if (watched == widget()) {
        switch (event->type()) {
        case QEvent::KeyRelease:
            // A key the editor left unused comes up to its parents: it was the editor's.
            if (m_editor && m_editor->hasFocus())
                return true;
            return TCustomControl::widgetEvent(watched, event);
        case QEvent::KeyPress: {
            if (m_editor && m_editor->hasFocus())
                return true;
            // Tab moves between cells with goTabs: Qt's focus chain must not see it afterwards.
            const int qtKey = static_cast<QKeyEvent *>(event)->key();
            const bool tab = qtKey == Qt::Key_Tab || qtKey == Qt::Key_Backtab;
            const bool taken = TCustomControl::widgetEvent(watched, event);
            return taken || (tab && m_options.contains(goTabs));
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            // The frame and the bars' corner are not the grid's.
            return false;
        default:
            break;
        }
    }
    return TCustomControl::widgetEvent(watched, event);
}

bool TCustomGrid::wheelEvent(QEvent *event)
{
    auto *wheel = static_cast<QWheelEvent *>(event);
    const TShiftState shift = ShiftStateOfQt(wheel->modifiers(), wheel->buttons());
    const TPoint point = TPoint::fromQPoint(wheel->position().toPoint());
    m_wheelRest += wheel->angleDelta().y();
    while (m_wheelRest >= kWheelNotch) {
        m_wheelRest -= kWheelNotch;
        DoMouseWheelUp(shift, point);
    }
    while (m_wheelRest <= -kWheelNotch) {
        m_wheelRest += kWheelNotch;
        DoMouseWheelDown(shift, point);
    }
    // Never the scroll area's: it would move the bars.
    return true;
}

bool TCustomGrid::DoMouseWheelDown(TShiftState, TPoint)
{
    if (Row() >= RowCount() - 1)
        return false;
    FocusCell(Col(), Row() + 1, true);
    return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState, TPoint)
{
    if (Row() <= FixedRows())
        return false;
    FocusCell(Col(), Row() - 1, true);
    return true;
}

int TCustomGrid::sizingLineAt(const TGridAxis &axis, int pixel) const
{
    // The line whose end (with its grid line) lies within the margin of the pixel; the last of
    // several when hidden lines meet there.
    const int line = axis.LineAt(pixel);
    const auto endOf = [&axis](int l) { return axis.Position(l) + axis.CellSize(l); };
    if (line >= 0) {
        if (pixel >= endOf(line) - kSizingMargin)
            return line;
        for (int before = line - 1; before >= 0; --before) {
            if (axis.CellSize(before) > 0 || before < axis.FixedCount()) {
                if (pixel <= endOf(before) + axis.LineWidth() + kSizingMargin
                    && (before < axis.FixedCount() || before >= axis.First()))
                    return before;
                break;
            }
        }
        return -1;
    }
    // Past the last line: its end may still be near.
    const int last = axis.Count() - 1;
    if (pixel >= 0 && pixel < axis.ClientSize()
        && pixel <= endOf(last) + axis.LineWidth() + kSizingMargin)
        return last;
    return -1;
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    m_wasSizing = false;
    m_pressPoint = QPoint(x, y);
    m_pressCell = MouseCoord(x, y);
    if (CanFocus() && !GridFocused() && widget())
        widget()->setFocus(Qt::MouseFocusReason);
    if (button == mbLeft && !shift.contains(ssDouble)) {
        const bool inTitles = y < m_geo.Rows().FixedExtent();
        const bool inFixedCols = x < m_geo.Cols().FixedExtent();
        int line = -1;
        if (inTitles && m_options.contains(goColSizing)
            && (line = sizingLineAt(m_geo.Cols(), x)) >= 0) {
            m_gridState = gsColSizing;
            m_sizingIndex = line;
            m_sizingStart = x;
            m_sizingOrigin = std::max(0, m_geo.Cols().CellSize(line));
        } else if (inFixedCols && m_options.contains(goRowSizing)
            && (line = sizingLineAt(m_geo.Rows(), y)) >= 0) {
            m_gridState = gsRowSizing;
            m_sizingIndex = line;
            m_sizingStart = y;
            m_sizingOrigin = std::max(0, m_geo.Rows().CellSize(line));
        } else if (inTitles && m_pressCell.X >= FixedCols()) {
            m_gridState = gsColMoving;
            m_moveFrom = m_pressCell.X;
            m_moveStarted = false;
        } else if (inFixedCols && m_pressCell.Y >= FixedRows()) {
            m_gridState = gsRowMoving;
            m_moveFrom = m_pressCell.Y;
            m_moveStarted = false;
        } else if (m_pressCell.X >= FixedCols() && m_pressCell.Y >= FixedRows()) {
            const bool wasCurrent = m_pressCell.X == Col() && m_pressCell.Y == Row();
            const bool extend = shift.contains(ssShift) && m_options.contains(goRangeSelect);
            FocusCell(m_pressCell.X, m_pressCell.Y, !extend);
            if (m_options.contains(goRangeSelect))
                m_gridState = gsSelecting;
            if (wasCurrent && m_options.contains(goEditing) && !m_editorMode)
                ShowEditor();
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y)
{
    switch (m_gridState) {
    case gsColSizing:
        SetColWidths(m_sizingIndex, std::max(0, m_sizingOrigin + x - m_sizingStart));
        break;
    case gsRowSizing:
        SetRowHeights(m_sizingIndex, std::max(0, m_sizingOrigin + y - m_sizingStart));
        break;
    case gsSelecting: {
        const TGridCoord cell = MouseCoord(x, y);
        if (cell.X >= FixedCols() && cell.Y >= FixedRows())
            FocusCell(cell.X, cell.Y, false);
        break;
    }
    case gsColMoving:
    case gsRowMoving:
        if ((QPoint(x, y) - m_pressPoint).manhattanLength() >= kMoveThreshold)
            m_moveStarted = true;
        break;
    case gsNormal:
        if (QWidget *view = viewport()) {
            const bool overSizing
                = (y < m_geo.Rows().FixedExtent() && m_options.contains(goColSizing)
                      && sizingLineAt(m_geo.Cols(), x) >= 0)
                || (x < m_geo.Cols().FixedExtent() && m_options.contains(goRowSizing)
                    && sizingLineAt(m_geo.Rows(), y) >= 0);
            if (overSizing)
                view->setCursor(
                    y < m_geo.Rows().FixedExtent() ? Qt::SplitHCursor : Qt::SplitVCursor);
            else
                view->unsetCursor();
        }
        break;
    }
    updateHint(x, y);
    TCustomControl::MouseMove(shift, x, y);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    const TGridState state = m_gridState;
    m_gridState = gsNormal;
    bool plainClick = button == mbLeft;
    switch (state) {
    case gsColSizing:
    case gsRowSizing:
        m_wasSizing = true;
        plainClick = false;
        if (state == gsColSizing && m_geo.Cols().CellSize(m_sizingIndex) != m_sizingOrigin)
            ColWidthsChanged();
        if (state == gsRowSizing && m_geo.Rows().CellSize(m_sizingIndex) != m_sizingOrigin)
            RowHeightsChanged();
        break;
    case gsColMoving:
    case gsRowMoving: {
        const bool columns = state == gsColMoving;
        const TGridCoord cell = MouseCoord(x, y);
        const int target = columns ? cell.X : cell.Y;
        const int fixed = columns ? FixedCols() : FixedRows();
        const bool allowed = m_options.contains(columns ? goColMoving : goRowMoving);
        if (m_moveStarted && allowed) {
            plainClick = false;
            if (target >= fixed && target != m_moveFrom) {
                if (columns)
                    MoveColumn(m_moveFrom, target);
                else
                    MoveRow(m_moveFrom, target);
            }
        } else if (button == mbLeft) {
            const TGridCoord pressed = m_pressCell;
            if (columns ? cell.X == pressed.X : cell.Y == pressed.Y)
                HeaderClick(columns, m_moveFrom);
        }
        break;
    }
    default:
        break;
    }
    m_moveFrom = -1;
    m_moveStarted = false;
    TCustomControl::MouseUp(button, shift, x, y);
    if (plainClick && widget() && ClientRect().Contains({x, y}))
        Click();
}

QString TCustomGrid::GetHintAt(int, int)
{
    return {};
}

void TCustomGrid::updateHint(int x, int y)
{
    if (QPoint(x, y) == m_lastHintPoint)
        return;
    m_lastHintPoint = QPoint(x, y);
    const QString text = GetHintAt(x, y);
    QWidget *view = viewport();
    if (text.isEmpty()) {
        if (!Hint().isEmpty())
            SetHint(QString());
        QToolTip::hideText();
        return;
    }
    SetHint(text);
    if (view)
        QToolTip::showText(view->mapToGlobal(QPoint(x, y)), text, view);
}

// Scroll bars

QScrollBar *TCustomGrid::ScrollBarOf(TScrollBarKind kind) const
{
    GridScrollArea *scrollArea = area();
    if (!scrollArea)
        return nullptr;
    return kind == sbVertical ? scrollArea->verticalScrollBar() : scrollArea->horizontalScrollBar();
}

void TCustomGrid::applyScrollBarPolicy()
{
    GridScrollArea *scrollArea = area();
    if (!scrollArea)
        return;
    const bool horizontal = m_scrollBars == ssHorizontal || m_scrollBars == ssBoth;
    const bool vertical = m_scrollBars == ssVertical || m_scrollBars == ssBoth;
    scrollArea->setHorizontalScrollBarPolicy(
        horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scrollArea->setVerticalScrollBarPolicy(
        vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TCustomGrid::UpdateScrollRange()
{
    const TGridAxis *axes[2] {&m_geo.Cols(), &m_geo.Rows()};
    for (const TScrollBarKind kind : {sbHorizontal, sbVertical}) {
        BarState &bar = m_bars[kind];
        if (bar.owned)
            continue;
        const TGridAxis &axis = *axes[kind];
        bar.min = 0;
        bar.max = axis.MaxFirst() - axis.FixedCount();
        bar.page = std::max(1, axis.VisibleCount());
        bar.position = axis.First() - axis.FixedCount();
        applyBarValues(kind);
    }
}

void TCustomGrid::SetScrollBarValues(TScrollBarKind kind, int min, int max, int page, int position)
{
    m_bars[kind] = {true, min, std::max(min, max), std::max(1, page),
        std::clamp(position, min, std::max(min, max)), m_bars[kind].actionSincePress};
    applyBarValues(kind);
}

void TCustomGrid::ReleaseScrollBar(TScrollBarKind kind)
{
    m_bars[kind].owned = false;
    UpdateScrollRange();
}

void TCustomGrid::applyBarValues(TScrollBarKind kind)
{
    QScrollBar *bar = ScrollBarOf(kind);
    if (!bar || bar->isSliderDown())
        return;
    const BarState &state = m_bars[kind];
    m_syncingBars = true;
    bar->setRange(state.min, state.max);
    bar->setPageStep(state.page);
    bar->setSingleStep(1);
    bar->setValue(state.position);
    m_syncingBars = false;
}

void TCustomGrid::barAction(TScrollBarKind kind, int action)
{
    QScrollBar *bar = ScrollBarOf(kind);
    if (!bar || m_syncingBars)
        return;
    int code = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        code = SB_LINEUP;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        code = SB_LINEDOWN;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = SB_PAGEUP;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = SB_PAGEDOWN;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = SB_TOP;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = SB_BOTTOM;
        break;
    case QAbstractSlider::SliderMove:
        code = SB_THUMBTRACK;
        break;
    default:
        return;
    }
    const int position = bar->sliderPosition();
    // The bar stays where the grid put it; the handler decides what moves.
    if (code != SB_THUMBTRACK)
        bar->setSliderPosition(bar->value());
    m_bars[kind].actionSincePress = true;
    ScrollBarAction(kind, code, position);
    if (code != SB_THUMBTRACK)
        applyBarValues(kind);
}

void TCustomGrid::barReleased(TScrollBarKind kind)
{
    QScrollBar *bar = ScrollBarOf(kind);
    if (!bar)
        return;
    const int position = bar->sliderPosition();
    m_bars[kind].actionSincePress = false;
    ScrollBarAction(kind, SB_THUMBPOSITION, position);
    ScrollBarAction(kind, SB_ENDSCROLL, position);
    // Released, the bar takes the grid's position again (on the next turn: the bar is still
    // finishing its own release).
    applyBarValues(kind);
}

void TCustomGrid::barMouseReleased(TScrollBarKind kind)
{
    if (!m_bars[kind].actionSincePress)
        return;
    m_bars[kind].actionSincePress = false;
    QScrollBar *bar = ScrollBarOf(kind);
    ScrollBarAction(kind, SB_ENDSCROLL, bar ? bar->value() : 0);
}

void TCustomGrid::ScrollBarAction(TScrollBarKind kind, int code, int position)
{
    const TGridAxis &axis = kind == sbVertical ? m_geo.Rows() : m_geo.Cols();
    const int page = std::max(1, axis.VisibleCount());
    int first = axis.First();
    switch (code) {
    case SB_LINEUP:
        --first;
        break;
    case SB_LINEDOWN:
        ++first;
        break;
    case SB_PAGEUP:
        first -= page;
        break;
    case SB_PAGEDOWN:
        first += page;
        break;
    case SB_THUMBTRACK:
        if (!m_options.contains(goThumbTracking))
            return;
        first = axis.FixedCount() + position;
        break;
    case SB_THUMBPOSITION:
        first = axis.FixedCount() + position;
        break;
    case SB_TOP:
        first = axis.FixedCount();
        break;
    case SB_BOTTOM:
        first = axis.MaxFirst();
        break;
    default:
        return;
    }
    if (kind == sbVertical)
        MoveTopLeft(LeftCol(), first);
    else
        MoveTopLeft(first, TopRow());
}

} // namespace kiv
