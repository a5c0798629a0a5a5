// The data-aware grid over an in-memory data set, shown offscreen.
#include "controls/controlsstartup.h"
#include "controls/grids/kivdbgrid.h"
#include "controls/text/ttexttitle.h"
#include "dbgrid_testing.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/classbuilder.h"
#include "platform/core/exceptions.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tfields.h"
#include "platform/db/tmemdataset.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace kiv::dbgrid_grid_test {
using namespace Qt::StringLiterals;

// The list-like grid noting its vector changes.
class TProbeDBGrid : public dbgrid_testing::TListLikeDBGrid
{
    KIV_CLASS(TProbeDBGrid, dbgrid_testing::TListLikeDBGrid)

public:
    using TKIVCustomDBGrid::DoMouseWheelDown;
    using TKIVCustomDBGrid::DoMouseWheelUp;
    // The vector changes seen, "exit N" and "enter N" with the current position.
    QStringList colLog;
    // A vector OnColExit's handler moves to, or -1.
    int moveOnExit = -1;

protected:
    using TListLikeDBGrid::TListLikeDBGrid;
    void DoColExit() override
    {
        colLog << u"exit %1"_s.arg(CurrentVecPos());
        if (moveOnExit >= 0)
            GotoVector(moveOnExit);
        TKIVCustomDBGrid::DoColExit();
    }
    void DoColEnter() override
    {
        colLog << u"enter %1"_s.arg(CurrentVecPos());
        TKIVCustomDBGrid::DoColEnter();
    }
};

using dbgrid_testing::TCanceledMemDataSet;

// With the plain vector class its vectors are stored ones.
class TProbeStoredDBGrid : public TKIVCustomDBGrid
{
    KIV_CLASS(TProbeStoredDBGrid, TKIVCustomDBGrid)

protected:
    using TKIVCustomDBGrid::TKIVCustomDBGrid;
    void DataSetScrolled(int) override { }
    void ApplyVectorWidths() override { }
};

// Thirty goods: ID, NAME, PRICE (negative on every fifth), PASSWORD, FILEPATH and a TEXTCOLOR
// of -i.
class DBGridGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterControlsClasses();
        RegisterDbClasses();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 800, 400);
        dataSet = TCanceledMemDataSet::Create(form.get());
        for (const auto &[name, type, size] :
            std::initializer_list<std::tuple<const char *, TFieldType, int>> {{"ID", ftInteger, 0},
                {"NAME", ftString, 20}, {"PRICE", ftCurrency, 0}, {"PASSWORD", ftString, 10},
                {"FILEPATH", ftString, 80}, {"TEXTCOLOR", ftInteger, 0}})
            dataSet->FieldDefs()->Add(QString::fromUtf8(name), type, size);
        dataSet->Open();
        for (int id = 1; id <= 30; ++id) {
            dataSet->Append();
            if (id != 2)
                dataSet->FieldByName(u"ID"_s)->SetAsInteger(id);
            dataSet->FieldByName(u"NAME"_s)->SetAsString(u"Товар %1"_s.arg(id));
            dataSet->FieldByName(u"PRICE"_s)->SetAsFloat(id % 5 == 0 ? -id * 10.5 : id * 10.5);
            dataSet->FieldByName(u"PASSWORD"_s)->SetAsString(u"тайна"_s);
            dataSet->FieldByName(u"FILEPATH"_s)->SetAsString(u"/docs/%1.pdf"_s.arg(id));
            dataSet->FieldByName(u"TEXTCOLOR"_s)->SetAsInteger(-(id % 16));
            dataSet->Post();
        }
        dataSet->First();
        source = TDataSource::Create(form.get());
        source->SetDataSet(dataSet);
        grid = TProbeDBGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetBounds(0, 0, 800, 400);
        grid->SetDefaultRowHeight(20);
        grid->SetScrollBars(ssNone);
        grid->SetParent(form.get());
        grid->Columns()->SetHidden(u"TEXTCOLOR"_s);
        form->Show();
        grid->SetDataSource(source);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        UnregisterControlsClasses();
    }
    QStringList vectorNames() const
    {
        QStringList names;
        for (int i = 0; i < grid->Vectors()->Count(); ++i)
            names << grid->Vectors()->Items(i)->GetName();
        return names;
    }
    TKIVDBVector *vector(int i) const { return dbgrid_testing::dbVector(grid, i); }
    QImage render() const { return dbgrid_testing::renderGrid(grid); }

    OwnedPtr<TForm> form;
    TMemDataSet *dataSet = nullptr;
    TDataSource *source = nullptr;
    TProbeDBGrid *grid = nullptr;
};

