/*
 * Checks how the shell's browser window behaves, together with the helpers it rests on. The first
 * tests call plain functions, which need no window: reading a size from a menu caption, turning a
 * panel index into a slot, and making a continued copy of a list record in an in-memory data set.
 * The later ones go through a fixture: a test opens the window, drives it through actions, menu
 * items, key codes, mouse clicks or direct calls, and reads the result back. The program
 * arguments, the login text and the application's help file outlive a single window, so the
 * fixture resets them before and after a test. Tests that close something call flushDeletes()
 * before they ask what is still alive.
 */
#include "controls/grids/kivdbgrid.h"
#include "data/bindings/continuedcopy.h"
#include "data/bindings/tlistcontrol.h"
#include "foundation/kivparam.h"
#include "foundation/kivsys.h"
#include "platform/classes/supports.h"
#include "platform/classes/tstrings.h"
#include "platform/core/clock.h"
#include "platform/core/environment.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tmemdataset.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tcustomactionlist.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/containers/tstatusbar.h"
#include "platform/forms/controls/tcustomedit.h"
#include "platform/forms/controls/tcustommemo.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/ttimer.h"
#include "platform/grids/tdbgrid.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "shell/dialogs/kivstatf.h"
#include "shell/modules/kivmdm.h"
#include "shell/windows/kivbrowf.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace kiv::browserwindow_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// ---- Without a display ----------------------------------------------------------------------

TEST(SizeCaption, everyItemOfBothMenusAndTheBadOnes)
{
    struct Case
    {
        QString caption;
        // No value means that the caption names no size at all, which is an ordinary answer and
        // not an error.
        std::optional<QSize> size;
    };
    // What follows the height is ignored, so "1024x576 (16:9)" and a bare "640x480" are read in
    // the same way. The last two captions have no Latin "x" between two parts: they are the
    // sub-menu's own title and a separator, and must give no value instead of throwing.
    const Case cases[] {
        {u"640x480 (4:3)"_s, QSize(640, 480)},
        {u"800x600 (4:3)"_s, QSize(800, 600)},
        {u"1024x768 (4:3)"_s, QSize(1024, 768)},
        {u"1024x576 (16:9)"_s, QSize(1024, 576)},
        {u"1136x640 (16:9)"_s, QSize(1136, 640)},
        {u"1280x720 (16:9)"_s, QSize(1280, 720)},
        {u"640x480"_s, QSize(640, 480)},
        {u"800x600"_s, QSize(800, 600)},
        {u"1024x768"_s, QSize(1024, 768)},
        {u"Размер ..."_s, std::nullopt},
        {u"-"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.caption));
        EXPECT_EQ(SizeOfSizeCaption(c.caption), c.size);
    }
    // An "x" makes the caption a size, and then both sides have to be numbers. A word or an empty
    // side, as in "640x", is a conversion error and must not be taken for a caption without a
    // size.
    for (const QString &bad : {u"ширx480"_s, u"640xвыс (4:3)"_s, u"640x"_s, u"x480"_s}) {
        SCOPED_TRACE(qPrintable(bad));
        EXPECT_THROW(SizeOfSizeCaption(bad), EConvertError);
    }
}

