/*
 * Checks the code writer that turns Emit calls into the instructions of a script procedure. The
 * fixture declares an empty target procedure and the variable, routines, constant, property and
 * array that instructions refer to; tests write through these pointers and compare the
 * disassembled listing, the current stack depth and the largest depth. Longer listings come from
 * whole routines, a recursive one and a loop. The label tests show that a label which is only
 * placed, or only marked as referenced, fails the link check.
 */
#include "env/scriptvalues.h"
#include "foundation/tkiverror.h"
#include "routinefixture.h"
#include "script/declarations/tarrayitem.h"
#include "script/declarations/tpropitem.h"
#include "script/declarations/treservedconstitem.h"

#include <functional>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace scripttest;
namespace {

class CodeWriter : public ScriptRoutines
{
public:
    void SetUp() override
    {
        ScriptRoutines::SetUp();
        target = procedure(u"Target"_s);
        code = codeOf(target);
        local = code->DeclareVar(u"Local"_s);
        pair = procedure(u"Pair"_s, {{u"A"_s}, {u"B"_s}});
        // The pfVar flag on A is what makes EmitCall write tiVarEntry for Swap, where Pair, with
        // the same parameter names, gets tiConstEntry.
        swap = procedure(u"Swap"_s, {{u"A"_s, {pfVar}}, {u"B"_s}});
        // Each cast gives null if the root returns another kind of item; the asserts then fail
        // SetUp and gtest skips the test body, so no test uses a null item.
        constant = dynamic_cast<TReservedConstItem *>(root->AddConst(u"Limit"_s, 10));
        property = dynamic_cast<TValueItem *>(root->AddProp(u"TRoutinesProgram.Prop"_s, {}, {}));
        matrix = dynamic_cast<TArrayItem *>(
            root->AddIndexedProp(u"TRoutinesProgram.Cells"_s, 2, {}, {}));
        ASSERT_NE(constant, nullptr);
        ASSERT_NE(property, nullptr);
        ASSERT_NE(matrix, nullptr);
    }