TEST_F(DBGridGui, VectorsFollowTheFieldsAndTheLists)
{
    EXPECT_EQ(vectorNames(),
        (QStringList {u"ID"_s, u"NAME"_s, u"PRICE"_s, u"PASSWORD"_s, u"FILEPATH"_s}));
    EXPECT_EQ(grid->TextColorFieldName(), u"TEXTCOLOR"_s);
    EXPECT_EQ(vector(1)->Title()->Caption(), u"NAME"_s);

    grid->Columns()->SetVisible(u"TEXTCOLOR"_s);
    EXPECT_EQ(vectorNames().last(), u"TEXTCOLOR"_s);
    grid->Columns()->SetHidden(u"*"_s);
    grid->Columns()->SetVisible(u"PRICE"_s);
    EXPECT_EQ(vectorNames(), (QStringList {u"PRICE"_s}));
}

TEST_F(DBGridGui, RecordLinesAreTheFullyVisibleLinesOfTheWindow)
{
    // 400 pixels less the title line, lines of 20 pixels.
    // The viewport less the title line, each line with its grid line: the whole lines, the last
    // one's grid line may fall outside (here it does: 18 cells fit, 17 with their grid lines).
    QWidget *viewport = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    const int lineHeight = grid->DefaultRowHeight() + grid->GridLineWidth();
    const int visible = (viewport->height() - lineHeight + grid->GridLineWidth()) / lineHeight;
    ASSERT_EQ(visible, 18) << viewport->height();
    EXPECT_EQ(grid->DataLink()->BufferCount(), visible);
    EXPECT_EQ(grid->RecordCount(), visible);
    EXPECT_EQ(grid->GetCurrentRecord(), 0);
    dataSet->Last();
    EXPECT_EQ(grid->GetCurrentRecord(), visible - 1);
    EXPECT_EQ(grid->GetIndicatorKind(), 2);
    dataSet->Edit();
    EXPECT_EQ(grid->GetIndicatorKind(), 3);
    EXPECT_EQ(grid->GetEditState(), 2);
    dataSet->Cancel();
    dataSet->Append();
    EXPECT_EQ(grid->GetIndicatorKind(), 4);
    EXPECT_EQ(grid->GetEditState(), 3);
    dataSet->Cancel();
}

TEST_F(DBGridGui, ResizingRecountsTheRecordLines)
{
    const int tall = grid->DataLink()->BufferCount();
    grid->SetBounds(0, 0, 800, 200);
    QCoreApplication::processEvents();
    const int lineHeight = grid->DefaultRowHeight() + grid->GridLineWidth();
    QWidget *viewport = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    const int visible = (viewport->height() - lineHeight + grid->GridLineWidth()) / lineHeight;
    ASSERT_LT(visible, tall);
    // Counted when the bounds change, before the viewport has its final size: within a line.
    EXPECT_LE(grid->DataLink()->BufferCount(), visible) << viewport->height();
    EXPECT_GE(grid->DataLink()->BufferCount(), visible - 1);
    EXPECT_EQ(grid->RecordCount(), grid->DataLink()->BufferCount());
}

TEST_F(DBGridGui, CellsShowTheFieldsTextsAndColours)
{
    EXPECT_EQ(vector(1)->GetDisplayText(), u"Товар 1"_s);
    EXPECT_EQ(vector(3)->GetPasswordChar(), u'*');
    EXPECT_EQ(vector(0)->GetPasswordChar(), QChar());
    EXPECT_EQ(vector(1)->GetMaxLength(), 20);
    // Row colour from TEXTCOLOR (-1 unchanged), a negative price red unless switched off.
    EXPECT_EQ(grid->GetCellTextColor(vector(1)), -1);
    dataSet->MoveBy(4);
    EXPECT_EQ(grid->GetCellTextColor(vector(1)), 0x800080); // -5: entry 5
    EXPECT_EQ(grid->GetCellTextColor(vector(2)), 0x0000FF);
    dataSet->Prior();
    EXPECT_EQ(grid->GetCellTextColor(vector(1)), 0x0000FF); // -4: entry 4
    grid->SetSummaRedColor(false);
    dataSet->Next();
    EXPECT_EQ(grid->GetCellTextColor(vector(2)), 0x800080);
}

