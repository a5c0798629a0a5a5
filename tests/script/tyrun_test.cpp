/*
 * Checks how a TY runs: the step before, the optional action gate and accept handler, the scan of
 * the owned children, and the step after. A code travels through these steps; a child runs only
 * when its OnResult equals the current code, and what it answers becomes the code for the siblings
 * after it. Recorders write each step into a shared log, so most tests compare the whole order of
 * calls and not just the final code. The later tests cover exceptions, objects freed in the middle
 * of a run, reading and writing a tree, and names.
 */
#include "platform/classes/componentstreaming.h"
#include "platform/classes/treader.h"
#include "platform/classes/twriter.h"
#include "platform/core/streamstring.h"
#include "tyfixture.h"

#include <stdexcept>

namespace kiv::tytest {
namespace {

// Hooks that call components named "Action…" actions; what they answer is set by the test.
struct FakeGate
{
    // Static, because the hooks are lambdas without captures. The values outlive a test, so each
    // test that uses the gate calls install first.
    static inline bool available = true;
    static inline bool handled = true;
    static inline QStringList calls;

    static void install()
    {
        available = true;
        handled = true;
        calls.clear();
        ScriptFormsHooks hooks;
        // An action is known by its name alone, so a component must be named before it is given to
        // SetAcceptAction.
        hooks.isAction = [](TComponent *c) { return c->Name().startsWith(u"Action"_s); };
        hooks.actionAvailable = [](TComponent *c) {
            // Logged before answering, so a refused action still leaves its trace in calls.
            calls << u"update "_s + c->Name();
            return available;
        };
        hooks.executeAction = [](TComponent *c) {
            calls << u"execute "_s + c->Name();
            return handled;
        };
        // Called last, when the hooks are filled in.
        SetScriptFormsHooks(hooks);
    }
};

using TyRun = TyTest;

// The plainest run: no handlers and no children, so the starting code 0 comes out unchanged.
TEST_F(TyRun, ATYWithoutEventsOrChildrenAnswersZero)
{
    TY *ty = TY::Create(owner());
    const OwnedPtr<TYA> array(args());
    EXPECT_EQ(ty->Execute(array.get()), 0);
    EXPECT_EQ(ty->OnResult(), 0);
}

// The code stays 0 throughout, so A and C run, while B (-1) and D (3) leave no trace in the log.
// The number in scan(...) is the code with which that TY's scan ended.
TEST_F(TyRun, ChildrenRunInOrderWhileTheirResultCodeMatches)
{
    TY *root = recorded(owner(), u"R"_s);
    recorded(root, u"A"_s, 0);
    recorded(root, u"B"_s, -1);
    recorded(root, u"C"_s, 0);
    recorded(root, u"D"_s, 3);
    const OwnedPtr<TYA> array(args());
    EXPECT_EQ(root->Execute(array.get()), 0);
    EXPECT_EQ(log,
        QStringList({u"R:before"_s, u"A:before"_s, u"A:scan(0)"_s, u"A:after"_s, u"C:before"_s,
            u"C:scan(0)"_s, u"C:after"_s, u"R:scan(0)"_s, u"R:after"_s}));
}

// R answers -1 before its scan, so A and C, which wait for 0, are passed over. After the scan -1
// is raised to 0, which lets AfterIt run, and its 9 is the final answer.
TEST_F(TyRun, ARefusalRunsTheChildrenWaitingForItAndStillEndsInAfterIt)
{
    TY *root = recorded(owner(), u"R"_s);
    recorders[u"R"_s]->beforeCode = -1;
    recorders[u"R"_s]->afterCode = 9;
    recorded(root, u"A"_s, 0);
    recorded(root, u"B"_s, -1);
    // Keeps the code at -1 after B. If B answered 0, C would match and run as well.
    recorders[u"B"_s]->afterCode = -1;
    recorded(root, u"C"_s, 0);
    const OwnedPtr<TYA> array(args());
    EXPECT_EQ(root->Execute(array.get()), 9);
    EXPECT_EQ(log,
        QStringList({u"R:before"_s, u"B:before"_s, u"B:scan(0)"_s, u"B:after"_s, u"R:scan(-1)"_s,
            u"R:after"_s}));
}

// A answers 3, so B is skipped and C runs; C answers 0, which lets D run in turn. The scan only
// moves forward: B is not visited again when the code returns to 0.
TEST_F(TyRun, ACodeFromAChildSelectsTheLaterChildrenWaitingForIt)
{
    TY *root = recorded(owner(), u"R"_s);
    recorded(root, u"A"_s, 0);
    recorders[u"A"_s]->afterCode = 3;
    recorded(root, u"B"_s, 0);
    recorded(root, u"C"_s, 3);
    recorded(root, u"D"_s, 0);
    const OwnedPtr<TYA> array(args());
    EXPECT_EQ(root->Execute(array.get()), 0);
    EXPECT_EQ(log,
        QStringList({u"R:before"_s, u"A:before"_s, u"A:scan(0)"_s, u"A:after"_s, u"C:before"_s,
            u"C:scan(0)"_s, u"C:after"_s, u"D:before"_s, u"D:scan(0)"_s, u"D:after"_s,
            u"R:scan(0)"_s, u"R:after"_s}));
}

// After the scan a negative code goes up by one: -1 becomes 0 and -2 becomes -1. AfterIt runs only
// if the code is then 0, so a refusal of -2 stays a refusal of -1 for the parent.
TEST_F(TyRun, NegativeCodesAreRaisedByOneAfterTheScan)
{
    struct Case
    {
        std::int32_t scanned;
        std::int32_t result;
        bool after;
    };
    for (const Case &c : std::initializer_list<Case> {
             {-1, 0, true}, {-2, -1, false}, {0, 0, true}, {2, 2, false}, {1, 1, false}}) {
        SCOPED_TRACE(c.scanned);
        log.clear();
        TY *ty = recorded(owner(), u"T"_s);
        recorders[u"T"_s]->scanCode = c.scanned;
        // Set to 0 so that the result of the two rows that reach AfterIt is the raised code and
        // not some other answer.
        recorders[u"T"_s]->afterCode = 0;
        const OwnedPtr<TYA> array(args());
        EXPECT_EQ(ty->Execute(array.get()), c.result);
        EXPECT_EQ(log.contains(u"T:after"_s), c.after);
        ty->Free();
    }
}

// The handler's flag starts as true only if the code before it was 0. Its answer then replaces
// that code: with 4 and accept set, the child waiting for 0 runs, and the 4 is lost.
TEST_F(TyRun, OnAcceptStartsFromTheBeforeCodeAndAnswersZeroOrRefusal)
{
    struct Case
    {
        std::int32_t before;
        bool accept;
        bool start;
        QStringList children;
    };
    for (const Case &c : std::initializer_list<Case> {{4, false, false, {u"W:before"_s}},
             {4, true, false, {u"Z:before"_s}}, {0, true, true, {u"Z:before"_s}},
             {0, false, true, {u"W:before"_s}}}) {
        SCOPED_TRACE((u"%1 %2"_s.arg(c.before).arg(c.accept)).toStdString());
        log.clear();
        TY *ty = recorded(owner(), u"T"_s, 0, true);
        recorders[u"T"_s]->beforeCode = c.before;
        recorders[u"T"_s]->accept = c.accept;
        recorded(ty, u"W"_s, -1);
        // W stands before Z, so an answer of 0 from W would start Z too and spoil the check of the
        // chosen branch.
        recorders[u"W"_s]->afterCode = -1;
        recorded(ty, u"Z"_s, 0);
        const OwnedPtr<TYA> array(args());
        EXPECT_EQ(ty->Execute(array.get()), 0);
        EXPECT_EQ(recorders[u"T"_s]->acceptStart, c.start);
        for (const QString &child : {u"W:before"_s, u"Z:before"_s})
            EXPECT_EQ(log.contains(child), c.children.contains(child)) << child.toStdString();
        // A refusal turns into 0 after the scan: AfterIt runs either way.
        EXPECT_TRUE(log.contains(u"T:after"_s));
        ty->Free();
    }
}

// The action is updated first and executed only if that says it is available. Either refusal gives
// -1, which the child W waits for.
TEST_F(TyRun, TheActionGateRefusesAnUnavailableOrUnhandledAction)
{
    FakeGate::install();
    TComponent *action = TComponent::Create(owner());
    action->SetName(u"Action1"_s);
    struct Case
    {
        bool available;
        bool handled;
        QStringList calls;
        bool childForRefusal;
    };
    // In the first row handled is true but must not matter, as an unavailable action is not
    // executed.
    for (const Case &c : std::initializer_list<Case> {{false, true, {u"update Action1"_s}, true},
             {true, false, {u"update Action1"_s, u"execute Action1"_s}, true},
             {true, true, {u"update Action1"_s, u"execute Action1"_s}, false}}) {
        SCOPED_TRACE((u"%1 %2"_s.arg(c.available).arg(c.handled)).toStdString());
        FakeGate::calls.clear();
        FakeGate::available = c.available;
        FakeGate::handled = c.handled;
        log.clear();
        TY *ty = recorded(owner(), u"T"_s);
        // The name set above already makes this component an action for the hook; otherwise this
        // call would raise.
        ty->SetAcceptAction(action);
        recorded(ty, u"W"_s, -1);
        const OwnedPtr<TYA> array(args());
        ty->Execute(array.get());
        EXPECT_EQ(FakeGate::calls, c.calls);
        EXPECT_EQ(log.contains(u"W:before"_s), c.childForRefusal);
        ty->Free();
    }
}

// The test counts on no hooks being set when it starts, so install must not move above the first
// check.
TEST_F(TyRun, OnlyWhatTheHooksCallAnActionCanBeTheGateAndAFreedOneLeavesIt)
{
    TY *ty = TY::Create(owner());
    TComponent *action = TComponent::Create(owner());
    action->SetName(u"Action1"_s);
    // Without hooks nothing is an action.
    EXPECT_THROW(ty->SetAcceptAction(action), EPropertyError);
    FakeGate::install();
    TComponent *other = TComponent::Create(owner());
    other->SetName(u"Other"_s);
    EXPECT_THROW(ty->SetAcceptAction(other), EPropertyError);
    ty->SetAcceptAction(action);
    EXPECT_EQ(ty->AcceptAction(), action);
    action->Free();
    // The TY does not own its gate, so it must drop the reference when the action is freed.
    EXPECT_EQ(ty->AcceptAction(), nullptr);
    const OwnedPtr<TYA> array(args());
    // With the gate gone the run goes on as if none had been set, and no hook is called.
    EXPECT_EQ(ty->Execute(array.get()), 0);
    EXPECT_TRUE(FakeGate::calls.isEmpty());
}

// A shows its own exception and gives its parent 1. B waits for 0 and is skipped; F waits for 1
// and runs.
TEST_F(TyRun, ARaisingChildIsShownOnceByItselfAndItsParentGoesOnWithOne)
{
    TY *root = recorded(owner(), u"R"_s);
    recorded(root, u"A"_s, 0);
    recorders[u"A"_s]->inBefore = [] { throw EConvertError(u"сбой"_s); };
    recorded(root, u"B"_s, 0);
    recorded(root, u"F"_s, 1);
    // Leaves the code at 1, so R ends its scan with 1 and does not reach its AfterIt. An answer of
    // 0 would have resumed the normal course.
    recorders[u"F"_s]->afterCode = 1;
    const OwnedPtr<TYA> array(args());
    EXPECT_EQ(root->Execute(array.get()), 1);
    EXPECT_EQ(log,
        QStringList({u"R:before"_s, u"A:before"_s, u"F:before"_s, u"F:scan(0)"_s, u"F:after"_s,
            u"R:scan(1)"_s}));
    // Exactly one message: the parent sees only a code and must not show the error again.
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_TRUE(presenter.requests[0].text.startsWith(u"Ошибка выполнения:"_s));
    EXPECT_TRUE(presenter.requests[0].text.contains(u"сбой"_s));
}

// EAbort stops the TY like any other error of the platform, with code 1, but shows nothing. A
// standard C++ exception is not turned into a code and leaves Execute.
TEST_F(TyRun, AnAbortGivesOneSilentlyAndOtherExceptionsPassOn)
{
    TY *ty = recorded(owner(), u"T"_s);
    recorders[u"T"_s]->inAfter = [] { throw EAbort(u"тихо"_s); };
    const OwnedPtr<TYA> array(args());
    EXPECT_EQ(ty->Execute(array.get()), 1);
    EXPECT_TRUE(presenter.requests.isEmpty());

    recorders[u"T"_s]->inAfter = [] { throw std::runtime_error("not ours"); };
    EXPECT_THROW(ty->Execute(array.get()), std::runtime_error);
    EXPECT_TRUE(presenter.requests.isEmpty());
}

// RunArgs takes over the array, unlike Execute, where these tests keep it in an OwnedPtr. The weak
// references show that it is gone on both ways out, by return and by exception.
TEST_F(TyRun, RunArgsFreesTheArrayWhateverHappens)
{
    TY *ty = recorded(owner(), u"T"_s);
    TYA *array = floats({1});
    const WeakRef<TYA> watch(array);
    EXPECT_EQ(ty->RunArgs(array), 0);
    EXPECT_FALSE(watch);

    recorders[u"T"_s]->inBefore = [] { throw std::runtime_error("not ours"); };
    TYA *second = floats({2});
    const WeakRef<TYA> watchSecond(second);
    EXPECT_THROW(ty->RunArgs(second), std::runtime_error);
    EXPECT_FALSE(watchSecond);
}

// The handler destroys the object whose method is still running, so after it the run may not touch
// its own members and must return the 5 it already had.
TEST_F(TyRun, AHandlerFreeingItsOwnTYEndsTheRunWithTheCodeReached)
{
    TY *ty = recorded(owner(), u"T"_s);
    recorders[u"T"_s]->beforeCode = 5;
    // Captured by reference, so the test's own pointer is set to nil as well.
    recorders[u"T"_s]->inBefore = [&ty] { FreeAndNil(ty); };
    // Waits for the very code reached, so it would be next to run if the scan still took place.
    recorded(ty, u"C"_s, 5);
    TYA *array = args();
    const WeakRef<TYA> watch(array);
    // Also checks that running without an array is allowed.
    EXPECT_EQ(TY::Create(owner())->RunArgs(nullptr), 0);
    // The array must be freed even though the TY that took it over is already gone.
    EXPECT_EQ(ty->RunArgs(array), 5);
    EXPECT_EQ(ty, nullptr);
    EXPECT_FALSE(watch);
    EXPECT_EQ(log, QStringList({u"T:before"_s}));
}

// First a child frees its parent: the child finishes, then neither B nor the parent's remaining
// steps run. Then a child frees itself and its neighbour, and the parent, still alive, finishes
// normally.
TEST_F(TyRun, AChildFreeingItsParentOrASiblingStopsOnlyWhatIsGone)
{
    {
        TY *root = recorded(owner(), u"R"_s);
        recorded(root, u"A"_s, 0);
        recorders[u"A"_s]->inAfter = [&root] { FreeAndNil(root); };
        recorded(root, u"B"_s, 0);
        const OwnedPtr<TYA> array(args());
        TY *alias = root;
        // alias points to a destroyed object once this returns and must not be used again.
        EXPECT_EQ(alias->Execute(array.get()), 0);
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(log, QStringList({u"R:before"_s, u"A:before"_s, u"A:scan(0)"_s, u"A:after"_s}));
    }
    log.clear();
    {
        TY *root = recorded(owner(), u"R"_s);
        TY *first = recorded(root, u"A"_s, 0);
        TY *second = recorded(root, u"B"_s, 0);
        recorded(root, u"C"_s, 0);
        // A frees itself and the sibling after it: the scan goes on with the next one left.
        recorders[u"A"_s]->inAfter = [&] {
            // B is the next child in the order, so a pointer to it remembered before A ran would
            // be stale.
            FreeAndNil(second);
            FreeAndNil(first);
        };
        const OwnedPtr<TYA> array(args());
        EXPECT_EQ(root->Execute(array.get()), 0);
        EXPECT_EQ(log,
            QStringList({u"R:before"_s, u"A:before"_s, u"A:scan(0)"_s, u"A:after"_s, u"C:before"_s,
                u"C:scan(0)"_s, u"C:after"_s, u"R:scan(0)"_s, u"R:after"_s}));
    }
}

// Each object in the text must belong to the one enclosing it, since a TY runs the children it
// owns and a flat tree would run quite differently.
TEST_F(TyRun, ATreeReadFromAComponentTextIsOwnedParentByParent)
{
    const QString text = u"object Main: TY\r\n"
                         "  object First: TY\r\n"
                         "    OnResult = 2\r\n"
                         "    object Inner: TY\r\n"
                         "    end\r\n"
                         "  end\r\n"
                         "  object Second: TY\r\n"
                         "  end\r\n"
                         "end\r\n"_s;
    TStringStream input(text);
    TMemoryStream binary;
    ObjectTextToBinary(&input, &binary);
    // Rewinds the stream, which the conversion left at its end.
    binary.SetPosition(0);
    TReader reader(&binary);
    // No root is passed, so the reader creates one from the class named in the stream, and the
    // test owns it.
    const OwnedPtr<TComponent> main(reader.ReadRootComponent(nullptr));
    ASSERT_EQ(main->ClassType(), TY::classInfo());
    auto *first = static_cast<TY *>(main->FindComponent(u"First"_s));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->OnResult(), 2);
    ASSERT_NE(first->FindComponent(u"Inner"_s), nullptr);
    // FindComponent looks only at direct children, so finding Inner here would mean it had landed
    // one level too high.
    EXPECT_EQ(main->FindComponent(u"Inner"_s), nullptr);
    EXPECT_NE(main->FindComponent(u"Second"_s), nullptr);

    // Written again, the children come out inside their parents.
    TStringStream output;
    TWriter writer(&output, sofText);
    writer.WriteRootComponent(main.get());
    // Four spaces mean two levels of nesting: Inner inside First inside Main.
    EXPECT_TRUE(output.DataString().contains(u"    object Inner: TY"_s))
        << output.DataString().toStdString();
}

// A component must not take its own present name for a duplicate.
TEST_F(TyRun, RenamingToTheSameNameChangesNothing)
{
    TY *ty = TY::Create(owner());
    ty->SetName(u"Step"_s);
    EXPECT_NO_THROW(ty->SetName(u"Step"_s));
    EXPECT_EQ(ty->Name(), u"Step"_s);
    TY::Create(owner())->SetName(u"Other"_s);
    // Differs from the sibling's name only in case, and names are compared without regard to case.
    EXPECT_THROW(ty->SetName(u"other"_s), EComponentError);
}

} // namespace
} // namespace kiv::tytest
