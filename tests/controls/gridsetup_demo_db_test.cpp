// Stored grid set-ups read from a private copy of the demo database and taken by list and record
// grids when they apply their access rights.
#include "controls/controlsstartup.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/grids/kivdbrecgrid.h"
#include "data/datasets/tkivzeosselectproc.h"
#include "data/demodbfixture.h"
#include "data/descriptors/tgridsetup.h"
#include "data/forms/tkivdatasource.h"
#include "dbgrid_testing.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QRegularExpression>

#include <functional>
#include <gtest/gtest.h>

namespace kiv::gridsetup_demo_db_test {
using namespace Qt::StringLiterals;

// Its vectors keep their default widths, which a set-up may give.
class TSetupListGrid : public dbgrid_testing::TListLikeDBGrid
{
    KIV_CLASS(TSetupListGrid, dbgrid_testing::TListLikeDBGrid)

protected:
    using TListLikeDBGrid::TListLikeDBGrid;
    void ApplyVectorWidths() override { }
};

class TSetupRecordGrid : public TKIVDBRecordGrid
{
    KIV_CLASS(TSetupRecordGrid, TKIVDBRecordGrid)

protected:
    using TKIVDBRecordGrid::TKIVDBRecordGrid;
};

// Every select procedure opened, by the text it runs.
QStringList g_opened;

class TCountedSelectProc : public TKIVZeosSelectProc
{
    KIV_CLASS(TCountedSelectProc, TKIVZeosSelectProc)

protected:
    using TKIVZeosSelectProc::TKIVZeosSelectProc;
    void DoBeforeOpen() override
    {
        TKIVZeosSelectProc::DoBeforeOpen();
        g_opened << SQL()->Text();
    }
};

// Two set-ups of "контрагенты" stored beside the demo's own: S1 (11) for data sources owned by
// "ListForm", S2 (12) for any grid, record grids included. Both name all eight properties.
const char *const kStoredSetups[] = {
    "insert into grid_setups (id, listname, name) values (11, 'контрагенты', 'S1'), "
    "(12, 'контрагенты', 'S2')",
    "insert into grid_setup_items (setupid, typeid, val) values (11, -45140, 'ListForm'), "
    "(11, -45160, '0'), (12, -45150, '1')",
    "insert into grid_setup_fields (setupid, rootid, fieldindex, fieldvisible, "
    "fieldpropertyvisible, fieldcolumnwidth) values "
    "(11, 'NAME', 0, 1, 1, 0), (11, 'TOWN', 1, 1, 1, 8), (11, 'ID', 2, 1, 1, 0), "
    "(11, 'SINCE', 3, 1, 1, 0), (11, 'INN', 4, 0, 1, 0), (11, 'ACTIVE', 5, 0, 1, 0), "
    "(11, 'CREDIT', 6, 0, 1, 0), (11, 'примечание', 7, 0, 1, 0), "
    "(12, 'ID', 0, 1, 1, 0), (12, 'NAME', 1, 1, 1, 0), (12, 'ACTIVE', 2, 1, 1, 0), "
    "(12, 'TOWN', 3, 0, 1, 0), (12, 'INN', 4, 0, 0, 0), (12, 'CREDIT', 5, 0, 1, 0), "
    "(12, 'SINCE', 6, 0, 0, 0), (12, 'примечание', 7, 0, 0, 0)",
};

class DbGridSetupDemo : public datatest::DemoAliasTest
{
protected:
    void SetUp() override
    {
        DemoAliasTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterControlsClasses();
        g_opened.clear();
        factory->make = [](TDataSetKind kind, TComponent *made) -> TZAbstractRODataset * {
            return kind == dskSelectProc ? TCountedSelectProc::Create(made) : nullptr;
        };
        for (const char *sql : kStoredSetups)
            changeByOthers(QString::fromUtf8(sql));
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 800, 400);
        auto *app = dbgrid_testing::TFakeRootApp::Create(form.get());
        app->access = dbgrid_testing::TNoRecordsAccess::Create(form.get());
        RootEnv()->setService<IrApp>(app);
        loadDemoLists();
        form->Show();
    }
    void TearDown() override
    {
        form.reset();
        UnregisterControlsClasses();
    }

