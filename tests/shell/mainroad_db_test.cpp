// The main road on a copy of the demo database: the program logs in, opens its work window, and
// the tree's node changes rebuild the object area.
#include "controls/grids/kivdbgrid.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/grids/kivsearchgrid.h"
#include "controls/kivctrls.h"
#include "controls/kivdbtreeview.h"
#include "controls/pickerforms.h"
#include "data/datasets/kivdshelpers.h"
#include "demologinrun.h"
#include "env/kivenvintf.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/containers/ttoolbar.h"
#include "platform/forms/containers/ttoolbutton.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/kernel/tapplication.h"
#include "shell/dialogs/kivsearchf.h"
#include "shell/frames/kivclnfr.h"
#include "shell/frames/kivgbfr.h"
#include "shell/frames/kivgridfr.h"
#include "shell/frames/kivrecgridfr.h"
#include "shell/modules/kivobjdm.h"
#include "shell/modules/kivtreedm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>

namespace kiv::mainroad_db_test {
using namespace Qt::StringLiterals;

class MainRoad : public shelltest::DemoLoginRun
{
protected:
    // The captions of the labels and frames the panel scripts built into the object area, top to
    // bottom and left to right.
    static QStringList objectArea(TCustomBrowFrame *frame)
    {
        QStringList captions;
        TTreeDM *dm = frame->TreeData();
        TWinControl *panel = dm ? dm->ContentPanel() : nullptr;
        if (!panel || !panel->Visible())
            return captions;
        std::vector<TControl *> shown;
        for (int i = 0; i < panel->ControlCount(); ++i)
            if (dynamic_cast<TCustomLabel *>(panel->Controls(i))
                || dynamic_cast<TGroupBoxFrame *>(panel->Controls(i)))
                shown.push_back(panel->Controls(i));
        std::ranges::stable_sort(
            shown, {}, [](TControl *c) { return std::pair(c->Top(), c->Left()); });
        for (TControl *control : shown) {
            auto *label = dynamic_cast<TCustomLabel *>(control);
            captions << (label ? label->Caption()
                               : static_cast<TGroupBoxFrame *>(control)->GroupBox->BaseCaption());
        }
        return captions;
    }
    // The grid's column titles in order, line breaks left out.
    static QStringList titles(TKIVDBGrid *grid)
    {
        static const QRegularExpression breaks(u"[\\r\\n\\x{2028}]"_s);
        QStringList names;
        for (int i = 0; i < grid->Vectors()->Count(); ++i)
            names << grid->Vectors()->Items(i)->Title()->Caption().remove(breaks);
        return names;
    }
    // The list's visible properties' captions in their order ("~'" is a line break).
    QStringList visibleCaptions(const std::string &list)
    {
        const kivtest::PgResult rows
            = watcher.query("select replace(displaylabel, '~''', '') as caption from "
                            "setup_listfld where visible and rootid = '"
                + list + "' order by fieldindex");
        QStringList captions;
        for (std::size_t i = 0; i < rows.rows.size(); ++i)
            captions << QString::fromStdString(rows.text(i, "caption"));
        return captions;
    }
    int countOf(const std::string &from)
    {
        return std::stoi(watcher.query("select count(*) as n from " + from).text(0, "n"));
    }
    // The captions of the actions of the work window's visible tool-bar buttons.
    static QStringList toolButtons(TClientFrame *frame)
    {
        QStringList captions;
        for (int i = 0; i < frame->ToolBar->ControlCount(); ++i) {
            auto *button = dynamic_cast<TToolButton *>(frame->ToolBar->Controls(i));
            auto *action = button ? dynamic_cast<TCustomAction *>(button->Action()) : nullptr;
            if (action && button->Visible())
                captions << action->Caption();
        }
        return captions;
    }
    // Letters typed where the focus is, as the keyboard sends them (Cyrillic included).
    static void typeText(const QString &text)
    {
        for (const QChar ch : text) {
            QWidget *target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), {});
        }
    }
    // The grid's position of the field's vector.
    static int vectorOf(TKIVCustomDBGrid *grid, const QString &field)
    {
        for (int i = 0; i < grid->Vectors()->Count(); ++i) {
            auto *vector = dynamic_cast<TKIVDBVector *>(grid->Vectors()->Items(i));
            if (vector && vector->FieldName().compare(field, Qt::CaseInsensitive) == 0)
                return i;
        }
        ADD_FAILURE() << "no vector " << field.toStdString();
        return 0;
    }
    // In the search dialog: the property's first condition cell.
    static void condition(TSearchForm *dialog, const QString &property, const QString &text)
    {
        TKIVSearchGrid *search = dialog->SearchGrid;
        dialog->ClearBtnClick(dialog->ClearBtn);
        for (int i = 0; i < search->Vectors()->Count(); ++i) {
            if (search->SearchVector(i)->DescName().compare(property, Qt::CaseInsensitive) == 0) {
                search->SetCurVecLine(i);
                search->SetCurrentCell(text);
                return;
            }
        }
        ADD_FAILURE() << "no search line " << property.toStdString();
    }
    std::string townSeen(int id)
    {
        return watcher.query("select town from counterparties where id = " + std::to_string(id))
            .text(0, "town");
    }
    static TToolButton *toolButton(TClientFrame *frame, const QString &caption)
    {
        for (int i = 0; i < frame->ToolBar->ControlCount(); ++i) {
            auto *button = dynamic_cast<TToolButton *>(frame->ToolBar->Controls(i));
            auto *action = button ? dynamic_cast<TCustomAction *>(button->Action()) : nullptr;
            if (action && action->Caption() == caption)
                return button;
        }
        ADD_FAILURE() << "no tool button " << caption.toStdString();
        return nullptr;
    }
    // The text the grid shows for the field in its current record.
    static QString shownValue(TKIVCustomDBGrid *grid, const QString &field)
    {
        for (int i = 0; i < grid->Vectors()->Count(); ++i) {
            auto *vector = dynamic_cast<TKIVDBVector *>(grid->Vectors()->Items(i));
            if (vector && vector->FieldName().compare(field, Qt::CaseInsensitive) == 0)
                return vector->GetDisplayText();
        }
        return u"(no "_s + field + u")"_s;
    }
    // Whether a person sees the whole widget: shown, not empty, and inside each of its parents
    // up to the window.
    static bool wholeOnWindow(QWidget *widget)
    {
        if (!widget || !widget->isVisible() || widget->geometry().isEmpty())
            return false;
        QRect rect = widget->rect();
        for (QWidget *at = widget; at->parentWidget(); at = at->parentWidget()) {
            rect.translate(at->pos());
            if (!at->parentWidget()->rect().contains(rect))
                return false;
        }
        return true;
    }
    // Alt+Y where the focus is; whether the frame's object area shows afterwards.
    static bool altY(TBrowForm *form, TCustomBrowFrame *frame)
    {
        keys(form, Qt::Key_Y, Qt::AltModifier);
        QCoreApplication::processEvents();
        TWinControl *content = frame->TreeData()->ContentPanel();
        return content && content->Visible();
    }
    static TGridFrame *listFrame(TCustomBrowFrame *frame)
    {
        TTreeDM *dm = frame->TreeData();
        TWinControl *panel = dm ? dm->ContentPanel() : nullptr;
        return panel ? dynamic_cast<TGridFrame *>(panel->FindComponent(u"Перечень"_s)) : nullptr;
    }
    void picture(TBrowForm *form, const QString &name)
    {
        const QString folder = QCoreApplication::applicationDirPath() + u"/"_s
            + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
        QDir().mkpath(folder);
        QImage image(form->Handle()->size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        form->Handle()->render(&image);
        EXPECT_TRUE(image.save(folder + u"/"_s + name));
    }
};

