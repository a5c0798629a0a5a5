/*
 * Tests the shell's frames (action, group-box, tool-bar and tab frames) inside a host window that
 * writes down what the frames ask of it. The fixture installs the references factory and the
 * root's membership hooks, and its helpers build the window, grids and pages. Tests then call the
 * frames' handlers or click real tabs, and compare the recorded names, the visibility of panels
 * and the state of memory data sets. The hooks and the exception handler are global, so they are
 * cleared again before the objects they write to are gone.
 */
#include "controls/grids/kivdbgrids.h"
#include "controls/kivActnCtrls.h"
#include "controls/kivctrls.h"
#include "platform/classes/weakref.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tmemdataset.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tcustomactionlist.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/containers/ttoolbar.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/keyboard.h"
#include "shell/frames/kivafr.h"
#include "shell/frames/kivdbgbfr.h"
#include "shell/frames/kivgbfr.h"
#include "shell/frames/kivtabfr.h"
#include "shell/frames/kivtoolfr.h"
#include "shell/modules/kivdm.h"
#include "shelltesting.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

namespace kiv::framebases_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// The host window of the frames: it records the action lists and the actions it is given, and
// the selection commands that reach it.
class THostForm : public TForm,
                  public IXKIVActionLists,
                  public IXKIVActionBar,
                  public IXKIVSelection
{
    KIV_CLASS(THostForm, TForm)

public:
    // The interfaces are entered in the class's run-time description as well as inherited in C++;
    // an interface added to the base list needs its line here too.
    static void describe(ClassBuilder<THostForm> &c)
    {
        c.implements<IXKIVActionLists>();
        c.implements<IXKIVActionBar>();
        c.implements<IXKIVSelection>();
    }
    void Notification(TComponent *component, TOperation operation) override
    {
        TForm::Notification(component, operation);
    }
    void UpdateActions() override { }
    // The four recorded commands leave a word and the sender's name, so SetCurrent from a grid
    // named "Grid" adds "current Grid". Tests compare the whole list, which checks the order of
    // the calls as well.
    void SetCurrent(TObject *sender) override { selection << u"current "_s + nameOf(sender); }
    void Select(TObject *sender) override { selection << u"select "_s + nameOf(sender); }
    void Search(TObject *sender) override { selection << u"search "_s + nameOf(sender); }
    void CopyRecord(TObject *sender) override { selection << u"copy "_s + nameOf(sender); }
    void Export(TObject *) override { }
    TCustomAction *ActionByIndex(int) override { return nullptr; }
    // The dynamic_cast gives null both for a null sender and for an object that is no component,
    // so both are written as "nil".
    static QString nameOf(TObject *sender)
    {
        auto *component = dynamic_cast<TComponent *>(sender);
        return component ? component->Name() : u"nil"_s;
    }
    QStringList selection;
    // The index returned is the entry's place in `lists`, which holds removals too: after one list
    // is added and removed, the next one gets 2.
    int AddActionList(TCustomActionList *list) override
    {
        lists << u"+"_s + list->Name();
        return int(lists.size()) - 1;
    }
    void RemoveActionList(TCustomActionList *list) override { lists << u"-"_s + list->Name(); }
    // The category list is ignored; tests see the names of the actions in the order they were
    // offered.
    void AddAction(TBasicAction *action, TObjectList *) override { added << action->Name(); }
    QStringList lists;
    QStringList added;

protected:
    using TForm::TForm;
};

// Counts the editor messages it handles.
class TCountingFrame : public TActionFrame
{
    KIV_CLASS(TCountingFrame, TActionFrame)

public:
    // Counts on the way in and then lets the frame do its work, so a repeat that the frame sends
    // itself through Dispatch is counted like the first message.
    void Dispatch(TMessage &message) override
    {
        if (message.Msg == AMHideGridEditor)
            ++hides;
        TActionFrame::Dispatch(message);
    }
    int hides = 0;

protected:
    using TActionFrame::TActionFrame;
};

// Writes down which data set opened and closed.
class TOrderLog : public TComponent
{
    KIV_CLASS(TOrderLog, TComponent)

public:
    void opened(TDataSet *dataSet) { order << u"open "_s + dataSet->Name(); }
    void closed(TDataSet *dataSet) { order << u"close "_s + dataSet->Name(); }
    // Takes the name from the row just posted rather than from the data set, so a test can tell
    // which row was saved and with what text.
    void posted(TDataSet *dataSet)
    {
        order << u"post "_s + dataSet->FieldByName(u"NAME"_s)->AsString();
    }
    QStringList order;

protected:
    using TComponent::TComponent;
};

// A data set of two names, closed.
struct Names
{
    // While a row is being appended RecordCount does not include it yet, so the IDs come out as 0
    // + 1 = 1 for "Метр" and 1 + 1 = 2 for "Килограмм".
    Names()
    {
        data->FieldDefs()->Add(u"ID"_s, ftInteger);
        data->FieldDefs()->Add(u"NAME"_s, ftString, 20);
        data->CreateDataSet();
        for (const QString &name : {u"Метр"_s, u"Килограмм"_s}) {
            data->Append();
            data->FieldByName(u"ID"_s)->SetAsInteger(int(data->RecordCount()) + 1);
            data->FieldByName(u"NAME"_s)->SetAsString(name);
            data->Post();
        }
        // Closing drops the rows but keeps the fields. A test that needs rows has to open the set
        // and append them itself.
        data->Close();
        source->SetDataSet(data.get());
    }
    // The order of these two members matters: the source is destroyed first, while the data set it
    // points to still exists.
    OwnedPtr<TMemDataSet> data {TMemDataSet::Create(nullptr)};
    OwnedPtr<TDataSource> source {TDataSource::Create(nullptr)};
};

