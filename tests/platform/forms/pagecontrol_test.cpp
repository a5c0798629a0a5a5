/*
 * Drives a page control, a tab control and a notebook on a form whose handlers write each event
 * into a log. Users are imitated by mouse and key events on the tab bar and its buttons, code by
 * calling the setters, and the log tells the two apart: a tab chosen by the user asks, hides,
 * shows and reports, while a page set by code only hides and shows. Each fixture builds a new form
 * and, at the end, frees it before it flushes the deferred deletes. Controls are created with the
 * form as owner, so the raw pointers to them last no longer than the form.
 */
#include "formtextchecks.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/exceptions.h"
#include "platform/forms/containers/tnotebook.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/forms/graphics/trasterimage.h"
#include "support/probeform.h"

#include <QAbstractButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;

namespace pagecontrol_test {

// Logs what the tab controls fire; OnChanging refuses while veto is set.
class TTabsForm : public TForm
{
    KIV_CLASS(TTabsForm, TForm)
public:
    // Publishes the handlers under the names by which a form text can refer to them. TabsMouseUp
    // is published as MouseUp, so the method name and the text name differ there.
    static void describe(ClassBuilder<TTabsForm> &c)
    {
        c.method<&TTabsForm::Changing>(u"Changing"_s);
        c.method<&TTabsForm::Changed>(u"Changed"_s);
        c.method<&TTabsForm::SheetShow>(u"SheetShow"_s);
        c.method<&TTabsForm::SheetHide>(u"SheetHide"_s);
        c.method<&TTabsForm::CloseTab>(u"CloseTab"_s);
        c.method<&TTabsForm::AddTab>(u"AddTab"_s);
        c.method<&TTabsForm::TabsMouseUp>(u"MouseUp"_s);
    }
    // Writes down the tab that is current when the button comes up.
    void TabsMouseUp(TObject *sender, TMouseButton, TShiftState, int, int)
    {
        // The cast holds only for a page control, so bind this handler to nothing else. An entry
        // reads "up 2 on Pages", with the index taken at the moment of the event.
        log << u"up %1 on %2"_s.arg(static_cast<TPageControl *>(sender)->TabIndex())
                   .arg(nameOf(sender));
    }
    void Changing(TObject *sender, bool &allow)
    {
        // Logged before the answer is given, so a refused change still leaves its "changing"
        // entry.
        log << u"changing "_s + nameOf(sender);
        allow = !veto;
    }
    void Changed(TObject *sender) { log << u"change "_s + nameOf(sender); }
    void SheetShow(TObject *sender) { log << u"show "_s + nameOf(sender); }
    void SheetHide(TObject *sender) { log << u"hide "_s + nameOf(sender); }
    // Frees the page whose close button was pressed, as the browser window does.
    void CloseTab(TObject *sender)
    {
        log << u"close "_s + nameOf(sender);
        // Only a sheet is freed, so a nil sender or a sender of another class is just logged. The
        // sheet goes away while the event that names it is still running, which the control has to
        // survive.
        if (sender && sender->InheritsFrom(TTabSheet::classInfo()))
            static_cast<TTabSheet *>(sender)->Free();
    }
    void AddTab(TObject *sender)
    {
        log << u"add "_s + nameOf(sender);
        auto *pages = static_cast<TPageControl *>(sender);
        // The form becomes the owner; SetPageControl is what puts the sheet among the pages. It
        // has to come before SetActivePage, which expects one of the control's own sheets.
        TTabSheet *sheet = TTabSheet::Create(this);
        sheet->SetCaption(u"Новая"_s);
        sheet->SetPageControl(pages);
        pages->SetActivePage(sheet);
    }
    // Writes a missing sender as nil. Any other sender must be a component, since the cast is
    // unchecked.
    static QString nameOf(TObject *sender)
    {
        return sender ? static_cast<TComponent *>(sender)->Name() : u"nil"_s;
    }

