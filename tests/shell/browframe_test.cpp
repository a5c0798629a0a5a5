// The work window's browser and client frames on the offscreen platform, over in-memory tree
// queries and a scripted tree data module.
#include "controls/dbtree_testing.h"
#include "controls/kivaccessctrls.h"
#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
#include "platform/classes/supports.h"
#include "platform/classes/tobjectlist.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdataset.h"
#include "platform/forms/actions/actionupdates.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tcustomactionlist.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustomgroupbox.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/containers/tsplitter.h"
#include "platform/forms/containers/ttoolbar.h"
#include "platform/forms/containers/ttoolbutton.h"
#include "platform/forms/controls/tcustomedit.h"
#include "platform/forms/controls/tlistview.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/ttimer.h"
#include "shell/frames/kivbfr.h"
#include "shell/frames/kivclnfr.h"
#include "shell/modules/kivmdm.h"
#include "shell/modules/kivtreedm.h"
#include "shell/windows/kivbrowf.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace kiv::browframe_test {
using namespace Qt::StringLiterals;
using namespace kiv::shelltest;
using dbtreetest::QueryKind;
using dbtreetest::TreeRow;
using dbtreetest::TTreeQuery;

// ---- Action placement -------------------------------------------------------------------------

TEST(ActionPlacement, categoryAndTagDecideMenuButtonAndCaption)
{
    // One input and the placement expected for it. The plan's members are, in order, Placed,
    // InMenu, OnToolBar, ShowCaption and MenuPath; a bare {} expects that the action is not placed
    // anywhere.
    struct Case
    {
        const char *name;
        QString category;
        std::intptr_t tag;
        bool hasMenu;
        TActionPlacement plan;
    };
    // The first character chooses the place: "*" is menu and button, "0" menu only, "1" button
    // only. The rest is the menu path, split at backslashes: "0\Печать\Отчёты" gives "Печать" and
    // "Отчёты", while "0\" gives an empty path. Tag 1 adds the button's caption, and a tag other
    // than 0 or 1 places nothing. With no menu at all, a "0" action becomes a captioned button
    // even with tag 0, and its path is dropped.
    const Case cases[] {
        {"menu and button", u"*\\Вид"_s, 0, true, {true, true, true, false, {u"Вид"_s}}},
        {"menu and captioned button", u"*\\Вид"_s, 1, true, {true, true, true, true, {u"Вид"_s}}},
        {"menu only, nested", u"0\\Печать\\Отчёты"_s, 0, true,
            {true, true, false, false, {u"Печать"_s, u"Отчёты"_s}}},
        {"bare menu item", u"0\\"_s, 0, true, {true, true, false, false, {}}},
        {"button only", u"1\\"_s, 0, true, {true, false, true, false, {}}},
        {"button with caption", u"1\\"_s, 1, true, {true, false, true, true, {}}},
        {"a path does not move a button", u"1\\Вид"_s, 0, true, {true, false, true, false, {}}},
        {"no menu: one captioned button", u"0\\Печать"_s, 0, false, {true, false, true, true, {}}},
        {"other first character", u"Q\\Вид"_s, 0, true, {}},
        {"plain category", u"Вид"_s, 0, true, {}},
        {"empty category", QString(), 0, true, {}},
        {"tag 2", u"*\\Вид"_s, 2, true, {}},
        {"tag -1", u"1\\"_s, -1, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TActionPlacement got = PlanActionPlacement(c.category, c.tag, c.hasMenu);
        EXPECT_EQ(got.Placed, c.plan.Placed);
        EXPECT_EQ(got.InMenu, c.plan.InMenu);
        EXPECT_EQ(got.OnToolBar, c.plan.OnToolBar);
        EXPECT_EQ(got.ShowCaption, c.plan.ShowCaption);
        EXPECT_EQ(got.MenuPath, c.plan.MenuPath);
    }
}

// The key is written into the text as plain digits, with its sign if it is negative. That needs no
// quoting, because the parameter is an integer and not a text.
TEST(GotoQueries, theKeyIsAnIntegerTheProgramFormats)
{
    EXPECT_EQ(GotoClassSQL(-42),
        u"Select I1.ParentID, N.TypeID From Items I1, Nodes N, Items I2 where I1.ID = N.TypeID "
        "and N.ID = I2.BaseID and I2.ID = -42"_s);
    EXPECT_EQ(GotoDocSQL(7),
        u"Select I1.ParentID, I1.BASEID From Items I1, Items I2 where I1.ID = I2.BASEID and "
        "I2.ID = 7"_s);
}

// ---- The find over the object list ------------------------------------------------------------

// The window's object list: records "Ident TOP FILTER" at every open and answers the rows the
// script gives for that open (an empty answer: nothing found).
class TFindList : public TTreeQuery
{
    KIV_CLASS(TFindList, TTreeQuery)

public:
    // Its length also selects the answer: the n-th open takes the n-th entry of `answers`.
    QStringList opens;
    std::vector<std::vector<int>> answers;

protected:
    using TTreeQuery::TTreeQuery;

    // Notes the parameters first and then builds the rows for this open, before the inherited
    // open, which works from `rows`. The rows are cleared each time, so an open beyond the end of
    // the script finds nothing instead of repeating the previous answer.
    void InternalOpen() override
    {
        // Null is written out as "null" to keep it apart from 0. The two differ for "TOP": 0
        // belongs to a first find, while Null means no search at all.
        const auto text = [this](const char *name) {
            const Variant value = Params()->ParamByName(QString::fromLatin1(name))->Value();
            return VarIsNull(value) ? u"null"_s : VarToStr(value);
        };
        opens << text("Ident") + u' ' + text("TOP") + u' ' + text("FILTER");
        kind = QueryKind::Rows;
        rows.clear();
        // The current open has already been appended, hence the minus one: the first open reads
        // answers[0].
        const std::size_t at = std::size_t(opens.size() - 1);
        if (at < answers.size())
            for (int id : answers[at])
                rows.push_back({{u"ID"_s, Variant(id)}, {u"NAME"_s, Variant(u"x"_s)}});
        TTreeQuery::InternalOpen();
    }
};

// A list with the four parameters the find works with, none of them given a value yet. The find
// functions are called on it directly, without a window, and their warnings go to the answering
// presenter.
class ListFind : public ShellTest
{
protected:
    ListFind()
    {
        list->addNodeFields();
        list->addParams({u"Ident"_s, u"FILTER"_s, u"TOP"_s, u"ID"_s});
    }
    void setParam(const char *name, const Variant &value)
    {
        list->Params()->ParamByName(QString::fromLatin1(name))->SetValue(value);
    }
    // The dialog: sets the condition and opens the list, as the search form's OK does.
    std::function<bool()> dialog(const QString &filter)
    {
        // The filter is captured by value, because the callable runs after dialog() has returned.
        // Returning true stands for OK.
        return [this, filter] {
            setParam("FILTER", filter);
            list->Close();
            list->Open();
            return true;
        };
    }

    AnsweringPresenter presenter;
    // Declared after the presenter it installs, so it is destroyed first and does not outlive it.
    ScopedMessagePresenter scoped {presenter};
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    // Belongs to `owner`, which must be declared earlier because it is used here, and which frees
    // the list at the end.
    TFindList *list = TFindList::Create(owner.get());
};

TEST_F(ListFind, firstWithoutAFilterClearsTheSearchAfterwards)
{
    // Starting from 5 shows that the find does not search from the old position: the open is
    // recorded as "0 0", so "Ident" and "TOP" were both set to 0 before the dialog opened the
    // list. Afterwards "Ident" holds 12, the ID of the row found.
    setParam("Ident", 5);
    list->answers = {{12}};
    EXPECT_EQ(ListFindFirst(list, dialog(u"NAME like 'А%'"_s)), TFindResult::Found);
    EXPECT_EQ(list->opens, QStringList {u"0 0 NAME like 'А%'"_s});
    EXPECT_TRUE(presenter.requests.empty());
    // The list had no filter: its search parameters are cleared for the next plain open.
    EXPECT_EQ(list->Params()->ParamByName(u"Ident"_s)->Value().toInt(), 12);
    EXPECT_TRUE(VarIsNull(list->Params()->ParamByName(u"TOP"_s)->Value()));
    EXPECT_TRUE(VarIsNull(list->Params()->ParamByName(u"FILTER"_s)->Value()));
}

// The list had no filter, so the first find cleared it again; the next and previous steps still
// look for the condition the user asked for, each time clearing it afterwards.
TEST_F(ListFind, stepsAfterAFirstFindWithoutAFilterSearchTheAskedCondition)
{
    // One entry per expected open. The first find gets 12, and the step forward from 12 gets 15.
    // The next step forward gets nothing, so the list is read again with "TOP" Null and gives 15.
    // The step back from 15 gets 12.
    list->answers = {{12}, {15}, {}, {15}, {12}};
    // Receives the user's condition. It has to be kept outside the list, whose own "FILTER" is
    // cleared after the find, and is handed to each step again.
    Variant asked;
    EXPECT_EQ(ListFindFirst(list, dialog(u"NAME like 'А%'"_s), &asked), TFindResult::Found);
    EXPECT_EQ(asked.toString(), u"NAME like 'А%'"_s);
    EXPECT_TRUE(ListFindNext(list, 1, asked));
    EXPECT_FALSE(ListFindNext(list, 1, asked));
    EXPECT_TRUE(ListFindNext(list, -1, asked));
    EXPECT_EQ(list->FieldByName(u"ID"_s)->AsInteger(), 12);
    EXPECT_EQ(list->opens,
        (QStringList {u"0 0 NAME like 'А%'"_s, u"12 1 NAME like 'А%'"_s, u"15 1 NAME like 'А%'"_s,
            u"15 null NAME like 'А%'"_s, u"15 -1 NAME like 'А%'"_s}));
    // Between the steps the list opens as it did before the find.
    EXPECT_EQ(list->Params()->ParamByName(u"Ident"_s)->Value().toInt(), 12);
    EXPECT_TRUE(VarIsNull(list->Params()->ParamByName(u"TOP"_s)->Value()));
    EXPECT_TRUE(VarIsNull(list->Params()->ParamByName(u"FILTER"_s)->Value()));
}

// Cancel in the dialog ended as OK did: the find ran, on whatever condition the list had. Now
// nothing opens, nothing is said, the parameters are as they were and `asked` keeps the
// condition of the find before, with or without a filter of the list's own.
TEST_F(ListFind, aCancelledFirstFindRunsNothingAndChangesNothing)
{
    // The two rounds cover a list without a filter and one with its own. Both start from the same
    // "Ident" and a Null "TOP", so anything the find leaves changed is noticed.
    for (const Variant &filter : {Null(), Variant(u"ACTIVE = 1"_s)}) {
        SCOPED_TRACE(VarToStr(filter).toStdString());
        list->opens.clear();
        setParam("Ident", 7);
        setParam("TOP", Null());
        setParam("FILTER", filter);
        Variant asked(u"NAME like 'А%'"_s);
        EXPECT_EQ(ListFindFirst(
                      list,
                      [this] {
                          // The dialog has already overwritten the filter when it is cancelled, so
                          // the find must put the earlier value back and not merely return early.
                          setParam("FILTER", u"NAME = 'набрано'"_s);
                          return false;
                      },
                      &asked),
            TFindResult::Cancelled);
        EXPECT_TRUE(list->opens.isEmpty()) << qPrintable(list->opens.join(u'|'));
        EXPECT_TRUE(presenter.requests.empty());
        EXPECT_EQ(asked.toString(), u"NAME like 'А%'"_s);
        EXPECT_EQ(list->Params()->ParamByName(u"Ident"_s)->Value().toInt(), 7);
        EXPECT_TRUE(VarIsNull(list->Params()->ParamByName(u"TOP"_s)->Value()));
        EXPECT_EQ(VarToStr(list->Params()->ParamByName(u"FILTER"_s)->Value()), VarToStr(filter));
    }
}

TEST_F(ListFind, firstWithAFilterKeepsItsParameters)
{
    // Because the list already had a filter, the search parameters are not cleared after the find:
    // "TOP" stays 0, and the new condition takes the place of the old filter.
    setParam("FILTER", u"ACTIVE = 1"_s);
    list->answers = {{3}};
    EXPECT_EQ(ListFindFirst(list, dialog(u"NAME = 'Б'"_s)), TFindResult::Found);
    EXPECT_EQ(list->Params()->ParamByName(u"TOP"_s)->Value().toInt(), 0);
    EXPECT_EQ(list->Params()->ParamByName(u"FILTER"_s)->Value().toString(), u"NAME = 'Б'"_s);
}

TEST_F(ListFind, firstWithoutAMatchWarnsAndShowsAllRowsAgain)
{
    // The first open is the search, which finds nothing. The second is the plain reopening after
    // the warning, which gives three rows.
    list->answers = {{}, {1, 2, 3}};
    EXPECT_EQ(ListFindFirst(list, dialog(u"NAME = 'нет'"_s)), TFindResult::NotFound);
    ASSERT_EQ(presenter.requests.size(), 1u);
    EXPECT_EQ(presenter.requests.front().text, QString::fromUtf16(kElementNotFound));
    // Reopened with no search: "TOP" Null, so the procedure gives every row.
    EXPECT_EQ(list->opens, (QStringList {u"0 0 NAME = 'нет'"_s, u"0 null NAME = 'нет'"_s}));
    EXPECT_EQ(list->RecordCount(), 3);
}

TEST_F(ListFind, nextAndPreviousStepFromTheCurrentRowUntilTheLastWarns)
{
    setParam("FILTER", u"NAME like '%а%'"_s);
    // The state that a find on a filtered list leaves behind, so the steps can be tested without
    // running the first find.
    setParam("TOP", 0);
    // The plain open gives 4, the step forward 9, the step back 4, and the next step forward
    // nothing. The list is then read again at 4, and the last step back gives 2.
    list->answers = {{4}, {9}, {4}, {}, {4}, {2}};
    list->Open();
    EXPECT_TRUE(ListFindNext(list, 1));
    EXPECT_TRUE(ListFindNext(list, -1));
    EXPECT_FALSE(ListFindNext(list, 1));
    // The last step warned and ended the search: "TOP" is Null, the filter stays, and the list
    // reads the row the step started from again.
    EXPECT_TRUE(VarIsNull(list->Params()->ParamByName(u"TOP"_s)->Value()));
    EXPECT_EQ(list->Params()->ParamByName(u"FILTER"_s)->Value().toString(), u"NAME like '%а%'"_s);
    EXPECT_EQ(presenter.requests.size(), 1u);
    EXPECT_EQ(list->FieldByName(u"ID"_s)->AsInteger(), 4);
    // So a step back after the miss still starts from that row.
    EXPECT_TRUE(ListFindNext(list, -1));
    EXPECT_EQ(list->FieldByName(u"ID"_s)->AsInteger(), 2);
    // "Ident" of each step is the ID of the row that was current before it: null at the plain
    // open, then 4, 9 and 4. After the miss, both the reopening and the step back use 4 once more.
    EXPECT_EQ(list->opens,
        (QStringList {u"null 0 NAME like '%а%'"_s, u"4 1 NAME like '%а%'"_s,
            u"9 -1 NAME like '%а%'"_s, u"4 1 NAME like '%а%'"_s, u"4 null NAME like '%а%'"_s,
            u"4 -1 NAME like '%а%'"_s}));
    EXPECT_EQ(presenter.requests.size(), 1u);
}

// ---- Frames over an in-memory tree ------------------------------------------------------------

// The tree data module with its loading scripted: GotoNode records the key and runs what the
// test gives for that key (clicks that arrive while the node loads, a failure).
class TScriptedTreeDM : public TTreeDM
{
    KIV_CLASS(TScriptedTreeDM, TTreeDM)

public:
    QStringList loads;
    // Looked up by the node's key on every load. An entry is not removed after it has run, so it
    // applies again if the same node is loaded later.
    std::map<int, std::function<void()>> during;

    void GotoNode(const Variant &value, bool force) override
    {
        // The key is noted before the script runs, so a load that fails with an exception still
        // appears in the list. The inherited loading is not called at all; only the order and
        // number of loads matter here.
        loads << VarToStr(value) + (force ? u" forced"_s : QString());
        if (auto it = during.find(value.toInt()); it != during.end())
            it->second();
    }

protected:
    using TTreeDM::TTreeDM;
};

// A root of the work window: its master sender and field, and how often a node change is on.
class TFrameRoot : public TComponent, public IrAppRoot
{
    KIV_CLASS(TFrameRoot, TComponent)

public:
    static void describe(ClassBuilder<TFrameRoot> &c) { c.implements<IrAppRoot>(); }

    // Null by default. A test that wants the frame on the browser window sets the window here
    // before creating the frame.
    TObject *sender = nullptr;
    TObject *field = nullptr;
    QStringList changes;

    void RunObjScript(Variant &, TObject *, const QString &, const QString &, TField *) override { }
    TObject *GetMasterField() override { return field; }
    TObject *GetMasterSender() override { return sender; }
    TDataSet *GetValuesDataSet() override { return nullptr; }
    QString GetMasterText(int) override { return {}; }
    TStrings *GetMasterLists() override { return nullptr; }
    bool GetMasterListActive() override { return true; }
    // Notes both ends of a node change, so a test can check that every "on" is followed by its
    // "off" and count the changes.
    void SetNowChangeNode(bool value) override { changes << (value ? u"on"_s : u"off"_s); }

protected:
    using TComponent::TComponent;
};

// The demo-shaped tree: root -1 "Корень" with "Папка" (1: "Вложенная" 11 with "Лист" 111) and
// "Пустая" (2), "Третья" (3).
class BrowFrame : public ShellTest
{
protected:
    BrowFrame()
    {
        // In these rows the first two values are the key and the parent's key, with no parent for
        // the root. The number after the text matches the count of children, 3 for the root and 1
        // for "Папка". The last value is the image, for example 11 for "Папка", which later shows
        // up on the page's tab.
        table = {{-1, std::nullopt, u"Корень"_s, 3, 0, 10}, {1, -1, u"Папка"_s, 1, 0, 11},
            {2, -1, u"Пустая"_s, 0, 0, 12}, {3, -1, u"Третья"_s, 0, 0, 13},
            {11, 1, u"Вложенная"_s, 1, 0, 14}, {111, 11, u"Лист"_s, 0, 0, 15}};
        holder.reset(TComponent::Create(nullptr));
        // Ownership runs from the holder to the root and from the root to the tree module, so
        // freeing the holder takes them all down. The raw pointers `root` and `dm` are valid only
        // until then.
        root = TFrameRoot::Create(holder.get());
        root->SetName(u"Root"_s);
        dm = TScriptedTreeDM::Create(root);
        dm->SetName(u"TreeDM"_s);
        // The roots are read without a key, while children and paths are asked for one node and
        // therefore need the "ID" parameter.
        dm->RootDS->SetDataSet(query(QueryKind::Roots, false));
        dm->NodesDS->SetDataSet(query(QueryKind::Children, true));
        dm->PathDS->SetDataSet(query(QueryKind::Path, true));
    }
    ~BrowFrame() override
    {
        // The window and its pages go before the components that the frames work with. The login
        // flags belong to the whole program and are reset so that a privileged test does not
        // affect the next one.
        mainForm.reset();
        holder.reset();
        SetLoginFlags({});
    }

    TTreeQuery *query(QueryKind kind, bool keyed)
    {
        TTreeQuery *made = TTreeQuery::Create(holder.get());
        made->kind = kind;
        // All queries point to the fixture's one table instead of copying it. A row that a test
        // adds later is therefore found at the next open.
        made->table = &table;
        made->addNodeFields();
        if (keyed)
            made->addParams({u"ID"_s});
        return made;
    }
    // The browser window at its login panel, as the program shows it first.
    TBrowForm *browser()
    {
        // Created on first use and kept for the rest of the test, so repeated calls give the same
        // window. `mainForm` takes over the ownership of what CreateForm returned.
        if (!mainForm) {
            TBrowForm *made = nullptr;
            Application()->CreateForm(made);
            mainForm.reset(made);
            made->SetBounds(0, 0, 900, 600);
            made->Show();
        }
        return static_cast<TBrowForm *>(mainForm.get());
    }
    // Makes a frame of the given type and brings it to a common starting point: the tree filled
    // and the root node selected. Changes recorded by the root or the tree module during this are
    // left in their lists, so tests that count them clear those lists first.
    template<class F> F *frame(TComponent *owner)
    {
        F *made = F::Create(owner);
        made->SetBounds(0, 0, 640, 400);
        // A frame that found the browser window through the root's sender already has a parent.
        // The others get a plain host form, so that they are shown as well.
        if (!made->Parent()) {
            host.reset(TForm::CreateNew<TForm>(nullptr));
            host->SetBounds(0, 0, 700, 450);
            made->SetParent(host.get());
            host->Show();
        }
        made->TreeData();
        made->DBTreeView->GotoNodeId(Variant(-1));
        return made;
    }
    // Looks a node up by its database key and not by its position, so the same call works before
    // and after the tree is rebuilt.
    TTreeNode *node(TCustomBrowFrame *f, int key)
    {
        return f->DBTreeView->FindNodeByKey(Variant(key));
    }
    // The user's click: the tree's current item moves.
    static void click(TCustomBrowFrame *f, TTreeNode *target)
    {
        // Moves the current item of the Qt widget itself, so the change travels through the
        // widget's own notification and the frame's handlers run as for a real click.
        f->DBTreeView->treeWidget()->setCurrentItem(target->item());
    }
    // Walks from the selected node up through its parents and puts each text in front, so the
    // result reads from the root down. With no selection the path is empty.
    static QStringList selectedPath(TCustomBrowFrame *f)
    {
        QStringList path;
        for (TTreeNode *at = f->DBTreeView->Selected(); at; at = at->Parent())
            path.prepend(at->Text());
        return path;
    }

    // Declared first among the members and so destroyed last: the queries hold a pointer to it.
    std::vector<TreeRow> table;
    AnsweringPresenter presenter;
    ScopedMessagePresenter scoped {presenter};
    OwnedPtr<TComponent> holder;
    OwnedPtr<TForm> mainForm;
    OwnedPtr<TForm> host;
    TFrameRoot *root = nullptr;
    TScriptedTreeDM *dm = nullptr;
};

TEST_F(BrowFrame, theLayoutAndItsActionsAsTheFormGivesThem)
{
    TCustomBrowFrame *f = frame<TCustomBrowFrame>(root);
    ASSERT_NE(f->DBTreeView, nullptr);
    EXPECT_EQ(f->DBTreeView->Color(), 12639424); // clMoneyGreen
    EXPECT_EQ(f->DBTreeView->Indent(), 19);
    EXPECT_TRUE(f->DBTreeView->ReadOnly());
    EXPECT_TRUE(f->DBTreeView->RightClickSelect());
    EXPECT_TRUE(f->DBTreeView->AutoMinimized());
    EXPECT_FALSE(f->DBTreeView->AutoCollapsed());
    EXPECT_FALSE(f->DBTreeView->AutoRootMinimized());
    EXPECT_EQ(f->DBTreeView->RootSource(), dm->RootDS);
    EXPECT_EQ(f->DBTreeView->DataSetSource(), dm->PathDS);
    EXPECT_EQ(f->DBTreeView->NodeDataSource(), dm->NodesDS);
    EXPECT_EQ(f->DBTreeView->DataSource(), static_cast<TDataSource *>(dm->ObjDS));
    // The link runs both ways: the frame uses the module's data sources, and the module gets the
    // frame's right-hand panel to show its content in.
    EXPECT_EQ(dm->Client(), f->TreeListViewPanel);
    EXPECT_EQ(f->TreeGroupBox->Caption(), u"Дерево"_s);
    // The shortcuts are plain numbers here. Alt adds 32768 to a key code, so 32804 is Alt with 36,
    // the Home key, and 32806 is Alt with 38, the Up key. 122 is F11 without a modifier.
    expectActions(
        {{f->TreeHomeAction, QString(), u"Корень"_s, u"Перейти в корень"_s, 51, 32804, true, true},
            {f->TreeUpAction, QString(), u"Вверх"_s, u"Перейти на предыдущий уровень"_s, 28, 32806,
                true, true},
            {f->TreeViewAction, u"Вид"_s, u"Дерево"_s, u"Скрыть/отобразить дерево элементов"_s, 43,
                122, true, true}},
        f->ActionList);
    EXPECT_TRUE(f->TreeViewAction->Checked());
    QStringList items;
    for (int i = 0; i < f->TreeDragDropMenu->Items()->Count(); ++i) {
        TMenuItem *item = f->TreeDragDropMenu->Items()->Items(i);
        // Hidden and disabled states are appended to the caption, so a single comparison covers
        // the order, the texts and the starting state of the whole menu.
        items << item->Caption() + (item->Visible() ? QString() : u" (hidden)"_s)
                + (item->Enabled() ? QString() : u" (disabled)"_s);
    }
    EXPECT_EQ(items,
        (QStringList {u"Отменить"_s, u"Открыть"_s, u"-"_s, u"Переместить"_s, u"Создать ярлык"_s,
            u"- (hidden)"_s, u"Изменить тип (hidden)"_s, u"Изменить ярлык (hidden) (disabled)"_s,
            u"- (hidden)"_s, u"Создать (hidden)"_s, u"Создать потомка (hidden)"_s, u"-"_s,
            u"Обновить"_s, u"-"_s, u"Поместить в главное меню"_s,
            u"Удалить из главного меню (disabled)"_s, u"Очистить главное меню (disabled)"_s, u"-"_s,
            u"Включить поддерево в проект (hidden)"_s, u"Включить элемент в проект"_s,
            u"Исключить из проекта"_s, u"-"_s,
            u"Перейти на класс: typeid->parentid(typeid) (hidden)"_s,
            u"Перейти на описание документа: baseid->parentid(baseid) (hidden)"_s}));
    EXPECT_FALSE(f->TreeReCreateTimer->Enabled());
    EXPECT_EQ(f->TreeReCreateTimer->Interval(), 500);
    // A frame enters itself in the list of browser frames and has to leave it when freed. After
    // Free the pointer is only compared as an address and no longer followed.
    EXPECT_NE(std::find(BrowserFrames().begin(), BrowserFrames().end(), f), BrowserFrames().end());
    f->Free();
    EXPECT_EQ(std::find(BrowserFrames().begin(), BrowserFrames().end(), f), BrowserFrames().end());
}

TEST_F(BrowFrame, actionsArePlacedOnceUnderTheirMenuPathOrOnTheToolBar)
{
    TCustomBrowFrame *f = frame<TCustomBrowFrame>(root);
    // The tree module, made before the frame, has its "Содержимое" placed once the frame takes
    // it: under "Вид" and as a button with its caption (Tag 1).
    TMenuItem *ownView = nullptr;
    for (int i = 0; i < f->MainToolMenu->Items()->Count(); ++i)
        if (f->MainToolMenu->Items()->Items(i)->Caption() == u"Вид"_s)
            ownView = f->MainToolMenu->Items()->Items(i);
    ASSERT_NE(ownView, nullptr);
    ASSERT_EQ(ownView->Count(), 1);
    EXPECT_EQ(ownView->Items(0)->Action(), dm->ViewClientAction);
    ASSERT_GE(f->ToolBar->ButtonCount(), 1);
    TToolButton *last = f->ToolBar->Buttons(f->ToolBar->ButtonCount() - 1);
    EXPECT_EQ(last->Action(), dm->ViewClientAction);
    EXPECT_EQ(last->Caption(), u"Содержимое"_s);
    OwnedPtr<TActionList> list {TActionList::Create(nullptr)};
    const auto action
        = [&list](const QString &category, std::intptr_t tag, const QString &caption) {
              TAction *made = TAction::Create(list.get());
              made->SetActionList(list.get());
              made->SetCategory(category);
              made->SetTag(tag);
              made->SetCaption(caption);
              return made;
          };
    TAction *view = action(u"*\\Обзор"_s, 0, u"Обзор"_s);
    TAction *print = action(u"0\\Печать"_s, 0, u"Счёт"_s);
    TAction *second = action(u"0\\Печать"_s, 0, u"Акт"_s);
    TAction *button = action(u"1\\"_s, 1, u"Отбор"_s);
    TAction *bare = action(u"1\\"_s, 0, u"Выбрать"_s);
    TAction *other = action(u"Q\\Обзор"_s, 0, u"Нет"_s);
    TAction *tagged = action(u"*\\Обзор"_s, 2, u"Тоже нет"_s);
    // The tree module's action and the form's own items are there already, so the checks below
    // count from these starting numbers.
    const int buttonsBefore = f->ToolBar->ButtonCount();
    const int menuBefore = f->MainToolMenu->Items()->Count();
    // Created as a list that does not own its entries: it only notes which menu items and buttons
    // AddAction made for the caller.
    OwnedPtr<TObjectList> items {TObjectList::Create(false)};
    // `view` and `button` are passed twice, and the second time must add nothing. Once placed, an
    // action's Tag holds its own address, which is neither 0 nor 1 and so no longer asks for a
    // place.
    for (TAction *a : {view, print, second, button, bare, other, tagged, view, button})
        f->AddAction(a, items.get());

    // Two submenus made once, with image 62, after the form's own items.
    TMenuItem *menu = f->MainToolMenu->Items();
    ASSERT_EQ(menu->Count(), menuBefore + 2);
    TMenuItem *viewMenu = menu->Items(menuBefore);
    TMenuItem *printMenu = menu->Items(menuBefore + 1);
    EXPECT_EQ(viewMenu->Caption(), u"Обзор"_s);
    EXPECT_EQ(viewMenu->ImageIndex(), 62);
    EXPECT_EQ(printMenu->Caption(), u"Печать"_s);
    ASSERT_EQ(viewMenu->Count(), 1);
    EXPECT_EQ(viewMenu->Items(0)->Action(), view);
    ASSERT_EQ(printMenu->Count(), 2);
    EXPECT_EQ(printMenu->Items(0)->Action(), print);
    EXPECT_EQ(printMenu->Items(1)->Action(), second);
    // Buttons at the right end, in order; the caption only for Tag 1.
    ASSERT_EQ(f->ToolBar->ButtonCount(), buttonsBefore + 3);
    std::vector<std::pair<TBasicAction *, QString>> buttons;
    for (int i = buttonsBefore; i < f->ToolBar->ButtonCount(); ++i)
        buttons.emplace_back(f->ToolBar->Buttons(i)->Action(), f->ToolBar->Buttons(i)->Caption());
    // `view` comes first because its "*" asks for a button besides the menu item. It has no
    // caption, as its Tag was 0, and neither has `bare`; `button` had Tag 1.
    EXPECT_EQ(buttons,
        (std::vector<std::pair<TBasicAction *, QString>> {
            {view, QString()}, {button, u"Отбор"_s}, {bare, QString()}}));
    for (TAction *placed : {view, print, second, button, bare})
        EXPECT_EQ(placed->Tag(), reinterpret_cast<std::intptr_t>(placed));
    EXPECT_EQ(other->Tag(), 0);
    EXPECT_EQ(tagged->Tag(), 2);
    // The two submenus are not counted. The menu items belong to `view`, `print` and `second`, the
    // buttons to `view`, `button` and `bare`.
    EXPECT_EQ(items->Count(), 6); // three menu items, three buttons
}

TEST_F(BrowFrame, threeQuickClicksWhileANodeLoadsLoadTheFirstAndTheLast)
{
    TCustomBrowFrame *f = frame<TCustomBrowFrame>(root);
    dm->loads.clear();
    // Drops what creating the frame and selecting the root have recorded, so the lists below hold
    // only the changes made by the clicks.
    root->changes.clear();
    // While "Папка" loads the user clicks three other nodes; they arrive with the queue.
    dm->during[1] = [this, f] {
        for (int key : {2, 3, -1})
            QTimer::singleShot(0, [this, f, key] { click(f, node(f, key)); });
    };
    click(f, node(f, 1));
    // Compared as soon as click() returns, with no event processing in the test itself, so the
    // queued clicks have to be taken up during that change. Nodes 2 and 3 are passed over, because
    // a later click had replaced them by the time the first load was done.
    EXPECT_EQ(dm->loads, (QStringList {u"1"_s, u"-1"_s}));
    EXPECT_EQ(f->DBTreeView->Selected(), node(f, -1));
    EXPECT_EQ(f->ChangeState(), TNodeChangeState::Ready);
    // One on and off pair for each load that took place, not one for each of the four clicks.
    EXPECT_EQ(root->changes, (QStringList {u"on"_s, u"off"_s, u"on"_s, u"off"_s}));
    EXPECT_TRUE(presenter.requests.empty());
}

TEST_F(BrowFrame, anAbortIsSilentAndAFailureIsShownBothBackToReady)
{
    TCustomBrowFrame *f = frame<TCustomBrowFrame>(root);
    // EAbort is the framework's quiet way to break off an operation and must not produce a box,
    // while an ordinary exception must. In both cases the frame has to return to Ready, or it
    // would ignore later clicks.
    dm->during[2] = [] { throw EAbort(u"прервано"_s); };
    dm->during[3] = [] { throw Exception(u"Панель не построена"_s); };
    click(f, node(f, 2));
    EXPECT_EQ(f->ChangeState(), TNodeChangeState::Ready);
    EXPECT_TRUE(presenter.requests.empty());
    click(f, node(f, 3));
    EXPECT_EQ(f->ChangeState(), TNodeChangeState::Ready);
    ASSERT_EQ(presenter.requests.size(), 1u);
    EXPECT_TRUE(presenter.requests.front().text.contains(u"Панель не построена"_s));
    // The frame takes the next click as usual.
    dm->loads.clear();
    click(f, node(f, 1));
    EXPECT_EQ(dm->loads, QStringList {u"1"_s});
}

TEST_F(BrowFrame, onTheBrowserWindowItMakesAPageAndAMenuItemAndHidesTheLogin)
{
    TBrowForm *window = browser();
    ASSERT_TRUE(window->FormPanel->Visible());
    const int pages = window->PageControl->PageCount();
    const int menuItems = window->WinToolMenu->Items()->Count();
    // Has to be set before the frame is created, because the frame looks for its window at that
    // time and makes its page there.
    root->sender = window;
    TCustomBrowFrame *f = frame<TCustomBrowFrame>(root);
    ASSERT_NE(f->TabSheet(), nullptr);
    EXPECT_EQ(window->PageControl->PageCount(), pages + 1);
    EXPECT_EQ(f->Parent(), f->TabSheet());
    // Page and frame find each other through their Tags, each holding the other's address. Both
    // have to be kept in step, as code that starts from a page gets to its frame this way.
    EXPECT_EQ(f->TabSheet()->Tag(), reinterpret_cast<std::intptr_t>(f));
    EXPECT_EQ(f->Tag(), reinterpret_cast<std::intptr_t>(f->TabSheet()));
    EXPECT_EQ(window->WinToolMenu->Items()->Count(), menuItems + 1);
    EXPECT_FALSE(window->FormPanel->Visible());
    EXPECT_TRUE(window->BrowFormPanel->Visible());
    EXPECT_EQ(window->WindowState(), wsMaximized);
    // A node change names the tab, the window and the menu item after the node.
    click(f, node(f, 1));
    EXPECT_EQ(f->TabSheet()->Caption(), u"Папка"_s);
    EXPECT_EQ(f->TabSheet()->ImageIndex(), 11);
    EXPECT_EQ(f->WinMenuItem()->Caption(), u"Папка"_s);
    EXPECT_EQ(window->Caption(), u"Папка"_s);
    // Freeing the page frees the frame and its menu item.
    const WeakRef<TCustomBrowFrame> alive(f);
    const WeakRef<TMenuItem> item(f->WinMenuItem());
    f->TabSheet()->Free();
    EXPECT_FALSE(alive);
    EXPECT_FALSE(item);
    EXPECT_EQ(window->PageControl->PageCount(), pages);
}

// Regression: the login panel held the focus and went away with the first work window, which
// got none: after logging in no key reached the tree until a click.
// In a session's browser window with a work window, each of the work window's keys reaches its
// one action: the tree's, the view's and the tree module's, beside the window's own.
TEST_F(BrowFrame, eachKeyOfAWorkWindowReachesItsOneAction)
{
    TBrowForm *window = browser();
    root->sender = window;
    TBrowFrame *f = frame<TBrowFrame>(root);
    ASSERT_FALSE(window->FormPanel->Visible());
    OwnedPtr<TTakenActions> recorder(TTakenActions::Create(nullptr));
    // The recorder is set on all three action lists, the frame's, the tree module's and the
    // window's. A key claimed by two of them would show up as two names.
    for (TCustomActionList *list : {static_cast<TCustomActionList *>(f->ActionList),
             static_cast<TCustomActionList *>(dm->ActionList),
             static_cast<TCustomActionList *>(window->ActionList)})
        list->OnExecute = MakeMethod<&TTakenActions::ListExecute>(recorder.get());
    // Brings the actions' states up to date before the keys are sent, since no idle loop does it
    // between the steps of the test.
    UpdateActionsNow();
    struct Key
    {
        const char *text;
        TShortCut shortCut;
        QString action;
    };
    // The function keys are counted from F1, so VK_F1 + 10 is F11 and VK_F1 + 3 is F4.
    const Key keys[] {
        {"Alt+Home", ShortCut(VK_HOME, {ssAlt}), u"TreeHomeAction"_s},
        {"Alt+Up", ShortCut(VK_UP, {ssAlt}), u"TreeUpAction"_s},
        {"F11", ShortCut(VK_F1 + 10, {}), u"TreeViewAction"_s},
        {"Alt+Y", ShortCut(u'Y', {ssAlt}), u"ViewClientAction"_s},
        {"Ctrl+N", ShortCut(u'N', {ssCtrl}), u"NewWinAction"_s},
        {"Ctrl+F4", ShortCut(VK_F1 + 3, {ssCtrl}), u"CloseAction"_s},
    };
    for (const Key &key : keys) {
        SCOPED_TRACE(key.text);
        recorder->names.clear();
        EXPECT_TRUE(DispatchShortCut(window, key.shortCut));
        EXPECT_EQ(recorder->names, QStringList {key.action});
    }
    // The lists outlive the recorder, which is a local object. The handlers are removed so that a
    // list cannot call it after it has been freed.
    for (TCustomActionList *list : {static_cast<TCustomActionList *>(f->ActionList),
             static_cast<TCustomActionList *>(dm->ActionList),
             static_cast<TCustomActionList *>(window->ActionList)})
        list->OnExecute = {};
}

TEST_F(BrowFrame, theFirstWorkWindowTakesTheFocusTheLoginPanelHad)
{
    TBrowForm *window = browser();
    // A control gets the real focus only in the active window, and the events of that change are
    // delivered by the processEvents below. The assertion that follows makes sure that the login
    // panel really had the focus to lose.
    QApplication::setActiveWindow(window->Handle());
    window->PasswordEdit->SetFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(window->ActiveControl(), window->PasswordEdit);
    root->sender = window;
    TCustomBrowFrame *f = frame<TCustomBrowFrame>(root);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->ActiveControl(), f->DBTreeView);
    EXPECT_TRUE(f->DBTreeView->Focused());
}

