/*
 * Drives a drag from one panel to others with synthetic mouse events and compares the order of
 * handler calls with an expected text log. The fixture builds a form with a source and two
 * targets, and their events all lead to handlers on the form, which append one line per call. Each
 * test sends a press, moves and usually a release through `mouse()`, then checks the log,
 * `Dragging()` and Qt's mouse grabber. Whether a target takes the drop depends on `accepting`,
 * which a test must set before it moves the pointer.
 */
#include "platform/classes/classbuilder.h"
#include "platform/classes/event.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace kiv::dragdrop_test {
using namespace Qt::StringLiterals;

// A drag that ends without a target reports null, which is logged as "nil". The class check has to
// come before the cast, because only a `TComponent` has a `Name()`.
QString nameOf(TObject *object)
{
    if (!object || !object->InheritsFrom(TComponent::classInfo()))
        return u"nil"_s;
    return static_cast<TComponent *>(object)->Name();
}

// A form whose handlers log every step of a drag; the targets named in `accepting` take it.
class TDragForm : public TForm
{
    KIV_CLASS(TDragForm, TForm)

public:
    void PanelDragOver(
        TObject *sender, TObject *source, int x, int y, TDragState state, bool &accept)
    {
        // Indexed by the numeric value of `state`, so the order of the words must follow the order
        // of the enumerators.
        static const char *const states[] = {"enter", "leave", "move"};
        // Overwrites whatever the caller passed in, on a leave as well as on an enter or move.
        accept = accepting.contains(nameOf(sender));
        log.append(u"over %1 %2 %3,%4 from %5"_s.arg(nameOf(sender), QLatin1String(states[state]))
                       .arg(x)
                       .arg(y)
                       .arg(nameOf(source)));
    }
    void PanelDragDrop(TObject *sender, TObject *source, int x, int y)
    {
        log.append(
            u"drop %1 %2,%3 from %4"_s.arg(nameOf(sender)).arg(x).arg(y).arg(nameOf(source)));
    }
    void SourceStartDrag(TObject *sender, TDragObject *&)
    {
        log.append(u"start "_s + nameOf(sender));
    }
    void SourceEndDrag(TObject *sender, TObject *target, int x, int y)
    {
        log.append(u"end %1 on %2 %3,%4"_s.arg(nameOf(sender), nameOf(target)).arg(x).arg(y));
    }

    QStringList log;
    QStringList accepting;

protected:
    using TForm::TForm;
};

// Source at (10, 10), targets First at (200, 10) and Second at (200, 150), all 100 × 100.
class DragDrop : public testing::Test
{
protected:
    void SetUp() override
    {
        form->SetBounds(50, 50, 400, 300);
        source = panel(u"Source"_s, 10, 10);
        // With the automatic mode the press and the moves alone start the drag; no test calls a
        // method to begin one.
        source->SetDragMode(dmAutomatic);
        source->OnStartDrag = MakeMethod<&TDragForm::SourceStartDrag>(form.get());
        source->OnEndDrag = MakeMethod<&TDragForm::SourceEndDrag>(form.get());
        first = panel(u"First"_s, 200, 10);
        second = panel(u"Second"_s, 200, 150);
        // Qt lets only visible widgets grab the mouse, so the form must be on screen before a test
        // starts dragging.
        form->Show();
        QCoreApplication::processEvents();
    }

    TPanel *panel(const QString &name, int left, int top)
    {
        TPanel *made = TPanel::Create(form.get());
        made->SetName(name);
        made->SetBounds(left, top, 100, 100);
        made->SetParent(form.get());
        // The source gets these handlers too, so a drag passing over the source itself would also
        // show up in the log.
        made->OnDragOver = MakeMethod<&TDragForm::PanelDragOver>(form.get());
        made->OnDragDrop = MakeMethod<&TDragForm::PanelDragDrop>(form.get());
        return made;
    }

    // A mouse event at a point of `over`, delivered where Qt delivers it: to the source's widget
    // (the one pressed, then holding the grab).
    void mouse(QEvent::Type type, TControl *over, QPoint at)
    {
        // The point goes through global coordinates into those of the source. For example, (50,
        // 50) of First is (250, 60) on the form, and (240, 50) as the source's widget sees it.
        const QPoint global = over->Handle()->mapToGlobal(at);
        QWidget *receiver = source->Handle();
        // Follows Qt's convention: a release no longer counts its own button among those held, and
        // a move names no button as its cause while the left one stays held.
        const Qt::MouseButtons held
            = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, receiver->mapFromGlobal(QPointF(global)), QPointF(global),
            QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(receiver, &event);
    }

    // Owns the form. The panels below are created with the form as owner and parent, so the
    // fixture deletes none of them itself.
    OwnedPtr<TDragForm> form {TForm::CreateNew<TDragForm>(nullptr)};
    TPanel *source = nullptr;
    TPanel *first = nullptr;
    TPanel *second = nullptr;
};

