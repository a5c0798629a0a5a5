/*
 * Drives the simple grid on a shown form with key and mouse events, and judges its drawing by
 * rendering the viewport into an image and reading pixels. The tests share a fixture that builds
 * the form, the probe grid and a handler object: the probe's fields play the data side (current
 * record, selection, buttons, texts), and the handlers log the events that fire. Cells are
 * compared with each other, with style colours or by their amount of dark pixels, so no stored
 * reference pictures are needed. In the fixture's layout vector 0 is column 1 and record 0 is row
 * 3; tests that flip the grid or change its fixed counts shift this.
 */
#include "platform/forms/controls/tcustomedit.h"
#include "platform/ui/exceptionboundary.h"
#include "simplegrid_probe.h"
#include "support/testenv.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace kiv::simplegrid_paint_test {
using namespace Qt::StringLiterals;

// Symbolic system colours are turned into plain RGB first, so that the result can be compared with
// a pixel.
QColor qcolor(TColor color)
{
    return ColorToQColor(ColorToRGB(color));
}

// A shown, focused probe grid: an indicator column, three fixed rows (two title levels over the
// title row), `vectorCount` vectors of 64 pixels and five records in rows of 20 pixels.
class SimpleGridGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The classes are registered before the form and the grid are made, and TearDown takes
        // them back only after both are gone.
        RegisterControlsClasses();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetName(u"SimpleForm"_s);
        form->SetBounds(0, 0, 460, 300);
        grid = TProbeSimpleGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetName(u"Grid"_s);
        // With no border and no scroll bars the viewport keeps the full 400 x 200 pixels. Five
        // columns of 64 and eight rows of 20 fit in it with their lines, so the cells the tests
        // read are in view without scrolling.
        grid->SetBorderStyle(bsNone);
        grid->SetScrollBars(ssNone);
        grid->SetBounds(0, 0, 400, 200);
        grid->SetParent(form.get());
        handlers.reset(TSimpleGridHandlers::Create(nullptr));
        handlers->connect(grid);
        build(4);
        form->Show();
        // The key helpers send to the widget that has the focus, so the window is made active, the
        // grid focused and the pending events handled before a test begins.
        QApplication::setActiveWindow(form->Handle());
        grid->SetFocus();
        form->SetActiveControl(grid);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The form goes first because it owns the grid, whose events are bound to the handlers.
        // Left to the members' own destruction, the handlers, declared last, would go before the
        // grid.
        form.reset();
        handlers.reset();
        UnregisterControlsClasses();
    }
    // Can be called again by a test that needs another number of vectors, since it clears the old
    // ones and sets the counts anew. The text of a cell is the vector's letter and the record's
    // number: "a0" is vector 0, record 0, and "c3" is vector 2, record 3.
    void build(int vectorCount)
    {
        grid->Vectors()->Clear();
        for (int v = 0; v < vectorCount; ++v) {
            auto *vector = static_cast<TProbeVector *>(grid->Vectors()->Add());
            vector->Title()->SetCaption(u"c%1"_s.arg(v));
            for (int r = 0; r < 5; ++r)
                vector->cells.append(u"%1%2"_s.arg(QChar(u'a' + v)).arg(r));
        }
        grid->SetDefaultColWidth(64);
        grid->SetDefaultRowHeight(20);
        // One column more than there are vectors, for the indicator. The eight rows are three
        // fixed ones and five records.
        grid->SetColCount(vectorCount + 1);
        grid->SetRowCount(8);
        grid->SetFixedCols(1);
        grid->SetFixedRows(3);
        // Editing has to be switched on, as the key tests open the editor in the current cell.
        grid->SetOptions(grid->Options() + TGridOptions {goEditing});
        grid->SetCurrentRecIndex(0);
        grid->SetCurrentVecPos(0);
    }
    // Level 0 with one title per vector, "t0" …; level 1 "Верх" over all.
    void addTitles()
    {
        TExtendedTitles *titles = grid->ExtendedTitles();
        for (int v = 0; v < grid->Vectors()->Count(); ++v) {
            TExtendedTitle *title = TExtendedTitle::Create(u"t%1"_s.arg(v), taCenter, -1);
            title->Span = 1;
            titles->AddTitle(0, v, title);
        }
        titles->AddTitle(1, 0, TExtendedTitle::Create(u"Верх"_s, taCenter, -1));
    }
    QWidget *viewport() const
    {
        return static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    }
    QImage render() const
    {
        // The image has the viewport's own size, so the coordinates that CellRect gives can be
        // used as pixel positions.
        QImage image(viewport()->size(), QImage::Format_RGB32);
        // What the grid does not paint stays magenta, and some tests look for just that.
        image.fill(Qt::magenta);
        viewport()->render(&image);
        return image;
    }
    // Images are equal only if their sizes match too, so two cells can be compared only while
    // their columns and rows are equally large.
    QImage crop(const QImage &image, int col, int row) const
    {
        return image.copy(grid->CellRect(col, row).toQRect());
    }
    QPoint center(int col, int row) const { return grid->CellRect(col, row).toQRect().center(); }
    // A pixel near the cell's left edge, away from its text.
    QColor fillOf(const QImage &image, int col, int row) const
    {
        const TRect rect = grid->CellRect(col, row);
        return image.pixelColor(rect.Left + 3, rect.Top + 3);
    }
    // Counts pixels with a lightness below 100 out of 255. A dark fill counts just like text, so
    // the result speaks of text only where the ground is light.
    static int inkCount(const QImage &image, const QRect &rect)
    {
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += image.pixelColor(x, y).lightness() < 100;
        return count;
    }
    QLineEdit *editor() const { return grid->InplaceEditor(); }
    bool editorShown() const { return grid->InplaceEditorVisible(); }
    static QWidget *focused() { return QApplication::focusWidget(); }
    // The key goes to whichever widget has the focus: the grid, or the editor once it is open.
    // Without a focus the assertion leaves only this helper, and the calling test goes on.
    void key(Qt::Key k)
    {
        ASSERT_NE(focused(), nullptr);
        QTest::keyClick(focused(), k);
    }
    void type(const QString &text)
    {
        // The focus is asked for again at each character, because one of them may open or close
        // the editor and so change the receiver of the next.
        for (const QChar c : text) {
            ASSERT_NE(focused(), nullptr);
            QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key(0), QString(c), Qt::NoModifier);
        }
    }
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // A stop halfway gives the grid a move with the button down before the pointer reaches its
        // target.
        QTest::mouseMove(viewport(), (from + to) / 2);
        QTest::mouseMove(viewport(), to);
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, to);
    }
    // The prefix becomes part of a regular expression, so characters with a special meaning there
    // would need escaping.
    QStringList logged(const QString &prefix) const
    {
        return handlers->log.filter(QRegularExpression(u"^"_s + prefix));
    }
    // The style must exist, since the result of the search is used at once.
    static TTextFormat *style(const char *name)
    {
        return TextStyles()->FindStyle(QString::fromLatin1(name))->Format();
    }

    OwnedPtr<TForm> form;
    TProbeSimpleGrid *grid = nullptr;
    OwnedPtr<TSimpleGridHandlers> handlers;
};

