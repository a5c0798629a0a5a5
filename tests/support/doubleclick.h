#pragma once

#include <QPoint>
#include <QTest>
#include <QWidget>

namespace kivtest {

// A double click at a point of `area` as the window system delivers it: a click, then the second
// press, the double click and the release, all three to the widget under the point once the
// first click is handled (an editor the click opened there takes them).
inline void doubleClickAsDelivered(QWidget *area, QPoint point)
{
    QTest::mouseClick(area, Qt::LeftButton, {}, point);
    QWidget *under = area->childAt(point);
    QWidget *target = under ? under : area;
    const QPoint local = target->mapFrom(area, point);
    QTest::mousePress(target, Qt::LeftButton, {}, local);
    QTest::mouseDClick(target, Qt::LeftButton, {}, local);
    QTest::mouseRelease(target, Qt::LeftButton, {}, local);
}

} // namespace kivtest