TEST_F(DBGridGui, AStoredNameTheDataSetLacksShowsEmptyAndIsNotEditable)
{
    auto *stored = TProbeStoredDBGrid::Create(static_cast<TComponent *>(form.get()));
    stored->SetParent(form.get());
    stored->SetBounds(0, 0, 400, 200);
    TKIVDBGridVectors *columns = stored->Columns();
    // As a form stream gives them: in one layout bracket.
    stored->BeginLayout();
    columns->Clear();
    for (const QString &name : {u"NAME"_s, u"NOPE"_s, u"PRICE"_s})
        static_cast<TKIVDBVector *>(columns->Add())->SetName(name);
    stored->ApplyLayout();
    stored->SetDataSource(source);
    ASSERT_EQ(columns->Count(), 3);
    auto *missing = dynamic_cast<TKIVDBVector *>(columns->Items(1));
    auto *price = dynamic_cast<TKIVDBVector *>(columns->Items(2));
    EXPECT_EQ(columns->Items(0)->GetName(), u"NAME"_s);
    EXPECT_EQ(stored->DataLink()->FieldMapCount(), 3);
    EXPECT_EQ(stored->DataLink()->MappedFieldIndex(1), -1);
    EXPECT_EQ(missing->GetDisplayText(), u"(пусто)"_s);
    EXPECT_FALSE(missing->IsFieldEditable());
    EXPECT_EQ(price->GetField(), dataSet->FieldByName(u"PRICE"_s));
    EXPECT_TRUE(price->IsFieldEditable());
}

TEST_F(DBGridGui, ReadOnlyListAndFieldsDecideEditing)
{
    grid->Columns()->SetReadOnly(u"*;NAME"_s);
    EXPECT_TRUE(vector(1)->IsFieldEditable());
    EXPECT_FALSE(vector(2)->IsFieldEditable());
    grid->Columns()->SetReadOnly(u"PRICE"_s);
    EXPECT_TRUE(vector(1)->IsFieldEditable());
    EXPECT_FALSE(vector(2)->IsFieldEditable());
    EXPECT_TRUE(vector(2)->GetReadOnly());
}

TEST_F(DBGridGui, TextsWrittenIntoCellsReachTheFields)
{
    dataSet->Edit();
    vector(1)->SetEditText(u"Новый"_s);
    vector(0)->SetEditText(u""_s);
    EXPECT_EQ(dataSet->FieldByName(u"NAME"_s)->AsString(), u"Новый"_s);
    EXPECT_TRUE(dataSet->FieldByName(u"ID"_s)->IsNull());
    dataSet->Cancel();
}

TEST_F(DBGridGui, AnEditStartsTheDataSetAndAMovePostsTheEditorsText)
{
    grid->SetCurrentVecPos(1);
    ASSERT_TRUE(grid->CanEditCurrent());
    EXPECT_EQ(dataSet->State(), dsEdit);
    EXPECT_TRUE(grid->DataLink()->Modified());
    grid->StoreEditText(u"Переименован"_s);
    dataSet->Next();
    EXPECT_EQ(dataSet->State(), dsBrowse);
    dataSet->First();
    EXPECT_EQ(dataSet->FieldByName(u"NAME"_s)->AsString(), u"Переименован"_s);

    // An untouched integer stays Null after a post; PostEdits posts an open edit.
    dataSet->Next();
    grid->SetCurrentVecPos(1);
    ASSERT_TRUE(grid->CanEditCurrent());
    grid->StoreEditText(u"Второй"_s);
    grid->PostEdits();
    EXPECT_EQ(dataSet->State(), dsBrowse);
    EXPECT_EQ(dataSet->FieldByName(u"NAME"_s)->AsString(), u"Второй"_s);
    EXPECT_TRUE(dataSet->FieldByName(u"ID"_s)->IsNull());
}

TEST_F(DBGridGui, ARefusedTextKeepsTheRecordInEdit)
{
    grid->SetCurrentVecPos(0);
    ASSERT_TRUE(grid->CanEditCurrent());
    grid->StoreEditText(u"abc"_s);
    EXPECT_THROW(grid->PostEdits(), Exception);
    EXPECT_EQ(dataSet->State(), dsEdit);
    EXPECT_EQ(dataSet->FieldByName(u"ID"_s)->AsInteger(), 1);
    dataSet->Cancel();
}

TEST_F(DBGridGui, AReadOnlyLinkRefusesTheEditor)
{
    grid->SetCurrentVecPos(1);
    grid->DataLink()->SetReadOnly(true);
    EXPECT_FALSE(grid->CanEditCurrent());
    EXPECT_EQ(dataSet->State(), dsBrowse);
}

TEST_F(DBGridGui, AFreedDataSourceOrFieldLeavesTheGridUnbound)
{
    TField *price = dataSet->FieldByName(u"PRICE"_s);
    ASSERT_EQ(vector(2)->GetField(), price);
    source->Free();
    source = nullptr;
    EXPECT_EQ(grid->GetDataSource(), nullptr);
    EXPECT_FALSE(grid->IsDataActive());
    EXPECT_EQ(grid->Vectors()->Count(), 1);
    EXPECT_EQ(grid->RecordCount(), 1);
    QCoreApplication::processEvents();
    render();
}