TEST(StatusPanelIndex, countsFromTheEndWhenNegative)
{
    struct Case
    {
        int index;
        int count;
        // The position from 0 to count - 1, or -1 when the index reaches no panel.
        int slot;
    };
    // A negative index has the count added to it: with 3 panels, -1 gives 2 and -3 gives 0, while
    // -4 would give -1 and so lies outside. With no panels there is no slot for either 0 or -1.
    const Case cases[] {
        {0, 3, 0},
        {2, 3, 2},
        {3, 3, -1},
        {-1, 3, 2},
        {-3, 3, 0},
        {-4, 3, -1},
        {0, 0, -1},
        {-1, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(StatusPanelSlot(c.index, c.count), c.slot);
    }
}

// A list data set: ID, BASEID, TYPEID and NAME (or the fields given), three records 10, 20, 0,
// the second current.
class TBoundListControl : public TListControl
{
    // Adds no behaviour to TListControl. Whether ListData makes one over its data set is what
    // separates a list from plain rows in these tests.
    KIV_CLASS(TBoundListControl, TListControl)

protected:
    explicit TBoundListControl(TComponent *dataSet)
        : TListControl(dataSet)
    { }
};

struct ListData
{
    // With list set to false the rows are the same but no list control is made over them, which
    // gives the counterpart for "not a list". Leaving a name out of fields gives a data set that
    // lacks that field; NAME is added in any case.
    explicit ListData(
        const QStringList &fields = {u"ID"_s, u"BASEID"_s, u"TYPEID"_s}, bool list = true)
    {
        data.reset(TMemDataSet::Create(nullptr));
        for (const QString &name : fields)
            data->FieldDefs()->Add(name, ftInteger);
        data->FieldDefs()->Add(u"NAME"_s, ftString, 20);
        data->CreateDataSet();
        int i = 0;
        // The 0 comes last so that a test can reach the record without an id through Last().
        for (int id : {10, 20, 0}) {
            data->Append();
            // Fields other than ID hold 5. A copy that shows 20 in BASEID and 0 in TYPEID
            // therefore can't have just kept the values of the row it came from.
            for (const QString &name : fields)
                data->FieldByName(name)->SetAsInteger(name == u"ID"_s ? id : 5);
            data->FieldByName(u"NAME"_s)->SetAsString(u"r%1"_s.arg(++i));
            data->Post();
        }
        // First and then Next leaves the cursor on the record with ID 20, the number the copy
        // tests expect to find in BASEID.
        data->First();
        data->Next();
        if (list)
            control.reset(TBoundListControl::Create(static_cast<TComponent *>(data.get())));
        source.reset(TDataSource::Create(nullptr));
        source->SetDataSet(data.get());
    }
    // The source and the control were both made over the data set, so they are released before it.
    ~ListData()
    {
        source.reset();
        control.reset();
        data.reset();
    }
    OwnedPtr<TMemDataSet> data;
    OwnedPtr<TBoundListControl> control;
    OwnedPtr<TDataSource> source;
};

TEST(FullCopy, copiesOnlyAListWithTheThreeFieldsAndAnId)
{
    {
        ListData list;
        // The copy becomes a new record that points back to the current one: BASEID takes its ID,
        // 20, and TYPEID becomes 0. It is left in the insert state, so posting or cancelling is up
        // to the caller.
        ASSERT_TRUE(CopyContinued(list.data.get(), false));
        ASSERT_EQ(list.data->State(), dsInsert);
        EXPECT_EQ(list.data->FieldByName(u"BASEID"_s)->AsInteger(), 20);
        EXPECT_EQ(list.data->FieldByName(u"TYPEID"_s)->AsInteger(), 0);
        // Reading 0 is not enough, as a null field may read as 0 too; the zero has to have been
        // written.
        EXPECT_FALSE(list.data->FieldByName(u"TYPEID"_s)->IsNull());
        list.data->Post();
        EXPECT_EQ(list.data->RecordCount(), 4);
    }
    struct Case
    {
        const char *name;
        QStringList fields;
        bool list;
        // Moves to the last record before the copy, the one whose ID is 0.
        bool onZero;
    };
    // Each case breaks one condition and keeps the others, so a refusal can be put down to that
    // condition alone.
    const Case cases[] {
        {"no BASEID", {u"ID"_s, u"TYPEID"_s}, true, false},
        {"no TYPEID", {u"ID"_s, u"BASEID"_s}, true, false},
        {"no ID", {u"BASEID"_s, u"TYPEID"_s}, true, false},
        {"ID 0", {u"ID"_s, u"BASEID"_s, u"TYPEID"_s}, true, true},
        {"not a list", {u"ID"_s, u"BASEID"_s, u"TYPEID"_s}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListData list(c.fields, c.list);
        if (c.onZero)
            list.data->Last();
        // A refusal has to come before the data set is touched: it is still browsing and still has
        // its three records.
        EXPECT_FALSE(CopyContinued(list.data.get(), false));
        EXPECT_EQ(list.data->State(), dsBrowse);
        EXPECT_EQ(list.data->RecordCount(), 3);
    }
}

// ---- On the offscreen display ---------------------------------------------------------------

// The settings file's help file name.
class THelpSettings : public IrParams
{
public:
    // While this is null, ReadString hands back the caller's default, as it would for a key that
    // isn't in the settings.
    QString helpFile;
    // Offers no further interfaces. The out pointer is cleared as well, so a caller that looks at
    // it and not at the result finds null.
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    QString ParamValue(const QString &) override { return {}; }
    int ReadInteger(const QString &, const QString &, int def) override { return def; }
    QString ReadString(const QString &section, const QString &key, const QString &def) override
    {
        return section == u"HELP"_s && key == u"File"_s && !helpFile.isNull() ? helpFile : def;
    }
};

// A grid that can be created on its own, with the two overridden hooks doing nothing. Its data
// link, options and read-only state are those of the base class, and they are what the full copy
// test varies.
class TProbeSystemGrid : public TKIVCustomDBGrid
{
    KIV_CLASS(TProbeSystemGrid, TKIVCustomDBGrid)

protected:
    using TKIVCustomDBGrid::TKIVCustomDBGrid;
    void DataSetScrolled(int) override { }
    void ApplyVectorWidths() override { }
};

class BrowserWindow : public BrowserWindowTest
{
protected:
    // Puts the process-wide state at a known start before a test opens its window. The settings
    // service is registered here because the window looks up its help file while it opens.
    BrowserWindow()
    {
        setProgramArguments({u"kivb"_s});
        SetLoginConnectionText(QString());
        RootEnv()->setService<IrParams>(params);
        // The application object may not exist at this point, hence the test for null, which the
        // destructor repeats.
        if (Application())
            Application()->SetHelpFile(QString());
    }
    ~BrowserWindow() override
    {
        // A test may already have freed the window itself, as the help file test does with its
        // first one, so it is freed here only if it is still there.
        if (window.get())
            window->Free();
        if (Application())
            Application()->SetHelpFile(QString());
        setProgramArguments({});
        SetLoginConnectionText(QString());
    }
    // Gives the page control three captioned sheets, owned by the form. The tests address them as
    // 0 to 2, so this is meant for a page control that has no pages yet.
    TPageControl *threePages(TBrowForm *form)
    {
        for (const QString &caption : {u"Первое"_s, u"Второе"_s, u"Третье"_s}) {
            TTabSheet *sheet = TTabSheet::Create(form);
            sheet->SetCaption(caption);
            sheet->SetPageControl(form->PageControl);
        }
        return form->PageControl;
    }

    // The test and the environment share this one object, so a test can change helpFile after the
    // service is registered, and the next window to open sees the new value.
    std::shared_ptr<THelpSettings> params = std::make_shared<THelpSettings>();
};

struct MenuRow
{
    // Starts with two spaces for each level of nesting, so a flat list still shows which sub-menu
    // an item belongs to.
    QString name;
    QString caption;
    TShortCut shortCut = 0;
};

// The items as a person reads them: name, caption, short cut; a sub-menu's items follow it.
std::vector<MenuRow> menuRows(TMenuItem *parent)
{
    std::vector<MenuRow> rows;
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem *item = parent->Items(i);
        rows.push_back({item->Name(), item->Caption(), item->ShortCut()});
        // The call returns the rows of the whole sub-tree, and each level puts its own two spaces
        // in front. A direct child of SizeMenuItem thus arrives as "  Size640MI", and a level
        // below that would carry four.
        for (const MenuRow &row : menuRows(item))
            rows.push_back({u"  "_s + row.name, row.caption, row.shortCut});
    }
    return rows;
}

void expectRows(const std::vector<MenuRow> &seen, const std::vector<MenuRow> &expected)
{
    // The loop indexes both lists by the size of the first, so unequal lengths have to stop here.
    // The assertion leaves only this function; the calling test goes on.
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(qPrintable(expected[i].name));
        EXPECT_EQ(seen[i].name, expected[i].name);
        EXPECT_EQ(seen[i].caption, expected[i].caption);
        EXPECT_EQ(seen[i].shortCut, expected[i].shortCut);
    }
}

