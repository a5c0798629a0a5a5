// The search dialog over the demo database's documents, used as a person would.
#include "controls/controlsstartup.h"
#include "controls/dbgrid_testing.h"
#include "controls/grids/kivsearchgrid.h"
#include "controls/kivpanel.h"
#include "controls/pickerforms.h"
#include "data/demodbfixture.h"
#include "data/trnfakes.h"
#include "env/databasekind.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tparams.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/grids/tdrawgrid.h"
#include "platform/ui/messagebox.h"
#include "script/args/tya.h"
#include "shell/dialogs/kivsearchf.h"
#include "shell/dialogs/kivsearchself.h"
#include "shell/frames/kivclnfr.h"
#include "shell/shellstartup.h"
#include "support/answeringpresenter.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace kiv::searchform_db_test {
using namespace Qt::StringLiterals;

class DbSearchFormDemo : public datatest::DemoAliasTest
{
protected:
    void SetUp() override
    {
        DemoAliasTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterControlsClasses();
        RegisterShellClasses();
        actions = std::make_shared<datatest::RecordingTrnActions>(&actionLog);
        actions->manualSave = false;
        RootEnv()->setService<IrTrnCtrl>(actions);
        SetServerKind(TDatabaseKind::PostgreSQL);
        loadDemoLists();
        host.reset(TForm::Create(nullptr));
        host->SetBounds(0, 0, 700, 300);
        list = openProcList(u"Docs"_s, u"документы"_s);
        source = TDataSource::Create(static_cast<TComponent *>(host.get()));
        source->SetDataSet(list);
        grid = dbgrid_testing::TListLikeDBGrid::Create(static_cast<TComponent *>(host.get()));
        grid->SetParent(host.get());
        grid->SetBounds(0, 0, 680, 280);
        grid->SetDataSource(source);
        host->Show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        host.reset();
        UnregisterShellClasses();
        UnregisterControlsClasses();
    }

