/*
 * Gives tests a shown form with a grid on it, a fake clock and a log of recorded actions. SetUp()
 * leaves the grid without data, so a test calls bind() first, which opens a list and links it to
 * the grid through a data source. Only then can vectorOf() and clickTitle() find a field's column.
 * The tick source is installed globally and points into the fixture, so TearDown() takes it out
 * again.
 */
#pragma once

#include "controls/controlsstartup.h"
#include "controls/grids/kivdbgrids.h"
#include "data/demodbfixture.h"
#include "data/forms/tkivdatasource.h"
#include "data/trnfakes.h"
#include "platform/core/tickcount.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

// The data-aware grid over a real list of a private copy of the demo database, shown offscreen.
namespace kiv::dbgrid_testing {

class FakeTicks : public TickSource
{
public:
    quint64 ticks() override { return now; }
    // Moves the counter instead of waiting: sleep(50) takes 5'000'000 to 5'000'050 at once.
    void sleep(quint32 milliseconds) override { now += milliseconds; }
    quint64 now = 5'000'000;
};

// A grid of 800 × 400 on a shown form; bind() gives it a list of the demo.
class DbGridDemoTest : public datatest::DemoAliasTest
{
protected:
    void SetUp() override
    {
        DemoAliasTest::SetUp();
        // A fatal failure in the base SetUp() returns only from that function, so it is checked
        // before its environment is used.
        if (HasFatalFailure())
            return;
        RegisterControlsClasses();
        actions = std::make_shared<datatest::RecordingTrnActions>(&actionLog);
        actions->manualSave = false;
        RootEnv()->setService<IrTrnCtrl>(actions);
        loadDemoLists();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 800, 400);
        setTickSource(&ticks);
        grid = TKIVDBGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetBounds(0, 0, 800, 400);
        grid->SetDefaultRowHeight(20);
        grid->SetScrollBars(ssNone);
        grid->SetParent(form.get());
        form->Show();
    }
    void TearDown() override
    {
        // The form owns the grid, so it goes while the fake ticks and the registered classes are
        // still there.
        form.reset();
        setTickSource(nullptr);
        UnregisterControlsClasses();
    }
    void bind(const QString &name, const QString &listID)
    {
        list = openProcList(name, listID);
        source = TKIVDataSource::Create(owner.get());
        source->SetDataSet(list);
        grid->SetDataSource(source);
        // Lets events queued by the binding run before the test looks at the grid.
        QCoreApplication::processEvents();
    }
    // Ignores case and gives -1 for a field without a vector; clickTitle() does not check for
    // that, so it needs a shown field.
    int vectorOf(const QString &fieldName) const
    {
        for (int i = 0; i < grid->Vectors()->Count(); ++i)
            if (grid->Vectors()->Items(i)->GetName().compare(fieldName, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // A title click well after the last build, with or without Ctrl.
    void clickTitle(const QString &fieldName, bool ctrl = false)
    {
        ticks.now = grid->BuildTime() + 1000;
        // Record -1 is the title line, just above record 0.
        const TRect cell
            = grid->CellRect(grid->VecToLine(vectorOf(fieldName)), grid->RecToLine(-1));
        QWidget *viewport = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, ctrl ? Qt::ControlModifier : Qt::NoModifier,
            cell.toQRect().center());
    }

    QStringList actionLog;
    std::shared_ptr<datatest::RecordingTrnActions> actions;
    OwnedPtr<TForm> form;
    FakeTicks ticks;
    TKIVDBGrid *grid = nullptr;
    TKIVZeosSPList *list = nullptr;
    TKIVDataSource *source = nullptr;
};

} // namespace kiv::dbgrid_testing
