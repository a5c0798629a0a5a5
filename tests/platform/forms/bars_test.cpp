/*
 * Checks the geometry and events of tool bars and status bars, and the text handling of the
 * clipboard. The bar tests build their controls on the form that the fixture holds in m_form, then
 * compare positions and widths with pixel values worked out by hand. Where an event matters, a
 * handler of the form is attached and the lines it leaves in m_form->log are compared, so the log
 * is cleared before a second way of raising the same event is tried. The clipboard tests need no
 * form and go through the one object that Clipboard() returns.
 */
#include "actionprobe.h"
#include "formstesting.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/ttoolbar.h"
#include "platform/forms/containers/ttoolbutton.h"
#include "platform/forms/kernel/tclipboard.h"

#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

class Bars : public ActionProbeTest
{
protected:
    // The form owns the button while the bar is only its parent. Left and the style are set before
    // SetParent, so the bar already finds them when the button joins its row. Left serves to give
    // the order rather than the final place: buttons made at 0, 100 and 200 end up side by side
    // without gaps.
    TToolButton *button(TToolBar *bar, const QString &name, TToolButtonStyle style, int left)
    {
        TToolButton *made = TToolButton::Create(m_form.get());
        made->SetName(name);
        made->SetLeft(left);
        made->SetStyle(style);
        made->SetParent(bar);
        return made;
    }
};

TEST_F(Bars, aToolBarSitsAtTheTopAndPlacesItsButtonsInARow)
{
    TToolBar *bar = TToolBar::Create(m_form.get());
    bar->SetParent(m_form.get());
    EXPECT_EQ(bar->Align(), alTop);
    EXPECT_EQ(bar->Top(), 0);
    EXPECT_EQ(bar->Width(), m_form->ClientWidth());
    TToolButton *first = button(bar, u"First"_s, tbsButton, 0);
    TToolButton *gap = button(bar, u"Gap"_s, tbsSeparator, 100);
    TToolButton *last = button(bar, u"Last"_s, tbsCheck, 200);
    // Each left edge is the sum of the widths before it: the separator starts at 23, and the last
    // button at 23 + 8 = 31.
    const struct
    {
        TToolButton *button;
        int left;
        int width;
    } rows[] = {{first, 0, 23}, {gap, 23, 8}, {last, 31, 23}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.button->Name().toStdString());
        EXPECT_EQ(row.button->Left(), row.left);
        EXPECT_EQ(row.button->Width(), row.width);
        EXPECT_EQ(row.button->Height(), 22);
    }
    // A hidden button leaves its place.
    gap->SetVisible(false);
    EXPECT_EQ(last->Left(), 23);
    // Hiding changes the layout but not the list: the separator still counts, the last button
    // keeps index 2, and index 3 is the first one out of range.
    EXPECT_EQ(bar->ButtonCount(), 3);
    EXPECT_EQ(bar->Buttons(2), last);
    EXPECT_THROW(bar->Buttons(3), EListError);
}

// A bar at the left of a panel that wraps it (the work window's tool bar): a button shown later
// widens the bar and the panel, so that it lies inside what the window shows; hidden, it gives
// the room back.
TEST_F(Bars, aPanelWrappingAnAutoSizeBarFollowsItsShownButtons)
{
    TPanel *panel = TPanel::Create(m_form.get());
    panel->SetParent(m_form.get());
    // The panel is expected to be exactly as wide as the bar, which leaves no room for a bevel.
    panel->SetBevelOuter(bvNone);
    panel->SetAlign(alLeft);
    panel->SetAutoSize(true);
    TToolBar *bar = TToolBar::Create(m_form.get());
    bar->SetParent(panel);
    bar->SetAlign(alLeft);
    bar->SetAutoSize(true);
    button(bar, u"First"_s, tbsButton, 0);
    TToolButton *later = button(bar, u"Later"_s, tbsButton, 100);
    // Hidden before the first check, so the widths start from one button, 23, and grow to 2 * 23 =
    // 46 once it is shown.
    later->SetVisible(false);
    EXPECT_EQ(panel->Width(), 23);
    EXPECT_EQ(bar->Width(), 23);
    later->SetVisible(true);
    EXPECT_EQ(panel->Width(), 46);
    EXPECT_EQ(bar->Width(), 46);
    EXPECT_EQ(later->Left() + later->Width(), bar->Width());
    later->SetVisible(false);
    EXPECT_EQ(panel->Width(), 23);
}

