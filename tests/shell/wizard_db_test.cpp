#include "controls/grids/kivdbgrids.h"
#include "controls/kivaccessctrls.h"
#include "controls/kivdbnodeobject.h"
#include "controls/kivdbtreeview.h"
#include "demologinrun.h"
#include "platform/core/codepage.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/controls/ttreenodes.h"
#include "platform/ui/opendocument.h"
#include "reports/readers/readerrun.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "scripthost/globalsscriptlib.h"
#include "shell/frames/kivcbfr.h"
#include "shell/modules/kivobjdm.h"
#include "shell/modules/kivtreedm.h"
#include "shell/modules/kivwizrepdm.h"
#include "shell/windows/kivwiztreef.h"
#include "stepdriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace kiv::wizard_db_test {
using namespace Qt::StringLiterals;

class DbWizardTree : public shelltest::DemoLoginRun
{
protected:
    // The work window's tree module moved to the counterparties' folder, whose panel holds the
    // scenario "Новый контрагент" beside "ObjDM"; nil, with a failure, when one is missing.
    static TWinControl *counterpartiesPanel(TTreeDM *&dm)
    {
        TKIVRoot *root = KIVAppIfAny() ? KIVAppIfAny()->LastRoot() : nullptr;
        dm = root ? dynamic_cast<TTreeDM *>(root->FindComponent(u"TreeDM"_s)) : nullptr;
        if (!dm) {
            ADD_FAILURE() << "no tree module";
            return nullptr;
        }
        dm->GotoNode(2, false);
        QCoreApplication::processEvents();
        TWinControl *panel = dm->ContentPanel();
        if (!panel)
            ADD_FAILURE() << "the folder built no panel";
        return panel;
    }
};

