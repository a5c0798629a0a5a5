// The record grid on the offscreen platform: its widths, its keys, several records side by side,
// the parameter hint of the list metadata, and its picture.
#include "controls/controlsstartup.h"
#include "controls/grids/kivdbrecgrid.h"
#include "controls/text/ttexttitle.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datasets/kivdbparams.h"
#include "data/descriptors/ilistdesc.h"
#include "data/descriptors/tlistdesc.h"
#include "data/registry/tdbdesclist.h"
#include "dbgrid_testing.h"
#include "env/trootenv.h"
#include "platform/classes/classbuilder.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tfields.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/keyboard.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>
#include <utility>

namespace kiv::recgrid_test {
using namespace Qt::StringLiterals;
using dbgrid_testing::TCanceledMemDataSet;
using dbgrid_testing::TListedMemDataSet;

// Adds only its class declaration and the inherited constructors, so the tests exercise the
// behaviour of TKIVDBRecordGrid itself.
class TRecordGrid : public TKIVDBRecordGrid
{
    KIV_CLASS(TRecordGrid, TKIVDBRecordGrid)

protected:
    using TKIVDBRecordGrid::TKIVDBRecordGrid;
};

// The root id is kept as text, so that a test can compare it without knowing the type inside the
// variant.
struct HookCall
{
    QString field;
    QString rootId;
    int number = 0;
    int position = 0;
};
// Global because the hook is a plain function with no fixture to write to; SetUp empties it, so
// the counts in a test start from zero.
QList<HookCall> g_hookCalls;

// Answers through the text reference. The answer contains both numbers, for example ":-5 параметр
// № 3" for number -5 at position 3, so a hint shows which parameter it was made for.
void recordingHook(QString &text, TField *field, const Variant &rootId, int number, int position)
{
    g_hookCalls << HookCall {field->FieldName(), rootId.toString(), number, position};
    text = u":%1 параметр № %2"_s.arg(number).arg(position);
}

// Twelve fields over twenty records of the list metadata.
class RecordGrid : public ::testing::Test
{
protected:
    // Fills the data set before any grid is linked to it, then builds the window and attaches the
    // source last. The data set, the source and the grid are created with the form as owner, so
    // the fixture keeps only plain pointers to them.
    void SetUp() override
    {
        RegisterControlsClasses();
        RegisterDbClasses();
        InitRootEnv();
        g_hookCalls.clear();
        // The cache is shared by all grids and outlives a test; an answer left in it would keep
        // the hook from being called and break the call counts.
        TKIVDBRecordGrid::ClearParamHintCache();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 800, 400);
        dataSet = TListedMemDataSet::Create(form.get());
        const QStringList names {u"ID"_s, u"ROOTID"_s, u"NAME"_s, u"CAPTION"_s, u"TABLENAME"_s,
            u"SELECTSQL"_s, u"INSERTSQL"_s, u"MODIFYSQL"_s, u"DELETESQL"_s, u"KEYFIELDS"_s,
            u"ORDERBY"_s, u"NOTE"_s};
        // ID and ROOTID become integer fields because their names end in "ID"; the other ten are
        // strings of 60.
        for (const QString &name : names)
            dataSet->FieldDefs()->Add(name, name.endsWith(u"ID"_s) ? ftInteger : ftString, 60);
        dataSet->Open();
        dataSet->FieldByName(u"NAME"_s)->SetDisplayLabel(u"Имя списка"_s);
        dataSet->FieldByName(u"CAPTION"_s)->SetDisplayLabel(u"Заголовок"_s);
        // ROOTID is 100 + ID, so the two cannot be confused: the first record has ID 1 and ROOTID
        // 101, the value the hint test expects in the hook.
        for (int id = 1; id <= 20; ++id) {
            dataSet->Append();
            dataSet->FieldByName(u"ID"_s)->SetAsInteger(id);
            dataSet->FieldByName(u"ROOTID"_s)->SetAsInteger(100 + id);
            dataSet->FieldByName(u"NAME"_s)->SetAsString(u"список_%1"_s.arg(id));
            dataSet->FieldByName(u"CAPTION"_s)->SetAsString(u"Товары %1"_s.arg(id));
            dataSet->FieldByName(u"TABLENAME"_s)->SetAsString(u"ITEMS"_s);
            dataSet->FieldByName(u"SELECTSQL"_s)->SetAsString(u"SELECT * FROM ITEMS"_s);
            dataSet->FieldByName(u"INSERTSQL"_s)->SetAsString(u"EXEC INS_ITEM :1, :2"_s);
            // Numbers and positions differ here on purpose of the hint tests: 5 is the second
            // parameter and -5 the third, so mixing up the two shows.
            dataSet->FieldByName(u"MODIFYSQL"_s)->SetAsString(u"EXEC UPD_ITEM :1, :5, :-5"_s);
            dataSet->FieldByName(u"DELETESQL"_s)->SetAsString(u"EXEC DEL_ITEM :1"_s);
            dataSet->Post();
        }
        // Appending leaves the cursor on the last record, while the tests count from ID 1.
        dataSet->First();
        // Set after the loop, which still has to write ID.
        dataSet->FieldByName(u"ID"_s)->SetReadOnly(true);
        source = TDataSource::Create(form.get());
        source->SetDataSet(dataSet);
        grid = TRecordGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetBounds(0, 0, 800, 400);
        grid->SetParent(form.get());
        form->Show();
        // By now the grid has its size, its parent and a shown form; processing the events
        // afterwards lets pending layout and painting finish before a test measures anything.
        grid->SetDataSource(source);
        QCoreApplication::processEvents();
    }
    // The form goes before the descriptors, because the data set it owns holds a plain pointer to
    // one of them. The hook and the cache are reset too, since both live outside the fixture.
    void TearDown() override
    {
        SetParamDescriptionHook(nullptr);
        TKIVDBRecordGrid::ClearParamHintCache();
        form.reset();
        descs.reset();
        ClearAliasLists();
        DoneRootEnv();
        UnregisterControlsClasses();
    }
    // Names the list whose records the data set is taken to hold; the hint tests use it to switch
    // between metadata lists and an ordinary one. Calling it again only changes the name.
    void nameList(const QString &name)
    {
        // Created on the first call, the alias list before the descriptors, so tests that name no
        // list do without both.
        if (!descs) {
            aliasList.reset(AliasListOf(nullptr));
            descs.reset(TDBDescList::Create(TListDesc::classInfo()));
        }
        dataSet->list = static_cast<TListDesc *>(descs->ForceItem(name));
    }
    // Gives the index of the field's line on the card, counted from 0, or -1 when the grid has no
    // such field. Callers pass the result straight on, so the name has to be one from SetUp.
    int position(const QString &name)
    {
        for (int i = 0; i < grid->VectorCount(); ++i)
            if (dbgrid_testing::dbVector(grid, i)->FieldName() == name)
                return i;
        return -1;
    }
    int currentId() const { return dataSet->FieldByName(u"ID"_s)->AsInteger(); }
    // KeyDown can change the key it is given, and the changed value is returned: 0 tells the
    // caller that the grid dropped the key.
    Word press(Word key, TShiftState shift = {})
    {
        grid->KeyDown(key, shift);
        return key;
    }
    // The point over the character of the field's text at the index, in the first record column.
    QPoint overCharacter(const QString &field, int index)
    {
        const QString text = dataSet->FieldByName(field)->AsString();
        int col = 0;
        int row = 0;
        // The card is flipped, so the field's line becomes the row and the record's line the
        // column; the mapping does the swap.
        grid->MapToColRow(grid->VecToLine(position(field)), grid->RecToLine(0), col, row);
        const TRect cell = grid->CellRect(col, row);
        const QFontMetrics metrics(grid->Font()->toQFont());
        // The text before the index is measured in the grid's font, and one more pixel moves the
        // point onto the character itself. Index 0 gives the cell's left edge plus 1.
        return {cell.Left + metrics.horizontalAdvance(text.left(index)) + 1,
            (cell.Top + cell.Bottom) / 2};
    }

