// The class library's data grid over an in-memory data set on an offscreen form.
#include "gridprobe.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/treader.h"
#include "platform/core/exceptions.h"
#include "platform/core/streamstring.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "platform/forms/controls/tcustomedit.h"
#include "platform/forms/formtextchecks.h"
#include "platform/grids/tdbgrid.h"
#include "platform/ui/keyboard.h"
#include "support/answeringpresenter.h"

#include <QDir>
#include <QScrollBar>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace kiv {
namespace {

// Receives the grid's events and logs them with the column they name or the grid's state.
class TDBGridEventProbe : public TComponent
{
    KIV_CLASS(TDBGridEventProbe, TComponent)

public:
    QStringList log;
    // ColExit and ColEnter read the selected column from here, so a test connecting them must set
    // it first; the other handlers take what they log from the column passed to them.
    TDBGrid *grid = nullptr;

    // The index is read at the moment of the event, so an exit logs the column being left and an
    // enter the new one if the grid changes its selection between the two events.
    void ColExit(TObject *) { log << u"exit %1"_s.arg(grid->SelectedIndex()); }
    void ColEnter(TObject *) { log << u"enter %1"_s.arg(grid->SelectedIndex()); }
    void CellClick(TColumn *column) { log << u"cell "_s + column->FieldName(); }
    void TitleClick(TColumn *column) { log << u"title "_s + column->FieldName(); }
    // The record a cell is drawn for, by its ID.
    void DrawColumnCell(TObject *, TRect, int dataCol, TColumn *column, TGridDrawState)
    {
        // One entry for each record line, not one for each cell. The text is read from the field
        // itself, so it is right only if the grid has made the drawn record the field's current
        // one.
        if (dataCol == 0)
            log << column->Field()->AsString();
    }

protected:
    using TComponent::TComponent;
};

// Thirty goods: ID, NAME, QTY (Null on every record), PRICE (negative on every fifth) and a
// hidden NOTE, shown by a TDBGrid on a 640 x 300 form.
class DBGrid : public ::testing::Test
{
protected:
    // Builds everything anew under a new form. GoogleTest calls it before each test, and one test
    // calls it again for each of its cases.
    void SetUp() override
    {
        RegisterDbClasses();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetName(u"GoodsForm"_s);
        form->SetBounds(0, 0, 640, 300);
        dataSet = TMemDataSet::Create(form.get());
        dataSet->SetName(u"Goods"_s);
        for (const auto &[name, type, size] :
            std::initializer_list<std::tuple<const char *, TFieldType, int>> {{"ID", ftInteger, 0},
                {"NAME", ftString, 20}, {"QTY", ftInteger, 0}, {"PRICE", ftFloat, 0},
                {"NOTE", ftString, 10}})
            dataSet->FieldDefs()->Add(QString::fromUtf8(name), type, size);
        // Labels and visibility are set on the fields, which stem from the definitions above, so
        // the definitions must be complete before opening and the fields are looked up after it.
        dataSet->Open();
        dataSet->FieldByName(u"NAME"_s)->SetDisplayLabel(u"Наименование"_s);
        dataSet->FieldByName(u"NOTE"_s)->SetVisible(false);
        for (int id = 1; id <= 30; ++id) {
            dataSet->Append();
            dataSet->FieldByName(u"ID"_s)->SetAsInteger(id);
            dataSet->FieldByName(u"NAME"_s)->SetAsString(u"Товар %1"_s.arg(id));
            dataSet->FieldByName(u"PRICE"_s)->SetAsFloat(id % 5 == 0 ? -id * 10.5 : id * 10.5);
            dataSet->Post();
        }
        // Appending leaves the data set on record 30; the tests count their moves from record 1.
        dataSet->First();
        source = TDataSource::Create(form.get());
        source->SetName(u"GoodsSource"_s);
        source->SetDataSet(dataSet);
        grid = TDBGrid::Create(form.get());
        grid->SetName(u"GoodsGrid"_s);
        grid->SetBounds(0, 0, 600, 260);
        grid->SetDefaultRowHeight(20);
        // Without scroll bars and border the whole height of 260 belongs to the cells, which keeps
        // the line counts predictable.
        grid->SetScrollBars(ssNone);
        grid->SetBorderStyle(bsNone);
        grid->SetParent(form.get());
        form->Show();
        grid->SetDataSource(source);
        // A control takes the keyboard focus only in an active window, and the tests of leaving
        // the grid depend on its having the focus first.
        QApplication::setActiveWindow(form->Handle());
        grid->SetFocus();
        QCoreApplication::processEvents();
    }
    // The form owns the data set, the source and the grid, so this frees them all; the plain
    // pointers below are stale until SetUp runs again.
    void TearDown() override { form.reset(); }

