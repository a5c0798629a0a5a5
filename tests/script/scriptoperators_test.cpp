/*
 * Checks the script operators on Variant operands, first through a table of cases and then on
 * variants that hold objects. Each table row goes through apply, and its outcome selects either a
 * comparison with the expected value or a check for a particular exception. The object tests call
 * ScriptCompare with live, nil and freed objects, in both operand orders. They also show that
 * arithmetic on an object raises.
 */
#include "env/scriptvalues.h"
#include "platform/classes/tcomponent.h"
#include "platform/core/exceptions.h"
#include "platform/core/varianttesting.h"
#include "script/code/scriptoperators.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Only Value rows use the expected field. The raising rows leave it blank because no result is
// read.
enum class Outcome { Value, RaisesCast, RaisesDivByZero };

struct OperatorCase
{
    // Becomes part of the GoogleTest name, so it must be unique and hold only letters, digits and
    // underscores. That is why a row spells 0.0001 as 0_0001.
    const char *name;
    TOperator op;
    Variant a;
    // Left blank in the rows for unary operators.
    Variant b;
    Variant expected;
    Outcome outcome = Outcome::Value;
};

// The result of the routine, or a marker for what it raised.
Variant apply(const OperatorCase &c)
{
    // ApplyOperator writes its result over the first operand, so it works on a copy and the shared
    // table row stays unchanged.
    Variant a = c.a;
    ApplyOperator(c.op, a, c.b);
    return a;
}

// Both constants must stay above kCases: globals in one source file are initialized in order, and
// the table copies them.
const Variant kTrue(true);
const Variant kFalse(false);

// Some rows differ only in operand type. Text "10" is above the number 9, but below the text "9"
// because the character 1 sorts before 9. 1.00005 is 0.00005 away from 1 and counts as equal,
// while 1.001 is 0.001 away and does not. Adding 1 to 2147483647 gives 2147483648 as an Int64
// instead of wrapping. Dividing 7 by an unassigned value keeps 7, since unassigned equals 0, but
// dividing by Null gives Null.
const std::vector<OperatorCase> kCases = {
    // Comparisons: numbers within 0.0001 are equal.
    {"toleranceMakesCloseNumbersEqual", TOperator::OpEqual, 1, 1.00005, kTrue},
    {"toleranceEndsAt0_0001", TOperator::OpEqual, 1, 1.001, kFalse},
    {"closeNumbersAreNotLess", TOperator::OpLess, 1, 1.00005, kFalse},
    {"closeNumbersAreNotGreater", TOperator::OpGreater, 1.00005, 1, kFalse},
    {"closeNumbersAreNotUnequal", TOperator::OpNotEqual, 1.00005, 1, kFalse},
    {"equalIsAtLeast", TOperator::OpGreaterEqual, 5, 5, kTrue},
    {"equalIsAtMost", TOperator::OpLessEqual, 5, 5, kTrue},
    {"integersOrder", TOperator::OpLess, 4, 5, kTrue},
    // A text beside a number compares as a number; two texts as texts.
    {"textTenAboveNumberNine", TOperator::OpGreater, u"10"_s, 9, kTrue},
    {"textTenBelowTextNine", TOperator::OpLess, u"10"_s, u"9"_s, kTrue},
    {"textNineEqualsNumberNine", TOperator::OpEqual, u"9"_s, 9, kTrue},
    {"textNineEqualsTextNine", TOperator::OpEqual, u"9"_s, u"9"_s, kTrue},
    {"textsKeepCase", TOperator::OpEqual, u"a"_s, u"A"_s, kFalse},
    {"textsOrderByCharacters", TOperator::OpLess, u"abc"_s, u"abd"_s, kTrue},
    {"wordBesideNumberRaises", TOperator::OpEqual, u"abc"_s, 1, {}, Outcome::RaisesCast},
    {"trueIsMinusOne", TOperator::OpEqual, true, -1, kTrue},
    // Blank operands: AlignEmptyVarType first.
    {"unassignedEqualsZero", TOperator::OpEqual, Variant(), 0, kTrue},
    {"unassignedEqualsEmptyText", TOperator::OpEqual, Variant(), u""_s, kTrue},
    {"nullEqualsNull", TOperator::OpEqual, Variant::null(), Variant::null(), kTrue},
    {"nullBesideNumberRaises", TOperator::OpEqual, Variant::null(), 1, {}, Outcome::RaisesCast},
    {"nullOrdersBeforeText", TOperator::OpLess, Variant::null(), u"a"_s, kTrue},
    // Arithmetic and logic as the value layer has them.
    {"nullInArithmeticIsNull", TOperator::OpAdd, Variant::null(), 1, Variant::null()},
    {"nullTimesIsNull", TOperator::OpMul, 2, Variant::null(), Variant::null()},
    {"unassignedAddsAsZero", TOperator::OpAdd, Variant(), 1, 1},
    {"textsConcatenate", TOperator::OpAdd, u"1"_s, u"2"_s, u"12"_s},
    {"textBesideNumberAddsAsNumber", TOperator::OpAdd, u"1"_s, 2, 3},
    {"wordPlusNumberRaises", TOperator::OpAdd, u"a"_s, 1, {}, Outcome::RaisesCast},
    {"overflowWidensToInt64", TOperator::OpAdd, std::numeric_limits<std::int32_t>::max(), 1,
        Variant(std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)},
    {"int64StaysInt64", TOperator::OpSub, Variant(std::int64_t(5)), 2, Variant(std::int64_t(3))},
    {"mixedFloat", TOperator::OpMul, 3, 0.5, 1.5},
    {"booleansAreLogical", TOperator::OpAnd, true, false, kFalse},
    {"integersAreBitwise", TOperator::OpAnd, 6, 3, 2},
    {"orBitwise", TOperator::OpOr, 4, 1, 5},
    {"xorLogical", TOperator::OpXor, true, true, kFalse},
    {"shiftLeft", TOperator::OpShl, 1, 4, 16},
    {"shiftRight", TOperator::OpShr, 16, 2, 4},
    // The division guard: "/" and "Div" leave A when B equals 0.
    {"divideByZeroLeavesA", TOperator::OpDivide, 7, 0, 7},
    {"intDivByZeroLeavesA", TOperator::OpIntDiv, 7, 0, 7},
    {"divideByFloatZeroLeavesA", TOperator::OpDivide, 7.5, 0.0, 7.5},
    {"divideByTextZeroLeavesA", TOperator::OpDivide, 7, u"0"_s, 7},
    {"divideByUnassignedLeavesA", TOperator::OpIntDiv, 7, Variant(), 7},
    {"divideByNullIsNull", TOperator::OpDivide, 7, Variant::null(), Variant::null()},
    {"divideGivesDouble", TOperator::OpDivide, 7, 2, 3.5},
    {"intDivTruncates", TOperator::OpIntDiv, 7, 2, 3},
    {"modByZeroRaises", TOperator::OpMod, 7, 0, {}, Outcome::RaisesDivByZero},
    {"mod", TOperator::OpMod, 7, 2, 1},
    // Unary routines.
    {"inc", TOperator::OpInc, 1, {}, 2},
    {"incWidens", TOperator::OpInc, std::numeric_limits<std::int32_t>::max(), {},
        Variant(std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)},
    {"decFloat", TOperator::OpDec, 1.5, {}, 0.5},
    {"negate", TOperator::OpNegate, 5, {}, -5},
    {"negateNull", TOperator::OpNegate, Variant::null(), {}, Variant::null()},
    {"notBoolean", TOperator::OpNot, true, {}, kFalse},
    {"notInteger", TOperator::OpNot, 0, {}, -1},
};