    // A data source on a fresh procedure list, owned by a component of that name (under a
    // client window when one is given).
    TKIVDataSource *sourceOn(
        const QString &list, const QString &ownerName, TComponent *window = nullptr)
    {
        // Each owner under a holder of its own, so that two may have the same name.
        TComponent *sourceOwner
            = TComponent::Create(TComponent::Create(window ? window : owner.get()));
        sourceOwner->SetName(ownerName);
        TKIVDataSource *source = TKIVDataSource::Create(sourceOwner);
        source->SetDataSet(openProcList(u"List%1"_s.arg(++lists), list));
        return source;
    }
    template<class Grid> Grid *gridOn(TKIVDataSource *source, TComponent *gridOwner = nullptr)
    {
        Grid *grid = Grid::Create(gridOwner ? gridOwner : static_cast<TComponent *>(form.get()));
        grid->SetBounds(0, 0, 800, 400);
        grid->SetParent(form.get());
        grid->SetDataSource(source);
        QCoreApplication::processEvents();
        grid->ApplyAccessRights();
        return grid;
    }
    static QStringList shown(TKIVCustomDBGrid *grid)
    {
        QStringList names;
        for (int i = 0; i < grid->Vectors()->Count(); ++i)
            names << grid->Vectors()->Items(i)->GetName().toUpper();
        return names;
    }
    static int setupOf(TKIVCustomDBGrid *grid)
    {
        return grid->GridSetup() ? grid->GridSetup()->SetupID() : 0;
    }
    // How often the procedure was opened since the count was last cleared.
    static qsizetype calls(const QString &proc)
    {
        return g_opened.filter(QRegularExpression(u"^SELECT \\* FROM "_s + proc + u"\\("_s)).size();
    }

    OwnedPtr<TForm> form;
    int lists = 0;
};

TEST_F(DbGridSetupDemo, ListAndRecordGridsTakeTheStoredSetUpOfTheirContext)
{
    g_opened.clear();
    auto *onListForm = gridOn<TSetupListGrid>(sourceOn(u"контрагенты"_s, u"ListForm"_s));
    EXPECT_EQ(setupOf(onListForm), 11);
    // S1's order and visibility; TOWN at its stored width of eight characters.
    EXPECT_EQ(shown(onListForm), (QStringList {u"NAME"_s, u"TOWN"_s, u"ID"_s, u"SINCE"_s}));
    const QFontMetrics metrics(onListForm->Font()->toQFont());
    const int unit = metrics.horizontalAdvance(u'0') + 1;
    EXPECT_EQ(onListForm->Vectors()->Items(1)->Width(), 8 * unit);

    auto *elsewhere = gridOn<TSetupListGrid>(sourceOn(u"контрагенты"_s, u"OtherForm"_s));
    EXPECT_EQ(setupOf(elsewhere), 12);
    EXPECT_EQ(shown(elsewhere), (QStringList {u"ID"_s, u"NAME"_s, u"ACTIVE"_s}));
    // Without a stored width the property's own: twenty characters.
    auto *defaultTown = gridOn<TSetupListGrid>(sourceOn(u"контрагенты"_s, u"ThirdForm"_s));
    defaultTown->SetGridSetup(nullptr);
    const int town = int(shown(defaultTown).indexOf(u"TOWN"_s));
    ASSERT_GE(town, 0);
    EXPECT_EQ(defaultTown->Vectors()->Items(town)->Width(), 20 * unit);

    // A record grid on "ListForm" passes over S1, which has no record-grid setting.
    auto *card = gridOn<TSetupRecordGrid>(sourceOn(u"контрагенты"_s, u"ListForm"_s));
    EXPECT_EQ(setupOf(card), 12);
    EXPECT_EQ(shown(card), (QStringList {u"ID"_s, u"NAME"_s, u"ACTIVE"_s, u"TOWN"_s, u"CREDIT"_s}));

    // Four grids over one list: its set-ups were read once, each set-up's rows once.
    EXPECT_EQ(calls(u"FP_GRIDSETUPS"_s), 1) << g_opened.join(u'|').toStdString();
    EXPECT_EQ(calls(u"FP_GRIDSETUPITEMCS"_s), 2);
    EXPECT_EQ(calls(u"FP_GRIDSETUPFIELDS"_s), 2);
    EXPECT_EQ(calls(u"FP_GRIDSETUPBID"_s), 0) << "no grid had a client window";
    // The texts the server ran, in order.
    QStringList texts;
    for (const QString &text : g_opened)
        texts << text.trimmed();
    EXPECT_EQ(texts,
        (QStringList {u"SELECT * FROM FP_GRIDSETUPS(-45500,NULL,NULL,NULL,'контрагенты')"_s,
            u"SELECT * FROM FP_GRIDSETUPITEMCS(11)"_s, u"SELECT * FROM FP_GRIDSETUPFIELDS(11)"_s,
            u"SELECT * FROM FP_GRIDSETUPITEMCS(12)"_s, u"SELECT * FROM FP_GRIDSETUPFIELDS(12)"_s}));
}

