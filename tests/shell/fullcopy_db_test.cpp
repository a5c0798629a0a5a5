/*
 * Runs the copy action of the main window's form on several rows of a live grid and compares the
 * saved rows with expected values. Inside the logged-in callback each case locates a row,
 * refreshes and executes the action, posts, then reads the result back through the fixture's
 * watcher connection. Findings go into a vector shared by the callback and the checks after it,
 * one slot per case. Cases run in order on one dataset, and the final row count depends on each
 * having saved exactly one row.
 */
#include "data/datasets/kivdshelpers.h"
#include "demologinrun.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/grids/tdbgrid.h"
#include "shell/windows/kivbrowf.h"

#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kiv::fullcopy_db_test {
using namespace Qt::StringLiterals;

// The program logged in on a private copy of the demo database; the samples list, bound to its
// description, in an editable grid of the main window. "Полная копия" copies the current sample:
// a new key from the list's counter, the other fields carried over, BASEID the copied key and
// TYPEID 0; a second session sees the row once the post is saved.
using DbFullCopy = shelltest::DemoLoginRun;

struct CopyCase
{
    const char *name;
    int copied;
    std::string material;
    std::string samplesName;
};

TEST_F(DbFullCopy, theCopyOfASampleNamesItsBaseAndIsSavedWithTheOtherFields)
{
    // The third case copies row 2, which is itself a copy, so its expected base is 2 and not the
    // sample that row 2 came from.
    const std::vector<CopyCase> cases {
        {"a sample of type 1", 1, "Сталь 20", "Образец стали"},
        {"a sample of type 2", 3, "Медь М1", "Образец меди"},
        {"a copy copied again", 2, "Сталь 20", "Копия образца стали"},
    };
    // The defaults double as failure values: a case the callback never reaches keeps inserting
    // false and fails the checks below.
    struct Seen
    {
        bool enabled = false;
        bool inserting = false;
        int newId = 0;
        std::string counter, baseId, typeId, name, material;
    };
    std::vector<Seen> seen(cases.size());
    bool gridActive = false;
    bool disabledReadOnly = false;
    runLoggedIn([&](TBrowForm *form) {
        OwnedPtr<TComponent> holder {TComponent::Create(nullptr)};
        TDataSource *source = TDataSource::Create(holder.get());
        TDataSet *samples = CreateProcListFor(
            source, u"Samples"_s, u"образцы"_s, u":FILTER, :ORDER"_s, {}, nullptr);
        // A fatal assertion here returns from the lambda only; the checks after runLoggedIn still
        // execute.
        ASSERT_NE(samples, nullptr);
        samples->Open();
        OwnedPtr<TDBGrid> grid {TDBGrid::Create(nullptr)};
        grid->SetParent(form->BrowFormPanel);
        grid->SetDataSource(source);
        TDBGridOptions options = grid->Options();
        options.set(TDBGridOption::dgEditing, true);
        grid->SetOptions(options);

        // The window must be active and pending events handled before the form's active control is
        // read.
        QApplication::setActiveWindow(form->Handle());
        grid->SetFocus();
        QCoreApplication::processEvents();
        gridActive = form->ActiveControl() == grid.get();

        for (std::size_t i = 0; i < cases.size(); ++i) {
            ASSERT_TRUE(samples->Locate(u"ID"_s, cases[i].copied, {}));
            // Nothing in the loop moves the focus, so the handler is called directly before the
            // action's enabled state is read for the newly located row.
            form->ActiveControlChanged(grid.get());
            seen[i].enabled = form->CopyContAction->Enabled();
            form->CopyContAction->Execute();
            seen[i].inserting = samples->State() == dsInsert;
            if (!seen[i].inserting)
                continue;
            samples->Post();
            seen[i].newId = samples->FieldByName(u"ID"_s)->AsInteger();
            // Read right after the post, before the next case can advance the sequence.
            seen[i].counter
                = watcher.query("select last_value::text as v from counter_samples").text(0, "v");
            const kivtest::PgResult row = watcher.query(
                "select baseid::text as b, typeid::text as t, name, material from samples "
                "where id = "
                + std::to_string(seen[i].newId));
            // Without exactly one row the strings stay empty, so the comparison with, say, "1"
            // fails.
            if (row.rows.size() != 1)
                continue;
            seen[i].baseId = row.text(0, "b");
            seen[i].typeId = row.text(0, "t");
            seen[i].name = row.text(0, "name");
            seen[i].material = row.text(0, "material");
        }

        // Comes after the loop because the cases need the action enabled.
        grid->SetReadOnly(true);
        form->ActiveControlChanged(grid.get());
        disabledReadOnly = !form->CopyContAction->Enabled();
        // The grid goes while the data source it is bound to, owned by holder, still exists.
        grid.reset();
    });
    EXPECT_TRUE(gridActive) << "the focus reaches the grid";
    EXPECT_TRUE(disabledReadOnly) << "a read-only grid copies nothing";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(seen[i].enabled);
        ASSERT_TRUE(seen[i].inserting);
        EXPECT_EQ(std::to_string(seen[i].newId), seen[i].counter)
            << "a new key from the samples' counter";
        EXPECT_EQ(seen[i].baseId, std::to_string(cases[i].copied));
        EXPECT_EQ(seen[i].typeId, "0");
        EXPECT_EQ(seen[i].name, cases[i].samplesName);
        EXPECT_EQ(seen[i].material, cases[i].material);
    }
    const kivtest::PgResult count = watcher.query("select count(*) as n from samples");
    EXPECT_EQ(count.text(0, "n"), "6") << "three rows and their three copies";
}

} // namespace kiv::fullcopy_db_test