TEST_F(MainRoad, theWorkWindowsTreeDrivesTheObjectArea)
{
    runLoggedIn([this](TBrowForm *form) {
        // 1. One page with the client frame; the tree on the demo's root, selected.
        ASSERT_EQ(form->PageControl->PageCount(), 1);
        TClientFrame *frame = lastFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->ClassName(), u"TClientForm"_s);
        EXPECT_EQ(frame->TabSheet(), form->PageControl->Pages(0));
        EXPECT_FALSE(form->FormPanel->Visible());
        QCoreApplication::processEvents();
        TTreeNode *root = frame->DBTreeView->Selected();
        ASSERT_NE(root, nullptr);
        const kivtest::PgResult roots = watcher.query("select name from дерево_корни(null)");
        ASSERT_EQ(roots.rows.size(), 1u);
        EXPECT_EQ(root->Text().toStdString(), roots.text(0, "name"));
        EXPECT_EQ(frame->TabSheet()->Caption(), root->Text());
        EXPECT_EQ(form->Caption(), root->Text());
        picture(form, u"mainroad-1-login.png"_s);

        // 2. The root's children as the children procedure gives them, expanders by COUNT.
        root->Expand(false);
        const kivtest::PgResult children
            = watcher.query("select name, count from дерево_потомки(-1)");
        ASSERT_EQ(root->Count(), int(children.rows.size()));
        for (int i = 0; i < root->Count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(root->Items(i)->Text().toStdString(), children.text(i, "name"));
            EXPECT_EQ(root->Items(i)->HasChildren(), children.text(i, "count") != "0");
        }

        // 3. "Контрагенты": the list frame between the two common labels, over the panel's own
        // module, with the list's visible properties as columns and all its rows.
        click(frame, node(frame, 2));
        EXPECT_EQ(frame->TabSheet()->Caption(), u"Контрагенты"_s);
        EXPECT_EQ(form->Caption(), u"Контрагенты"_s);
        EXPECT_EQ(objectArea(frame),
            (QStringList {u"Перед панелью"_s, u"Контрагенты"_s, u"После панели"_s}));
        TWinControl *content = frame->TreeData()->ContentPanel();
        ASSERT_NE(content, nullptr);
        EXPECT_TRUE(frame->TreeListViewPanel->ContainsControl(content));
        auto *listDM = dynamic_cast<TObjDM *>(content->FindComponent(u"ObjDM"_s));
        ASSERT_NE(listDM, nullptr);
        EXPECT_EQ(GetDataSetListID(listDM->ObjTable()), u"контрагенты"_s);
        TGridFrame *parties = listFrame(frame);
        ASSERT_NE(parties, nullptr);
        EXPECT_EQ(parties->DBGrid->GetDataSource(), listDM->ObjDS);
        ASSERT_TRUE(listDM->ObjTable()->Active());
        EXPECT_EQ(listDM->ObjTable()->RecordCount(), countOf("контрагенты(null, null)"));
        EXPECT_EQ(titles(parties->DBGrid), visibleCaptions("контрагенты"));
        EXPECT_TRUE(parties->DBGrid->Showing());
        EXPECT_TRUE(toolButtons(frame).contains(u"Отбор"_s))
            << qPrintable(toolButtons(frame).join(u'|'));
        // "Содержимое" on the tool bar, where a person sees it, hides and shows the object area.
        ASSERT_TRUE(toolButtons(frame).contains(u"Содержимое"_s))
            << qPrintable(toolButtons(frame).join(u'|'));
        EXPECT_TRUE(wholeOnWindow(toolButton(frame, u"Содержимое"_s)->Handle()));
        EXPECT_EQ(
            toolButton(frame, u"Содержимое"_s)->Handle()->parentWidget(), frame->ToolBar->Handle());
        const auto toggle = [&] {
            toolButton(frame, u"Содержимое"_s)->Click();
            QCoreApplication::processEvents();
            return content->Visible();
        };
        EXPECT_FALSE(toggle());
        EXPECT_TRUE(toggle());
        // Shown again, the area is built anew.
        parties = listFrame(frame);
        ASSERT_NE(parties, nullptr);
        EXPECT_TRUE(parties->DBGrid->Showing());
        // Alt+Y, the key of "Содержимое", reaches the window's own, not the hidden one of the
        // same key in the panel's module.
        auto *panelDM = dynamic_cast<TObjDM *>(content->FindComponent(u"ObjDM"_s));
        ASSERT_NE(panelDM, nullptr);
        EXPECT_FALSE(panelDM->ViewClientAction->Visible());
        EXPECT_EQ(
            panelDM->ViewClientAction->ShortCut(), frame->TreeData()->ViewClientAction->ShortCut());
        parties->DBGrid->SetFocus();
        EXPECT_FALSE(altY(form, frame));
        EXPECT_FALSE(frame->TreeData()->ViewClientAction->Checked());
        EXPECT_TRUE(altY(form, frame));
        EXPECT_TRUE(frame->TreeData()->ViewClientAction->Checked());
        parties = listFrame(frame);
        ASSERT_NE(parties, nullptr);
        EXPECT_TRUE(parties->DBGrid->Showing());
        picture(form, u"mainroad-3-counterparties.png"_s);

        // 4. "Документы": the list and beside it the current document's record frame "Элемент",
        // which follows the list's row.
        click(frame, node(frame, 3));
        EXPECT_EQ(objectArea(frame),
            (QStringList {u"Перед панелью"_s, u"Документы"_s, u"Элемент"_s, u"После панели"_s}));
        TGridFrame *documents = listFrame(frame);
        auto *card = dynamic_cast<TRecGridFrame *>(content->FindComponent(u"Элемент"_s));
        ASSERT_TRUE(documents && card);
        TDataSet *docs = documents->DBGrid->GetDataSource()->DataSet();
        ASSERT_TRUE(docs->Active());
        ASSERT_GE(docs->RecordCount(), 2);
        EXPECT_EQ(card->DBGrid->GetDataSource(), documents->DBGrid->GetDataSource());
        EXPECT_TRUE(card->DBGrid->Showing());
        const QString firstNumber = docs->FieldByName(u"DOCNO"_s)->AsString();
        EXPECT_EQ(shownValue(card->DBGrid, u"DOCNO"_s), firstNumber);
        documents->DBGrid->SetFocus();
        keys(form, Qt::Key_Down, {});
        EXPECT_EQ(docs->RecNo(), 2);
        EXPECT_NE(docs->FieldByName(u"DOCNO"_s)->AsString(), firstNumber);
        EXPECT_EQ(shownValue(card->DBGrid, u"DOCNO"_s), docs->FieldByName(u"DOCNO"_s)->AsString());
        picture(form, u"mainroad-4-documents.png"_s);

        // 5. Manual saving: "Город" of a counterparty typed into the grid, Enter; "Сохранить"
        // and "Отменить" on the tool bar; "Сохранить" → "Сохранить изменения?" → Yes: a second
        // session sees the change.
        ASSERT_TRUE(switchToManualSaving(form));
        click(frame, node(frame, 2));
        parties = listFrame(frame);
        ASSERT_NE(parties, nullptr);
        TDataSet *partyList = parties->DBGrid->GetDataSource()->DataSet();
        ASSERT_TRUE(partyList->Locate(u"ID"_s, 2, {}));
        EXPECT_FALSE(frame->CommitTB->Enabled());
        parties->DBGrid->SetFocus();
        parties->DBGrid->GotoVector(vectorOf(parties->DBGrid, u"TOWN"_s));
        typeText(u"Псков"_s);
        keys(form, Qt::Key_Return, {});
        QCoreApplication::processEvents();
        EXPECT_EQ(partyList->FieldByName(u"TOWN"_s)->AsString(), u"Псков"_s);
        // Enter moves on to the next column; the row is posted when the cursor leaves it.
        keys(form, Qt::Key_Down, {});
        QCoreApplication::processEvents();
        EXPECT_EQ(partyList->State(), dsBrowse);
        EXPECT_TRUE(frame->CommitTB->Visible() && frame->CommitTB->Enabled());
        EXPECT_TRUE(frame->RollbackTB->Visible() && frame->RollbackTB->Enabled());
        EXPECT_NE(townSeen(2), "Псков") << "not seen before the save";
        presenter.addAnswer(IDYES);
        frame->CommitTB->Click();
        EXPECT_EQ(townSeen(2), "Псков");
        EXPECT_FALSE(frame->CommitTB->Enabled());
        picture(form, u"mainroad-5-saved.png"_s);

        // 6. "Отбор" (F4) on the grid: a condition on "Наименование" narrows the list.
        const std::string name
            = watcher.query("select name from counterparties where id = 3").text(0, "name");
        QTimer::singleShot(0, [&name] {
            auto *dialog = dynamic_cast<TSearchForm *>(PickerFormInstance(PickerForm::Search));
            ASSERT_NE(dialog, nullptr);
            condition(dialog, u"NAME"_s, QString::fromStdString(name));
            dialog->OkBtnClick(dialog->OkBtn);
        });
        parties->DBGrid->SetFocus();
        keys(form, Qt::Key_F4, {});
        QCoreApplication::processEvents();
        EXPECT_EQ(partyList->RecordCount(), countOf("counterparties where name = '" + name + "'"));
        EXPECT_EQ(partyList->FieldByName(u"NAME"_s)->AsString().toStdString(), name);
        // "Найти элемент" (Ctrl+F) over the tree: the first node in the tree's order whose name
        // holds "окумент". The tree's list had no filter, so the search's parameters are
        // cleared between the steps, yet "Следующий" (F3) steps on to the next node whose name
        // holds it, and past the last warns "Элемент не найден!".
        QTimer::singleShot(0, [] {
            TSearchForm *dialog = nullptr;
            for (int i = 0; i < Application()->ComponentCount() && !dialog; ++i)
                dialog = dynamic_cast<TSearchForm *>(Application()->Components(i));
            ASSERT_NE(dialog, nullptr);
            condition(dialog, u"NAME"_s, u"*окумент*"_s);
            dialog->OkBtnClick(dialog->OkBtn);
        });
        keys(form, Qt::Key_F, Qt::ControlModifier);
        QCoreApplication::processEvents();
        TDataSet *treeList = frame->TreeData()->ObjTable();
        const std::string first
            = watcher.query("select id from дерево_элемент(0, 'name like ''%окумент%''', 0, null)")
                  .text(0, "id");
        EXPECT_EQ(treeList->FieldByName(u"ID"_s)->AsString().toStdString(), first);
        picture(form, u"mainroad-6-found.png"_s);
        QStringList steps;
        for (int step = 0; step < 12 && shown().filter(u"Элемент не найден!"_s).isEmpty(); ++step) {
            std::string after = "select coalesce((select id::text from дерево_элемент(";
            after += treeList->FieldByName(u"ID"_s)->AsString().toStdString();
            after += ", 'name like ''%окумент%''', 1, null)), 'none') as id";
            const std::string expected = watcher.query(after).text(0, "id");
            keys(form, Qt::Key_F3, {});
            QCoreApplication::processEvents();
            steps << QString::fromStdString(expected);
            if (expected != "none") {
                EXPECT_EQ(treeList->FieldByName(u"ID"_s)->AsString().toStdString(), expected);
            }
        }
        ASSERT_FALSE(steps.isEmpty());
        EXPECT_EQ(steps.last(), u"none"_s) << qPrintable(steps.join(u','));
        EXPECT_EQ(shown().filter(u"Элемент не найден!"_s).size(), 1);

        // 7. "Пустая папка": the object area is empty.
        click(frame, node(frame, 6));
        EXPECT_EQ(objectArea(frame), QStringList {});
        EXPECT_EQ(frame->ChangeState(), TNodeChangeState::Ready);

        // 8. "Открыть" on "Документы": a second page whose tree goes to that node.
        const QRect at = frame->DBTreeView->treeWidget()->visualItemRect(node(frame, 3)->item());
        QTest::mouseClick(
            frame->DBTreeView->treeWidget()->viewport(), Qt::RightButton, {}, at.center());
        EXPECT_EQ(frame->DBTreeView->ContextNode(), node(frame, 3));
        frame->TreeDragDropMenu->OnPopup(frame->TreeDragDropMenu);
        auto *open = dynamic_cast<TMenuItem *>(frame->FindComponent(u"OpenNewWinMI"_s));
        ASSERT_NE(open, nullptr);
        open->Click();
        QCoreApplication::processEvents();
        ASSERT_EQ(form->PageControl->PageCount(), 2);
        TClientFrame *second = lastFrame();
        ASSERT_NE(second, frame);
        ASSERT_NE(second->DBTreeView->Selected(), nullptr);
        EXPECT_EQ(second->DBTreeView->Selected()->Text(), u"Документы"_s);
        EXPECT_EQ(second->TabSheet()->Caption(), u"Документы"_s);
        int workItems = 0;
        for (int i = 0; i < form->WinToolMenu->Items()->Count(); ++i)
            if (form->WinToolMenu->Items()->Items(i) == frame->WinMenuItem()
                || form->WinToolMenu->Items()->Items(i) == second->WinMenuItem())
                ++workItems;
        EXPECT_EQ(workItems, 2);
        // Alt+Y in the second window toggles its own object area, not the first one's.
        ASSERT_NE(second->TreeData(), frame->TreeData());
        second->DBTreeView->SetFocus();
        EXPECT_FALSE(altY(form, second));
        EXPECT_TRUE(frame->TreeData()->ViewClientAction->Checked());
        EXPECT_TRUE(altY(form, second));
        EXPECT_TRUE(frame->TreeData()->ViewClientAction->Checked());
        // Ctrl+N: a third page; its close button frees it with its frame.
        keys(form, Qt::Key_N, Qt::ControlModifier);
        QCoreApplication::processEvents();
        ASSERT_EQ(form->PageControl->PageCount(), 3);
        TClientFrame *third = lastFrame();
        const WeakRef<TClientFrame> thirdRef(third);
        form->PageControlCloseTabClicked(third->TabSheet());
        QCoreApplication::processEvents();
        EXPECT_FALSE(thirdRef);
        EXPECT_EQ(form->PageControl->PageCount(), 2);
        EXPECT_EQ(BrowserFrames().size(), 2u);
        EXPECT_EQ(shown(), (QStringList {u"Сохранить изменения?"_s, u"Элемент не найден!"_s}));
    });
}