// The state the tests share: the current host window, a root that owns what no window owns, and
// the log of components that joined or left the root.
class FrameBases : public ShellTest
{
protected:
    FrameBases()
    {
        InstallFormRefsFactory();
        // Both hooks capture the fixture and write to `members`, "+" for joining and "-" for
        // leaving, followed by the class name.
        setKIVRootMembership({[this](TComponent *c) { members << u"+"_s + c->ClassName(); },
            [this](TComponent *c) { members << u"-"_s + c->ClassName(); }});
    }
    // The window and the root go while the hooks are still set, because frames freed with them
    // report that they leave. `members` is still alive at that point; the hooks are cleared before
    // it dies.
    ~FrameBases() override
    {
        form.reset();
        root.reset();
        setKIVRootMembership({});
        UninstallFormRefsFactory();
    }
    // A second call in the same test replaces the window and frees the one before it, so pointers
    // to the earlier window and its frames must not be used afterwards.
    THostForm *host()
    {
        form.reset(THostForm::CreateNew<THostForm>(nullptr));
        form->SetBounds(0, 0, 520, 320);
        return form.get();
    }
    // Owner and parent are given apart because they differ in a group-box frame: the frame owns
    // the grid, while the grid sits inside the frame's GroupBox.
    TKIVDBGrid *gridOn(TComponent *owner, TWinControl *parent, TDataSource *source)
    {
        TKIVDBGrid *grid = TKIVDBGrid::Create(owner);
        grid->SetParent(parent);
        grid->SetAlign(alClient);
        grid->SetDataSource(source);
        return grid;
    }
    static QString outputFolder()
    {
        const QString folder = QCoreApplication::applicationDirPath() + u"/"_s
            + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
        QDir().mkpath(folder);
        return folder;
    }
    // Sends a real mouse click to the middle of the tab, so the page control goes through the same
    // steps as for a user. A failed ASSERT here leaves just this helper, and the calling test goes
    // on.
    static void clickTab(TPageControl *pages, int index)
    {
        QTabBar *bar = pages->tabBar();
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    // A window whose page control holds two group-box frames, each over a grid of its source;
    // freed when the returned scope ends, before the data sets of the caller's scope.
    struct TwoPages
    {
        TPageControl *pages = nullptr;
        TGroupBoxFrame *one = nullptr;
        TGroupBoxFrame *two = nullptr;
        // Points at the fixture's own owning pointer. Resetting through it leaves that pointer
        // null, so the fixture's destructor does not free the window a second time.
        OwnedPtr<THostForm> *form = nullptr;
        TwoPages() = default;
        TwoPages(const TwoPages &) = delete;
        TwoPages &operator=(const TwoPages &) = delete;
        // Runs when the caller's scope ends. The TwoPages object must therefore be declared after
        // the Names it shows, since locals are destroyed in reverse order. If twoPages was not
        // called, there is nothing to free.
        ~TwoPages()
        {
            if (form)
                form->reset();
        }
    };
    // Fills the caller's object instead of returning one, as TwoPages cannot be copied. "Шапка"
    // becomes tab 0 and "Строки" tab 1, the indexes clickTab takes. Both sources may be the same
    // one, which gives two pages over one list.
    void twoPages(TwoPages &card, TDataSource *first, TDataSource *second)
    {
        THostForm *window = host();
        card.form = &form;
        card.pages = TPageControl::Create(window);
        card.pages->SetParent(window);
        card.pages->SetAlign(alClient);
        card.one = TGroupBoxFrame::Create(card.pages);
        card.one->SetCaption(u"Шапка"_s);
        gridOn(card.one, card.one->GroupBox, first);
        card.two = TGroupBoxFrame::Create(card.pages);
        card.two->SetCaption(u"Строки"_s);
        gridOn(card.two, card.two->GroupBox, second);
    }

    QStringList members;
    OwnedPtr<THostForm> form;
    OwnedPtr<TComponent> root {TComponent::Create(nullptr)};
};

// Checks the state of the frames right after they are made, before a parent, a caption or a data
// source is set. The loop covers what they share through TActionFrame; the lines after it cover
// what each kind adds.
TEST_F(FrameBases, theFivePartsAsTheirTextsGiveThem)
{
    THostForm *window = host();
    auto *action = TActionFrame::Create(window);
    auto *group = TGroupBoxFrame::Create(window);
    auto *dbGroup = TDBGroupBoxFrame::Create(window);
    auto *tool = TToolFrame::Create(window);
    auto *tab = TTabFrame::Create(window);
    for (TActionFrame *frame :
        std::initializer_list<TActionFrame *> {action, group, dbGroup, tool, tab}) {
        SCOPED_TRACE(qPrintable(frame->ClassName()));
        EXPECT_EQ(frame->Align(), alClient);
        ASSERT_NE(frame->ActionList, nullptr);
        ASSERT_NE(frame->ViewAllMI, nullptr);
        EXPECT_EQ(frame->ViewAllMI->Action(), frame->ViewAllAction);
        EXPECT_EQ(frame->PopupMenu(), frame->RootPopupMenu);
        EXPECT_TRUE(frame->ViewAllAction->AutoCheck());
        expectActions({{frame->ViewAllAction, QString(), u"Все поля"_s, u"Отобразить все поля"_s,
                          205, 0, false, true}},
            frame->ActionList);
    }
    const TShortCut ctrlB = ShortCut(u'B', TShiftState {ssCtrl});
    expectActions({{group->ViewFrameAction, u"0\\Вид"_s, u"&"_s, QString(), -1, 0, true, false}},
        group->ActionList);
    expectActions({{tool->ToolBarViewAction, u"Вид"_s, u"Панель инструментов"_s,
                      u"Скрыть/отобразить панель инструментов"_s, -1, 0, false, true}},
        tool->ActionList);
    expectActions({{tab->ViewTabAction, u"0\\Вид"_s, u"Блокнот"_s,
                      u"Отобразить блокнот с закладками"_s, 315, ctrlB, true, true}},
        tab->ActionList);
    EXPECT_EQ(group->ViewFrameAction->GroupIndex(), 3);
    EXPECT_TRUE(group->ViewFrameAction->AutoCheck());
    EXPECT_TRUE(tab->ViewTabAction->AutoCheck());
    // The window has not been shown. Comparing with its Visible() instead of a fixed value ties
    // the action to the control the frame was made on.
    EXPECT_EQ(tab->ViewTabAction->Checked(), window->Visible()) << "the parent's visibility";
    EXPECT_TRUE(tool->ToolBarViewAction->Checked());
    EXPECT_EQ(group->GroupBox->BorderWidth(), 4);
    EXPECT_EQ(group->GroupBox->Align(), alClient);
    EXPECT_EQ(dbGroup->GroupBox->BaseCaption(), u"&"_s);
    // The tab-switching tests rely on this default: their pages open their data sets unless
    // SetOpenDataSets(false) is called.
    EXPECT_TRUE(group->OpenDataSets());
    EXPECT_FALSE(group->CloseDataSets());
    EXPECT_EQ(group->ImageIndex(), -1);
    ASSERT_NE(tool->ViewMI, nullptr);
    EXPECT_EQ(tool->ViewMI->Caption(), u"Вид"_s);
    EXPECT_EQ(tool->ViewMI->GroupIndex(), 5);
    // The tool frame hangs its "Вид" submenu into the popup menu it has from the base frame, and
    // does not make a second menu.
    EXPECT_EQ(tool->ViewMI->Parent(), tool->RootPopupMenu->Items());
    ASSERT_EQ(tool->ViewMI->Count(), 1);
    EXPECT_EQ(tool->ViewMI->Items(0), tool->ToolBarViewMI);
    EXPECT_EQ(tool->ToolBarViewMI->Action(), tool->ToolBarViewAction);
    for (TToolBar *bar : {tool->ToolBar, tool->RightToolBar}) {
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->AutoSize());
        EXPECT_TRUE(bar->List());
        EXPECT_TRUE(bar->ShowCaptions());
    }
    // Each bar sits in a panel of its own, and the left bar's outer panel lies in ToolFormPanel.
    // The toggle test further down depends on this nesting, since it hides either the inner or the
    // outer panel.
    EXPECT_EQ(tool->ToolBar->Parent(), tool->ToolBarSecPanel);
    EXPECT_EQ(tool->RightToolBar->Parent(), tool->RightToolBarSecPanel);
    EXPECT_EQ(tool->ToolBarPanel->Parent(), tool->ToolFormPanel);
    EXPECT_EQ(tab->PageControl->Align(), alClient);
    // Five frames of one class in one window: each gets a name of its own.
    EXPECT_NE(TActionFrame::Create(window)->Name(), action->Name());
}

