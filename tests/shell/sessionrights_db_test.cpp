// The rights set for a program user act on that user's session: the program loads the user's
// access records at login, the list grid follows them, and the demo's tree and list statements
// follow the same settings on the server.
#include "controls/grids/kivdbgrid.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/kivdbtreeview.h"
#include "data/datasets/kivdshelpers.h"
#include "data/services/tkivaccessobjects.h"
#include "demologinrun.h"
#include "demonodeobject.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/controls/ttreenodes.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "shell/frames/kivcbfr.h"
#include "shell/frames/kivdbgbfr.h"
#include "shell/frames/kivgridfr.h"
#include "shell/login/sessionaccess.h"
#include "shell/modules/kivaccessdm.h"
#include "shell/modules/kivobjdm.h"
#include "shell/modules/kivtreedm.h"
#include "shell/windows/kivaccessrules.h"
#include "shell/windows/kivbrowf.h"

#include <QCoreApplication>
#include <QTest>
#include <QTreeWidget>

#include <optional>

namespace kiv::sessionrights_db_test {
using namespace Qt::StringLiterals;

constexpr int kEditCode = -9997526;

class SessionRights : public shelltest::DemoLoginRun
{
protected:
    static TCustomBrowFrame *lastFrame()
    {
        return BrowserFrames().empty() ? nullptr
                                       : dynamic_cast<TCustomBrowFrame *>(BrowserFrames().back());
    }
    static TGridFrame *listFrame(TCustomBrowFrame *frame)
    {
        TTreeDM *dm = frame->TreeData();
        TWinControl *panel = dm ? dm->ContentPanel() : nullptr;
        return panel ? dynamic_cast<TGridFrame *>(panel->FindComponent(u"Перечень"_s)) : nullptr;
    }
    static TObjDM *listModule(TCustomBrowFrame *frame)
    {
        TTreeDM *dm = frame->TreeData();
        TWinControl *panel = dm ? dm->ContentPanel() : nullptr;
        return panel ? dynamic_cast<TObjDM *>(panel->FindComponent(u"ObjDM"_s)) : nullptr;
    }
    // Whether the grid lets the current cell be edited; an edit it started is cancelled.
    static bool gridEdits(TKIVCustomDBGrid *grid)
    {
        const bool edits = grid->CanEditCurrent();
        if (TDataSet *data = grid->GetDataSource()->DataSet(); data->State() != dsBrowse)
            data->Cancel();
        return edits;
    }
    QStringList shownSince(qsizetype count) const
    {
        QStringList texts;
        for (qsizetype i = count; i < presenter.requests.size(); ++i)
            texts.append(presenter.requests.at(i).text);
        return texts;
    }
    std::string townOf(int id)
    {
        return watcher.query("select town from counterparties where id = $1", {std::to_string(id)})
            .text(0, "town");
    }
    // The counterparties' first row's town changed through the list, as a script would: nullopt
    // when posted, else the error's text.
    static std::optional<QString> changeTown(TDataSet *table, const QString &town)
    {
        table->First();
        table->Edit();
        table->FieldByName(u"TOWN"_s)->SetAsString(town);
        try {
            table->Post();
        } catch (const Exception &e) {
            table->Cancel();
            return e.message();
        }
        return std::nullopt;
    }
};

// Петрова has "Изменение" denied on "Контрагенты" and "Видимость узла" on "Пустая папка";
// the operator has no settings. Both are denied the flow administrator's "Переход" (its edit and
// delete records) and the scenario offered with it (its view record).
struct UserCase
{
    const char *name;
    const char *login;
    int records;
    bool emptyFolderShown;
    bool edits;
};
const UserCase kUsers[] = {
    {"operator", "operator/demo123", 3, true, true},
    {"petrova", "Петрова/весна2024", 11, false, false},
};

TEST_F(SessionRights, theCounterpartiesFollowTheUsersRightsInTheGridAndOnTheServer)
{
    for (const UserCase &user : kUsers) {
        SCOPED_TRACE(user.name);
        login = user.login;
        const std::string townBefore = townOf(1);
        std::optional<QString> refusal;
        runLoggedIn([&](TBrowForm *) {
            TKIVAccessObjects *registry = SessionAccessObjects();
            ASSERT_NE(registry, nullptr);
            EXPECT_EQ(registry->RecordCount(), user.records);
            TCustomBrowFrame *frame = lastFrame();
            ASSERT_NE(frame, nullptr);
            TTreeNode *root = frame->DBTreeView->Selected();
            ASSERT_NE(root, nullptr);
            root->Expand(false);
            EXPECT_EQ(node(frame, 6) != nullptr, user.emptyFolderShown);
            ASSERT_NE(node(frame, 2), nullptr) << "a node without a denial shows";

            click(frame, node(frame, 2));
            TGridFrame *parties = listFrame(frame);
            TObjDM *module = listModule(frame);
            ASSERT_NE(parties, nullptr);
            ASSERT_NE(module, nullptr);
            TKIVCustomDBGrid *grid = parties->DBGrid;
            ASSERT_TRUE(module->ObjTable()->Active());
            ASSERT_FALSE(module->ObjTable()->IsEmpty());
            // The records name the grid by the start of its frame's caption.
            EXPECT_TRUE(grid->AccessIdent().startsWith(u"Контрагенты"_s))
                << qPrintable(grid->AccessIdent());
            EXPECT_EQ(registry->IsAllowed(grid, grid->AccessIdent(), kEditCode), user.edits);
            EXPECT_EQ(gridEdits(grid), user.edits);
            EXPECT_EQ(grid->CanDelete(), user.edits);
            EXPECT_EQ(grid->CanInsert(), user.edits);
            EXPECT_EQ(grid->CanEdit(), user.edits);
            // Nothing to paste into where no change is taken; F2 says why it opens no editor.
            parties->PreparePopupAt(-1, -1);
            EXPECT_EQ(parties->PasteMI->Enabled(), user.edits);
            EXPECT_EQ(parties->PasteAllMI->Enabled(), user.edits);
            const qsizetype shownBefore = presenter.requests.size();
            QTest::keyClick(grid->Handle(), Qt::Key_F2);
            EXPECT_EQ(grid->EditorMode(), user.edits);
            const QStringList said = shownSince(shownBefore);
            EXPECT_EQ(said,
                user.edits ? QStringList {} : QStringList {u"Недостаточно прав для изменения"_s});
            grid->HideEditor();
            refusal = changeTown(module->ObjTable(), u"Тверь"_s);
        });
        if (user.edits) {
            EXPECT_FALSE(refusal.has_value()) << qPrintable(refusal.value_or(QString()));
            EXPECT_EQ(townOf(1), "Тверь");
        } else {
            ASSERT_TRUE(refusal.has_value());
            EXPECT_TRUE(refusal->contains(u"Недостаточно прав для изменения: «Контрагенты»"_s))
                << qPrintable(*refusal);
            EXPECT_EQ(townOf(1), townBefore);
        }
    }
}

// Every list folder's grid refuses the change its node denies to the user, the flow's letters as
// the others: the records name a grid by its frame's caption, so each folder's panel captions its
// list with the node's name.
TEST_F(SessionRights, everyListFoldersGridRefusesTheChangeItsNodeDenies)
{
    struct Case
    {
        int node;
        int parent; // expanded first; 0 for the root's child
        const char16_t *frameName;
        const char16_t *ident;
    };
    const Case cases[] = {
        {1, 0, u"Перечень", u"Единицы измерения"},
        {2, 0, u"Перечень", u"Контрагенты"},
        {3, 0, u"Перечень", u"Документы"},
        {10, 1, u"Документы", u"Документооборот"},
    };
    for (const Case &c : cases)
        watcher.query("insert into access_rights (nodeid, formid, userid, typeid, granted, "
                      "denied, child) values ($1, 0, 1, -311020, false, true, false)",
            {std::to_string(c.node)});
    login = "operator/demo123";
    runLoggedIn([&](TBrowForm *) {
        TCustomBrowFrame *frame = lastFrame();
        ASSERT_NE(frame, nullptr);
        frame->DBTreeView->Selected()->Expand(false);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.node);
            if (c.parent)
                node(frame, c.parent)->Expand(false);
            ASSERT_NE(node(frame, c.node), nullptr);
            click(frame, node(frame, c.node));
            TTreeDM *dm = frame->TreeData();
            TWinControl *panel = dm ? dm->ContentPanel() : nullptr;
            auto *list = panel
                ? dynamic_cast<TGridFrame *>(panel->FindComponent(QString::fromUtf16(c.frameName)))
                : nullptr;
            ASSERT_NE(list, nullptr);
            TKIVCustomDBGrid *grid = list->DBGrid;
            EXPECT_TRUE(grid->AccessIdent().startsWith(QString::fromUtf16(c.ident)))
                << qPrintable(grid->AccessIdent());
            EXPECT_FALSE(grid->CanEdit());
            EXPECT_FALSE(grid->CanInsert());
            EXPECT_FALSE(grid->CanDelete());
            const qsizetype shownBefore = presenter.requests.size();
            QTest::keyClick(grid->Handle(), Qt::Key_F2);
            EXPECT_FALSE(grid->EditorMode());
            EXPECT_EQ(shownSince(shownBefore), QStringList {u"Недостаточно прав для изменения"_s});
            grid->HideEditor();
        }
    });
}