// The built-in privileged user moves a folder: never below itself; onto another folder the
// server moves it, and a second session sees the new parent.
TEST_F(MainRoad, thePrivilegedUserMovesAFolderButNeverBelowItself)
{
    extraArguments = {"ADM/adm2024"};
    runLoggedIn([this](TBrowForm *) {
        EXPECT_TRUE(PrivilegedUser());
        TClientFrame *frame = lastFrame();
        ASSERT_NE(frame, nullptr);
        QCoreApplication::processEvents();
        frame->Perform(AMGotoObject, 5, 0); // "Прошлые годы", inside "Архив документов"
        TTreeNode *documents = node(frame, 3);
        TTreeNode *archive = node(frame, 4);
        TTreeNode *pastYears = node(frame, 5);
        TTreeNode *empty = node(frame, 6);
        ASSERT_TRUE(documents && archive && pastYears && empty);
        const auto accepts = [frame](TTreeNode *drag, TTreeNode *over) {
            frame->SetDragDrop(drag, nullptr);
            const TRect rect = over->DisplayRect(true);
            bool accept = false;
            frame->DBTreeViewDragOver(frame->DBTreeView, frame->DBTreeView, rect.Left + 2,
                rect.Top + 2, dsDragMove, accept);
            return accept;
        };
        EXPECT_FALSE(accepts(documents, pastYears)); // a grandchild
        EXPECT_FALSE(accepts(documents, documents));
        EXPECT_TRUE(accepts(archive, empty));

        // Move "Архив документов" (not the selected node) onto "Пустая папка".
        frame->SetDragDrop(archive, empty);
        frame->TreeDragDropMenu->OnPopup(frame->TreeDragDropMenu);
        ASSERT_TRUE(frame->TreeMoveMI->Enabled());
        frame->SetDragDrop(archive, empty);
        frame->TreeMoveMI->Click();
        EXPECT_EQ(archive->Parent(), empty);
        EXPECT_EQ(
            watcher.query("select parentid from tree_nodes where id = 4").text(0, "parentid"), "6");
        // The server refuses a cycle too, whatever the tree lets through.
        EXPECT_FALSE(watcher.exec("select * from sp_movetreeitem(6, 5)").ok);
        EXPECT_EQ(shown(), QStringList {});
    });
}