    TField *field(const char16_t *name) const
    {
        return dataSet->FieldByName(QString::fromUtf16(name));
    }
    QStringList captions() const
    {
        QStringList texts;
        for (int i = 0; i < grid->ShownColumnCount(); ++i)
            texts << grid->ShownColumn(i)->Title()->Caption();
        return texts;
    }
    // Calls the grid's key handler directly instead of sending a Qt event, so an exception from it
    // would reach the test; posted events are then run so that their effects can be checked.
    void press(Word key, TShiftState shift = {})
    {
        grid->KeyDown(key, shift);
        QCoreApplication::processEvents();
    }
    // The first character reaches the grid, which opens its editor; the rest go to the editor.
    void type(const QString &text)
    {
        QChar first = text.front();
        // When the column refuses editing no editor opens and the rest of the text is dropped. The
        // text must not be empty, as its first character is taken without a check.
        grid->KeyPress(first);
        if (text.size() > 1 && grid->InplaceEditorVisible())
            grid->InplaceEditor()->insert(text.mid(1));
    }
    // The fully visible record lines of the grid's viewport.
    int wholeLines() const
    {
        // The title row with its grid line is taken off first. The last line may lack its grid
        // line, hence the added pixel: a height of 260 leaves 239, and 240 / 21 gives 11 lines.
        const int height = grid->ClientRect().Height() - (20 + 1);
        return (height + 1) / (20 + 1);
    }