TEST_F(Bars, shownCaptionsWidenTheirButtons)
{
    // A fixed width per letter keeps the expected numbers independent of the installed fonts. The
    // measurer is declared before the scope that uses it, so it outlives that scope.
    FixedMeasurer measurer;
    ScopedTextMeasurer scoped {measurer};
    TToolBar *bar = TToolBar::Create(m_form.get());
    bar->SetParent(m_form.get());
    TToolButton *plain = button(bar, u"Plain"_s, tbsButton, 0);
    TToolButton *drop = button(bar, u"Drop"_s, tbsDropDown, 100);
    TToolButton *empty = button(bar, u"Empty"_s, tbsButton, 200);
    plain->SetCaption(u"Отбор"_s);
    drop->SetCaption(u"Меню"_s);
    bar->SetShowCaptions(true);
    EXPECT_EQ(plain->Width(), 23); // captions under the images: the bar's button width
    bar->SetList(true);
    // Text (7 per letter) and margins 12; a drop-down's arrow 12 more; no caption: 23.
    const struct
    {
        TToolButton *button;
        int left;
        int width;
    } rows[] = {{plain, 0, 47}, {drop, 47, 52}, {empty, 99, 23}};
    // "Отбор" gives 5 * 7 + 12 = 47, "Меню" with its arrow 4 * 7 + 12 + 12 = 52, so the button
    // without a caption starts at 47 + 52 = 99.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.button->Name().toStdString());
        EXPECT_EQ(row.button->Left(), row.left);
        EXPECT_EQ(row.button->Width(), row.width);
    }
    // A caption that changes moves the buttons after it.
    plain->SetCaption(u"Отбор записей"_s);
    // The new caption has 13 characters, the space included, so the first button is now 103 wide
    // and the next one starts there.
    EXPECT_EQ(drop->Left(), 13 * 7 + 12);
}

TEST_F(Bars, groupedCheckButtonsReleaseEachOther)
{
    TToolBar *bar = TToolBar::Create(m_form.get());
    bar->SetParent(m_form.get());
    TToolButton *a = button(bar, u"A"_s, tbsCheck, 0);
    TToolButton *b = button(bar, u"B"_s, tbsCheck, 30);
    TToolButton *plain = button(bar, u"Plain"_s, tbsCheck, 60);
    a->SetGrouped(true);
    b->SetGrouped(true);
    a->Click();
    EXPECT_TRUE(a->Down());
    b->Click();
    EXPECT_FALSE(a->Down());
    EXPECT_TRUE(b->Down());
    // A grouped button does not release itself unless AllowAllUp.
    b->Click();
    EXPECT_TRUE(b->Down());
    // An ungrouped check button toggles.
    plain->Click();
    plain->Click();
    EXPECT_FALSE(plain->Down());
}

TEST_F(Bars, aToolButtonsDropDownMenuOpensWithItsItems)
{
    TToolBar *bar = TToolBar::Create(m_form.get());
    bar->SetParent(m_form.get());
    TPopupMenu *popup = TPopupMenu::Create(m_form.get());
    popup->SetName(u"Recent"_s);
    popup->OnPopup = MakeMethod<&TActionProbeForm::MenuPopup>(m_form.get());
    TMenuItem *entry = TMenuItem::Create(m_form.get());
    entry->SetName(u"Entry"_s);
    entry->SetCaption(u"Последний"_s);
    entry->OnClick = MakeMethod<&TActionProbeForm::ItemClick>(m_form.get());
    popup->Items()->Add(entry);
    TToolButton *drop = button(bar, u"Drop"_s, tbsDropDown, 0);
    drop->SetDropdownMenu(popup);
    m_form->Show();

    // Qt's arrow: the button's own menu fills from the drop-down menu as it opens.
    auto *widget = static_cast<QToolButton *>(drop->Handle());
    ASSERT_NE(widget->menu(), nullptr);
    EXPECT_EQ(widget->popupMode(), QToolButton::MenuButtonPopup);
    // Emitting the signal by hand fills the menu without opening it on the screen. The entries are
    // therefore counted only after this line.
    emit widget->menu()->aboutToShow();
    EXPECT_EQ(m_form->log, QStringList {u"popup Recent for Drop"_s});
    ASSERT_EQ(widget->menu()->actions().size(), 1);
    // Triggering Qt's action must reach OnClick of the menu item it was made from.
    widget->menu()->actions().value(0)->trigger();
    EXPECT_EQ(m_form->log.last(), u"click Entry"_s);

    // By code, under the button.
    m_form->log.clear();
    // This way opens the popup's own menu, not the one attached to the widget, yet OnPopup must
    // name the same button.
    EXPECT_TRUE(drop->CheckMenuDropdown());
    EXPECT_EQ(m_form->log, QStringList {u"popup Recent for Drop"_s});
    ASSERT_NE(popup->menu(), nullptr);
    EXPECT_TRUE(popup->menu()->isVisible());
    popup->menu()->hide();
    drop->SetDropdownMenu(nullptr);
    EXPECT_FALSE(drop->CheckMenuDropdown());
}