    // Owns the three objects below, whose pointers must not be used once it has been reset.
    OwnedPtr<TForm> form;
    TListedMemDataSet *dataSet = nullptr;
    TDataSource *source = nullptr;
    TRecordGrid *grid = nullptr;
    OwnedPtr<TKIVAliasList> aliasList;
    OwnedPtr<TDBDescList> descs;
};

// One record column is shown although the data set holds twenty records, and each of the twelve
// fields is a line.
TEST_F(RecordGrid, IsAFlippedCardWithBothBars)
{
    EXPECT_TRUE(grid->Flipped());
    EXPECT_EQ(grid->ScrollBars(), ssBoth);
    EXPECT_EQ(grid->VectorCount(), 12);
    EXPECT_EQ(grid->RecordCount(), 1);
    EXPECT_EQ(grid->RowCount(), 12 + grid->FixedVecCount()) << "fields are rows";
}

TEST_F(RecordGrid, FirstColWidthSwitchesTheCaptionColumn)
{
    grid->SetFirstColWidth(140);
    EXPECT_TRUE(grid->Options().contains(dgTitles));
    EXPECT_EQ(grid->ColWidths(0), 140);
    // The grid is 800 wide, so 140 for the captions leaves about 660, less the scroll bar and
    // lines; the limit leaves room for these.
    EXPECT_GT(grid->ColWidths(1), 500) << "the value column fills the rest";
    grid->SetFirstColWidth(0);
    EXPECT_FALSE(grid->Options().contains(dgTitles));
    EXPECT_EQ(grid->FixedRecCount(), 0);
    // Without the caption column the values move from column 0's right neighbour to column 0
    // itself.
    EXPECT_GT(grid->ColWidths(0), 700) << "the value column alone fills the grid";
    // The same width again still sets the option: titles switched on by hand go again.
    TKIVDBGridOptions options = grid->Options();
    options.set(dgTitles, true);
    grid->SetOptions(options);
    grid->SetFirstColWidth(0);
    EXPECT_FALSE(grid->Options().contains(dgTitles));
}

