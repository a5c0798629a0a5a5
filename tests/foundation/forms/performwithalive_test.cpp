/*
 * Checks how object addresses sent as message arguments are resolved by the handler that receives
 * them. Each table row sends two fresh objects to a TObjectsPanel through one of four calls, which
 * differ in the arguments they register as live. The panel looks both addresses up, keeps what it
 * found and answers with a count, which the test compares with the row. A second test covers an
 * unhandled message and a null control.
 */
#include "foundation/forms/kivlibforms.h"
#include "foundation/kivco.h"
#include "foundation/tkiverror.h"
#include "platform/classes/tmessage.h"
#include "platform/forms/containers/tcustompanel.h"

#include <functional>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

inline constexpr std::uint32_t kObjectsMsg = 0xB480;

// Answers how many of its two message arguments name live objects; a test may free something
// first, as a handler that reaches the objects late would find them.
class TObjectsPanel : public TPanel
{
    KIV_CLASS(TObjectsPanel, TPanel)
public:
    static void describe(ClassBuilder<TObjectsPanel> &c)
    {
        c.message<&TObjectsPanel::AMObjects>(kObjectsMsg);
    }
    void AMObjects(TMessage &message)
    {
        // The hook runs before both lookups, so whatever it frees is already gone when the
        // addresses are resolved.
        if (beforeRead)
            beforeRead();
        first = aliveObjectAt(reinterpret_cast<const void *>(message.WParam));
        second = aliveObjectAt(reinterpret_cast<const void *>(message.LParam));
        // The base of 40 tells a handled message from an unhandled one, which answers 0: no live
        // argument gives 40, one gives 41, two give 42.
        message.Result = (first ? 1 : 0) + (second ? 1 : 0) + 40;
    }

    std::function<void()> beforeRead;
    TObject *first = nullptr;
    TObject *second = nullptr;

protected:
    using TPanel::TPanel;
};

enum class Send {
    Plain,
    Second,
    First,
    Both,
};

struct PerformRow
{
    const char *name;
    Send send;
    // Frees both objects, even in a row that registers just one of them.
    bool freeBeforeRead;
    bool firstResolves;
    bool secondResolves;
};

// Two fresh objects as the arguments; "plain" sends their addresses unregistered.
const PerformRow kPerformRows[] = {
    {"plainAddressesResolveToNothing", Send::Plain, false, false, false},
    {"secondRegistered", Send::Second, false, false, true},
    {"firstRegistered", Send::First, false, true, false},
    {"bothRegistered", Send::Both, false, true, true},
    {"secondFreedBeforeTheHandlerReadsIt", Send::Second, true, false, false},
    {"bothFreedBeforeTheHandlerReadsThem", Send::Both, true, false, false},
};

TEST(PerformWithAliveTest, theHandlerResolvesExactlyTheLiveRegisteredArguments)
{
    RegisterClasses<TObjectsPanel>();
    for (const PerformRow &row : kPerformRows) {
        SCOPED_TRACE(row.name);
        OwnedPtr<TObjectsPanel> panel(TObjectsPanel::Create(nullptr));
        OwnedPtr<TComponent> a(TComponent::Create(nullptr));
        OwnedPtr<TComponent> b(TComponent::Create(nullptr));
        // Resetting the owners inside the handler leaves them null, so nothing is freed twice at
        // the end of the row.
        if (row.freeBeforeRead)
            panel->beforeRead = [&] {
                a.reset();
                b.reset();
            };
        // The addresses are taken as plain integers before the send. An argument passed in this
        // form is not registered, so the handler must resolve it to null even though its object is
        // alive.
        const auto wa = reinterpret_cast<std::intptr_t>(a.get());
        const auto wb = reinterpret_cast<std::intptr_t>(b.get());
        std::intptr_t result = 0;
        switch (row.send) {
        case Send::Plain:
            result = ControlPerform(panel.get(), kObjectsMsg, wa, wb);
            break;
        case Send::Second:
            result = PerformWithAlive(panel.get(), kObjectsMsg, wa, b.get());
            break;
        case Send::First:
            result = PerformWithAliveFirst(panel.get(), kObjectsMsg, a.get(), wb);
            break;
        case Send::Both:
            result = PerformWithAliveBoth(panel.get(), kObjectsMsg, a.get(), b.get());
            break;
        }
        // For secondRegistered this is 40 + 0 + 1 = 41; for bothFreedBeforeTheHandlerReadsThem it
        // is 40, since registration ends with the object's life.
        EXPECT_EQ(result, 40 + int(row.firstResolves) + int(row.secondResolves));
        EXPECT_EQ(panel->first != nullptr, row.firstResolves);
        EXPECT_EQ(panel->second != nullptr, row.secondResolves);
        if (panel->second) {
            EXPECT_EQ(panel->second, b.get());
        }
    }
}

TEST(PerformWithAliveTest, aMessageNobodyHandlesAnswersZeroAndANilControlRaises)
{
    OwnedPtr<TObjectsPanel> panel(TObjectsPanel::Create(nullptr));
    // describe binds kObjectsMsg alone, so the next number reaches no handler of the panel, and 5
    // and 6 are never looked up as addresses.
    EXPECT_EQ(ControlPerform(panel.get(), kObjectsMsg + 1, 5, 6), 0);
    EXPECT_THROW(ControlPerform(nullptr, kObjectsMsg, 0, 0), TKIVError);
    // The object argument is a live one, which leaves the null control as the reason for the
    // raise.
    EXPECT_THROW(PerformWithAlive(nullptr, kObjectsMsg, 0, panel.get()), TKIVError);
}

} // namespace
} // namespace kiv