    // Shared by all controls bound to this form. Tests that show the form or prepare a page clear
    // it afterwards, so that only the step under test is compared.
    QStringList log;
    // Read at each OnChanging, so a test can refuse one change and allow the next.
    bool veto = false;

protected:
    using TForm::TForm;
};

class PageControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The class has to be registered before a form of it is created.
        RegisterClasses<TTabsForm>();
        m_form.reset(TForm::CreateNew<TTabsForm>(nullptr));
        m_form->SetBounds(0, 0, 400, 300);
        m_pages = TPageControl::Create(m_form.get());
        m_pages->SetName(u"Pages"_s);
        m_pages->SetParent(m_form.get());
        m_pages->SetBounds(0, 0, 360, 240);
        for (const QString &caption : {u"&Общие"_s, u"Доступ"_s, u"Прочее"_s, u"Журнал"_s}) {
            TTabSheet *sheet = TTabSheet::Create(m_form.get());
            // The size is read before the push, so the names run from Sheet1 to Sheet4 while the
            // indexes run from 0 to 3.
            sheet->SetName(u"Sheet%1"_s.arg(m_sheets.size() + 1));
            sheet->SetCaption(caption);
            sheet->SetPageControl(m_pages);
            // Bound only after the sheet has joined the control: the first sheet becomes active on
            // joining, and that must not reach the log, which the first test expects to start
            // empty.
            sheet->OnShow = MakeMethod<&TTabsForm::SheetShow>(m_form.get());
            sheet->OnHide = MakeMethod<&TTabsForm::SheetHide>(m_form.get());
            m_sheets.push_back(sheet);
        }
        m_pages->OnChanging = MakeMethod<&TTabsForm::Changing>(m_form.get());
        m_pages->OnChange = MakeMethod<&TTabsForm::Changed>(m_form.get());
    }
    void TearDown() override
    {
        // The order matters: freeing the form may queue deletes of widgets, and the flush then
        // carries them out before the next test begins.
        m_form.reset();
        flushDeletes();
    }
    void show()
    {
        m_form->Show();
        // Clicks need a window that is laid out and on screen. A failed ASSERT here leaves only
        // this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_form->Handle()));
    }
    QTabBar *bar() const { return m_pages->tabBar(); }
    void clickTab(int index) const
    {
        // The index counts tabs in the bar, not sheets. Once a tab is hidden, those after it have
        // smaller indexes than their sheets.
        QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->tabRect(index).center());
    }
    QStringList tabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < bar()->count(); ++i)
            texts << bar()->tabText(i);
        return texts;
    }
    // Which sheets are Visible (only the active one may be), by name.
    QStringList visibleSheets() const
    {
        // Visible is the control's own setting, so this can be asked before the form is shown.
        QStringList names;
        for (int i = 0; i < m_pages->PageCount(); ++i) {
            if (m_pages->Pages(i)->Visible())
                names << m_pages->Pages(i)->Name();
        }
        return names;
    }

    OwnedPtr<TTabsForm> m_form;
    TPageControl *m_pages = nullptr;
    // In order of creation. It does not follow later moves of pages, and the entry of a freed
    // sheet must not be used again.
    std::vector<TTabSheet *> m_sheets;
};

TEST_F(PageControl, theFirstSheetBecomesActiveAndOnlyTheActiveSheetIsVisible)
{
    // The form is not shown here: which sheet is active is settled without a window.
    EXPECT_EQ(m_pages->ActivePage(), m_sheets[0]);
    EXPECT_EQ(visibleSheets(), QStringList {u"Sheet1"_s});
    m_pages->SetActivePage(m_sheets[2]);
    EXPECT_EQ(visibleSheets(), QStringList {u"Sheet3"_s});
    EXPECT_EQ(m_pages->TabIndex(), 2);
    EXPECT_EQ(m_pages->ActivePageIndex(), 2);
    // By code: the sheets learn it, OnChanging and OnChange do not fire.
    EXPECT_EQ(m_form->log, (QStringList {u"hide Sheet1"_s, u"show Sheet3"_s}));
}

TEST_F(PageControl, sheetsFillTheAreaBelowTheTabs)
{
    const TRect display = m_pages->DisplayRect();
    // The row of tabs takes the space above the sheets.
    EXPECT_GT(display.Top, 10);
    for (TTabSheet *sheet : m_sheets) {
        SCOPED_TRACE(sheet->Name().toStdString());
        EXPECT_EQ(sheet->BoundsRect(), display);
    }
    m_pages->SetBounds(0, 0, 300, 200);
    // The fourth sheet is not the active one, yet it has to follow the new size, or it would
    // appear with the old one when chosen.
    EXPECT_EQ(m_sheets[3]->BoundsRect(), m_pages->DisplayRect());
    // The frame takes 2 pixels on each side: 300 - 4 leaves 296.
    EXPECT_EQ(m_sheets[3]->Width(), 300 - 2 * 2);
}