    OwnedPtr<TForm> form;
    TMemDataSet *dataSet = nullptr;
    TDataSource *source = nullptr;
    TDBGrid *grid = nullptr;
};

TEST_F(DBGrid, automaticColumnsAreTheVisibleFieldsInFieldOrderWithTheirLabels)
{
    EXPECT_TRUE(grid->Columns()->Automatic());
    EXPECT_EQ(captions(), (QStringList {u"ID"_s, u"Наименование"_s, u"QTY"_s, u"PRICE"_s}));
    EXPECT_EQ(grid->FixedCols(), 1);
    EXPECT_EQ(grid->FixedRows(), 1);
    // The indicator column plus four shown fields; the hidden NOTE has no column.
    EXPECT_EQ(grid->ColCount(), 5);
    EXPECT_EQ(grid->ColWidths(0), 11);
    // A field made visible later joins in its place.
    field(u"NOTE")->SetVisible(true);
    EXPECT_EQ(captions().last(), u"NOTE"_s);
    // Closed: one empty column keeps the grid drawable, and nothing is left bound.
    dataSet->Close();
    EXPECT_EQ(grid->ShownColumnCount(), 0);
    EXPECT_EQ(grid->ColCount(), 2);
    EXPECT_EQ(grid->SelectedField(), nullptr);
}

TEST_F(DBGrid, storedColumnsKeepTheirOrderAndAMissingFieldShowsNothing)
{
    // The first stored column ends the automatic ones, so from here only the columns added by the
    // test count, in the order of adding.
    TColumn *price = grid->Columns()->Add();
    price->SetFieldName(u"PRICE"_s);
    price->Title()->SetCaption(u"Цена"_s);
    price->SetWidth(90);
    TColumn *missing = grid->Columns()->Add();
    missing->SetFieldName(u"GONE"_s);
    TColumn *name = grid->Columns()->Add();
    name->SetFieldName(u"NAME"_s);
    TColumn *hidden = grid->Columns()->Add();
    hidden->SetFieldName(u"ID"_s);
    hidden->SetVisible(false);
    EXPECT_FALSE(grid->Columns()->Automatic());
    EXPECT_EQ(captions(), (QStringList {u"Цена"_s, u"GONE"_s, u"Наименование"_s}));
    // The indicator is grid column 0, so shown column 0 is grid column 1.
    EXPECT_EQ(grid->ColWidths(1), 90);
    EXPECT_EQ(missing->Field(), nullptr);
    EXPECT_EQ(name->Field(), field(u"NAME"));
    grid->SetSelectedIndex(1);
    EXPECT_FALSE(grid->Options().isEmpty());
    type(u"x"_s);
    EXPECT_FALSE(grid->EditorMode()) << "a column without a field is not editable";
    EXPECT_EQ(dataSet->State(), dsBrowse);
    // All columns gone: the fields rule again.
    grid->Columns()->Clear();
    EXPECT_TRUE(grid->Columns()->Automatic());
    EXPECT_EQ(grid->ShownColumnCount(), 4);
}

TEST_F(DBGrid, recordLinesAreTheFullyVisibleOnesAndTheCurrentLineFollowsTheRecord)
{
    const int lines = wholeLines();
    // With no more records than lines, the grid could not scroll and the checks after Last would
    // prove nothing.
    ASSERT_LT(lines, 30);
    EXPECT_EQ(grid->RowCount(), 1 + lines);
    EXPECT_EQ(grid->VisibleRowCount(), lines) << "the base grid sees the same whole lines";
    EXPECT_EQ(grid->Row(), 1);
    dataSet->MoveBy(4);
    // Row 0 holds the titles, so the fifth record is on row 5 while the first record is still on
    // top.
    EXPECT_EQ(grid->Row(), 5);
    dataSet->Last();
    // The lines now hold the last records and the current one is at the bottom. RecordOfRow counts
    // from 0 without the title row, hence one less than the line count.
    EXPECT_EQ(grid->Row(), lines);
    EXPECT_EQ(grid->RecordOfRow(grid->Row()), lines - 1);
    // A taller grid buffers more records.
    grid->SetBounds(0, 0, 600, 260 + 21 * 3);
    // The height grew by three lines of 21 pixels, each of which must hold a record.
    EXPECT_EQ(grid->RowCount(), 1 + lines + 3);
    dataSet->First();
    EXPECT_EQ(grid->Row(), 1);
}

TEST_F(DBGrid, selectedIndexAndFieldFollowAndSetTheColumnExitBeforeEnter)
{
    auto *probe = TDBGridEventProbe::Create(form.get());
    probe->grid = grid;
    grid->OnColExit = MakeMethod<&TDBGridEventProbe::ColExit>(probe);
    grid->OnColEnter = MakeMethod<&TDBGridEventProbe::ColEnter>(probe);
    const QStringList &log = probe->log;
    EXPECT_EQ(grid->SelectedIndex(), 0);
    EXPECT_EQ(grid->SelectedField(), field(u"ID"));
    // A jump across several columns gives one exit and one enter, with nothing for the columns
    // passed over; the log below begins with exit 0 and enter 3.
    grid->SetSelectedField(field(u"PRICE"));
    EXPECT_EQ(grid->SelectedIndex(), 3);
    EXPECT_EQ(grid->Col(), 4);
    press(VK_LEFT);
    EXPECT_EQ(grid->SelectedField(), field(u"QTY"));
    grid->SetSelectedIndex(1);
    EXPECT_EQ(log,
        (QStringList {
            u"exit 0"_s, u"enter 3"_s, u"exit 3"_s, u"enter 2"_s, u"exit 2"_s, u"enter 1"_s}));
    // A field that no column shows changes nothing.
    field(u"NOTE")->SetVisible(false);
    grid->SetSelectedField(field(u"NOTE"));
    EXPECT_EQ(grid->SelectedIndex(), 1);
}

TEST_F(DBGrid, typingEditsAndARowMovePostsLeavingAnUntouchedIntegerNull)
{
    grid->SetSelectedField(field(u"NAME"));
    type(u"Болт"_s);
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_EQ(dataSet->State(), dsEdit);
    EXPECT_EQ(field(u"NAME")->AsString(), u"Товар 1"_s) << "written back only on a move";
    // The move has to carry the editor's text into the field and post the record before it leaves,
    // or the text would be lost; the browse state on record 2 shows that both happened.
    press(VK_DOWN);
    EXPECT_EQ(dataSet->State(), dsBrowse);
    EXPECT_EQ(dataSet->RecNo(), 2);
    dataSet->First();
    EXPECT_EQ(field(u"NAME")->AsString(), u"Болт"_s);
    // Posting an edited record must not turn a Null number that nobody typed in into zero.
    EXPECT_TRUE(field(u"QTY")->IsNull());
}

TEST_F(DBGrid, escapeCancelsTheEditAndEnterWritesTheFieldKeepingTheEdit)
{
    grid->SetSelectedField(field(u"NAME"));
    type(u"Гайка"_s);
    ASSERT_EQ(dataSet->State(), dsEdit);
    // A single Escape both closes the editor and cancels the record's edit, so the typed text
    // reaches neither the field nor the data set.
    press(VK_ESCAPE);
    EXPECT_EQ(dataSet->State(), dsBrowse);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(field(u"NAME")->AsString(), u"Товар 1"_s);

    type(u"Шайба"_s);
    // Enter comes in as a character through KeyPress, not as a key through press. It writes the
    // field and closes the editor, but the record stays unposted.
    QChar enter(u'\r');
    grid->KeyPress(enter);
    EXPECT_EQ(dataSet->State(), dsEdit);
    EXPECT_EQ(field(u"NAME")->AsString(), u"Шайба"_s);
    EXPECT_FALSE(grid->EditorMode());
}

TEST_F(DBGrid, aRefusedTextKeepsTheRecordInEditAndTheTextInTheEditor)
{
    grid->SetSelectedField(field(u"QTY"));
    type(u"abc"_s);
    ASSERT_EQ(dataSet->State(), dsEdit);
    Word down = VK_DOWN;
    // Letters cannot become an integer, so writing the field throws before the move begins. The
    // record, its edit state and the editor's text all have to survive, for the user to correct
    // the entry.
    EXPECT_THROW(grid->KeyDown(down, {}), Exception);
    EXPECT_EQ(dataSet->State(), dsEdit);
    EXPECT_EQ(dataSet->RecNo(), 1);
    EXPECT_TRUE(grid->EditorMode());
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    EXPECT_EQ(grid->InplaceEditor()->text(), u"abc"_s);
    // Mended, the move posts.
    grid->InplaceEditor()->setText(u"7"_s);
    press(VK_DOWN);
    dataSet->First();
    EXPECT_EQ(field(u"QTY")->AsInteger(), 7);
}

TEST_F(DBGrid, ctrlDeleteAsksWhenConfirmingAndRefusesOnAReadOnlyGrid)
{
    struct Case
    {
        const char *name;
        bool confirm;
        bool readOnly;
        int answer;
        int questions;
        int recordsAfter;
    };
    // The answer matters only where a question is asked: without confirmation the record goes
    // although the prepared answer is no, and on a read-only grid it stays although the answer is
    // yes.
    const Case cases[] {
        {"no keeps", true, false, mrNo, 1, 30},
        {"yes deletes", true, false, mrYes, 1, 29},
        {"without confirmation no question", false, false, mrNo, 0, 29},
        {"read-only refuses", true, true, mrYes, 0, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs all thirty records again. In the first pass this replaces the form
        // GoogleTest's own SetUp has just built.
        SetUp();
        AnsweringPresenter presenter({c.answer});
        // Declared after the presenter it refers to, so it is destroyed before it at the end of
        // each pass.
        ScopedMessagePresenter installed(presenter);
        TDBGridOptions options = grid->Options();
        options.set(TDBGridOption::dgConfirmDelete, c.confirm);
        grid->SetOptions(options);
        grid->SetReadOnly(c.readOnly);
        dataSet->MoveBy(2);
        press(VK_DELETE, {ssCtrl});
        EXPECT_EQ(int(presenter.requests.size()), c.questions);
        if (!presenter.requests.isEmpty()) {
            EXPECT_EQ(presenter.requests.first().text, u"Удалить запись?"_s);
        }
        EXPECT_EQ(dataSet->RecordCount(), c.recordsAfter);
        // The current record was the third. Once deleted, the fourth takes its place; otherwise it
        // is still the third.
        EXPECT_EQ(field(u"ID")->AsInteger(), c.recordsAfter == 30 ? 3 : 4);
        TearDown();
    }
}

TEST_F(DBGrid, insertDownAppendAndLeavingAnUntouchedInsertCancelsIt)
{
    press(VK_INSERT);
    EXPECT_EQ(dataSet->State(), dsInsert);
    // The insert holds no typed data, so moving up cancels it instead of posting an empty record;
    // the count stays at 30.
    press(VK_UP);
    EXPECT_EQ(dataSet->State(), dsBrowse) << "up drops an untouched insert";
    EXPECT_EQ(dataSet->RecordCount(), 30);

    dataSet->Last();
    press(VK_DOWN);
    EXPECT_EQ(dataSet->State(), dsInsert) << "down past the last record appends";
    // A second Down must not post the empty record and append another behind it. The pending
    // record is not part of RecordCount, which remains 30.
    press(VK_DOWN);
    EXPECT_EQ(dataSet->State(), dsInsert) << "an untouched appended record stays";
    EXPECT_EQ(dataSet->RecordCount(), 30);

    // Leaving the grid with dgCancelOnExit drops it.
    TEdit *other = TEdit::Create(form.get());
    other->SetParent(form.get());
    // The edit lies below the grid, which ends at 260, in the same window, so the focus can move
    // to it without the window being left.
    other->SetBounds(0, 270, 100, 20);
    other->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(dataSet->State(), dsBrowse);
    EXPECT_EQ(dataSet->RecordCount(), 30);

    // Without the option, or on a read-only grid, nothing is appended or dropped that way.
    grid->SetReadOnly(true);
    // The grid takes the focus back and goes to its last record, the place where Down appended
    // before; now neither Down nor Insert may open a record.
    grid->SetFocus();
    dataSet->Last();
    press(VK_DOWN);
    press(VK_INSERT);
    EXPECT_EQ(dataSet->State(), dsBrowse);
}

TEST_F(DBGrid, ctrlClickTogglesTheSelectionAndAPlainClickSelectsOneRecord)
{
    TDBGridOptions options = grid->Options();
    options.include(TDBGridOption::dgMultiSelect);
    grid->SetOptions(options);
    // A scroll area receives its mouse events on its viewport, so the clicks are sent there and
    // not to the grid's outer widget.
    QWidget *viewport = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    const auto centre
        = [&](int col, int row) { return grid->CellRect(col, row).toQRect().center(); };
    // Row 0 is the title and the first record is on top, so grid row 3 is record 3.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, centre(2, 3));
    EXPECT_EQ(dataSet->RecNo(), 3);
    EXPECT_EQ(grid->SelectedRows()->Count(), 1);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, centre(2, 5));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, centre(2, 6));
    EXPECT_EQ(grid->SelectedRows()->Count(), 3);
    // Records 3, 5 and 6 are selected by now; the second click with Ctrl takes 5 out again but
    // leaves it current, which is why the current row then counts as not selected.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, centre(2, 5));
    EXPECT_EQ(grid->SelectedRows()->Count(), 2);
    EXPECT_FALSE(grid->SelectedRows()->CurrentRowSelected());
    // A click without Ctrl drops the earlier selection and leaves the clicked record as the one
    // selected.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, centre(1, 2));
    EXPECT_EQ(grid->SelectedRows()->Count(), 1);
    EXPECT_TRUE(grid->SelectedRows()->CurrentRowSelected());
    EXPECT_EQ(dataSet->RecNo(), 2);
}