// The card has one line per field: a title of several levels, or padded with line breaks for
// the list's title rows, shows whole on that line.
TEST_F(RecordGrid, ATitleOfSeveralLinesShowsOnOneLine)
{
    // Line breaks at the end vanish and one between words becomes a space. After a hyphen the
    // break and the hyphen both go, which joins the halves: "спис-" and "ка" give "списка".
    const std::pair<QString, QString> labels[] = {
        {u"Имя списка\r"_s, u"Имя списка"_s},
        {u"Имя\rсписка"_s, u"Имя списка"_s},
        {u"Заголовок\rсписка\r\r"_s, u"Заголовок списка"_s},
        {u"Имя списка"_s, u"Имя списка"_s},
        {u"Имя спис-\rка"_s, u"Имя списка"_s},
    };
    TField *name = dataSet->FieldByName(u"NAME"_s);
    for (const auto &[label, line] : labels) {
        // Changing the field's label is enough: the grid's title follows without being linked
        // again.
        name->SetDisplayLabel(label);
        EXPECT_EQ(dbgrid_testing::dbVector(grid, position(u"NAME"_s))->Title()->Caption(), line)
            << label.toStdString();
        EXPECT_EQ(name->DisplayLabel(), label) << "the field keeps its label";
    }
}

TEST_F(RecordGrid, OneRecordColumnMovesBetweenFieldsOnly)
{
    grid->SetFirstColWidth(140);
    // A second width of 0 gives a single record column, and this is what turns the side keys off.
    grid->SetSecondColWidth(0);
    ASSERT_FALSE(grid->SideKeysEnabled());
    // From ID 1 to ID 5, so there are records on both sides and a Left or Right that was not
    // dropped would change the ID.
    dataSet->MoveBy(4);
    grid->GotoVector(2);
    EXPECT_EQ(press(VK_RIGHT), 0) << "dropped";
    EXPECT_EQ(press(VK_LEFT), 0) << "dropped";
    EXPECT_EQ(currentId(), 5);
    EXPECT_EQ(grid->CurrentVecPos(), 2);
    // Remapped to Right, which on the flipped card moves to the next field, not to the next
    // record.
    press(VK_DOWN);
    EXPECT_EQ(grid->CurrentVecPos(), 3);
    press(VK_UP);
    EXPECT_EQ(grid->CurrentVecPos(), 2);
    press(VK_NEXT);
    EXPECT_EQ(grid->CurrentVecPos(), 11) << "PageDown goes to the last field";
    press(VK_PRIOR);
    EXPECT_EQ(grid->CurrentVecPos(), 0);
    // Ctrl+Down is the core's Down: the next record.
    press(VK_DOWN, {ssCtrl});
    EXPECT_EQ(currentId(), 6);
}