// The folder the user has just clicked is the one dragged most often. Its move reached neither
// the server nor the tree: the frame wrote the tree's own data set, which the work window's tree
// does not have. Every move now goes through the server; the tree shows the folder under its
// new parent and keeps the selection on it.
TEST_F(MainRoad, aMovedFolderReachesTheServerWhetherSelectedOrNot)
{
    extraArguments = {"ADM/adm2024"};
    struct Move
    {
        const char *name;
        int drag, drop;
        bool selectDrag;
    };
    const Move moves[] {
        {"the selected folder", 2, 6, true},
        {"another folder", 1, 3, false},
        {"the selected folder back up", 2, -1, true},
    };
    struct Seen
    {
        std::string parent;
        bool underDrop = false;
        bool selected = false;
    };
    std::vector<Seen> seen(std::size(moves));
    const auto keyOf = [](TTreeNode *at) { return at ? DBTreeNodeKey(at).toInt() : 0; };
    runLoggedIn([&](TBrowForm *) {
        TClientFrame *frame = lastFrame();
        ASSERT_NE(frame, nullptr);
        QCoreApplication::processEvents();
        for (std::size_t i = 0; i < std::size(moves); ++i) {
            const Move &move = moves[i];
            TTreeNode *drag = node(frame, move.drag);
            TTreeNode *drop = node(frame, move.drop);
            ASSERT_TRUE(drag && drop) << move.name;
            if (move.selectDrag)
                click(frame, drag);
            else
                click(frame, node(frame, -1));
            const int selectedBefore = keyOf(frame->DBTreeView->Selected());
            frame->SetDragDrop(drag, drop);
            frame->TreeMoveMI->Click();
            QCoreApplication::processEvents();
            seen[i].parent = watcher
                                 .query("select parentid::text as p from tree_nodes where id = "
                                     + std::to_string(move.drag))
                                 .text(0, "p");
            TTreeNode *moved = node(frame, move.drag);
            seen[i].underDrop = moved && moved->Parent() == node(frame, move.drop);
            seen[i].selected = keyOf(frame->DBTreeView->Selected()) == selectedBefore;
        }
        EXPECT_EQ(shown(), QStringList {});
    });
    for (std::size_t i = 0; i < std::size(moves); ++i) {
        SCOPED_TRACE(moves[i].name);
        EXPECT_EQ(seen[i].parent, std::to_string(moves[i].drop));
        EXPECT_TRUE(seen[i].underDrop) << "the tree shows the folder under its new parent";
        EXPECT_TRUE(seen[i].selected) << "the selection stays where it was";
    }
}