// A stored set-up that leaves properties out shows what it names through the list grid's
// rebuilds; one it leaves out, asked for by the grid's lists, stands after the column before it
// in the list's order (ID, NAME, TOWN, INN, ACTIVE, CREDIT, ...) and goes again when no longer
// asked for.
TEST_F(DbGridSetupDemo, TheListGridShowsOnlyWhatTheSetUpNamesAndWhatItsListsAskFor)
{
    // 13 for data sources owned by "GapForm": NAME, TOWN and ID only. The last of the list (12,
    // which any grid takes, goes), so that nothing gave the others an entry there.
    changeByOthers(u"delete from grid_setups where id = 12"_s);
    changeByOthers(
        u"insert into grid_setups (id, listname, name) values (13, 'контрагенты', 'S3')"_s);
    changeByOthers(u"insert into grid_setup_items (setupid, typeid, val) values "
                   u"(13, -45140, 'GapForm')"_s);
    changeByOthers(u"insert into grid_setup_fields (setupid, rootid, fieldindex, fieldvisible, "
                   u"fieldpropertyvisible, fieldcolumnwidth) values (13, 'NAME', 0, 1, 1, 0), "
                   u"(13, 'TOWN', 1, 1, 1, 0), (13, 'ID', 2, 1, 1, 0)"_s);
    TKIVDBGrid *grid = gridOn<TKIVDBGrid>(sourceOn(u"контрагенты"_s, u"GapForm"_s));
    ASSERT_EQ(setupOf(grid), 13);
    const QStringList named {u"NAME"_s, u"TOWN"_s, u"ID"_s};
    EXPECT_EQ(shown(grid), named);
    const struct
    {
        const char *name;
        std::function<void()> run;
        QStringList columns;
    } steps[] = {
        {"refresh", [grid] { grid->RefreshKeepingRecord(); }, named},
        {"layout", [grid] { grid->LayoutChanged(); }, named},
        {"credit asked for", [grid] { grid->SetVisibleFields(u"CREDIT"_s); },
            {u"NAME"_s, u"TOWN"_s, u"CREDIT"_s, u"ID"_s}},
        {"refresh with credit", [grid] { grid->RefreshKeepingRecord(); },
            {u"NAME"_s, u"TOWN"_s, u"CREDIT"_s, u"ID"_s}},
        {"no longer asked for", [grid] { grid->SetVisibleFields(QString()); }, named},
        {"choice again", [grid] { grid->ApplyAccessRights(); }, named},
        {"layout at the end", [grid] { grid->LayoutChanged(); }, named},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(grid), step.columns);
    }
    // A grid over the list elsewhere takes the set-up as stored.
    EXPECT_EQ(shown(gridOn<TKIVDBGrid>(sourceOn(u"контрагенты"_s, u"GapForm"_s))), named);
}

struct WindowCase
{
    const char *what;
    int objectID; // the tree object current in the window
    int setupID; // 0: none
    qsizetype baseCalls; // FP_GRIDSETUPBID openings for the choice
};

// The demo's own set-ups of "документы": 1 for the archive folder (object 4), 2 for objects
// inside it (base 4, asked of the server whenever set-up 2 is tried).
constexpr WindowCase kWindowCases[] = {
    {"the archive folder itself", 4, 1, 0},
    {"a folder inside the archive", 5, 2, 1},
    {"the documents' own folder", 3, 0, 1},
    {"no window object", 0, 0, 1},
};

TEST_F(DbGridSetupDemo, TheDemoSetUpsFollowTheWindowsCurrentObject)
{
    for (const WindowCase &each : kWindowCases) {
        SCOPED_TRACE(each.what);
        auto *window = dbgrid_testing::TClientOwner::Create(owner.get());
        window->objectID = each.objectID;
        window->listName_ = u"документы"_s;
        TKIVDataSource *source
            = sourceOn(u"документы"_s, u"Documents"_s + QString::number(each.objectID), window);
        g_opened.clear();
        auto *grid = gridOn<TSetupListGrid>(source, window);
        EXPECT_EQ(setupOf(grid), each.setupID);
        EXPECT_EQ(calls(u"FP_GRIDSETUPBID"_s), each.baseCalls) << g_opened.join(u'|').toStdString();
        if (each.setupID == 1) {
            EXPECT_EQ(shown(grid),
                (QStringList {
                    u"DOCNO"_s, u"DOCDATE"_s, u"CONTRNAME"_s, u"STATENAME"_s, u"AMOUNT"_s}));
        }
        grid->Free();
    }
}

TEST_F(DbGridSetupDemo, AMissingProcedureRaisesAndTheNextGridReadsAgain)
{
    changeByOthers(
        u"alter function fp_gridsetupfields(integer) rename to fp_gridsetupfields_off"_s);
    TKIVDataSource *source = sourceOn(u"контрагенты"_s, u"ListForm"_s);
    auto *grid = TSetupListGrid::Create(static_cast<TComponent *>(form.get()));
    grid->SetParent(form.get());
    grid->SetDataSource(source);
    EXPECT_THROW(grid->ApplyAccessRights(), Exception);
    EXPECT_EQ(setupOf(grid), 0);

    changeByOthers(
        u"alter function fp_gridsetupfields_off(integer) rename to fp_gridsetupfields"_s);
    g_opened.clear();
    auto *later = gridOn<TSetupListGrid>(sourceOn(u"контрагенты"_s, u"ListForm"_s));
    EXPECT_EQ(setupOf(later), 11);
    EXPECT_EQ(shown(later), (QStringList {u"NAME"_s, u"TOWN"_s, u"ID"_s, u"SINCE"_s}));
    EXPECT_EQ(calls(u"FP_GRIDSETUPS"_s), 1);
}

} // namespace kiv::gridsetup_demo_db_test
