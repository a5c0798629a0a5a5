/*
 * Supplies a grid that reports what its base class asks of it, and a fixture that puts such a grid
 * on a shown, active form. The probe overrides the base grid's virtual hooks: most append a line
 * to a shared log, DrawCell fills its own list, and public fields decide the answers. The
 * fixture's helpers send keys to the focused widget, paint the viewport into an image and filter
 * the log. A derived SetUp must call the fixture's first, because the grid pointer is null until
 * then.
 */
#pragma once

#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/grids/tcustomgrid.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace kiv {

// One DrawCell call of a pass.
struct DrawnCell
{
    int col;
    int row;
    TGridDrawState state;
};

// A grid that records its DrawCell calls, hooks and notices, and whose hooks a test can steer.
class TProbeGrid : public TCustomGrid
{
    KIV_CLASS(TProbeGrid, TCustomGrid)

public:
    // Kept in call order and never emptied here, so a test that wants a single pass clears it
    // beforehand.
    std::vector<DrawnCell> drawn;
    // One line per recorded call, starting with a word for the hook, as in "get 1,2". Tests select
    // by that word and clear the list themselves.
    QStringList log;
    // Hooks a test sets: called from DrawCell, SelectCell and the scroll-bar handler.
    std::function<void(TProbeGrid &, int, int, const TRect &)> onDraw;
    // Decides whether a cell may be selected; when unset, every cell may.
    std::function<bool(TProbeGrid &, int, int)> onSelect;
    // Returning true means the action is dealt with, and the base class does not see it.
    std::function<bool(int, int)> onScrollBar;
    // Runs in place of the base handling, not in addition to it.
    std::function<void(TProbeGrid &)> onUpdateScrollRange;
    std::function<void(TProbeGrid &)> onTopLeft;
    // Served for every cell. SetEditText does not store into it, so reopening an editor loads this
    // text again, whatever was typed.
    QString editText = QStringLiteral("текст");
    QString editMask;
    // Zero sets no limit: the five letters of the default text load uncut.
    int editLimit = 0;
    bool readOnly = false;
    // A set of single characters, not a word: any character found in it is turned down. Empty
    // accepts everything.
    QString refused;
    bool dropDown = false;
    // Keys KeyDown swallows before the grid's own handling.
    std::vector<Word> swallow;

    using TCustomGrid::DrawButtonFrame;
    using TCustomGrid::DrawCellBackground;
    using TCustomGrid::DrawComboButton;
    using TCustomGrid::FocusCell;

    // Counts repeats, so a test can tell a cell drawn twice in one pass (2) from one drawn once or
    // not at all (0).
    int countOf(int col, int row) const
    {
        int count = 0;
        for (const DrawnCell &cell : drawn)
            count += cell.col == col && cell.row == row;
        return count;
    }
    // Returns the first record of the cell, or null if it was not drawn. The pointer goes stale
    // when another DrawCell call grows the list.
    const DrawnCell *find(int col, int row) const
    {
        for (const DrawnCell &cell : drawn) {
            if (cell.col == col && cell.row == row)
                return &cell;
        }
        return nullptr;
    }

protected:
    explicit TProbeGrid(TComponent *owner)
        : TCustomGrid(owner)
    { }