TEST_F(FrameBases, actionsGoToTheHostsBarAndTheFrameJoinsAndLeavesItsRoot)
{
    THostForm *window = host();
    // The weak reference becomes null when the frame is freed, which is how the end of the test
    // can tell that Free really destroyed it.
    WeakRef<TToolFrame> frame = TToolFrame::Create(window);
    // The base frame's action comes before the tool frame's own.
    EXPECT_EQ(window->added, (QStringList {u"ViewAllAction"_s, u"ToolBarViewAction"_s}));
    EXPECT_EQ(members, QStringList {u"+TToolFrame"_s});
    // The form and its IXKIVActionBar part are different addresses in one object, so the cast is
    // needed to compare like with like.
    EXPECT_EQ(frame->Refs()->ActionBar(), static_cast<IXKIVActionBar *>(window));
    frame->Free();
    // The host saw no "+" entry: the frame offered its actions singly through AddAction, yet on
    // leaving it takes its whole list off the host.
    EXPECT_EQ(window->lists, QStringList {u"-ActionList"_s});
    EXPECT_EQ(members, (QStringList {u"+TToolFrame"_s, u"-TToolFrame"_s}));
    EXPECT_FALSE(frame.get());
    // The window outlives the frame and goes without touching it.
    form.reset();
}

TEST_F(FrameBases, viewAllFieldsIsOnlyForAPrivilegedUserAndTogglesEveryGrid)
{
    Names names;
    // Each round makes a new host window, which also frees the frame and grids of the round
    // before. The login flags are set before the frame is made.
    for (bool privileged : {false, true}) {
        SCOPED_TRACE(privileged);
        SetLoginFlags({privileged, false});
        THostForm *window = host();
        auto *frame = TActionFrame::Create(window);
        frame->SetParent(window);
        TKIVDBGrid *first = gridOn(frame, frame, names.source.get());
        TKIVDBGrid *second = gridOn(frame, frame, names.source.get());
        first->SetVisibleFields(u"NAME"_s);
        second->SetVisibleFields(u"*"_s);
        EXPECT_EQ(frame->ViewAllAction->Enabled(), privileged);
        // The handler is called directly, past the action's disabled state. For a user without the
        // privilege it must therefore refuse by itself and leave both lists as they were.
        frame->ViewAllActionExecute(frame->ViewAllAction);
        if (!privileged) {
            EXPECT_EQ(first->VisibleFields(), u"NAME"_s);
            EXPECT_EQ(second->VisibleFields(), u"*"_s);
            continue;
        }
        // Each grid is switched on its own: "*" becomes empty and other text becomes "*". The
        // first grid goes "NAME", "*", empty, and the second "*", empty, "*". The original "NAME"
        // does not come back after two toggles. The check mark follows the last grid, so it is off
        // after the first call and on after the second.
        EXPECT_EQ(first->VisibleFields(), u"*"_s);
        EXPECT_EQ(second->VisibleFields(), QString());
        EXPECT_FALSE(frame->ViewAllAction->Checked()) << "the last grid shows its own list";
        frame->ViewAllActionExecute(frame->ViewAllAction);
        EXPECT_EQ(first->VisibleFields(), QString());
        EXPECT_EQ(second->VisibleFields(), u"*"_s);
        EXPECT_TRUE(frame->ViewAllAction->Checked());
    }
}