TEST_F(BrowFrame, treeActionsAndTheGotoMessage)
{
    TCustomBrowFrame *f = frame<TCustomBrowFrame>(root);
    // F11's action hides and shows the tree and its splitter; the check follows the panel.
    f->TreeViewAction->Execute();
    EXPECT_FALSE(f->TreeViewPanel->Visible());
    EXPECT_FALSE(f->TreeListViewSplitter->Visible());
    EXPECT_FALSE(f->TreeViewAction->Checked());
    f->TreeViewAction->Execute();
    EXPECT_TRUE(f->TreeViewPanel->Visible());
    EXPECT_TRUE(f->TreeListViewSplitter->Visible());
    EXPECT_TRUE(f->TreeViewAction->Checked());

    // Go to a nested node; up one level; home.
    f->Perform(AMGotoObject, 111, 0);
    EXPECT_EQ(selectedPath(f), (QStringList {u"Корень"_s, u"Папка"_s, u"Вложенная"_s, u"Лист"_s}));
    EXPECT_TRUE(f->TreeViewPanel->Visible());
    f->TreeUpAction->Execute();
    EXPECT_EQ(selectedPath(f), (QStringList {u"Корень"_s, u"Папка"_s, u"Вложенная"_s}));
    f->TreeHomeAction->Execute();
    EXPECT_EQ(selectedPath(f), QStringList {u"Корень"_s});
    // Key 0 goes nowhere; flag bit 0 hides the tree panel.
    f->Perform(AMGotoObject, 0, 1);
    EXPECT_EQ(selectedPath(f), QStringList {u"Корень"_s});
    EXPECT_FALSE(f->TreeViewPanel->Visible());
    // A key the tree does not hold: the tree's own answer, no failure.
    EXPECT_NO_THROW(f->Perform(AMGotoObject, 999, 0));
}