// The scroll-bar handler opened for the test.
class TBarDBGrid : public TDBGrid
{
    KIV_CLASS(TBarDBGrid, TDBGrid)

public:
    using TDBGrid::ScrollBarAction;

protected:
    using TDBGrid::TDBGrid;
};

TEST_F(DBGrid, scrollBarActionsAndTheWheelMoveTheDataSetAndTheBarShowsTheRecord)
{
    auto *barGrid = TBarDBGrid::Create(form.get());
    barGrid->SetBounds(0, 0, 600, 260);
    barGrid->SetDefaultRowHeight(20);
    barGrid->SetParent(form.get());
    // The fixture's grid is taken off the form to leave its place to this one; it stays bound to
    // the same source.
    grid->SetParent(nullptr);
    barGrid->SetDataSource(source);
    QCoreApplication::processEvents();
    // This grid keeps its default border and scroll bars, so the page size is asked of it instead
    // of being worked out as in wholeLines.
    const int page = barGrid->VisibleRowCount();
    ASSERT_GT(page, 1);
    struct Case
    {
        const char *name;
        int code;
        int position;
        int recNo;
    };
    // The cases run in order, each from the record the one before left: 1, 2, 2 + page, 30, 29, 1,
    // 17 and a page back from there. Thumb positions count from 0, so 16 means record 17;
    // tracking, unlike the final position, moves nothing.
    const Case cases[] {
        {"line down", SB_LINEDOWN, 0, 2},
        {"page down", SB_PAGEDOWN, 0, 2 + page},
        {"bottom", SB_BOTTOM, 0, 30},
        {"line up", SB_LINEUP, 0, 29},
        {"top", SB_TOP, 0, 1},
        {"thumb at 16 of 0..29", SB_THUMBPOSITION, 16, 17},
        {"page up", SB_PAGEUP, 0, std::max(1, 17 - page)},
        {"thumb tracking leaves the record", SB_THUMBTRACK, 25, std::max(1, 17 - page)},
    };
    QScrollBar *bar = barGrid->ScrollBarOf(sbVertical);
    ASSERT_NE(bar, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        barGrid->ScrollBarAction(sbVertical, c.code, c.position);
        EXPECT_EQ(dataSet->RecNo(), c.recNo);
        // Thirty records give the bar a range of 0 to 29, and its value must follow the data set
        // after each action, including those that arrive without a position.
        EXPECT_EQ(bar->maximum(), 29);
        EXPECT_EQ(bar->value(), c.recNo - 1);
        EXPECT_EQ(barGrid->Row(), barGrid->FixedRows() + barGrid->RecordLines().CurrentRecord());
    }
    QWidget *viewport = static_cast<QAbstractScrollArea *>(barGrid->Handle())->viewport();
    const int before = dataSet->RecNo();
    // An angle delta of -120 is one usual wheel step towards the user, and here it is worth one
    // record.
    QWheelEvent down(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(),
        QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &down);
    EXPECT_EQ(dataSet->RecNo(), before + 1);
}

