/*
 * Tests how an accept action decides which branch of a run is taken, and how RunFormEvent finds an
 * object in a form by name and runs it. The gate tests build actions with the fixture's action(),
 * whose switch sets the state at update time, and read the outcome from the shared log. The event
 * tests watch the argument array through a WeakRef, because RunFormEvent takes it over and has to
 * free it even when nothing runs or an exception escapes.
 */
#include "scriptformsfixture.h"

#include <QCoreApplication>

namespace kiv::tytest {
namespace {

using ScriptFormsGate = ScriptFormsTest;

TEST_F(ScriptFormsGate, ARealActionGatesTheRun)
{
    struct Case
    {
        const char *name;
        bool enable;
        bool show;
        bool handled;
        bool refused;
        int executed;
    };
    // An action without an execute handler refuses although it is enabled and visible, just as a
    // disabled or hidden one does.
    for (const Case &c : std::initializer_list<Case> {{"disabled", false, true, true, true, 0},
             {"hidden", true, false, true, true, 0},
             {"without a handler", true, true, false, true, 0},
             {"handled", true, true, true, false, 1}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        TAction *gate = action(c.enable, c.show, c.handled);
        TY *ty = recorded(owner(), u"T"_s);
        ty->SetAcceptAction(gate);
        recorded(ty, u"Refused"_s, -1);
        recorders[u"Refused"_s]->afterCode = -1;
        recorded(ty, u"Taken"_s, 0);
        const OwnedPtr<TYA> array(args());
        // Execute returns 0 for a refusal too, even with the Refused child's after code at -1, so
        // the log and the execution count have to tell the outcomes apart.
        EXPECT_EQ(ty->Execute(array.get()), 0);
        EXPECT_EQ(log.contains(u"Refused:before"_s), c.refused);
        EXPECT_EQ(log.contains(u"Taken:before"_s), !c.refused);
        EXPECT_EQ(switches[gate]->executed, c.executed);
        ty->Free();
    }
}

TEST_F(ScriptFormsGate, OnlyActionsCanBeTheGateAndAFreedOneIsDropped)
{
    TY *ty = TY::Create(owner());
    EXPECT_THROW(ty->SetAcceptAction(TComponent::Create(owner())), EPropertyError);
    TAction *gate = action(true, true);
    ty->SetAcceptAction(gate);
    // Freeing the action has to clear the reference, or a later run would consult a dead object.
    gate->Free();
    EXPECT_EQ(ty->AcceptAction(), nullptr);
}

using RunFormEventTest = ScriptFormsTest;

TEST_F(RunFormEventTest, RunsTheTYOfThatExactNameOrAnswersMinusOne)
{
    TComponent *form = TComponent::Create(owner());
    TComponent *other = TComponent::Create(form);
    // This component is in the right form but has the wrong type, so asking for its name answers
    // -1.
    other->SetName(u"OnSave"_s);
    TY *ty = recorded(form, u"T"_s);
    ty->SetName(u"OnSaveTY"_s);
    recorders[u"T"_s]->afterCode = 4;
    recorded(form, u"U"_s)->SetName(u"Second"_s);

    struct Case
    {
        QString name;
        std::int32_t code;
        QStringList log;
    };
    // The match is case-sensitive: onsavety finds nothing.
    for (const Case &c : std::initializer_list<Case> {
             {u"OnSaveTY"_s, 4, {u"T:before"_s, u"T:scan(0)"_s, u"T:after"_s}},
             {u"onsavety"_s, -1, {}}, {u"OnSave"_s, -1, {}}, {u"Missing"_s, -1, {}}}) {
        SCOPED_TRACE(c.name.toStdString());
        log.clear();
        TYA *array = floats({1});
        const WeakRef<TYA> watch(array);
        EXPECT_EQ(RunFormEvent(form, c.name, array), c.code);
        EXPECT_FALSE(watch);
        EXPECT_EQ(log, c.log);
    }
    TYA *array = args();
    const WeakRef<TYA> watch(array);
    EXPECT_EQ(RunFormEvent(nullptr, u"OnSaveTY"_s, array), -1);
    EXPECT_FALSE(watch);
}

TEST_F(RunFormEventTest, DeliversTheMessagesPostedBeforeIt)
{
    TComponent *form = TComponent::Create(owner());
    TY::Create(form)->SetName(u"Event"_s);
    bool delivered = false;
    // A queued call waits for event processing, so the flag can turn true below only if
    // RunFormEvent processes posted events itself. It does so even for a name it does not find.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&delivered] { delivered = true; }, Qt::QueuedConnection);
    EXPECT_FALSE(delivered);
    EXPECT_EQ(RunFormEvent(form, u"Event"_s, args()), 0);
    EXPECT_TRUE(delivered);
    delivered = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&delivered] { delivered = true; }, Qt::QueuedConnection);
    EXPECT_EQ(RunFormEvent(form, u"Missing"_s, args()), -1);
    EXPECT_TRUE(delivered);
}

TEST_F(RunFormEventTest, ANonPlatformExceptionStillFreesTheArray)
{
    TComponent *form = TComponent::Create(owner());
    TY *ty = recorded(form, u"T"_s);
    ty->SetName(u"Raising"_s);
    recorders[u"T"_s]->inBefore = [] { throw std::runtime_error("not ours"); };
    TYA *array = args();
    const WeakRef<TYA> watch(array);
    // The exception reaches the caller with its type unchanged, and the array is already gone by
    // then.
    EXPECT_THROW(RunFormEvent(form, u"Raising"_s, array), std::runtime_error);
    EXPECT_FALSE(watch);
}

} // namespace
} // namespace kiv::tytest