TEST_F(BrowFrame, dropRulesPrivilegedOnlyNeverOnItselfOrBelow)
{
    TCustomBrowFrame *f = frame<TCustomBrowFrame>(root);
    // Opens the path down to the leaf first, so that the nested nodes are in the tree when they
    // are looked up by key.
    f->Perform(AMGotoObject, 111, 0);
    TTreeNode *folder = node(f, 1);
    TTreeNode *nested = node(f, 11);
    TTreeNode *leaf = node(f, 111);
    TTreeNode *other = node(f, 3);
    ASSERT_TRUE(folder && nested && leaf && other);
    // The first argument is the node being dragged, the second the one under it. A cycle arises on
    // the node itself or anywhere below it. Moving the leaf up to its grandparent makes none.
    EXPECT_TRUE(DropMakesCycle(folder, folder));
    EXPECT_TRUE(DropMakesCycle(folder, leaf));
    EXPECT_FALSE(DropMakesCycle(leaf, folder));
    EXPECT_FALSE(DropMakesCycle(folder, other));

    // Asks the drag-over handler directly, with a point two pixels inside the target's text.
    // `accept` starts as true, so a refusal must come from the handler.
    const auto accepts = [f](TTreeNode *drag, TTreeNode *over) {
        f->SetDragDrop(drag, nullptr);
        const TRect at = over->DisplayRect(true);
        bool accept = true;
        f->DBTreeViewDragOver(
            f->DBTreeView, f->DBTreeView, at.Left + 2, at.Top + 2, dsDragMove, accept);
        return accept;
    };
    // Not privileged: no drop at all.
    EXPECT_FALSE(accepts(folder, other));
    SetLoginFlags({true, false});
    ASSERT_TRUE(PrivilegedUser());
    EXPECT_TRUE(accepts(folder, other));
    EXPECT_FALSE(accepts(folder, folder));
    EXPECT_FALSE(accepts(folder, leaf)); // a grandchild
    EXPECT_TRUE(accepts(leaf, folder));

    // "Переместить" onto a grandchild (the menu reached another way) changes nothing.
    f->SetDragDrop(folder, leaf);
    f->TreeMoveMIClick(f->TreeMoveMI);
    EXPECT_EQ(leaf->Parent(), nested);
    EXPECT_EQ(folder->Parent(), node(f, -1));
}