TEST_F(DBGrid, cellAndTitleClicksNameTheirColumn)
{
    auto *probe = TDBGridEventProbe::Create(form.get());
    grid->OnCellClick = MakeMethod<&TDBGridEventProbe::CellClick>(probe);
    grid->OnTitleClick = MakeMethod<&TDBGridEventProbe::TitleClick>(probe);
    const QStringList &log = probe->log;
    QWidget *viewport = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    const auto centre
        = [&](int col, int row) { return grid->CellRect(col, row).toQRect().center(); };
    // Grid column 4 is PRICE behind the indicator, and row 2 is the second record. The click on
    // the title afterwards must not move the record, so it is still 2 at the end.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, centre(4, 2));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, centre(2, 0));
    EXPECT_EQ(log, (QStringList {u"cell PRICE"_s, u"title NAME"_s}));
    EXPECT_EQ(dataSet->RecNo(), 2);
}

TEST_F(DBGrid, aFreedDataSourceLeavesTheGridUnbound)
{
    // The grid holds a reference to the source and has to let go of it when the source is freed;
    // the automatic columns disappear with it.
    source->Free();
    source = nullptr;
    EXPECT_EQ(grid->DataSource(), nullptr);
    EXPECT_EQ(grid->ShownColumnCount(), 0);
    // Painting without a source or columns must work too, so the unbound grid is drawn before
    // anything is bound again.
    grid->Repaint();
    QCoreApplication::processEvents();
    // A field freed while shown leaves its column empty.
    TDataSource *again = TDataSource::Create(form.get());
    again->SetDataSet(dataSet);
    grid->SetDataSource(again);
    TColumn *price = grid->ShownColumn(3);
    ASSERT_EQ(price->Field(), field(u"PRICE"));
    // The data set stays open and the column stays shown, so the following repaint meets a column
    // whose field is null.
    price->Field()->Free();
    EXPECT_EQ(price->Field(), nullptr);
    grid->Repaint();
    QCoreApplication::processEvents();
}

