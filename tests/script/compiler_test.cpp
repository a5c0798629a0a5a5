/*
 * Compiles short script statements and compares what comes out: the instructions written, the
 * error message with its line, or the value left after a run. The fixture's compile() throws away
 * the code item of routine F, makes a new one with the locals and the current `labels`, and
 * compiles the text into it. From there listing() turns the item into text, errorOf() keeps the
 * message, and run() executes F with P = 0 and hands back V. A code item got from compile() is
 * therefore good only until the next compile, and `labels` has to be filled before it. The last
 * tests drive the compiler classes directly, to reach entry points that the fixture does not use.
 */
#include "compilerfixture.h"
#include "platform/core/varianttesting.h"

namespace kiv::scripttest {
namespace {

// One row of a listing table. The text carries no closing semicolon because listing() adds it. The
// expected listing leaves out the index and statement number of each instruction, but jump targets
// stay absolute, so they have to be counted from 0.
struct ListingCase
{
    const char *name;
    QString text;
    QString listing;
};

void checkListings(CompiledStatements &t, std::initializer_list<ListingCase> cases)
{
    for (const ListingCase &c : cases) {
        // The row's name goes into each failure message below, since all rows share the same line
        // of code.
        SCOPED_TRACE(c.name);
        // A text that does not compile yields "error: " and the message instead of a listing, so
        // the row fails with the reason in view and the loop goes on with the next one.
        EXPECT_EQ(t.listing(c.text), c.listing) << c.text.toStdString();
    }
}

using CompilerExpressions = CompiledStatements;

// The listings are in stack order: operands first, then the operator that takes them. Grouping
// shows in where the operator stands. For A - B - C the first OpSub comes before C is pushed, so
// the result is (A - B) - C; for A + B * C both operators come after C, with OpMul first. In -A *
// B the negation is written before B is read, so it belongs to A alone.
TEST_F(CompilerExpressions, PrecedenceAssociativityAndUnaryOperators)
{
    checkListings(*this,
        {
            {"multiplying before adding", u"A := A + B * C"_s,
                u"tiGetVar A; tiGetVar B; tiGetVar C; tiTwo OpMul; tiTwo OpAdd; tiSetVar A"_s},
            {"left-associative", u"A := A - B - C"_s,
                u"tiGetVar A; tiGetVar B; tiTwo OpSub; tiGetVar C; tiTwo OpSub; tiSetVar A"_s},
            {"brackets", u"A := (A + B) * C"_s,
                u"tiGetVar A; tiGetVar B; tiTwo OpAdd; tiGetVar C; tiTwo OpMul; tiSetVar A"_s},
            {"minus binds to the factor", u"A := -A * B"_s,
                u"tiGetVar A; tiOne OpNegate; tiGetVar B; tiTwo OpMul; tiSetVar A"_s},
            {"not binds to the factor", u"A := not A and B"_s,
                u"tiGetVar A; tiOne OpNot; tiGetVar B; tiTwo OpAnd; tiSetVar A"_s},
            {"unary plus writes nothing", u"A := +B"_s, u"tiGetVar B; tiSetVar A"_s},
            {"adding operators", u"A := A or B xor C"_s,
                u"tiGetVar A; tiGetVar B; tiTwo OpOr; tiGetVar C; tiTwo OpXor; tiSetVar A"_s},
            {"multiplying operators", u"A := A / B div C mod 2 shl 1 shr 3"_s,
                u"tiGetVar A; tiGetVar B; tiTwo OpDivide; tiGetVar C; tiTwo OpIntDiv; tiValue 2; "
                u"tiTwo OpMod; tiValue 1; tiTwo OpShl; tiValue 3; tiTwo OpShr; tiSetVar A"_s},
            {"relation weakest", u"A := A + 1 = B * 2"_s,
                u"tiGetVar A; tiValue 1; tiTwo OpAdd; tiGetVar B; tiValue 2; tiTwo OpMul; "
                u"tiTwo OpEqual; tiSetVar A"_s},
        });
}

// A relation of two characters may arrive as two tokens with a blank, a line break or a comment
// between them, and must give the same routine as when written together. The rows with "< >",
// "<\n=" and "> {between} =" hold that rule.
TEST_F(CompilerExpressions, RelationsOfOneAndTwoTokens)
{
    const struct
    {
        QString op;
        QString routine;
    } relations[] = {{u"="_s, u"OpEqual"_s}, {u"<>"_s, u"OpNotEqual"_s},
        {u"< >"_s, u"OpNotEqual"_s}, {u"<"_s, u"OpLess"_s}, {u"<="_s, u"OpLessEqual"_s},
        {u"<\n="_s, u"OpLessEqual"_s}, {u">"_s, u"OpGreater"_s}, {u">="_s, u"OpGreaterEqual"_s},
        {u"> {between} ="_s, u"OpGreaterEqual"_s}};
    for (const auto &r : relations) {
        SCOPED_TRACE(r.op.toStdString());
        // Only the operator changes from row to row; B and C are pushed in the order written, also
        // for the "greater" relations, so no operands are swapped.
        EXPECT_EQ(listing(u"A := B "_s + r.op + u" C"_s),
            u"tiGetVar B; tiGetVar C; tiTwo "_s + r.routine + u"; tiSetVar A"_s);
    }
    // At most one relation: the second is left to the statement, which wants its delimiter.
    EXPECT_EQ(
        errorOf(u"A := A < B < C"_s), u"Syntax error in  (1): \r\nOperator delimeter expected."_s);
}

// Some rows rest on arithmetic. $0FFFFFFFF has all 32 bits set and is read as a signed number,
// hence -1. The code 321 is 256 + 65, so its low byte gives 'A'. Code 200 is И in code page 1251.
// A dollar number must begin with a decimal digit: $0FF is 255 here, while $FF is among the errors
// further down.
TEST_F(CompilerExpressions, Constants)
{
    checkListings(*this,
        {
            {"integer", u"A := 7"_s, u"tiValue 7; tiSetVar A"_s},
            {"beyond 32 bits", u"A := 3000000000"_s, u"tiValue 3000000000; tiSetVar A"_s},
            {"real (listed in the display format)", u"A := 3.25"_s, u"tiValue 3,25; tiSetVar A"_s},
            {"real with blanks around the point", u"A := 3 . 5"_s, u"tiValue 3,5; tiSetVar A"_s},
            {"dollar hex", u"A := $0FF"_s, u"tiValue 255; tiSetVar A"_s},
            {"dollar hex wraps", u"A := $0FFFFFFFF"_s, u"tiValue -1; tiSetVar A"_s},
            {"0x hex", u"A := 0x1f"_s, u"tiValue 31; tiSetVar A"_s},
            {"true and false", u"A := [True, False]"_s,
                u"tiValue True; tiValue False; tiArray 2; tiSetVar A"_s},
            {"nil is the integer 0", u"A := Nil"_s, u"tiValue 0; tiSetVar A"_s},
            {"texts joined", u"A := 'a' 'b'"_s, u"tiValue 'ab'; tiSetVar A"_s},
            {"codes joined to a text", u"A := 'A'#66#67'D'"_s, u"tiValue 'ABCD'; tiSetVar A"_s},
            {"a literal starting with # is one character", u"A := #65"_s,
                u"tiValue 'A'; tiSetVar A"_s},
            {"codes above 127 are code page 1251", u"A := 'x'#200"_s,
                u"tiValue 'xИ'; tiSetVar A"_s},
            {"the low byte of a code", u"A := ''#321"_s, u"tiValue 'A'; tiSetVar A"_s},
        });
    // The stored constant is read straight from the first instruction, because listing() replaces
    // line breaks with "; " and could not show this text faithfully. The call order matters:
    // compile() runs before codeOf(f) is evaluated, as C++17 guarantees, so the argument comes
    // from the new code item.
    const Variant joined
        = compile(u"A := 'a'#13#10'b';"_s)->Code()->ValueOf(codeOf(f)->Code()->Items(0));
    EXPECT_EQ(joined.toString(), u"a\r\nb"_s);
    // The listing shows a real only in its display form, 3,25, so the constant itself is compared
    // with a double.
    const Variant real = compile(u"A := 3.25;"_s)->Code()->ValueOf(codeOf(f)->Code()->Items(0));
    EXPECT_PRED2(identical, real, Variant(3.25));
    // A literal that starts with # ends after its one character. The 'B' is not joined to it and
    // is left for the statement, which expects a delimiter there.
    EXPECT_EQ(
        errorOf(u"A := #65'B'"_s), u"Syntax error in  (1): \r\nOperator delimeter expected."_s);
}

// Elements are pushed from left to right and tiArray gathers as many values as its number says. An
// inner array counts as one element: [[1], []] builds an array of 1 and an array of 0, and then
// tiArray 2 takes those two.
TEST_F(CompilerExpressions, ArrayConstructors)
{
    checkListings(*this,
        {
            {"empty", u"A := []"_s, u"tiArray 0; tiSetVar A"_s},
            {"elements", u"A := [1, 'x', B + 1]"_s,
                u"tiValue 1; tiValue 'x'; tiGetVar B; tiValue 1; tiTwo OpAdd; tiArray 3; tiSetVar A"_s},
            {"nested", u"A := [[1], []]"_s,
                u"tiValue 1; tiArray 1; tiArray 0; tiArray 2; tiSetVar A"_s},
        });
}

TEST_F(CompilerExpressions, StrayTokensInAFactorWriteNothing)
{
    EXPECT_EQ(listing(u"A := 1 + *"_s), u"tiValue 1; tiTwo OpAdd; tiSetVar A"_s);
}

using CompilerNames = CompiledStatements;

// Routines and indexed properties of the program class are called on Self, so tiSelf comes before
// their arguments; locals and parameters are reached without it. Swap is declared with two var
// parameters, so its arguments are written as the items themselves, not their values, and the call
// is tiVarEntry. A call used as a statement ends in tiPop, for procedures as well as functions,
// which keeps the stack level. In Probe.Answer the constant does not need the object, so Probe is
// popped before 42 is pushed.
TEST_F(CompilerNames, SelfPathsCallsAndIndexes)
{
    checkListings(*this,
        {
            {"locals and parameters need no Self", u"V := P"_s, u"tiGetParam P; tiSetParam V"_s},
            {"Self itself", u"A := Self"_s, u"tiSelf; tiGetExt Self; tiSetVar A"_s},
            {"member path", u"A := Probe.Peer.Count"_s,
                u"tiGetVar Probe; tiGetExt Peer; tiGetExt Count; tiSetVar A"_s},
            {"member written", u"Probe.Title := 'x'"_s,
                u"tiGetVar Probe; tiValue 'x'; tiSetExt Title"_s},
            {"function without parameters", u"A := Zero"_s,
                u"tiSelf; tiConstEntry Zero; tiSetVar A"_s},
            {"function with a parameter", u"A := Twice(A + 1)"_s,
                u"tiSelf; tiGetVar A; tiValue 1; tiTwo OpAdd; tiConstEntry Twice; tiSetVar A"_s},
            {"procedure call", u"DoIt"_s, u"tiSelf; tiConstEntry DoIt; tiPop"_s},
            {"function called as a statement", u"Twice(2)"_s,
                u"tiSelf; tiValue 2; tiConstEntry Twice; tiPop"_s},
            {"var arguments are items", u"Swap(A, V)"_s,
                u"tiSelf; tiValue <TVarItem>; tiValue <TParamItem>; tiVarEntry Swap; tiPop"_s},
            {"index list read", u"A := Cells[1, B]"_s,
                u"tiSelf; tiValue 1; tiGetVar B; tiGetArray Cells; tiSetVar A"_s},
            {"index list written", u"Cells[1, 2] := A"_s,
                u"tiSelf; tiValue 1; tiValue 2; tiGetVar A; tiSetArray Cells"_s},
            {"read-only array", u"A := Squares[3]"_s,
                u"tiSelf; tiValue 3; tiGetArray Squares; tiSetVar A"_s},
            {"registered constant", u"A := Answer"_s, u"tiValue 42; tiSetVar A"_s},
            {"constant after a path drops the object", u"A := Probe.Answer"_s,
                u"tiGetVar Probe; tiPop; tiValue 42; tiSetVar A"_s},
            {"inherited", u"A := inherited Zero"_s, u"tiSelf; tiConstEntry Zero; tiSetVar A"_s},
            {"inherited statement", u"inherited DoIt"_s, u"tiSelf; tiConstEntry DoIt; tiPop"_s},
        });
}

TEST_F(CompilerNames, StackSizeIsTheDeepestPoint)
{
    const struct
    {
        const char *name;
        QString text;
        int size;
    } cases[] = {
        {"one operand", u"A := B"_s, 1},
        {"right-nested", u"A := A + (B * (C - 1))"_s, 4},
        {"left-nested", u"A := A + B + C + 1"_s, 2},
        {"call with Self", u"Swap(A, B)"_s, 3},
        {"constant after a path", u"A := Probe.Answer"_s, 1},
        {"array", u"A := [1, [2, 3]]"_s, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Unlike listing(), compile() adds no semicolon, so it is appended here.
        TCodeItem *code = compile(c.text + u';');
        // A null here ends the whole test, not just this row, because the lines below dereference
        // the pointer.
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->StackSize(), c.size);
        EXPECT_EQ(code->StackDepth(), 0) << "every statement leaves the stack as it found it";
    }
}

// The numbers in brackets are what listing() strips, so the raw disassembly is compared. The block
// and the `if` do not raise the count here: the condition still carries number 1 from A := 1, DoIt
// gets 2 and B := 2 gets 3.
TEST_F(CompilerNames, StatementsAreCounted)
{
    TCodeItem *code = compile(u"begin A := 1; if A then DoIt; B := 2 end;"_s);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->Code()->Disassemble(),
        u"0 [1] tiValue 1\n1 [1] tiSetVar A\n2 [1] tiGetVar A\n3 [1] tiIf -> 7\n4 [2] tiSelf\n"
        u"5 [2] tiConstEntry DoIt\n6 [2] tiPop\n7 [3] tiValue 2\n8 [3] tiSetVar B\n"_s);
}

using CompilerStatements = CompiledStatements;

// tiIf jumps when its condition is false. That skips a branch or leaves a loop, and in `repeat` it
// goes back to the start, so no other instruction is needed there. A target may lie one past the
// last instruction: `if A then B := 1` has instructions 0 to 3 and jumps to 4. In the `for`
// listings the test begins at 2 and reads the end bound again, the step follows the body, and
// tiGoto -> 2 closes the loop.
TEST_F(CompilerStatements, ControlFlowListings)
{
    checkListings(*this,
        {
            {"if", u"if A then B := 1"_s, u"tiGetVar A; tiIf -> 4; tiValue 1; tiSetVar B"_s},
            {"if else", u"if A then B := 1 else B := 2"_s,
                u"tiGetVar A; tiIf -> 5; tiValue 1; tiSetVar B; tiGoto -> 7; tiValue 2; "
                u"tiSetVar B"_s},
            {"while", u"while A > 0 do A := A - 1"_s,
                u"tiGetVar A; tiValue 0; tiTwo OpGreater; tiIf -> 9; tiGetVar A; tiValue 1; "
                u"tiTwo OpSub; tiSetVar A; tiGoto -> 0"_s},
            {"repeat", u"repeat A := A + 1; B := A until A > 3"_s,
                u"tiGetVar A; tiValue 1; tiTwo OpAdd; tiSetVar A; tiGetVar A; tiSetVar B; "
                u"tiGetVar A; tiValue 3; tiTwo OpGreater; tiIf -> 0"_s},
            {"for to", u"for I := 1 to A do B := I"_s,
                u"tiValue 1; tiSetVar I; tiGetVar I; tiGetVar A; tiTwo OpLessEqual; tiIf -> 12; "
                u"tiGetVar I; tiSetVar B; tiGetVar I; tiOne OpInc; tiSetVar I; tiGoto -> 2"_s},
            {"for downto", u"for I := A downto 1 do B := I"_s,
                u"tiGetVar A; tiSetVar I; tiGetVar I; tiValue 1; tiTwo OpGreaterEqual; "
                u"tiIf -> 12; tiGetVar I; tiSetVar B; tiGetVar I; tiOne OpDec; tiSetVar I; "
                u"tiGoto -> 2"_s},
            {"empty block", u"begin end"_s, u""_s},
            {"semicolon before end", u"begin A := 1; end"_s, u"tiValue 1; tiSetVar A"_s},
        });
}

TEST_F(CompilerStatements, LoopsRun)
{
    const struct
    {
        const char *name;
        QString body;
        Variant b;
        Variant i;
    } cases[] = {
        {"to runs three times, ends past the bound", u"for I := 1 to 3 do B := B + 1"_s, 3, 4},
        {"downto", u"for I := 3 downto 1 do B := B + 1"_s, 3, 0},
        {"empty range", u"for I := 1 to 0 do B := B + 1"_s, 0, 1},
        {"end bound read on every pass",
            u"begin C := 3; for I := 1 to C do begin B := B + 1; if I = 1 then C := 5 end end"_s, 5,
            6},
        {"real bounds, step 1", u"for I := 0.5 to 2 do B := B + 1"_s, 2, 2.5},
        {"while", u"begin I := 4; while I > 0 do begin B := B + I; I := I - 1 end end"_s, 10, 0},
        {"repeat runs while false",
            u"begin I := 0; repeat I := I + 1; B := B + 2 until I >= 3 end"_s, 6, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // B starts from 0 in every row because the bodies only add to it. V is the var parameter
        // that run() returns, so both results travel in it as one array.
        ASSERT_NE(compile(u"begin B := 0; "_s + c.body + u"; V := [B, I] end;"_s), nullptr);
        const Variant result = run();
        ASSERT_TRUE(result.isArray());
        EXPECT_PRED2(identical, VarArrayGet(result, 0), c.b);
        EXPECT_PRED2(identical, VarArrayGet(result, 1), c.i);
    }
}

// The forward goto must pass over B := 100, and both labels mark the same place. B then goes 1, 2,
// 3 and the loop ends with 3; had the assignment run, V would be 101.
TEST_F(CompilerStatements, GotoJumpsToLabelsDefinedLaterOrEarlier)
{
    // These names are declared in the code item by compile(), so they have to be set before it is
    // called.
    labels = {u"Skip"_s, u"Again"_s};
    ASSERT_NE(compile(u"begin B := 0; goto Skip; B := 100; Skip: Again: B := B + 1; "
                      u"if B < 3 then goto Again; V := B end;"_s),
        nullptr);
    EXPECT_PRED2(identical, run(), Variant(3));
}

// Swap exchanges 1 and 2 in the locals themselves, so A and B read back as 2 and 1. Cells[3, 4] is
// 3 * 10 + 4 = 34 and Squares[5] is 25. Probe is never assigned here, yet Probe.Answer still gives
// 42, since the constant does not use the object.
TEST_F(CompilerStatements, ArgumentsAndPathsRun)
{
    ASSERT_NE(compile(u"begin A := 1; B := 2; Swap(A, B); V := [A, B, Cells[3, 4], Squares[5], "
                      u"Answer, Probe.Answer] end;"_s),
        nullptr);
    const Variant result = run();
    for (int i = 0; i < 6; ++i) {
        const int expected[] = {2, 1, 34, 25, 42, 42};
        EXPECT_PRED2(identical, VarArrayGet(result, i), Variant(expected[i])) << i;
    }
}

// A number where an object is expected reads as nil: a clean error, never a wild pointer.
TEST_F(CompilerStatements, ANumberInAnObjectSlotIsNil)
{
    // One text reads a member and the other writes one, as the two use different instructions.
    for (const QString &text : {u"begin Probe := 12345; V := Probe.Count end;"_s,
             u"begin Probe := 12345; Probe.Count := 1 end;"_s}) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_NE(compile(text), nullptr);
        try {
            run();
            // Reached only if the run raised nothing, which would otherwise let the test pass
            // unnoticed.
            ADD_FAILURE() << "ran";
        } catch (const Exception &e) {
            // Only the beginning is compared, up to the name of the routine F; what follows is
            // left open. The class named is TProbeBase, although the local is declared with the
            // class of TProbeChild.
            EXPECT_TRUE(e.message().startsWith(
                u"Обращение к методу или свойству класса TProbeBase через пустую ссылку (nil)\nF."_s))
                << e.message().toStdString();
        }
    }
}

// One row of an error table. The text is compiled exactly as given, with no semicolon added, so
// rows can end early on purpose. The message is the bare one: the prefix with the line and the
// closing full stop are added when it is compared.
struct CompileErrorCase
{
    const char *name;
    QString text;
    int line;
    QString message;
};

TEST_F(CompilerStatements, EveryCompileMessageWithItsLine)
{
    // Messages are matched letter for letter, so a change of wording or capitals in the compiler
    // has to be made here too. Some rows show which part gets named: for Swap(Probe.Count, A) it
    // is Count, the end of the path. Others mark where reading stops: Zero takes no brackets, so
    // in Zero() the first bracket is met where a delimiter should be.
    const CompileErrorCase cases[] = {
        {"name not found", u"begin\n  A := Nope\nend"_s, 2, u"Nope\n not found"_s},
        {"path after a routine without value class", u"A := Zero.Count"_s, 1,
            u"Zero before . must be const, function or array"_s},
        {"path after a variable of a class only named", u"A := U.Count"_s, 1,
            u"U before . must be const, function or array"_s},
        {"path after a procedure", u"A := DoIt.X"_s, 1,
            u"DoIt before . must be const, function or array"_s},
        {"procedure as a value", u"A := DoIt"_s, 1, u"DoIt must be const, function or array"_s},
        {"colon without equals", u"A : 1"_s, 1, u":= expected"_s},
        {"assignment to a constant", u"Answer := 1"_s, 1, u"Answer must be value or array"_s},
        {"assignment to a routine", u"Zero := 1"_s, 1, u"Zero must be value or array"_s},
        {"a value as a statement", u"begin\n\n  A\nend"_s, 3, u"A must be procedure or function"_s},
        {"var argument through a path", u"Swap(Probe.Count, A)"_s, 1,
            u"Variable <Count> not defined"_s},
        {"var argument a routine", u"Swap(Zero, A)"_s, 1, u"Variable <Zero> not defined"_s},
        {"var argument a constant", u"Swap(A, Answer)"_s, 1, u"Variable <Answer> not defined"_s},
        {"var argument an expression", u"Swap(A, 1)"_s, 1, u"Identifier expected (1)"_s},
        {"missing open bracket", u"A := Twice 2"_s, 1, u"( expected"_s},
        {"missing close bracket", u"A := (1 + 2"_s, 1, u") expected"_s},
        {"missing close bracket of arguments", u"A := Twice(1;"_s, 1, u") expected"_s},
        {"missing open square", u"A := Squares"_s, 1, u"[ expected"_s},
        {"missing close square", u"A := Squares[1;"_s, 1, u"] expected"_s},
        {"missing comma of indexes", u"A := Cells[1 2]"_s, 1, u"Comma expected"_s},
        {"missing comma of arguments", u"Swap(A B)"_s, 1, u"Comma expected"_s},
        {"missing comma of an array", u"A := [1 2]"_s, 1, u"Comma expected"_s},
        {"empty brackets after a routine without parameters", u"A := Zero()"_s, 1,
            u"Operator delimeter expected"_s},
        {"text code not a number", u"A := 'a'#'b'"_s, 1, u"String constant declaration error"_s},
        {"literal code not a number", u"A := #B"_s, 1, u"String constant declaration error"_s},
        {"real without fraction digits", u"A := 3.X"_s, 1, u"Real constant declaration error"_s},
        {"dollar without digits", u"A := $ 'x'"_s, 1, u"Hex constant declaration error"_s},
        {"dollar with lower-case digits", u"A := $ff"_s, 1, u"Hex constant declaration error"_s},
        {"dollar with a letter first is a name", u"A := $FF"_s, 1,
            u"Hex constant declaration error"_s},
        {"dollar beyond 32 bits", u"A := $123456789"_s, 1, u"Hex constant declaration error"_s},
        {"integer beyond 64 bits", u"A := 99999999999999999999"_s, 1,
            u"Integer constant declaration error"_s},
        {"block without end", u"begin\n  A := 1;"_s, 2, u"END expected"_s},
        {"last statement without delimiter", u"begin\n  A := 1"_s, 2,
            u"Operator delimeter expected"_s},
        {"missing delimiter", u"begin A := 1\n B := 2 end"_s, 2, u"Operator delimeter expected"_s},
        {"keyword as a statement", u"Exit"_s, 1, u"Unknown identifier: Exit"_s},
        {"var keyword as a statement", u"begin\n  Var\nend"_s, 2, u"Unknown identifier: Var"_s},
        {"empty statement after begin", u"begin ; end"_s, 1, u"Unknown identifier: 0"_s},
        {"empty statement between", u"begin A := 1;; end"_s, 1, u"Unknown identifier: 0"_s},
        {"if without then", u"if A B := 1"_s, 1, u"THEN expected"_s},
        {"if before until", u"repeat if A then B := 1 until A"_s, 1, u"ELSE expected"_s},
        {"while without do", u"while A\n  A := 1"_s, 2, u"DO expected"_s},
        {"repeat without until", u"repeat A := 1;"_s, 1, u"UNTIL Expected"_s},
        {"for without name", u"for 1 := 1 to 2 do A := 1"_s, 1, u"Variable name expected"_s},
        {"for over a parameter", u"for P := 1 to 2 do A := 1"_s, 1, u"Variable <P> not defined"_s},
        {"for over an unknown name", u"for Q := 1 to 2 do A := 1"_s, 1,
            u"Variable <Q> not defined"_s},
        {"for over Self", u"for Self := 1 to 2 do A := 1"_s, 1,
            u"For loop control variable <Self> must be simple local variable"_s},
        {"for without colon", u"for I = 1 to 2 do A := 1"_s, 1, u"Colon expected"_s},
        {"for without equals", u"for I : 1 to 2 do A := 1"_s, 1, u"= expected"_s},
        {"for without do", u"for I := 1 to 2 A := 1"_s, 1, u"DO expected"_s},
        {"for without direction", u"for I := 1 upto 2 do A := 1"_s, 1, u"TO or DOWNTO expected"_s},
        {"inherited without a name", u"inherited 5"_s, 1, u"Identifier expected (5)"_s},
    };
    for (const CompileErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The expected text is built with the reader's own formatter, so this proves the message
        // and the line but not the layout around them; the tests of expressions spell that layout
        // out in full. A text that compiles after all shows up as "<compiled>".
        EXPECT_EQ(errorOf(c.text), TCodeReader::CompilerErrorText(c.message, c.line));
    }
}

// Only Done is declared, so Nowhere is refused while Done is recognised as the start of a label
// definition and then lacks its colon. In the closing listing the label writes no instruction of
// its own: tiGoto -> 3 points at tiValue 2, the first instruction after it.
TEST_F(CompilerStatements, LabelMessages)
{
    labels = {u"Done"_s};
    const CompileErrorCase cases[] = {
        {"goto without a name", u"goto 5"_s, 1, u"Label name expected"_s},
        {"goto an undeclared label", u"begin\n  goto Nowhere\nend"_s, 2,
            u"Label <Nowhere> not defined"_s},
        {"label definition without colon", u"begin Done = 1 end"_s, 1, u"Colon expected"_s},
    };
    for (const CompileErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.text), TCodeReader::CompilerErrorText(c.message, c.line));
    }
    // No delimiter is needed after a label definition.
    EXPECT_EQ(listing(u"begin goto Done; A := 1; Done: B := 2 end"_s),
        u"tiGoto -> 3; tiValue 1; tiSetVar A; tiValue 2; tiSetVar B"_s);
}

