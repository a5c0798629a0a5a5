// The list and record grids, shown offscreen, after their data changed from outside: what the
// window shows must be what a repaint of the whole grid shows.
#include "controls/controlsstartup.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/grids/kivdbrecgrid.h"
#include "listgrid_testing.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/forms/graphics/tbrush.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QApplication>

#include <functional>
#include <gtest/gtest.h>

namespace kiv::grid_outside_change_test {
using namespace Qt::StringLiterals;
using dbgrid_testing::showsWhatAWholeRepaintShows;
using listgrid_testing::TSortedMemDataSet;

class TListGrid : public TKIVDBGrid
{
    KIV_CLASS(TListGrid, TKIVDBGrid)

protected:
    using TKIVDBGrid::TKIVDBGrid;
};

class TRecordGrid : public TKIVDBRecordGrid
{
    KIV_CLASS(TRecordGrid, TKIVDBRecordGrid)

protected:
    using TKIVDBRecordGrid::TKIVDBRecordGrid;
};

// A form script's cell drawing: it fills the data cells with the colour the script holds.
class TCellPainter : public TComponent
{
    KIV_CLASS(TCellPainter, TComponent)

public:
    // Read at every draw, so a new value shows only in the cells painted after the change.
    TColor color = clWhite;
    // The cast is unchecked, so this may only be attached to the event of a control derived from
    // TCustomControl.
    void DrawColumnCell(TObject *sender, const TRect &rect, int, TGridVector *, TGridDrawState)
    {
        TCanvas *canvas = static_cast<TCustomControl *>(sender)->Canvas();
        canvas->Brush()->SetColor(color);
        canvas->FillRect(rect);
    }

protected:
    using TComponent::TComponent;
};

enum class GridKind { List, Record, RecordSideBySide };

// Sixty rows: ID, NAME, AMOUNT.
class OutsideChange : public ::testing::TestWithParam<GridKind>
{
protected:
    void SetUp() override
    {
        // The classes are registered before the form and its components are created; TearDown goes
        // the opposite way.
        RegisterControlsClasses();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 700, 360);
        dataSet = TSortedMemDataSet::Create(form.get());
        dataSet->FieldDefs()->Add(u"ID"_s, ftInteger, 0);
        dataSet->FieldDefs()->Add(u"NAME"_s, ftString, 30);
        dataSet->FieldDefs()->Add(u"AMOUNT"_s, ftFloat, 0);
        for (int id = 1; id <= 60; ++id)
            dataSet->rows.push_back(
                {Variant(id), Variant(u"строка %1"_s.arg(id)), Variant(id * 10.5)});
        source = TDataSource::Create(form.get());
        source->SetDataSet(dataSet);
        switch (GetParam()) {
        case GridKind::List:
            grid = TListGrid::Create(static_cast<TComponent *>(form.get()));
            break;
        case GridKind::Record:
        case GridKind::RecordSideBySide: {
            auto *record = TRecordGrid::Create(static_cast<TComponent *>(form.get()));
            // The second column's width is the only thing that sets the side-by-side case apart
            // from the plain record grid.
            if (GetParam() == GridKind::RecordSideBySide)
                record->SetSecondColWidth(150);
            grid = record;
            break;
        }
        }
        grid->SetBounds(0, 0, 700, 360);
        grid->SetParent(form.get());
        form->Show();
        dataSet->Open();
        // The grid receives its source when the data set is already open and the form shown.
        // Processing events afterwards gives each test a window that has been painted once.
        grid->SetDataSource(source);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The data set, the source and the grid were created with the form as owner, so their raw
        // pointers must not be used after this. The classes are unregistered only once the form
        // has gone.
        form.reset();
        UnregisterControlsClasses();
    }
    // Every row's name and amount rewritten, as a script does with the controls off.
    void rewriteWithControlsOff()
    {
        dataSet->DisableControls();
        // The loop ends past the last row, so the current ID is kept here and found again by
        // Locate. That happens before the controls are enabled, so the grid is back on its old row
        // when it hears of the change.
        const int id = dataSet->FieldByName(u"ID"_s)->AsInteger();
        dataSet->First();
        while (!dataSet->Eof()) {
            dataSet->Edit();
            dataSet->FieldByName(u"NAME"_s)->SetAsString(u"изменено"_s);
            dataSet->FieldByName(u"AMOUNT"_s)->SetAsFloat(-1);
            dataSet->Post();
            dataSet->Next();
        }
        dataSet->Locate(u"ID"_s, Variant(id), {});
        dataSet->EnableControls();
    }

