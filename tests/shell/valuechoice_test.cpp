/*
 * Checks the dialog that picks one value from a list shown in a grid: filling it, finding a row by
 * typing or by exact text, and closing it with OK, a double click or Cancel. Keys go straight to
 * the grid's OnKeyPress handler, and a manual clock replaces the system's, so the pause that
 * separates two searches can be set to the millisecond. The dialog arguments pass through the same
 * program-wide slot as for the other dialogs, which the fixture empties at the end.
 */
#include "controls/kivpanel.h"
#include "platform/classes/tmessage.h"
#include "platform/core/tickcount.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustomgroupbox.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/forms/kernel/postmessage.h"
#include "platform/grids/tdrawgrid.h"
#include "platform/ui/messagebox.h"
#include "script/args/tya.h"
#include "shell/dialogs/kivsearchself.h"
#include "shelltesting.h"

namespace kiv::valuechoice_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// A clock that moves only when told to.
class ManualTicks : public TickSource
{
public:
    quint64 now = 1000000;
    quint64 ticks() override { return now; }
    void sleep(quint32 milliseconds) override { now += milliseconds; }
};

class ValueChoice : public ShellTest
{
protected:
    ValueChoice()
    {
        // Set before the form exists, so that every tick it reads comes from this clock.
        setTickSource(&clock);
        form.reset(TSearchSelectForm::Create(nullptr));
        // The first item is the title in row 0; the values follow in rows 1 to 10. Three of them
        // begin with the same two letters in rows 3, 4 and 5, one in lower case, which the typing
        // test relies on.
        form->SetItems({u"Значение"_s, u"Архангельск"_s, u"Воронеж"_s, u"Ростов"_s, u"рогачёв"_s,
            u"Рославль"_s, u"Самара"_s, u"Томск"_s, u"Тула"_s, u"Уфа"_s, u"Ярославль"_s});
    }
    ~ValueChoice() override
    {
        // The form goes first, while its clock is still in place. The tick source must then be
        // reset here, because the clock is a member and is destroyed after this body.
        form.reset();
        DiscardPendingDialogArgs();
        setTickSource(nullptr);
    }
    // Typed into the grid, `pause` milliseconds after the key before.
    void type(const QString &text, quint32 pause = 100)
    {
        for (QChar c : text) {
            // Time passes before the key, so the pause counts from the previous key, also for the
            // first letter of a new text.
            clock.sleep(pause);
            QChar key = c;
            // The handler gets the key by reference and sets it to null, which keeps the grid from
            // handling it as well.
            form->SearchGrid->OnKeyPress(form->SearchGrid, key);
            EXPECT_TRUE(key.isNull()) << "every key is consumed";
        }
    }

    ManualTicks clock;
    OwnedPtr<TSearchSelectForm> form;
};

TEST_F(ValueChoice, formHasItsGroupGridAndHiddenTitle)
{
    EXPECT_EQ(form->Caption(), u"Выбор значения"_s);
    EXPECT_EQ(form->ClientWidth(), 345);
    EXPECT_EQ(form->ClientHeight(), 459);
    EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsSizeable);
    EXPECT_EQ(form->BorderIcons(), TBorderIcons {biMaximize});
    EXPECT_FALSE(form->TopPanel->Visible());
    auto *next = static_cast<TMenuItem *>(form->FindComponent(u"WizNextMI"_s));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Caption(), u"OK"_s);
    ASSERT_NE(form->DBGroupBox, nullptr);
    EXPECT_EQ(form->DBGroupBox->Caption(), u"Перечень"_s);
    EXPECT_EQ(form->DBGroupBox->Color(), TColor(0xA88C39));
    EXPECT_EQ(form->DBGroupBox->BorderWidth(), 4);
    TStringGrid *grid = form->SearchGrid;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Parent(), form->DBGroupBox);
    EXPECT_EQ(grid->ColCount(), 2);
    EXPECT_EQ(grid->ColWidths(0), 11);
    EXPECT_EQ(grid->ColWidths(1), 284);
    EXPECT_EQ(grid->DefaultRowHeight(), 16);
    EXPECT_EQ(grid->Color(), TColor(0xE6FFE6));
    EXPECT_EQ(grid->FixedColor(), TColor(0xF1741E));
    EXPECT_FALSE(grid->DefaultDrawing());
    ASSERT_NE(form->Arrows(), nullptr);
    EXPECT_EQ(form->Arrows()->Count(), 1);
}

TEST_F(ValueChoice, itemsFillTheValueColumnUnderTheTitle)
{
    // The title and ten values.
    EXPECT_EQ(form->SearchGrid->RowCount(), 11);
    EXPECT_EQ(form->SearchGrid->Cells(1, 0), u"Значение"_s);
    EXPECT_EQ(form->SearchGrid->Cells(1, 3), u"Ростов"_s);
    form->SearchGrid->SetRow(2);
    EXPECT_EQ(form->SelectedText(), u"Воронеж"_s);
}