TEST_F(PageControl, theUsersTabGoesThroughOnChangingAndAVetoKeepsTheSheetAndTheTab)
{
    show();
    m_form->log.clear();
    m_form->veto = true;
    clickTab(1);
    EXPECT_EQ(m_form->log, QStringList {u"changing Pages"_s});
    EXPECT_EQ(m_pages->ActivePage(), m_sheets[0]);
    // Qt's bar must not stay on the clicked tab after a refusal, or tab and sheet would disagree.
    EXPECT_EQ(bar()->currentIndex(), 0);
    EXPECT_TRUE(m_sheets[0]->widget()->isVisible());
    // A sheet that was never shown may have no widget yet, so HandleAllocated is asked before
    // widget().
    EXPECT_FALSE(m_sheets[1]->HandleAllocated() && m_sheets[1]->widget()->isVisible());

    m_form->log.clear();
    m_form->veto = false;
    clickTab(1);
    // The question comes first, then the old sheet leaves, the new one comes, and OnChange reports
    // when all is done.
    EXPECT_EQ(m_form->log,
        (QStringList {u"changing Pages"_s, u"hide Sheet1"_s, u"show Sheet2"_s, u"change Pages"_s}));
    EXPECT_EQ(m_pages->ActivePage(), m_sheets[1]);
    EXPECT_EQ(bar()->currentIndex(), 1);
    EXPECT_TRUE(m_sheets[1]->widget()->isVisible());
    EXPECT_FALSE(m_sheets[0]->widget()->isVisible());
}

// A frame collapses its panel when the active tab is clicked again: it needs the button's release
// on the tab row, after the click changed the tab.
TEST_F(PageControl, aClickOnTheTabRowReachesTheMouseUpEventAfterTheChange)
{
    m_pages->OnMouseUp = MakeMethod<&TTabsForm::TabsMouseUp>(m_form.get());
    show();
    m_form->log.clear();
    clickTab(2);
    // The second click hits the tab that is already active: it brings no change events, only the
    // button's release. The first release already reports index 2, so the change came before it.
    clickTab(2);
    EXPECT_EQ(m_form->log,
        (QStringList {u"changing Pages"_s, u"hide Sheet1"_s, u"show Sheet3"_s, u"change Pages"_s,
            u"up 2 on Pages"_s, u"up 2 on Pages"_s}));
}

TEST_F(PageControl, arrowKeysOnTheTabsAskOnChangingToo)
{
    show();
    m_form->log.clear();
    m_form->veto = true;
    QTest::keyClick(bar(), Qt::Key_Right);
    EXPECT_EQ(m_pages->TabIndex(), 0);
    m_form->veto = false;
    QTest::keyClick(bar(), Qt::Key_Right);
    EXPECT_EQ(m_pages->TabIndex(), 1);
    // Two key presses ask twice, but only the allowed one is reported as a change.
    EXPECT_EQ(m_form->log.count(u"changing Pages"_s), 2);
    EXPECT_EQ(m_form->log.count(u"change Pages"_s), 1);
}

// Regression: Tab onto the page control focused its bare widget, which drew no focus and took
// no arrow key; the focus now goes to the tabs, where Right and Left change the sheet.
TEST_F(PageControl, theFocusOfThePageControlIsOnItsTabs)
{
    show();
    QApplication::setActiveWindow(m_form->Handle());
    m_pages->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), bar());
    EXPECT_TRUE(m_pages->Focused());
    // The key goes to whatever has the focus, not straight to the bar, so it changes the sheet
    // only if the focus really is on the tabs.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(m_pages->ActivePage(), m_sheets[1]);
    // Qt's focus is on the bar inside, but for the form the active control is the page control
    // itself.
    EXPECT_EQ(m_form->ActiveControl(), m_pages);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(m_pages->ActivePage(), m_sheets[0]);
}

