/*
 * Checks what ShowModalForm does to the active form around the modal loop: it disables the caller,
 * runs the loop, then enables the caller and gives its focus back where that is still possible.
 * The fixture shows and activates a caller form and prepares a modal one. Because ShowModalForm
 * blocks until the form is closed, each test that enters the loop sets onShow first, and that
 * handler queues the button click that ends it.
 */
#include "foundation/forms/kivlibforms.h"
#include "foundation/tkiverror.h"
#include "modalprobe.h"
#include "platform/core/exceptions.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tscreen.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// A shown caller form, active, with its second edit focused; a modal form read from its text.
class ShowModalFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_caller = readProbeForm(kCallerFormText);
        m_modal = readProbeForm(kModalFormText);
        m_edit = static_cast<TEdit *>(m_caller->FindComponent(u"Edit2"_s));
        m_button = static_cast<TButton *>(m_modal->FindComponent(u"CloseButton"_s));
        activate(m_caller.get(), m_edit);
    }

    // Activation arrives through events, so they are processed before the screen is asked for its
    // active form. The ASSERT leaves only this helper; the calling test goes on.
    static void activate(TCustomForm *form, TWinControl *control)
    {
        form->Show();
        if (control)
            control->SetFocus();
        QApplication::setActiveWindow(form->Handle());
        QCoreApplication::processEvents();
        ASSERT_EQ(Screen()->ActiveForm(), form);
    }

    // OnShow notes whether the caller is enabled; the button is then clicked from the loop.
    void closeFromTheLoop(std::function<void()> beforeClick = {})
    {
        // The callbacks run after this method has returned, so beforeClick is captured by value.
        m_modal->onShow = [this, beforeClick] {
            m_callerEnabledInLoop = m_caller->Enabled();
            runLater([this, beforeClick] {
                if (beforeClick)
                    beforeClick();
                m_button->Click();
            });
        };
    }

    OwnedPtr<TModalProbeForm> m_caller;
    OwnedPtr<TModalProbeForm> m_modal;
    TEdit *m_edit = nullptr;
    TButton *m_button = nullptr;
    // Empty until OnShow has run, so a handler that never ran is not mistaken for a disabled
    // caller.
    std::optional<bool> m_callerEnabledInLoop;
};

TEST_F(ShowModalFormTest, theCallerIsDisabledDuringTheLoopAndGetsItsFocusBack)
{
    // Clearing the active control inside the loop makes the later check prove that the focus was
    // given back, not merely left in place.
    closeFromTheLoop([this] { m_caller->SetActiveControl(nullptr); });
    EXPECT_EQ(ShowModalForm(m_modal.get()), mrOk);
    EXPECT_EQ(m_callerEnabledInLoop, std::optional<bool>(false));
    EXPECT_TRUE(m_caller->Enabled());
    EXPECT_EQ(m_caller->ActiveControl(), m_edit);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_edit->Focused());
    EXPECT_FALSE(m_modal->Visible());
}

TEST_F(ShowModalFormTest, whatTheLoopFreesIsNotTouchedAfterwards)
{
    struct Row
    {
        const char *name;
        bool freeForm;
        bool freeEdit;
    };
    for (const Row row : {Row {"callerForm", true, false}, Row {"callersEdit", false, true}}) {
        SCOPED_TRACE(row.name);
        // Builds fresh forms for each row, because the row before has freed the caller or its
        // edit.
        SetUp();
        // Can be tested after the form is gone, unlike a raw pointer.
        const WeakRef<TCustomForm> caller(m_caller.get());
        closeFromTheLoop([this, row] {
            if (row.freeForm)
                m_caller.reset();
            // m_edit dangles from here until the next SetUp assigns it again.
            if (row.freeEdit)
                m_edit->Free();
        });
        EXPECT_EQ(ShowModalForm(m_modal.get()), mrOk);
        EXPECT_EQ(bool(caller), !row.freeForm);
        if (caller) {
            EXPECT_TRUE(caller->Enabled());
            EXPECT_EQ(caller->ActiveControl(), nullptr);
        }
    }
}

// Regression: an active control that the loop hid was given back, and setting it raised after a
// modal form that had ended well.
TEST_F(ShowModalFormTest, aControlThatCanNoLongerTakeTheFocusIsNotGivenBack)
{
    closeFromTheLoop([this] { m_edit->SetVisible(false); });
    EXPECT_EQ(ShowModalForm(m_modal.get()), mrOk);
    EXPECT_TRUE(m_caller->Enabled());
    EXPECT_EQ(m_caller->ActiveControl(), nullptr);
}

TEST_F(ShowModalFormTest, whenTheShowingRaisesTheCallerIsEnabledAgainAndTheErrorGoesOn)
{
    // A form that is already visible cannot be shown modally, which provokes the raise before any
    // loop runs, so no click is queued.
    m_modal->Show();
    EXPECT_THROW(ShowModalForm(m_modal.get()), EInvalidOperation);
    EXPECT_TRUE(m_caller->Enabled());
    EXPECT_EQ(m_caller->ActiveControl(), m_edit);
}

TEST_F(ShowModalFormTest, theActiveFormShownItselfIsNotDisabled)
{
    activate(m_modal.get(), nullptr);
    // Hidden, the form can be shown modally again, yet the screen still reports it as active. The
    // ASSERT below secures that starting point, where the form to show and the active form are the
    // same.
    m_modal->Hide();
    QCoreApplication::processEvents();
    ASSERT_EQ(Screen()->ActiveForm(), m_modal.get());
    bool enabledInLoop = false;
    m_modal->onShow = [&] {
        // Disabling the active form here would disable the very form the user has to close.
        enabledInLoop = m_modal->Enabled();
        runLater([this] { m_button->Click(); });
    };
    EXPECT_EQ(ShowModalForm(m_modal.get()), mrOk);
    EXPECT_TRUE(enabledInLoop);
    EXPECT_TRUE(m_caller->Enabled());
}

TEST(ShowModalFormBadInput, aNilFormRaises)
{
    EXPECT_THROW(ShowModalForm(nullptr), TKIVError);
}

} // namespace
} // namespace kiv