// Drawing

TEST_F(SimpleGridGui, indicatorGlyphsFollowCurrentSelectedAndState)
{
    // The indicator cell of record 1 under each configuration.
    auto indicator = [&](bool current, bool selected, int kind) {
        // With `current` false record 0 becomes the current one, so record 1 is then drawn as an
        // ordinary row.
        grid->currentRecord = current ? 1 : 0;
        grid->selected = selected ? QSet<int> {1} : QSet<int> {};
        grid->indicatorKind = kind;
        return crop(render(), 0, grid->RecToLine(1));
    };
    struct Case
    {
        const char *name;
        bool current;
        bool selected;
        int state;
        int glyph;
    };
    // The last two numbers are the state the grid reports and the glyph it must draw. In state 2
    // the selection changes the glyph: 6 for the current record when selected, 5 for another
    // selected one. State 4 keeps its own glyph even when selected, and -1 stands for no glyph.
    const Case cases[] {{"browsing", true, false, 2, 2}, {"selected current", true, true, 2, 6},
        {"selected other", false, true, 2, 5}, {"editing", true, false, 3, 3},
        {"inserting, selected", true, true, 4, 4}, {"other, not selected", false, false, 2, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage drawn = indicator(c.current, c.selected, c.state);
        // The same glyph asked for directly (a kind other than 2 is never changed).
        const QImage expected
            = c.glyph < 0 ? indicator(false, false, 2) : indicator(c.current, !c.current, c.glyph);
        // The expected picture keeps the case's `current`, because the current record's cell is
        // drawn sunken. It selects the record only when that is not current, as such a record
        // shows no glyph unless selected.
        EXPECT_EQ(drawn, expected);
    }
    EXPECT_NE(indicator(true, false, 2), indicator(true, false, 6)) << "the glyphs differ";
    EXPECT_NE(indicator(true, false, 2), indicator(false, false, 2)) << "the current one sinks";
    // The returned pictures are not used here; the calls are made for the drawing pass, after
    // which IndicatorRow gives the line of the record drawn as current.
    indicator(false, false, 2);
    EXPECT_EQ(grid->IndicatorRow(), grid->RecToLine(0));
    indicator(true, false, 2);
    EXPECT_EQ(grid->IndicatorRow(), grid->RecToLine(1));
}

TEST_F(SimpleGridGui, theIndicatorTitleCellSpansTheFixedRows)
{
    grid->OnDrawIndicatorColumn = MakeMethod<&TSimpleGridHandlers::DrawIndicator>(handlers.get());
    // A reference, so it shows the cells that the rendering below adds.
    const auto &drawn = handlers->indicators;
    const QImage image = render();
    const int span = grid->RowsHeight(0, 2, true);
    // Three rows of 20 pixels and the two lines between them make 62.
    EXPECT_EQ(span, 3 * 20 + 2);
    int titleCells = 0;
    for (const auto &cell : drawn) {
        // Cells that begin below the fixed rows belong to records and are not title cells.
        if (cell.rect.Top >= span)
            continue;
        ++titleCells;
        EXPECT_EQ(cell.rect.Top, 0);
        EXPECT_EQ(cell.rect.Bottom, span);
        EXPECT_FALSE(cell.current);
    }
    // The title cell is drawn once for each of the three fixed rows, each time with the whole
    // rectangle from 0 to 62.
    EXPECT_EQ(titleCells, 3);
    EXPECT_EQ(
        std::count_if(drawn.begin(), drawn.end(), [](const auto &d) { return d.current; }), 1);
    // The handler replaced the drawing: the indicator column shows no glyph ink.
    EXPECT_EQ(inkCount(image, grid->CellRect(0, 3).toQRect().adjusted(2, 2, -2, -2)), 0);
}

TEST_F(SimpleGridGui, onlyTheFocusedCurrentCellIsHighlighted)
{
    const QColor highlight = qcolor(style("HighlightFormat")->Color());
    const QColor base = qcolor(style("BaseFormat")->Color());
    // The checks below would prove nothing if both styles had the same colour.
    ASSERT_NE(highlight, base);
    QImage image = render();
    EXPECT_EQ(fillOf(image, 1, 3), highlight);
    EXPECT_EQ(fillOf(image, 2, 3), base);
    EXPECT_EQ(fillOf(image, 1, 4), base);

    // A second control below the grid takes the focus away. The current cell stays where it is, so
    // only the missing focus can change its colour.
    TEdit *other = TEdit::Create(static_cast<TComponent *>(form.get()));
    other->SetParent(form.get());
    other->SetBounds(0, 220, 100, 24);
    other->SetFocus();
    QCoreApplication::processEvents();
    image = render();
    EXPECT_EQ(fillOf(image, 1, 3), base);
}

TEST_F(SimpleGridGui, aFlippedGridDrawsTheCurrentRecordsOtherCellsInState2)
{
    // In a flipped grid the records are columns and the vectors are rows, so five records need six
    // columns and four vectors need five rows, each with one fixed.
    grid->SetFlippedForTest(true);
    grid->SetColCount(6);
    grid->SetRowCount(5);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    grid->SetCurrentRecIndex(0);
    grid->SetCurrentVecPos(0);
    const QImage image = render();
    const QColor state2 = qcolor(style("GroupFormat")->Color());
    ASSERT_NE(state2, qcolor(style("BaseFormat")->Color()));
    // Record 0 is column 1, vector 0 row 1.
    EXPECT_EQ(fillOf(image, 1, 1), qcolor(style("HighlightFormat")->Color()));
    // Rows 2 and 4 are vectors 1 and 3 of the current record; column 2 below is record 1, which
    // keeps the base colour.
    EXPECT_EQ(fillOf(image, 1, 2), state2);
    EXPECT_EQ(fillOf(image, 1, 4), state2);
    EXPECT_EQ(fillOf(image, 2, 2), qcolor(style("BaseFormat")->Color()));
}

TEST_F(SimpleGridGui, anInvisibleVectorLeavesItsCellsUnpainted)
{
    grid->OnDrawColumnCell = MakeMethod<&TSimpleGridHandlers::DrawColumn>(handlers.get());
    const QStringList &drawnPositions = handlers->columnCells;
    // Vector 2 is drawn in column 3, after the indicator in column 0.
    grid->Probe(2)->SetVisible(false);
    const QImage image = render();
    EXPECT_FALSE(drawnPositions.contains(u"2"_s));
    EXPECT_TRUE(drawnPositions.contains(u"3"_s));
    // The image's own fill shows through its cells.
    for (const int row : {1, 2, 3, 5})
        EXPECT_EQ(fillOf(image, 3, row), QColor(Qt::magenta)) << row;
    // The next vector must still be painted, so that a grid which drew nothing at all would not
    // pass.
    EXPECT_NE(fillOf(image, 4, 3), QColor(Qt::magenta));
}

TEST_F(SimpleGridGui, aSpanScrolledHalfOutOfViewKeepsItsCaptionAndTheFrozenColumn)
{
    // Nine columns of 64 pixels do not fit into the 400 pixels of the grid, so it can scroll
    // sideways.
    build(8);
    TExtendedTitles *titles = grid->ExtendedTitles();
    // Seven titles cover the eight vectors, as the second one spans two of them.
    const int spans[] {1, 2, 1, 1, 1, 1, 1};
    for (int i = 0; i < 7; ++i) {
        // Only the wide title has a caption. It is aligned to the right, so its text falls into
        // column 3, the half that stays in view after scrolling.
        TExtendedTitle *title
            = TExtendedTitle::Create(i == 1 ? u"ЯЯЯЯ"_s : QString(), taRightJustify, -1);
        title->Span = spans[i];
        titles->AddTitle(0, i, title);
    }
    const QImage before = render();
    grid->SetLeftCol(3);
    ASSERT_EQ(grid->LeftCol(), 3);
    const QImage after = render();
    // The span covers vectors 1 and 2 (columns 2 and 3); column 3 now comes first.
    const QRect visiblePart = grid->CellRect(3, 1).toQRect().adjusted(1, 1, -1, -1);
    EXPECT_GT(inkCount(after, visiblePart), 0) << "the caption shows over the visible part";
    EXPECT_EQ(crop(after, 0, 1), crop(before, 0, 1)) << "the indicator is not overdrawn";
    EXPECT_EQ(crop(after, 0, 0), crop(before, 0, 0));
}

TEST_F(SimpleGridGui, anEditButtonOfA20PixelRowHas2PixelDotsOnePixelLowerWhenPressed)
{
    grid->buttons = {1};
    // The dark rows and columns inside the button.
    auto dots = [&](const QImage &image) {
        const TRect button = grid->EditButtonRect(2, 3);
        // The inset leaves out the button's edges, which could be dark as well and be taken for
        // dots.
        QRect inside(button.Left + 2, button.Top + 3, button.Width() - 4, button.Height() - 6);
        int top = -1;
        int bottom = -1;
        std::vector<int> columns;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            for (int y = inside.top(); y <= inside.bottom(); ++y) {
                if (image.pixelColor(x, y).lightness() < 60) {
                    top = top < 0 ? y : std::min(top, y);
                    bottom = std::max(bottom, y);
                    // The outer loop goes from left to right, so comparing with the last stored
                    // column is enough to keep each one once.
                    if (columns.empty() || columns.back() != x)
                        columns.push_back(x);
                }
            }
        }
        return std::tuple {top, bottom, columns};
    };
    const auto [top, bottom, columns] = dots(render());
    ASSERT_GE(top, 0) << "the dots are drawn";
    EXPECT_EQ(bottom - top + 1, 2) << "dot size (20 + 1) / 8";
    EXPECT_EQ(columns.size(), 6u) << "three dots of two columns";
    // Guards the indexes below, since the size check above lets the test go on when it fails. With
    // dots of 2 pixels the dark columns lie at 0, 1, 4, 5, 8 and 9 from the first, so equal edges
    // are 4 apart.
    if (columns.size() == 6u) {
        EXPECT_EQ(columns[2] - columns[0], 4) << "two dot sizes apart";
        EXPECT_EQ(columns[4] - columns[2], 4);
    }
    grid->SetPressedButtonCell({2, 3});
    const auto [pressedTop, pressedBottom, pressedColumns] = dots(render());
    EXPECT_EQ(pressedTop, top + 1);
    // Top and bottom both move by one, so the dots shift down without changing their height.
    EXPECT_EQ(pressedBottom, bottom + 1);
    // Another record's cell has no button.
    grid->SetPressedButtonCell({-1, -1});
    const QImage image = render();
    const TRect other = grid->EditButtonRect(2, 4);
    EXPECT_EQ(inkCount(image, QRect(other.Left + 2, other.Top + 3, 10, 12)), 0);
}