// Hiding the tab of a sheet: the tabs close up; hiding the active one moves to the next visible
// tab, wrapping to the first, or to none when no tab is left.
TEST_F(PageControl, hidingTabsMovesTheActiveSheetToAnotherVisibleOne)
{
    const struct
    {
        const char *name;
        // Sheets whose tabs are hidden once the active sheet is set, so the active one must not be
        // among them.
        std::vector<int> hiddenFirst;
        int active;
        int hide;
        // Index of the sheet, not of its tab; -1 when no sheet is to be active.
        int expectedActive;
    } rows[] = {
        {"notActive", {}, 0, 2, 0},
        {"activeMovesToNext", {}, 1, 1, 2},
        {"skipsHiddenTabs", {2}, 1, 1, 3},
        {"lastWrapsToFirst", {}, 3, 3, 0},
        {"lastWrapsPastHidden", {0}, 3, 3, 1},
        {"noneLeft", {0, 1, 2}, 3, 3, -1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one page control, so the tabs hidden by the row before have to come back
        // first.
        for (TTabSheet *sheet : m_sheets)
            sheet->SetTabVisible(true);
        m_pages->SetActivePage(m_sheets[size_t(row.active)]);
        for (int hidden : row.hiddenFirst)
            m_sheets[size_t(hidden)]->SetTabVisible(false);
        m_sheets[size_t(row.hide)]->SetTabVisible(false);
        TTabSheet *expected
            = row.expectedActive < 0 ? nullptr : m_sheets[size_t(row.expectedActive)];
        EXPECT_EQ(m_pages->ActivePage(), expected);
        EXPECT_EQ(visibleSheets(), expected ? QStringList {expected->Name()} : QStringList {});
        int visibleTabs = 0;
        for (TTabSheet *sheet : m_sheets)
            visibleTabs += sheet->TabVisible() ? 1 : 0;
        // The form is not shown, so the bar may not have been made yet; its count is compared only
        // when it exists.
        EXPECT_EQ(m_pages->tabBar() ? m_pages->tabBar()->count() : visibleTabs, visibleTabs);
        // TabIndex counts visible tabs. After skipsHiddenTabs only sheets 0 and 3 have tabs, so
        // sheet 3 has tab index 1.
        EXPECT_EQ(m_pages->TabIndex(), expected ? expected->TabIndex() : -1);
    }
}

TEST_F(PageControl, aSheetWhoseTabIsHiddenIsNeverShown)
{
    show();
    m_sheets[2]->SetTabVisible(false);
    EXPECT_EQ(tabTexts(), (QStringList {u"&Общие"_s, u"Доступ"_s, u"Журнал"_s}));
    // A hidden tab has no index, and the sheet after it moves up from 3 to 2.
    EXPECT_EQ(m_sheets[2]->TabIndex(), -1);
    EXPECT_EQ(m_sheets[3]->TabIndex(), 2);
    // Choosing a sheet with a hidden tab is ignored without an error, and the active sheet stays.
    m_pages->SetActivePage(m_sheets[2]);
    EXPECT_EQ(m_pages->ActivePage(), m_sheets[0]);
    EXPECT_FALSE(m_sheets[2]->Visible());
    // TabIndex counts visible tabs: 2 is the fourth sheet.
    m_pages->SetTabIndex(2);
    EXPECT_EQ(m_pages->ActivePage(), m_sheets[3]);
    EXPECT_TRUE(m_sheets[3]->widget()->isVisible());
    EXPECT_FALSE(m_sheets[2]->HandleAllocated() && m_sheets[2]->widget()->isVisible());
    // Shown again, the tab comes back in its place.
    m_sheets[2]->SetTabVisible(true);
    EXPECT_EQ(bar()->tabText(2), u"Прочее"_s);
    // The active sheet is still the fourth; only its tab moved from 2 to 3 when the one before it
    // returned.
    EXPECT_EQ(bar()->currentIndex(), 3);
}

TEST_F(PageControl, pageIndexMovesTheSheetAndItsTab)
{
    show();
    m_pages->SetActivePage(m_sheets[1]);
    // The order becomes 3, 0, 1, 2. Sheet 1 stays active, so the current tab must go from 1 to 2
    // with it.
    m_sheets[3]->SetPageIndex(0);
    EXPECT_EQ(m_pages->Pages(0), m_sheets[3]);
    EXPECT_EQ(m_sheets[0]->PageIndex(), 1);
    EXPECT_EQ(tabTexts(), (QStringList {u"Журнал"_s, u"&Общие"_s, u"Доступ"_s, u"Прочее"_s}));
    EXPECT_EQ(m_pages->ActivePage(), m_sheets[1]);
    EXPECT_EQ(bar()->currentIndex(), 2);
    m_sheets[3]->SetPageIndex(3);
    EXPECT_EQ(tabTexts(), (QStringList {u"&Общие"_s, u"Доступ"_s, u"Прочее"_s, u"Журнал"_s}));
}

TEST_F(PageControl, indexesOutOfRangeRaiseAListErrorNamingTheIndex)
{
    // Four sheets have the indexes 0 to 3, so 4 is the first past the end and -1 the first before
    // the start.
    const struct
    {
        const char *name;
        // Held back in a function, so that the call runs, and throws, inside the try of the loop.
        std::function<void()> call;
        const char *index;
    } rows[] = {
        {"pages", [this] { m_pages->Pages(4); }, "4"},
        {"negativePage", [this] { m_pages->Pages(-1); }, "-1"},
        {"pageIndex", [this] { m_sheets[0]->SetPageIndex(7); }, "7"},
        {"tabIndex", [this] { m_pages->SetTabIndex(4); }, "4"},
        {"activePageIndex", [this] { m_pages->SetActivePageIndex(9); }, "9"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        try {
            row.call();
            ADD_FAILURE() << "no error";
        } catch (const EListError &e) {
            // The index is looked for with its parentheses, as "(4)", so that another 4 in the
            // message does not pass.
            EXPECT_TRUE(e.message().contains(u"(%1)"_s.arg(QLatin1StringView(row.index))))
                << e.message().toStdString();
        }
    }
    // A call that failed must have changed neither the active sheet nor the order.
    EXPECT_EQ(m_pages->ActivePage(), m_sheets[0]);
    EXPECT_EQ(m_sheets[0]->PageIndex(), 0);
}

TEST_F(PageControl, theCloseButtonNamesThePageAsSenderAndMayFreeIt)
{
    m_pages->SetOptions(TCTabControlOptions {nboShowCloseButtons});
    m_pages->OnCloseTabClicked = MakeMethod<&TTabsForm::CloseTab>(m_form.get());
    show();
    // The sheet to be closed is made the active one, so that closing it also has to pick a
    // successor.
    m_pages->SetActivePage(m_sheets[1]);
    m_form->log.clear();
    auto *close = qobject_cast<QAbstractButton *>(bar()->tabButton(1, QTabBar::RightSide));
    ASSERT_NE(close, nullptr);
    close->click();
    // A freed sheet logs no hide; the log goes from the close straight to the show of the next
    // sheet.
    EXPECT_EQ(m_form->log, (QStringList {u"close Sheet2"_s, u"show Sheet3"_s}));
    EXPECT_EQ(m_pages->PageCount(), 3);
    EXPECT_EQ(m_pages->ActivePage(), m_form->FindComponent(u"Sheet3"_s));
    EXPECT_EQ(tabTexts(), (QStringList {u"&Общие"_s, u"Прочее"_s, u"Журнал"_s}));
    flushDeletes();
    // Looked at after the flush, so that the bar is also right once pending deletes have run.
    // Sheet3 has moved up into tab 1.
    EXPECT_EQ(bar()->currentIndex(), 1);
}

TEST_F(PageControl, theAddTabButtonFiresWithThePageControlAsSender)
{
    show();
    // The button exists without the option, but hidden.
    EXPECT_FALSE(m_pages->addTabButton()->isVisible());
    m_pages->SetOptions(TCTabControlOptions {nboShowAddTabButton});
    m_pages->OnAddTabClicked = MakeMethod<&TTabsForm::AddTab>(m_form.get());
    ASSERT_TRUE(m_pages->addTabButton()->isVisible());
    m_form->log.clear();
    QTest::mouseClick(m_pages->addTabButton(), Qt::LeftButton);
    // Only the first entry is compared, because making the new sheet active logs more after it.
    // value(0) gives an empty text for an empty log, where an index would fail hard.
    EXPECT_EQ(m_form->log.value(0), u"add Pages"_s);
    EXPECT_EQ(m_pages->PageCount(), 5);
    EXPECT_EQ(bar()->tabText(4), u"Новая"_s);
    EXPECT_EQ(bar()->currentIndex(), 4);
    // The button stays after the last tab.
    EXPECT_GE(m_pages->addTabButton()->geometry().left(), bar()->tabRect(4).right());
}

TEST_F(PageControl, imagesAndTheFlatButtonsStyleReachTheTabs)
{
    TImageList *images = TImageList::Create(m_form.get());
    // One strip of 32 by 16 fills two places in the list, 0 and 1. So index 1 has a picture and
    // index 5 lies past the end, where the tab stays without an icon.
    OwnedPtr<TBitmap> picture(TBitmap::Create());
    picture->SetSize(32, 16);
    images->Add(picture.get(), nullptr);
    m_sheets[1]->SetImageIndex(1);
    m_sheets[2]->SetImageIndex(5);
    m_pages->SetImages(images);
    show();
    EXPECT_TRUE(bar()->tabIcon(0).isNull());
    EXPECT_FALSE(bar()->tabIcon(1).isNull());
    EXPECT_TRUE(bar()->tabIcon(2).isNull());
    // The page control must let go of a list freed by others: its reference becomes null and the
    // icon leaves the tab.
    images->Free();
    EXPECT_EQ(m_pages->Images(), nullptr);
    EXPECT_TRUE(bar()->tabIcon(1).isNull());

    // Kept to check at the end that going back to the normal style restores exactly this area.
    const TRect framed = m_pages->DisplayRect();
    m_pages->SetStyle(tsFlatButtons);
    EXPECT_FALSE(bar()->drawBase());
    EXPECT_TRUE(bar()->documentMode());
    const TRect flat = m_pages->DisplayRect();
    // Flat buttons have no frame, so the sheets begin at the left edge and also higher up.
    EXPECT_EQ(flat.Left, 0);
    EXPECT_LT(flat.Top, framed.Top);
    // The sheets are laid out anew when the style changes, without a resize.
    EXPECT_EQ(m_sheets[0]->BoundsRect(), flat);
    m_pages->SetStyle(tsTabs);
    EXPECT_TRUE(bar()->drawBase());
    EXPECT_EQ(m_pages->DisplayRect(), framed);
}

TEST_F(PageControl, freeingSheetsAndThePageControlLeavesNothingBehind)
{
    show();
    m_pages->SetActivePage(m_sheets[3]);
    // Freeing the active last sheet follows the same rule as hiding its tab: no tab comes after
    // it, so the choice wraps to the first.
    m_sheets[3]->Free();
    EXPECT_EQ(m_pages->ActivePage(), m_sheets[0]);
    m_sheets[0]->Free();
    EXPECT_EQ(m_pages->ActivePage(), m_sheets[1]);
    EXPECT_EQ(tabTexts(), (QStringList {u"Доступ"_s, u"Прочее"_s}));
    m_pages->Free();
    // The form owns the sheets, yet they go with the page control that holds them. After this,
    // neither m_pages nor the entries of m_sheets may be used.
    EXPECT_EQ(m_form->FindComponent(u"Sheet2"_s), nullptr);
    flushDeletes();
}

TEST_F(PageControl, aSheetMovedToAnotherPageControlLeavesTheFirst)
{
    TPageControl *other = TPageControl::Create(m_form.get());
    other->SetParent(m_form.get());
    // The sheet that leaves is the active one, so the first control moves on to its next sheet,
    // while the other makes its first arrival active.
    m_sheets[0]->SetPageControl(other);
    EXPECT_EQ(m_pages->PageCount(), 3);
    EXPECT_EQ(m_pages->ActivePage(), m_sheets[1]);
    EXPECT_EQ(other->ActivePage(), m_sheets[0]);
    EXPECT_EQ(m_sheets[0]->Parent(), other);
    // With nullptr the sheet leaves its control and lives on by itself, so it can still be freed
    // below.
    m_sheets[0]->SetPageControl(nullptr);
    EXPECT_EQ(other->PageCount(), 0);
    EXPECT_EQ(other->ActivePage(), nullptr);
    m_sheets[0]->Free();
}

// Regression: switching work windows (Ctrl+Tab) or closing one hid the sheet that held the focus
// and gave it to no control, so the keyboard reached nothing until a click. The focus inside the
// sheet going away moves to the first control of the sheet coming; a focus elsewhere stays where it
// is.
TEST_F(PageControl, theFocusInTheSheetGoingAwayMovesToTheSheetComing)
{
    // One edit for each sheet, at the same index, so edits[3] is the first control of m_sheets[3].
    std::vector<TEdit *> edits;
    for (TTabSheet *sheet : m_sheets) {
        TEdit *edit = TEdit::Create(m_form.get());
        edit->SetName(u"Edit"_s + sheet->Name());
        edit->SetParent(sheet);
        edit->SetBounds(8, 8, 100, 21);
        edits.push_back(edit);
    }
    TEdit *outside = TEdit::Create(m_form.get());
    outside->SetName(u"Outside"_s);
    outside->SetParent(m_form.get());
    // Below the page control, which ends at 240, so this edit belongs to no sheet.
    outside->SetBounds(8, 250, 100, 21);
    show();
    QApplication::setActiveWindow(m_form->Handle());

    struct Case
    {
        const char *name;
        // Must lie on the sheet that is active when the row begins, or outside the sheets.
        TEdit *focused;
        std::function<void()> change;
        TEdit *expected;
    };
    // The rows build on each other and cannot be reordered. The active sheet goes 0, 1, 0, 3, 2,
    // 1, and the last row frees sheet 1 and ends on sheet 2. That row has to stay last, as
    // edits[1] goes away with its sheet.
    const Case cases[] = {
        {"next page", edits[0], [this] { m_pages->SelectNextPage(true); }, edits[1]},
        {"previous page", edits[1], [this] { m_pages->SelectNextPage(false); }, edits[0]},
        {"by code", edits[0], [this] { m_pages->SetActivePage(m_sheets[3]); }, edits[3]},
        {"the user's tab", edits[3], [this] { clickTab(2); }, edits[2]},
        {"focus outside", outside, [this] { m_pages->SetActivePage(m_sheets[1]); }, outside},
        // The tab's close button frees the sheet: the next one takes the focus.
        {"closing the sheet", edits[1], [this] { m_sheets[1]->Free(); }, edits[2]},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.focused->SetFocus();
        // Lets pending focus events arrive before the focus is read.
        QCoreApplication::processEvents();
        // If the focus did not start where the row says, the result below would prove nothing.
        ASSERT_EQ(m_form->ActiveControl(), c.focused);
        c.change();
        QCoreApplication::processEvents();
        EXPECT_EQ(m_form->ActiveControl(), c.expected);
        // The form's record and Qt's real focus are both checked, because keys go to the latter.
        EXPECT_EQ(QApplication::focusWidget(), c.expected->widget());
    }
}

// A tab control has tabs but no sheets, so the log here can hold only the question and the report.
class TabControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClasses<TTabsForm>();
        m_form.reset(TForm::CreateNew<TTabsForm>(nullptr));
        m_form->SetBounds(0, 0, 400, 300);
        m_tabs = TTabControl::Create(m_form.get());
        m_tabs->SetName(u"Tabs"_s);
        m_tabs->SetParent(m_form.get());
        // Each line of the text becomes a tab.
        m_tabs->Tabs()->SetText(u"Один\nДва\nТри"_s);
        m_tabs->OnChanging = MakeMethod<&TTabsForm::Changing>(m_form.get());
        m_tabs->OnChange = MakeMethod<&TTabsForm::Changed>(m_form.get());
        m_form->Show();
    }
    void TearDown() override
    {
        m_form.reset();
        flushDeletes();
    }
    OwnedPtr<TTabsForm> m_form;
    TTabControl *m_tabs = nullptr;
};