TEST_F(BrowserWindow, theWindowMenuOfBothClassesInOrder)
{
    TMainDM *dm = mainModule.get();
    // These items take their caption and short cut from an action of the main module, so the
    // expected row is read from that action and follows it if its text changes.
    auto tool = [](TAction *action, const QString &name) {
        return MenuRow {name, action->Caption(), action->ShortCut()};
    };
    std::vector<MenuRow> rows {
        {u"NewWinMI"_s, u"Новое"_s, ShortCut(u'N', {ssCtrl})},
        {u"CloseAllMI"_s, u"Закрыть все"_s, 0},
        {u"N1"_s, u"-"_s, 0},
        {u"NextWinMI"_s, u"Следующее"_s, ShortCut(VK_TAB, {ssCtrl})},
        {u"PrevWinMI"_s, u"Предыдущее"_s, ShortCut(VK_TAB, {ssCtrl, ssShift})},
        {u"N2"_s, u"-"_s, 0},
        tool(dm->CalcAction, u"CalcMI"_s),
        tool(dm->CalendarAction, u"CalendarMI"_s),
        tool(dm->AccessFormAction, u"AccessFormMI"_s),
        tool(dm->JScriptAction, u"JScriptMI"_s),
        tool(dm->OpAction, u"OpFormMI"_s),
        {u"SizeMenuItem"_s, u"Размер ..."_s, 0},
        {u"  Size640MI"_s, u"640x480 (4:3)"_s, 0},
        {u"  Size800MI"_s, u"800x600 (4:3)"_s, 0},
        {u"  Size1024MI"_s, u"1024x768 (4:3)"_s, 0},
        {u"  N3"_s, u"-"_s, 0},
        {u"  Size1024WideMI"_s, u"1024x576 (16:9)"_s, 0},
        {u"  Size1136MI"_s, u"1136x640 (16:9)"_s, 0},
        {u"  Size1280MI"_s, u"1280x720 (16:9)"_s, 0},
        {u"N4"_s, u"-"_s, 0},
    };
    {
        OwnedPtr<TCustomBrowForm> custom(TCustomBrowForm::Create(nullptr));
        SCOPED_TRACE("TCustomBrowForm");
        expectRows(menuRows(custom->WinToolMenu->Items()), rows);
        EXPECT_EQ(custom->StartToolMenu->Items()->Count(), 0);
        EXPECT_EQ(custom->Width(), custom->FormPanel->Width()) << "as wide as the login panel";
    }
    // The browser window has the same menu with two differences: the first three sizes carry no
    // ratio, and a designer item stands before the size sub-menu. The captions have to be changed
    // first, since the insertion at 11 moves rows 12 to 14 one place down.
    rows[12].caption = u"640x480"_s;
    rows[13].caption = u"800x600"_s;
    rows[14].caption = u"1024x768"_s;
    rows.insert(rows.begin() + 11, tool(dm->DesignAction, u"DesignMI"_s));
    TBrowForm *form = open();
    SCOPED_TRACE("TBrowForm");
    expectRows(menuRows(form->WinToolMenu->Items()), rows);
    EXPECT_EQ(form->DesignMI->Caption(), u"Дизайнер"_s);
    EXPECT_FALSE(form->DesignMI->Enabled()) << "an ordinary user has no designer";
}