// The work window's tree rows name no base, so they cannot hold a shortcut. "Создать ярлык"
// was offered after a drop anyway and answered "Поле 'BASEID' не найдено", the tree's row
// left half added. The item is now shut where a shortcut has nowhere to go, and a call of it
// changes nothing; "Переместить" stays open.
TEST_F(MainRoad, aShortcutIsNotOfferedWhereTheTreesRowsCannotHoldOne)
{
    extraArguments = {"ADM/adm2024"};
    const std::string nodesBefore
        = watcher.query("select count(*) as n from tree_nodes").text(0, "n");
    bool moveOpen = false;
    bool linkOpen = true;
    bool thrown = false;
    bool browsing = false;
    runLoggedIn([&](TBrowForm *) {
        TClientFrame *frame = lastFrame();
        ASSERT_NE(frame, nullptr);
        QCoreApplication::processEvents();
        TTreeNode *documents = node(frame, 3);
        TTreeNode *empty = node(frame, 6);
        ASSERT_TRUE(documents && empty);
        click(frame, documents);
        frame->SetDragDrop(documents, empty);
        frame->TreeDragDropMenu->OnPopup(frame->TreeDragDropMenu);
        moveOpen = frame->TreeMoveMI->Enabled();
        linkOpen = frame->TreeLinkMI->Enabled();
        frame->SetDragDrop(documents, empty);
        try {
            frame->TreeLinkMIClick(frame->TreeLinkMI);
        } catch (...) {
            thrown = true;
        }
        TDataSet *rows = frame->DBTreeView->DataSource()
            ? frame->DBTreeView->DataSource()->DataSet()
            : nullptr;
        browsing = !rows || rows->State() == dsBrowse;
    });
    EXPECT_TRUE(moveOpen);
    EXPECT_FALSE(linkOpen);
    EXPECT_FALSE(thrown);
    EXPECT_TRUE(browsing) << "no row is left half added";
    EXPECT_EQ(watcher.query("select count(*) as n from tree_nodes").text(0, "n"), nodesBefore);
}