TEST_F(BrowFrame, theMenuOpensByItsRules)
{
    TCustomBrowFrame *f = frame<TCustomBrowFrame>(root);
    // Runs the popup handler and returns whether "Переместить" is enabled and visible, in that
    // order. Visibility follows the privilege, while enabling also needs a drop that is still
    // waiting.
    const auto open = [f] {
        f->TreeDragDropMenuPopup(f->TreeDragDropMenu);
        return std::pair {f->TreeMoveMI->Enabled(), f->TreeMoveMI->Visible()};
    };
    EXPECT_EQ(open(), std::pair(false, false));
    SetLoginFlags({true, false});
    EXPECT_EQ(open(), std::pair(false, true));
    // Dragging "Пустая" onto its sibling "Папка" makes no cycle, so the move is offered at the
    // next opening.
    f->SetDragDrop(node(f, 2), node(f, 1));
    EXPECT_EQ(open(), std::pair(true, true));
    // This tree has no rows of its own to hold a shortcut: the item stays shut.
    EXPECT_EQ(f->TreeLinkMI->Enabled(), false);
    // The drop is used once: the next opening has none.
    EXPECT_EQ(open(), std::pair(false, true));
    EXPECT_FALSE(f->FindComponent(u"DelStartMenuMI"_s) == nullptr);
    EXPECT_FALSE(f->DelStartMenuMI->Enabled());
    // Without a settings panel the project items are hidden.
    EXPECT_FALSE(f->NodeToProjectMI->Visible());
    EXPECT_FALSE(f->DelFromProjectMI->Visible());
}