    TEntryItem *target = nullptr;
    TCodeItem *code = nullptr;
    TVarItem *local = nullptr;
    TEntryItem *pair = nullptr;
    TEntryItem *swap = nullptr;
    TReservedConstItem *constant = nullptr;
    TValueItem *property = nullptr;
    TArrayItem *matrix = nullptr;
};

struct DepthCase
{
    const char *name;
    // Receives the fixture when the row runs and captures nothing, so it writes to the code and
    // local just renewed by the loop, not to those of SetUp.
    std::function<void(CodeWriter &)> write;
    // Depth after the last instruction; it may be negative, as popBelowZero shows.
    int depth;
    // Largest depth reached, counted from 0, so a lone pop leaves it at 0.
    int size;
    QString listing;
};

// Each row writes a short list; the depth, the largest depth and the listing must follow.
TEST_F(CodeWriter, tracksTheDepthAndLists)
{
    const std::vector<DepthCase> cases = {
        {"assignmentOfASum",
            [](CodeWriter &w) {
                w.code->EmitValue(1);
                w.code->EmitValue(2);
                w.code->EmitBinary(TOperator::OpAdd);
                w.code->EmitSet(w.local);
            },
            0, 2, u"0 [0] tiValue 1\n1 [0] tiValue 2\n2 [0] tiTwo OpAdd\n3 [0] tiSetVar Local\n"_s},
        {"arrayOfThree",
            [](CodeWriter &w) {
                for (const Variant &v : {Variant(1), Variant(u"b'c"_s), Variant(true)})
                    w.code->EmitValue(v);
                w.code->EmitArray(3);
            },
            1, 3,
            u"0 [0] tiValue 1\n1 [0] tiValue 'b''c'\n2 [0] tiValue True\n3 [0] tiArray 3\n"_s},
        {"callTakesItsArguments",
            [](CodeWriter &w) {
                w.code->EmitSelf();
                w.code->EmitValue(1);
                w.code->EmitValue(Variant::null());
                // The call takes Self and both arguments and leaves one value, so the depth goes
                // from 3 to 1 and EmitPop is needed to reach 0.
                w.code->EmitCall(w.pair);
                w.code->EmitPop();
            },
            0, 3,
            u"0 [0] tiSelf\n1 [0] tiValue 1\n2 [0] tiValue Null\n3 [0] tiConstEntry Pair\n"
            u"4 [0] tiPop\n"_s},
        {"varParameterCallsWithCopyBack",
            [](CodeWriter &w) {
                w.code->EmitSelf();
                // A var argument is pushed as the variable item itself, wrapped in a Variant, not
                // as the variable's value.
                w.code->EmitValue(ObjectToVariant(w.local));
                w.code->EmitValue(2.5);
                w.code->EmitCall(w.swap);
            },
            1, 3,
            u"0 [0] tiSelf\n1 [0] tiValue <TVarItem>\n2 [0] tiValue 2,5\n"
            u"3 [0] tiVarEntry Swap\n"_s},
        {"itemsByKind",
            [](CodeWriter &w) {
                w.code->EmitGet(w.constant);
                w.code->EmitGet(w.local);
                w.code->EmitGet(w.param(w.pair, 1));
                w.code->EmitSelf();
                // Reading the property replaces Self with the value, so the depth stays at its
                // peak of 4; the parameter write then takes one and leaves 3.
                w.code->EmitGet(w.property);
                w.code->EmitSet(w.param(w.pair, 0));
            },
            3, 4,
            u"0 [0] tiValue 10\n1 [0] tiGetVar Local\n2 [0] tiGetParam B\n3 [0] tiSelf\n"
            u"4 [0] tiGetExt Prop\n5 [0] tiSetParam A\n"_s},
        {"extAndArrayWrites",
            [](CodeWriter &w) {
                w.code->EmitSelf();
                w.code->EmitValue(Variant());
                w.code->EmitSet(w.property);
                w.code->EmitSelf();
                w.code->EmitValue(1);
                w.code->EmitValue(2);
                w.code->EmitGetArray(w.matrix);
                w.code->EmitSelf();
                w.code->EmitValue(1);
                w.code->EmitValue(2);
                w.code->EmitValue(3);
                // The earlier array read left one value. Self, two indexes and the new value raise
                // the depth to 5, and this write takes those four off again, leaving 1.
                w.code->EmitSetArray(w.matrix);
            },
            1, 5,
            u"0 [0] tiSelf\n1 [0] tiValue Unassigned\n2 [0] tiSetExt Prop\n3 [0] tiSelf\n"
            u"4 [0] tiValue 1\n5 [0] tiValue 2\n6 [0] tiGetArray Cells\n7 [0] tiSelf\n"
            u"8 [0] tiValue 1\n9 [0] tiValue 2\n10 [0] tiValue 3\n11 [0] tiSetArray Cells\n"_s},
        {"jumpsDoNotResetTheDepth",
            [](CodeWriter &w) {
                TLabelItem *label = w.code->NewLabel();
                // Without this mark the label, once placed, would be listed as -1 instead of 5.
                w.code->MarkReferenced(label);
                w.code->EmitValue(false);
                w.code->EmitIfFalse(label);
                w.code->EmitValue(u"x"_s);
                w.code->EmitGoto(label);
                // Depth follows the order of writing, not the path of the jumps: tiIf takes False,
                // 'x' brings it back to 1, and neither the goto nor the unary operator changes it.
                w.code->EmitUnary(TOperator::OpNegate);
                w.code->PlaceLabel(label);
            },
            1, 1,
            u"0 [0] tiValue False\n1 [0] tiIf -> 5\n2 [0] tiValue 'x'\n3 [0] tiGoto -> 5\n"
            u"4 [0] tiOne OpNegate\n"_s},
        {"popBelowZero", [](CodeWriter &w) { w.code->EmitPop(); }, -1, 0, u"0 [0] tiPop\n"_s},
        {"statementsStampTheirInstructions",
            [](CodeWriter &w) {
                w.code->EmitValue(1);
                w.code->NextStatement();
                w.code->EmitSet(w.local);
                w.code->NextStatement();
                // A second call with nothing written in between leaves statement 2 empty, so the
                // next value is stamped 3.
                w.code->NextStatement();
                w.code->EmitValue(2);
            },
            1, 1, u"0 [0] tiValue 1\n1 [1] tiSetVar Local\n2 [3] tiValue 2\n"_s},
    };
    for (const DepthCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new target gives each row an empty code. The old code and local came from the freed
        // target, so both must be taken again before the row writes; pair, swap and the root items
        // stay valid from SetUp.
        target->Free();
        target = procedure(u"Target"_s);
        code = codeOf(target);
        local = code->DeclareVar(u"Local"_s);
        c.write(*this);
        EXPECT_EQ(code->StackDepth(), c.depth);
        EXPECT_EQ(code->StackSize(), c.size);
        EXPECT_EQ(code->Code()->Disassemble(), c.listing);
        // Each instruction is listed on a line ending in a newline, so counting newlines counts
        // instructions.
        EXPECT_EQ(code->CodeSize(), int(c.listing.count(u'\n')));
    }
}

TEST_F(CodeWriter, fibListing)
{
    TEntryItem *fib = writeFib();
    const TCodeItem *c = codeOf(fib);
    EXPECT_EQ(c->Code()->Disassemble(),
        u"0 [0] tiGetParam N\n"
        u"1 [0] tiValue 2\n"
        u"2 [0] tiTwo OpLess\n"
        u"3 [0] tiIf -> 7\n"
        u"4 [1] tiGetParam N\n"
        u"5 [1] tiSetVar Result\n"
        u"6 [1] tiGoto -> 19\n"
        u"7 [2] tiSelf\n"
        u"8 [2] tiGetParam N\n"
        u"9 [2] tiValue 1\n"
        u"10 [2] tiTwo OpSub\n"
        u"11 [2] tiConstEntry Fib\n"
        u"12 [2] tiSelf\n"
        u"13 [2] tiGetParam N\n"
        u"14 [2] tiValue 2\n"
        u"15 [2] tiTwo OpSub\n"
        u"16 [2] tiConstEntry Fib\n"
        u"17 [2] tiTwo OpAdd\n"
        u"18 [2] tiSetVar Result\n"_s);
    // The peak comes at instruction 14: the first Fib result is still on the stack below Self, N
    // and 2. The goto at 6 targets 19, one past the last instruction, which is how a jump to the
    // end is listed.
    EXPECT_EQ(c->StackSize(), 4);
    EXPECT_EQ(c->StackDepth(), 0);
    EXPECT_TRUE(c->LinkCheck());
    // The name joins statement and instruction number: instruction 11, the first recursive call,
    // lies in statement 2.
    EXPECT_EQ(c->Code()->DisplayName(11), u"2.11"_s);
}

TEST_F(CodeWriter, sumListing)
{
    const TCodeItem *c = codeOf(writeSum());
    EXPECT_EQ(c->Code()->Disassemble(),
        u"0 [1] tiValue 0\n"
        u"1 [1] tiSetVar Result\n"
        u"2 [1] tiValue 1\n"
        u"3 [1] tiSetVar I\n"
        u"4 [1] tiGetVar I\n"
        u"5 [1] tiGetParam N\n"
        u"6 [1] tiTwo OpLessEqual\n"
        u"7 [1] tiIf -> 16\n"
        u"8 [2] tiGetVar Result\n"
        u"9 [2] tiGetVar I\n"
        u"10 [2] tiTwo OpAdd\n"
        u"11 [2] tiSetVar Result\n"
        u"12 [2] tiGetVar I\n"
        u"13 [2] tiOne OpInc\n"
        u"14 [2] tiSetVar I\n"
        u"15 [2] tiGoto -> 4\n"_s);
    // No pass of the loop leaves a value behind, so two operands are the most ever held, however
    // often instruction 15 jumps back to 4.
    EXPECT_EQ(c->StackSize(), 2);
}

// A label's state and the place a jump takes: the place when placed and referenced or neither,
// -1 when only one holds; the link check wants no label in between.
TEST_F(CodeWriter, labelsAndTheLinkCheck)
{
    TLabelItem *label = code->NewLabel();
    EXPECT_FALSE(label->Exists());
    EXPECT_FALSE(label->Referenced());
    EXPECT_TRUE(code->LinkCheck());
    code->EmitValue(true);
    code->EmitIfFalse(label);
    // Writing the jump does not mark the label as referenced. It is still neither placed nor
    // marked, so the 0 here is its starting place, not a chosen target.
    EXPECT_EQ(code->Code()->Disassemble(), u"0 [0] tiValue True\n1 [0] tiIf -> 0\n"_s);
    code->EmitValue(1);
    code->PlaceLabel(label);
    EXPECT_TRUE(label->Exists());
    // Three instructions stand before the label, so it takes the number of the next one to be
    // written.
    EXPECT_EQ(label->Place(), 3);
    EXPECT_EQ(label->DisplayName(), u"3"_s);
    EXPECT_FALSE(code->LinkCheck());
    EXPECT_EQ(
        code->Code()->Disassemble(), u"0 [0] tiValue True\n1 [0] tiIf -> -1\n2 [0] tiValue 1\n"_s);
    code->MarkReferenced(label);
    EXPECT_TRUE(code->LinkCheck());
    EXPECT_EQ(code->LabelCount(), 1);

    TLabelItem *usedOnly = code->NewLabel();
    code->MarkReferenced(usedOnly);
    EXPECT_FALSE(code->LinkCheck());
    EXPECT_EQ(usedOnly->JumpPlace(), -1);
}

TEST_F(CodeWriter, labelsOfAnotherCodeAreRefused)
{
    TLabelItem *foreign = codeOf(pair)->NewLabel();
    EXPECT_THROW(code->EmitGoto(foreign), TKIVError);
    EXPECT_THROW(code->PlaceLabel(foreign), TKIVError);
    EXPECT_THROW(code->MarkReferenced(nullptr), TKIVError);
    EXPECT_THROW(code->EmitArray(-1), TKIVError);
    // Each refused call must throw before it appends anything, or the code would keep a
    // half-written instruction.
    EXPECT_EQ(code->CodeSize(), 0);
}

// The constant's value is copied when the instruction is written.
TEST_F(CodeWriter, reservedConstantIsCopiedWhenWritten)
{
    code->EmitGet(constant);
    constant->SetValue(u"changed"_s);
    EXPECT_EQ(code->Code()->Disassemble(), u"0 [0] tiValue 10\n"_s);
}

TEST_F(CodeWriter, labelNamesIgnoreCase)
{
    TLabelItem *label = code->AddLabel(u"Повтор"_s);
    EXPECT_EQ(code->FindLabel(u"ПОВТОР"_s), label);
    // Case folding has to cover Cyrillic as well as ASCII, and a failed search gives null without
    // adding a label, so the count stays 1.
    EXPECT_EQ(code->FindLabel(u"Other"_s), nullptr);
    EXPECT_EQ(code->LabelCount(), 1);
}

} // namespace
} // namespace kiv