class ScriptOperatorTable : public testing::TestWithParam<OperatorCase>
{ };

TEST_P(ScriptOperatorTable, givesTheValueOrRaises)
{
    const OperatorCase &c = GetParam();
    switch (c.outcome) {
    case Outcome::Value:
        // The script's own OpEqual would be too lenient here, as it takes 1.00005 for 1 and the
        // text "9" for the number 9.
        EXPECT_PRED2(identical, apply(c), c.expected);
        break;
    case Outcome::RaisesCast:
        EXPECT_THROW(apply(c), EVariantTypeCastError);
        break;
    case Outcome::RaisesDivByZero:
        EXPECT_THROW(apply(c), EDivByZero);
        break;
    }
}

// Labels each case with its row name instead of an index, so a failure points straight at the row.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptOperatorTable, testing::ValuesIn(kCases),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ScriptOperators, namesAndArityComeFromTheList)
{
    EXPECT_EQ(OperatorName(TOperator::OpInc), u"OpInc"_s);
    EXPECT_EQ(OperatorName(TOperator::OpGreaterEqual), u"OpGreaterEqual"_s);
    // Arity 1 means the operator works on A alone, as in the unary rows of the table.
    EXPECT_EQ(OperatorArity(TOperator::OpNegate), 1);
    EXPECT_EQ(OperatorArity(TOperator::OpMod), 2);
}