struct DragCase
{
    const char *name;
    QStringList accepting;
    // Moves after pressing the source at (20, 20): over First at (50, 50), then Second at
    // (30, 40) when `toSecond`; the release is where the last move went. A target being left
    // hears the pointer's new place in its own coordinates.
    bool toSecond;
    // The whole log in order, so an extra, missing or swapped call fails the case.
    QStringList expected;
};

// In the third case First is entered but gets no "move", so the "move" lines come with the
// release, which asks the target once more before the drop or the leave. The leave at 30,180 is
// Second's (30, 40) seen from First: 200 + 30 - 200 across and 150 + 40 - 10 down.
const DragCase kDragCases[] = {
    {"an accepting target takes the drop", {u"First"_s}, false,
        {u"start Source"_s, u"over First enter 50,50 from Source"_s,
            u"over First move 50,50 from Source"_s, u"drop First 50,50 from Source"_s,
            u"end Source on First 50,50"_s}},
    {"a refusing target is left and gets nothing", {}, false,
        {u"start Source"_s, u"over First enter 50,50 from Source"_s,
            u"over First move 50,50 from Source"_s, u"over First leave 50,50 from Source"_s,
            u"end Source on nil 50,50"_s}},
    {"moving on leaves the first target before entering the next", {u"First"_s, u"Second"_s}, true,
        {u"start Source"_s, u"over First enter 50,50 from Source"_s,
            u"over First leave 30,180 from Source"_s, u"over Second enter 30,40 from Source"_s,
            u"over Second move 30,40 from Source"_s, u"drop Second 30,40 from Source"_s,
            u"end Source on Second 30,40"_s}},
};

TEST_F(DragDrop, theSourceGrabsTheMouseAndTheControlUnderThePointerDecides)
{
    for (const DragCase &c : kDragCases) {
        SCOPED_TRACE(c.name);
        // All cases share one form, so the log and the accepted names are set anew each round.
        form->log.clear();
        form->accepting = c.accepting;
        mouse(QEvent::MouseButtonPress, source, {20, 20});
        mouse(QEvent::MouseMove, first, {50, 50});
        EXPECT_TRUE(source->Dragging());
        EXPECT_EQ(QWidget::mouseGrabber(), source->widget());
        TControl *last = first;
        QPoint at {50, 50};
        if (c.toSecond) {
            last = second;
            at = {30, 40};
            mouse(QEvent::MouseMove, second, at);
        }
        mouse(QEvent::MouseButtonRelease, last, at);
        EXPECT_FALSE(source->Dragging());
        // A grab left behind would keep sending the mouse to the source after the drag is over.
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        EXPECT_EQ(form->log, c.expected);
    }
}

TEST_F(DragDrop, aMoveBelowTheThresholdStartsNoDrag)
{
    form->accepting = QStringList {u"First"_s};
    mouse(QEvent::MouseButtonPress, source, {20, 20});
    // Only two pixels each way from the press, too little to count as a drag. The empty log below
    // shows that not even the start handler ran.
    mouse(QEvent::MouseMove, source, {22, 22});
    EXPECT_FALSE(source->Dragging());
    mouse(QEvent::MouseButtonRelease, source, {22, 22});
    EXPECT_TRUE(form->log.isEmpty()) << form->log.join(u"; ").toStdString();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(DragDrop, aTargetFreedDuringTheDragIsNeverCalledAgain)
{
    form->accepting = QStringList {u"First"_s};
    mouse(QEvent::MouseButtonPress, source, {20, 20});
    mouse(QEvent::MouseMove, first, {50, 50});
    // Taken while First still exists, since its widget is needed to map the point.
    const QPoint global = first->Handle()->mapToGlobal(QPoint(50, 50));
    first->Free();
    // Drops the start and enter lines, so what remains was logged after First was freed.
    form->log.clear();
    // The release lands on the form where First was; the form does not take the source.
    QWidget *receiver = source->Handle();
    QMouseEvent release(QEvent::MouseButtonRelease, receiver->mapFromGlobal(QPointF(global)),
        QPointF(global), QPointF(global), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &release);
    // With no target the point is given in the form's coordinates: 200 + 50 and 10 + 50.
    EXPECT_EQ(form->log, QStringList {u"end Source on nil 250,60"_s});
    EXPECT_FALSE(source->Dragging());
}

TEST_F(DragDrop, anEndDragByCodeDropsOnlyWhenAskedAndAccepted)
{
    form->accepting = QStringList {u"First"_s};
    // First accepts in both rounds, so the argument of `EndDrag` alone decides whether the drop
    // happens.
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop);
        form->log.clear();
        mouse(QEvent::MouseButtonPress, source, {20, 20});
        mouse(QEvent::MouseMove, first, {50, 50});
        source->EndDrag(drop);
        EXPECT_EQ(
            form->log.last(), drop ? u"end Source on First 50,50"_s : u"end Source on nil 50,50"_s);
        EXPECT_EQ(form->log.contains(u"drop First 50,50 from Source"_s), drop);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        // Completes the press that `EndDrag` cut short, so the next round starts with the button
        // up.
        mouse(QEvent::MouseButtonRelease, first, {50, 50});
    }
}

} // namespace kiv::dragdrop_test
