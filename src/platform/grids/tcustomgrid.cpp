// TCustomGrid: life, properties and form texts, the widget, geometry, the current cell and the
// selection; painting, the editor, input and the scroll bars have a file each beside this one.
#include "platform/grids/tcustomgrid.h"

#include "platform/classes/treader.h"
#include "platform/classes/twriter.h"
#include "platform/grids/gridscrollarea.h"
#include "platform/ui/exceptionboundary.h"
#include "platform/ui/tcolor.h"

#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>

namespace kiv {

namespace {

// Used both by the constructor and as the declared default of Options, so the two cannot drift
// apart.
constexpr TGridOptions kDefaultGridOptions {
    goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};

} // namespace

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
        .defaultValue(kDefaultGridOptions);
    c.prop(QStringLiteral("ScrollBars"), &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars)
        .defaultValue(ssBoth);
    c.prop(QStringLiteral("OnTopLeftChanged"), &TCustomGrid::OnTopLeftChanged);
    c.prop(QStringLiteral("OnRowEnter"), &TCustomGrid::OnRowEnter);
    c.prop(QStringLiteral("OnRowExit"), &TCustomGrid::OnRowExit);
}

TCustomGrid::TCustomGrid(TComponent *owner)
    : TCustomControl(owner)
    , m_options(kDefaultGridOptions)
    , m_fixedColor(clBtnFace)
{
    initColor(clWindow, false);
    m_defaultColor = clWindow;
    m_defaultParentColor = false;
    m_defaultTabStop = true;
    SetTabStop(true);
    // The anchor starts on the current cell, so the first selection is a single cell.
    m_anchor = {m_geo.Col(), m_geo.Row()};
    SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid()
{
    // The widget may outlive the grid; detaching clears its back pointer, so late events find no
    // grid.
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
                // Sizes past the line count are read and thrown away, so that the list is still
                // consumed to its end: five sizes for three columns set columns 0 to 2.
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
            // Writes every line, default-sized ones too, because a size's place in the list is its
            // only line number.
            const int count = columns ? ColCount() : RowCount();
            for (int line = 0; line < count; ++line)
                writer->WriteInteger(columns ? ColWidths(line) : RowHeights(line));
            writer->WriteListEnd();
        };
        const TGridAxis &axis = columns ? m_geo.Cols() : m_geo.Rows();
        // The last argument says whether there is anything to write: at least one line with a size
        // stored for itself.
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
        // Qt emits actionTriggered before the bar's value follows its slider position, so
        // barAction runs ahead of the value change. The bar is also the context object, which ends
        // the connection with it.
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
    // The frame and the bars take room from the viewport, so both are set before the client size
    // is measured; the scroll range and the editor then rely on that size.
    scrollArea->setFrameStyle(
        m_borderStyle == bsSingle ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
    applyScrollBarPolicy();
    syncClientSize();
    UpdateScrollRange();
    // Editor mode may be on before there is a widget, or stay on while the widget is made anew;
    // the editor is loaded now that a viewport exists.
    if (m_editorMode)
        loadEditor();
}

void TCustomGrid::DestroyWnd()
{
    // Detached before the base class takes the widget down, so events on the way out do not reach
    // the grid.
    if (GridScrollArea *scrollArea = area())
        scrollArea->detach();
    TCustomControl::DestroyWnd();
    // The editor went with the viewport; a new widget makes a new one when the mode asks.
    m_editor = nullptr;
}

GridScrollArea *TCustomGrid::area() const
{
    // The cast relies on CreateWidget making a GridScrollArea; an override in a descendant must
    // keep to that type. Null while there is no widget.
    return static_cast<GridScrollArea *>(widget());
}

QWidget *TCustomGrid::viewport() const
{
    GridScrollArea *scrollArea = area();
    return scrollArea ? scrollArea->viewport() : nullptr;
}

bool TCustomGrid::focusWithin(const QWidget *candidate) const
{
    const QWidget *self = widget();
    // Also true for child widgets such as the in-place editor, so focus moving between grid and
    // editor stays within; false for null or without a widget.
    return candidate && self && (candidate == self || self->isAncestorOf(candidate));
}

TRect TCustomGrid::ClientRect() const
{
    if (QWidget *view = viewport())
        return TRect::ofBounds(0, 0, view->width(), view->height());
    // Without a widget the size is worked out from the bounds: 320 by 120 with a single border
    // gives 316 by 116. Scroll bars are not taken off here, and a tiny control gives zero, not a
    // negative size.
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
    // The geometry must know the new size first, as the range and the editor's place are worked
    // out from it.
    syncClientSize();
    UpdateScrollRange();
    placeEditor();
}

void TCustomGrid::BoundsChanged()
{
    TCustomControl::BoundsChanged();
    // With a widget, the viewport's own resize event brings the new size through viewportResized.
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
    // Catches up on the layout that afterGeometryChange put off during loading.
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
    // Counts and sizes arrive one by one while a form loads; laying out once in Loaded avoids
    // working on half-read geometry.
    if (isLoading())
        return;
    LayoutChanged();
}

void TCustomGrid::LayoutChanged()
{
    // Done even without a widget, because Selection reads the anchor either way. With one fixed
    // column and the anchor at 4, cutting five columns to three brings it to 2. The clamp needs
    // fewer fixed lines than lines in all, or its bounds would cross.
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
    // The range is tested before the width is looked up; a column outside it goes on to m_geo,
    // which decides what to do with it.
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
    // Setting the column it already has returns before FocusCell, so a selected range is kept.
    if (col == Col())
        return;
    // The geometry refuses a fixed or missing column; the move itself asks SelectCell.
    const int old = Col();
    m_geo.SetCol(col);
    // Restored so that FocusCell still sees a move; otherwise it would skip SelectCell, and
    // CellMoved would not run.
    m_geo.SetCol(old);
    FocusCell(col, Row(), true);
}

void TCustomGrid::SetRow(int row)
{
    if (row == Row())
        return;
    const int old = Row();
    // Tried and taken back as in SetCol, to let the geometry check the row before SelectCell is
    // asked.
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
    // While loading, the options are only stored; no editor is opened or closed on a grid still
    // being read.
    if (isLoading())
        return;
    // Row selection rules out the editor even when goEditing is set, and goAlwaysShowEditor has no
    // effect without goEditing.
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
    // With a widget, a frame of another width resizes the viewport, which reports back through
    // viewportResized; without one, the client size must be worked out again here.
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
    // The anchor and the current cell are opposite corners in any order: anchor (3, 4) and current
    // cell (1, 2) give columns 1 to 3 and rows 2 to 4.
    TGridRect rect {std::min(m_anchor.X, Col()), std::min(m_anchor.Y, Row()),
        std::max(m_anchor.X, Col()), std::max(m_anchor.Y, Row())};
    if (!m_options.contains(goRangeSelect))
        rect = {Col(), Row(), Col(), Row()};
    // Comes after the range test, so with both options whole rows are selected over the anchored
    // range, and with goRowSelect alone just the current row.
    if (m_options.contains(goRowSelect)) {
        rect.Left = FixedCols();
        rect.Right = ColCount() - 1;
    }
    return rect;
}

void TCustomGrid::SetSelection(const TGridRect &rect)
{
    const TGridRect old = Selection();
    // The right bottom corner becomes the current cell and the left top one the anchor. If the
    // cell does not get there, because it is out of range or SelectCell refuses, the anchor is not
    // taken from rect.
    FocusCell(rect.Right, rect.Bottom, true);
    if (Col() != rect.Right || Row() != rect.Bottom)
        return;
    // Must follow FocusCell, which has just set the anchor to the current cell.
    m_anchor = {std::clamp(rect.Left, FixedCols(), ColCount() - 1),
        std::clamp(rect.Top, FixedRows(), RowCount() - 1)};
    invalidateSelection(old);
    invalidateSelection(Selection());
}

// Allows every move; an override returns false to keep the current cell, and FocusCell then leaves
// before changing anything.
bool TCustomGrid::SelectCell(int, int)
{
    return true;
}

void TCustomGrid::FocusCell(int col, int row, bool moveAnchor)
{
    // Fixed and missing cells are passed over without an error, unlike in SetCol and SetRow, which
    // try the geometry first.
    if (col < FixedCols() || col >= ColCount() || row < FixedRows() || row >= RowCount())
        return;
    const bool moves = col != Col() || row != Row();
    // Asked only for a real move; focusing the current cell again skips the question but can still
    // pull the anchor in and so collapse a range.
    if (moves && !SelectCell(col, row))
        return;
    // SelectCell may have changed the grid.
    col = std::clamp(col, FixedCols(), ColCount() - 1);
    row = std::clamp(row, FixedRows(), RowCount() - 1);
    const TGridRect oldSelection = Selection();
    // Runs before m_geo changes, while Col() and Row() still name the cell the editor belongs to.
    if (moves && !m_options.contains(goAlwaysShowEditor))
        HideEditor();
    const TGridCoord old {Col(), Row()};
    m_geo.SetCol(col);
    m_geo.SetRow(row);
    if (moveAnchor)
        m_anchor = {col, row};
    // Both the old and the new selection need repainting, as cells may leave the one and enter the
    // other.
    invalidateSelection(oldSelection);
    invalidateSelection(Selection());
    const int oldLeft = LeftCol();
    const int oldTop = TopRow();
    // With goRowSelect the leftmost column stands in for the target, so that moving between rows
    // does not scroll the grid sideways.
    m_geo.ClampInView(m_options.contains(goRowSelect) ? LeftCol() : col, row);
    if (LeftCol() != oldLeft || TopRow() != oldTop) {
        const int left = LeftCol();
        const int top = TopRow();
        // ClampInView has already moved the view in m_geo. The move is taken back and repeated
        // through MoveTopLeft, which would otherwise see no difference and skip the scroll range,
        // the repaint and the event.
        m_geo.SetLeftCol(oldLeft);
        m_geo.SetTopRow(oldTop);
        MoveTopLeft(left, top);
    }
    if (moves && m_options.contains(goAlwaysShowEditor))
        ShowEditor();
    else
        placeEditor();
    // Compares real positions, since an OnTopLeftChanged handler run above may have moved the cell
    // again. CellMoved comes last, when view and editor are in place.
    if (old.X != Col() || old.Y != Row())
        CellMoved(old.X, old.Y);
}

void TCustomGrid::CellMoved(int, int) { }

void TCustomGrid::MoveTopLeft(int left, int top)
{
    const int oldLeft = LeftCol();
    const int oldTop = TopRow();
    m_geo.SetLeftCol(left);
    m_geo.SetTopRow(top);
    // Reads the position back instead of comparing the arguments, so a request that leaves the
    // view where it was raises no event.
    if (LeftCol() == oldLeft && TopRow() == oldTop)
        return;
    if (HandleAllocated()) {
        UpdateScrollRange();
        placeEditor();
        InvalidateGrid();
    }
    // Raised without a widget too, and after the layout work, so a handler finds the bars and the
    // editor up to date.
    TopLeftChanged();
}

void TCustomGrid::TopLeftChanged()
{
    OnTopLeftChanged(this);
}

void TCustomGrid::MoveColumn(int from, int to)
{
    // The axis moves the line first and ColRowMoved comes last, so an override sees the new order.
    // The hook also runs during loading, when the layout itself waits.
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

// Empty here, as this class moves only the geometry; a descendant that keeps contents by line can
// move them in its override.
void TCustomGrid::ColRowMoved(bool, int, int) { }
void TCustomGrid::HeaderClick(bool, int) { }
void TCustomGrid::ColWidthsChanged() { }
void TCustomGrid::RowHeightsChanged() { }

} // namespace kiv