// The documents' card beside their list shows the same row: a user denied the documents' table
// is denied the card too, or the card wrote what the table refuses (the server does not know
// the program's form elements, so nothing else stops it).
TEST_F(SessionRights, theDocumentsCardTakesNoChangeTheDocumentsTableRefuses)
{
    struct Case
    {
        const char *user;
        const char *login;
        const char16_t *frameName;
        bool edits;
    };
    const Case cases[] = {
        {"operator", "operator/demo123", u"Перечень", true},
        {"operator", "operator/demo123", u"Элемент", true},
        {"petrova", "Петрова/весна2024", u"Перечень", false},
        {"petrova", "Петрова/весна2024", u"Элемент", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + QString::fromUtf16(c.frameName).toStdString());
        login = c.login;
        runLoggedIn([&](TBrowForm *) {
            TCustomBrowFrame *frame = lastFrame();
            ASSERT_NE(frame, nullptr);
            frame->DBTreeView->Selected()->Expand(false);
            ASSERT_NE(node(frame, 3), nullptr);
            click(frame, node(frame, 3));
            TTreeDM *dm = frame->TreeData();
            TWinControl *panel = dm ? dm->ContentPanel() : nullptr;
            ASSERT_NE(panel, nullptr);
            auto *shown = dynamic_cast<TDBGroupBoxFrame *>(
                panel->FindComponent(QString::fromUtf16(c.frameName)));
            ASSERT_NE(shown, nullptr);
            auto *grid = dynamic_cast<TKIVCustomDBGrid *>(shown->FindComponent(u"DBGrid"_s));
            ASSERT_NE(grid, nullptr);
            ASSERT_FALSE(grid->GetDataSource()->DataSet()->IsEmpty());
            EXPECT_EQ(grid->CanEdit(), c.edits);
            EXPECT_EQ(gridEdits(grid), c.edits);
            const qsizetype shownBefore = presenter.requests.size();
            QTest::keyClick(grid->Handle(), Qt::Key_F2);
            EXPECT_EQ(grid->EditorMode(), c.edits);
            EXPECT_EQ(shownSince(shownBefore),
                c.edits ? QStringList {} : QStringList {u"Недостаточно прав для изменения"_s});
            grid->HideEditor();
            if (TDataSet *data = grid->GetDataSource()->DataSet(); data->State() != dsBrowse)
                data->Cancel();
        });
    }
}