// The current record's cell with a button shows its whole text left of the button, as much ink
// as the same text in the next record's cell without one.
TEST_F(SimpleGridGui, theCurrentRecordsTextKeepsClearOfItsEditButton)
{
    struct Case
    {
        TAlignment alignment;
        const char16_t *text;
    };
    const Case cases[] = {{taRightJustify, u"10"}, {taRightJustify, u"123"}, {taLeftJustify, u"1"}};
    grid->buttons = {1};
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        TProbeVector *vector = grid->Probe(1);
        vector->SetAlignment(c.alignment);
        // Records 0 and 1 get the same text, but only record 0 is current and has the button. The
        // current cell is in column 1, so neither of the compared cells in column 2 is
        // highlighted, which would disturb the count.
        vector->cells[0] = QString::fromUtf16(c.text);
        vector->cells[1] = QString::fromUtf16(c.text);
        const QImage image = render();
        const TRect button = grid->EditButtonRect(2, 3);
        const TRect cell = grid->CellRect(2, 3);
        const int shown
            = inkCount(image, QRect(cell.Left, cell.Top, button.Left - cell.Left, cell.Height()));
        const int whole = inkCount(image, grid->CellRect(2, 4).toQRect());
        // Without this check two empty cells would count as equal.
        ASSERT_GT(whole, 0);
        EXPECT_EQ(shown, whole);
    }
}