// A text that nothing else holds grows in place; a shared one is copied and its sharers keep
// their value.
TEST(ScriptOperators, addAppendsToUnsharedText)
{
    Variant text(u"ab"_s);
    Variant kept = text;
    OpAdd(text, Variant(u"c"_s));
    EXPECT_PRED2(identical, text, Variant(u"abc"_s));
    EXPECT_PRED2(identical, kept, Variant(u"ab"_s));
    // Taken only after the first append, which had to part text from kept. From here text is the
    // sole holder, so three more appends, from 3 to 6 characters, must leave the buffer where it
    // is.
    const QChar *before = text.textRef().constData();
    for (int i = 0; i < 3; ++i)
        OpAdd(text, Variant(u"d"_s));
    EXPECT_EQ(text.textRef().constData(), before);
    EXPECT_PRED2(identical, text, Variant(u"abcddd"_s));
}

// ---- Objects in comparisons -------------------------------------------------------------------

class TComparedObject : public TComponent
{
    KIV_CLASS(TComparedObject, TComponent)

protected:
    using TComponent::TComponent;
};

class ScriptObjectComparisons : public testing::Test
{
protected:
    void SetUp() override
    {
        first = TComparedObject::Create(nullptr);
        second = TComparedObject::Create(nullptr);
        TComparedObject *gone = TComparedObject::Create(nullptr);
        // The variant has to be made while the object is alive. Freeing the object afterwards
        // leaves a variant whose object is gone, which the comparisons must recognise.
        freed = ObjectToVariant(gone);
        gone->Free();
    }
    void TearDown() override
    {
        // The objects were created without an owner, so nothing else frees them. The third one was
        // already freed in SetUp.
        first->Free();
        second->Free();
    }

    TComparedObject *first = nullptr;
    TComparedObject *second = nullptr;
    Variant freed;
};

TEST_F(ScriptObjectComparisons, againstNilAndEachOther)
{
    const Variant nil(0); // what "Nil" compiles to
    const Variant one = ObjectToVariant(first);
    const Variant other = ObjectToVariant(second);
    // An object compares with an integer by its address, so this number must equal the variant
    // holding first.
    const auto address = std::int64_t(reinterpret_cast<std::intptr_t>(first));
    // A freed object counts as nil: it equals 0 and sorts below a live one. The order of two live
    // objects follows their addresses, which can change from run to run, so that row computes its
    // sign instead of fixing it.
    const struct
    {
        const char *name;
        Variant a;
        Variant b;
        bool equal;
        int order; // sign of a - b
    } rows[] = {
        {"liveAgainstNil", one, nil, false, 1},
        {"nilAgainstLive", nil, one, false, -1},
        {"freedAgainstNil", freed, nil, true, 0},
        {"nilObjectAgainstNil", ObjectToVariant(nullptr), nil, true, 0},
        {"liveAgainstUnassigned", one, Variant(), false, 1},
        {"sameObject", one, ObjectToVariant(first), true, 0},
        {"twoObjects", one, other, false, first < second ? -1 : 1},
        {"freedAgainstLive", freed, one, false, -1},
        {"liveAgainstItsAddress", one, Variant(address), true, 0},
    };
    // Two expected fields cover four operators. With order 0, OpLess is false and OpGreaterEqual
    // true; with order -1 it is the other way round.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ScriptCompare(row.a, row.b, TOperator::OpEqual), row.equal);
        EXPECT_EQ(ScriptCompare(row.a, row.b, TOperator::OpNotEqual), !row.equal);
        EXPECT_EQ(ScriptCompare(row.a, row.b, TOperator::OpLess), row.order < 0);
        EXPECT_EQ(ScriptCompare(row.a, row.b, TOperator::OpGreaterEqual), row.order >= 0);
    }
}

TEST_F(ScriptObjectComparisons, otherKindsAreOnlyUnequal)
{
    const Variant one = ObjectToVariant(first);
    // Null belongs here, unlike an unassigned value, which can be ordered against an object just
    // as nil can.
    for (const Variant &other : {Variant(u"x"_s), Variant(1.5), Variant(true), Variant::null()}) {
        SCOPED_TRACE(VarTypeAsText(other.type()).toStdString());
        // Equality gives an answer for unrelated kinds, while ordering them raises. The object is
        // tried on both sides, so neither operand position may skip the check.
        EXPECT_FALSE(ScriptCompare(one, other, TOperator::OpEqual));
        EXPECT_TRUE(ScriptCompare(other, one, TOperator::OpNotEqual));
        EXPECT_THROW(ScriptCompare(one, other, TOperator::OpLess), EVariantTypeCastError);
        EXPECT_THROW(ScriptCompare(other, one, TOperator::OpGreaterEqual), EVariantTypeCastError);
    }
}

TEST_F(ScriptObjectComparisons, arithmeticOnAnObjectRaises)
{
    Variant one = ObjectToVariant(first);
    // Although an object compares with integers by address, adding 1 to it must raise rather than
    // compute a new address.
    EXPECT_THROW(OpAdd(one, Variant(1)), EVariantError);
}

} // namespace
} // namespace kiv