TEST_F(FrameBases, theGridHandlersGoToTheFormsSelection)
{
    Names names;
    THostForm *window = host();
    auto *frame = TActionFrame::Create(window);
    frame->SetParent(window);
    TKIVDBGrid *grid = gridOn(frame, frame, names.source.get());
    // The host records the sender by name, so the grid needs one for the expected lines below.
    grid->SetName(u"Grid"_s);
    frame->SelectionChanged(grid);
    frame->DBGridEllipsisClick(grid);
    frame->DBGridSearchClick(grid);
    frame->DBGridCopyRecClick(grid);
    // A cell click sends nothing to the selection service, so five calls leave four entries.
    frame->DBGridCellClick(nullptr);
    EXPECT_EQ(window->selection,
        (QStringList {u"current Grid"_s, u"select Grid"_s, u"search Grid"_s, u"copy Grid"_s}));
    // A grid the frame made is wired to the same service by the references themselves.
    window->selection.clear();
    // The test has assigned no handler to this event; the call works because the references
    // connected it when the grid was placed on the frame.
    grid->OnEllipsisClick(grid);
    EXPECT_EQ(window->selection, QStringList {u"select Grid"_s});
}

TEST_F(FrameBases, showingAFrameOnAPageMakesItsPageActive)
{
    Names names;
    THostForm *window = host();
    // The panel belongs to the root and not to the window, the arrangement that a stored script
    // makes and that gives the tab frame its collapsing layout.
    TPanel *panel = TPanel::Create(root.get());
    panel->SetParent(window);
    panel->SetAlign(alTop);
    panel->SetHeight(150);
    auto *tabs = TTabFrame::Create(panel);
    auto *first = TGroupBoxFrame::Create(tabs);
    auto *second = TGroupBoxFrame::Create(tabs);
    gridOn(second, second->GroupBox, names.source.get());
    ASSERT_EQ(tabs->PageControl->ActivePage(), first->TabSheet());
    // The window itself is not shown in this test. Making the page active is enough to open the
    // data set of its grid.
    second->SetVisible(true);
    EXPECT_EQ(tabs->PageControl->ActivePage(), second->TabSheet());
    EXPECT_TRUE(names.data->Active()) << "its page was shown";
    EXPECT_EQ(tabs->LastTabIndex(), 1) << "the tab frame's layout followed";
}

TEST_F(FrameBases, theEditorMessageRepeatsItselfCountTimesMore)
{
    Names names;
    THostForm *window = host();
    auto *frame = TCountingFrame::Create(window);
    frame->SetParent(window);
    TKIVDBGrid *grid = gridOn(frame, frame, names.source.get());
    // The last argument is the number of repeats beyond the message itself: 2 gives 1 + 2 = 3
    // dispatches, and 0 gives one. The grid travels as a pointer in the first argument.
    frame->Perform(AMHideGridEditor, reinterpret_cast<std::intptr_t>(grid), 2);
    EXPECT_EQ(frame->hides, 3);
    frame->hides = 0;
    frame->Perform(AMHideGridEditor, reinterpret_cast<std::intptr_t>(grid), 0);
    EXPECT_EQ(frame->hides, 1);
    frame->hides = 0;
    // The count of 5 is ignored because the grid pointer is null, so the message is handled once.
    frame->Perform(AMHideGridEditor, 0, 5);
    EXPECT_EQ(frame->hides, 1) << "without a grid nothing repeats";
}

TEST_F(FrameBases, aBlankIsSwallowedOnlyInAGridWithACurrentColumn)
{
    Names names;
    THostForm *window = host();
    auto *frame = TActionFrame::Create(window);
    frame->SetParent(window);
    TKIVDBGrid *grid = gridOn(frame, frame, names.source.get());
    names.data->Open();
    window->Show();
    // `left` is what the handler leaves in the key, which it takes by reference. A null QChar
    // means the key was swallowed and the grid will not see it.
    struct Case
    {
        TKIVDBGrid *grid;
        QChar key;
        QChar left;
    };
    const Case cases[] {
        {grid, u' ', QChar()},
        {grid, u'a', u'a'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.grid->Name()));
        QChar key = c.key;
        frame->DBGridKeyPress(c.grid, key);
        EXPECT_EQ(key, c.left);
    }
    // The sender here is the frame itself. The handler has to check what sent the key before
    // treating it as a grid, and it lets the blank through.
    QChar key = u' ';
    frame->DBGridKeyPress(frame, key);
    EXPECT_EQ(key, u' ') << "not a grid";
}

