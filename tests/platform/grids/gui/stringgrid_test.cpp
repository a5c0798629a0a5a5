/*
 * Exercises a string grid through its methods, through mouse and key events and through form text.
 * Texts and objects live in a cell store that keeps filled cells only, and StoredCount() shows
 * what it holds. The handlers object notes each event in one list, so tests can compare calls and
 * their order, and its fields steer the veto and the paint colour. The fixture makes the handlers
 * and a grid of 6 columns by 8 rows; a test then connects just the events it needs.
 */
#include "gridprobe.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/treader.h"
#include "platform/classes/twriter.h"
#include "platform/core/streamstring.h"
#include "platform/grids/tdrawgrid.h"
#include "platform/ui/tcolor.h"

namespace kiv {
namespace {

// The handlers a form would give the grid's events.
class TGridHandlers : public TComponent
{
    KIV_CLASS(TGridHandlers, TComponent)

public:
    QStringList calls;
    // No row is numbered -1, so every cell is allowed until a test names a row.
    int vetoRow = -1;
    TColor fill = clRed;

    // The call is noted before the verdict, so refused moves are in the list as well.
    void SelectCell(TObject *, int col, int row, bool &canSelect)
    {
        calls.append(QStringLiteral("select %1,%2").arg(col).arg(row));
        canSelect = row != vetoRow;
    }
    // Fills only a strip 10 pixels wide at the left edge of cell 2,2 and leaves the other cells
    // alone, so a test can tell this paint from the grid's own text. The cast is unchecked:
    // connect this only to a TStringGrid.
    void DrawCell(TObject *sender, int col, int row, TRect rect, TGridDrawState)
    {
        calls.append(QStringLiteral("draw %1,%2").arg(col).arg(row));
        TCanvas *canvas = static_cast<TStringGrid *>(sender)->Canvas();
        if (col == 2 && row == 2) {
            canvas->Brush()->SetColor(fill);
            canvas->FillRect(TRect {rect.Left, rect.Top, rect.Left + 10, rect.Bottom});
        }
    }
    void DblClick(TObject *) { calls.append(QStringLiteral("dblclick")); }
    void KeyPress(TObject *, QChar &key) { calls.append(QStringLiteral("keypress %1").arg(key)); }

protected:
    using TComponent::TComponent;
};

class StringGrid : public GridFixture<TStringGrid>
{
protected:
    // The handlers are created without an owner, so the OwnedPtr is what frees them.
    void SetUp() override
    {
        GridFixture<TStringGrid>::SetUp();
        handlers.reset(TGridHandlers::Create(nullptr));
        grid->SetColCount(6);
        grid->SetRowCount(8);
    }
    OwnedPtr<TGridHandlers> handlers;
};

TEST_F(StringGrid, cellsAndObjectsRoundTripAndOnlyFilledCellsAreKept)
{
    grid->SetCells(2, 3, QStringLiteral("Иванов"));
    grid->SetCells(0, 0, QStringLiteral("№"));
    grid->SetObjects(4, 5, handlers.get());
    EXPECT_EQ(grid->Cells(2, 3), QStringLiteral("Иванов"));
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("№"));
    EXPECT_EQ(grid->Objects(4, 5), handlers.get());
    EXPECT_EQ(grid->Cells(4, 5), QString());
    EXPECT_EQ(grid->Objects(2, 3), nullptr);
    // The two texts and the object make three. Cell 4,5 counts although its text is empty.
    EXPECT_EQ(grid->CellStore().StoredCount(), 3);
    // An empty text or a null object clears the entry rather than storing a blank, which leaves
    // only cell 0,0.
    grid->SetCells(2, 3, QString());
    grid->SetObjects(4, 5, nullptr);
    EXPECT_EQ(grid->CellStore().StoredCount(), 1);
    // The row list has an entry for each of the six columns, empty ones included.
    EXPECT_EQ(grid->Rows(0), (QStringList {QStringLiteral("№"), {}, {}, {}, {}, {}}));
}

TEST_F(StringGrid, aCellOutsideTheGridIsRefusedWithItsName)
{
    EXPECT_THROW(grid->SetCells(6, 0, QStringLiteral("x")), EInvalidGridOperation);
    try {
        // The index is checked even though a null object would store nothing. The message must
        // name the property and the indexes as given.
        grid->SetObjects(0, -1, nullptr);
        ADD_FAILURE() << "not refused";
    } catch (const EInvalidGridOperation &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Objects[0, -1]")))
            << e.message().toStdString();
    }
    EXPECT_EQ(grid->CellStore().StoredCount(), 0);
    // Reading outside the grid is not refused: it gives an empty string.
    EXPECT_EQ(grid->Cells(99, 99), QString());
}

TEST_F(StringGrid, shrinkingTheGridDropsTheCellsOutsideAndMovingALineMovesItsCells)
{
    grid->SetCells(5, 1, QStringLiteral("край"));
    grid->SetCells(2, 1, QStringLiteral("два"));
    grid->SetCells(3, 1, QStringLiteral("три"));
    grid->SetColCount(5);
    // Column 5 is cut off and its text goes with it. Widening the grid again must bring back an
    // empty column.
    EXPECT_EQ(grid->CellStore().StoredCount(), 2);
    grid->SetColCount(6);
    EXPECT_EQ(grid->Cells(5, 1), QString());
    grid->SetOptions(grid->Options() + TGridOptions {goColMoving});
    // A drag that starts in the fixed row moves the whole column. Column 2 lands at index 4 and
    // the columns between shift left, so "два", "три", empty in columns 2 to 4 becomes "три",
    // empty, "два".
    QTest::mousePress(viewportOf(), Qt::LeftButton, Qt::NoModifier, cellCenter(2, 0));
    QTest::mouseMove(viewportOf(), cellCenter(3, 0));
    QTest::mouseMove(viewportOf(), cellCenter(4, 0));
    QTest::mouseRelease(viewportOf(), Qt::LeftButton, Qt::NoModifier, cellCenter(4, 0));
    EXPECT_EQ(grid->Rows(1),
        (QStringList {{}, {}, QStringLiteral("три"), {}, QStringLiteral("два"), {}}));
}

TEST_F(StringGrid, shiftWithArrowsAndAMouseDragSetTheSelection)
{
    grid->SetCol(1);
    grid->SetRow(1);
    // The selection grows from cell 1,1, where the current cell was put: first to column 2, then
    // to row 2.
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->Selection(), (TGridRect {1, 1, 2, 2}));

