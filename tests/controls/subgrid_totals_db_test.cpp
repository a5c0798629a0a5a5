// A document's lines with a sum row over a private copy of the demo database, at 50 and at 5,000
// lines: the totals the title row shows after each step of a walk, and what the window shows.
#include "controls/controlsstartup.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/text/ttexttitle.h"
#include "data/demodbfixture.h"
#include "data/forms/tkivdatasource.h"
#include "data/trnfakes.h"
#include "dbgrid_testing.h"
#include "platform/db/tfield.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace kiv::subgrid_totals_db_test {
using namespace Qt::StringLiterals;
using dbgrid_testing::showsWhatAWholeRepaintShows;

// The lines of document 1, their statements and their list, whose totals QTY_ and AMOUNT_ every
// line carries and every change answers.
const char *const kLinesSetup[] = {
    "create table doc_lines (id integer primary key, docid integer not null, "
    "name varchar(60) not null, qty integer not null, amount numeric(14, 2) not null)",
    "insert into doc_lines select g, 1, 'товар ' || g, g % 9 + 1, g * 2.5 "
    "from generate_series(1, %1) g",
    "create view doc_lines_v as select id, docid, name, qty, amount, "
    "sum(qty) over ()::integer as qty_, sum(amount) over () as amount_ from doc_lines",
    "create function строки(p_filter text, p_order text) returns setof doc_lines_v "
    "language plpgsql stable as $$ begin "
    "return query execute выборка_списка('doc_lines_v', p_filter, p_order); end $$",
    "create function строки_итоги(out qty_ integer, out amount_ numeric) language sql as $$ "
    "select coalesce(sum(qty), 0)::integer, coalesce(sum(amount), 0) from doc_lines $$",
    "create function строки_изм(p_old_id integer, p_name varchar, p_qty integer, "
    "p_amount numeric, out qty_ integer, out amount_ numeric) language plpgsql as $$ begin "
    "update doc_lines set name = p_name, qty = p_qty, amount = p_amount where id = p_old_id; "
    "select * into qty_, amount_ from строки_итоги(); end $$",
    "create function строки_вст(p_id integer, p_name varchar, p_qty integer, p_amount numeric, "
    "out id integer, out qty_ integer, out amount_ numeric) language plpgsql as $$ begin "
    "insert into doc_lines values (coalesce(p_id, (select max(d.id) + 1 from doc_lines d)), 1, "
    "p_name, coalesce(p_qty, 0), coalesce(p_amount, 0)) returning doc_lines.id into id; "
    "select * into qty_, amount_ from строки_итоги(); end $$",
    "create function строки_уд(p_old_id integer) returns integer language sql as $$ "
    "delete from doc_lines where id = p_old_id returning id $$",
    "insert into setup_lists (rootid, name, objectname, componentname, parentid, primaryfields, "
    "insertsql, modifysql, deletesql) values ('строки', 'Строки документа', "
    "'строки :FILTER, :ORDER', 'DocLinesList', 777, 'ID', "
    "'EXEC строки_вст :ID, :NAME, :QTY, :AMOUNT', "
    "'EXEC строки_изм :OLD_ID, :NAME, :QTY, :AMOUNT', 'EXEC строки_уд :OLD_ID')",
    "insert into setup_listfld (rootid, fieldname, fieldindex, name, displaylabel, hint, "
    "displaywidth, visible, search, required, displayformat, paramname, tag) values "
    "('строки', 'ID', 0, 'Код', 'Код', '', 6, true, true, true, '', '', 1), "
    "('строки', 'NAME', 1, 'Товар', 'Товар', '', 30, true, true, true, '', '', 0), "
    "('строки', 'QTY', 2, 'Количество', 'Кол-во', '', 10, true, true, false, '', '', 0), "
    "('строки', 'AMOUNT', 3, 'Сумма', 'Сумма', '', 14, true, true, false, '# ##0.00', '', 0)",
};