// A name has blanks: typed into the open editor they stay in the text, as the grid's own keys
// do. Only on the grid itself, where a blank would open the editor over the cell's text, does
// the frame keep it out.
TEST_F(FrameBases, aBlankTypedIntoTheOpenEditorStaysInTheText)
{
    Names names;
    THostForm *window = host();
    auto *frame = TActionFrame::Create(window);
    frame->SetParent(window);
    frame->SetAlign(alClient);
    TKIVDBGrid *grid = gridOn(frame, frame, names.source.get());
    // Without dgEditing the grid would not open its editor, and the test could not tell a
    // swallowed blank from a grid that cannot be edited.
    grid->SetOptions(grid->Options() + TKIVDBGridOptions {dgEditing});
    // The frame's handler is connected by hand, so the keys sent below pass through it before the
    // grid acts on them.
    grid->OnKeyPress = TKeyPressEvent(MakeMethod<&TActionFrame::DBGridKeyPress>(frame));
    names.data->Open();
    // The row is added after Open, because closing the set in Names dropped the rows made there.
    names.data->AppendRecord({1, u"Метр"_s});
    window->Show();
    QCoreApplication::processEvents();
    grid->SetFocus();
    ASSERT_TRUE(grid->IsDataActive());
    // Columns are made from the data set's fields, then the cursor is moved to NAME by searching
    // for it. ID was defined first, so the starting column cannot be taken for the text column.
    grid->Columns()->CreateDefaultVectors();
    for (int i = 0; i < grid->Vectors()->Count(); ++i)
        if (grid->Columns()->GetVector(i)->FieldName() == u"NAME"_s)
            grid->SetCurrentVecPos(i);
    ASSERT_NE(grid->CurrentDBVector()->GetField(), nullptr);
    ASSERT_EQ(grid->CurrentDBVector()->GetField()->FieldName(), u"NAME"_s);
    ASSERT_EQ(grid->CurrentDBVector()->GetField()->FieldName(), u"NAME"_s);
    // The grid's control is a scroll area, whose viewport is the widget that gets the keys.
    QWidget *view = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_FALSE(grid->InplaceEditorVisible()) << "a blank on the grid opens no editor";
    grid->ShowEditor();
    ASSERT_TRUE(grid->InplaceEditorVisible());
    QLineEdit *editor = grid->InplaceEditor();
    // Puts the cursor at the end with nothing selected, so the typed text is added: "Метр" and " 2
    // kg" make "Метр 2 kg". Text still selected would be replaced instead.
    editor->end(false);
    QTest::keyClicks(editor, u" 2 kg"_s);
    EXPECT_EQ(editor->text(), u"Метр 2 kg"_s);
}

TEST_F(FrameBases, aFrameMadeOnAPageControlIsANewTabWithItsCaption)
{
    THostForm *window = host();
    TPageControl *pages = TPageControl::Create(window);
    pages->SetParent(window);
    // The page control is passed as the owner, but it does not end up owning the frame. The frame
    // makes a new sheet, takes it as its parent, and the window owns both.
    auto *frame = TGroupBoxFrame::Create(pages);
    frame->SetCaption(u"Единицы измерения"_s);
    ASSERT_EQ(pages->PageCount(), 1);
    TTabSheet *sheet = pages->Pages(0);
    EXPECT_EQ(frame->TabSheet(), sheet);
    EXPECT_EQ(frame->Parent(), sheet);
    EXPECT_EQ(frame->Owner(), window);
    EXPECT_EQ(sheet->Owner(), window);
    EXPECT_TRUE(sheet->TabVisible());
    EXPECT_EQ(sheet->Caption(), u"Единицы измерения"_s);
    // On a page the caption goes to the tab, so the box keeps its "&" and the title is not shown
    // twice.
    EXPECT_EQ(frame->GroupBox->BaseCaption(), u"&"_s);
    EXPECT_EQ(frame->Caption(), u"Единицы измерения"_s);
    // On a page the caption alone does not make the view action visible; setting an image index
    // does, and the sheet takes over the same index.
    EXPECT_FALSE(frame->ViewFrameAction->Visible());
    frame->SetImageIndex(7);
    EXPECT_EQ(sheet->ImageIndex(), 7);
    EXPECT_TRUE(frame->ViewFrameAction->Visible());

    // Freed before its page, the frame is not called when the page shows again.
    auto *gone = TGroupBoxFrame::Create(pages);
    // The sheet is remembered because it survives the frame. Making it active afterwards would
    // reach a freed object if the frame had left its handler on the sheet.
    TTabSheet *left = gone->TabSheet();
    gone->Free();
    pages->SetActivePage(left);
    EXPECT_EQ(pages->ActivePage(), left);
    // Removes the empty sheet, so the count below is the first frame's page plus the one for
    // `later`.
    left->Free();

    // Placed on the page control later: a page of its own, made once.
    auto *later = TGroupBoxFrame::Create(window);
    later->SetParent(pages);
    // The second call must find the frame already on its page. Making another one would give three
    // pages instead of two.
    later->SetParent(pages);
    EXPECT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(later->Parent(), pages->Pages(1));
}

TEST_F(FrameBases, offAPageTheCaptionDecidesWhetherTheViewActionShows)
{
    THostForm *window = host();
    auto *frame = TGroupBoxFrame::Create(window);
    frame->SetParent(window);
    struct Case
    {
        QString caption;
        bool visible;
    };
    // Just the lone "&" counts as having no caption. An ampersand inside a longer text, as in
    // "А&Б", leaves the action visible, and the text reaches the box and the action unchanged.
    for (const Case &c : {Case {u"Фильтр"_s, true}, Case {u"&"_s, false}, Case {u"А&Б"_s, true}}) {
        SCOPED_TRACE(qPrintable(c.caption));
        frame->SetCaption(c.caption);
        EXPECT_EQ(frame->ViewFrameAction->Visible(), c.visible);
        EXPECT_EQ(frame->GroupBox->BaseCaption(), c.caption);
        EXPECT_EQ(frame->ViewFrameAction->Caption(), c.caption);
    }
    frame->SetShortCut(u"Ctrl+F"_s);
    EXPECT_EQ(frame->ViewFrameAction->ShortCut(), ShortCut(u'F', TShiftState {ssCtrl}));
    // The text read back is compared with what ShortCutToText makes of the key, so the test does
    // not depend on how the key names are spelled.
    EXPECT_EQ(frame->ShortCut(), ShortCutToText(ShortCut(u'F', TShiftState {ssCtrl})));

    // Off a page the view action shows and hides the parent and opens the frame's data sets.
    Names names;
    TPanel *panel = TPanel::Create(window);
    panel->SetParent(window);
    frame->SetParent(panel);
    gridOn(frame, frame->GroupBox, names.source.get());
    // The first call hides the panel, which was visible, and still opens the frame's data set; the
    // second shows the panel again. The check mark follows the panel each time.
    frame->ViewFrameActionExecute(frame->ViewFrameAction);
    EXPECT_FALSE(panel->Visible());
    EXPECT_FALSE(frame->ViewFrameAction->Checked());
    EXPECT_TRUE(names.data->Active());
    frame->ViewFrameActionExecute(frame->ViewFrameAction);
    EXPECT_TRUE(panel->Visible());
    EXPECT_TRUE(frame->ViewFrameAction->Checked());
}