    // Dragged from bottom right to top left. The rectangle still comes out with its smaller column
    // and row first, while the current cell is where the mouse ended.
    QTest::mousePress(viewportOf(), Qt::LeftButton, Qt::NoModifier, cellCenter(4, 5));
    QTest::mouseMove(viewportOf(), cellCenter(3, 4));
    QTest::mouseMove(viewportOf(), cellCenter(2, 3));
    QTest::mouseRelease(viewportOf(), Qt::LeftButton, Qt::NoModifier, cellCenter(2, 3));
    EXPECT_EQ(grid->Selection(), (TGridRect {2, 3, 4, 5}));
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 3);

    grid->SetSelection(TGridRect {1, 2, 3, 6});
    EXPECT_EQ(grid->Selection(), (TGridRect {1, 2, 3, 6}));
    // Without range selection a drag moves the current cell only.
    grid->SetOptions(grid->Options() - TGridOptions {goRangeSelect});
    QTest::mousePress(viewportOf(), Qt::LeftButton, Qt::NoModifier, cellCenter(4, 5));
    QTest::mouseMove(viewportOf(), cellCenter(2, 3));
    QTest::mouseRelease(viewportOf(), Qt::LeftButton, Qt::NoModifier, cellCenter(2, 3));
    // The press picks cell 4,5, and the move to 2,3 neither extends nor shifts the selection.
    EXPECT_EQ(grid->Selection(), (TGridRect {4, 5, 4, 5}));
}

TEST_F(StringGrid, anOnSelectCellVetoKeepsTheCurrentCell)
{
    grid->OnSelectCell = MakeMethod<&TGridHandlers::SelectCell>(handlers.get());
    handlers->vetoRow = 4;
    grid->SetRow(3);
    key(Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 3);
    QTest::mouseClick(viewportOf(), Qt::LeftButton, Qt::NoModifier, cellCenter(2, 4));
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->Col(), 1);
    // Setting the row from code asks the handler too, hence the first entry. The key and the click
    // each ask once about row 4, and the refused click leaves the column at 1 as well.
    EXPECT_EQ(handlers->calls,
        (QStringList {QStringLiteral("select 1,3"), QStringLiteral("select 1,4"),
            QStringLiteral("select 2,4")}));
    key(Qt::Key_Up);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(StringGrid, onDrawCellWithoutDefaultDrawingReplacesTheDefaultDrawing)
{
    grid->OnDrawCell = MakeMethod<&TGridHandlers::DrawCell>(handlers.get());
    grid->SetCells(2, 2, QStringLiteral("ЖЖЖЖЖЖЖЖ"));
    grid->SetCells(1, 1, QStringLiteral("ЖЖЖЖЖЖЖЖ"));
    // Counts the dark pixels of a cell as a sign of text. It starts 12 pixels in, past the
    // handler's strip of 10, because pure red has a qGray of 87 and would pass for dark.
    const auto darkPixels = [this](const QImage &image, int col, int row) {
        const QRect cell = grid->CellRect(col, row).toQRect().adjusted(12, 0, 0, 0);
        int dark = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 100;
        return dark;
    };
    // Default drawing is still on here, so cell 2,2 must show both the grid's text and the
    // handler's strip on top of it.
    const QImage drawn = render();
    EXPECT_GT(darkPixels(drawn, 2, 2), 0);
    EXPECT_EQ(drawn.pixelColor(grid->CellRect(2, 2).Left + 2, grid->CellRect(2, 2).Top + 1),
        ColorToQColor(clRed));

    grid->SetDefaultDrawing(false);
    // Emptied so that "draw 2,2" can only come from the second rendering.
    handlers->calls.clear();
    const QImage own = render();
    EXPECT_TRUE(handlers->calls.contains(QStringLiteral("draw 2,2")));
    // No text and no background of the default drawing: only what the handler drew.
    EXPECT_EQ(darkPixels(own, 2, 2), 0);
    EXPECT_EQ(darkPixels(own, 1, 1), 0);
    EXPECT_EQ(own.pixelColor(grid->CellRect(2, 2).Left + 2, grid->CellRect(2, 2).Top + 1),
        ColorToQColor(clRed));
}