// "Доступность узла" denied: "Прошлые годы" shows in Петрова's tree, a click on it says why and
// the window stays on the node it was on, captions, content and the tree's highlight.
TEST_F(SessionRights, anUnavailableNodeShowsButDoesNotOpen)
{
    login = "Петрова/весна2024";
    runLoggedIn([&](TBrowForm *form) {
        TCustomBrowFrame *frame = lastFrame();
        ASSERT_NE(frame, nullptr);
        frame->DBTreeView->Selected()->Expand(false);
        node(frame, 3)->Expand(false);
        node(frame, 4)->Expand(false);
        click(frame, node(frame, 4));
        ASSERT_EQ(form->Caption(), u"Архив документов"_s);
        const int archiveImage = node(frame, 4)->ImageIndex();
        TTreeNode *past = node(frame, 5);
        ASSERT_NE(past, nullptr);
        const qsizetype before = presenter.requests.size();
        click(frame, past);
        ASSERT_GT(presenter.requests.size(), before);
        EXPECT_TRUE(presenter.requests.last().text.contains(
            u"Недостаточно прав: узел «Прошлые годы» недоступен"_s))
            << qPrintable(presenter.requests.last().text);
        // The object stays the archive's.
        TDataSet *object = frame->TreeData()->ObjTable();
        ASSERT_TRUE(object->Active());
        EXPECT_EQ(object->FieldByName(u"ID"_s)->AsInteger(), 4);
        // So do the captions: the page's, the main window's and the window menu's item.
        EXPECT_EQ(form->Caption(), u"Архив документов"_s);
        ASSERT_NE(frame->TabSheet(), nullptr);
        EXPECT_EQ(frame->TabSheet()->Caption(), u"Архив документов"_s);
        EXPECT_EQ(frame->TabSheet()->ImageIndex(), archiveImage);
        ASSERT_NE(frame->WinMenuItem(), nullptr);
        EXPECT_EQ(frame->WinMenuItem()->Caption(), u"Архив документов"_s);
        // And the tree's highlight, without opening the archive again.
        const qsizetype afterRefusal = presenter.requests.size();
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->DBTreeView->Selected(), node(frame, 4));
        EXPECT_EQ(frame->DBTreeView->treeWidget()->currentItem(), node(frame, 4)->item());
        EXPECT_EQ(presenter.requests.size(), afterRefusal);
        EXPECT_EQ(object->FieldByName(u"ID"_s)->AsInteger(), 4);
        // The tree still answers the user: the next click opens its node.
        click(frame, node(frame, 2));
        EXPECT_EQ(form->Caption(), u"Контрагенты"_s);
        EXPECT_EQ(frame->DBTreeView->Selected(), node(frame, 2));
    });
}

