// What a user changes in the demo's list columns to keep for the next start: columns sized by the
// mouse, then hidden and shown again.
#include "demologinrun.h"
#include "gridframetesting.h"
#include "support/userregistry.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

namespace kiv::keptstate_db_test {
using namespace Qt::StringLiterals;

class KeptState : public shelltest::DemoLoginRun
{
protected:
    static QString shownOf(TGridFrame *frame)
    {
        return shelltest::GridFrameShownOf(frame).toUpper();
    }
    static TKIVDBVector *vectorOf(TGridFrame *frame, const QString &field)
    {
        return shelltest::GridFrameVectorOf(frame, field);
    }
    // The user drags the right edge of the field's title by `by` pixels.
    static void dragTitleEdge(TGridFrame *frame, const QString &field, int by)
    {
        TKIVDBGrid *grid = frame->DBGrid;
        const TPoint cell = shelltest::GridFrameCellOf(frame, field);
        const QRect title = grid->CellRect(grid->MouseCoord(cell.X, cell.Y).X, 0).toQRect();
        QWidget *area = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
        const QPoint from(title.right(), title.center().y());
        QTest::mousePress(area, Qt::LeftButton, {}, from);
        QTest::mouseMove(area, from + QPoint(by / 2, 0));
        QTest::mouseMove(area, from + QPoint(by, 0));
        QTest::mouseRelease(area, Qt::LeftButton, {}, from + QPoint(by, 0));
    }

    QTemporaryDir storeDir;
    kivtest::ScopedUserRegistry ownSetups {storeDir.filePath(u"registry.xml"_s)};
};

// A column the user widens and then one hidden: the others stay, as does the width.
TEST_F(KeptState, aWidenedColumnStaysWithTheOthersWhenOneIsHidden)
{
    runLoggedIn([](TBrowForm *) {
        TGridFrame *frame = listFrameFor(2);
        ASSERT_NE(frame, nullptr);
        const QString before = shownOf(frame);
        ASSERT_TRUE(before.startsWith(u"ID;NAME;TOWN;INN;"_s)) << before.toStdString();
        const int width = vectorOf(frame, u"TOWN"_s)->Width();
        dragTitleEdge(frame, u"TOWN"_s, 60);
        ASSERT_EQ(vectorOf(frame, u"TOWN"_s)->Width(), width + 60);
        ASSERT_EQ(shownOf(frame), before);

        frame->HideFields({u"INN"_s});
        EXPECT_EQ(shownOf(frame), QString(before).remove(u"INN;"_s));
        ASSERT_NE(vectorOf(frame, u"TOWN"_s), nullptr);
        EXPECT_EQ(vectorOf(frame, u"TOWN"_s)->Width(), width + 60);
        frame->ShowFields({u"INN"_s});
        EXPECT_EQ(shownOf(frame), before);
    });
}

} // namespace kiv::keptstate_db_test
