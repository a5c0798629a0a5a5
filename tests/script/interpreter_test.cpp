/*
 * Tests the script interpreter by writing instruction lists by hand and running them, without
 * going through source text. A test declares a routine, emits instructions into its code item,
 * often compares the disassembly to fix what is being run, then calls the routine and checks the
 * result or the error text. Error texts end in trace lines of the form routine, position,
 * instruction, so the position of each emitted instruction is part of what is tested. Native
 * routines registered on the program class record what the interpreter hands them. Several tests
 * finish with an ordinary Fibonacci call, to show that a failure left no state behind.
 */
#include "env/scriptvalues.h"
#include "platform/core/varianttesting.h"
#include "routinefixture.h"
#include "script/code/tstackframe.h"
#include "script/code/tvalueframe.h"
#include "script/declarations/tarrayitem.h"
#include "script/declarations/treservedconstitem.h"

#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace scripttest;
namespace {

// A component with no behaviour of its own. The tests need only its address, to see which object
// reaches a routine as Self.
class TSelfProbe : public TComponent
{
    KIV_CLASS(TSelfProbe, TComponent)

protected:
    using TComponent::TComponent;
};

// Fixture that adds native routines to the script program class. Both helpers check the created
// entry with EXPECT, because ASSERT cannot be used in a function that returns a value, so a caller
// may get nil and should check it before use.
class Interpreter : public ScriptRoutines
{
public:
    // A native function of the program class that records the instance and the arguments it was
    // called with and answers its first argument.
    TEntryItem *recorder(const QString &name, std::vector<std::uint8_t> modes)
    {
        const TClsObjProc record
            = [this](Variant &result, TObject *instance, Variant *args, int high) {
                  seenInstance = instance;
                  // `high` is the index of the last argument, -1 when there is none. The range is
                  // then empty and the vector is cleared.
                  seenArgs.assign(args, args + high + 1);
                  result = high >= 0 ? args[0] : Variant();
              };
        auto *entry = dynamic_cast<TEntryItem *>(root->AddObjFunc(
            u"TRoutinesProgram."_s + name, record, TParamModes(modes.data(), modes.size())));
        EXPECT_NE(entry, nullptr);
        return entry;
    }

    // A native procedure of the program class without parameters, doing `body`.
    TEntryItem *nativeProcedure(const QString &name, const TClsObjProc &body)
    {
        // The single mode 2 declares a routine that takes no parameters.
        const std::uint8_t none[] = {2};
        auto *entry = dynamic_cast<TEntryItem *>(
            root->AddObjProc(u"TRoutinesProgram."_s + name, body, TParamModes(none)));
        EXPECT_NE(entry, nullptr);
        return entry;
    }

