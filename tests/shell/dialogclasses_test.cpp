/*
 * Creates the shell's result dialogs without an owner and checks what their stored forms leave in
 * them. Components are looked up by their streamed name and then compared with the typed fields of
 * the form, so a wrong class and an unbound field both show up. Positions are checked by
 * arithmetic on border and client widths, so the tests hold at whatever size the form is stored
 * with. The last test goes the other way: it reads a text over a living dialog and expects the
 * properties, and the layout that follows from them, to change.
 */
#include "controls/kivctrls.h"
#include "controls/kivpanel.h"
#include "platform/classes/componentstreaming.h"
#include "platform/core/streamstring.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/grids/tdrawgrid.h"
#include "shell/dialogs/kivcalcf.h"
#include "shell/dialogs/kivsearchf.h"
#include "shell/dialogs/kivsearchself.h"
#include "shelltesting.h"

#include <functional>

namespace kiv::dialogclasses_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

class DialogClasses : public ShellTest
{ };

// Every result dialog takes its OK and Cancel from the base's stored form: aligned buttons, right
// to left Cancel and OK, with the fields bound to them.
TEST_F(DialogClasses, resultDialogsCarryAlignedButtonsFromTheBase)
{
    struct Row
    {
        const char *name;
        std::function<TResultForm *()> make;
        // The modal result stored on OK. With mrNone the button click alone does not close the
        // dialog.
        int okResult;
    };
    // The rows hold factories, not forms, so each dialog is created inside the loop under its own
    // trace and destroyed before the next one.
    const Row rows[] {
        {"result form", [] { return TResultForm::Create(nullptr); }, mrOk},
        {"calculator", [] { return TCalculatorForm::Create(nullptr); }, mrOk},
        {"value choice", [] { return TSearchSelectForm::Create(nullptr); }, mrOk},
        // The search dialog closes itself from its OK handler.
        {"search dialog", [] { return TSearchForm::Create(nullptr); }, mrNone},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        OwnedPtr<TResultForm> form(row.make());
        ASSERT_NE(form, nullptr);
        TComponent *ok = form->FindComponent(u"OkBtn"_s);
        TComponent *cancel = form->FindComponent(u"CancelBtn"_s);
        ASSERT_NE(ok, nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(ok->ClassName(), u"TAlignedBitBtn"_s);
        EXPECT_EQ(cancel->ClassName(), u"TAlignedBitBtn"_s);
        // Compares pointers: the field must be the very component found by name, not a second
        // button of the same class.
        EXPECT_EQ(form->OkBtn, ok);
        EXPECT_EQ(form->CancelBtn, cancel);
        for (TAlignedBitBtn *button : {form->OkBtn, form->CancelBtn}) {
            SCOPED_TRACE(qPrintable(button->Name()));
            EXPECT_EQ(button->Parent(), form->ButtomPanel);
            EXPECT_EQ(button->Align(), alRight);
            EXPECT_EQ(button->Width(), 75);
            EXPECT_TRUE(button->Visible());
        }
        EXPECT_EQ(form->OkBtn->Caption(), u"OK"_s);
        EXPECT_EQ(form->OkBtn->ModalResult(), row.okResult);
        EXPECT_TRUE(form->OkBtn->Default());
        EXPECT_EQ(form->CancelBtn->Caption(), u"Отмена"_s);
        EXPECT_EQ(form->CancelBtn->ModalResult(), mrCancel);
        EXPECT_TRUE(form->CancelBtn->Cancel());
        // Cancel ends where the panel's border begins, and OK ends where Cancel starts. With a
        // client width of 300 and a border of 5, Cancel would span 220 to 295 and OK 145 to 220.
        EXPECT_EQ(form->CancelBtn->Left() + form->CancelBtn->Width(),
            form->ButtomPanel->ClientWidth() - form->ButtomPanel->BorderWidth());
        // The spacer is hidden and takes no room.
        EXPECT_EQ(form->OkBtn->Left() + form->OkBtn->Width(), form->CancelBtn->Left());
    }
}

TEST_F(DialogClasses, valueChoiceListsInAFilterGroupBoxWithItsStoredBorder)
{
    OwnedPtr<TSearchSelectForm> form(TSearchSelectForm::Create(nullptr));
    TComponent *box = form->FindComponent(u"DBGroupBox"_s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ClassName(), u"TKIVFilterGroupBox"_s);
    ASSERT_EQ(form->DBGroupBox, box);
    TKIVFilterGroupBox *group = form->DBGroupBox;
    EXPECT_EQ(group->BorderWidth(), 4);
    EXPECT_EQ(group->BaseCaption(), u"Перечень"_s);
    EXPECT_EQ(group->Caption(), u"Перечень"_s) << "no data source: the caption as stored";
    EXPECT_EQ(group->DataSource(), nullptr);
    EXPECT_EQ(group->Parent(), form->ClientPanel);
    EXPECT_EQ(group->Align(), alClient);
    ASSERT_NE(form->SearchGrid, nullptr);
    EXPECT_EQ(form->SearchGrid->Parent(), group);
    // Left is measured inside the group box, so the border of 4 checked above is the least offset
    // on either side.
    EXPECT_GE(form->SearchGrid->Left(), 4) << "the grid sits inside the border";
    EXPECT_LE(form->SearchGrid->Left() + form->SearchGrid->Width(), group->Width() - 4);
}

// A stored text that amends the dialogs may set what only the aligned button and the filter box
// publish.
TEST_F(DialogClasses, aStoredTextSetsTheFilterBoxAndButtonProperties)
{
    OwnedPtr<TSearchSelectForm> form(TSearchSelectForm::Create(nullptr));
    // Both properties must start out true, otherwise finding them false after the read would prove
    // nothing.
    ASSERT_TRUE(form->DBGroupBox->FilterVisible());
    ASSERT_TRUE(form->DBGroupBox->RecCountVisible());
    // The text names the form by its current Name. Its "inherited" entries repeat the nesting of
    // the panels, so they address components that already exist and list only the properties to
    // change.
    TStringStream text(u"inherited "_s + form->Name() + uR"(: TSearchSelectForm
  inherited ClientPanel: TPanel
    inherited DBGroupBox: TKIVFilterGroupBox
      FilterVisible = False
      RecCountVisible = False
    end
  end
  inherited ButtomPanel: TPanel
    inherited OkBtn: TAlignedBitBtn
      Align = alLeft
    end
  end
end
)"_s);
    ReadComponent(&text, form.get());
    EXPECT_FALSE(form->DBGroupBox->FilterVisible());
    EXPECT_FALSE(form->DBGroupBox->RecCountVisible());
    EXPECT_EQ(form->OkBtn->Align(), alLeft);
    // OK has moved to the left edge, starting right after the panel's border, while Cancel, which
    // the text does not mention, stays to its right.
    EXPECT_LT(form->OkBtn->Left(), form->CancelBtn->Left());
    EXPECT_EQ(form->OkBtn->Left(), form->ButtomPanel->BorderWidth());
}

} // namespace kiv::dialogclasses_test
