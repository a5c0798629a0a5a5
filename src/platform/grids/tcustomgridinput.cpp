// TCustomGrid: keys, mouse and wheel, routed from the widgets the grid watches.
#include "platform/grids/tcustomgrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace kiv {

namespace {

// How far the pointer must go to move a line; the wheel's delta for one notch.
constexpr int kMoveThreshold = 4;
constexpr int kWheelNotch = 120;
// The key codes name no F2 of their own.

} // namespace

// Three widgets report here, each to a router of its own: the editor, the viewport that shows
// the cells, and the scroll area around it (frame, bars and the keyboard focus).
bool TCustomGrid::widgetEvent(QObject *watched, QEvent *event)
{
    if (m_editor && watched == m_editor)
        return editorWidgetEvent(event);
    if (QWidget *view = viewport(); view && watched == view)
        return viewportWidgetEvent(event);
    if (watched == widget())
        return areaWidgetEvent(event);
    return TCustomControl::widgetEvent(watched, event);
}

bool TCustomGrid::viewportWidgetEvent(QEvent *event)
{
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

bool TCustomGrid::areaWidgetEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusOut:
        // Into the editor: the focus stays within the grid.
        if (focusWithin(QApplication::focusWidget()))
            return false;
        // The focus rectangle goes with the focus.
        InvalidateCell(Col(), Row());
        break;
    case QEvent::FocusIn: {
        InvalidateCell(Col(), Row());
        const bool taken = TCustomControl::widgetEvent(widget(), event);
        // An editor shown while the window was inactive (a message box over it) got no focus;
        // typed on the grid in editor mode, the keys went nowhere.
        if (m_editorMode && InplaceEditorVisible() && !m_editor->hasFocus())
            m_editor->setFocus(static_cast<QFocusEvent *>(event)->reason());
        return taken;
    }
    case QEvent::KeyRelease:
        // A key the editor left unused comes up to its parents: it was the editor's.
        if (m_editor && m_editor->hasFocus())
            return true;
        break;
    case QEvent::KeyPress:
        return areaKeyPress(static_cast<QKeyEvent *>(event));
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
    return TCustomControl::widgetEvent(widget(), event);
}

bool TCustomGrid::areaKeyPress(QKeyEvent *event)
{
    // Come up from the editor, unused there: it was the editor's.
    if (m_editor && m_editor->hasFocus())
        return true;
    // Tab moves between cells with goTabs: Qt's focus chain must not see it afterwards.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    const bool taken = TCustomControl::widgetEvent(widget(), event);
    return taken || (tab && m_options.contains(goTabs));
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
        tabToCell(shift.contains(ssShift));
        break;
    case VK_F2:
        // Opens only: descendants run their own F2 first and count on an open editor after it.
        if (m_options.contains(goEditing) && !m_editorMode)
            SetEditorMode(true);
        break;
    case VK_ESCAPE:
        if (m_editorMode && !m_options.contains(goAlwaysShowEditor))
            HideEditor();
        break;
    default:
        return;
    }
}

// Tab runs along the row and on to the next (Shift+Tab back), staying at the grid's ends.
void TCustomGrid::tabToCell(bool back)
{
    if (back) {
        if (Col() > FixedCols())
            FocusCell(Col() - 1, Row(), true);
        else if (Row() > FixedRows())
            FocusCell(ColCount() - 1, Row() - 1, true);
    } else if (Col() < ColCount() - 1) {
        FocusCell(Col() + 1, Row(), true);
    } else if (Row() < RowCount() - 1) {
        FocusCell(FixedCols(), Row() + 1, true);
    }
}