TEST_F(StringGrid, typedTextIsStoredInTheCellAndKeyPressAndDblClickReachTheirHandlers)
{
    grid->SetOptions(grid->Options() + TGridOptions {goEditing});
    grid->OnKeyPress = MakeMethod<&TGridHandlers::KeyPress>(handlers.get());
    grid->OnDblClick = MakeMethod<&TGridHandlers::DblClick>(handlers.get());
    // The old text is there to show that typing replaces it: the first key starts afresh and the
    // second adds to it. The cell has the new text without Enter being pressed.
    grid->SetCells(1, 1, QStringLiteral("старое"));
    type(QStringLiteral("но"));
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("но"));
    key(Qt::Key_Escape);
    QTest::mouseDClick(viewportOf(), Qt::LeftButton, Qt::NoModifier, cellCenter(3, 3));
    // Escape reaches OnKeyPress as a character like the typed letters, and the double click adds a
    // single entry.
    EXPECT_EQ(handlers->calls,
        (QStringList {QStringLiteral("keypress н"), QStringLiteral("keypress о"),
            QStringLiteral("keypress \x1b"), QStringLiteral("dblclick")}));
}

TEST_F(StringGrid, theOptionsWordOfTheSystemDecodesToItsSevenMembers)
{
    // 0x68F has bits 0 to 3, 7, 9 and 10 set, matching the seven names below in that order.
    // Reordering the options would change what a stored word means and fail here.
    const TGridOptions options = TGridOptions::fromBits(0x68F);
    EXPECT_EQ(options,
        (TGridOptions {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing,
            goColMoving, goEditing}));
}

// Writes a component and what belongs to it as form text. Both sides of the round trip go through
// here, so their texts can be compared directly.
QString stringgrid_writeText(TComponent *root)
{
    TStringStream output;
    TWriter writer(&output, sofText);
    writer.WriteRootComponent(root);
    return output.DataString();
}

TEST_F(StringGrid, aFormTextWithAStringGridReadsAndWritesBackUnchanged)
{
    // The text names its classes, and the reader needs TForm registered to create the root from
    // that name.
    RegisterClasses({TForm::classInfo()});
    OwnedPtr<TForm> form(TCustomForm::CreateNew<TForm>(nullptr));
    form->SetName(QStringLiteral("SearchSelectForm"));
    TStringGrid *search = TStringGrid::Create(form.get());
    search->SetName(QStringLiteral("SearchGrid"));
    search->SetParent(form.get());
    search->SetAlign(alClient);
    search->SetColor(0xE6FFE6);
    search->SetFixedColor(0xF1741E);
    search->SetColCount(2);
    search->SetDefaultRowHeight(16);
    search->SetColWidths(0, 11);
    search->SetColWidths(1, 284);
    search->SetOptions(
        {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goColSizing});
    const QString text = stringgrid_writeText(form.get());
    EXPECT_TRUE(
        text.contains(QStringLiteral("Options = [goFixedVertLine, goFixedHorzLine, goVertLine, "
                                     "goHorzLine, goRangeSelect, goColSizing]")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ColWidths = (")));
    // Copied out now, because the grid belongs to the form and goes with it on the next line. From
    // there on only the text is left to read from.
    const TGridOptions options = search->Options();
    form.reset();

    TStringStream input(text);
    TReader reader(&input);
    OwnedPtr<TComponent> read(reader.ReadRootComponent(nullptr));
    // These two assertions stop the test before a null pointer is used.
    ASSERT_NE(read, nullptr);
    auto *readGrid = static_cast<TStringGrid *>(read->FindComponent(QStringLiteral("SearchGrid")));
    ASSERT_NE(readGrid, nullptr);
    EXPECT_EQ(readGrid->Options(), options);
    EXPECT_EQ(readGrid->ColWidths(0), 11);
    EXPECT_EQ(readGrid->ColWidths(1), 284);
    EXPECT_EQ(readGrid->DefaultRowHeight(), 16);
    EXPECT_EQ(readGrid->FixedColor(), TColor(0xF1741E));
    // Writing again must give the same text, which also covers the properties not compared one by
    // one above, such as the alignment.
    EXPECT_EQ(stringgrid_writeText(read.get()), text);
}

} // namespace
} // namespace kiv