TEST_F(DBGrid, aFormTextWithColumnsAndOptionsReadsAndWritesBackUnchanged)
{
    // The reader creates components from the class names in the text, so the classes have to be
    // registered before the text is read.
    RegisterClasses({TForm::classInfo(), TMemDataSet::classInfo(), TDataSource::classInfo()});
    // A memory data set's rows are not part of a form text.
    dataSet->Close();
    // The defaults and the automatic columns are not written; nor are the lines the grid
    // counts itself.
    const QString plain = writeFormText(form.get());
    EXPECT_FALSE(plain.contains(u"Options"_s)) << plain.toStdString();
    EXPECT_FALSE(plain.contains(u"Columns"_s));
    EXPECT_FALSE(plain.contains(u"ColCount"_s));
    EXPECT_FALSE(plain.contains(u"ColWidths"_s));

    TColumn *name = grid->Columns()->Add();
    name->SetFieldName(u"NAME"_s);
    name->Title()->SetCaption(u"Товар"_s);
    name->SetWidth(150);
    TColumn *price = grid->Columns()->Add();
    price->SetFieldName(u"PRICE"_s);
    price->SetReadOnly(true);
    price->SetVisible(false);
    grid->SetOptions({TDBGridOption::dgTitles, TDBGridOption::dgRowSelect,
        TDBGridOption::dgMultiSelect, TDBGridOption::dgAlwaysShowSelection});
    grid->SetReadOnly(true);
    const QString text = writeFormText(form.get());
    // The options are written in an order of their own, not in the order they were given:
    // dgAlwaysShowSelection comes before dgMultiSelect here.
    EXPECT_TRUE(text.contains(u"Options = [dgTitles, dgRowSelect, dgAlwaysShowSelection, "
                              u"dgMultiSelect]"_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"Title.Caption = "_s));
    EXPECT_FALSE(text.contains(u"ColWidths"_s));
    // The first form goes before the text is read, so what is checked below can come from the text
    // alone. From here on dataSet, source and grid must not be used.
    form.reset();

    TStringStream input(text);
    TReader reader(&input);
    OwnedPtr<TComponent> read(reader.ReadRootComponent(nullptr));
    ASSERT_NE(read, nullptr);
    auto *readGrid = static_cast<TDBGrid *>(read->FindComponent(u"GoodsGrid"_s));
    ASSERT_NE(readGrid, nullptr);
    EXPECT_TRUE(readGrid->ReadOnly());
    ASSERT_EQ(readGrid->Columns()->Count(), 2);
    EXPECT_EQ(readGrid->Columns()->Items(0)->Title()->Caption(), u"Товар"_s);
    EXPECT_EQ(readGrid->Columns()->Items(0)->Width(), 150);
    EXPECT_FALSE(readGrid->Columns()->Items(1)->Visible());
    EXPECT_TRUE(readGrid->Columns()->Items(1)->ReadOnly());
    // The source is stored by name, so the reader has to link the grid to the source of the form
    // it has just read.
    EXPECT_EQ(readGrid->DataSource(), read->FindComponent(u"GoodsSource"_s));
    // Writing the read form again compares everything the text holds, including properties not
    // checked one by one above.
    EXPECT_EQ(writeFormText(read.get()), text);
}