TEST_F(BrowserWindow, theBrowserWindowsOwnActionsAndMainMenu)
{
    TBrowForm *form = open();
    // The codes of the function keys follow one another, so VK_F1 + 6 is F7; in the menu rows
    // further down, VK_F1 + 2 is F3.
    const std::vector<ActionRow> rows {
        {form->PrintSetupAction, u"Печать"_s, u"Настройка"_s, u"Настройка печати"_s, 57, 0, true,
            true},
        {form->CutAction, u"Операции"_s, u"Вырезать"_s, u"Вырезать элемент"_s, 5, 0, true, false},
        {form->CopyAction, u"Операции"_s, u"Копировать"_s, u"Копировать элемент"_s, 6, 0, true,
            false},
        {form->PasteAction, u"Операции"_s, u"Вставить"_s, u"Вставить элемент"_s, 7, 0, false,
            false},
        {form->SearchAllAction, u"Поиск"_s, u"Искать везде"_s, u"Найти по заданному условию"_s, 52,
            ShortCut(VK_F1 + 6, {ssCtrl}), true, false},
        {form->CopyContAction, u"Операции"_s, u"Полная копия"_s, u"Сделать полную копию"_s, 7, 0,
            true, false},
        {form->NextWinAction, u"Окно"_s, u"Следующее"_s, QString(), 1, ShortCut(VK_TAB, {ssCtrl}),
            true, true},
        {form->PrevWinAction, u"Окно"_s, u"Предыдущее"_s, QString(), 0,
            ShortCut(VK_TAB, {ssCtrl, ssShift}), true, true},
    };
    expectActions(rows, form->ActionList);
    auto *menu = static_cast<TMainMenu *>(form->FindComponent(u"MainMenu"_s));
    ASSERT_NE(menu, nullptr);
    // Rows that read from form actions check that the item follows its action; those with literal
    // text check the wording and the keys themselves.
    const std::vector<MenuRow> menuRowsExpected {
        {u"OperationsMI"_s, u"Операции"_s, 0},
        {u"  CopyRecMI"_s, form->CopyRecAction->Caption(), form->CopyRecAction->ShortCut()},
        {u"  SelectMI"_s, form->SelectAction->Caption(), form->SelectAction->ShortCut()},
        {u"  ExchangeMI"_s, u"Обмен"_s, ShortCut(u'X', {ssCtrl, ssAlt, ssShift})},
        {u"SearchMI"_s, u"Поиск"_s, 0},
        {u"  SearchItemMI"_s, form->SearchAction->Caption(), form->SearchAction->ShortCut()},
        {u"  SearchAllMI"_s, u"Искать везде"_s, ShortCut(VK_F1 + 6, {ssCtrl})},
        {u"  FindMI"_s, u"Найти элемент"_s, ShortCut(u'F', {ssCtrl})},
        {u"  FindNextMI"_s, u"Следующий"_s, ShortCut(VK_F1 + 2, {})},
        {u"  FindPrevMI"_s, u"Предыдущий"_s, ShortCut(VK_F1 + 2, {ssShift})},
        {u"PrintMI"_s, u"Печать"_s, 0},
        {u"  PrintSetupMI"_s, u"Настройка"_s, 0},
        {u"WizardMI"_s, u"Сценарии"_s, 0},
        {u"  WizBackMenuMI"_s, u"Назад"_s, ShortCut(VK_BACK, {ssCtrl})},
        {u"  WizNextMenuMI"_s, u"Далее"_s, ShortCut(VK_RETURN, {ssCtrl})},
    };
    expectRows(menuRows(menu->Items()), menuRowsExpected);
    auto *exchange = static_cast<TMenuItem *>(form->FindComponent(u"ExchangeMI"_s));
    EXPECT_EQ(exchange->Hint(), u"Обмен данными"_s);
    EXPECT_EQ(exchange->ImageIndex(), 33);
    // These four depend on something that a freshly opened window doesn't have, such as an earlier
    // search or a running wizard step, so they start disabled.
    for (const char16_t *name :
        {u"FindNextMI", u"FindPrevMI", u"WizBackMenuMI", u"WizNextMenuMI"}) {
        SCOPED_TRACE(qPrintable(QString::fromUtf16(name)));
        auto *item = static_cast<TMenuItem *>(form->FindComponent(QString::fromUtf16(name)));
        EXPECT_FALSE(item->Enabled());
    }
}