// Another user deletes a folder after this tree read it; then it is dragged, or something is
// dropped on it. The server's refusal named bare keys ("Узел 50 нельзя перенести в узел 6") and
// the tree went on showing the folder. Now the user is told which folder is gone and the tree
// no longer shows it; nothing moves.
TEST_F(MainRoad, aMoveOfOrOntoAFolderAnotherUserDeletedSaysSoAndDropsIt)
{
    extraArguments = {"ADM/adm2024"};
    ASSERT_TRUE(watcher
                    .exec("insert into tree_nodes (id, parentid, sortorder, name, imageindex, "
                          "selectedindex, textstyle, objlistid) values "
                          "(50, -1, 50, 'Временная папка', 4, 4, 0, ''), "
                          "(51, -1, 60, 'Черновики', 4, 4, 0, '')")
                    .ok);
    struct Move
    {
        const char *name;
        int drag, drop, gone;
        const char16_t *caption;
    };
    const Move moves[] {
        {"the dragged folder is gone", 50, 6, 50, u"Временная папка"},
        {"the folder dropped on is gone", 4, 51, 51, u"Черновики"},
    };
    struct Seen
    {
        bool thrown = false;
        bool stillShown = true;
        QStringList told;
        std::string parent;
    };
    std::vector<Seen> seen(std::size(moves));
    runLoggedIn([&](TBrowForm *) {
        TClientFrame *frame = lastFrame();
        ASSERT_NE(frame, nullptr);
        QCoreApplication::processEvents();
        frame->Perform(AMGotoObject, 4, 0);
        for (std::size_t i = 0; i < std::size(moves); ++i) {
            const Move &move = moves[i];
            TTreeNode *drag = node(frame, move.drag);
            TTreeNode *drop = node(frame, move.drop);
            ASSERT_TRUE(drag && drop) << move.name;
            ASSERT_TRUE(
                watcher.exec("delete from tree_nodes where id = " + std::to_string(move.gone)).ok);
            presenter.requests.clear();
            frame->SetDragDrop(drag, drop);
            try {
                frame->TreeMoveMI->Click();
            } catch (...) {
                seen[i].thrown = true;
            }
            QCoreApplication::processEvents();
            seen[i].told = shown();
            seen[i].stillShown = node(frame, move.gone) != nullptr;
            seen[i].parent = watcher
                                 .query("select coalesce((select parentid::text from "
                                        "tree_nodes where id = "
                                     + std::to_string(move.drag) + "), 'нет') as p")
                                 .text(0, "p");
        }
    });
    const std::string parentsBefore[] {"нет", "3"};
    for (std::size_t i = 0; i < std::size(moves); ++i) {
        SCOPED_TRACE(moves[i].name);
        EXPECT_FALSE(seen[i].thrown) << "the refusal is not passed on as the server said it";
        EXPECT_EQ(seen[i].told,
            QStringList {QString::fromUtf16(kNodeGone).arg(QString::fromUtf16(moves[i].caption))});
        EXPECT_FALSE(seen[i].stillShown) << "the tree drops the folder that is gone";
        EXPECT_EQ(seen[i].parent, parentsBefore[i]) << "nothing moved";
    }
}