TEST_F(FrameBases, switchingTabsClosesThePreviousPagesDataSetsAndOpensTheNewOnes)
{
    Names first;
    Names second;
    Names kept;
    THostForm *window = host();
    TPageControl *pages = TPageControl::Create(window);
    pages->SetParent(window);
    pages->SetAlign(alClient);
    auto *one = TGroupBoxFrame::Create(pages);
    one->SetCaption(u"Первая"_s);
    gridOn(one, one->GroupBox, first.source.get());
    auto *two = TDBGroupBoxFrame::Create(pages);
    two->SetCaption(u"Вторая"_s);
    // This page has no grid. Its data set is found through the frame's own data source, so the
    // frame has to look there as well as at its grids.
    two->SetDataSource(second.source.get());
    auto *three = TGroupBoxFrame::Create(pages);
    three->SetCaption(u"Третья"_s);
    // Turns off opening for the third page. The steps below show that the same setting also keeps
    // its data set from being closed when the page is left.
    three->SetOpenDataSets(false);
    gridOn(three, three->GroupBox, kept.source.get());
    window->Show();
    first.data->Open();

    clickTab(pages, 1);
    EXPECT_EQ(pages->ActivePage(), two->TabSheet());
    EXPECT_FALSE(first.data->Active());
    EXPECT_TRUE(second.data->Active()) << "the group box's own data source";

    clickTab(pages, 0);
    EXPECT_TRUE(first.data->Active());
    EXPECT_FALSE(second.data->Active());

    // A page that does not open its data sets on showing keeps them, and opens none.
    kept.data->Open();
    // Entering the third page still closes the first page's data set, since that depends on the
    // page being left. Going back then leaves `kept` open.
    clickTab(pages, 2);
    EXPECT_FALSE(first.data->Active());
    clickTab(pages, 0);
    EXPECT_TRUE(kept.data->Active());

    // The view action of a frame on a page makes its page active.
    two->ViewFrameActionExecute(two->ViewFrameAction);
    EXPECT_EQ(pages->ActivePage(), two->TabSheet());
    EXPECT_TRUE(second.data->Active());
}

// A card shows its first page at once: the page active from the start is never told it is
// shown, and its grid stayed empty (no columns) until another page was chosen and this one again.
TEST_F(FrameBases, thePageActiveFromTheStartOpensItsListsWhenShown)
{
    // The second page keeps the default setting in both rounds, so it must open on its click
    // whatever the first page does.
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "opens its data sets" : "keeps them as they are");
        Names first;
        Names second;
        // Declared after both Names, so the window is freed before the data sets its grids show.
        TwoPages card;
        twoPages(card, first.source.get(), second.source.get());
        TPageControl *pages = card.pages;
        TGroupBoxFrame *one = card.one;
        THostForm *window = form.get();
        one->SetOpenDataSets(opens);
        ASSERT_EQ(pages->ActivePage(), one->TabSheet());
        window->Show();
        // Lets work that Show has queued run before the data sets are checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(first.data->Active(), opens);
        EXPECT_FALSE(second.data->Active()) << "a page not shown yet";
        clickTab(pages, 1);
        EXPECT_TRUE(second.data->Active());
    }
}