// The browser window shows its main menu as the window's menu bar; the base window has none.
TEST_F(BrowserWindow, theMainMenuIsTheWindowsMenuBar)
{
    OwnedPtr<TCustomBrowForm> plain(TCustomBrowForm::Create(nullptr));
    EXPECT_EQ(plain->Menu(), nullptr);
    plain.reset();

    TBrowForm *form = open();
    auto *menu = static_cast<TMainMenu *>(form->FindComponent(u"MainMenu"_s));
    ASSERT_NE(menu, nullptr);
    // The login panel shows no menu of a session: the bar comes with the first work window.
    ASSERT_TRUE(form->FormPanel->Visible());
    // The menu already exists and SessionMenu() returns it, but it isn't attached to the window
    // until LeaveLoginPanel() hides the panel. That call also maximizes the window.
    EXPECT_EQ(form->Menu(), nullptr);
    EXPECT_EQ(form->SessionMenu(), menu);
    form->LeaveLoginPanel();
    EXPECT_FALSE(form->FormPanel->Visible());
    EXPECT_EQ(form->Menu(), menu);
    EXPECT_EQ(form->WindowState(), wsMaximized);
    // Leaving the login panel maximized the window. A normal state with fixed bounds gives the bar
    // and the saved pictures a known size.
    form->SetWindowState(wsNormal);
    form->SetBounds(0, 0, 800, 500);
    form->Show();
    QMenuBar *bar = menu->menuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->window(), form->Handle());
    EXPECT_TRUE(bar->isVisible());
    // What a person sees on the bar: each menu shown holds an item that shows. "Сценарии" holds
    // only the steps' "Назад" and "Далее", which this window never shows.
    QStringList titles;
    for (QAction *action : bar->actions()) {
        if (!action->isVisible())
            continue;
        // Qt marks the mnemonic letter with "&" in the action's text; without it the title can be
        // compared with the plain caption.
        titles << action->text().remove(u'&');
        ASSERT_NE(action->menu(), nullptr) << qPrintable(titles.last());
        const QList<QAction *> items = action->menu()->actions();
        EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](QAction *item) {
            return item->isVisible();
        })) << qPrintable(titles.last());
    }
    EXPECT_EQ(titles, (QStringList {u"Операции"_s, u"Поиск"_s, u"Печать"_s}));
    EXPECT_GT(bar->sizeHint().width(), 0);

    // For a person: the window with its bar, and the search menu opened from it.
    const QString folder
        = QCoreApplication::applicationDirPath() + u"/"_s + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
    // Saving a picture doesn't create missing folders, so the folder has to be there first.
    QDir().mkpath(folder);
    EXPECT_TRUE(form->Handle()->grab().save(folder + u"/browser-menubar.png"_s));
    // Position 1 is the search menu, as the operations menu comes first. Hidden menus count in
    // actions() too, so this index follows the menu's order and not what is visible.
    QMenu *search = bar->actions().at(1)->menu();
    ASSERT_NE(search, nullptr);
    // popup() returns at once, where exec() would wait for a choice, so the open menu can be drawn
    // and then hidden by the next lines.
    search->popup(bar->mapToGlobal(bar->actionGeometry(bar->actions().at(1)).bottomLeft()));
    EXPECT_TRUE(search->grab().save(folder + u"/browser-search-menu.png"_s));
    search->hide();
}

TEST_F(BrowserWindow, ctrlTabAndCtrlShiftTabWrapAroundThePages)
{
    TBrowForm *form = open();
    TPageControl *pages = threePages(form);
    form->Show();
    pages->SetActivePageIndex(0);
    // Going back from page 0 wraps to page 2, and going forward from there wraps to 0. The keys
    // and the actions must walk the same ring: the actions then go from 0 to 1, and two steps back
    // pass 0 and end on 2.
    ASSERT_TRUE(form->IsShortCut(VK_TAB, {ssCtrl, ssShift}));
    EXPECT_EQ(pages->ActivePageIndex(), 2);
    ASSERT_TRUE(form->IsShortCut(VK_TAB, {ssCtrl}));
    EXPECT_EQ(pages->ActivePageIndex(), 0);
    form->NextWinAction->Execute();
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    form->PrevWinAction->Execute();
    form->PrevWinAction->Execute();
    EXPECT_EQ(pages->ActivePageIndex(), 2);
}

TEST_F(BrowserWindow, closeAllAsksAndFreesEveryRootOnYesOnly)
{
    TBrowForm *form = open();
    for (int i = 0; i < 3; ++i)
        app->OpenRoot(nullptr, u"a"_s, u"b"_s, nullptr);
    // The answer is queued before the action runs, because the question is put and answered inside
    // Execute().
    presenter.addAnswer(IDNO);
    form->CloseAllAction->Execute();
    ASSERT_EQ(presenter.requests.size(), 1u);
    EXPECT_EQ(presenter.requests[0].text, u"Закрыть все окна?"_s);
    EXPECT_EQ(presenter.requests[0].flags, MB_YESNO | MB_ICONQUESTION);
    // Pending deletions are carried out after "no" as well; otherwise a root wrongly marked for
    // deletion would still look alive below.
    flushDeletes();
    EXPECT_NE(app->GetLastRoot(), nullptr);
    // The list holds weak references, so its length alone doesn't show how many roots live; those
    // that still point to an object are counted.
    EXPECT_EQ(std::count_if(app->roots.begin(), app->roots.end(),
                  [](const WeakRef<TComponent> &root) { return root.get() != nullptr; }),
        3);
    presenter.addAnswer(IDYES);
    form->CloseAllAction->Execute();
    flushDeletes();
    EXPECT_EQ(app->GetLastRoot(), nullptr);
    EXPECT_NE(window.get(), nullptr) << "the window stays";
}

