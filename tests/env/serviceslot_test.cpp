/*
 * Checks who ends up holding a service slot as holders fill it, give way and are freed. The first
 * half runs a table of caller kinds and slot states against a bare TServiceSlot. The second half
 * lets two components, in the roles of the main data module and the alias list, compete for the
 * IrTrnCtrl and IrVerCtrl slots of the root environment. Holders come in two kinds, an object
 * counted by shared_ptr and a component that ends with Free(), and the slot has to treat both the
 * same way.
 */
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/tcomponent.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Transaction and version actions that do nothing; only who holds the slots matters here.
class TrnActions : public virtual IrTrnCtrl, public virtual IrVerCtrl
{
public:
    bool GetState() override { return false; }
    bool Start() override { return false; }
    bool Stop() override { return false; }
    void SetState(bool) override { }
    bool Commit() override { return false; }
    bool Rollback() override { return false; }
    void SetPending(bool) override { }
};

// The holder kind whose lifetime is a shared_ptr count. Without a component base it has to answer
// QueryInterface itself, and it refuses every interface with the out pointer nulled.
class CountedTrn : public TrnActions
{
public:
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
};

class TTrnComponent : public TComponent, public TrnActions
{
    KIV_CLASS(TTrnComponent, TComponent)

public:
    static void describe(ClassBuilder<TTrnComponent> &c)
    {
        c.implements<IrTrnCtrl>();
        c.implements<IrVerCtrl>();
    }

protected:
    using TComponent::TComponent;
};

// The main data module: installs its actions plainly when created.
class TMainDMStandIn : public TTrnComponent
{
    KIV_CLASS(TMainDMStandIn, TTrnComponent)

protected:
    explicit TMainDMStandIn(TComponent *owner)
        : TTrnComponent(owner)
    {
        // A plain set replaces whoever is in the slot, which lets this module take over from an
        // earlier alias list. The class needs no clearing destructor: a slot whose component
        // holder was freed reads as empty, as the ComponentFreed rows below expect.
        RootEnv()->setService<IrTrnCtrl>(this);
        RootEnv()->setService<IrVerCtrl>(this);
    }
};

// The alias list: stands in for the actions only while nobody else offers them.
class TAliasListStandIn : public TTrnComponent
{
    KIV_CLASS(TAliasListStandIn, TTrnComponent)

protected:
    explicit TAliasListStandIn(TComponent *owner)
        : TTrnComponent(owner)
    {
        RootEnv()->setServiceIfEmpty<IrTrnCtrl>(this);
        RootEnv()->setServiceIfEmpty<IrVerCtrl>(this);
    }
    ~TAliasListStandIn() override
    {
        // The slot is cleared only if it still holds this object. A plain clear would wipe out the
        // main module's actions when it took over during the life of this list.
        RootEnv()->clearServiceIfHeld<IrTrnCtrl>(this);
        RootEnv()->clearServiceIfHeld<IrVerCtrl>(this);
    }
};

enum class Caller { Counted, Component };
// ComponentFreed means the slot was set to a component that has since been freed. It must then act
// like Empty.
enum class Slot { Empty, HeldByCaller, HeldByAnother, ComponentFreed };
enum class After { Caller, Another, Nil };

// One starting state with the outcomes of two separate operations. The clear columns describe
// clearIfHeld on a freshly prepared slot, not on the slot that setIfEmpty left behind.
struct HelperCase
{
    const char *name;
    Caller caller;
    Slot slot;
    // The expected return value of setIfEmpty. It is false for HeldByCaller too, because a slot
    // taken by the caller itself is still not empty.
    bool setFills;
    After afterSet;
    bool clearClears;
    After afterClear;
};

// Both caller kinds have the same four outcomes. Take CountedHeldByCaller: setIfEmpty returns
// false and get() still gives the caller, while clearIfHeld returns true and get() gives null.
const HelperCase kHelperCases[] = {
    {"CountedEmpty", Caller::Counted, Slot::Empty, true, After::Caller, false, After::Nil},
    {"CountedHeldByCaller", Caller::Counted, Slot::HeldByCaller, false, After::Caller, true,
        After::Nil},
    {"CountedHeldByAnother", Caller::Counted, Slot::HeldByAnother, false, After::Another, false,
        After::Another},
    {"CountedComponentFreed", Caller::Counted, Slot::ComponentFreed, true, After::Caller, false,
        After::Nil},
    {"ComponentEmpty", Caller::Component, Slot::Empty, true, After::Caller, false, After::Nil},
    {"ComponentHeldByCaller", Caller::Component, Slot::HeldByCaller, false, After::Caller, true,
        After::Nil},
    {"ComponentHeldByAnother", Caller::Component, Slot::HeldByAnother, false, After::Another, false,
        After::Another},
    {"ComponentComponentFreed", Caller::Component, Slot::ComponentFreed, true, After::Caller, false,
        After::Nil},
};

class SlotHelpers : public testing::TestWithParam<HelperCase>
{
protected:
    void TearDown() override
    {
        // The slot lets go before the components are freed, so it does not refer to a holder that
        // is going away. The counted object needs no step here, since its shared_ptr member
        // releases it.
        slot.clear();
        if (callerComponent)
            callerComponent->Free();
        another->Free();
    }