TEST_F(DBGridGui, ClosingFreesTheFieldsAndUnbindsTheVectors)
{
    TField *price = dataSet->FieldByName(u"PRICE"_s);
    ASSERT_EQ(vector(2)->GetField(), price);
    // Closing frees the data set's default fields.
    dataSet->Close();
    EXPECT_EQ(grid->Vectors()->Count(), 1);
    EXPECT_EQ(vector(0)->GetField(), nullptr);
    EXPECT_EQ(vector(0)->GetDisplayText(), u"(пусто)"_s);
    QCoreApplication::processEvents();
    render();
}

TEST_F(DBGridGui, FastScrollingWithoutAProgramSettingTakesTheGivenInterval)
{
    // No program parameters: the default "Y" counts as 1, so the given value stands.
    grid->SetScrollDisableInterval(50);
    EXPECT_EQ(grid->ScrollDisableInterval(), 50);
    grid->SetScrollDisableInterval(0);
    EXPECT_EQ(grid->ScrollDisableInterval(), 0);
}

TEST_F(DBGridGui, AVectorChangeLeavesTheOldVectorBeforeEnteringTheNew)
{
    grid->SetCurrentVecPos(0);
    grid->GotoVector(2);
    EXPECT_EQ(grid->colLog, (QStringList {u"exit 0"_s, u"enter 2"_s}));
    EXPECT_EQ(grid->CurrentVecPos(), 2);
    // Past the last vector: clamped; the same vector again: nothing.
    grid->colLog.clear();
    grid->GotoVector(99);
    grid->GotoVector(4);
    EXPECT_EQ(grid->colLog, (QStringList {u"exit 2"_s, u"enter 4"_s}));
    // A handler of the exit that moves elsewhere wins: the outer move is abandoned, and the nested
    // move raises no second exit.
    grid->colLog.clear();
    grid->moveOnExit = 1;
    grid->GotoVector(0);
    EXPECT_EQ(grid->colLog, (QStringList {u"exit 4"_s, u"enter 1"_s}));
    EXPECT_EQ(grid->CurrentVecPos(), 1);
    EXPECT_FALSE(grid->InColExit());
}

TEST_F(DBGridGui, AVectorChangeWritesTheEditorBack)
{
    grid->SetCurrentVecPos(1);
    ASSERT_TRUE(grid->CanEditCurrent());
    grid->StoreEditText(u"Сменён"_s);
    grid->GotoVector(2);
    EXPECT_EQ(dataSet->FieldByName(u"NAME"_s)->AsString(), u"Сменён"_s);
    dataSet->Cancel();
}

TEST_F(DBGridGui, TheWheelAndScrollRecordsMoveTheDataSet)
{
    EXPECT_TRUE(grid->DoMouseWheelDown({}, {}));
    EXPECT_TRUE(grid->DoMouseWheelDown({}, {}));
    EXPECT_EQ(dataSet->RecNo(), 3);
    EXPECT_TRUE(grid->DoMouseWheelUp({}, {}));
    EXPECT_EQ(dataSet->RecNo(), 2);
    grid->ScrollRecords(20);
    EXPECT_EQ(dataSet->RecNo(), 22);
    EXPECT_EQ(grid->GetCurrentRecord(), grid->DataLink()->ActiveRecord());
    grid->ScrollRecords(-100);
    EXPECT_EQ(dataSet->RecNo(), 1);
    // Unbound: the wheel is the base grid's again.
    grid->SetDataSource(nullptr);
    EXPECT_FALSE(grid->DoMouseWheelDown({}, {}));
}