// A card's pages: what was typed on the page left is kept, and a list the new page shows too
// stays open on its row.
TEST_F(FrameBases, switchingTabsKeepsTheTypingAndTheListsTheNewPageShows)
{
    // Errors raised while a click is handled do not reach the test as exceptions. The
    // application's handler collects their texts here instead.
    QStringList shown;
    setApplicationExceptionHandler([&shown](const Exception &e) { shown << e.message(); });
    // The handler refers to the local `shown`. This object is declared after it and so is
    // destroyed before it, which clears the handler in time even when an ASSERT ends the test
    // early.
    struct Restore
    {
        ~Restore() { setApplicationExceptionHandler({}); }
    } restore;
    // What the user did on the first page before the click: changed a row, began a row with a
    // required field left empty, or nothing.
    enum class Typing { Change, RequiredLeftEmpty, Nothing };
    struct Case
    {
        const char *what;
        Typing typing;
        bool secondPageShowsTheList; // the second page's grid shows the first page's list
        bool secondPageShowsADetail; // the second page's list has the first's as its master
    };
    // Three outcomes are covered. A list that the new page shows too keeps its typing unposted; a
    // refused row holds the user on its page; otherwise the click goes through, after posting a
    // changed row.
    const Case cases[] = {
        {"a changed row is posted", Typing::Change, false, false},
        {"a refused row keeps its page and its typing", Typing::RequiredLeftEmpty, false, false},
        {"a list both pages show stays on its row", Typing::Nothing, true, false},
        {"a row typed in a list both pages show stays typed", Typing::Change, true, false},
        {"a refused row in a list both pages show stays typed", Typing::RequiredLeftEmpty, true,
            false},
        {"a master the new page's list needs stays open", Typing::Nothing, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        OwnedPtr<TOrderLog> log {TOrderLog::Create(nullptr)};
        Names first;
        Names second;
        // The link is made before the window exists, so the second page's list is already a detail
        // of the first when the pages are built.
        if (c.secondPageShowsADetail)
            second.data->SetMasterSource(first.source.get());
        TwoPages card;
        twoPages(card, first.source.get(),
            c.secondPageShowsTheList ? first.source.get() : second.source.get());
        TPageControl *pages = card.pages;
        TGroupBoxFrame *one = card.one;
        TGroupBoxFrame *two = card.two;
        THostForm *window = form.get();
        window->Show();
        // The memory set's rows live until it closes: they are made once it is open.
        first.data->Open();
        for (const QString &name : {u"Метр"_s, u"Килограмм"_s}) {
            first.data->Append();
            first.data->FieldByName(u"ID"_s)->SetAsInteger(int(first.data->RecordCount()) + 1);
            first.data->FieldByName(u"NAME"_s)->SetAsString(name);
            first.data->Post();
        }
        // Connected after the two rows above were posted, so the log holds just the posts that the
        // tab click causes.
        first.data->AfterPost = TDataSetNotifyEvent(MakeMethod<&TOrderLog::posted>(log.get()));
        // The current row becomes "Килограмм", with ID 2 in place 2. Starting off the first row
        // matters: a list that was closed and opened again would not be expected to stand on row
        // 2.
        first.data->Locate(u"ID"_s, 2, TLocateOptions());
        ASSERT_EQ(first.data->RecNo(), 2);
        switch (c.typing) {
        case Typing::Change:
            first.data->Edit();
            first.data->FieldByName(u"NAME"_s)->SetAsString(u"Килограмм нетто"_s);
            break;
        case Typing::RequiredLeftEmpty:
            // The new row gets ID 3 but no NAME, so an attempt to post it must fail with an error
            // about that field.
            first.data->FieldByName(u"NAME"_s)->SetRequired(true);
            first.data->Append();
            first.data->FieldByName(u"ID"_s)->SetAsInteger(3);
            break;
        case Typing::Nothing:
            break;
        }

        clickTab(pages, 1);
        // Both pages show the same data set, so leaving the first neither posts nor closes it: the
        // row is still in edit or insert state, the log is empty and no error came, even for the
        // row that could not be posted.
        if (c.secondPageShowsTheList && c.typing != Typing::Nothing) {
            EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(u"\n"_s));
            EXPECT_EQ(pages->ActivePage(), two->TabSheet());
            EXPECT_EQ(first.data->State(), c.typing == Typing::Change ? dsEdit : dsInsert);
            EXPECT_TRUE(log->order.isEmpty()) << qPrintable(log->order.join(u", "_s));
            // Drops the pending row before the window and the data sets of this case are freed.
            first.data->Cancel();
            continue;
        }
        // The refused post has to stop the change of page. The first page stays active, the new
        // row still holds its ID of 3, and one error naming the field was shown.
        if (c.typing == Typing::RequiredLeftEmpty) {
            EXPECT_EQ(pages->ActivePage(), one->TabSheet()) << "the page with the refused row";
            EXPECT_EQ(first.data->State(), dsInsert);
            if (first.data->State() == dsInsert) {
                EXPECT_EQ(first.data->FieldByName(u"ID"_s)->AsInteger(), 3);
            }
            EXPECT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown.join(u"\n"_s).contains(u"NAME"_s)) << qPrintable(shown.join(u"\n"_s));
            continue;
        }
        EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(u"\n"_s));
        EXPECT_EQ(pages->ActivePage(), two->TabSheet());
        // There are two reasons to leave the first list open: the new page shows it, or the new
        // page's list hangs on it as its master. In both cases the row must stay the second one.
        const bool firstStaysOpen = c.secondPageShowsTheList || c.secondPageShowsADetail;
        EXPECT_EQ(first.data->Active(), firstStaysOpen);
        if (firstStaysOpen) {
            EXPECT_EQ(first.data->RecNo(), 2) << "the row the card is on";
            EXPECT_EQ(first.data->State(), dsBrowse);
        }
        if (c.secondPageShowsADetail) {
            EXPECT_TRUE(second.data->Active());
        }
        // A post is expected just for the changed row, and once, with the new text.
        EXPECT_EQ(log->order,
            c.typing == Typing::Change ? QStringList {u"post Килограмм нетто"_s} : QStringList {});
        log->order.clear();
    }
}

TEST_F(FrameBases, closingGoesDeepestFirstAndOpeningParentsFirst)
{
    // The inner grid's data set is the outer box's master: opening the detail first would fail
    // in a real list, so the order is what the frame relies on.
    Names outer;
    Names inner;
    OwnedPtr<TOrderLog> log {TOrderLog::Create(nullptr)};
    outer.data->SetName(u"outer"_s);
    inner.data->SetName(u"inner"_s);
    // Connected after Names has opened and closed each set for itself, so those events are not in
    // the log.
    for (TMemDataSet *data : {outer.data.get(), inner.data.get()}) {
        data->AfterOpen = TDataSetNotifyEvent(MakeMethod<&TOrderLog::opened>(log.get()));
        data->AfterClose = TDataSetNotifyEvent(MakeMethod<&TOrderLog::closed>(log.get()));
    }
    THostForm *window = host();
    auto *frame = TDBGroupBoxFrame::Create(window);
    frame->SetParent(window);
    // The outer set is the frame's own source and the inner one belongs to a grid inside its box.
    // No master link is set between them: the order comes from the nesting alone and is read from
    // the log.
    frame->SetDataSource(outer.source.get());
    gridOn(frame, frame->GroupBox, inner.source.get());
    frame->OpenFrameDataSets();
    frame->CloseFrameDataSets();
    EXPECT_EQ(log->order,
        (QStringList {u"open outer"_s, u"open inner"_s, u"close inner"_s, u"close outer"_s}));
}