TEST_F(SimpleGridGui, aPasswordVectorPaintsOneCharacterPerCharacterOfItsText)
{
    // The current record is moved away from record 1, whose cells in row 4 are compared, so none
    // of them is drawn as current.
    grid->currentRecord = 4;
    grid->Probe(0)->cells[1] = u"abcd"_s;
    grid->Probe(0)->password = u'*';
    grid->Probe(1)->cells[1] = u"****"_s;
    grid->Probe(2)->cells[1] = u"abcd"_s;
    const QImage image = render();
    // The masked "abcd" must look like a plain "****" and differ from a plain "abcd" in the third
    // vector.
    EXPECT_EQ(crop(image, 1, 4), crop(image, 2, 4));
    EXPECT_NE(crop(image, 1, 4), crop(image, 3, 4));
}

TEST_F(SimpleGridGui, theEditorStartsWithTheDisplayTextAndTheCellPaintsTheEditText)
{
    // Record 1 is made current first, so that both compared cells of record 0 are drawn without
    // the highlight.
    grid->currentRecord = 1;
    grid->SetCurrentRecIndex(1);
    grid->Probe(0)->cells[0] = u"рисунок"_s;
    grid->Probe(0)->ownDisplayText = true;
    grid->Probe(0)->displayText = u"правка"_s;
    grid->Probe(1)->cells[0] = u"рисунок"_s;
    const QImage image = render();
    EXPECT_EQ(crop(image, 1, 3), crop(image, 2, 3)) << "the cell shows GetEditText";
    // Back to record 0 on the data side and in the grid, so that F2 opens the editor on the cell
    // whose display text differs from its edit text.
    grid->currentRecord = 0;
    grid->activeRecord = 0;
    grid->SetCurrentRecIndex(0);
    key(Qt::Key_F2);
    ASSERT_TRUE(editorShown());
    EXPECT_EQ(editor()->text(), u"правка"_s);
    EXPECT_EQ(grid->EditText(), u"правка"_s);
    EXPECT_FALSE(grid->EditTextChanged());
    // A single character replaces the whole text, so the editor must open with its text selected.
    type(u"x"_s);
    EXPECT_EQ(grid->EditText(), u"x"_s);
    EXPECT_TRUE(grid->EditTextChanged());
}