TEST_F(TabControl, tabsFollowTheListAndTheUsersChoiceCanBeRefused)
{
    QTabBar *bar = m_tabs->tabBar();
    ASSERT_EQ(bar->count(), 3);
    // Filling the list chooses no tab, unlike a page control, where the first sheet becomes
    // active.
    EXPECT_EQ(m_tabs->TabIndex(), -1);
    m_tabs->SetTabIndex(0);
    // The log is not cleared in this test. It must be empty here for the three entries expected
    // further down to be exact.
    EXPECT_TRUE(m_form->log.isEmpty());
    m_form->veto = true;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(m_tabs->TabIndex(), 0);
    EXPECT_EQ(bar->currentIndex(), 0);
    m_form->veto = false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(m_tabs->TabIndex(), 2);
    // The refused click left one entry, the allowed one two.
    EXPECT_EQ(
        m_form->log, (QStringList {u"changing Tabs"_s, u"changing Tabs"_s, u"change Tabs"_s}));
    // The chosen last tab is deleted, so the choice falls back to the one before it, from 2 to 1.
    m_tabs->Tabs()->Delete(2);
    EXPECT_EQ(bar->count(), 2);
    EXPECT_EQ(m_tabs->TabIndex(), 1);
    // Two tabs are left, so 2 is now the first index out of range.
    EXPECT_THROW(m_tabs->SetTabIndex(2), EListError);
    EXPECT_EQ(m_tabs->IndexOfTabAt(bar->tabRect(1).center().x(), bar->tabRect(1).center().y()), 1);
}

} // namespace pagecontrol_test
} // namespace kiv

