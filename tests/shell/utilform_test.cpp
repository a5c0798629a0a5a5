/*
 * Checks the base dialogs TUtilForm and TResultForm: their look, how arguments reach them, and how
 * the title panel moves and maximizes the window. Arguments travel through one program-wide slot:
 * the caller puts an array there, FormShow moves it into the form, which then owns it, and OK
 * empties the slot. ExecuteForm runs the same path with a real modal loop, so those tests queue
 * the button click beforehand. The handlers are otherwise called directly, without showing a
 * window.
 */
#include "controls/kivpanel.h"
#include "foundation/forms/kivlibforms.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/graphics/tshape.h"
#include "platform/forms/kernel/tapplication.h"
#include "script/args/tya.h"
#include "script/args/tyrholders.h"
#include "shell/dialogs/kivresf.h"
#include "shell/dialogs/kivutilf.h"
#include "shelltesting.h"

#include <QTimer>

#include <functional>

namespace kiv::utilform_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// Runs `action` from the modal loop that is about to start.
void later(std::function<void()> action)
{
    // A zero timeout does not run the action here: it waits until an event loop handles it. It
    // must therefore be queued before ExecuteForm, which does not return until the dialog is
    // closed.
    QTimer::singleShot(0, std::move(action));
}

// Gives a bare pointer. The tests hand it straight to the slot, which frees it unless a form or
// TakePendingDialogArgs takes it over.
TYA *argsOf(std::initializer_list<ConstArg> values)
{
    return TYA::CreateArgs(nullptr, values);
}

class UtilForm : public ShellTest
{
protected:
    // The slot outlives a test, so an array left there would reach the next form shown.
    ~UtilForm() override { DiscardPendingDialogArgs(); }
};

TEST_F(UtilForm, basesHaveTheirPanelsButtonsAndLooks)
{
    OwnedPtr<TResultForm> form(TResultForm::Create(nullptr));
    EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsSingle);
    EXPECT_EQ(form->BorderIcons(), TBorderIcons {});
    EXPECT_EQ(form->Position(), poScreenCenter);
    EXPECT_EQ(form->ShowInTaskBar(), stNever);
    EXPECT_EQ(form->Color(), TColor(0xF7F5C8));
    EXPECT_EQ(form->ClientWidth(), 480);
    EXPECT_EQ(form->ClientHeight(), 270);
    struct Row
    {
        TPanel *panel;
        TAlign align;
        int height;
        int border;
        TColor color;
    };
    // A height of -1 means it is not checked: the client panel takes whatever room the others
    // leave.
    const Row rows[] {
        {form->ClientPanel, alClient, -1, 0, TColor(0xE6FFE6)},
        {form->ButtomPanel, alBottom, 37, 6, TColor(0xAD7758)},
        {form->TopPanel, alTop, 37, 0, TColor(0xAD7758)},
    };
    for (const Row &row : rows) {
        ASSERT_NE(row.panel, nullptr);
        SCOPED_TRACE(qPrintable(row.panel->Name()));
        EXPECT_EQ(row.panel->Align(), row.align);
        if (row.height >= 0) {
            EXPECT_EQ(row.panel->Height(), row.height);
        }
        EXPECT_EQ(row.panel->BorderWidth(), row.border);
        EXPECT_EQ(row.panel->BevelOuter(), bvNone);
        EXPECT_EQ(row.panel->Color(), row.color);
    }
    ASSERT_NE(form->OkBtn, nullptr);
    ASSERT_NE(form->CancelBtn, nullptr);
    EXPECT_EQ(form->OkBtn->Caption(), u"OK"_s);
    EXPECT_EQ(form->CancelBtn->Caption(), u"Отмена"_s);
    EXPECT_EQ(form->OkBtn->ModalResult(), mrOk);
    EXPECT_EQ(form->CancelBtn->ModalResult(), mrCancel);
    EXPECT_TRUE(form->OkBtn->Default());
    EXPECT_TRUE(form->CancelBtn->Cancel());
    EXPECT_EQ(form->OkBtn->Width(), 75);
    EXPECT_EQ(form->CancelBtn->Width(), 75);
    ASSERT_NE(form->ResShape1, nullptr);
    EXPECT_EQ(form->ResShape1->Width(), 12);
    EXPECT_FALSE(form->ResShape1->Visible());
    // From the right: Cancel, the spacer, OK.
    EXPECT_GT(form->CancelBtn->Left(), form->ResShape1->Left());
    EXPECT_GT(form->ResShape1->Left(), form->OkBtn->Left());
    // Cancel ends exactly at the inner edge of the panel's border. For a panel 480 wide with a
    // border of 6 that is 474, so the button, 75 wide, begins at 399.
    EXPECT_EQ(form->CancelBtn->Left() + form->CancelBtn->Width(),
        form->ButtomPanel->ClientWidth() - form->ButtomPanel->BorderWidth());
}