TEST_F(RecordGrid, SeveralRecordsSideBySide)
{
    grid->SetFirstColWidth(140);
    grid->SetSecondColWidth(150);
    ASSERT_TRUE(grid->SideKeysEnabled());
    // 800 - 140 = 660 has room for four columns of 150 and part of a fifth; the bounds allow for
    // the scroll bar and for how a partly visible column is counted.
    EXPECT_GE(grid->RecordCount(), 3) << "several record columns";
    EXPECT_LE(grid->RecordCount(), 5);
    EXPECT_EQ(grid->DefaultColWidth(), 150);
    EXPECT_EQ(currentId(), 1);
    // With side keys on, Right is remapped to Down, the step to the next record.
    press(VK_RIGHT);
    press(VK_RIGHT);
    EXPECT_EQ(currentId(), 3);
    press(VK_LEFT);
    EXPECT_EQ(currentId(), 2);
    EXPECT_EQ(grid->GetCurrentRecord(), 1) << "the second record column";
}

// Moving past the last record column moves the card by a record: what the window shows is what
// a whole repaint shows (the current column's look included).
TEST_F(RecordGrid, MovingPastTheLastColumnLeavesNoStalePixels)
{
    grid->SetFirstColWidth(140);
    grid->SetSecondColWidth(150);
    // The focus is set first, so that the current cell is compared with its focused look.
    grid->SetFocus();
    QCoreApplication::processEvents();
    const int columns = grid->RecordCount();
    ASSERT_GE(columns, 3);
    // With 4 columns these are 7 steps: 3 stay within the visible columns and 4 move the card,
    // ending on ID 8.
    for (int step = 0; step < columns + 3; ++step) {
        press(VK_RIGHT);
        // Lets the window paint the change, since the comparison is about what partial painting
        // leaves behind.
        QCoreApplication::processEvents();
        EXPECT_EQ(currentId(), step + 2);
        EXPECT_TRUE(dbgrid_testing::showsWhatAWholeRepaintShows(grid)) << "step " << step;
    }
    // The same number of steps leads back to the first record, so the card is moved in the other
    // direction as well.
    for (int step = 0; step < columns + 3; ++step) {
        press(VK_LEFT);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dbgrid_testing::showsWhatAWholeRepaintShows(grid)) << "back, step " << step;
    }
}

TEST_F(RecordGrid, ParameterHintCallsTheHookOncePerParameter)
{
    nameList(u"фп_списки"_s);
    SetParamDescriptionHook(recordingHook);
    const QString text = dataSet->FieldByName(u"MODIFYSQL"_s)->AsString();
    // One past the minus sign, on the digit; the reference still has to be read as -5.
    const QPoint minusFive = overCharacter(u"MODIFYSQL"_s, int(text.indexOf(u"-5"_s)) + 1);
    EXPECT_EQ(grid->GetHintAt(minusFive.x(), minusFive.y()), u":-5 параметр № 3"_s);
    ASSERT_EQ(g_hookCalls.size(), 1);
    EXPECT_EQ(g_hookCalls[0].field, u"MODIFYSQL"_s);
    // The ROOTID of the first record, 100 + 1.
    EXPECT_EQ(g_hookCalls[0].rootId, u"101"_s);
    EXPECT_EQ(g_hookCalls[0].number, -5);
    EXPECT_EQ(g_hookCalls[0].position, 3);
    // Another place of the same parameter: the cache answers.
    const QPoint colon = overCharacter(u"MODIFYSQL"_s, int(text.indexOf(u":-5"_s)));
    EXPECT_EQ(grid->GetHintAt(colon.x(), colon.y()), u":-5 параметр № 3"_s);
    EXPECT_EQ(g_hookCalls.size(), 1);
    // The same number in another statement is that statement's parameter.
    const QString insert = dataSet->FieldByName(u"INSERTSQL"_s)->AsString();
    // The new call shows that an answer is kept per statement, not per grid.
    const QPoint two = overCharacter(u"INSERTSQL"_s, int(insert.indexOf(u"2"_s)));
    EXPECT_EQ(grid->GetHintAt(two.x(), two.y()), u":2 параметр № 2"_s);
    EXPECT_EQ(g_hookCalls.size(), 2);
}