    void DrawCell(int col, int row, const TRect &rect, TGridDrawState state) override
    {
        // Recorded before the callback, which therefore already finds its own cell in the list.
        drawn.push_back({col, row, state});
        if (onDraw)
            onDraw(*this, col, row, rect);
    }
    bool SelectCell(int col, int row) override
    {
        // Logged before the decision, so refused selections appear as well.
        log.append(QStringLiteral("select %1,%2").arg(col).arg(row));
        return onSelect ? onSelect(*this, col, row) : true;
    }
    void TopLeftChanged() override
    {
        // The log and the callback come before the base class handles the change.
        log.append(QStringLiteral("topleft %1,%2").arg(LeftCol()).arg(TopRow()));
        if (onTopLeft)
            onTopLeft(*this);
        TCustomGrid::TopLeftChanged();
    }
    void ColRowMoved(bool isColumn, int from, int to) override
    {
        // The base class is not called. Row 3 moved to 5 reads "moved row 3->5".
        log.append(
            QStringLiteral("moved %1 %2->%3").arg(isColumn ? "col" : "row").arg(from).arg(to));
    }
    void HeaderClick(bool isColumn, int index) override
    {
        log.append(QStringLiteral("header %1 %2").arg(isColumn ? "col" : "row").arg(index));
    }
    void ColWidthsChanged() override { log.append(QStringLiteral("widths")); }
    void RowHeightsChanged() override { log.append(QStringLiteral("heights")); }
    QString GetEditMask(int, int) override { return editMask; }
    QString GetEditText(int col, int row) override
    {
        log.append(QStringLiteral("get %1,%2").arg(col).arg(row));
        return editText;
    }
    void SetEditText(int col, int row, const QString &value) override
    {
        // Only records the value, which comes last because it may contain spaces or be empty.
        log.append(QStringLiteral("set %1,%2 %3").arg(col).arg(row).arg(value));
    }
    bool EditorIsReadOnly() override { return readOnly; }
    bool EditorCanAcceptKey(QChar key) override { return !refused.contains(key); }
    int GetEditLimit() override { return editLimit; }
    bool EditorDropDown() override
    {
        log.append(QStringLiteral("dropdown"));
        return dropDown;
    }
    void KeyDown(Word &key, TShiftState shift) override
    {
        log.append(QStringLiteral("keydown %1").arg(key));
        // The key is passed by reference, so zeroing it also tells the caller that it was
        // consumed. The base class still runs, but with key 0.
        if (std::find(swallow.begin(), swallow.end(), key) != swallow.end())
            key = 0;
        TCustomGrid::KeyDown(key, shift);
    }
    void KeyPress(QChar &key) override
    {
        log.append(QStringLiteral("keypress %1").arg(key));
        TCustomGrid::KeyPress(key);
    }
    void ScrollBarAction(TScrollBarKind kind, int code, int position) override
    {
        // The position is left out of the log; a test that needs it takes it from onScrollBar.
        log.append(QStringLiteral("sb %1 %2").arg(kind == sbVertical ? "v" : "h").arg(code));
        if (onScrollBar && onScrollBar(code, position))
            return;
        TCustomGrid::ScrollBarAction(kind, code, position);
    }
    void UpdateScrollRange() override
    {
        if (onUpdateScrollRange)
            onUpdateScrollRange(*this);
        else
            TCustomGrid::UpdateScrollRange();
    }
    QString GetHintAt(int x, int y) override
    {
        const TGridCoord cell = MouseCoord(x, y);
        // A negative column or row means the point is on no cell, which gives an empty hint.
        return cell.X < 0 || cell.Y < 0 ? QString()
                                        : QStringLiteral("ячейка %1,%2").arg(cell.X).arg(cell.Y);
    }
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override
    {
        // The base class goes first here, so the logged line shows what WasSizing() answers after
        // the release has been handled.
        TCustomGrid::MouseUp(button, shift, x, y);
        log.append(QStringLiteral("mouseup sizing=%1").arg(WasSizing() ? "yes" : "no"));
    }
    void Click() override
    {
        log.append(QStringLiteral("click"));
        TCustomGrid::Click();
    }
};

// A shown form holding one grid of the class T, focused; columns 64 and rows 24 pixels wide with
// grid lines of 1 pixel (the defaults), and no frame, so the viewport starts at the grid's corner.
template<class T> class GridFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        m_form->SetName(QStringLiteral("GridForm"));
        m_form->SetBounds(0, 0, 460, 300);
        grid = T::Create(m_form.get());
        grid->SetName(QStringLiteral("Grid"));
        grid->SetBorderStyle(bsNone);
        grid->SetScrollBars(ssNone);
        // Smaller than the form's 460 by 300, which leaves room for a test to add another control
        // below or beside the grid.
        grid->SetBounds(0, 0, 400, 200);
        grid->SetParent(m_form.get());
        m_form->Show();
        // Order matters: the form must be shown and active before the grid can take the keyboard
        // focus that key() and type() rely on.
        QApplication::setActiveWindow(m_form->Handle());
        grid->SetFocus();
        QCoreApplication::processEvents();
    }
    // The grid was created with the form as its owner and goes with it, so the raw pointer must
    // not be used after this.
    void TearDown() override { m_form.reset(); }

    QWidget *viewportOf() const
    {
        // The cast is unchecked and relies on the grid's widget being a scroll area. It also needs
        // an allocated handle.
        return static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    }
    // The viewport painted into an image now, as one pass.
    QImage render() const
    {
        QWidget *viewport = viewportOf();
        QImage image(viewport->size(), QImage::Format_RGB32);
        // Gives the image a defined start; a pixel that the painting does not touch stays magenta.
        image.fill(Qt::magenta);
        viewport->render(&image);
        return image;
    }
    QPoint cellCenter(int col, int row) const
    {
        return grid->CellRect(col, row).toQRect().center();
    }
    // Keys and texts go where the keyboard is: the grid or its editor.
    static QWidget *focused() { return QApplication::focusWidget(); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on after the failure is recorded.
        ASSERT_NE(focused(), nullptr);
        QTest::keyClick(focused(), k, modifiers);
    }
    void type(const QString &text)
    {
        for (const QChar c : text) {
            // Focus is looked up again for every character, because the first one may open the
            // editor and the rest must then go there.
            ASSERT_NE(focused(), nullptr);
            // The event carries the character as text with key code 0, so letters that have no Qt
            // key constant can be typed too.
            QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key(0), QString(c), Qt::NoModifier);
        }
    }
    QStringList logged(const QString &prefix) const
    {
        // The prefix becomes part of a regular expression anchored at the start of the line: "key"
        // would match both "keydown" and "keypress", and special characters keep their pattern
        // meaning.
        return grid->log.filter(QRegularExpression(QStringLiteral("^") + prefix));
    }

    OwnedPtr<TForm> m_form;
    T *grid = nullptr;
};

} // namespace kiv
