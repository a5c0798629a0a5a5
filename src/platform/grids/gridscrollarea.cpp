/*
 * Joins a Qt scroll area to its grid: painting, resizing and mouse releases on the bars go to
 * m_grid through guardEntryPoint, while keys and the wheel are kept from the scroll area's own
 * handling. After detach() m_grid is null, so the handlers test it before forwarding.
 */
#include "platform/grids/gridscrollarea.h"

#include "platform/grids/tcustomgrid.h"
#include "platform/ui/exceptionboundary.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace kiv {

GridScrollArea::GridScrollArea(TCustomGrid *grid, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_grid(grid)
{
    // Every pixel is the grid's: no background fill before painting.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Mouse releases on the bars reach eventFilter only through these two registrations.
    horizontalScrollBar()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
}

QVariant GridScrollArea::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle && m_grid) {
        const QRect cell = m_grid->CellRect(m_grid->Col(), m_grid->Row())
                               .toQRect()
                               .intersected(viewport()->rect());
        // CellRect is in viewport coordinates, but the query is answered in those of the whole
        // widget, hence the shift. A cell scrolled out of sight leaves an empty rectangle and
        // falls through to the base answer.
        if (!cell.isEmpty())
            return cell.translated(viewport()->pos());
    }
    return QAbstractScrollArea::inputMethodQuery(query);
}

void GridScrollArea::paintEvent(QPaintEvent *event)
{
    if (!m_grid)
        return;
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    guardEntryPoint([&] { m_grid->paintViewport(painter, dirty); });
}

void GridScrollArea::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_grid)
        guardEntryPoint([this] { m_grid->viewportResized(); });
}

void GridScrollArea::scrollContentsBy(int, int) { }

void GridScrollArea::keyPressEvent(QKeyEvent *event)
{
    // An ignored key event goes on to the parent widget.
    event->ignore();
}

bool GridScrollArea::viewportEvent(QEvent *event)
{
    // The wheel is the grid's (through the control's event filter); the scroll area's own
    // handling would move the bars.
    if (event->type() == QEvent::Wheel)
        return true;
    if (event->type() == QEvent::Resize && m_grid) {
        const bool result = QAbstractScrollArea::viewportEvent(event);
        guardEntryPoint([this] { m_grid->viewportResized(); });
        return result;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool GridScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    if (m_grid && event->type() == QEvent::MouseButtonRelease) {
        const TScrollBarKind kind = watched == verticalScrollBar() ? sbVertical : sbHorizontal;
        auto *bar = static_cast<QScrollBar *>(watched);
        // The filter sees the release before the bar does. While the slider is held, the bar will
        // emit sliderReleased itself, so only releases elsewhere on the bar, such as on an arrow,
        // are reported here.
        if (!bar->isSliderDown())
            guardEntryPoint([this, kind] { m_grid->barMouseReleased(kind); });
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace kiv