    // Set by the last recorded call. A test that expects nil has to put another value here first,
    // or a call that never happened would look right.
    TObject *seenInstance = nullptr;
    std::vector<Variant> seenArgs;
};

TEST_F(Interpreter, fibAndTheForLoop)
{
    TEntryItem *fib = writeFib();
    EXPECT_PRED2(identical, call(fib, {10}), Variant(55));
    EXPECT_PRED2(identical, call(fib, {1}), Variant(1));
    TEntryItem *sum = writeSum();
    // 1 + 2 + ... + 100 = 5050. With 0 the loop body is never entered and the Result set before
    // the loop remains.
    EXPECT_PRED2(identical, call(sum, {100}), Variant(5050));
    EXPECT_PRED2(identical, call(sum, {0}), Variant(0));
    // Past the 32-bit range the sum goes on as a 64-bit integer.
    EXPECT_PRED2(identical, call(sum, {70000}), Variant(std::int64_t(2450035000)));
}

// Acc(N): V := N; if N > 0 then Result := Acc(N - 1) + V else Result := 0. V is read after the
// inner call: a frame shared between the calls would give 0.
TEST_F(Interpreter, recursionGetsFreshFrames)
{
    TEntryItem *acc = function(u"Acc"_s, {{u"N"_s}});
    TCodeItem *c = codeOf(acc);
    TVarItem *v = c->DeclareVar(u"V"_s);
    TParamItem *n = param(acc, 0);
    TLabelItem *otherwise = c->NewLabel();
    TLabelItem *done = c->NewLabel();
    // A jump is linked only to a label marked as referenced. Without the mark, running the jump
    // raises "Link Error", even if the label is placed.
    c->MarkReferenced(otherwise);
    c->MarkReferenced(done);
    c->EmitGet(n);
    c->EmitSet(v);
    c->EmitGet(n);
    c->EmitValue(0);
    c->EmitBinary(TOperator::OpGreater);
    c->EmitIfFalse(otherwise);
    // Self goes on the stack below the arguments. The call takes its window of arguments from the
    // top and looks for Self right under it.
    c->EmitSelf();
    c->EmitGet(n);
    c->EmitValue(1);
    c->EmitBinary(TOperator::OpSub);
    c->EmitCall(acc);
    // By now the inner call has stored its own, smaller N in its V. This read must still find the
    // value of the outer call.
    c->EmitGet(v);
    c->EmitBinary(TOperator::OpAdd);
    c->EmitSet(c->ResultItem());
    c->EmitGoto(done);
    c->PlaceLabel(otherwise);
    c->EmitValue(0);
    c->EmitSet(c->ResultItem());
    c->PlaceLabel(done);
    // Jump targets are positions in the list. The otherwise label stands before instruction 15,
    // and done is 17, one past the last instruction, which simply ends the routine.
    EXPECT_EQ(c->Code()->Disassemble(),
        u"0 [0] tiGetParam N\n1 [0] tiSetVar V\n2 [0] tiGetParam N\n3 [0] tiValue 0\n"
        u"4 [0] tiTwo OpGreater\n5 [0] tiIf -> 15\n6 [0] tiSelf\n7 [0] tiGetParam N\n"
        u"8 [0] tiValue 1\n9 [0] tiTwo OpSub\n10 [0] tiConstEntry Acc\n11 [0] tiGetVar V\n"
        u"12 [0] tiTwo OpAdd\n13 [0] tiSetVar Result\n14 [0] tiGoto -> 17\n15 [0] tiValue 0\n"
        u"16 [0] tiSetVar Result\n"_s);
    // The calls with N = 0, 1, 2, 3, 4 return 0, 1, 3, 6 and 10.
    EXPECT_PRED2(identical, call(acc, {4}), Variant(10));
}

TEST_F(Interpreter, resultNeverSetIsUnassigned)
{
    TEntryItem *nothing = function(u"Nothing"_s);
    // A value is pushed and dropped, so that a leftover on the stack cannot pass for the result.
    codeOf(nothing)->EmitValue(1);
    codeOf(nothing)->EmitPop();
    EXPECT_PRED2(identical, call(nothing), Variant());

    // A procedure's result is Unassigned too, whatever its caller held.
    TEntryItem *quiet = procedure(u"Quiet"_s);
    // Uses a procedure call as if it gave a value: the call leaves something on the stack in
    // either case, and that is stored in Result.
    TEntryItem *caller = function(u"Caller"_s);
    TCodeItem *c = codeOf(caller);
    c->EmitSelf();
    c->EmitCall(quiet);
    c->EmitSet(c->ResultItem());
    EXPECT_PRED2(identical, call(caller), Variant());
}

TEST_F(Interpreter, arrayElementsInTheOrderWritten)
{
    TEntryItem *make = function(u"Make"_s);
    TCodeItem *c = codeOf(make);
    c->EmitValue(1);
    c->EmitValue(u"b"_s);
    c->EmitValue(3.5);
    // Takes the three topmost values. The one pushed first lies deepest and becomes element 0, so
    // the order written is kept.
    c->EmitArray(3);
    c->EmitSet(c->ResultItem());
    const Variant array = call(make);
    ASSERT_EQ(VarArrayDimCount(array), 1);
    EXPECT_EQ(VarArrayLowBound(array, 1), 0);
    EXPECT_EQ(VarArrayHighBound(array, 1), 2);
    EXPECT_PRED2(identical, VarArrayGet(array, 0), Variant(1));
    EXPECT_PRED2(identical, VarArrayGet(array, 1), Variant(u"b"_s));
    EXPECT_PRED2(identical, VarArrayGet(array, 2), Variant(3.5));

    // An empty list still gives an array of one dimension, with the bounds 0 and -1, and not an
    // Unassigned value.
    TEntryItem *empty = function(u"Empty"_s);
    codeOf(empty)->EmitArray(0);
    codeOf(empty)->EmitSet(codeOf(empty)->ResultItem());
    const Variant none = call(empty);
    ASSERT_EQ(VarArrayDimCount(none), 1);
    EXPECT_EQ(VarArrayHighBound(none, 1), -1);
}

// Choose(C): if C then Result := 'then' else Result := 'else'.
TEST_F(Interpreter, ifTakesTheConditionAsBoolean)
{
    TEntryItem *choose = function(u"Choose"_s, {{u"C"_s}});
    TCodeItem *c = codeOf(choose);
    TLabelItem *otherwise = c->NewLabel();
    TLabelItem *done = c->NewLabel();
    c->MarkReferenced(otherwise);
    c->MarkReferenced(done);
    c->EmitGet(param(choose, 0));
    c->EmitIfFalse(otherwise);
    c->EmitValue(u"then"_s);
    c->EmitSet(c->ResultItem());
    c->EmitGoto(done);
    c->PlaceLabel(otherwise);
    c->EmitValue(u"else"_s);
    c->EmitSet(c->ResultItem());
    c->PlaceLabel(done);
    EXPECT_EQ(c->Code()->Disassemble(),
        u"0 [0] tiGetParam C\n1 [0] tiIf -> 5\n2 [0] tiValue 'then'\n3 [0] tiSetVar Result\n"
        u"4 [0] tiGoto -> 7\n5 [0] tiValue 'else'\n6 [0] tiSetVar Result\n"_s);
    // The condition need not be Boolean. Text that reads as True counts as true, and a number is
    // true unless it is 0.
    const struct
    {
        const char *name;
        Variant condition;
        QString chosen;
    } rows[] = {
        {"true", true, u"then"_s},
        {"false", false, u"else"_s},
        {"textTrue", u"True"_s, u"then"_s},
        {"nonZero", 5, u"then"_s},
        {"zero", 0, u"else"_s},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_PRED2(identical, call(choose, {row.condition}), Variant(row.chosen));
    }
    // The expected text comes from making the same conversion directly, so the test does not
    // depend on its wording. The trace line names instruction 1, the tiIf, because the conversion
    // happens there and not when the parameter is read.
    const QString cast = messageOf<EVariantTypeCastError>([] { (void)Variant(u"abc"_s).toBool(); });
    EXPECT_EQ(failureOf(choose, {u"abc"_s}), cast + u"\nChoose.1:tiIf"_s);
}

// Inc(var X): X := X + 1. Boom(var X): X := 99; 1 mod 0. The caller passes its Result.
TEST_F(Interpreter, varParameterIsCopiedBackOnlyOnReturn)
{
    TEntryItem *inc = procedure(u"Inc"_s, {{u"X"_s, {pfVar}}});
    TCodeItem *i = codeOf(inc);
    i->EmitGet(param(inc, 0));
    i->EmitValue(1);
    i->EmitBinary(TOperator::OpAdd);
    i->EmitSet(param(inc, 0));
    TEntryItem *boom = procedure(u"Boom"_s, {{u"X"_s, {pfVar}}});
    TCodeItem *b = codeOf(boom);
    // X is set to 99 before the division fails, so a value written straight through to the caller
    // would show up as 99.
    b->EmitValue(99);
    b->EmitSet(param(boom, 0));
    b->EmitValue(1);
    b->EmitValue(0);
    b->EmitBinary(TOperator::OpMod);
    b->EmitPop();
    EXPECT_EQ(i->Code()->Disassemble(),
        u"0 [0] tiGetParam X\n1 [0] tiValue 1\n2 [0] tiTwo OpAdd\n3 [0] tiSetParam X\n"_s);
    EXPECT_EQ(b->Code()->Disassemble(),
        u"0 [0] tiValue 99\n1 [0] tiSetParam X\n2 [0] tiValue 1\n3 [0] tiValue 0\n"
        u"4 [0] tiTwo OpMod\n5 [0] tiPop\n"_s);

    // The same caller is written for both routines: it sets its Result to 5 and passes it by
    // reference.
    for (TEntryItem *callee : {inc, boom}) {
        TEntryItem *caller = function(u"Through"_s + callee->Name());
        TCodeItem *c = codeOf(caller);
        c->EmitValue(5);
        c->EmitSet(c->ResultItem());
        c->EmitSelf();
        // Passes the variable item itself as an object, not its value. The call needs the item to
        // know where to copy the parameter back.
        c->EmitValue(ObjectToVariant(c->ResultItem()));
        c->EmitCall(callee);
        // A call leaves a value on the stack for a procedure too, and it has to be taken off.
        c->EmitPop();
        EXPECT_EQ(c->Code()->Disassemble(),
            u"0 [0] tiValue 5\n1 [0] tiSetVar Result\n2 [0] tiSelf\n3 [0] tiValue <TVarItem>\n"
            u"4 [0] tiVarEntry "_s
                + callee->Name() + u"\n5 [0] tiPop\n"_s);
        // GetValue is called directly with a Variant of the test's own, since the value has to be
        // looked at even after an exception. With no arguments the last index is -1.
        Variant result;
        if (callee == inc) {
            caller->GetValue(result, nullptr, nullptr, -1);
            EXPECT_PRED2(identical, result, Variant(6));
        } else {
            // Result keeps the 5 from before the call. The 99 stayed in the parameter of the
            // routine that raised, because the copy back happens only on a normal return.
            EXPECT_THROW(caller->GetValue(result, nullptr, nullptr, -1), EDivByZero);
            EXPECT_PRED2(identical, result, Variant(5));
        }
    }
}

// Down(var X; N): X := X + 1; if N > 0 then Down(X, N - 1). The inner calls pass the parameter
// itself on, which their window then holds in its own slot.
TEST_F(Interpreter, varParameterPassedOnThroughRecursion)
{
    TEntryItem *down = procedure(u"Down"_s, {{u"X"_s, {pfVar}}, {u"N"_s}});
    TCodeItem *d = codeOf(down);
    TParamItem *x = param(down, 0);
    TParamItem *n = param(down, 1);
    TLabelItem *done = d->NewLabel();
    d->MarkReferenced(done);
    d->EmitGet(x);
    d->EmitValue(1);
    d->EmitBinary(TOperator::OpAdd);
    d->EmitSet(x);
    d->EmitGet(n);
    d->EmitValue(0);
    d->EmitBinary(TOperator::OpGreater);
    d->EmitIfFalse(done);
    d->EmitSelf();
    // The argument is the parameter item of the running call, not a variable. The inner call must
    // find the caller's slot through it and copy its X back there.
    d->EmitValue(ObjectToVariant(x));
    d->EmitGet(n);
    d->EmitValue(1);
    d->EmitBinary(TOperator::OpSub);
    d->EmitCall(down);
    // Drops the value the inner call left. The copy back into X belongs to the call, not to this
    // instruction.
    d->EmitPop();
    d->PlaceLabel(done);
    EXPECT_EQ(d->Code()->Disassemble(),
        u"0 [0] tiGetParam X\n1 [0] tiValue 1\n2 [0] tiTwo OpAdd\n3 [0] tiSetParam X\n"
        u"4 [0] tiGetParam N\n5 [0] tiValue 0\n6 [0] tiTwo OpGreater\n7 [0] tiIf -> 15\n"
        u"8 [0] tiSelf\n9 [0] tiValue <TParamItem>\n10 [0] tiGetParam N\n11 [0] tiValue 1\n"
        u"12 [0] tiTwo OpSub\n13 [0] tiVarEntry Down\n14 [0] tiPop\n"_s);

    TEntryItem *caller = function(u"Start"_s);
    TCodeItem *c = codeOf(caller);
    c->EmitValue(0);
    c->EmitSet(c->ResultItem());
    c->EmitSelf();
    c->EmitValue(ObjectToVariant(c->ResultItem()));
    c->EmitValue(3);
    c->EmitCall(down);
    c->EmitPop();
    // X grows by 1 in each of the calls with N = 3, 2, 1 and 0, and every return carries the count
    // one level up, so Result ends at 4. A copy back lost on the way would give a smaller number.
    EXPECT_PRED2(identical, call(caller), Variant(4));
}

TEST_F(Interpreter, nestedTraceInnermostFirst)
{
    TEntryItem *inner = procedure(u"Inner"_s);
    // 1 mod 0 raises at position 2, so the list needs no instruction to take a result off the
    // stack.
    codeOf(inner)->EmitValue(1);
    codeOf(inner)->EmitValue(0);
    codeOf(inner)->EmitBinary(TOperator::OpMod);
    TEntryItem *outer = procedure(u"Outer"_s);
    codeOf(outer)->EmitSelf();
    codeOf(outer)->EmitCall(inner);
    EXPECT_EQ(codeOf(inner)->Code()->Disassemble(),
        u"0 [0] tiValue 1\n1 [0] tiValue 0\n2 [0] tiTwo OpMod\n"_s);
    EXPECT_EQ(codeOf(outer)->Code()->Disassemble(), u"0 [0] tiSelf\n1 [0] tiConstEntry Inner\n"_s);
    const QString error = messageOf<EDivByZero>([] { (void)(Variant(1) % Variant(0)); });
    // Each routine adds its own line while the exception passes through it, so the failing routine
    // comes first and its caller after it. The caller's line names the call instruction.
    EXPECT_EQ(failureOf(outer), error + u"\nInner.2:tiTwo\nOuter.1:tiConstEntry"_s);
}

// Only the platform's exceptions get the trace; others pass as they are.
TEST_F(Interpreter, foreignExceptionsPassUnchanged)
{
    TEntryItem *native = nativeProcedure(u"Fail"_s,
        [](Variant &, TObject *, Variant *, int) { throw std::logic_error("native failure"); });
    ASSERT_NE(native, nullptr);
    TEntryItem *caller = procedure(u"CallsFail"_s);
    codeOf(caller)->EmitSelf();
    codeOf(caller)->EmitCall(native);
    // Caught by hand instead of with EXPECT_THROW so that the text can be compared too: a trace
    // line added on the way would change it.
    try {
        call(caller);
        FAIL() << "no exception";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "native failure");
    }
}

