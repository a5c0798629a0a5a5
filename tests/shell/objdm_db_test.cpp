#include "controls/kivctrls.h"
#include "data/datasets/kivdshelpers.h"
#include "demologinrun.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/kernel/tcustomform.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "script/appfixture.h"
#include "shell/frames/kivgbfr.h"
#include "shell/modules/kivobjdm.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <algorithm>

namespace kiv::objdm_db_test {
using namespace Qt::StringLiterals;

// The navigation tree's object module of a work window on the logged-in program: a "TreeDM"
// under the login's root, over "дерево_элемент", building into a panel of the main window.
class DbObjDM : public shelltest::DemoLoginRun
{
protected:
    // A "TreeDM" under the root over the navigation tree's list, building into a client panel
    // that fills the work area of the window (the login panel put away).
    static void makeTreeModule(TBrowForm *form, TKIVRoot *root, TPanel *&client, TObjDM *&dm)
    {
        auto *area = dynamic_cast<TWinControl *>(form->FindComponent(u"BrowFormPanel"_s));
        auto *login = dynamic_cast<TControl *>(form->FindComponent(u"FormPanel"_s));
        ASSERT_NE(area, nullptr);
        ASSERT_NE(login, nullptr);
        login->SetVisible(false);
        form->SetBounds(0, 0, 480, 240);
        client = TPanel::Create(form);
        client->SetAlign(alClient);
        client->SetParent(area);
        dm = TObjDM::Create(root);
        dm->SetName(u"TreeDM"_s);
        dm->SetClient(client);
        dm->ViewClientAction->SetChecked(true);
        TDataSet *table = dm->ObjTable();
        ASSERT_NE(table, nullptr);
        SetDataSetListID(table, u"дерево_элемент"_s);
        SetProcParamsOf(table, u":Ident, :FILTER, :TOP, :ID"_s);
    }
    // A root of the test's own: the login's work window holds a tree module of its own.
    // It is opened as a work window whose stored form builds nothing.
    static TKIVRoot *freshRoot(TKIVApp *app)
    {
        Variant opened;
        app->OpenRoot(
            opened, Application()->MainForm(), u"ПустоеОкно"_s, u"дерево_элемент"_s, nullptr);
        return app->LastRoot();
    }
    // Positions the table on the node and lets the main window run its queue.
    static void gotoNode(TObjDM *dm, int node)
    {
        TDataSet *table = dm->ObjTable();
        table->Close();
        SetParamValue(table, u"Ident"_s, node, ftInteger);
        table->Open();
        QCoreApplication::processEvents();
    }
    // The captions of the labels and frames in the content panel in the order they were built,
    // or top to bottom as they show.
    static QStringList labelsOf(TWinControl *panel, bool asShown)
    {
        std::vector<TControl *> labels;
        for (int i = 0; i < panel->ControlCount(); ++i)
            if (dynamic_cast<TCustomLabel *>(panel->Controls(i))
                || dynamic_cast<TGroupBoxFrame *>(panel->Controls(i)))
                labels.push_back(panel->Controls(i));
        if (asShown)
            std::ranges::stable_sort(labels, {}, &TControl::Top);
        QStringList captions;
        for (TControl *control : labels) {
            auto *label = dynamic_cast<TCustomLabel *>(control);
            captions.append(label
                    ? label->Caption()
                    : static_cast<TGroupBoxFrame *>(control)->GroupBox->BaseCaption());
        }
        return captions;
    }
};

// The settings panel of the main window: records the load messages it is handed.
class TRecordingSetupPanel : public TComponent, public IrSetupFr
{
    KIV_CLASS(TRecordingSetupPanel, TComponent)

public:
    static void describe(ClassBuilder<TRecordingSetupPanel> &c) { c.implements<IrSetupFr>(); }
    QStringList lastLines;
    std::vector<int> numbers;
    QStringList texts;
    void ShowLoadMessages(const QString &lastLine, int number, const QString &messages) override
    {
        lastLines.append(lastLine);
        numbers.push_back(number);
        texts.append(messages);
    }

protected:
    using TComponent::TComponent;
};

TEST_F(DbObjDM, theDemoFoldersBuildTheirPanelsIntoTheWindow)
{
    runLoggedIn([this](TBrowForm *form) {
        TKIVApp *app = KIVAppIfAny();
        ASSERT_NE(app, nullptr);
        TKIVRoot *root = freshRoot(app);
        ASSERT_NE(root, nullptr);
        TPanel *client = nullptr;
        TObjDM *dm = nullptr;
        ASSERT_NO_FATAL_FAILURE(makeTreeModule(form, root, client, dm));

        // The counterparties' folder: its panel between the two common ones.
        gotoNode(dm, 2);
        TWinControl *panel = dm->ContentPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_NE(dynamic_cast<TSplitterPanel *>(panel), nullptr);
        EXPECT_EQ(shown(), QStringList {});
        EXPECT_TRUE(panel->Visible());
        for (const bool asShown : {false, true})
            EXPECT_EQ(labelsOf(panel, asShown),
                (QStringList {u"Перед панелью"_s, u"Контрагенты"_s, u"После панели"_s}));
        // The panel's own object module is over the folder's list and opens it.
        auto *listDM = dynamic_cast<TObjDM *>(panel->FindComponent(u"ObjDM"_s));
        ASSERT_NE(listDM, nullptr);
        ASSERT_NE(listDM->ObjTable(), nullptr);
        EXPECT_EQ(GetDataSetListID(listDM->ObjTable()), u"контрагенты"_s);
        try {
            listDM->ObjTable()->Open();
        } catch (const Exception &e) {
            ADD_FAILURE() << qPrintable(e.message());
        }
        EXPECT_TRUE(listDM->ObjTable()->Active());
        EXPECT_GT(listDM->ObjTable()->RecordCount(), 0);
        EXPECT_NE(listDM->ObjTable()->FindField(u"NAME"_s), nullptr);
        EXPECT_EQ(shown(), QStringList {});
        EXPECT_EQ(root->MasterListID(), u"контрагенты"_s);
        const QString folder = QCoreApplication::applicationDirPath() + u"/"_s
            + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
        QDir().mkpath(folder);
        EXPECT_GT(panel->Width(), client->Width() - 10); // the whole client within its border
        EXPECT_GT(client->Width(), 0);
        for (int i = 0; i < panel->ControlCount(); ++i)
            EXPECT_TRUE(panel->Controls(i)->HandleAllocated()) << i;
        QImage image(form->Handle()->size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        form->Handle()->render(&image);
        EXPECT_TRUE(image.save(folder + u"/objdm-counterparties.png"_s));

        // The empty folder empties the panel and hides it.
        gotoNode(dm, 6);
        EXPECT_EQ(panel->ControlCount(), 0);
        EXPECT_FALSE(panel->Visible());

        // The access-rights elements, whatever the node's own columns say.
        gotoNode(dm, 8);
        EXPECT_EQ(labelsOf(panel, false),
            (QStringList {u"Перед панелью"_s, u"Элементы доступа"_s, u"После панели"_s}));
        EXPECT_EQ(root->MasterListID(), u"фп_справочник"_s);

        // A node of a window of its own: a new root is opened around it.
        const int roots = app->RootCount();
        gotoNode(dm, 7);
        EXPECT_EQ(app->RootCount(), roots + 1);
        EXPECT_EQ(app->LastRoot()->MasterScriptID(), u".Контрагенты.Окно"_s);
        dm->Free();
        client->Free();
    });
}

// The node of a window of its own: one window per list, shown again on every visit (also after
// it was closed); a stored text that makes no window leaves no root behind.
TEST_F(DbObjDM, aNodeOfAWindowOfItsOwnKeepsOneWindowAndNoRootWithoutOne)
{
    runLoggedIn([](TBrowForm *form) {
        TKIVApp *app = KIVAppIfAny();
        ASSERT_NE(app, nullptr);
        TKIVRoot *root = freshRoot(app);
        ASSERT_NE(root, nullptr);
        TPanel *client = nullptr;
        TObjDM *dm = nullptr;
        ASSERT_NO_FATAL_FAILURE(makeTreeModule(form, root, client, dm));
        const int roots = app->RootCount();
        const auto windowOf = [](TKIVRoot *opened) -> TCustomForm * {
            for (int i = 0; i < opened->ComponentCount(); ++i)
                if (auto *window = dynamic_cast<TCustomForm *>(opened->Components(i)))
                    return window;
            return nullptr;
        };

        gotoNode(dm, 7);
        ASSERT_EQ(app->RootCount(), roots + 1);
        TKIVRoot *opened = app->LastRoot();
        TCustomForm *window = windowOf(opened);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->Visible());
        EXPECT_NE(window->FindComponent(u"Перечень"_s), nullptr);
        const WeakRef<TCustomForm> kept(window);
        // Visits again, right away, from another folder and after a close: the same window.
        for (const int before : {7, 1, 0}) {
            if (before == 0) {
                window->Close();
                EXPECT_FALSE(window->Visible());
            } else {
                gotoNode(dm, before);
            }
            gotoNode(dm, 7);
            EXPECT_EQ(app->RootCount(), roots + 1) << before;
            ASSERT_TRUE(kept) << before;
            EXPECT_TRUE(window->Visible()) << before;
            EXPECT_EQ(app->LastRoot(), opened) << before;
        }
        // Freeing the window ends its root.
        window->Free();
        EXPECT_EQ(app->RootCount(), roots);

        // The newest script source wins: a bare panel, read into the root, makes no window.
        TDataSet *bare = hostingtest::scriptTable(nullptr,
            {{u".Контрагенты.Окно"_s,
                u"object Панель: TPanel\n  object Метка: TLabel\n  end\nend"_s}});
        app->AddScriptDataSet(bare);
        for (int visit = 0; visit < 3; ++visit) {
            gotoNode(dm, 7);
            EXPECT_EQ(app->RootCount(), roots) << visit;
        }
        app->RemoveScriptDataSet(bare);
        bare->Free();
        dm->Free();
        client->Free();
    });
}

// A row typed into a folder's list and not yet posted is posted when another node rebuilds the
// panel (freeing the list cancelled it unasked); one the server refuses keeps the panel, its
// row and the typing, and the message reaches the user.
TEST_F(DbObjDM, anotherNodePostsTheRowTypedIntoTheListFirst)
{
    runLoggedIn([this](TBrowForm *form) {
        TKIVApp *app = KIVAppIfAny();
        ASSERT_NE(app, nullptr);
        TKIVRoot *root = freshRoot(app);
        ASSERT_NE(root, nullptr);
        TPanel *client = nullptr;
        TObjDM *dm = nullptr;
        ASSERT_NO_FATAL_FAILURE(makeTreeModule(form, root, client, dm));
        const auto stored = [this](const char *name) {
            return watcher
                .query(std::string("select count(*) as n from counterparties where name = '") + name
                    + "'")
                .text(0, "n");
        };
        struct Case
        {
            const char *name;
            bool posts;
        };
        // No name breaks the table's not-null rule.
        for (const Case c : {Case {"ООО Переход", true}, Case {"", false}}) {
            SCOPED_TRACE(c.name);
            gotoNode(dm, 2);
            TWinControl *panel = dm->ContentPanel();
            ASSERT_NE(panel, nullptr);
            auto *listDM = dynamic_cast<TObjDM *>(panel->FindComponent(u"ObjDM"_s));
            ASSERT_NE(listDM, nullptr);
            TDataSet *list = listDM->ObjTable();
            try {
                list->Open();
                list->Append();
                if (c.posts)
                    list->FieldByName(u"NAME"_s)->SetAsString(QString::fromUtf8(c.name));
                else
                    list->FieldByName(u"NAME"_s)->Clear();
                list->FieldByName(u"TOWN"_s)->SetAsString(u"Тверь"_s);
            } catch (const Exception &e) {
                ADD_FAILURE() << qPrintable(e.message());
            }
            const WeakRef<TDataSet> kept(list);
            const qsizetype messages = shown().size();
            gotoNode(dm, 6);
            if (c.posts) {
                EXPECT_EQ(stored(c.name), "1");
                EXPECT_FALSE(kept) << "the panel was rebuilt";
                EXPECT_EQ(shown().size(), messages);
            } else {
                ASSERT_TRUE(kept) << "the refused row's panel stays";
                EXPECT_EQ(list->State(), dsInsert);
                EXPECT_EQ(list->FieldByName(u"TOWN"_s)->AsString(), u"Тверь"_s);
                EXPECT_GT(shown().size(), messages) << "the refusal is shown";
                list->Cancel();
            }
        }
        dm->Free();
        client->Free();
    });
}

// A stored panel that fails to build: what the application object's build left reaches the
// settings panel (the failing script's name, the line it stopped at), and the panels around it
// are built still.
TEST_F(DbObjDM, aFailingStoredPanelReportsItsLoadMessagesToTheSettingsPanel)
{
    runLoggedIn([this](TBrowForm *form) {
        TKIVApp *app = KIVAppIfAny();
        ASSERT_NE(app, nullptr);
        TKIVRoot *root = freshRoot(app);
        ASSERT_NE(root, nullptr);
        IrMainF *mainF = RootService<IrMainF>();
        ASSERT_NE(mainF, nullptr);
        TPanel *client = nullptr;
        TObjDM *dm = nullptr;
        ASSERT_NO_FATAL_FAILURE(makeTreeModule(form, root, client, dm));
        TRecordingSetupPanel *setup = TRecordingSetupPanel::Create(nullptr);
        ASSERT_FALSE(mainF->HasSetupPanel()); // the demo registers none
        mainF->AttachSetupPanel(setup);
        ASSERT_TRUE(mainF->HasSetupPanel());
        // The newest script source wins: it breaks the counterparties' panel on its line 3.
        TDataSet *broken = hostingtest::scriptTable(nullptr,
            {{u"Контрагенты.Панель"_s,
                u"object Панель: TPanel\n  object Сломанная: TНетТакогоКласса\n  end\nend"_s}});
        app->AddScriptDataSet(broken);

        gotoNode(dm, 2);
        ASSERT_NE(dm->ContentPanel(), nullptr);
        EXPECT_EQ(labelsOf(dm->ContentPanel(), false),
            (QStringList {u"Перед панелью"_s, u"После панели"_s}));
        EXPECT_FALSE(shown().isEmpty()); // the build's own error box
        ASSERT_EQ(setup->lastLines.size(), 1);
        EXPECT_EQ(setup->lastLines.front(), u"Контрагенты.Панель"_s);
        EXPECT_EQ(setup->numbers.front(), app->Line());
        EXPECT_EQ(setup->texts.front(), u"Контрагенты.Панель"_s);

        // A folder whose panel builds cleanly reports nothing.
        app->RemoveScriptDataSet(broken);
        gotoNode(dm, 1);
        EXPECT_EQ(setup->lastLines.size(), 1);
        EXPECT_TRUE(app->GetLoadMessages().isEmpty());
        mainF->DetachSetupPanel(setup);
        setup->Free();
        broken->Free();
        dm->Free();
        client->Free();
    });
}

} // namespace kiv::objdm_db_test