TEST_F(Bars, aStatusBarSitsAtTheBottomWithPanelsSideBySide)
{
    TStatusBar *status = TStatusBar::Create(m_form.get());
    status->SetName(u"Status"_s);
    status->SetParent(m_form.get());
    EXPECT_EQ(status->Align(), alBottom);
    EXPECT_EQ(status->Top() + status->Height(), m_form->ClientHeight());
    const int widths[] = {80, 120, 50};
    for (int width : widths)
        status->Panels()->Add()->SetWidth(width);
    status->Panels()->Items(0)->SetText(u"Запись 1 из 10"_s);
    status->Panels()->Items(2)->SetStyle(psOwnerDraw);
    status->OnDrawPanel = MakeMethod<&TActionProbeForm::DrawPanel>(m_form.get());
    // Panels start where the previous one ends: 0, 80, then 80 + 120 = 200. The third asks for 50
    // but is stretched to the bar's width.
    EXPECT_EQ(status->panelRect(0).Left, 0);
    EXPECT_EQ(status->panelRect(1).Left, 80);
    EXPECT_EQ(status->panelRect(1).Right, 200);
    // The last panel reaches the right edge.
    EXPECT_EQ(status->panelRect(2).Right, status->Width());

    m_form->Show();
    // grab() paints at once, so the handler has run before the log is read. Only panel 2 is
    // owner-drawn, hence a single line.
    status->Handle()->grab();
    EXPECT_EQ(m_form->log, QStringList {u"draw Status 2 200-%1"_s.arg(status->Width())});

    // The simple text replaces the panels.
    m_form->log.clear();
    status->SetSimplePanel(true);
    status->SetSimpleText(u"Готово"_s);
    status->Handle()->grab();
    EXPECT_EQ(m_form->log, QStringList {});

    // Caught by hand instead of with EXPECT_THROW because the message must also name the bad
    // index.
    try {
        status->Panels()->Items(7);
        FAIL() << "no error";
    } catch (const EListError &e) {
        EXPECT_TRUE(e.message().contains(u"7"_s)) << e.message().toStdString();
    }
}

TEST(Clipboard, cyrillicTextWithTabsAndLineBreaksComesBackWhole)
{
    const QString text = u"Код\tНаименование\r\n1\tПервый\r\n2\tВторой"_s;
    Clipboard()->SetAsText(text);
    EXPECT_EQ(Clipboard()->AsText(), text);
    // Text set once is offered under both text formats.
    EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
    EXPECT_TRUE(Clipboard()->HasFormat(CF_UNICODETEXT));
    EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
    Clipboard()->Clear();
    EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
}

TEST(Clipboard, nestedOpenAndClosePairsBalance)
{
    TClipboard *clipboard = Clipboard();
    clipboard->Open();
    clipboard->Open();
    EXPECT_EQ(clipboard->OpenCount(), 2);
    // Set while two opens are pending; the text must survive the closes, including the surplus
    // one.
    clipboard->SetAsText(u"ячейка"_s);
    clipboard->Close();
    EXPECT_EQ(clipboard->OpenCount(), 1);
    clipboard->Close();
    EXPECT_EQ(clipboard->OpenCount(), 0);
    // A Close too many is not a negative count.
    clipboard->Close();
    EXPECT_EQ(clipboard->OpenCount(), 0);
    EXPECT_EQ(clipboard->AsText(), u"ячейка"_s);
}

} // namespace
} // namespace kiv