TEST_F(BrowserWindow, aSizeItemSetsTheClientAreaFromMaximized)
{
    TBrowForm *form = open();
    form->Show();
    struct Case
    {
        const char16_t *item;
        QSize size;
    };
    // The sizes go from large to small and up again, so the window has to shrink as well as grow.
    // The last one, 1136 by 640, is also the size that the bad caption further down must leave
    // alone.
    for (const Case &c : {Case {u"Size1280MI", QSize(1280, 720)},
             Case {u"Size640MI", QSize(640, 480)}, Case {u"Size1136MI", QSize(1136, 640)}}) {
        SCOPED_TRACE(qPrintable(QString::fromUtf16(c.item)));
        // Every round starts maximized: the handler has to return the window to its normal state
        // for the requested client area to take effect.
        form->SetWindowState(wsMaximized);
        auto *item = static_cast<TMenuItem *>(form->FindComponent(QString::fromUtf16(c.item)));
        ASSERT_NE(item, nullptr);
        item->Click();
        EXPECT_EQ(form->WindowState(), wsNormal);
        EXPECT_EQ(QSize(form->ClientWidth(), form->ClientHeight()), c.size);
    }
    // A caption a stored script added with a bad number: the conversion error, the size kept.
    OwnedPtr<TMenuItem> bad(TMenuItem::Create(nullptr));
    bad->SetCaption(u"800xмного"_s);
    // The handler reads the size from its sender's caption, so an item that is in no menu serves
    // here. The conversion has to fail before the window is resized.
    EXPECT_THROW(form->SizeMenuItemClick(bad.get()), EConvertError);
    EXPECT_EQ(QSize(form->ClientWidth(), form->ClientHeight()), QSize(1136, 640));
}

TEST_F(BrowserWindow, theClockWritesTheTwoPanelsOnlyWhileTheBarShows)
{
    // Day, month, hour, minute and second are single digits, so the expected texts also show that
    // each is padded to two places. The clock is replaced before the window opens.
    FixedClock clock(EncodeDate(2024, 3, 5) + EncodeTime(9, 8, 7, 0));
    ScopedClock scoped(clock);
    TBrowForm *form = open();
    EXPECT_EQ(form->ClockTimer->Interval(), 1000);
    EXPECT_TRUE(form->ClockTimer->OnTimer().isAssigned());
    // The handler is called directly, which spares the test a wait of one second and fixes the
    // moment of the tick.
    form->ClockTimer->OnTimer()(form->ClockTimer);
    EXPECT_EQ(form->GetPanelText(0), QString());
    EXPECT_EQ(form->GetPanelText(1), QString());
    form->StatusBar->SetVisible(true);
    form->ClockTimer->OnTimer()(form->ClockTimer);
    EXPECT_EQ(form->GetPanelText(0), u"05.03.2024"_s);
    EXPECT_EQ(form->GetPanelText(1), u"09:08:07"_s);
    // Each panel holds its text in the bar's font.
    const QFontMetrics metrics(form->StatusBar->Font()->toQFont());
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        // Strictly wider than the text, since a panel of exactly the text's width would leave no
        // room around it.
        EXPECT_GT(form->StatusBar->Panels()->Items(i)->Width(),
            metrics.horizontalAdvance(form->GetPanelText(i)));
    }
}

TEST_F(BrowserWindow, statusPanelsFollowTheIndexRules)
{
    TBrowForm *form = open();
    EXPECT_EQ(form->GetPanelCount(), 3);
    form->SetPanelText(0, u"скрыта"_s);
    EXPECT_EQ(form->GetPanelText(0), QString()) << "nothing while the bar is hidden";
    form->StatusBar->SetVisible(true);
    form->SetPanelText(0, u"первая"_s);
    // With three panels, -2 stands for panel 1 and -1 for panel 2. The writes to 3 and -4 fall
    // outside and must change none of the three texts, which the reads below confirm.
    form->SetPanelText(-2, u"вторая"_s);
    form->SetPanelText(-1, u"последняя"_s);
    form->SetPanelText(3, u"вне"_s);
    form->SetPanelText(-4, u"вне"_s);
    EXPECT_EQ(form->GetPanelText(0), u"первая"_s);
    EXPECT_EQ(form->GetPanelText(1), u"вторая"_s);
    EXPECT_EQ(form->GetPanelText(-1), u"последняя"_s);
    EXPECT_EQ(form->GetLastPanelText(), u"последняя"_s);
    EXPECT_EQ(form->GetPanelText(-3), u"первая"_s);

    // Through the interface the scripts reach.
    IrStatusPanel *panel = Supports<IrStatusPanel>(static_cast<TObject *>(form));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetPanelCount(), 3);

    // Without a bar: -1 and " ".
    form->StatusBar->Free();
    // The member is cleared along with the free, because the calls below have to find no bar and
    // not a freed one.
    form->StatusBar = nullptr;
    EXPECT_EQ(panel->GetPanelCount(), -1);
    EXPECT_EQ(panel->GetPanelText(0), u" "_s);
    // Nothing is left to read back; the call just has to return without a bar to write to.
    panel->SetPanelText(0, u"никуда"_s);
}