TEST_F(UtilForm, showingTakesTheArgumentsOutOfTheSlotAndOkEmptiesIt)
{
    OwnedPtr<TUtilForm> form(TUtilForm::Create(nullptr));
    EXPECT_EQ(form->Caption(), u"UtilForm"_s);
    TYA *given = argsOf({7, u"семь"_s});
    SetPendingDialogArgs(given);
    form->FormShow(form.get());
    EXPECT_EQ(PendingDialogArgs(), nullptr);
    // Compares pointers: the array is handed over, not copied, which is why the slot has to be nil
    // by now.
    EXPECT_EQ(form->Args(), given) << "the form owns the array now";
    // A second showing with nothing waiting frees the first array and gets an empty one.
    form->FormShow(form.get());
    ASSERT_NE(form->Args(), nullptr);
    EXPECT_EQ(form->Args()->Count(), 0);
    // OK frees whatever waits in the slot.
    SetPendingDialogArgs(argsOf({1}));
    form->OkBtnClick(form.get());
    EXPECT_EQ(PendingDialogArgs(), nullptr);
    // Putting in an array frees the one there; taking out hands it over.
    SetPendingDialogArgs(argsOf({1}));
    SetPendingDialogArgs(argsOf({2}));
    // Taking passes ownership to the caller, hence the owning pointer. The value 2 shows that the
    // second array replaced the first.
    OwnedPtr<TYA> taken(TakePendingDialogArgs());
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(static_cast<tyrInteger *>(taken->Top())->Value(), 2);
    EXPECT_EQ(PendingDialogArgs(), nullptr);
}

TEST_F(UtilForm, aCancelledDialogLeavesTheSlotNilAndAConfirmedOneItsResult)
{
    TCustomForm *kept = nullptr;
    SetPendingDialogArgs(argsOf({3}));
    // Captured by reference, because the variable is still null at this point and is filled before
    // the click runs.
    later([&kept] { static_cast<TResultForm *>(kept)->CancelBtn->Click(); });
    // The form is made by ExecuteForm; the timer finds it through the variable.
    EXPECT_EQ(ExecuteForm(TResultForm::classInfo(), kept), mrCancel);
    EXPECT_EQ(PendingDialogArgs(), nullptr);
    ASSERT_NE(kept, nullptr);
    auto *form = static_cast<TResultForm *>(kept);
    ASSERT_NE(form->Args(), nullptr);
    // Cancel does not touch what the form took at showing: the array with the single 3 is still
    // there.
    EXPECT_EQ(form->Args()->Count(), 1);

    later([form] { form->OkBtn->Click(); });
    EXPECT_EQ(ExecuteForm(TResultForm::classInfo(), kept), mrOk);
    EXPECT_EQ(kept, form) << "made once and kept";
    EXPECT_EQ(PendingDialogArgs(), nullptr) << "the base puts no result of its own";
    // The slot was nil at this second showing, so the kept form swapped its old array for an empty
    // one.
    EXPECT_EQ(form->Args()->Count(), 0);
    // ExecuteForm keeps the form alive between calls, so the test has to free it.
    kept->Free();
}

TEST_F(UtilForm, titlePanelMaximizesOnDoubleClickAndDragsTheForm)
{
    OwnedPtr<TResultForm> form(TResultForm::Create(nullptr));
    // An anchor of -1 means that no drag is going on; mouse moves are then ignored.
    EXPECT_EQ(form->AnchorX(), -1);
    EXPECT_EQ(form->AnchorY(), -1);
    form->SetBounds(100, 80, 400, 300);
    form->ResultPanelMouseMove(form->TopPanel, {}, 50, 50);
    EXPECT_EQ(form->Left(), 100) << "no drag without a press";
    form->ResultPanelMouseDown(form->TopPanel, mbLeft, {}, 10, 5);
    form->ResultPanelMouseMove(form->TopPanel, {}, 30, 25);
    // The form moves by the distance from the pressed point: 100 + (30 - 10) = 120 across and 80 +
    // (25 - 5) = 100 down.
    EXPECT_EQ(form->Left(), 120);
    EXPECT_EQ(form->Top(), 100);
    form->ResultPanelMouseUp(form->TopPanel, mbLeft, {}, 30, 25);
    form->ResultPanelMouseMove(form->TopPanel, {}, 60, 60);
    EXPECT_EQ(form->Left(), 120);

    // A double click begins with a press, which sets the anchor. If it stayed set, the next mouse
    // move would drag the window that was just maximized.
    form->ResultPanelMouseDown(form->TopPanel, mbLeft, {}, 1, 1);
    ASSERT_TRUE(form->TopPanel->OnDblClick.isAssigned());
    form->TopPanel->OnDblClick(form->TopPanel);
    EXPECT_EQ(form->WindowState(), wsMaximized);
    EXPECT_EQ(form->AnchorX(), -1) << "the double click ends a drag";
    // The same handler toggles, so a second double click restores the window.
    form->TopPanel->OnDblClick(form->TopPanel);
    EXPECT_EQ(form->WindowState(), wsNormal);
}

TEST_F(UtilForm, captionGoesToTheTitlePanelOnlyWhenItHasItsOwnFont)
{
    OwnedPtr<TResultForm> form(TResultForm::Create(nullptr));
    // The dash is a marker: it must survive the first SetCaption, when the panel uses its parent's
    // font, and be replaced by the second, when it has its own.
    form->TopPanel->SetCaption(u"-"_s);
    form->TopPanel->SetParentFont(true);
    form->SetCaption(u"Первый"_s);
    EXPECT_EQ(form->Caption(), u"Первый"_s);
    EXPECT_EQ(form->TopPanel->Caption(), u"-"_s);
    form->TopPanel->SetParentFont(false);
    form->SetCaption(u"Второй"_s);
    EXPECT_EQ(form->TopPanel->Caption(), u"Второй"_s);
}

} // namespace kiv::utilform_test