TEST_F(DBGrid, tabRunsAlongTheRowAndOnToTheNextRecord)
{
    // Index 3 is the last column, so the second Tab wraps to the first column of the next record,
    // and Shift+Tab takes the same step back to record 1.
    grid->SetSelectedIndex(2);
    press(VK_TAB);
    EXPECT_EQ(grid->SelectedIndex(), 3);
    press(VK_TAB);
    EXPECT_EQ(grid->SelectedIndex(), 0);
    EXPECT_EQ(dataSet->RecNo(), 2);
    press(VK_TAB, {ssShift});
    EXPECT_EQ(grid->SelectedIndex(), 3);
    EXPECT_EQ(dataSet->RecNo(), 1);
    TDBGridOptions options = grid->Options();
    options.exclude(TDBGridOption::dgTabs);
    grid->SetOptions(options);
    press(VK_TAB);
    EXPECT_EQ(grid->SelectedIndex(), 3) << "without dgTabs Tab leaves the grid alone";
}

TEST_F(DBGrid, eachDataCellIsDrawnForItsOwnRecordAndTheCurrentOneStays)
{
    auto *probe = TDBGridEventProbe::Create(form.get());
    grid->OnDrawColumnCell = MakeMethod<&TDBGridEventProbe::DrawColumnCell>(probe);
    // The current record is moved off the first line, so drawing the lines above and below it has
    // to visit other records and then return to the fifth.
    dataSet->MoveBy(4);
    QImage image(grid->Handle()->size(), QImage::Format_RGB32);
    grid->Handle()->render(&image);
    QStringList ids;
    // Expects each visible record once and from top to bottom; the current record repeated on all
    // lines would give 5 throughout.
    for (int id = 1; id <= wholeLines(); ++id)
        ids << QString::number(id);
    EXPECT_EQ(probe->log, ids);
    EXPECT_EQ(dataSet->RecNo(), 5);
    EXPECT_EQ(field(u"ID")->AsInteger(), 5);
}

TEST_F(DBGrid, SavesAPicture)
{
    grid->SetSelectedField(field(u"NAME"));
    dataSet->MoveBy(2);
    // Leaves record 3 in edit with the editor open, so the picture shows the editor as well as the
    // cells.
    type(u"Изменено"_s);
    QImage image(form->Handle()->size(), QImage::Format_RGB32);
    // A colour not expected in the form makes areas that nothing painted stand out in the picture.
    image.fill(Qt::magenta);
    form->Handle()->render(&image);
    const QString folder
        = QCoreApplication::applicationDirPath() + u"/"_s + QStringLiteral(KIV_GRIDS_TEST_OUTPUT);
    // Saving does not create folders, so the path is made first; an existing folder is fine.
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + u"/tdbgrid.png"_s));
}

} // namespace
} // namespace kiv
