/*
 * Checks ActionAvailable and ActionVisible against an action whose OnUpdate handler belongs to a
 * probe. The test writes the wanted states into the probe, the query runs the update, the handler
 * copies them to the action, and the answer must match what was copied. Null actions and an action
 * without handlers are covered too.
 */
#include "foundation/forms/kivlibforms.h"
#include "platform/forms/actions/tcustomaction.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

// Its OnUpdate handler gives the action the states a test chose; OnExecute keeps it handled.
class TUpdateProbe : public TComponent
{
    KIV_CLASS(TUpdateProbe, TComponent)
public:
    bool enabled = true;
    bool visible = true;
    int updates = 0;
    void ActionUpdate(TObject *sender)
    {
        // Counted so that the test can tell a fresh update from an answer read off old states.
        ++updates;
        auto *action = static_cast<TCustomAction *>(sender);
        action->SetEnabled(enabled);
        action->SetVisible(visible);
    }
    void ActionExecute(TObject *) { }

protected:
    using TComponent::TComponent;
};

TEST(ActionAvailableTest, theAnswersComeFromTheStatesTheUpdateLeaves)
{
    OwnedPtr<TComponent> owner(TComponent::Create(nullptr));
    auto *probe = TUpdateProbe::Create(owner.get());
    TAction *action = TAction::Create(owner.get());
    action->OnUpdate = MakeMethod<&TUpdateProbe::ActionUpdate>(probe);
    action->OnExecute = MakeMethod<&TUpdateProbe::ActionExecute>(probe);
    for (const bool enabled : {true, false}) {
        for (const bool visible : {true, false}) {
            SCOPED_TRACE(testing::Message()
                << "update leaves enabled " << enabled << ", visible " << visible);
            probe->enabled = enabled;
            probe->visible = visible;
            for (const bool visibleOnly : {false, true}) {
                // Both states start out true, so a false answer has to come from the update that
                // the query runs.
                action->SetEnabled(true);
                action->SetVisible(true);
                const int updates = probe->updates;
                const bool answer = visibleOnly ? ActionVisible(action) : ActionAvailable(action);
                // With enabled false and visible true, ActionVisible must answer true and
                // ActionAvailable false.
                EXPECT_EQ(answer, visibleOnly ? visible : enabled && visible);
                // One question runs the update once, no more.
                EXPECT_EQ(probe->updates, updates + 1);
            }
        }
    }
}

TEST(ActionAvailableTest, nilIsAvailableAndVisible)
{
    EXPECT_TRUE(ActionAvailable(nullptr));
    EXPECT_TRUE(ActionVisible(nullptr));
}

// The update's own rule holds too: an action nothing would run is not available.
TEST(ActionAvailableTest, anActionWithoutAHandlerIsNotAvailable)
{
    OwnedPtr<TAction> action(TAction::Create(nullptr));
    EXPECT_TRUE(action->Enabled());
    EXPECT_FALSE(ActionAvailable(action.get()));
    EXPECT_TRUE(ActionVisible(action.get()));
}

} // namespace
} // namespace kiv