TEST_F(SimpleGridGui, syncCurrentRecordMovesToTheDataSetsRecordAndClosesTheEditor)
{
    key(Qt::Key_F2);
    ASSERT_TRUE(editorShown());
    // The data set's position changes behind the grid's back while the editor is still open on
    // record 0.
    grid->currentRecord = 3;
    grid->SyncCurrentRecord();
    EXPECT_EQ(grid->CurrentRecIndex(), 3);
    EXPECT_EQ(grid->Row(), grid->RecToLine(3));
    EXPECT_FALSE(grid->EditorMode());
    // The data set now names record 1, but without active data the grid has to stay on record 3.
    grid->active = false;
    grid->currentRecord = 1;
    grid->SyncCurrentRecord();
    EXPECT_EQ(grid->CurrentRecIndex(), 3) << "nothing moves while data is inactive";
}

// Editor and keys

TEST_F(SimpleGridGui, eachEnterTogglesTheEditorOnceAndF2OnlyOpensIt)
{
    // The first Enter reaches the grid and the second the editor, which has the focus by then. If
    // one key press were handled by both, the editor would open and close again at once.
    key(Qt::Key_Return);
    EXPECT_TRUE(editorShown());
    key(Qt::Key_Return);
    EXPECT_FALSE(editorShown());
    key(Qt::Key_Return);
    EXPECT_TRUE(editorShown());
    key(Qt::Key_F2);
    EXPECT_TRUE(editorShown()) << "F2 leaves an open editor open";
    key(Qt::Key_Return);
    EXPECT_FALSE(editorShown());
    key(Qt::Key_F2);
    EXPECT_TRUE(editorShown());
    EXPECT_EQ(editor()->text(), u"a0"_s) << "Enter typed nothing into the editor";
}