    // The search grid's row of the property; -1 when it has none.
    static int vectorOf(TKIVSearchGrid *search, const QString &name)
    {
        for (int i = 0; i < search->Vectors()->Count(); ++i)
            if (search->SearchVector(i)->DescName().compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    struct Choice
    {
        QStringList shown; // the values the choice offered
        QString chosen;
        QString cell; // the property's condition cell after the choice
    };
    // Runs the search dialog over the grid: the property's first condition cell gets the value
    // chosen from the list's own values (`pick` answers the row, from 1, of the shown values),
    // then OK.
    Choice chooseFromValues(
        const QString &property, const std::function<int(const QStringList &)> &pick)
    {
        Choice result;
        SetPendingDialogArgs(TYA::CreateArgs(nullptr, {static_cast<TObject *>(grid)}));
        QTimer::singleShot(0, [&] {
            auto *dialog = dynamic_cast<TSearchForm *>(PickerFormInstance(PickerForm::Search));
            ASSERT_NE(dialog, nullptr);
            TKIVSearchGrid *search = dialog->SearchGrid;
            search->ClearConditions();
            const int vector = vectorOf(search, property);
            ASSERT_GE(vector, 0);
            search->SetCurVecLine(vector);
            QTimer::singleShot(0, [&] {
                TSearchSelectForm *select = selectForm();
                ASSERT_NE(select, nullptr);
                for (int row = 1; row < select->SearchGrid->RowCount(); ++row)
                    result.shown << select->SearchGrid->Cells(1, row);
                select->SearchGrid->SetRow(pick(result.shown));
                result.chosen = select->SelectedText();
                select->SetModalResult(mrOk);
            });
            dialog->WizSelectedFieldMIClick(nullptr);
            result.cell = search->ConditionText(0, vector);
            dialog->OkBtnClick(dialog->OkBtn);
        });
        ExecutePickerForm(PickerForm::Search);
        return result;
    }
    TSearchSelectForm *selectForm() const
    {
        for (int i = 0; i < Application()->ComponentCount(); ++i)
            if (auto *form = dynamic_cast<TSearchSelectForm *>(Application()->Components(i)))
                return form;
        return nullptr;
    }

    OwnedPtr<TForm> host;
    TDataSet *list = nullptr;
    TDataSource *source = nullptr;
    TKIVCustomDBGrid *grid = nullptr;
    QStringList actionLog;
    std::shared_ptr<datatest::RecordingTrnActions> actions;
};

TEST_F(DbSearchFormDemo, StateChosenFromItsValuesRequeriesTheList)
{
    // "документы" opens with its fixed default search (the last 30 days), which hides the closed
    // documents, and clearing every condition falls back to it; so the user widens the search
    // instead: "Очистить", then a sum every document has (never below zero), then OK.
    SetPendingDialogArgs(TYA::CreateArgs(nullptr, {static_cast<TObject *>(grid)}));
    QTimer::singleShot(0, [&] {
        auto *dialog = dynamic_cast<TSearchForm *>(PickerFormInstance(PickerForm::Search));
        ASSERT_NE(dialog, nullptr);
        dialog->ClearBtnClick(dialog->ClearBtn);
        TKIVSearchGrid *search = dialog->SearchGrid;
        const int amount = vectorOf(search, u"AMOUNT"_s);
        ASSERT_GE(amount, 0);
        search->SetCurVecLine(amount);
        search->SetCurrentCell(u">=0"_s);
        dialog->OkBtnClick(dialog->OkBtn);
    });
    ExecutePickerForm(PickerForm::Search);
    EXPECT_EQ(
        QString::number(list->RecordCount()), seenByOthers(u"select count(*) from documents"_s));

    // Every state the demo's documents hold.
    QStringList allStates
        = seenByOthers(u"select string_agg(distinct statename, ',') from documents"_s).split(u',');
    std::sort(allStates.begin(), allStates.end());
    ASSERT_EQ(allStates.size(), 3) << allStates.join(u',').toStdString();
    const QString states = allStates.join(u',');
    list->First();
    const Choice choice = chooseFromValues(u"STATENAME"_s, [](const QStringList &) { return 1; });
    const QString &chosen = choice.chosen;
    EXPECT_EQ(choice.cell, chosen);
    EXPECT_EQ(choice.shown.join(u','), states);
    ASSERT_FALSE(chosen.isEmpty());
    const TParam *filter = static_cast<TKIVZeosSPList *>(list)->Params()->FindParam(u"FILTER"_s);
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->AsString().contains(chosen)) << filter->AsString().toStdString();
    QStringList ids;
    for (list->First(); !list->Eof(); list->Next())
        ids << list->FieldByName(u"ID"_s)->AsString();
    EXPECT_EQ(ids.join(u','),
        seenByOthers(
            u"select string_agg(id::text, ',' order by id) from documents where statename = '%1'"_s
                .arg(chosen)));
}

// A value chosen from the list's own values is compared with, whatever it holds: it never runs
// as the user's SQL or splits into a list or a range.
class DbSearchFormChosenValue : public DbSearchFormDemo,
                                public testing::WithParamInterface<const char16_t *>
{ };

TEST_P(DbSearchFormChosenValue, IsComparedWith)
{
    const QString value = QString::fromUtf16(GetParam());
    const QString id
        = seenByOthers(u"select min(id) from documents where docdate >= current_date - 30"_s);
    ASSERT_NE(id, u"(none)"_s);
    changeByOthers(u"update documents set docno = '%1' where id = %2"_s.arg(value, id));
    list->Close();
    list->Open();
    const Choice choice = chooseFromValues(
        u"DOCNO"_s, [&](const QStringList &shown) { return int(shown.indexOf(value)) + 1; });
    EXPECT_EQ(choice.chosen, value);
    EXPECT_EQ(choice.cell, u'=' + value);
    QStringList ids;
    for (list->First(); !list->Eof(); list->Next())
        ids << list->FieldByName(u"ID"_s)->AsString();
    EXPECT_EQ(ids.join(u','), id);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DbSearchFormChosenValue, testing::Values(u"\\ is not null", u"СЧ-1;П-2..П-9"));

// "Найти элемент" over the tree's element list, then "Следующий" and "Предыдущий": each step
// stops at the next node in the tree's order whose name the condition names, up to the last.
TEST_F(DbSearchFormDemo, FindElementStepsOnlyThroughTheNodesTheConditionNames)
{
    AnsweringPresenter answers;
    ScopedMessagePresenter scoped {answers};
    auto *nodes = static_cast<TKIVZeosSPList *>(CreateProcList(owner.get(), u"Nodes"_s,
        u"дерево_элемент"_s, u":Ident, :FILTER, :TOP, :ID"_s, {}, nullptr));
    nodes->Params()->ParamByName(u"Ident"_s)->SetValue(-1);
    nodes->Open();
    auto *search = TKIVSearchGrid::Create(static_cast<TComponent *>(host.get()));
    search->SetParent(host.get());
    Variant asked;
    const auto dialog = [&] {
        search->SetDataSet(nodes);
        const int name = vectorOf(search, u"NAME"_s);
        EXPECT_GE(name, 0);
        search->SetCell(0, name, u"Документ*"_s);
        search->ApplyFilter();
        return true;
    };
    // The nodes in the tree's order whose name starts so, as the tree's own query orders them.
    const QStringList expected = seenByOthers(
        u"with recursive o(id, name, path) as (select id, name, array[sortorder, id] from "
        "tree_nodes where parentid is null union all select c.id, c.name, o.path || "
        "array[c.sortorder, c.id] from tree_nodes c join o on c.parentid = o.id) "
        "select string_agg(id::text, ',' order by path) from o where name like 'Документ%'"_s)
                                     .split(u',');
    ASSERT_EQ(expected.size(), 2);
    const auto current = [&] { return nodes->FieldByName(u"ID"_s)->AsString(); };
    ASSERT_EQ(ListFindFirst(nodes, dialog, &asked), TFindResult::Found);
    EXPECT_EQ(current(), expected[0]);
    EXPECT_TRUE(ListFindNext(nodes, 1, asked));
    EXPECT_EQ(current(), expected[1]);
    EXPECT_TRUE(answers.requests.empty());
    // Past the last: the warning, and the list stays on the row it stood on.
    EXPECT_FALSE(ListFindNext(nodes, 1, asked));
    ASSERT_EQ(answers.requests.size(), 1u);
    EXPECT_EQ(answers.requests.front().text, QString::fromUtf16(kElementNotFound));
    EXPECT_EQ(current(), expected[1]);
    EXPECT_TRUE(ListFindNext(nodes, -1, asked));
    EXPECT_EQ(current(), expected[0]);
    EXPECT_FALSE(ListFindNext(nodes, -1, asked));
    EXPECT_EQ(current(), expected[0]);
    EXPECT_EQ(answers.requests.size(), 2u);
}

} // namespace kiv::searchform_db_test