TEST_F(DBGridGui, FastScrollingHoldsTheOtherLinksUntilReleased)
{
    auto *other = TProbeDBGrid::Create(static_cast<TComponent *>(form.get()));
    other->SetParent(form.get());
    other->SetBounds(0, 0, 400, 200);
    other->SetDataSource(source);
    grid->SetScrollDisableInterval(50);
    ASSERT_EQ(grid->ScrollDisableInterval(), 50);
    grid->ScrollRecords(5);
    grid->ScrollRecords(20);
    EXPECT_TRUE(dataSet->ControlsDisabled());
    EXPECT_TRUE(grid->ScrollHeld());
    EXPECT_EQ(dataSet->RecNo(), 26);
    // This grid's window followed the record; the other grid's stayed at the top.
    EXPECT_GT(grid->DataLink()->FirstRecord(), 0);
    EXPECT_EQ(grid->GetCurrentRecord(), 25 - grid->DataLink()->FirstRecord());
    EXPECT_LT(grid->GetCurrentRecord(), grid->RecordCount());
    EXPECT_EQ(other->DataLink()->FirstRecord(), 0);
    grid->ReleaseScroll();
    EXPECT_FALSE(dataSet->ControlsDisabled());
    EXPECT_FALSE(grid->ScrollHeld());
    EXPECT_GT(other->DataLink()->FirstRecord(), 0);
    EXPECT_EQ(other->GetCurrentRecord(), 25 - other->DataLink()->FirstRecord());
    // Unbinding while held gives the data set its controls back.
    grid->ScrollRecords(-3);
    ASSERT_TRUE(dataSet->ControlsDisabled());
    grid->SetDataSource(nullptr);
    EXPECT_FALSE(dataSet->ControlsDisabled());
}

TEST_F(DBGridGui, ARefreshPutsTheEditedRecordBackOnItsLine)
{
    // A refresh that reopens at the record makes the window anew around it.
    const auto refresh = [this] {
        dataSet->DisableControls();
        dataSet->EnableControls();
    };
    dataSet->DisableControls();
    // Six records below it, so that the window can move down to put it back.
    dataSet->MoveBy(22);
    dataSet->EnableControls();
    const int bottom = grid->GetCurrentRecord() + grid->FixedRecCount();
    ASSERT_GT(bottom, 12);
    // Edited higher than the record is now, then lower.
    grid->SetEditRow(12);
    refresh();
    EXPECT_EQ(dataSet->RecNo(), 23);
    EXPECT_EQ(grid->GetCurrentRecord() + grid->FixedRecCount(), 12);
    EXPECT_EQ(grid->EditRow(), 0);
    // Still past the line count (19), so that the line is kept.
    dataSet->MoveBy(-2);
    ASSERT_EQ(grid->GetCurrentRecord() + grid->FixedRecCount(), 10);
    grid->SetEditRow(14);
    refresh();
    EXPECT_EQ(dataSet->RecNo(), 21);
    EXPECT_EQ(grid->GetCurrentRecord() + grid->FixedRecCount(), 14);
    EXPECT_EQ(grid->EditRow(), 0);

    // Editing remembers the line; a record number within the lines needs nothing.
    dataSet->First();
    dataSet->MoveBy(2);
    grid->SetCurrentVecPos(1);
    ASSERT_TRUE(grid->CanEditCurrent());
    EXPECT_EQ(grid->EditRow(), 3);
    dataSet->Cancel();
    EXPECT_EQ(grid->EditRow(), 0);
    EXPECT_EQ(grid->GetCurrentRecord(), 2);
}

TEST_F(DBGridGui, AClickMovesToTheClickedRecordAndVector)
{
    QWidget *viewport = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    const auto center
        = [&](int col, int row) { return grid->CellRect(col, row).toQRect().center(); };
    // Line 6 (title line 0, records from 1) of vector 2 (indicator column 0).
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, center(3, 6));
    EXPECT_EQ(dataSet->RecNo(), 6);
    EXPECT_EQ(grid->GetCurrentRecord(), 5);
    EXPECT_EQ(grid->CurrentVecPos(), 2);
    EXPECT_EQ(grid->colLog, (QStringList {u"exit 0"_s, u"enter 2"_s}));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, center(1, 2));
    EXPECT_EQ(dataSet->RecNo(), 2);
    EXPECT_EQ(grid->CurrentVecPos(), 0);
    // A click on a title moves no record.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, center(2, 0));
    EXPECT_EQ(dataSet->RecNo(), 2);
}

TEST_F(DBGridGui, SavesAPicture)
{
    dataSet->MoveBy(3);
    // The current record's cells carry their edit buttons; a file path's is an ellipsis.
    const int filePath = int(vectorNames().indexOf(u"FILEPATH"_s));
    ASSERT_GE(filePath, 0);
    EXPECT_TRUE(grid->VectorHasButton(filePath));
    EXPECT_FALSE(grid->VectorHasComboButton(filePath));
    const QImage image = render();
    const QString folder = QStringLiteral(KIV_CONTROLS_TEST_OUTPUT);
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + u"/dbgrid.png"_s));
    // The title line and data lines are painted, not left in the fill.
    EXPECT_NE(image.pixelColor(200, 5), QColor(Qt::magenta));
    EXPECT_NE(image.pixelColor(200, 50), QColor(Qt::magenta));
}

} // namespace kiv::dbgrid_grid_test