TEST_F(BrowFrame, theRebuildKeepsExpandedNodesAndTheSelection)
{
    TCustomBrowFrame *f = frame<TCustomBrowFrame>(root);
    f->Perform(AMGotoObject, 11, 0);
    // Opens this one level only, so that "Лист" is in the tree and the rebuild has two expanded
    // nodes, 1 and 11, to restore.
    node(f, 11)->Expand(false);
    ASSERT_EQ(selectedPath(f), (QStringList {u"Корень"_s, u"Папка"_s, u"Вложенная"_s}));
    // A node appears in the database meanwhile; a node that was expanded goes away.
    table.push_back({4, -1, u"Новая"_s, 0, 0, 16});
    // The queries read the fixture's table, so the row added above is found by the rebuild. The
    // nodes are looked up by key again afterwards instead of reusing pointers from before it.
    f->Perform(AMRefreshTree, 0, 0);
    EXPECT_NE(node(f, 4), nullptr);
    EXPECT_TRUE(node(f, 1)->Expanded());
    EXPECT_TRUE(node(f, 11)->Expanded());
    EXPECT_NE(node(f, 111), nullptr);
    EXPECT_EQ(selectedPath(f), (QStringList {u"Корень"_s, u"Папка"_s, u"Вложенная"_s}));
    EXPECT_TRUE(f->DBTreeView->Visible());
    EXPECT_FALSE(f->TreeReCreateTimer->Enabled());
    // The change events are on again: a click loads its node.
    dm->loads.clear();
    click(f, node(f, 3));
    EXPECT_EQ(dm->loads, QStringList {u"3"_s});
}