namespace kiv::searchform_db_test {

// A search that finds nothing leaves the list open and empty: the grid keeps its columns and
// titles, one empty line under them, instead of falling back to a single blank column.
TEST_F(DbSearchFormDemo, ASearchThatFindsNothingKeepsTheColumns)
{
    QStringList before;
    for (int i = 0; i < grid->Vectors()->Count(); ++i)
        before << grid->Columns()->GetVector(i)->FieldName();
    ASSERT_GT(before.size(), 1);
    SetPendingDialogArgs(TYA::CreateArgs(nullptr, {static_cast<TObject *>(grid)}));
    QTimer::singleShot(0, [&] {
        auto *dialog = dynamic_cast<TSearchForm *>(PickerFormInstance(PickerForm::Search));
        ASSERT_NE(dialog, nullptr);
        TKIVSearchGrid *search = dialog->SearchGrid;
        const int number = vectorOf(search, u"DOCNO"_s);
        ASSERT_GE(number, 0);
        search->SetCurVecLine(number);
        search->SetCurrentCell(u"ЯЯЯ"_s);
        dialog->OkBtnClick(dialog->OkBtn);
    });
    ExecutePickerForm(PickerForm::Search);
    QCoreApplication::processEvents();
    ASSERT_TRUE(list->Active());
    EXPECT_EQ(list->RecordCount(), 0);
    QStringList after;
    for (int i = 0; i < grid->Vectors()->Count(); ++i)
        after << grid->Columns()->GetVector(i)->FieldName();
    EXPECT_EQ(after, before);
    EXPECT_TRUE(grid->IsDataActive());
    EXPECT_EQ(grid->ColCount(), grid->FixedVecCount() + before.size());
}

} // namespace kiv::searchform_db_test