// CompileBlock is called directly, since the statement level would read "A := 1" as an assignment
// and never ask for BEGIN.
TEST_F(CompilerStatements, BlockMessagesOfTheBlockItself)
{
    TCodeItem *code = codeOf(f);
    TCodeCompiler notABlock(u"A := 1"_s);
    try {
        notABlock.CompileBlock(code);
        ADD_FAILURE() << "compiled";
    } catch (const ECompilerError &e) {
        // The line is checked twice, inside the text and as a separate value of the exception.
        EXPECT_EQ(e.message(), TCodeReader::CompilerErrorText(u"BEGIN expected"_s, 1));
        EXPECT_EQ(e.line(), 1);
    }
    // A lone End counts as a complete, empty block. The same code item served the refused text
    // above, so a size of 0 also shows that the refusal wrote nothing.
    TCodeCompiler endAlone(u"End"_s);
    endAlone.CompileBlock(code);
    EXPECT_EQ(code->CodeSize(), 0);
}

// CompileSingleStatement receives the entry and provides the code item itself. After an error the
// item stays with the entry and keeps what was written before the failing name: the three
// instructions of DoIt.
TEST_F(CompilerStatements, SingleStatementKeepsItsCodeItemAfterAnError)
{
    TEntryItem *g = procedure(u"G"_s);
    // Frees the item G already has, so the one found after the error must come from the compiler.
    codeOf(g)->Free();
    TCodeCompiler compiler(u"begin DoIt; Nope end"_s);
    EXPECT_THROW(compiler.CompileSingleStatement(g), ECompilerError);
    TCodeItem *code = codeOf(g);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(listing(code), u"tiSelf; tiConstEntry DoIt; tiPop"_s);
}

TEST_F(CompilerStatements, LevelsNotImplementedRaiseTheAbstractError)
{
    TEntryItem *g = procedure(u"G"_s);
    TPrimCompiler prim(u"A := 1"_s);
    EXPECT_THROW(prim.CompileSingleStatement(g), EAbstractError);
    TOperCompiler oper(u"A := 1"_s);
    EXPECT_THROW(oper.CompileSingleStatement(g), EAbstractError);
    TExprCompiler expr(u"A := 1"_s);
    EXPECT_THROW(expr.CompileSingleStatement(g), EAbstractError);
    EXPECT_THROW(prim.CompileModule(g), EAbstractError);
    // The declaration level reads the heading and the declarations; the block is a statement.
    TDeclCompiler module(u"var X: Integer; begin end."_s);
    EXPECT_THROW(module.CompileModule(g), EAbstractError);
}

} // namespace
} // namespace kiv::scripttest