// The list view's four actions, each row as defined: all of category "Вид" and group 2.
TEST_F(BrowFrame, theListViewsActionsAsDefined)
{
    TBrowFrame *f = frame<TBrowFrame>(root);
    struct Row
    {
        TAction *action;
        QString caption;
        QString hint;
        int image;
        bool checked;
    };
    // The list style is the one in use at the start, so its action is checked and "Вид списка"
    // carries the same image, 22.
    const Row rows[] {
        {f->IconListAction, u"Крупные значки"_s, u"Отображать в виде крупных значков"_s, 20, false},
        {f->SmallIconAction, u"Мелкие значки"_s, u"Отображать в виде мелких значков"_s, 21, false},
        {f->SimpleListAction, u"Список"_s, u"Отображать в виде списка"_s, 22, true},
        {f->ListViewAction, u"Вид списка"_s, u"Выбрать вид отображения списка"_s, 22, false},
    };
    for (const Row &row : rows) {
        ASSERT_NE(row.action, nullptr);
        SCOPED_TRACE(qPrintable(row.action->Name()));
        EXPECT_EQ(row.action->ActionList(), f->ActionList);
        EXPECT_EQ(row.action->Category(), u"Вид"_s);
        // The shared group makes the style actions exclude one another: checking one unchecks the
        // others of the group.
        EXPECT_EQ(row.action->GroupIndex(), 2);
        EXPECT_EQ(row.action->Caption(), row.caption);
        EXPECT_EQ(row.action->Hint(), row.hint);
        EXPECT_EQ(row.action->ImageIndex(), row.image);
        EXPECT_EQ(row.action->ShortCut(), 0);
        EXPECT_EQ(row.action->Checked(), row.checked);
        EXPECT_TRUE(row.action->Enabled());
        EXPECT_TRUE(row.action->Visible());
    }
}