// A native routine that runs out of memory ends the script in the script's own error with the
// trace of every routine on the way; the next run is sound.
TEST_F(Interpreter, outOfMemoryIsTheScriptsErrorWithItsTrace)
{
    TEntryItem *native = nativeProcedure(
        u"Exhaust"_s, [](Variant &, TObject *, Variant *, int) { throw std::bad_alloc(); });
    ASSERT_NE(native, nullptr);
    TEntryItem *inner = procedure(u"Inner"_s);
    codeOf(inner)->EmitSelf();
    codeOf(inner)->EmitCall(native);
    TEntryItem *outer = procedure(u"Outer"_s);
    // An assignment before the call moves it to position 3, so the trace has to name the place of
    // the call in this routine and not just its first instruction.
    codeOf(outer)->EmitValue(1);
    codeOf(outer)->EmitSet(codeOf(outer)->DeclareVar(u"V"_s));
    codeOf(outer)->EmitSelf();
    codeOf(outer)->EmitCall(inner);
    const QString message = failureOf(outer);
    // The native routine has no instructions and so no line of its own. The trace starts with the
    // script routine that called it.
    EXPECT_EQ(message,
        u"Недостаточно памяти для выполнения сценария\nInner.1:tiConstEntry\nOuter.3:tiConstEntry"_s);
    TEntryItem *fib = writeFib();
    EXPECT_PRED2(identical, call(fib, {5}), Variant(5));
}

// One malformed routine and the complete text its run has to end with.
struct FrameErrorCase
{
    const char *name;
    // Writes the routine when its row is reached and returns the entry to run. Building all rows
    // in advance would not do, since several use the same routine names and the loop frees each
    // row's routines after it.
    std::function<TEntryItem *(Interpreter &)> write;
    QString message;
};