TEST_F(ValueChoice, typingQuicklySelectsTheFirstRowBeginningWithItInAnyCase)
{
    type(u"РО"_s);
    // Rows 3, 4 and 5 all begin with these letters, whatever their case; the first one wins.
    EXPECT_EQ(form->SearchGrid->Row(), 3);
    EXPECT_EQ(form->SearchText(), u"РО"_s);
    type(u"г"_s);
    EXPECT_EQ(form->SelectedText(), u"рогачёв"_s);
    // The third letter rules out row 3, and the start of the search moves on to the match in row
    // 4.
    EXPECT_EQ(form->SearchStartRow(), 4);
    type(u"x"_s);
    EXPECT_EQ(form->SelectedText(), u"рогачёв"_s) << "no match keeps the row";
    EXPECT_EQ(form->SearchText(), u"РОгx"_s) << "but the text grows";

    // A pause over 2000 ms starts afresh from the first row.
    type(u"т"_s, 2001);
    EXPECT_EQ(form->SearchText(), u"т"_s);
    EXPECT_EQ(form->SelectedText(), u"Томск"_s);
    type(u"у"_s, 2000);
    EXPECT_EQ(form->SelectedText(), u"Тула"_s) << "2000 ms is not yet a pause";

    // Backspace resets.
    type(u"\b"_s);
    EXPECT_TRUE(form->SearchText().isEmpty());
    // Backspace is not added to the text: it clears it and sends the search back to row 1. The
    // next letter can therefore find row 2, above the row selected now.
    EXPECT_EQ(form->SearchStartRow(), 1);
    type(u"в"_s);
    EXPECT_EQ(form->SelectedText(), u"Воронеж"_s);
}

TEST_F(ValueChoice, the33rdCharacterIsIgnored)
{
    const QString long32 = QString(32, u'я');
    // The 32 keys take 3200 ms together but come 100 ms apart, so the text is not reset: the limit
    // applies to the gap between keys, not to the whole. Most of these keys match no row, and the
    // text grows all the same.
    type(long32);
    EXPECT_EQ(form->SearchText(), long32);
    type(u"я"_s);
    EXPECT_EQ(form->SearchText(), long32);
}

TEST_F(ValueChoice, findRowNeedsAnExactTextAndKeepsTheTopRowInRange)
{
    TStringGrid *grid = form->SearchGrid;
    // Room for the title and five rows.
    grid->SetAlign(alNone);
    // Six rows of 17 pixels and 4 more, 106 in all.
    grid->SetBounds(0, 0, 300, 17 * 6 + 4);
    // A precondition: if all the rows fitted, the grid would have no need to scroll and the checks
    // of the top row would prove nothing.
    ASSERT_LT(grid->VisibleRowCount(), 8);
    form->FindRow(u"ростов"_s);
    // Unlike typing, this search is case-sensitive. Without a match the selection stays on the
    // first row under the title.
    EXPECT_EQ(grid->Row(), 0 + grid->FixedRows()) << "case counts";
    form->FindRow(u"Ростов"_s);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->TopRow(), 3);
    form->FindRow(u"Ярославль"_s);
    EXPECT_EQ(grid->Row(), 10);
    // The last row need not become the top one; it just has to be visible. With five value rows in
    // view, a top row of 6 would show rows 6 to 10.
    EXPECT_GT(grid->TopRow(), 3);
    EXPECT_LE(grid->TopRow(), 10);
    EXPECT_GT(grid->TopRow() + grid->VisibleRowCount(), 10) << "scrolled into view";
    // An empty text matches nothing and leaves the row where it was.
    form->FindRow(QString());
    EXPECT_EQ(grid->Row(), 10);
}

TEST_F(ValueChoice, selectingACellPostsTheRowChangeAndDoubleClickConfirms)
{
    bool canSelect = true;
    form->SearchGrid->OnSelectCell(form->SearchGrid, 1, 5, canSelect);
    // The change is posted, not handled inside the event, so it waits in the queue until the
    // messages are delivered below.
    EXPECT_EQ(PendingMessageCount(form.get(), AMSearchRowChanged), 1);
    flushDeletes();
    EXPECT_EQ(PendingMessageCount(form.get(), AMSearchRowChanged), 0);

    ASSERT_TRUE(form->SearchGrid->OnDblClick.isAssigned());
    form->SearchGrid->OnDblClick(form->SearchGrid);
    EXPECT_EQ(form->ModalResult(), mrOk);
}

TEST_F(ValueChoice, cancelFromTheMenuClicksCancelAndLeavesTheSlotNil)
{
    SetPendingDialogArgs(TYA::CreateArgs(nullptr, {1}));
    form->FormShow(form.get());
    // Clears the result, so that mrCancel below can come from the menu action alone.
    form->SetModalResult(0);
    form->WizCancelAction->SetEnabled(true);
    form->WizCancelAction->Execute();
    EXPECT_EQ(form->ModalResult(), mrCancel);
    EXPECT_EQ(PendingDialogArgs(), nullptr);
    form->SetModalResult(0);
    form->OkBtnClick(form->OkBtn);
    EXPECT_EQ(form->ModalResult(), mrOk);
    // The slot stays nil after OK as well: this form does not leave its choice there.
    EXPECT_EQ(PendingDialogArgs(), nullptr);
}

} // namespace kiv::valuechoice_test