    OwnedPtr<TForm> form;
    TSortedMemDataSet *dataSet = nullptr;
    TDataSource *source = nullptr;
    // Typed as the common base, so the same tests drive the list and the record grids.
    TKIVCustomDBGrid *grid = nullptr;
};

TEST_P(OutsideChange, TheWindowShowsTheChangedData)
{
    // The changes run in this order on one grid, each from the state the one before left. The jump
    // to the first row needs the jump to the last to be a move at all, and the final edit hits the
    // row reached by Next.
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"rows rewritten by a script with the controls off", [this] { rewriteWithControlsOff(); }},
        {"the list read again with other rows",
            [this] {
                // Writes to the stored rows behind the data set's back, NAME being column 1.
                // Requery is what makes the data set read them.
                for (auto &row : dataSet->rows)
                    row[1] = Variant(u"другая "_s + row[1].toString());
                dataSet->Requery();
            }},
        {"a jump to the last row", [this] { dataSet->Last(); }},
        {"a jump back to the first row", [this] { dataSet->First(); }},
        {"a move to the next row", [this] { dataSet->Next(); }},
        {"the current row changed by a script with the controls off",
            [this] {
                dataSet->DisableControls();
                dataSet->Edit();
                dataSet->FieldByName(u"NAME"_s)->SetAsString(u"только эта"_s);
                dataSet->Post();
                dataSet->EnableControls();
            }},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        // Clears paints still waiting from the previous step, so that they cannot hide a change
        // that fails to ask for its own.
        QCoreApplication::processEvents();
        change();
        // Delivers the paints the change asked for; without it the comparison could see the window
        // before it was updated.
        QCoreApplication::processEvents();
        EXPECT_TRUE(showsWhatAWholeRepaintShows(grid));
    }
}

// A script changes what its drawing shows and asks the grid to paint again, as a script's
// "Invalidate", "Repaint" or "Refresh" does: the window shows the new drawing.
TEST_P(OutsideChange, AScriptsRepaintReachesTheCells)
{
    // Created without an owner and freed at the end of the test, while the grid lives on until
    // TearDown. The handler is therefore cleared on the last line, or the grid would keep a
    // pointer to a freed painter.
    OwnedPtr<TCellPainter> painter(TCellPainter::Create(nullptr));
    grid->OnDrawColumnCell = MakeMethod<&TCellPainter::DrawColumnCell>(painter.get());
    // Brings the white drawing to the window first, so the first colour below is already a visible
    // change.
    grid->InvalidateGrid();
    QCoreApplication::processEvents();
    const std::pair<const char *, void (TControl::*)()> repaints[] = {
        {"Invalidate", &TControl::Invalidate},
        {"Repaint", &TControl::Repaint},
        {"Refresh", &TControl::Refresh},
    };
    // Each colour differs from the one before it. With a repeated colour, a call that repainted
    // nothing would still match a whole repaint.
    const TColor colors[] = {clYellow, clAqua, clLime};
    int next = 0;
    for (const auto &[name, repaint] : repaints) {
        SCOPED_TRACE(name);
        painter->color = colors[next++];
        (grid->*repaint)();
        QCoreApplication::processEvents();
        EXPECT_TRUE(showsWhatAWholeRepaintShows(grid));
    }
    grid->OnDrawColumnCell = {};
}

INSTANTIATE_TEST_SUITE_P(Grids, OutsideChange,
    ::testing::Values(GridKind::List, GridKind::Record, GridKind::RecordSideBySide),
    [](const ::testing::TestParamInfo<GridKind> &param) {
        // These become the last part of the test names, as in
        // Grids/OutsideChange.TheWindowShowsTheChangedData/List. GoogleTest wants them unique and
        // not empty, so a new GridKind needs a case here as well as in SetUp.
        switch (param.param) {
        case GridKind::List:
            return std::string("List");
        case GridKind::Record:
            return std::string("Record");
        case GridKind::RecordSideBySide:
            return std::string("RecordSideBySide");
        }
        return std::string();
    });

} // namespace kiv::grid_outside_change_test