TEST_F(BrowFrame, theViewActionsSwitchTheListViewsStyle)
{
    TBrowFrame *f = frame<TBrowFrame>(root);
    ASSERT_NE(f->DBTreeListView, nullptr);
    EXPECT_EQ(f->DBTreeView->ListView(), f->DBTreeListView);
    EXPECT_EQ(f->DBTreeListView->ViewStyle(), vsList);
    EXPECT_TRUE(f->SimpleListAction->Checked());
    struct Case
    {
        TAction *action;
        TViewStyle style;
        int image;
    };
    // The loop starts with a style other than the current one and ends back at the list style, so
    // every step is a real change. "Вид списка" takes over the image of the style just chosen.
    for (const Case &c : {Case {f->IconListAction, vsIcon, 20},
             Case {f->SmallIconAction, vsSmallIcon, 21}, Case {f->SimpleListAction, vsList, 22}}) {
        SCOPED_TRACE(qPrintable(c.action->Name()));
        c.action->Execute();
        EXPECT_EQ(f->DBTreeListView->ViewStyle(), c.style);
        EXPECT_TRUE(c.action->Checked());
        EXPECT_EQ(f->ListViewAction->ImageIndex(), c.image);
    }
    // Picks a style different from the one the loop ended with. Executing "Вид списка" itself must
    // then leave the style alone, and a fall back to the list would be noticed.
    f->SmallIconAction->Execute();
    f->ListViewAction->Execute();
    EXPECT_EQ(f->DBTreeListView->ViewStyle(), vsSmallIcon);
    // The list shows the selected node's children.
    f->Perform(AMGotoObject, 1, 0);
    ASSERT_EQ(f->DBTreeListView->Items()->Count(), 1);
    EXPECT_EQ(f->DBTreeListView->Items()->Item(0)->Caption(), u"Вложенная"_s);
}