// A right changed in the object window's rights module acts at once: the operator, denied
// "Изменение" on "Контрагенты" before his login, grants it to himself, which takes the denial's
// records away without a new login. (Петрова may set up no access at all.)
TEST_F(SessionRights, aChangedRightReloadsTheSessionsRecords)
{
    watcher.query("insert into access_rights (nodeid, formid, userid, typeid, granted, denied, "
                  "child) values (2, 0, 1, -311020, false, true, false)");
    login = "operator/demo123";
    runLoggedIn([&](TBrowForm *) {
        TKIVAccessObjects *registry = SessionAccessObjects();
        ASSERT_NE(registry, nullptr);
        const int before = registry->RecordCount();
        TCustomBrowFrame *frame = lastFrame();
        ASSERT_NE(frame, nullptr);
        frame->DBTreeView->Selected()->Expand(false);
        click(frame, node(frame, 2));
        TGridFrame *parties = listFrame(frame);
        ASSERT_NE(parties, nullptr);
        TKIVCustomDBGrid *grid = parties->DBGrid;
        EXPECT_FALSE(grid->CanDelete());

        OwnedPtr<TObjDM> objects = shelltest::DemoNodeObject(2);
        ASSERT_NE(objects.get(), nullptr);
        OwnedPtr<TCompAccessDM> dm {TCompAccessDM::Create(nullptr)};
        TDataSet *users = dm->UserTable();
        TDataSet *operations = dm->OperTable();
        ASSERT_NE(users, nullptr);
        ASSERT_NE(operations, nullptr);
        users->Open();
        ASSERT_TRUE(users->Locate(u"UID"_s, 1, {}));
        operations->Open();
        ASSERT_TRUE(operations->Locate(u"TYPEID"_s, -311020, {}));
        ASSERT_TRUE(operations->FieldByName(u"DENIED"_s)->AsBoolean());
        ASSERT_TRUE(ToggleAccessRow(operations, u"GRANTED"_s, false, std::nullopt));
        EXPECT_EQ(registry->RecordCount(), before - 2);
        EXPECT_TRUE(grid->CanDelete());
        EXPECT_TRUE(gridEdits(grid));
        dm.reset();
        objects.reset();
    });
}

// A right the administrator changes from another session while the user is logged in acts when
// the user next opens a node: the documents' table (a form element, whose rights only the program
// applies) denied to the operator meanwhile takes no change at the next open of "Документы", and
// allowed again takes it at the one after.
TEST_F(SessionRights, aRightChangedByAnotherSessionActsAtTheNextOpen)
{
    struct Step
    {
        const char *name;
        const char *meanwhile; // what the administrator's session runs; nil for nothing
        bool edits;
    };
    const Step steps[] = {
        {"atLogin", nullptr, true},
        {"deniedMeanwhile",
            "insert into access_rights (nodeid, formid, userid, typeid, granted, denied, child) "
            "values (3, -300501, 1, -311020, false, true, false)",
            false},
        {"allowedAgainMeanwhile",
            "delete from access_rights where nodeid = 3 and formid = -300501 and userid = 1", true},
    };
    login = "operator/demo123";
    runLoggedIn([&](TBrowForm *) {
        TCustomBrowFrame *frame = lastFrame();
        ASSERT_NE(frame, nullptr);
        frame->DBTreeView->Selected()->Expand(false);
        for (const Step &step : steps) {
            SCOPED_TRACE(step.name);
            if (step.meanwhile)
                watcher.query(step.meanwhile);
            click(frame, node(frame, 2));
            click(frame, node(frame, 3));
            TGridFrame *documents = listFrame(frame);
            ASSERT_NE(documents, nullptr);
            TKIVCustomDBGrid *grid = documents->DBGrid;
            ASSERT_TRUE(grid->AccessIdent().startsWith(u"Документы"_s))
                << qPrintable(grid->AccessIdent());
            EXPECT_EQ(grid->CanEdit(), step.edits);
            EXPECT_EQ(grid->CanDelete(), step.edits);
            EXPECT_EQ(gridEdits(grid), step.edits);
        }
    });
}

} // namespace kiv::sessionrights_db_test