// The tree step over the demo's navigation tree: choosing a folder moves the tree module, and the
// end of a run puts the tree back on its root.
TEST_F(DbWizardTree, theTreeStepMovesTheTreeModuleToTheChosenFolder)
{
    runLoggedIn([](TBrowForm *) {
        try {
            OwnedPtr<TTreeDM> dm {TTreeDM::Create(nullptr)};
            dm->SetRootIdent(-1);
            OwnedPtr<TWiz> wiz {TWiz::Create(nullptr)};
            wiz->SetCaption(u"Новый контрагент"_s);
            auto *form = static_cast<TWizTreeForm *>(TWizTreeForm::Create(wiz.get()));
            form->SetWizCaption(u"Папка"_s);
            TDBTreeView *tree = form->DBTreeView;
            // Bound to the newest tree module only while shown.
            EXPECT_EQ(tree->RootSource(), nullptr);
            form->Show();
            EXPECT_EQ(tree->RootSource(), dm->RootDS);
            EXPECT_EQ(tree->NodeDataSource(), dm->NodesDS);
            EXPECT_EQ(tree->DataSource(), dm->ObjDS);
            tree->HandleNeeded();
            tree->GotoNodeId(Variant(0));
            ASSERT_EQ(tree->Items()->TopLvlCount(), 1);
            TTreeNode *root = tree->Items()->GetFirstNode();
            EXPECT_EQ(root->Text(), u"Демонстрационная база"_s);
            root->Expand(false);
            TTreeNode *folder = nullptr;
            for (TTreeNode *node = root->GetNext(); node && !folder; node = node->GetNext())
                if (node->Text() == u"Контрагенты"_s)
                    folder = node;
            ASSERT_NE(folder, nullptr);
            tree->SetSelected(folder);
            // The module moves once the tree's change is over.
            QCoreApplication::processEvents();
            EXPECT_EQ(form->TreeModule(), dm.get());
            EXPECT_EQ(dm->ObjTable()->FieldByName(u"OBJLISTID"_s)->AsString(), u"контрагенты"_s);

            // A finished run leaves every tree of a tree step on its first root.
            SelectFirstTreeRoots(form);
            EXPECT_EQ(tree->Selected(), root);
            form->Hide();
            EXPECT_EQ(tree->RootSource(), nullptr);
            EXPECT_EQ(tree->DataSource(), nullptr);
            dm.reset();
            EXPECT_EQ(form->TreeModule(), nullptr);
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    });
}

using shelltest::TStepDriver;

// The items of the main tool menu's "Сценарии" that run the action.
QList<TMenuItem *> scenarioItems(TCustomBrowFrame *frame, TBasicAction *action)
{
    QList<TMenuItem *> found;
    TMenuItem *menu = frame->MainToolMenu->Items();
    for (int i = 0; i < menu->Count(); ++i)
        for (int j = 0; menu->Items(i)->Caption() == u"Сценарии"_s && j < menu->Items(i)->Count();
             ++j)
            if (menu->Items(i)->Items(j)->Action() == action)
                found.append(menu->Items(i)->Items(j));
    return found;
}

// The counterparties' folder of the work window includes the demo's scenario: its action sits in
// the main tool menu's "Сценарии" once, however often the folder is read; its steps show one
// after another with the scenario's caption; the record step edits a new row of the folder's
// list, and "Далее" on the last step posts it: the folder's module shows it and, saved at once,
// a second session sees it.
TEST_F(DbWizardTree, theStoredScenarioAddsACounterpartyFromTheWorkWindowsMenu)
{
    std::string seenByOther;
    runLoggedIn([this, &seenByOther](TBrowForm *) {
        try {
            TKIVApp *app = KIVAppIfAny();
            ASSERT_NE(app, nullptr);
            TKIVRoot *root = app->LastRoot();
            ASSERT_NE(root, nullptr);
            auto *dm = dynamic_cast<TTreeDM *>(root->FindComponent(u"TreeDM"_s));
            ASSERT_NE(dm, nullptr);
            // Read twice, with another folder between: the scenario and its item come anew.
            for (const int node : {2, 1, 2}) {
                dm->GotoNode(node, false);
                QCoreApplication::processEvents();
            }
            EXPECT_EQ(shown(), QStringList {});
            TWinControl *panel = dm->ContentPanel();
            ASSERT_NE(panel, nullptr);
            auto *wiz = dynamic_cast<TWiz *>(panel->FindComponent(u"НовыйКонтрагент"_s));
            ASSERT_NE(wiz, nullptr);
            QStringList steps;
            for (int i = 0; i < wiz->FormCount(); ++i)
                steps.append(wiz->FormAt(i)->Name());
            EXPECT_EQ(steps, (QStringList {u"Папка"_s, u"Реквизиты"_s, u"Сводка"_s}));
            ASSERT_NE(wiz->Action(), nullptr);
            EXPECT_EQ(wiz->Action()->Category(), u"0\\Сценарии"_s);
            auto *listDM = dynamic_cast<TObjDM *>(panel->FindComponent(u"ObjDM"_s));
            ASSERT_NE(listDM, nullptr);
            EXPECT_EQ(wiz->ClientModule(), listDM);
            // The main tool menu's "Сценарии" holds the item, once.
            IXKIVActionBar *bar = nullptr;
            ASSERT_TRUE(FindOwnerInterface(wiz, bar));
            auto *frame = dynamic_cast<TCustomBrowFrame *>(bar);
            ASSERT_NE(frame, nullptr);
            ASSERT_NE(frame->MainToolMenu, nullptr);
            const QList<TMenuItem *> items = scenarioItems(frame, wiz->Action());
            ASSERT_EQ(items.size(), 1);
            TMenuItem *item = items.front();
            EXPECT_EQ(item->Caption(), u"Новый контрагент"_s);
            // The sub-menu, hidden and disabled while empty, shows the item.
            ASSERT_NE(item->Parent(), nullptr);
            EXPECT_TRUE(item->Parent()->Visible());
            EXPECT_TRUE(item->Parent()->Enabled());
            int inScenarios = 0;
            for (int i = 0; i < frame->MainToolMenu->Items()->Count(); ++i)
                if (frame->MainToolMenu->Items()->Items(i)->Caption() == u"Сценарии"_s)
                    inScenarios += frame->MainToolMenu->Items()->Items(i)->Count();
            EXPECT_EQ(inScenarios, 1) << "an item of a scenario read before is left";

            auto *details = dynamic_cast<TWizForm *>(wiz->FormAt(1));
            ASSERT_NE(details, nullptr);
            auto *clear = dynamic_cast<tyButton *>(details->FindComponent(u"Очистить"_s));
            ASSERT_NE(clear, nullptr);
            ASSERT_NE(clear->Button(), nullptr);
            EXPECT_TRUE(clear->Button()->Visible());
            EXPECT_EQ(clear->RequestText(), u"Очистить реквизиты?"_s);
            // The scenario's text owns the controls of its steps; the grid sits on its step.
            auto *grid = dynamic_cast<TKIVDBRecGrid *>(wiz->FindComponent(u"Сетка"_s));
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(grid->Parent(), details);
            EXPECT_EQ(grid->GetDataSource(), listDM->ObjDS);
            const WeakRef<TObjDM> alive(listDM);

            TGlobalVariables *globals = GlobalVariables();
            for (const QString &name : {u"мастер_начат"_s, u"мастер_готов"_s, u"мастер_очищен"_s})
                globals->SetValue(name, Variant(0), nullptr);
            auto driver = std::make_shared<TStepDriver>();
            driver->wiz = wiz;
            driver->folder = QCoreApplication::applicationDirPath() + u"/"_s
                + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
            QDir().mkpath(driver->folder);
            const TStepDriver::Move next = [](TWizForm *step) { step->WizNextAction->Execute(); };
            const TStepDriver::Move back = [](TWizForm *step) { step->WizBackAction->Execute(); };
            QStringList typed;
            const auto type = [&typed](const QString &name, const QString &town) {
                return [&typed, name, town](TWizForm *step) {
                    auto *rows = static_cast<TKIVDBRecGrid *>(
                        step->WizParent()->FindComponent(u"Сетка"_s));
                    TDataSet *row = rows->GetDataSource()->DataSet();
                    typed.append(row->State() == dsInsert ? u"новая"_s : u"не новая"_s);
                    typed.append(row->FieldByName(u"NAME"_s)->AsString());
                    row->FieldByName(u"NAME"_s)->SetAsString(name);
                    row->FieldByName(u"TOWN"_s)->SetAsString(town);
                };
            };
            driver->moves = {next, type(u"Черновик"_s, u"Нигде"_s),
                [this](TWizForm *step) {
                    // "Очистить" asks first; the answer Yes runs the stored routine.
                    auto *button = static_cast<tyButton *>(step->FindComponent(u"Очистить"_s));
                    presenter.addAnswer(IDYES);
                    button->Click(button->Button());
                },
                type(u"ООО Мастер"_s, u"Тула"_s), back, next, next, next};
            driver->post();
            item->Click();
            driver->over = true;
            EXPECT_EQ(driver->seen,
                (QStringList {u"Новый контрагент - Папка"_s,
                    u"Новый контрагент - Реквизиты +назад"_s,
                    u"Новый контрагент - Реквизиты +назад"_s,
                    u"Новый контрагент - Реквизиты +назад"_s,
                    u"Новый контрагент - Реквизиты +назад"_s, u"Новый контрагент - Папка"_s,
                    u"Новый контрагент - Реквизиты +назад"_s,
                    u"Новый контрагент - Сводка +назад"_s}));
            EXPECT_TRUE(driver->moves.empty());
            // The row was new when first typed into and empty again after "Очистить".
            EXPECT_EQ(typed, (QStringList {u"новая"_s, u""_s, u"новая"_s, u""_s}));
            EXPECT_EQ(globals->GetValue(u"мастер_начат"_s, nullptr), Variant(1));
            EXPECT_EQ(globals->GetValue(u"мастер_очищен"_s, nullptr), Variant(1));
            EXPECT_EQ(globals->GetValue(u"мастер_готов"_s, nullptr), Variant(1));
            EXPECT_TRUE(wiz->Action()->Enabled());
            EXPECT_TRUE(shown().contains(u"Очистить реквизиты?"_s))
                << shown().join(u'\n').toStdString();
            // The folder's module holds the posted row.
            ASSERT_TRUE(alive) << "the run rebuilt the folder it was started from";
            TDataSet *list = listDM->ObjTable();
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->State(), dsBrowse);
            EXPECT_TRUE(list->Locate(u"NAME"_s, u"ООО Мастер"_s, {}));
            EXPECT_EQ(list->FieldByName(u"TOWN"_s)->AsString(), u"Тула"_s);
            // The values the server filled in show at once, not only after the list is read
            // again.
            for (const QString &name : {u"ID"_s, u"ACTIVE"_s, u"CREDIT"_s})
                EXPECT_FALSE(list->FieldByName(name)->IsNull()) << name.toStdString();
            EXPECT_TRUE(list->FieldByName(u"ACTIVE"_s)->AsBoolean());
            const kivtest::PgResult rows
                = watcher.query("select town from counterparties where name = 'ООО Мастер'");
            seenByOther = rows.rows.empty() ? "(none)" : rows.text(0, "town");
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    });
    EXPECT_EQ(seenByOther, "Тула");
}

// Left by "Выход" on the summary: the new row is dropped, nothing is stored and the end's note
// stays unset.
TEST_F(DbWizardTree, aScenarioLeftByExitStoresNothing)
{
    std::string count;
    runLoggedIn([this, &count](TBrowForm *) {
        try {
            TTreeDM *dm = nullptr;
            TWinControl *panel = counterpartiesPanel(dm);
            ASSERT_NE(panel, nullptr);
            auto *wiz = dynamic_cast<TWiz *>(panel->FindComponent(u"НовыйКонтрагент"_s));
            ASSERT_NE(wiz, nullptr);
            auto *listDM = dynamic_cast<TObjDM *>(panel->FindComponent(u"ObjDM"_s));
            ASSERT_NE(listDM, nullptr);
            const WeakRef<TObjDM> alive(listDM);
            GlobalVariables()->SetValue(u"мастер_готов"_s, Variant(0), nullptr);
            auto driver = std::make_shared<TStepDriver>();
            driver->wiz = wiz;
            const TStepDriver::Move next = [](TWizForm *step) { step->WizNextAction->Execute(); };
            driver->moves = {next,
                [](TWizForm *step) {
                    auto *rows = static_cast<TKIVDBRecGrid *>(
                        step->WizParent()->FindComponent(u"Сетка"_s));
                    rows->GetDataSource()->DataSet()->FieldByName(u"NAME"_s)->SetAsString(
                        u"ООО Брошенный"_s);
                },
                next,
                [this](TWizForm *step) {
                    presenter.addAnswer(IDYES);
                    step->WizCancelAction->Execute();
                }};
            driver->post();
            wiz->Action()->Execute();
            driver->over = true;
            EXPECT_TRUE(driver->moves.empty());
            EXPECT_EQ(GlobalVariables()->GetValue(u"мастер_готов"_s, nullptr), Variant(0));
            ASSERT_TRUE(alive);
            ASSERT_NE(listDM->ObjTable(), nullptr);
            EXPECT_EQ(listDM->ObjTable()->State(), dsBrowse);
            EXPECT_FALSE(listDM->ObjTable()->Locate(u"NAME"_s, u"ООО Брошенный"_s, {}));
            count = watcher
                        .query("select count(*) as n from counterparties where name = "
                               "'ООО Брошенный'")
                        .text(0, "n");
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    });
    EXPECT_EQ(count, "0");
}

// Another folder chosen in the tree step moves the work window off the folder whose panel holds
// the scenario: the panel is rebuilt and the run ends with it, and nothing is left using the
// step's tree (it was freed inside its own change, under the key that chose the folder).
TEST_F(DbWizardTree, anotherFolderChosenInTheTreeStepEndsTheRunItsFolderHeld)
{
    runLoggedIn([](TBrowForm *) {
        try {
            TTreeDM *dm = nullptr;
            TWinControl *panel = counterpartiesPanel(dm);
            ASSERT_NE(panel, nullptr);
            auto *wiz = dynamic_cast<TWiz *>(panel->FindComponent(u"НовыйКонтрагент"_s));
            ASSERT_NE(wiz, nullptr);
            const WeakRef<TWiz> alive(wiz);
            QString chosen;
            auto driver = std::make_shared<TStepDriver>();
            driver->wiz = wiz;
            driver->moves = {[&chosen](TWizForm *step) {
                TDBTreeView *tree = static_cast<TWizTreeForm *>(step)->DBTreeView;
                for (TTreeNode *node = tree->Items()->GetFirstNode(); node; node = node->GetNext())
                    if (node->Text() == u"Документы"_s) {
                        chosen = node->Text();
                        tree->SetSelected(node);
                        return;
                    }
            }};
            driver->post();
            wiz->Action()->Execute();
            driver->over = true;
            ASSERT_EQ(chosen, u"Документы"_s);
            QCoreApplication::processEvents();
            EXPECT_FALSE(alive) << "the work window stayed on the folder that holds the scenario";
            EXPECT_EQ(dm->ObjTable()->FieldByName(u"OBJLISTID"_s)->AsString(), u"документы"_s);
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    });
}

// A run finished on the summary, then a second run whose name is typed, taken back to the first
// step and left there by "Выход": the steps outlive a run with the result of their last showing,
// and the second counterparty is stored all the same unless the start forgets the summary's.
TEST_F(DbWizardTree, aRunLeftByExitAfterAFinishedOneStoresNothing)
{
    std::string first;
    std::string second;
    runLoggedIn([this, &first, &second](TBrowForm *) {
        try {
            TWinControl *panel = shelltest::folderPanel(2);
            ASSERT_NE(panel, nullptr);
            auto *wiz = dynamic_cast<TWiz *>(panel->FindComponent(u"НовыйКонтрагент"_s));
            ASSERT_NE(wiz, nullptr);
            const TStepDriver::Move next = [](TWizForm *step) { step->WizNextAction->Execute(); };
            const TStepDriver::Move back = [](TWizForm *step) { step->WizBackAction->Execute(); };
            const auto type = [](const QString &name) {
                return [name](TWizForm *step) {
                    auto *rows = static_cast<TKIVDBRecGrid *>(
                        step->WizParent()->FindComponent(u"Сетка"_s));
                    rows->GetDataSource()->DataSet()->FieldByName(u"NAME"_s)->SetAsString(name);
                };
            };
            const TStepDriver::Move exit = [this](TWizForm *step) {
                presenter.addAnswer(IDYES);
                step->WizCancelAction->Execute();
            };
            const std::vector<std::vector<TStepDriver::Move>> runs
                = {{next, type(u"ООО Первый"_s), next, next},
                    {next, type(u"ООО Второй"_s), back, exit}};
            for (const auto &moves : runs) {
                auto driver = std::make_shared<TStepDriver>();
                driver->wiz = wiz;
                driver->moves.assign(moves.begin(), moves.end());
                driver->post();
                wiz->Action()->Execute();
                driver->over = true;
                EXPECT_TRUE(driver->moves.empty());
            }
            const auto stored = [this](const char *name) {
                return watcher
                    .query(std::string("select count(*) as n from counterparties where name = '")
                        + name + "'")
                    .text(0, "n");
            };
            first = stored("ООО Первый");
            second = stored("ООО Второй");
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    });
    EXPECT_EQ(first, "1");
    EXPECT_EQ(second, "0");
}

// A report scenario run from a folder of the work window: "Печать" → "Отчёт" from the folder's
// own panel, "Далее" on both steps. Notes the steps seen and the scenario's global, and keeps the
// new HTML report of the temporary folder that holds `marker` as `keptName` beside the step grabs.
struct TReportRun
{
    QStringList seen;
    QStringList objects; // the report objects the first step offered
    Variant built;
    QString text; // the report, decoded from the code page its head names
    QString keptFile; // where the report was kept; empty when none came
    QStringList opened; // the files the report handed to the desktop (REPOPEN)
    QString madeFile; // the report's file as the run wrote it
};

TReportRun runReportScenario(int node, const QString &wizName, const QString &global,
    const QString &subfolder, const QString &marker, const QString &keptName)
{
    TReportRun run;
    TWinControl *panel = shelltest::folderPanel(node);
    if (!panel) {
        ADD_FAILURE() << "no panel for the folder " << node;
        return run;
    }
    // The folder's panel includes the scenario.
    auto *wiz = dynamic_cast<TWiz *>(panel->FindComponent(wizName));
    if (!wiz || !wiz->Action()) {
        ADD_FAILURE() << "no scenario " << wizName.toStdString() << " in the folder " << node;
        return run;
    }
    EXPECT_EQ(wiz->Caption(), u"Отчёт"_s);
    EXPECT_EQ(wiz->Action()->Category(), u"0\\Печать"_s);
    TMenuItem *item = shelltest::scenarioMenuItem(wiz, u"Печать"_s);
    if (!item) {
        ADD_FAILURE() << "no item under Печать";
        return run;
    }

    const QDir reportsFolder(QDir::tempPath() + u"/KIVVorn"_s);
    const QStringList before = reportsFolder.entryList(QDir::Files);
    GlobalVariables()->SetValue(global, Variant(0), nullptr);
    auto driver = std::make_shared<TStepDriver>();
    driver->wiz = wiz;
    driver->folder = QCoreApplication::applicationDirPath() + u"/"_s
        + QStringLiteral(KIV_SHELL_TEST_OUTPUT) + u"/"_s + subfolder;
    QDir().mkpath(driver->folder);
    const TStepDriver::Move next = [](TWizForm *step) { step->WizNextAction->Execute(); };
    const TStepDriver::Move offered = [&run, wiz](TWizForm *step) {
        auto *module = dynamic_cast<TWizReportDM *>(wiz->FindComponent(u"Отчёты"_s));
        TDataSet *objects = module ? module->ObjTable() : nullptr;
        if (objects && objects->Active()) {
            for (objects->First(); !objects->Eof(); objects->Next())
                run.objects.append(objects->FieldByName(u"NAME"_s)->AsString());
            objects->First();
        }
        step->WizNextAction->Execute();
    };
    driver->moves = {offered, next};
    driver->post();
    {
        // The desktop's handler stays out of a test: the files handed to it are noted.
        const ScopedDocumentOpener noting([&run](const QUrl &url) {
            run.opened.append(url.toLocalFile());
            return true;
        });
        item->Click();
    }
    driver->over = true;
    run.seen = driver->seen;
    run.built = GlobalVariables()->GetValue(global, nullptr);

    for (const QString &name : reportsFolder.entryList(QDir::Files)) {
        QFile file(reportsFolder.filePath(name));
        if (before.contains(name) || !name.endsWith(u".html"_s, Qt::CaseInsensitive)
            || !file.open(QIODevice::ReadOnly))
            continue;
        // HTML reports are written in the Windows code page their head names.
        const QByteArray bytes = file.readAll();
        const QString text = fromAnsi(std::string_view(bytes.constData(), bytes.size()));
        if (text.contains(marker)) {
            run.text = text;
            run.madeFile = QFileInfo(file).absoluteFilePath();
            // Kept beside the step grabs, for a person and the office suite to open.
            run.keptFile = driver->folder + u"/"_s + keptName;
            QFile::remove(run.keptFile);
            file.rename(run.keptFile);
        }
    }
    if (run.text.isEmpty())
        ADD_FAILURE() << "no new report in " << reportsFolder.path().toStdString();
    return run;
}

// The table rows of an HTML file as the office suite read it ("row: a | b | c" a row); a failed
// reading fails the test with the suite's output.
QList<QStringList> officeRows(const QString &fileName)
{
    QTemporaryDir office;
    const kivtest::ReaderResult read = kivtest::RunReader(KIV_REPORT_READERS, "office_tables.py",
        office.filePath(u"profile"_s), {office.path(), fileName});
    EXPECT_EQ(read.exitCode, 0) << read.output.toStdString();
    QList<QStringList> rows;
    for (const QString &line : QString::fromUtf8(read.output).split(u'\n'))
        if (line.startsWith(u"row: "_s))
            rows.append(line.mid(5).split(u" | "_s));
    return rows;
}

bool anyRowHolds(const QList<QStringList> &rows, const QString &cell)
{
    return std::any_of(
        rows.begin(), rows.end(), [&](const QStringList &cells) { return cells.contains(cell); });
}

// The report scenario, included by the counterparties' folder panel: "Печать" → "Отчёт",
// "Далее" on the folder's report object and on the counterparties' list writes that report, an
// HTML file of the temporary folder holding every counterparty under its column titles, and hands
// it to the desktop.
TEST_F(DbWizardTree, theReportScenarioWritesTheChosenReport)
{
    runLoggedIn([this](TBrowForm *) {
        try {
            const TReportRun run = runReportScenario(2, u"Отчёт"_s, u"отчёт_построен"_s,
                u"report"_s, u"Балтийская верфь"_s, u"counterparties.html"_s);
            EXPECT_EQ(run.seen,
                (QStringList {u"Отчёт - Объект отчёта"_s, u"Отчёт - Выбор отчёта +назад"_s}));
            EXPECT_EQ(run.objects, QStringList {u"Контрагенты"_s});
            EXPECT_EQ(run.built, Variant(true));
            const QString &report = run.text;
            ASSERT_FALSE(report.isEmpty());
            // "Далее" shows the user the report: its file goes to the desktop.
            EXPECT_EQ(run.opened, QStringList {run.madeFile});

            // The report: one row a counterparty, the total of the credit limits last.
            const kivtest::PgResult names = watcher.query("select name from counterparties");
            ASSERT_EQ(names.rows.size(), 30u);
            const std::string total
                = watcher.query("select sum(credit)::bigint as total from counterparties")
                      .text(0, "total");
            EXPECT_TRUE(report.contains(u"charset=windows-1251"_s));
            for (std::size_t row = 0; row < names.rows.size(); ++row) {
                const QString name = QString::fromStdString(names.text(row, "name"));
                EXPECT_TRUE(report.contains(u">"_s + name + u"<"_s)) << name.toStdString();
            }
            const QString lastRow = report.section(u"<tr>"_s, -1);
            EXPECT_TRUE(lastRow.contains(u">"_s + QString::fromStdString(total) + u"\n"_s)
                || lastRow.contains(u">"_s + QString::fromStdString(total) + u"<"_s))
                << lastRow.toStdString();

            // The office suite opens the report: the column titles, a row a counterparty, the
            // total in the last.
            const QList<QStringList> rows = officeRows(run.keptFile);
            ASSERT_FALSE(rows.isEmpty());
            EXPECT_EQ(rows.first(),
                (QStringList {u"Код"_s, u"Контрагент"_s, u"Город"_s, u"Кредитный лимит"_s}));
            for (std::size_t row = 0; row < names.rows.size(); ++row) {
                const QString name = QString::fromStdString(names.text(row, "name"));
                EXPECT_TRUE(anyRowHolds(rows, name)) << name.toStdString();
            }
            ASSERT_FALSE(rows.isEmpty());
            // The suite may group the digits of the total.
            EXPECT_EQ(rows.last()
                          .join(u' ')
                          .remove(QRegularExpression(u"\\s"_s))
                          .right(int(total.size())),
                QString::fromStdString(total))
                << rows.last().join(u" | "_s).toStdString();
            // The codes are no amount: their column of the total row stays empty.
            EXPECT_TRUE(rows.last().value(0).trimmed().isEmpty())
                << rows.last().join(u" | "_s).toStdString();
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    });
}

// The report scenario left by "Выход", on its first step and on its second, after a finished
// run (the steps keep the results of their last showing): no report is built, nothing but the
// question is shown and the scenario's note stays unset.
TEST_F(DbWizardTree, aReportScenarioLeftByExitBuildsNothing)
{
    runLoggedIn([this](TBrowForm *) {
        TWinControl *panel = shelltest::folderPanel(2);
        ASSERT_NE(panel, nullptr);
        auto *wiz = dynamic_cast<TWiz *>(panel->FindComponent(u"Отчёт"_s));
        ASSERT_NE(wiz, nullptr);
        TMenuItem *item = shelltest::scenarioMenuItem(wiz, u"Печать"_s);
        ASSERT_NE(item, nullptr);
        const TStepDriver::Move next = [](TWizForm *step) { step->WizNextAction->Execute(); };
        const TStepDriver::Move exit = [this](TWizForm *step) {
            presenter.addAnswer(IDYES);
            step->WizCancelAction->Execute();
        };
        struct Case
        {
            const char *name;
            std::vector<TStepDriver::Move> moves;
            bool built;
        };
        const Case cases[]
            = {{"finished", {next, next}, true}, {"exit on the first step", {exit}, false},
                {"exit on the second step", {next, exit}, false}};
        const QDir reportsFolder(QDir::tempPath() + u"/KIVVorn"_s);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            const QStringList before = reportsFolder.entryList(QDir::Files);
            const QStringList shownBefore = shown();
            GlobalVariables()->SetValue(u"отчёт_построен"_s, Variant(0), nullptr);
            auto driver = std::make_shared<TStepDriver>();
            driver->wiz = wiz;
            driver->moves.assign(c.moves.begin(), c.moves.end());
            driver->post();
            QStringList opened;
            {
                const ScopedDocumentOpener noting([&opened](const QUrl &url) {
                    opened.append(url.toLocalFile());
                    return true;
                });
                item->Click();
            }
            driver->over = true;
            EXPECT_TRUE(driver->moves.empty());
            EXPECT_EQ(opened.size(), c.built ? 1 : 0);
            const QStringList news = shown().mid(shownBefore.size());
            EXPECT_EQ(news, c.built ? QStringList {} : QStringList {u"Закрыть окно?"_s});
            EXPECT_EQ(GlobalVariables()->GetValue(u"отчёт_построен"_s, nullptr),
                c.built ? Variant(true) : Variant(0));
            EXPECT_EQ(reportsFolder.entryList(QDir::Files).size() > before.size(), c.built);
        }
    });
}

// The documents' folder has its own report scenario: its module's tag is that folder, so the
// first step offers the documents' report object alone and the second its register, which lists
// every document with its counterparty and ends with the total of the amounts.
TEST_F(DbWizardTree, theDocumentsFolderReportsItsOwnRegister)
{
    runLoggedIn([this](TBrowForm *) {
        try {
            const kivtest::PgResult docs = watcher.query(
                "select d.docno, c.name from documents d left join counterparties c "
                "on c.id = d.contrid order by d.docdate, d.docno");
            ASSERT_GE(docs.rows.size(), 2u);
            const TReportRun run = runReportScenario(3, u"ОтчётДокументов"_s,
                u"отчёт_документов_построен"_s, u"report-documents"_s,
                QString::fromStdString(docs.text(0, "docno")), u"documents.html"_s);
            EXPECT_EQ(run.seen,
                (QStringList {u"Отчёт - Объект отчёта"_s, u"Отчёт - Выбор отчёта +назад"_s}));
            EXPECT_EQ(run.objects, QStringList {u"Документы"_s});
            EXPECT_EQ(run.built, Variant(true));
            ASSERT_FALSE(run.text.isEmpty());
            EXPECT_EQ(run.opened, QStringList {run.madeFile});
            const double total = std::stod(
                watcher.query("select sum(amount)::text as total from documents").text(0, "total"));
            // Each document a row, with its counterparty, in the order of their dates.
            qsizetype at = 0;
            for (std::size_t row = 0; row < docs.rows.size(); ++row) {
                const QString number = QString::fromStdString(docs.text(row, "docno"));
                const qsizetype found = run.text.indexOf(u">"_s + number + u"<"_s);
                EXPECT_GT(found, at) << number.toStdString();
                at = std::max(at, found);
                const QString name = QString::fromStdString(docs.text(row, "name"));
                EXPECT_TRUE(run.text.contains(u">"_s + name + u"<"_s)) << name.toStdString();
            }

            const QList<QStringList> rows = officeRows(run.keptFile);
            ASSERT_FALSE(rows.isEmpty());
            EXPECT_EQ(
                rows.first(), (QStringList {u"Дата"_s, u"Номер"_s, u"Контрагент"_s, u"Сумма"_s}));
            for (std::size_t row = 0; row < docs.rows.size(); ++row) {
                const QString number = QString::fromStdString(docs.text(row, "docno"));
                EXPECT_TRUE(anyRowHolds(rows, number)) << number.toStdString();
            }
            ASSERT_FALSE(rows.isEmpty());
            // The last row's last cell is the total of the amounts, however the suite groups it.
            QString last = rows.last().last();
            last.remove(QRegularExpression(u"\\s"_s)).replace(u',', u'.');
            bool isNumber = false;
            const double shown = last.toDouble(&isNumber);
            EXPECT_TRUE(isNumber) << rows.last().join(u" | "_s).toStdString();
            EXPECT_NEAR(shown, total, 0.005) << rows.last().join(u" | "_s).toStdString();
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    });
}

} // namespace kiv::wizard_db_test