// The parameter is the number of lines put into doc_lines, with ids from 1 up to it. Data goes
// from the list through the data source to the grid, while the tests read the expected sums
// straight from the database.
class DbSubGridTotals : public datatest::DemoAliasTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        DemoAliasTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function; without this check
        // the rest would run on a fixture that was not set up.
        if (HasFatalFailure())
            return;
        RegisterControlsClasses();
        actions = std::make_shared<datatest::RecordingTrnActions>(&actionLog);
        actions->manualSave = false;
        RootEnv()->setService<IrTrnCtrl>(actions);
        // The statements run in array order, as the later ones use the table, view and functions
        // made before them. Only the generate_series statement holds the %1 marker; the rest pass
        // through replace unchanged, including the g % 9 with its blank.
        for (const char *sql : kLinesSetup)
            changeByOthers(QString::fromUtf8(sql).replace(u"%1"_s, QString::number(GetParam())));
        // Comes after the setup, which inserts the rows describing the list that is opened below.
        loadDemoLists();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 700, 400);
        grid = TKIVDBGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetBounds(0, 0, 700, 400);
        grid->SetParent(form.get());
        form->Show();
        list = openProcList(u"Lines"_s, u"строки"_s);
        source = TKIVDataSource::Create(owner.get());
        source->SetDataSet(list);
        grid->SetDataSource(source);
        // Lets the queued events run, so that a test starts with the grid already filled and laid
        // out.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The grid goes with the form that owns it; the data source was created with another owner
        // and is not released here.
        form.reset();
        UnregisterControlsClasses();
    }
    QWidget *viewport() const
    {
        // The key presses are sent to the viewport inside the grid's widget; the cast is unchecked
        // and needs that widget to be a scroll area.
        return static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    }
    int vectorOf(const QString &fieldName) const
    {
        // Case is ignored because the list's settings name the fields in capitals and the view in
        // small letters.
        for (int i = 0; i < grid->Vectors()->Count(); ++i)
            if (dbgrid_testing::dbVector(grid, i)->FieldName().compare(
                    fieldName, Qt::CaseInsensitive)
                == 0)
                return i;
        return -1;
    }
    // What the title row shows over the column.
    QString shownTotal(const QString &fieldName) const
    {
        const int i = vectorOf(fieldName);
        // A missing column gives a text that equals no total, so the comparison fails with a
        // readable message instead of indexing with -1.
        return i < 0 ? u"(no column)"_s : grid->Vectors()->Items(i)->Title()->Caption();
    }
    // Summed from doc_lines at the moment of the call, independently of what the list and the grid
    // hold.
    QString serverQtyTotal() { return seenByOthers(u"select qty_ from строки_итоги()"_s); }
    // As the ids run from 1 without gaps, the id also tells which line of the list is current.
    int currentId() const { return list->FieldByName(u"ID"_s)->AsInteger(); }

    // Declared ahead of actions, which is given its address, so that the log is destroyed after
    // this fixture's hold on them.
    QStringList actionLog;
    std::shared_ptr<datatest::RecordingTrnActions> actions;
    OwnedPtr<TForm> form;
    TKIVDBGrid *grid = nullptr;
    TKIVZeosSPList *list = nullptr;
    TKIVDataSource *source = nullptr;
};

TEST_P(DbSubGridTotals, TheTitleRowShowsTheDocumentsTotalsThroughTheWalk)
{
    ASSERT_TRUE(grid->UsesExtendedTitles());
    // For 50 lines the quantities g % 9 + 1 make five full rounds of 45 and then 2 + 3 + 4 + 5 +
    // 6, together 245; for 5,000 lines it is 24995.
    EXPECT_EQ(shownTotal(u"QTY"_s), serverQtyTotal());
    // The amounts' total in the amounts' own format, whose blank is a literal.
    EXPECT_EQ(shownTotal(u"AMOUNT"_s), GetParam() == 50 ? u"3 187,50"_s : u"31256 250,00"_s);
    EXPECT_TRUE(showsWhatAWholeRepaintShows(grid));

    // To the last line and back.
    grid->SetFocus();
    QTest::keyClick(viewport(), Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // The last line's id equals the number of lines.
    EXPECT_EQ(currentId(), GetParam());
    EXPECT_EQ(shownTotal(u"QTY"_s), serverQtyTotal());
    EXPECT_TRUE(showsWhatAWholeRepaintShows(grid));
    QTest::keyClick(viewport(), Qt::Key_Home, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(currentId(), 1);
    EXPECT_TRUE(showsWhatAWholeRepaintShows(grid));

    // A line's quantity changed and posted by moving on: the total follows, on every line.
    QTest::keyClick(viewport(), Qt::Key_Down);
    const int qty = vectorOf(u"QTY"_s);
    ASSERT_GE(qty, 0);
    grid->SetCurrentVecPos(qty);
    ASSERT_TRUE(grid->CanEditCurrent());
    // Changes the text of the current cell only; the move down that follows is what posts the
    // line.
    grid->StoreEditText(u"1000"_s);
    QTest::keyClick(viewport(), Qt::Key_Down);
    QCoreApplication::processEvents();
    // Back in browse state means the post is over, so the database can be asked for the new value.
    ASSERT_EQ(list->State(), dsBrowse);
    EXPECT_EQ(currentId(), 3);
    EXPECT_EQ(seenByOthers(u"select qty from doc_lines where id = 2"_s), u"1000"_s);
    EXPECT_EQ(shownTotal(u"QTY"_s), serverQtyTotal());
    EXPECT_TRUE(showsWhatAWholeRepaintShows(grid));
    QTest::keyClick(viewport(), Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // The last line was already visited before the change, when the sum was still the old one; its
    // title row must show the new sum all the same.
    EXPECT_EQ(shownTotal(u"QTY"_s), serverQtyTotal());

    // The last line deleted: the line before it is current.
    list->Delete();
    QCoreApplication::processEvents();
    EXPECT_EQ(currentId(), GetParam() - 1);
    // Checks that the line is gone from the table too, not just from the list.
    EXPECT_EQ(seenByOthers(u"select count(*) from doc_lines"_s), QString::number(GetParam() - 1));
    // Unlike the insert and change statements, the delete answers only the id and no totals. The
    // last line had quantity 6 at both sizes, which leaves 1236 or 25986.
    EXPECT_EQ(shownTotal(u"QTY"_s), serverQtyTotal());
    EXPECT_TRUE(showsWhatAWholeRepaintShows(grid));
}

// The test chooses the expected amount by comparing with 50 and takes the text for 5,000
// otherwise, so a further size needs its own expected amount there. The walk also needs at least
// three lines.
INSTANTIATE_TEST_SUITE_P(Lines, DbSubGridTotals, ::testing::Values(50, 5000));

} // namespace kiv::subgrid_totals_db_test