// Unbalanced or malformed lists end in a frame error with its trace line, never outside the stack.
TEST_F(Interpreter, frameAndStackErrors)
{
    // Declares a parameterless procedure and returns its code item, from which EntryItem leads
    // back to the entry to run.
    const auto listing
        = [](Interpreter &t, const QString &name) { return t.codeOf(t.procedure(name)); };
    const std::vector<FrameErrorCase> cases = {
        {"overflow",
            [&](Interpreter &t) {
                // Every pass pushes one more value and takes none off, so the stack runs out at
                // instruction 0, the only one that pushes.
                TCodeItem *c = listing(t, u"Overflow"_s);
                TLabelItem *again = c->NewLabel();
                c->MarkReferenced(again);
                c->PlaceLabel(again);
                c->EmitValue(1);
                c->EmitGoto(again);
                return c->EntryItem();
            },
            u"TStackFrame! Stack overflow\nOverflow.0:tiValue"_s},
        {"underflow",
            [&](Interpreter &t) {
                TCodeItem *c = listing(t, u"Underflow"_s);
                c->EmitPop();
                return c->EntryItem();
            },
            u"TStackFrame! Stack underflow\nUnderflow.0:tiPop"_s},
        {"underflowOfTheSecondOperand",
            [&](Interpreter &t) {
                TCodeItem *c = listing(t, u"Half"_s);
                // One operand is there and the addition needs two, so the check has to cover the
                // second one as well as an empty stack.
                c->EmitValue(1);
                c->EmitBinary(TOperator::OpAdd);
                return c->EntryItem();
            },
            u"TStackFrame! Stack underflow\nHalf.1:tiTwo"_s},
        {"windowLargerThanTheStack",
            [&](Interpreter &t) {
                TEntryItem *pair = t.procedure(u"Pair"_s, {{u"A"_s}, {u"B"_s}});
                TCodeItem *c = listing(t, u"Window"_s);
                // Only Self is pushed, while Pair takes two arguments. The window of two values
                // does not fit into the single value present, and this is found before Self is
                // looked for.
                c->EmitSelf();
                c->EmitCall(pair);
                return c->EntryItem();
            },
            u"TInternalParamFrame! Param's Stack Error\nWindow.1:tiConstEntry"_s},
        {"noSelfBelowTheWindow",
            [&](Interpreter &t) {
                TEntryItem *pair = t.procedure(u"Pair"_s, {{u"A"_s}, {u"B"_s}});
                TCodeItem *c = listing(t, u"NoSelf"_s);
                // Both arguments are there and the window fits, but nothing lies below it, so
                // taking Self finds the stack empty.
                c->EmitValue(1);
                c->EmitValue(2);
                c->EmitCall(pair);
                return c->EntryItem();
            },
            u"TStackFrame! Stack underflow\nNoSelf.2:tiConstEntry"_s},
        {"variableOutsideTheFrame",
            [&](Interpreter &t) {
                TCodeItem *c = listing(t, u"Range"_s);
                TVarItem *v = c->DeclareVar(u"V"_s);
                // Moves the variable to a slot its routine's frame does not have. The read of the
                // slot number is checked at run time, not when the instruction is emitted.
                v->SetIndex(7);
                c->EmitValue(1);
                c->EmitSet(v);
                return c->EntryItem();
            },
            u"TVarFrame! Range Error\nRange.1:tiSetVar"_s},
        {"parameterNotPassed",
            [&](Interpreter &t) {
                TEntryItem *e = t.function(u"NoArgs"_s, {{u"N"_s}});
                // The row is run without arguments, so parameter 0 is outside what the caller
                // passed.
                t.codeOf(e)->EmitGet(t.param(e, 0));
                return e;
            },
            u"TExternalParamFrame! Range Error\nNoArgs.0:tiGetParam"_s},
        {"variableOfAnotherRoutine",
            [&](Interpreter &t) {
                // W belongs to the variables of a routine that is not running, so none of the
                // frames searched answers for its owner.
                TVarItem *other = t.codeOf(t.procedure(u"Other"_s))->DeclareVar(u"W"_s);
                TCodeItem *c = listing(t, u"Foreign"_s);
                c->EmitGet(other);
                return c->EntryItem();
            },
            u"TValueFrame.FindValueFrame = nil\nForeign.0:tiGetVar"_s},
        {"variableWithoutAContainer",
            [&](Interpreter &t) {
                TCodeItem *c = listing(t, u"NoOwner"_s);
                // Created directly and not through DeclareVar, so the item has no owner by which a
                // frame could be searched.
                c->EmitGet(TVarItem::Create(c->Vars()));
                return c->EntryItem();
            },
            u"TValueFrame.FindValueFrame(AOwner = nil)\nNoOwner.0:tiGetVar"_s},
        {"byReferenceArgumentThatIsNoVariable",
            [&](Interpreter &t) {
                TEntryItem *inc = t.procedure(u"Inc"_s, {{u"X"_s, {pfVar}}});
                TCodeItem *c = listing(t, u"Holder"_s);
                c->EmitSelf();
                // A plain 5 stands where the call needs a variable item to copy back to. The
                // message starts with the name of the parameter concerned.
                c->EmitValue(5);
                c->EmitCall(inc);
                return c->EntryItem();
            },
            u"X! TValueFrame(VF)[0] = nil\nHolder.2:tiVarEntry"_s},
        {"jumpToALabelNeverReferenced",
            [&](Interpreter &t) {
                TCodeItem *c = listing(t, u"Link"_s);
                // The label is placed but never marked as referenced, which is enough to leave the
                // jump without a target.
                TLabelItem *label = c->NewLabel();
                c->EmitGoto(label);
                c->PlaceLabel(label);
                return c->EntryItem();
            },
            u"Link Error\nLink.0:tiGoto"_s},
    };
    for (const FrameErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        TEntryItem *entry = c.write(*this);
        EXPECT_EQ(failureOf(entry), c.message);
        // Frees this row's routines so that the next row can declare the same names. Counting down
        // means that an item leaving the list does not move those still to be visited, and the
        // type test spares the other components.
        for (int i = program->ComponentCount() - 1; i >= 0; --i) {
            if (dynamic_cast<TEntryItem *>(program->Components(i)))
                program->Components(i)->Free();
        }
    }
}

TEST(InterpreterFrames, stackFrameWithoutParent)
{
    // Room for a single value, no owner and no frame above it: a search that would go on to the
    // parent has to stop with an error.
    TStackFrame stack(nullptr, 1, nullptr);
    EXPECT_EQ(messageOf<Exception>([&] { stack.FindValueFrame(&stack); }),
        u"TStackFrame.FindValueFrame: Parent = nil"_s);
    TVarFrame vars(&stack, 1, nullptr);
    EXPECT_EQ(messageOf<Exception>([&] { vars.FindValueFrame(nullptr); }),
        u"TValueFrame.FindValueFrame(AOwner = nil)"_s);
    // A frame answers for the owner it was created with, here the stack frame, and returns itself.
    EXPECT_EQ(vars.FindValueFrame(&stack), &vars);
    stack.StackPush(1);
    // The refused push must leave the stack as it was: the next pop still gives 1, and only the
    // one after it finds nothing.
    EXPECT_EQ(messageOf<Exception>([&] { stack.StackPush(2); }), u"TStackFrame! Stack overflow"_s);
    EXPECT_PRED2(identical, stack.StackPop(), Variant(1));
    EXPECT_EQ(messageOf<Exception>([&] { stack.StackPop(); }), u"TStackFrame! Stack underflow"_s);
}

