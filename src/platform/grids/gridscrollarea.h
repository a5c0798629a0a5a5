#pragma once

#include <QAbstractScrollArea>
#include <QPointer>

namespace kiv {

class TCustomGrid;

// The widget of a grid: a scroll area whose viewport the grid paints. The grid keeps the view's
// position itself (whole lines), so moving a bar changes nothing here; the bars' actions go to the
// grid, which decides.
class GridScrollArea : public QAbstractScrollArea
{
public:
    GridScrollArea(TCustomGrid *grid, QWidget *parent);
    // The grid is gone (the widget waits for its deletion).
    void detach() { m_grid = nullptr; }
    TCustomGrid *grid() const { return m_grid; }
    // The cursor rectangle is the current cell while it shows: the keyboard's pop-up menu (the
    // Menu key, Shift+F10) opens there.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    // Keys are the grid's (through the control's event filter); the scroll area's own handling
    // would move the bars.
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TCustomGrid *m_grid;
};

} // namespace kiv