TEST_F(BrowserWindow, statusTextsGoToTheHistoryWhichARightClickShows)
{
    TBrowForm *form = open();
    form->Show();
    form->StatusBar->SetVisible(true);
    QCoreApplication::processEvents();
    // Before any status text there is no history to show.
    QTest::mouseClick(form->StatusBar->Handle(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(form->StatusForm(), nullptr);

    form->SetLastPanelText(u"Сохранено"_s);
    EXPECT_EQ(form->GetLastPanelText(), u"Сохранено"_s);
    ASSERT_NE(form->StatusForm(), nullptr);
    // The history belongs to the application and not to the window whose texts it collects.
    EXPECT_EQ(form->StatusForm()->Owner(), Application());
    // While the bar is hidden, a text still goes into the history but not onto the panel, so the
    // last panel keeps the earlier one.
    form->StatusBar->SetVisible(false);
    form->SetLastPanelText(u"Скрыто"_s);
    EXPECT_EQ(form->GetLastPanelText(), u"Сохранено"_s);
    TStrings *lines = form->StatusForm()->Memo->Lines();
    ASSERT_EQ(lines->Count(), 2);
    // The newest text stands first. Only the end of the line is compared, as what comes before the
    // " : " is left open here.
    EXPECT_TRUE(lines->Strings(0).endsWith(u" : Скрыто"_s));
    EXPECT_TRUE(lines->Strings(1).endsWith(u" : Сохранено"_s));

    // A left click shows nothing; a right one the history, modally.
    bool shownModally = false;
    TStatusForm *history = form->StatusForm();
    // The right click doesn't return until the modal form closes, so the check and the closing
    // have to run from inside its event loop. Queued before the left click, the call would also
    // run, and set the flag, if that click opened the form. It holds references to locals of this
    // test, so it must have run before the test ends.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            shownModally = history->Showing() && history->Modal();
            history->SetModalResult(mrOk);
        },
        Qt::QueuedConnection);
    QTest::mouseClick(form->StatusBar->Handle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(shownModally);
    QTest::mouseClick(form->StatusBar->Handle(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(shownModally);
    EXPECT_FALSE(history->Showing());
}

TEST_F(BrowserWindow, theHelpFileIsSetOnlyWhenItExists)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(u"kiv.chm"_s);
    {
        // The block closes the file before a window looks for it.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("help");
    }
    params->helpFile = dir.filePath(u"нет.chm"_s);
    // The setting is read while a window opens, so each value needs a window of its own; the first
    // is freed before the second is opened.
    open()->Free();
    EXPECT_EQ(Application()->HelpFile(), QString());
    params->helpFile = existing;
    open();
    EXPECT_EQ(Application()->HelpFile(), existing);
}

TEST_F(BrowserWindow, actionListsAreAddedOnceAndRemoved)
{
    TBrowForm *form = open();
    OwnedPtr<TActionList> first(TActionList::Create(nullptr));
    OwnedPtr<TActionList> second(TActionList::Create(nullptr));
    EXPECT_EQ(form->AddActionList(first.get()), 0);
    EXPECT_EQ(form->AddActionList(second.get()), 1);
    // Adding a list that is already there gives back its present position, 0, and leaves the size
    // at 2.
    EXPECT_EQ(form->AddActionList(first.get()), 0) << "added once";
    EXPECT_EQ(form->ActionLists().size(), 2u);
    form->RemoveActionList(first.get());
    EXPECT_EQ(form->ActionLists(), std::vector<TCustomActionList *> {second.get()});
    // A removed list loses its old place and joins at the end, after the second one.
    EXPECT_EQ(form->AddActionList(first.get()), 1);
    second.reset();
    EXPECT_EQ(form->ActionLists(), std::vector<TCustomActionList *> {first.get()})
        << "a freed list leaves";

    // Hosted modules and frames reach the same lists through the interface.
    auto *lists = QueryObjectInterface<IXKIVActionLists>(form);
    ASSERT_EQ(lists, static_cast<IXKIVActionLists *>(form));
    OwnedPtr<TActionList> third(TActionList::Create(nullptr));
    // At this point the lists are the first and the third, so the new one gets index 1, and
    // removing the first leaves the third alone.
    EXPECT_EQ(lists->AddActionList(third.get()), 1);
    lists->RemoveActionList(first.get());
    EXPECT_EQ(form->ActionLists(), std::vector<TCustomActionList *> {third.get()});
}

TEST_F(BrowserWindow, fullCopyFollowsTheActiveControl)
{
    TBrowForm *form = open();
    ListData list;
    ListData plain({u"ID"_s, u"BASEID"_s, u"TYPEID"_s}, false);
    // Builds a grid that differs only in its source and two flags. Here read-only is set on the
    // data link, whereas the class-library grid below has it set on the grid itself. Both return
    // the common control type so that one table can hold them.
    auto systemGrid = [&](TDataSource *source, bool readOnly, bool editing) {
        TProbeSystemGrid *grid = TProbeSystemGrid::Create(form);
        grid->SetParent(form->BrowFormPanel);
        grid->SetDataSource(source);
        grid->DataLink()->SetReadOnly(readOnly);
        TKIVDBGridOptions options = grid->Options();
        options.set(TKIVDBGridOption::dgEditing, editing);
        grid->SetOptions(options);
        return static_cast<TWinControl *>(grid);
    };
    auto classGrid = [&](TDataSource *source, bool readOnly, bool editing) {
        TDBGrid *grid = TDBGrid::Create(form);
        grid->SetParent(form->BrowFormPanel);
        grid->SetDataSource(source);
        grid->SetReadOnly(readOnly);
        TDBGridOptions options = grid->Options();
        options.set(TDBGridOption::dgEditing, editing);
        grid->SetOptions(options);
        return static_cast<TWinControl *>(grid);
    };
    TEdit *edit = TEdit::Create(form);
    edit->SetParent(form->BrowFormPanel);
    struct Case
    {
        const char *name;
        TWinControl *control;
        bool enabled;
    };
    // The copy is on offer only for a grid that may be edited, by both the read-only flag and the
    // editing option, and whose data set is a list.
    const Case cases[] {
        {"an editable system grid", systemGrid(list.source.get(), false, true), true},
        {"a read-only system grid", systemGrid(list.source.get(), true, true), false},
        {"a system grid without editing", systemGrid(list.source.get(), false, false), false},
        {"an editable class-library grid", classGrid(list.source.get(), false, true), true},
        {"a read-only class-library grid", classGrid(list.source.get(), true, true), false},
        {"a class-library grid without editing", classGrid(list.source.get(), false, false), false},
        {"a non-grid control", edit, false},
        {"a grid over a data set that is no list", systemGrid(plain.source.get(), false, true),
            false},
        {"none", nullptr, false},
    };
    // Each case runs from both starting states, so the action has to be switched on as well as
    // off; a state left as it was would fail one of the two rounds.
    for (bool start : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            form->CopyContAction->SetEnabled(start);
            form->ActiveControlChanged(c.control);
            EXPECT_EQ(form->CopyContAction->Enabled(), c.enabled);
        }
    }

    // Focus moving to the grid in the shown window does the same, and the copy is made there.
    form->Show();
    // Focus starts on another control, so that moving it to the grid is a real change. The window
    // is made active first, since Qt gives keyboard focus to widgets of the active window.
    form->PasswordEdit->SetFocus();
    QApplication::setActiveWindow(form->Handle());
    QCoreApplication::processEvents();
    // Switched off by hand, so that finding it enabled below can only come from the change of
    // focus.
    form->CopyContAction->SetEnabled(false);
    cases[0].control->SetFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(form->ActiveControl(), cases[0].control);
    EXPECT_TRUE(form->CopyContAction->Enabled());
    form->CopyContAction->Execute();
    ASSERT_EQ(list.data->State(), dsInsert);
    EXPECT_EQ(list.data->FieldByName(u"BASEID"_s)->AsInteger(), 20);
    EXPECT_EQ(list.data->FieldByName(u"TYPEID"_s)->AsInteger(), 0);
    // Drops the unposted copy before the data set is released.
    list.data->Cancel();
}

TEST_F(BrowserWindow, closingTheLastPageLeavesAnEmptyPageControl)
{
    TBrowForm *form = open();
    TPageControl *pages = threePages(form);
    // The loop ends only if a call lowers PageCount right away, even where the sheet itself is
    // freed later by flushDeletes().
    while (pages->PageCount() > 0)
        form->PageControlCloseTabClicked(pages->Pages(pages->PageCount() - 1));
    flushDeletes();
    ASSERT_NE(window.get(), nullptr);
    EXPECT_EQ(pages->PageCount(), 0);
    EXPECT_EQ(pages->ActivePage(), nullptr);
}

// A check that refuses every post, as a field rule does.
class TPostRefusal : public TComponent
{
    KIV_CLASS(TPostRefusal, TComponent)

public:
    // Has the shape of a BeforePost handler. The exception leaves Post before the record is
    // written, so the data set stays in its editing state.
    void refuse(TDataSet *) { throw Exception(u"Значение не допускается"_s); }

protected:
    using TComponent::TComponent;
};

// Regression: closing a work window's tab freed the row being typed in it without a word. The
// rows of the window's owner are posted first; a refused post keeps the page and the typing.
TEST_F(BrowserWindow, closingAPagePostsTheRowBeingTypedOrKeepsThePage)
{
    TBrowForm *form = open();
    TPageControl *pages = threePages(form);
    // The pass that posts comes first and uses up one page; the refused pass then finds the next
    // one at index 0.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "posted");
        ListData list({u"ID"_s}, false);
        // Stands for the owner of a work window. The panel is owned by it but lies on the sheet,
        // and that is the link from the page being closed to the data set that has to be posted.
        OwnedPtr<TComponent> root(TComponent::Create(nullptr));
        TPanel *panel = TPanel::Create(root.get());
        TTabSheet *sheet = pages->Pages(0);
        panel->SetParent(sheet);
        list.data->Edit();
        list.data->FieldByName(u"NAME"_s)->SetAsString(u"typed"_s);
        // The window's data set hangs below its root, as a module's does.
        root->InsertComponent(list.data.get());
        TPostRefusal *refusal = TPostRefusal::Create(root.get());
        if (refused)
            list.data->BeforePost = MakeMethod<&TPostRefusal::refuse>(refusal);
        // The sheet may be freed by the close, so its survival is asked of a weak reference and
        // not of the plain pointer.
        const WeakRef<TTabSheet> alive(sheet);
        if (refused)
            EXPECT_THROW(form->PageControlCloseTabClicked(sheet), Exception);
        else
            form->PageControlCloseTabClicked(sheet);
        flushDeletes();
        EXPECT_EQ(bool(alive), refused);
        // A refused post leaves the row in editing with the typed text, and an accepted one leaves
        // it browsing with the same text; the typing survives either way.
        EXPECT_EQ(list.data->State(), refused ? dsEdit : dsBrowse);
        EXPECT_EQ(list.data->FieldByName(u"NAME"_s)->AsString(), u"typed"_s);
        // The data set also belongs to the ListData object. It has to leave the root before the
        // root is destroyed, or both owners would free it.
        root->RemoveComponent(list.data.get());
        if (refused)
            list.data->Cancel();
    }
}

} // namespace kiv::browserwindow_test