void TCustomGrid::moveCurrentBy(int dCol, int dRow, bool moveAnchor)
{
    FocusCell(std::clamp(Col() + dCol, FixedCols(), ColCount() - 1),
        std::clamp(Row() + dRow, FixedRows(), RowCount() - 1), moveAnchor);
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

// Mouse and wheel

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

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    m_wasSizing = false;
    const bool movedBefore = std::exchange(m_pressMovedCell, false);
    m_pressPoint = QPoint(x, y);
    m_pressCell = MouseCoord(x, y);
    if (CanFocus() && !GridFocused() && widget())
        widget()->setFocus(Qt::MouseFocusReason);
    // The second press of a double click came first and found its cell current: the editor it
    // opened goes, the double click is the grid's.
    if (button == mbLeft && shift.contains(ssDouble) && std::exchange(m_editorByPress, false))
        HideEditor();
    if (button == mbLeft && !shift.contains(ssDouble)) {
        m_editorByPress = false;
        m_editorPresses = 0;
        const bool inTitles = y < m_geo.Rows().FixedExtent();
        const bool inFixedCols = x < m_geo.Cols().FixedExtent();
        const auto [sizing, line] = sizingAt(x, y);
        if (sizing != gsNormal) {
            const bool columns = sizing == gsColSizing;
            m_gridState = sizing;
            m_sizingIndex = line;
            m_sizingStart = columns ? x : y;
            m_sizingOrigin = std::max(0, (columns ? m_geo.Cols() : m_geo.Rows()).CellSize(line));
        } else if (inTitles && m_pressCell.X >= FixedCols()) {
            m_gridState = gsColMoving;
            m_moveFrom = m_pressCell.X;
            m_moveStarted = false;
        } else if (inFixedCols && m_pressCell.Y >= FixedRows()) {
            m_gridState = gsRowMoving;
            m_moveFrom = m_pressCell.Y;
            m_moveStarted = false;
        } else if (m_pressCell.X >= FixedCols() && m_pressCell.Y >= FixedRows()) {
            const bool wasCurrent
                = !movedBefore && m_pressCell.X == Col() && m_pressCell.Y == Row();
            const bool extend = shift.contains(ssShift) && m_options.contains(goRangeSelect);
            FocusCell(m_pressCell.X, m_pressCell.Y, !extend);
            if (m_options.contains(goRangeSelect))
                m_gridState = gsSelecting;
            if (wasCurrent && m_options.contains(goEditing) && !m_editorMode) {
                ShowEditor();
                m_editorByPress = m_editorMode;
            }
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
            // The cursor tells what a press here would size.
            const TGridState sizing = sizingAt(x, y).first;
            if (sizing == gsNormal)
                view->unsetCursor();
            else
                view->setCursor(sizing == gsColSizing ? Qt::SplitHCursor : Qt::SplitVCursor);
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
    case gsRowMoving:
        if (endLineMove(state == gsColMoving, button, MouseCoord(x, y)))
            plainClick = false;
        break;
    default:
        break;
    }
    m_moveFrom = -1;
    m_moveStarted = false;
    TCustomControl::MouseUp(button, shift, x, y);
    if (plainClick && widget() && ClientRect().Contains({x, y}))
        Click();
}

// A column by its end in the title rows, else a row by its end in the fixed columns, each with
// its option; gsNormal and -1 for neither.
std::pair<TGridState, int> TCustomGrid::sizingAt(int x, int y) const
{
    if (y < m_geo.Rows().FixedExtent() && m_options.contains(goColSizing)) {
        if (const int line = m_geo.Cols().sizingLineAt(x); line >= 0)
            return {gsColSizing, line};
    }
    if (x < m_geo.Cols().FixedExtent() && m_options.contains(goRowSizing)) {
        if (const int line = m_geo.Rows().sizingLineAt(y); line >= 0)
            return {gsRowSizing, line};
    }
    return {gsNormal, -1};
}

// A press on a title or a fixed cell ends as a move of its line when dragged far enough (with
// the option), else as a header click when released over the same line. True for a move.
bool TCustomGrid::endLineMove(bool columns, TMouseButton button, TGridCoord cell)
{
    const int target = columns ? cell.X : cell.Y;
    const int fixed = columns ? FixedCols() : FixedRows();
    if (m_moveStarted && m_options.contains(columns ? goColMoving : goRowMoving)) {
        if (target >= fixed && target != m_moveFrom) {
            if (columns)
                MoveColumn(m_moveFrom, target);
            else
                MoveRow(m_moveFrom, target);
        }
        return true;
    }
    if (button == mbLeft && target == (columns ? m_pressCell.X : m_pressCell.Y))
        HeaderClick(columns, m_moveFrom);
    return false;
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

} // namespace kiv