namespace kiv::pagecontrol_test {

// The form is never shown in these tests; which page is up is read from Visible.
class Notebook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClasses<TTabsForm>();
        m_form.reset(TForm::CreateNew<TTabsForm>(nullptr));
        m_form->SetName(u"NotebookForm"_s);
        m_form->SetBounds(0, 0, 300, 200);
        m_book = TNotebook::Create(m_form.get());
        m_book->SetName(u"Book"_s);
        m_book->SetParent(m_form.get());
        m_book->SetBounds(0, 0, 200, 150);
        // Uses the same handler as OnChange of the tab controls, so a page change is logged as
        // "change Book".
        m_book->OnPageChanged = MakeMethod<&TTabsForm::Changed>(m_form.get());
    }
    void TearDown() override
    {
        m_form.reset();
        flushDeletes();
    }
    QStringList visiblePages() const
    {
        // Pages are listed by caption, because they have no component names.
        QStringList captions;
        for (int i = 0; i < m_book->PageCount(); ++i) {
            if (m_book->Page(i)->Visible())
                captions << m_book->Page(i)->Caption();
        }
        return captions;
    }
    OwnedPtr<TTabsForm> m_form;
    TNotebook *m_book = nullptr;
};

TEST_F(Notebook, pagesFollowTheirCaptionListAndOneIsShownAtATime)
{
    // A new notebook already has one page, and the caption list ends with a newline. SetPages
    // below replaces that page instead of adding to it.
    EXPECT_EQ(m_book->Pages()->Text(), u"Default\n"_s);
    TStringList names;
    names.SetText(u"Поиск\nРезультат\nЖурнал"_s);
    m_book->SetPages(&names);
    EXPECT_EQ(m_book->PageCount(), 3);
    EXPECT_EQ(m_book->ActivePage(), u"Поиск"_s);
    EXPECT_EQ(visiblePages(), QStringList {u"Поиск"_s});
    // Page 2 is the first change. The lower-case name matches its caption without regard to case
    // and gives page 1, the second change. The unknown name is ignored, so the log holds two
    // entries, and filling the pages has logged none.
    m_book->SetPageIndex(2);
    m_book->SetActivePage(u"результат"_s);
    m_book->SetActivePage(u"нет такой"_s);
    EXPECT_EQ(m_book->PageIndex(), 1);
    EXPECT_EQ(visiblePages(), QStringList {u"Результат"_s});
    EXPECT_EQ(m_form->log, (QStringList {u"change Book"_s, u"change Book"_s}));
    EXPECT_EQ(m_book->Page(1)->BoundsRect(), m_book->ClientRect());
    try {
        // Three pages have the indexes 0 to 2.
        m_book->SetPageIndex(3);
        ADD_FAILURE() << "no error";
    } catch (const EListError &e) {
        EXPECT_TRUE(e.message().contains(u"(3)"_s)) << e.message().toStdString();
    }
    EXPECT_THROW(m_book->Page(-1), EListError);
    // Freeing the shown last page shows the one before it.
    m_book->SetPageIndex(2);
    m_book->Page(2)->Free();
    EXPECT_EQ(visiblePages(), QStringList {u"Результат"_s});
}