// Regression: a Self slot that holds a number, a text or a freed object gives the routine nil,
// never an object made from the number.
TEST_F(Interpreter, selfSlotHoldingANumberGivesNil)
{
    TEntryItem *probe = recorder(u"Probe"_s, {2});
    OwnedPtr<TSelfProbe> live(TSelfProbe::Create(nullptr));
    // Its address is used only as a plain number and never goes through ObjectToVariant. The
    // object is alive, so the row shows that a correct address alone is not accepted.
    OwnedPtr<TSelfProbe> unregistered(TSelfProbe::Create(nullptr));
    TSelfProbe *gone = TSelfProbe::Create(nullptr);
    // Taken while the object still exists. After Free the Variant holds what it held before, and
    // the lookup has to notice that the object is gone.
    const Variant freed = ObjectToVariant(gone);
    gone->Free();
    const struct
    {
        const char *name;
        Variant self;
        TObject *expected;
    } rows[] = {
        {"integer", Variant(12345), nullptr},
        {"addressOfAnObjectNeverHandedOut",
            Variant(std::int64_t(reinterpret_cast<std::intptr_t>(unregistered.get()))), nullptr},
        {"text", Variant(u"abc"_s), nullptr},
        {"freedObject", freed, nullptr},
        {"nil", Variant(0), nullptr},
        {"liveObject", ObjectToVariant(live.get()), live.get()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TEntryItem *caller = procedure(u"Caller"_s + QString::fromLatin1(row.name));
        codeOf(caller)->EmitValue(row.self);
        codeOf(caller)->EmitCall(probe);
        // Starts from an object that is not nil, so a row expecting nil passes only if the probe
        // was really called and given nil.
        seenInstance = live.get();
        call(caller);
        EXPECT_EQ(seenInstance, row.expected);
    }
}

TEST_F(Interpreter, selfOfTheCallReachesNestedCalls)
{
    TEntryItem *probe = recorder(u"Probe"_s, {2});
    TEntryItem *method = procedure(u"Method"_s);
    codeOf(method)->EmitSelf();
    codeOf(method)->EmitCall(probe);
    OwnedPtr<TSelfProbe> self(TSelfProbe::Create(nullptr));
    // Native code starts Method with this object. Its tiSelf must push the same object, which the
    // nested call then hands to the probe.
    call(method, {}, self.get());
    EXPECT_EQ(seenInstance, self.get());
}

// A native routine's open-array parameter gets the count at element 0.
TEST_F(Interpreter, openArrayArgumentsCarryTheirCount)
{
    TEntryItem *join = recorder(u"Join"_s, {0, 3});
    TEntryItem *caller = procedure(u"Joins"_s);
    TCodeItem *c = codeOf(caller);
    // Two ways of filling the open array: a list of two values written as an array, then a single
    // value without one. The Unassigned entry only selects the second way and is itself never
    // passed.
    for (const Variant &last : {Variant(u"tail"_s), Variant()}) {
        c->EmitSelf();
        c->EmitValue(u"first"_s);
        if (last.isEmpty()) {
            c->EmitValue(7);
        } else {
            c->EmitValue(u"a"_s);
            c->EmitValue(last);
            c->EmitArray(2);
        }
        c->EmitCall(join);
        c->EmitPop();
    }
    std::vector<std::vector<Variant>> calls;
    const TClsObjProc keep = [&](Variant &, TObject *, Variant *args, int high) {
        calls.emplace_back(args, args + high + 1);
    };
    // Replaces the recording routine, which keeps just its last call, by one that collects every
    // call. The calls emitted above reach the new routine, since it is looked up when they run.
    join->SetRoutine(TNativeCallback {nullptr, keep});
    call(caller);
    ASSERT_EQ(calls.size(), 2u);
    // Element 0 is the count and the values follow from 1. A single 7 arrives as an array too,
    // holding 1 and 7.
    const std::vector<std::vector<Variant>> expected = {
        {Variant(2), Variant(u"a"_s), Variant(u"tail"_s)},
        {Variant(1), Variant(7)},
    };
    for (std::size_t k = 0; k < calls.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(calls[k].size(), 2u);
        EXPECT_PRED2(identical, calls[k][0], Variant(u"first"_s));
        const Variant &array = calls[k][1];
        // The expected list includes the count, so its last index is also the high bound of the
        // array.
        ASSERT_EQ(VarArrayHighBound(array, 1), int(expected[k].size()) - 1);
        for (int i = 0; i < int(expected[k].size()); ++i)
            EXPECT_PRED2(identical, VarArrayGet(array, i), expected[k][std::size_t(i)]);
    }
}

// Members read and written on the object below their arguments.
TEST_F(Interpreter, membersOfObjectsOnTheStack)
{
    OwnedPtr<TSelfProbe> holder(TSelfProbe::Create(nullptr));
    Variant stored = 3;
    std::vector<Variant> written;
    TObject *seen = nullptr;
    auto *prop = dynamic_cast<TValueItem *>(root->AddObjProp(
        u"TRoutinesProgram.Value"_s,
        [&](Variant &result, TObject *instance, Variant *, int) {
            seen = instance;
            result = stored;
        },
        [&](Variant &, TObject *, Variant *args, int) { stored = args[0]; }));
    auto *cells = dynamic_cast<TArrayItem *>(root->AddObjIndexedProp(
        u"TRoutinesProgram.Cells"_s, 2,
        [&](Variant &result, TObject *, Variant *args, int high) {
            // Answers -1 unless exactly two indexes arrive. Cells[4, 2] gives 4 * 10 + 2 = 42, so
            // swapped indexes would show as 24.
            result = high == 1 ? args[0].toInt() * 10 + args[1].toInt() : -1;
        },
        [&](Variant &, TObject *, Variant *args, int high) {
            // On a write the new value comes after the indexes, so the arguments here are 1, 2 and
            // 'x'.
            written.assign(args, args + high + 1);
        }));
    ASSERT_NE(prop, nullptr);
    ASSERT_NE(cells, nullptr);

    // Result := Value + Cells[4, 2]; Value := Result; Cells[1, 2] := 'x'
    TEntryItem *use = function(u"Use"_s);
    TCodeItem *c = codeOf(use);
    c->EmitSelf();
    c->EmitGet(prop);
    c->EmitSelf();
    c->EmitValue(4);
    c->EmitValue(2);
    c->EmitGetArray(cells);
    c->EmitBinary(TOperator::OpAdd);
    c->EmitSet(c->ResultItem());
    // The object goes on the stack before the value to be written, for a property as for an
    // indexed one.
    c->EmitSelf();
    c->EmitGet(c->ResultItem());
    c->EmitSet(prop);
    c->EmitSelf();
    c->EmitValue(1);
    c->EmitValue(2);
    c->EmitValue(u"x"_s);
    c->EmitSetArray(cells);
    // Each of the three statements takes off everything it pushed. A member access that left its
    // object behind would show here.
    EXPECT_EQ(c->StackDepth(), 0);
    EXPECT_EQ(c->Code()->Disassemble(),
        u"0 [0] tiSelf\n1 [0] tiGetExt Value\n2 [0] tiSelf\n3 [0] tiValue 4\n4 [0] tiValue 2\n"
        u"5 [0] tiGetArray Cells\n6 [0] tiTwo OpAdd\n7 [0] tiSetVar Result\n8 [0] tiSelf\n"
        u"9 [0] tiGetVar Result\n10 [0] tiSetExt Value\n11 [0] tiSelf\n12 [0] tiValue 1\n"
        u"13 [0] tiValue 2\n14 [0] tiValue 'x'\n15 [0] tiSetArray Cells\n"_s);
    // Value is 3 and Cells[4, 2] is 42, so Result is 45, and the second statement writes the same
    // 45 back into the property.
    EXPECT_PRED2(identical, call(use, {}, holder.get()), Variant(45));
    EXPECT_EQ(seen, holder.get());
    EXPECT_PRED2(identical, stored, Variant(45));
    ASSERT_EQ(written.size(), 3u);
    EXPECT_PRED2(identical, written[2], Variant(u"x"_s));
}

TEST_F(Interpreter, reservedConstantKeepsItsValueFromWritingTime)
{
    auto *limit = dynamic_cast<TReservedConstItem *>(root->AddConst(u"Limit"_s, 10));
    ASSERT_NE(limit, nullptr);
    TEntryItem *read = function(u"ReadLimit"_s);
    codeOf(read)->EmitGet(limit);
    codeOf(read)->EmitSet(codeOf(read)->ResultItem());
    // Changed after the reading instruction was written. The instruction took the value 10 at that
    // time, so the run does not see 20.
    limit->SetValue(20);
    EXPECT_PRED2(identical, call(read), Variant(10));
}

// The variables container: filed as "Vars" in the routine class, "Self" of the program class,
// "Result" of the result class, then the declared variables in their slots.
TEST_F(Interpreter, variablesContainer)
{
    TEntryItem *f = function(u"WithVars"_s, {{u"P"_s}});
    auto *signature = dynamic_cast<TFunctionCls *>(f->EntryCls());
    signature->SetResultCls(root);
    TCodeItem *c = codeOf(f);
    EXPECT_EQ(c->EntryItem(), f);
    EXPECT_EQ(c->GetVars(), c->Vars());
    EXPECT_EQ(signature->FindItem(u"Vars"_s), c->Vars());
    EXPECT_EQ(c->Vars()->Master(), signature);
    ASSERT_NE(c->SelfItem(), nullptr);
    EXPECT_EQ(c->SelfItem()->Cls(), program);
    ASSERT_NE(c->ResultItem(), nullptr);
    // Declared variables follow Result: with Result in slot 1 the first of them gets slot 2, and
    // the count is 3.
    EXPECT_EQ(c->ResultItem()->Index(), 1);
    TVarItem *v = c->DeclareVar(u"V"_s);
    EXPECT_EQ(v->Index(), 2);
    EXPECT_EQ(c->VarCount(), 3);
    // The parameter is found by name through the container, although it takes no slot among the
    // variables and is not in their count.
    EXPECT_EQ(c->Vars()->FindItem(u"P"_s), param(f, 0));
    EXPECT_EQ(c->Vars()->FindItem(u"Result"_s), c->ResultItem());

    // A code item created on its own, outside a routine, has a container but no entry, no master
    // and no variables, not even Self or Result.
    TCodeItem *loose = TCodeItem::Create(root);
    EXPECT_EQ(loose->EntryItem(), nullptr);
    EXPECT_EQ(loose->GetVars()->Master(), nullptr);
    EXPECT_EQ(loose->VarCount(), 0);
    loose->Free();
}

// Code written after a run is run in its new form.
TEST_F(Interpreter, codeGrownAfterARunRunsAnew)
{
    TEntryItem *grow = function(u"Grow"_s);
    TCodeItem *c = codeOf(grow);
    c->EmitValue(1);
    c->EmitSet(c->ResultItem());
    EXPECT_PRED2(identical, call(grow), Variant(1));
    // Appended to the same list, after the first assignment. The second run goes through both
    // parts, 1 and then 1 + 41, while a form kept from the first run would still answer 1.
    c->EmitGet(c->ResultItem());
    c->EmitValue(41);
    c->EmitBinary(TOperator::OpAdd);
    c->EmitSet(c->ResultItem());
    EXPECT_PRED2(identical, call(grow), Variant(42));
}

// A call made inside the loop keeps what it found about its callee only while the callee's code
// stays as it was: code written after the first call runs in its new form there too.
TEST_F(Interpreter, callInsideTheLoopRunsTheCalleeGrownSince)
{
    TEntryItem *inner = function(u"Inner"_s);
    TCodeItem *c = codeOf(inner);
    c->EmitValue(1);
    c->EmitSet(c->ResultItem());
    TEntryItem *outer = function(u"Outer"_s);
    TCodeItem *o = codeOf(outer);
    o->EmitSelf();
    o->EmitCall(inner);
    o->EmitSet(o->ResultItem());
    // This first run matters: it lets the call instruction remember what it found about Inner,
    // which the code added next must make outdated.
    EXPECT_PRED2(identical, call(outer), Variant(1));
    c->EmitGet(c->ResultItem());
    c->EmitValue(41);
    c->EmitBinary(TOperator::OpAdd);
    c->EmitSet(c->ResultItem());
    EXPECT_PRED2(identical, call(outer), Variant(42));
}

// A routine's code is prepared for the number of values its caller passes: called by native code
// without its argument it reads the parameter through its frame, which raises; called in between
// with the argument, inside the loop or from native code, it reads the value passed.
TEST_F(Interpreter, parameterReadAsTheCallersPassItAlternately)
{
    TEntryItem *echo = function(u"Echo"_s, {{u"N"_s}});
    codeOf(echo)->EmitGet(param(echo, 0));
    codeOf(echo)->EmitSet(codeOf(echo)->ResultItem());
    TEntryItem *caller = function(u"EchoSeven"_s);
    TCodeItem *c = codeOf(caller);
    c->EmitSelf();
    c->EmitValue(7);
    c->EmitCall(echo);
    c->EmitSet(c->ResultItem());
    const QString notPassed = u"TExternalParamFrame! Range Error\nEcho.0:tiGetParam"_s;
    // The order of the steps is the test. Each one changes the number of arguments against the
    // step before, so code prepared for the earlier caller would either read a missing value or
    // raise without need.
    const struct
    {
        const char *name;
        TEntryItem *entry;
        std::vector<Variant> args;
        Variant expected; // Unassigned: the call raises notPassed
    } steps[] = {
        {"insideTheLoop", caller, {}, 7},
        {"nativeWithout", echo, {}, {}},
        {"insideTheLoopAgain", caller, {}, 7},
        {"nativeWith", echo, {5}, 5},
        {"nativeWithoutAgain", echo, {}, {}},
        {"nativeWithMore", echo, {u"a"_s, 2}, u"a"_s},
        {"insideTheLoopLast", caller, {}, 7},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        // An Unassigned expectation stands for an error, so no step can expect Unassigned as a
        // result.
        if (step.expected.isEmpty())
            EXPECT_EQ(failureOf(step.entry, step.args), notPassed);
        else
            EXPECT_PRED2(identical, call(step.entry, step.args), step.expected);
    }
}

// S := S + 'ab' grows the variable's own text; a copy taken before keeps its value.
TEST_F(Interpreter, textBuiltPieceByPiece)
{
    TEntryItem *build = function(u"Build"_s);
    TCodeItem *c = codeOf(build);
    TVarItem *kept = c->DeclareVar(u"Kept"_s);
    c->EmitValue(u""_s);
    c->EmitSet(c->ResultItem());
    for (int i = 0; i < 3; ++i) {
        c->EmitGet(c->ResultItem());
        c->EmitValue(u"ab"_s);
        c->EmitBinary(TOperator::OpAdd);
        c->EmitSet(c->ResultItem());
        // After the second piece the text is 'abab'. The third piece is then added to Result, and
        // if the two variables shared one text that grows in place, Kept would change with it.
        if (i == 1) {
            c->EmitGet(c->ResultItem());
            c->EmitSet(kept);
        }
    }
    c->EmitGet(c->ResultItem());
    c->EmitValue(u"|"_s);
    c->EmitBinary(TOperator::OpAdd);
    c->EmitGet(kept);
    c->EmitBinary(TOperator::OpAdd);
    c->EmitSet(c->ResultItem());
    EXPECT_PRED2(identical, call(build), Variant(u"ababab|abab"_s));
}

TEST_F(Interpreter, runawayRecursionEndsInAnError)
{
    TEntryItem *deep = procedure(u"Deep"_s);
    // Calls itself without any condition, so only the limit on the depth of calls can end it.
    codeOf(deep)->EmitSelf();
    codeOf(deep)->EmitCall(deep);
    const QString message = failureOf(deep);
    EXPECT_TRUE(message.startsWith(u"Слишком глубокая вложенность вызовов сценария"_s))
        << message.left(200).toStdString();
    // Every level that was entered adds one trace line, so their number is exactly the limit. Only
    // the start of the text is shown on failure, since the whole is that many lines long.
    EXPECT_EQ(message.count(u"\nDeep.1:tiConstEntry"_s), TCodeItem::MaxCallDepth);
    // The depth is counted down again: a normal call runs afterwards.
    TEntryItem *fib = writeFib();
    EXPECT_PRED2(identical, call(fib, {5}), Variant(5));
}

// Runs of instructions done as one fall back to the single instructions whenever their case does
// not hold: other kinds of values give the same results, and errors the same texts and lines.
TEST_F(Interpreter, runsDoneAsOneKeepTheSingleInstructionsResults)
{
    TEntryItem *sum = writeSum();
    // With 3.5 as the bound the loop adds 1, 2 and 3, and 4 is already past it. The text '4' is
    // compared as a number and lets 4 in as well, which gives 10.
    EXPECT_PRED2(identical, call(sum, {3.5}), Variant(6));
    EXPECT_PRED2(identical, call(sum, {u"4"_s}), Variant(10));
    const QString cast
        = messageOf<EVariantTypeCastError>([] { (void)Variant(u"abc"_s).toDouble(); });
    // The loop's test fails before its body is ever entered, and the line must name the comparison
    // at position 6 even when several instructions are done together.
    EXPECT_EQ(failureOf(sum, {u"abc"_s}), cast + u"\nSum.6:tiTwo"_s);

    // Result := '' + 1 in the loop's body: the addition raises where the single tiTwo would.
    const Variant one(1);
    TEntryItem *build = scriptsamples::WriteLoop(program, u"Build"_s, QString(), &one);
    const QString textPlusNumber
        = messageOf<EVariantTypeCastError>([] { (void)(Variant(QString()) + Variant(1)); });
    EXPECT_EQ(failureOf(build, {2}), textPlusNumber + u"\nBuild.10:tiTwo"_s);

    // Fib on a float argument never takes the integer runs.
    EXPECT_PRED2(identical, call(writeFib(), {10.0}), Variant(55.0));
}

// A run that would push past the stack's end leaves it to the single instructions, so the
// overflow comes where they raise it. Each list leaves a value on the stack on every pass:
// Loop: 'x'; <statement>; goto Loop, the statement taking room of its own on the stack.
TEST_F(Interpreter, runsDoneAsOneKeepTheStackChecks)
{
    // Returns its argument. The call cases need a routine that leaves V an integer, so that the
    // shortcuts for integers still apply on later passes.
    TEntryItem *echo = function(u"Echo"_s, {{u"N"_s}});
    codeOf(echo)->EmitGet(param(echo, 0));
    codeOf(echo)->EmitSet(codeOf(echo)->ResultItem());
    const struct
    {
        const char *name;
        std::function<void(TCodeItem *, TVarItem *)> statement;
        // The room the list gets, which is the deepest the stack goes in one pass. The 'x' left
        // over from the first pass makes the second pass need one slot more.
        int stackSize;
        QString message;
    } cases[] = {
        {"addToVariable", // V := V + 2
            [](TCodeItem *c, TVarItem *v) {
                // The first pass holds 'x', V and 2, which fills the three slots. On the second
                // pass two 'x' and V fill them, so pushing the 2 at position 4 overflows.
                c->EmitGet(v);
                c->EmitValue(2);
                c->EmitBinary(TOperator::OpAdd);
                c->EmitSet(v);
            },
            3, u"TStackFrame! Stack overflow\nGrow.4:tiValue"_s},
        {"callOnOneValue", // V := Echo(V)
            [&](TCodeItem *c, TVarItem *v) {
                // On the second pass two 'x' and Self take the three slots, and there is no room
                // for V at position 4.
                c->EmitSelf();
                c->EmitGet(v);
                c->EmitCall(echo);
                c->EmitSet(v);
            },
            3, u"TStackFrame! Stack overflow\nGrow.4:tiGetVar"_s},
        {"callOnASum", // V := Echo(V + 1)
            [&](TCodeItem *c, TVarItem *v) {
                // One value deeper than the case before: two 'x', Self and V fill four slots on
                // the second pass, and the 1 at position 5 overflows.
                c->EmitSelf();
                c->EmitGet(v);
                c->EmitValue(1);
                c->EmitBinary(TOperator::OpAdd);
                c->EmitCall(echo);
                c->EmitSet(v);
            },
            4, u"TStackFrame! Stack overflow\nGrow.5:tiValue"_s},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        TEntryItem *grow = procedure(u"Grow"_s);
        TCodeItem *c = codeOf(grow);
        TVarItem *v = c->DeclareVar(u"V"_s);
        // V := 0, so that the runs on integers hold on the first pass.
        c->EmitValue(0);
        c->EmitSet(v);
        TLabelItem *again = c->NewLabel();
        c->MarkReferenced(again);
        c->PlaceLabel(again);
        c->EmitValue(u"x"_s);
        row.statement(c, v);
        c->EmitGoto(again);
        EXPECT_EQ(c->StackSize(), row.stackSize);
        EXPECT_EQ(failureOf(grow), row.message);
        // The next row declares a routine with the same name.
        grow->Free();
    }
}

// The interpreter does some routines on two 32-bit integers itself (a run of two operands and the
// routine, the same ending in a jump, the plain tiTwo); each must answer as the routine does.
// Apply(A, B) := A op B, and Test(A, B): if A op B then Result := True else Result := False.
TEST_F(Interpreter, integerRoutinesDoneInPlaceAnswerAsTheOperatorRoutines)
{
    const TOperator routines[] = {TOperator::OpAdd, TOperator::OpSub, TOperator::OpMul,
        TOperator::OpEqual, TOperator::OpNotEqual, TOperator::OpLess, TOperator::OpLessEqual,
        TOperator::OpGreater, TOperator::OpGreaterEqual};
    // The last three pairs leave the 32-bit range for some operators: the largest integer plus 1,
    // the smallest minus 1, and 65536 * 65536 = 4294967296. A shortcut that wrapped around would
    // differ from the operator routine there.
    const std::pair<int, int> operands[] = {{1, 2}, {2, 2}, {3, 2}, {-5, 7},
        {std::numeric_limits<int>::max(), 1}, {std::numeric_limits<int>::min(), 1}, {65536, 65536}};
    for (const TOperator routine : routines) {
        const QString name = OperatorName(routine);
        TEntryItem *apply = function(u"Apply"_s + name, {{u"A"_s}, {u"B"_s}});
        TCodeItem *c = codeOf(apply);
        c->EmitGet(param(apply, 0));
        c->EmitGet(param(apply, 1));
        c->EmitBinary(routine);
        c->EmitSet(c->ResultItem());
        EXPECT_EQ(c->Code()->Disassemble(),
            u"0 [0] tiGetParam A\n1 [0] tiGetParam B\n2 [0] tiTwo "_s + name
                + u"\n3 [0] tiSetVar Result\n"_s);
        TEntryItem *test = nullptr;
        // Only a comparison gives a Boolean to branch on, so the arithmetic operators get no Test
        // routine.
        if (IsComparison(routine)) {
            test = function(u"Test"_s + name, {{u"A"_s}, {u"B"_s}});
            TCodeItem *t = codeOf(test);
            TLabelItem *otherwise = t->NewLabel();
            TLabelItem *done = t->NewLabel();
            t->MarkReferenced(otherwise);
            t->MarkReferenced(done);
            t->EmitGet(param(test, 0));
            t->EmitGet(param(test, 1));
            t->EmitBinary(routine);
            t->EmitIfFalse(otherwise);
            t->EmitValue(true);
            t->EmitSet(t->ResultItem());
            t->EmitGoto(done);
            t->PlaceLabel(otherwise);
            t->EmitValue(false);
            t->EmitSet(t->ResultItem());
            t->PlaceLabel(done);
            EXPECT_EQ(t->Code()->Disassemble(),
                u"0 [0] tiGetParam A\n1 [0] tiGetParam B\n2 [0] tiTwo "_s + name
                    + u"\n3 [0] tiIf -> 7\n4 [0] tiValue True\n5 [0] tiSetVar Result\n"
                      u"6 [0] tiGoto -> 9\n7 [0] tiValue False\n8 [0] tiSetVar Result\n"_s);
        }
        for (const auto &[x, y] : operands) {
            SCOPED_TRACE(
                (name + u' ' + QString::number(x) + u' ' + QString::number(y)).toStdString());
            // Starts as the left operand and is overwritten with the operator's answer, which
            // serves as the reference.
            Variant expected(x);
            ApplyOperator(routine, expected, Variant(y));
            EXPECT_PRED2(identical, call(apply, {x, y}), expected);
            if (test) {
                // Test rebuilds the Boolean through its branch, so the answer of the comparison
                // itself is the expected value here too.
                EXPECT_PRED2(identical, call(test, {x, y}), expected);
            }
        }
    }
}

// Down(N): Result := 0; for I := N downto 1 do Result := Result + I. The loop's step and its test
// done as one, counting down; and the same test with the bound first (1 <= I).
TEST_F(Interpreter, loopCountingDownAndTestWithTheBoundFirst)
{
    for (const bool boundFirst : {false, true}) {
        SCOPED_TRACE(boundFirst ? "boundFirst" : "variableFirst");
        TEntryItem *down = function(boundFirst ? u"DownB"_s : u"DownV"_s, {{u"N"_s}});
        TCodeItem *c = codeOf(down);
        TVarItem *i = c->DeclareVar(u"I"_s);
        c->EmitValue(0);
        c->EmitSet(c->ResultItem());
        c->EmitGet(param(down, 0));
        c->EmitSet(i);
        TLabelItem *again = c->NewLabel();
        TLabelItem *done = c->NewLabel();
        c->MarkReferenced(again);
        c->MarkReferenced(done);
        c->PlaceLabel(again);
        // Both forms test the same condition, I >= 1, with the operands in a different order. The
        // shortcut must not assume that the variable comes first.
        if (boundFirst) {
            c->EmitValue(1);
            c->EmitGet(i);
            c->EmitBinary(TOperator::OpLessEqual);
        } else {
            c->EmitGet(i);
            c->EmitValue(1);
            c->EmitBinary(TOperator::OpGreaterEqual);
        }
        c->EmitIfFalse(done);
        c->EmitGet(c->ResultItem());
        c->EmitGet(i);
        c->EmitBinary(TOperator::OpAdd);
        c->EmitSet(c->ResultItem());
        c->EmitGet(i);
        c->EmitUnary(TOperator::OpDec);
        c->EmitSet(i);
        c->EmitGoto(again);
        c->PlaceLabel(done);
        // Only positions 4 to 6 differ between the two forms. The jump back goes to 4, so the test
        // runs before every pass, the first included.
        const QString test = boundFirst
            ? u"4 [0] tiValue 1\n5 [0] tiGetVar I\n6 [0] tiTwo OpLessEqual\n"_s
            : u"4 [0] tiGetVar I\n5 [0] tiValue 1\n6 [0] tiTwo OpGreaterEqual\n"_s;
        EXPECT_EQ(c->Code()->Disassemble(),
            u"0 [0] tiValue 0\n1 [0] tiSetVar Result\n2 [0] tiGetParam N\n3 [0] tiSetVar I\n"_s
                + test
                + u"7 [0] tiIf -> 16\n8 [0] tiGetVar Result\n9 [0] tiGetVar I\n10 [0] tiTwo OpAdd\n"
                  u"11 [0] tiSetVar Result\n12 [0] tiGetVar I\n13 [0] tiOne OpDec\n"
                  u"14 [0] tiSetVar I\n15 [0] tiGoto -> 4\n"_s);
        EXPECT_PRED2(identical, call(down, {100}), Variant(5050));
        EXPECT_PRED2(identical, call(down, {0}), Variant(0));
        // The loop adds 2.5 and 1.5 and stops at 0.5, which gives 4.0. A step done on whole
        // numbers only would get this wrong.
        EXPECT_PRED2(identical, call(down, {2.5}), Variant(4.0));
    }
}

// Lists of random instructions (a fixed seed), as malformed source may give: unbalanced stacks,
// jumps to labels never placed, calls without their arguments or Self, values of every kind
// where numbers or objects are expected. Every run ends in a result or in one of the platform's
// exceptions carrying the routine's trace line, never outside the stack; and the interpreter is
// whole afterwards. Jumps go forward only (to labels not placed yet), so that every list ends.
TEST_F(Interpreter, randomListsEndInAResultOrAnErrorWithItsTrace)
{
    std::mt19937 random(20261215);
    // Takes the remainder of the generator's own output. The standard fixes the numbers of mt19937
    // but not those of its distributions, so the lists are the same with every library.
    const auto pick = [&](int count) { return int(random() % unsigned(count)); };
    // One routine that takes a value and one that takes a variable. Random calls reach them with
    // whatever happens to be on the stack, or with too little.
    TEntryItem *callee = function(u"Callee"_s, {{u"A"_s}});
    codeOf(callee)->EmitGet(param(callee, 0));
    codeOf(callee)->EmitSet(codeOf(callee)->ResultItem());
    TEntryItem *byReference = procedure(u"ByReference"_s, {{u"X"_s, {pfVar}}});
    const Variant constants[] = {1, 0, u"a"_s, 2.5, Variant(), true, Null()};
    const TOperator unary[]
        = {TOperator::OpInc, TOperator::OpDec, TOperator::OpNot, TOperator::OpNegate};
    int finished = 0;
    int raised = 0;
    for (int n = 0; n < 400; ++n) {
        const QString name = u"Random"_s + QString::number(n);
        TEntryItem *entry = function(name, {{u"P"_s}});
        TCodeItem *c = codeOf(entry);
        TVarItem *v = c->DeclareVar(u"V"_s);
        std::vector<TLabelItem *> open;
        for (int i = 0; i < 3; ++i) {
            open.push_back(c->NewLabel());
            // About one label in four stays unmarked, so that "Link Error" is among the ends
            // reached.
            if (pick(4) != 0)
                c->MarkReferenced(open.back());
        }
        const int length = 1 + pick(14);
        for (int i = 0; i < length; ++i) {
            // Numbers 0 to 9 emit one kind of instruction each, 10 and 11 emit a jump, and the
            // remaining two place a label.
            switch (pick(14)) {
            case 0:
                c->EmitValue(constants[pick(std::size(constants))]);
                break;
            case 1:
                c->EmitSelf();
                break;
            case 2:
                c->EmitPop();
                break;
            case 3:
                c->EmitUnary(unary[pick(std::size(unary))]);
                break;
            case 4:
                // Relies on OpAdd being followed directly by the other 16 operators this picks
                // from. A change to the order of the enumeration changes what is tested here.
                c->EmitBinary(TOperator(int(TOperator::OpAdd) + pick(17)));
                break;
            case 5:
                c->EmitArray(pick(4));
                break;
            case 6:
                // The casts give both branches of the conditional one common type, which the
                // language requires for two unrelated-looking item classes.
                c->EmitGet(pick(2) ? static_cast<TConstItem *>(v) : param(entry, 0));
                break;
            case 7:
                c->EmitSet(pick(2) ? static_cast<TValueItem *>(v) : c->ResultItem());
                break;
            case 8:
                c->EmitSet(param(entry, 0));
                break;
            case 9:
                c->EmitCall(pick(2) ? callee : byReference);
                break;
            case 10:
            case 11:
                if (!open.empty()) {
                    // Chosen only among labels not placed yet, so the target always lies ahead of
                    // the jump.
                    TLabelItem *label = open[std::size_t(pick(int(open.size())))];
                    if (pick(2))
                        c->EmitGoto(label);
                    else
                        c->EmitIfFalse(label);
                }
                break;
            default:
                if (!open.empty()) {
                    const auto at = open.begin() + pick(int(open.size()));
                    c->PlaceLabel(*at);
                    // A placed label leaves the list. If it stayed, a later jump could go back to
                    // it and the run might never end.
                    open.erase(at);
                }
                break;
            }
        }
        // A jump to a label neither placed nor referenced goes to its place, 0, which could loop
        // for good: such labels are placed at the end (a jump to them then raises "Link Error").
        for (TLabelItem *label : open) {
            if (!label->Referenced())
                c->PlaceLabel(label);
        }
        // Shows the listing of the failing routine, since its number alone would not tell what it
        // does.
        SCOPED_TRACE(c->Code()->Disassemble().toStdString());
        std::vector<Variant> args;
        // About one run in three gets no argument, so that reading P fails in some of the lists.
        if (pick(3) != 0)
            args.push_back(constants[pick(std::size(constants))]);
        try {
            call(entry, args);
            ++finished;
        } catch (const Exception &e) {
            // Checks just for a line of this routine, since the message before it depends on the
            // list. An exception that is not one of the platform's is not caught here and fails
            // the test.
            EXPECT_TRUE(e.message().contains(u'\n' + name + u'.')) << e.message().toStdString();
            ++raised;
        }
    }
    // Both ends were reached often enough for the table to mean something.
    EXPECT_GT(finished, 20);
    EXPECT_GT(raised, 40);
    // After 400 runs, many of them broken off halfway, an ordinary recursive call still has to
    // give the right number.
    EXPECT_PRED2(identical, call(writeFib(), {10}), Variant(55));
}

} // namespace
} // namespace kiv