TEST_F(SimpleGridGui, aKeyInAReadOnlyVectorIsSwallowedAndEndsEditing)
{
    key(Qt::Key_F2);
    ASSERT_TRUE(editorShown());
    // The vector becomes read-only while its editor is already open, so the next key must close
    // the editor and be lost: the text stays "a0".
    grid->Probe(0)->SetReadOnly(true);
    type(u"z"_s);
    EXPECT_FALSE(editorShown());
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->EditText(), u"a0"_s);
    // The focus is back on the grid by now, so this key takes the other path, that of typing into
    // a cell.
    type(u"z"_s);
    EXPECT_FALSE(editorShown()) << "typing on the grid opens nothing either";
}

TEST_F(SimpleGridGui, theVectorDecidesWhichCharactersTheEditorTakes)
{
    grid->Probe(0)->rejected = u"7"_s;
    key(Qt::Key_F2);
    ASSERT_TRUE(editorShown());
    // With everything selected the first accepted character replaces "a0". Of "17a" only the 7 is
    // dropped, and the characters around it are still taken.
    editor()->selectAll();
    type(u"17a"_s);
    EXPECT_EQ(editor()->text(), u"1a"_s);
    grid->ApplyEditText();
}

// Mouse

TEST_F(SimpleGridGui, aClickFiresOnCellClickOnceButNotAfterSizingOrOverTheEditor)
{
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, center(2, 4));
    EXPECT_EQ(logged(u"cell"_s), QStringList {u"cell 1"_s});
    EXPECT_EQ(grid->CurrentVecPos(), 1);
    handlers->log.clear();
    // The click is on column 3, yet the expected entry still names vector 1, which the first click
    // made current.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, center(3, 2));
    EXPECT_EQ(logged(u"cell"_s), QStringList {u"cell 1"_s}) << "a title row is a vector's cell";
    handlers->log.clear();

    grid->SetOptions(grid->Options() + TGridOptions {goColSizing});
    const TRect title = grid->CellRect(2, 2);
    // The drag starts on the column's right edge and goes 20 pixels to the right, which widens it
    // from 64 to 84.
    drag(QPoint(title.Right, title.Top + 5), QPoint(title.Right + 20, title.Top + 5));
    EXPECT_EQ(grid->ColWidths(2), 84);
    EXPECT_EQ(logged(u"cell"_s), QStringList {});

    key(Qt::Key_F2);
    ASSERT_TRUE(editorShown());
    // This click goes to the editor's own widget, which lies over the cell, so the grid must not
    // report it as a click on the cell.
    QTest::mouseClick(editor(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(logged(u"cell"_s), QStringList {});
}

TEST_F(SimpleGridGui, aHeaderClickWithTwoFixedColumnsNamesTheVectorUnderIt)
{
    // No data vectors are frozen here, so the vectors begin after both fixed columns and column 3
    // is vector 3 - 2 = 1.
    grid->SetFixedCols(2);
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, center(3, 2));
    EXPECT_EQ(logged(u"title"_s), QStringList {u"title 1"_s});
}