// The pages are the notebook's own and nameless; their controls are the form's.
TEST_F(Notebook, aFormTextWithPagesReadsBackTheSame)
{
    TStringList names;
    names.SetText(u"Первая\nВторая"_s);
    m_book->SetPages(&names);
    TButton *button = TButton::Create(m_form.get());
    button->SetName(u"OnSecond"_s);
    // The page is the button's parent but the form its owner, so after reading the button must be
    // found through the form and sit on the same page.
    button->SetParent(m_book->Page(1));
    // Not the first page, so a page index lost in the text would show up.
    m_book->SetPageIndex(1);
    const QString text = writeFormText(m_form.get());
    // The page stands in the text with its class alone, without a name before it, nested two
    // levels deep.
    EXPECT_TRUE(text.contains(u"    object TPage\r\n"_s)) << text.toStdString();
    // The form read back takes the name only once the first is gone.
    m_form.reset();
    flushDeletes();
    OwnedPtr<TTabsForm> read = readForm<TTabsForm>(text);
    auto *book = static_cast<TNotebook *>(read->FindComponent(u"Book"_s));
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->PageCount(), 2);
    EXPECT_EQ(book->PageIndex(), 1);
    EXPECT_TRUE(book->Page(1)->Visible());
    auto *second = static_cast<TControl *>(read->FindComponent(u"OnSecond"_s));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Parent(), book->Page(1));
    // Written a second time, the form must give the first text again, which also covers properties
    // not checked one by one above.
    expectSameFormText(writeFormText(read.get()), text);
}

} // namespace kiv::pagecontrol_test