TEST_F(RecordGrid, ParameterHintOnlyOverTheMetadataStatements)
{
    SetParamDescriptionHook(recordingHook);
    const QString text = dataSet->FieldByName(u"MODIFYSQL"_s)->AsString();
    nameList(u"ТОВАРЫ"_s);
    // The first "5" in the text belongs to ":5", the second parameter, not to ":-5".
    const QPoint point = overCharacter(u"MODIFYSQL"_s, int(text.indexOf(u"5"_s)));
    EXPECT_NE(grid->GetHintAt(point.x(), point.y()), u":5 параметр № 2"_s);
    nameList(u"рп_списки"_s);
    const QPoint name = overCharacter(u"NAME"_s, 3);
    grid->GetHintAt(name.x(), name.y());
    // Covers both attempts so far: a statement of an ordinary list, and a metadata list with the
    // mouse over a field that is no statement.
    EXPECT_TRUE(g_hookCalls.isEmpty());
    EXPECT_EQ(grid->GetHintAt(point.x(), point.y()), u":5 параметр № 2"_s);
    SetParamDescriptionHook(nullptr);
    // The answer from the previous hint is cached and could be given again without a hook, so
    // removing the hook alone would not show the difference.
    TKIVDBRecordGrid::ClearParamHintCache();
    EXPECT_NE(grid->GetHintAt(point.x(), point.y()), u":5 параметр № 2"_s);
    // The single call is the one made for the metadata statement while the hook was set.
    EXPECT_EQ(g_hookCalls.size(), 1);
}

TEST_F(RecordGrid, SavesAPictureOfTheCard)
{
    grid->SetFirstColWidth(140);
    grid->SetSecondColWidth(0);
    nameList(u"фп_списки"_s);
    SetParamDescriptionHook(recordingHook);
    grid->GotoVector(position(u"NAME"_s));
    const QString text = dataSet->FieldByName(u"MODIFYSQL"_s)->AsString();
    const QPoint point = overCharacter(u"MODIFYSQL"_s, int(text.indexOf(u"-5"_s)));
    const QString hint = grid->GetHintAt(point.x(), point.y());
    ASSERT_FALSE(hint.isEmpty());
    QImage image = dbgrid_testing::renderGrid(grid);
    // The hint as its window would show it, below the mouse.
    QPainter painter(&image);
    const QFontMetrics metrics(painter.font());
    // Centred text in a box 8 wider and 4 higher than itself has 4 pixels free at each side and 2
    // above and below.
    QRect box(point + QPoint(8, 14), metrics.size(0, hint) + QSize(8, 4));
    painter.fillRect(box, QColor(255, 255, 225));
    painter.setPen(Qt::black);
    // An outline one pixel wide is drawn one pixel beyond the rectangle's width and height, so
    // both are reduced to keep it on the filled box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.drawText(box, Qt::AlignCenter, hint);
    // The painter has to let go of the image before it is saved and read.
    painter.end();
    const QString folder = QStringLiteral(KIV_CONTROLS_TEST_OUTPUT);
    // Saving does not create missing folders.
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + u"/record-grid.png"_s));
    // With a first width of 140 the point at x 70 lies in the caption column and the one at x 400
    // in the value column, so both columns are checked for paint.
    EXPECT_NE(image.pixelColor(70, 30), QColor(Qt::magenta));
    EXPECT_NE(image.pixelColor(400, 30), QColor(Qt::magenta));
}

} // namespace kiv::recgrid_test