// A panel script that fails to load: the node change ends, the error is shown once, and the
// program seeks its settings panel in one new work window (which the demo does not hold). The
// tree of that window, sent to a node it cannot find, empties and reloads itself; its emptying
// used to tell each lost selection at once, whose node changes loaded nodes again without end.
// A stored name with "&" and a line break: the page and the window menu show it as it is, on
// one line (the "&" was taken as an accelerator mark and the second line spilled off the tab).
TEST_F(MainRoad, aNodesNameWithAnAmpersandAndALineBreakIsShownAsItIs)
{
    ASSERT_TRUE(
        watcher.exec("update tree_nodes set name = E'Сырьё & материалы\\nсклад' where id = 6").ok);
    runLoggedIn([](TBrowForm *form) {
        TClientFrame *frame = lastFrame();
        ASSERT_NE(frame, nullptr);
        QCoreApplication::processEvents();
        click(frame, node(frame, 6));
        EXPECT_EQ(frame->DBTreeView->Selected(), node(frame, 6));
        EXPECT_EQ(frame->TabSheet()->Caption(), u"Сырьё && материалы склад"_s);
        ASSERT_NE(frame->WinMenuItem(), nullptr);
        EXPECT_EQ(frame->WinMenuItem()->Caption(), u"Сырьё && материалы склад"_s);
        EXPECT_EQ(form->Caption(), u"Сырьё & материалы склад"_s);
    });
}