TEST_F(BrowFrame, theClientFramesButtonsAnchorsAndAppData)
{
    TBrowForm *window = browser();
    root->sender = window;
    // Made as a TClientForm but used through TClientFrame, which is all that this test needs.
    TClientFrame *f = frame<TClientForm>(root);
    EXPECT_FALSE(f->StartMenuTB->Visible());
    struct Button
    {
        TToolButton *button;
        TBasicAction *action;
        bool captioned;
    };
    for (const Button &b : {Button {f->SearchTB, window->SearchAction, true},
             Button {f->SelectTB, window->SelectAction, false},
             Button {f->BuildExcelTB, window->BuildExcelAction, true},
             Button {f->CopyTB, window->CopyAction, false},
             Button {f->CommitTB, MainDM() ? MainDM()->CommitAction : nullptr, true},
             Button {f->RollbackTB, MainDM() ? MainDM()->RollbackAction : nullptr, false},
             Button {f->CopyContTB, window->CopyContAction, false}}) {
        ASSERT_NE(b.button, nullptr);
        SCOPED_TRACE(qPrintable(b.button->Name()));
        EXPECT_EQ(b.button->Action(), b.action);
        // Without a main data module there is no commit or rollback action, and a button without
        // an action has no caption rule to check.
        if (b.action) {
            EXPECT_EQ(b.button->Caption().isEmpty(), !b.captioned);
        }
    }
    QStringList anchors;
    for (TMenuItem *item : {f->WizDivMI, f->WizMI, f->PrintDivMI, f->PrintMI})
        anchors << item->Caption() + (item->Visible() ? u"+"_s : u"-"_s)
                + (item->Enabled() ? u"e"_s : u"d"_s);
    EXPECT_EQ(anchors,
        (QStringList {u"Сценарии ...+d"_s, u"Сценарии-d"_s, u"Печать ...+d"_s, u"Печать-d"_s}));
    EXPECT_EQ(Supports<IXKIVGetAppData>(f), GetAppData());
    EXPECT_FALSE(f->FindNextAction->Enabled());
    // Ctrl adds 16384 to the key code and the letter F is 70, so this is Ctrl+F.
    EXPECT_EQ(f->FindFirstAction->ShortCut(), 16454);
    // The browser window's find items run the shown frame's find.
    for (const auto &[name, action] : {std::pair {u"FindMI"_s, f->FindFirstAction},
             std::pair {u"FindNextMI"_s, f->FindNextAction},
             std::pair {u"FindPrevMI"_s, f->FindPrevAction}}) {
        // The cast gives null both for a missing component and for one that is not a menu item, so
        // the check below covers the two cases.
        auto *item = dynamic_cast<TMenuItem *>(window->FindComponent(name));
        ASSERT_NE(item, nullptr) << qPrintable(name);
        EXPECT_EQ(item->Action(), action) << qPrintable(name);
    }
}

} // namespace kiv::browframe_test