TEST_F(FrameBases, theToolBarToggleHidesTheWholeAreaOrOnlyTheBars)
{
    THostForm *window = host();
    for (bool secondControl : {false, true}) {
        SCOPED_TRACE(secondControl);
        // The second round makes another tool frame in the same window; the first one stays there.
        auto *frame = TToolFrame::Create(window);
        frame->SetParent(window);
        if (secondControl)
            TPanel::Create(frame)->SetParent(frame->ToolFormPanel);
        // When the bars are the sole content of ToolFormPanel, the toggle hides that whole panel
        // so that no empty strip is left. With another control in it, just ToolBarPanel goes and
        // the rest stays visible.
        TPanel *hidden = secondControl ? frame->ToolBarPanel : frame->ToolFormPanel;
        frame->ToolBarViewActionExecute(frame->ToolBarViewAction);
        EXPECT_FALSE(frame->ToolBarViewAction->Checked());
        EXPECT_FALSE(hidden->Visible());
        if (secondControl) {
            EXPECT_TRUE(frame->ToolFormPanel->Visible());
        }
        frame->ToolBarViewActionExecute(frame->ToolBarViewAction);
        EXPECT_TRUE(frame->ToolBarViewAction->Checked());
        EXPECT_TRUE(hidden->Visible());
    }
}

TEST_F(FrameBases, theTabFrameActionShowsAndHidesItsParent)
{
    THostForm *window = host();
    // The window owns this panel, so the tab frame keeps ordinary tabs. In the next test the root
    // owns the panel, and the frame gets flat ones.
    TPanel *panel = TPanel::Create(window);
    panel->SetParent(window);
    auto *frame = TTabFrame::Create(panel);
    EXPECT_EQ(frame->Parent(), panel);
    EXPECT_TRUE(frame->ViewTabAction->Checked());
    EXPECT_EQ(frame->PageControl->Style(), tsTabs) << "a frame in a window keeps its tabs";
    frame->ViewTabActionExecute(frame->ViewTabAction);
    EXPECT_FALSE(panel->Visible());
    EXPECT_FALSE(frame->ViewTabAction->Checked());
    frame->ViewTabActionExecute(frame->ViewTabAction);
    EXPECT_TRUE(panel->Visible());

    // Without a parent it is first placed into its owner; an owner that is no control leaves it.
    auto *loose = TTabFrame::Create(root.get());
    EXPECT_EQ(loose->Parent(), nullptr);
    loose->ViewTabActionExecute(loose->ViewTabAction);
    EXPECT_EQ(loose->Parent(), nullptr);
    loose->Free();
}

// A tab frame a stored script puts on a panel of a work window (owned by its root, not by a
// window): flat tabs, and its panel collapses to the tab row.
TEST_F(FrameBases, aCollapsibleTabFrameShrinksToItsTabRowAndComesBack)
{
    Names units;
    Names others;
    THostForm *window = host();
    window->SetCaption(u"Единицы"_s);
    TSplitterPanel *panel = TSplitterPanel::Create(root.get());
    panel->SetParent(window);
    panel->SetAlign(alTop);
    // The height the panel has before the tab frame is made is the one it returns to: 180 in the
    // steps below.
    panel->SetHeight(180);
    TPanel *rest = TPanel::Create(root.get());
    rest->SetParent(window);
    rest->SetAlign(alClient);
    rest->SetCaption(u"Объекты"_s);
    auto *frame = TTabFrame::Create(panel);
    EXPECT_EQ(frame->PageControl->Style(), tsFlatButtons);
    EXPECT_EQ(frame->Color(), clBtnFace);
    EXPECT_EQ(panel->Color(), clBtnFace);
    auto *list = TDBGroupBoxFrame::Create(frame);
    list->SetCaption(u"Единицы измерения"_s);
    list->SetDataSource(units.source.get());
    gridOn(list, list->GroupBox, units.source.get());
    auto *filter = TGroupBoxFrame::Create(frame);
    filter->SetCaption(u"Отбор"_s);
    gridOn(filter, filter->GroupBox, others.source.get());
    ASSERT_EQ(frame->PageControl->PageCount(), 2);
    window->Show();
    ASSERT_NE(panel->Splitter(), nullptr);

    // Made collapsed: its tab row is all that shows until a tab is clicked.
    EXPECT_EQ(panel->Height(), TTabFrame::kCollapsedHeight);
    const QString folder = outputFolder();
    // One click and what must follow it: the tab clicked, the panel's height afterwards and, where
    // given, the name of a picture to save.
    struct Step
    {
        int tab;
        int height;
        const char *picture;
    };
    // The steps build on each other. From the collapsed start a click on tab 0 restores 180, and a
    // second click on the same tab collapses the panel. Tab 1 then opens it and closes it in the
    // same way, and tab 0 brings it back. While collapsed, either tab opens the frame.
    const Step steps[] {
        {0, 180, "tabframe-restored.png"},
        {0, TTabFrame::kCollapsedHeight, "tabframe-collapsed.png"},
        {1, 180, nullptr},
        {1, TTabFrame::kCollapsedHeight, nullptr},
        {0, 180, nullptr},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.height);
        clickTab(frame->PageControl, step.tab);
        EXPECT_EQ(frame->PageControl->TabIndex(), step.tab);
        EXPECT_EQ(panel->Height(), step.height);
        EXPECT_LE(panel->Top(), 1) << "the first at the top";
        // The splitter shows just while the panel is restored. The limit of 32 tells the two
        // heights of the table apart, so a kCollapsedHeight above it would turn round what is
        // expected here.
        EXPECT_EQ(panel->Splitter()->Visible(), step.height > 32);
        if (step.picture) {
            EXPECT_TRUE(window->Handle()->grab().toImage().save(
                folder + u"/"_s + QString::fromLatin1(step.picture)));
        }
    }
    // The last step left tab 0 open, so the list on that page must have its data set open.
    EXPECT_TRUE(units.data->Active());
}

} // namespace kiv::framebases_test