TEST_F(MainRoad, aPanelThatFailsToLoadEndsTheNodeChange)
{
    ASSERT_TRUE(watcher
                    .exec("update setup_scripts set script = replace(script, "
                          "'DataSource = ObjDM.ObjDS', "
                          "E'DataSource = ObjDM.ObjDS\\n    DBGrid.DataSource = Нет') "
                          "where rootid = 'Единицы.Панель'")
                    .ok);
    runLoggedIn([this](TBrowForm *form) {
        TClientFrame *frame = lastFrame();
        ASSERT_NE(frame, nullptr);
        QCoreApplication::processEvents();
        click(frame, node(frame, 1));
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->ChangeState(), TNodeChangeState::Ready);
        EXPECT_EQ(frame->DBTreeView->Selected(), node(frame, 1));
        // Regression: with no settings panel to take the load messages, a second, empty work
        // window opened to look for one, and then "Панель настроек не найдена" showed. The user
        // is told which node's panel failed.
        EXPECT_EQ(form->PageControl->PageCount(), 1);
        const QStringList expected {
            u"Ошибка чтения: Свойство 'DBGrid.DataSource' не существует on line 10"_s,
            u"Узел «Единицы измерения»: панель построена с ошибкой (сохранённая форма "
            "«Единицы.Панель»)."_s};
        EXPECT_EQ(shown(), expected);
        // The work window still works: another node builds its list.
        click(frame, node(frame, 2));
        EXPECT_NE(listFrame(frame), nullptr);
        EXPECT_EQ(frame->ChangeState(), TNodeChangeState::Ready);
    });
}

// A looked-up column whose key links to a list no row describes: the list opens without that
// column, and the one who keeps the setup is told once, naming the list, the column, its key and
// the linked list (regression: the whole list failed with "Запрос не вернул набора строк",
// naming nothing, at every visit).
TEST_F(MainRoad, aLookupToAMissingListLeavesOutItsColumnAndSaysSoOnce)
{
    ASSERT_TRUE(watcher
                    .exec("update setup_listfld set linklistid = 'нет_такого' "
                          "where rootid = 'документы' and fieldname = 'CONTRID'")
                    .ok);
    runLoggedIn([this](TBrowForm *) {
        TClientFrame *frame = lastFrame();
        ASSERT_NE(frame, nullptr);
        QCoreApplication::processEvents();
        QStringList columns = visibleCaptions("документы");
        columns.removeOne(u"Контрагент"_s);
        for (int visit = 1; visit <= 2; ++visit) {
            SCOPED_TRACE(visit);
            click(frame, node(frame, 3));
            TGridFrame *documents = listFrame(frame);
            ASSERT_NE(documents, nullptr);
            TDataSet *docs = documents->DBGrid->GetDataSource()->DataSet();
            EXPECT_TRUE(docs->Active());
            EXPECT_EQ(docs->FindField(u"CONTRNAME"_s), nullptr);
            EXPECT_EQ(titles(documents->DBGrid), columns);
            EXPECT_EQ(shown(),
                QStringList {u"Список «Документы» (документы): столбец «Контрагент» (CONTRNAME) не "
                             u"показан — свойство CONTRID ссылается на список «нет_такого», "
                             u"который не описан или не называет объекта базы данных."_s});
            click(frame, node(frame, 2));
        }
    });
}

// A list whose procedure the server does not have: the message names the list by its caption
// and name around the server's own text, and the work window goes on.
TEST_F(MainRoad, aListWhoseFunctionIsMissingIsNamedWithTheServersText)
{
    ASSERT_TRUE(watcher
                    .exec("update setup_lists set objectname = 'контрагенты_нет :FILTER, :ORDER' "
                          "where rootid = 'контрагенты'")
                    .ok);
    runLoggedIn([this](TBrowForm *) {
        TClientFrame *frame = lastFrame();
        ASSERT_NE(frame, nullptr);
        QCoreApplication::processEvents();
        click(frame, node(frame, 2));
        ASSERT_EQ(shown().size(), 1);
        const QString text = shown().front();
        EXPECT_TRUE(
            text.startsWith(u"Список «Контрагенты» (контрагенты) не открыт. Ответ сервера:\n"_s))
            << qPrintable(text);
        EXPECT_TRUE(text.contains(u"контрагенты_нет("_s)) << qPrintable(text);
        EXPECT_EQ(frame->ChangeState(), TNodeChangeState::Ready);
        click(frame, node(frame, 1));
        TGridFrame *units = listFrame(frame);
        ASSERT_NE(units, nullptr);
        EXPECT_TRUE(units->DBGrid->GetDataSource()->DataSet()->Active());
        EXPECT_EQ(shown().size(), 1) << qPrintable(shown().join(u'|'));
    });
}

} // namespace kiv::mainroad_db_test