    // The cast gives both branches the type IrTrnCtrl; the two holder classes have no pointer type
    // in common that the compiler would pick by itself.
    IrTrnCtrl *callerService() const
    {
        return GetParam().caller == Caller::Counted ? static_cast<IrTrnCtrl *>(counted.get())
                                                    : callerComponent;
    }

    // Has to run before the other helpers, because callerComponent is null until then.
    void prepare()
    {
        if (GetParam().caller == Caller::Component)
            callerComponent = TTrnComponent::Create(nullptr);
        switch (GetParam().slot) {
        case Slot::Empty:
            break;
        case Slot::HeldByCaller:
            setCaller();
            break;
        case Slot::HeldByAnother:
            slot.set(another);
            break;
        case Slot::ComponentFreed: {
            TTrnComponent *gone = TTrnComponent::Create(nullptr);
            slot.set(gone);
            gone->Free();
            break;
        }
        }
    }

    // The branches cannot be folded into one argument: a counted holder goes in as a shared_ptr, a
    // component as a bare pointer. The same split returns in setIfEmpty() and clearIfHeld().
    void setCaller()
    {
        if (GetParam().caller == Caller::Counted)
            slot.set(counted);
        else
            slot.set(callerComponent);
    }

    bool setIfEmpty()
    {
        return GetParam().caller == Caller::Counted ? slot.setIfEmpty(counted)
                                                    : slot.setIfEmpty(callerComponent);
    }

    bool clearIfHeld()
    {
        return GetParam().caller == Caller::Counted ? slot.clearIfHeld(counted)
                                                    : slot.clearIfHeld(callerComponent);
    }

    IrTrnCtrl *expected(After after) const
    {
        switch (after) {
        case After::Caller:
            return callerService();
        case After::Another:
            return another;
        case After::Nil:
            break;
        }
        return nullptr;
    }

    TServiceSlot<IrTrnCtrl> slot;
    std::shared_ptr<CountedTrn> counted = std::make_shared<CountedTrn>();
    TTrnComponent *callerComponent = nullptr;
    TTrnComponent *another = TTrnComponent::Create(nullptr);
};

TEST_P(SlotHelpers, SetWhenEmpty)
{
    prepare();
    EXPECT_EQ(setIfEmpty(), GetParam().setFills);
    EXPECT_EQ(slot.get(), expected(GetParam().afterSet));
}

TEST_P(SlotHelpers, ClearWhenHeld)
{
    prepare();
    EXPECT_EQ(clearIfHeld(), GetParam().clearClears);
    EXPECT_EQ(slot.get(), expected(GetParam().afterClear));
}

// The row name becomes part of the test name, so it must be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(RootEnvironment, SlotHelpers, testing::ValuesIn(kHelperCases),
    [](const testing::TestParamInfo<HelperCase> &p) { return std::string(p.param.name); });

// Which of the two stand-ins holds both transaction slots after each step.
class TransactionSlots : public testing::Test
{
protected:
    // A new root environment for each test, so no holder is carried over from the test before.
    void SetUp() override { InitRootEnv(); }
    void TearDown() override { DoneRootEnv(); }

    static void expectHeldBy(TComponent *holder)
    {
        // TComponent and TrnActions are unrelated bases, so only a dynamic_cast can cross between
        // them. A holder without TrnActions would become null and match empty slots, so pass only
        // components that have these actions.
        auto *actions = dynamic_cast<TrnActions *>(holder);
        EXPECT_EQ(RootEnv()->service<IrTrnCtrl>(), static_cast<IrTrnCtrl *>(actions));
        EXPECT_EQ(RootEnv()->service<IrVerCtrl>(), static_cast<IrVerCtrl *>(actions));
    }
};

TEST_F(TransactionSlots, AliasListCreatedAfterTheMainModuleLeavesItsActions)
{
    const OwnedPtr<TMainDMStandIn> mainDM(TMainDMStandIn::Create(nullptr));
    expectHeldBy(mainDM.get());
    TAliasListStandIn *aliases = TAliasListStandIn::Create(nullptr);
    expectHeldBy(mainDM.get());
    // Here the destructor of the list runs while another object holds both slots, and must leave
    // them alone.
    aliases->Free();
    expectHeldBy(mainDM.get());
}

TEST_F(TransactionSlots, MainModuleTakesOverFromAnEarlierAliasList)
{
    TAliasListStandIn *aliases = TAliasListStandIn::Create(nullptr);
    expectHeldBy(aliases);
    // The list is not told that it lost the slots; its destructor finds that out by comparing the
    // holder.
    const OwnedPtr<TMainDMStandIn> mainDM(TMainDMStandIn::Create(nullptr));
    expectHeldBy(mainDM.get());
    aliases->Free();
    expectHeldBy(mainDM.get());
}

TEST_F(TransactionSlots, AliasListAloneClearsTheSlotsItFilled)
{
    TAliasListStandIn *aliases = TAliasListStandIn::Create(nullptr);
    expectHeldBy(aliases);
    aliases->Free();
    EXPECT_EQ(RootEnv()->service<IrTrnCtrl>(), nullptr);
    EXPECT_EQ(RootEnv()->service<IrVerCtrl>(), nullptr);
}

} // namespace
} // namespace kiv