TEST_F(SimpleGridGui, draggingAColumnMovesItsVectorAndTitles)
{
    addTitles();
    grid->SetOptions(grid->Options() + TGridOptions {goColMoving});
    // From column 3 to column 1, that is vector 2 to place 0. The vectors before it move one place
    // on, and the titles of level 0 must follow in the same order.
    drag(center(3, 2), center(1, 2));
    EXPECT_EQ(logged(u"moved"_s), QStringList {u"moved 2 0"_s});
    QStringList order;
    for (int i = 0; i < 4; ++i)
        order.append(grid->Vectors()->Items(i)->Title()->Caption());
    EXPECT_EQ(order, (QStringList {u"c2"_s, u"c0"_s, u"c1"_s, u"c3"_s}));
    TExtendedTitles *titles = grid->ExtendedTitles();
    EXPECT_EQ(titles->GetTitle(0, 0)->Caption, u"t2"_s);
    EXPECT_EQ(titles->GetTitle(0, 1)->Caption, u"t0"_s);
    EXPECT_TRUE(titles->Moved());
}

TEST_F(SimpleGridGui, anEditButtonFiresItsClickOnPressAndTheEllipsisOnlyOnARelease)
{
    grid->buttons = {1};
    const TRect button = grid->EditButtonRect(2, 3);
    // A point well inside the button of column 2, row 3, which is the current record's cell of
    // vector 1.
    const QPoint on(button.Left + 8, button.Top + 10);
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_TRUE(grid->ButtonPressed());
    EXPECT_EQ(grid->PressedButtonCell(), (TGridCoord {2, 3}));
    EXPECT_EQ(grid->Col(), 1) << "the press does not move the current cell";
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_FALSE(grid->ButtonPressed());
    EXPECT_EQ(grid->PressedButtonCell(), (TGridCoord {-1, -1}));
    // The button event comes with the press and the ellipsis event with the release, so this order
    // is part of the check.
    EXPECT_EQ(handlers->log.filter(QRegularExpression(u"button|ellipsis"_s)),
        (QStringList {u"button"_s, u"ellipsis"_s}));

    handlers->log.clear();
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, on);
    // Releasing over another cell takes the press back as far as the ellipsis is concerned, while
    // the button event has already fired.
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, center(3, 5));
    EXPECT_EQ(handlers->log.filter(QRegularExpression(u"button|ellipsis"_s)),
        (QStringList {u"button"_s}));

    handlers->log.clear();
    // The same vector now also counts as a combo, so even a release on the button brings no
    // ellipsis event.
    grid->combos = {1};
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, on);
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_EQ(
        handlers->log.filter(QRegularExpression(u"button|ellipsis"_s)), (QStringList {u"button"_s}))
        << "a combo button has no ellipsis";
}

TEST_F(SimpleGridGui, scrollingSidewaysFreezesTheFixedDataVectors)
{
    build(8);
    grid->SetFixedDataVectors(1);
    grid->SetCurrentRecIndex(2);
    // Kept for comparison: freezing a vector changes the number of fixed columns, and the current
    // record must stay on its line all the same.
    const int line = grid->CurRecLine();
    grid->SetLeftCol(1);
    EXPECT_EQ(grid->FrozenVectors(), 0);
    EXPECT_EQ(grid->FixedCols(), 1);
    // Only now would vector 0 leave the view, so it becomes a fixed column beside the indicator: 1
    // + 1 = 2. With the first column still in view nothing needed freezing.
    grid->SetLeftCol(2);
    EXPECT_EQ(grid->FrozenVectors(), 1);
    EXPECT_EQ(grid->FixedCols(), 2);
    EXPECT_EQ(grid->CurRecLine(), line);
    // The frozen vector is still counted among the eight.
    EXPECT_EQ(grid->VectorCount(), 8);
}

TEST_F(SimpleGridGui, withoutActiveDataCellsShowTheGridsColoursAndDrawingFailuresRestoreTheRecord)
{
    grid->active = false;
    const QImage image = render();
    const QColor fixed = qcolor(grid->FixedColor());
    const QColor data = qcolor(grid->Color());
    // The cells below are told apart by these two colours, so they must differ.
    ASSERT_NE(fixed, data);
    const struct
    {
        int col;
        int row;
        QColor color;
    } cells[] = {{1, 3, data}, {0, 4, fixed}, {2, 2, fixed}};
    for (const auto &c : cells) {
        const QRect cell = grid->CellRect(c.col, c.row).toQRect();
        EXPECT_EQ(fillOf(image, c.col, c.row), c.color) << c.col << "," << c.row;
        // The inset keeps the grid lines at the cell's edges out of the count.
        EXPECT_EQ(inkCount(image, cell.adjusted(1, 1, -2, -2)), 0) << "no text, no glyph";
    }
    grid->active = true;
    // Drawing record 2 now throws in the middle of a pass, at a moment when the grid may have made
    // another record the active one.
    grid->throwOnDrawRecord = 2;
    grid->activeRecord = 0;
    QStringList reported;
    setApplicationExceptionHandler(
        [&reported](const Exception &e) { reported.append(e.message()); });
    render();
    // The handler refers to the local `reported`, so it has to be taken away before the test ends.
    setApplicationExceptionHandler({});
    EXPECT_EQ(grid->activeRecord, 0) << "the active record is restored after the failure";
    // Just one report is expected for the pass, although record 2 has a cell in each of four
    // vectors.
    EXPECT_EQ(reported, QStringList {u"сбой рисования"_s});
    // No record has this number, so nothing throws any more, and row 5, which is record 2, must be
    // painted.
    grid->throwOnDrawRecord = -2;
    EXPECT_NE(fillOf(render(), 2, 5), QColor(Qt::magenta)) << "the next pass draws again";
}

// The picture a person looks at: glyphs, three title levels with spans and merged cells,
// an ellipsis, a combo and a pressed button, and the focus rectangle.
TEST_F(SimpleGridGui, savesAPictureOfTheGrid)
{
    build(5);
    grid->SetBounds(0, 0, 440, 240);
    TExtendedTitles *titles = grid->ExtendedTitles();
    grid->SetRowCount(10);
    // Three title levels and the title row itself need four fixed rows.
    grid->SetFixedRows(4);
    const struct
    {
        const char16_t *caption;
        int span;
    } level0[] {{u"Имя", 2}, {u"-", 1}, {u"Сумма", 2}};
    // The spans 2, 1 and 2 add up to the five vectors.
    for (int i = 0; i < 3; ++i) {
        TExtendedTitle *title
            = TExtendedTitle::Create(QString::fromUtf16(level0[i].caption), taCenter, -1);
        title->Span = level0[i].span;
        titles->AddTitle(0, i, title);
    }
    titles->AddTitle(1, 0, TExtendedTitle::Create(u"Клиент"_s, taCenter, 2));
    TExtendedTitle *rest = TExtendedTitle::Create(u"Деньги"_s, taCenter, -1);
    rest->FontStyle = TFontStyles {fsBold};
    titles->AddTitle(1, 1, rest);
    TExtendedTitle *top = TExtendedTitle::Create(u"Все счета"_s, taCenter, -1);
    titles->AddTitle(2, 0, top);
    grid->currentRecord = 1;
    grid->SetCurrentRecIndex(1);
    grid->SetCurrentVecPos(0);
    grid->selected = {1, 3};
    grid->buttons = {1, 2, 3};
    grid->combos = {2};
    // Column 4 is vector 3, which has a button but is not a combo, so the picture shows a pressed
    // ellipsis.
    grid->SetPressedButtonCell({4, grid->RecToLine(1)});
    const QImage image = render();
    const QString folder = kivtest::besideExecutable(KIV_CONTROLS_TEST_OUTPUT);
    // Saving an image does not create missing folders, so the folder is made first.
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + u"/simple-grid.png"_s));
    // The top title is one caption centred over all five vectors, in the middle column.
    EXPECT_GT(inkCount(image, grid->CellRect(3, 0).toQRect()), 0);
    // The first column under the same title must be empty; if the caption were drawn cell by cell,
    // or not centred over the whole span, it could show here.
    EXPECT_EQ(inkCount(image, grid->CellRect(1, 0).toQRect().adjusted(2, 2, -2, -2)), 0);
}

} // namespace kiv::simplegrid_paint_test
