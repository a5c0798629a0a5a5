#pragma once

#include "platform/core/variant.h"
#include "script/code/scriptoperators.h"
#include "script/code/tiopcode.h"

#include <cstdint>
#include <vector>

namespace kiv {

class TObject;

// What the interpreter runs: the instruction list prepared for one shape of frames. Each entry
// stands for the instruction at the same index, as the instruction itself (XOp has the
// instruction set's names first) or in one of the forms below. Items are resolved to frame slots
// where the frames allow it, jump targets to instruction indexes, and constants are copied in, so
// that a running list needs nothing from the code it was made from.
//
// The prepared forms beyond the instruction set, one line each.
//
// Slots: a local variable of the running routine by its slot in the variables frame; a parameter
// by its slot among the values its caller passed (the item's own reading when the caller passed
// fewer).
//
// Runs of instructions done as one, each standing at the first of its run; the entries after it
// keep their own instructions. When its case does not hold (other kinds of values, too little
// room on the stack, a parameter not passed) the run's first instruction is done on its own and
// the others follow one by one, so every error, its trace line and every value stay those of the
// single instructions.
#define KIV_LINKED_FORMS(X)                                                                        \
    X(GetVarSlot) /* tiGetVar of a slot */                                                         \
    X(SetVarSlot) /* tiSetVar of a slot */                                                         \
    X(GetParamSlot) /* tiGetParam of a slot */                                                     \
    X(SetParamSlot) /* tiSetParam of a slot */                                                     \
    X(PushTwo) /* a b tiTwo: a and b slots or constants, 32-bit integers */                        \
    X(CompareJump) /* a b tiTwo(comparison) tiIf: likewise, ending in the jump */                  \
    X(AddAssign) /* tiGetVar s, x, tiTwo(OpAdd), tiSetVar s: integers add, a text takes x */       \
    X(StepVar) /* tiGetVar i, tiOne(OpInc or OpDec), tiSetVar i: a 32-bit integer */               \
    X(StepVarJump) /* the same followed by tiGoto */                                               \
    X(StepVarTest) /* the same, the tiGoto going to a CompareJump whose first operand is i */      \
    X(MoveVar) /* a tiSetVar s: a slot or a constant into a variable */                            \
    X(MoveVarJump) /* the same followed by tiGoto */                                               \
    X(TwoSet) /* tiTwo tiSetVar s: the two values on the stack, 32-bit integers */                 \
    X(CallOne) /* tiSelf a b tiTwo tiConstEntry: one argument from two 32-bit integers */          \
    X(CallArg) /* tiSelf a tiConstEntry: one argument, a slot or a constant */                     \
    X(End) /* after the last instruction: the list is done */

enum class XOp : std::uint8_t {
#define KIV_LINKED_ENUM(name, ...) name,
    KIV_SCRIPT_INSTRUCTIONS(KIV_LINKED_ENUM) KIV_LINKED_FORMS(KIV_LINKED_ENUM)
#undef KIV_LINKED_ENUM
};

// The outcomes a comparison accepts, as bits: 1 less, 2 equal, 4 greater.
constexpr std::uint8_t ComparisonAccepts(TOperator op)
{
    switch (op) {
    case TOperator::OpEqual:
        return 0b010;
    case TOperator::OpNotEqual:
        return 0b101;
    case TOperator::OpLess:
        return 0b001;
    case TOperator::OpLessEqual:
        return 0b011;
    case TOperator::OpGreater:
        return 0b100;
    case TOperator::OpGreaterEqual:
        return 0b110;
    default:
        return 0;
    }
}

// Where an operand of a run done as one comes from.
enum class XSource : std::uint8_t { VarSlot, ParamSlot, Constant };

struct XI
{
    XOp Op = XOp::Pop;
    TIOpcode Original = TIOpcode::Pop; // the instruction this entry stands for, for the trace
    TOperator Routine = TOperator::OpAdd;
    std::uint8_t Accepts = 0; // a comparison run's outcomes that hold (ComparisonAccepts)
    XOp Plain = XOp::Pop; // a run's first instruction done on its own
    XSource SourceB = XSource::Constant;
    XSource SourceC = XSource::Constant;
    // The slot, the element count, or the jump target (-1: the label is placed but not
    // referenced, or referenced but not placed).
    std::int32_t A = 0;
    std::int32_t B = 0; // a run's first operand: a slot
    std::int32_t C = 0; // a run's second operand: a slot
    std::int32_t Target = 0; // a run's jump target
    void *P = nullptr; // the item; the constant of a tiValue
    void *Q = nullptr; // a call's TCallSite
    const Variant *ConstantB = nullptr; // a run's constant operands
    const Variant *ConstantC = nullptr;
};

class TCodeItem;
class TEntryCls;
class TICode;
class TLinkedCode;

// What a call instruction found about its routine, kept while the call shape stays
// (CallShapeGeneration).
struct TCallSite
{
    std::uint64_t Generation = ~std::uint64_t(0);
    TEntryCls *Cls = nullptr; // the routine's signature class
    TCodeItem *Body = nullptr; // the compiled routine the entry runs, when that is all it does
    int Count = 0; // its parameters
    bool OpenArrays = false; // some parameter is an open array
    // The Serial of the Body's prepared list when it runs in the loop (0: it does not): kept
    // while the code keeps that list.
    mutable std::uint64_t Serial = 0;
};

// The frames a prepared list was made for. A list is made again when the code or the frames
// differ from these.
struct TLinkKey
{
    std::uint64_t Version = 0;
    const TObject *Vars = nullptr; // the variables frame's Item, when it is a TVarFrame
    int VarCount = 0;
    const TObject *ParamOwner = nullptr; // the parameters frame's Item, when it is external
    // The values the caller passes: a parameter beyond them is read through its frame, which
    // raises.
    int ParamCount = 0;

    bool operator==(const TLinkKey &) const = default;
};

// Counted by the code that keeps it and by every run that uses it, so that a list made again
// during a run (a routine that compiles into itself) does not pull the old one away.
class TLinkedCode
{
public:
    TLinkKey Key;
    // Unique to the list among all lists ever made (from 1), so that a call site keeping a
    // list's serial never takes a later list for it.
    std::uint64_t Serial = 0;
    std::vector<XI> Code;
    std::vector<Variant> Values;
    std::vector<TCallSite> Sites;
    // The code it was made from, for the trace.
    const TICode *Source = nullptr;
    // A call's values: the variables (Key.VarCount), then the stack (StackSize).
    int StackSize = 0;
    int FrameSize = 0;
    // The variable "Result" among them, -1 without one (set for a call of the routine).
    int ResultIndex = -1;
    // Some instruction reads or writes through items in frames (an item not resolved to a slot,
    // a call with var parameters): the frame objects must exist while the list runs.
    bool NeedsFrames = false;

    void Retain() { ++m_refs; }
    void Release()
    {
        if (--m_refs == 0)
            delete this;
    }

private:
    int m_refs = 0;
};

class TStackFrame;

// The key of the frame chain that starts at the stack frame.
TLinkKey LinkKeyOf(const TICode &code, const TStackFrame &frame);
// The code's prepared form for the key, made when there is none or the code or the key changed.
TLinkedCode *LinkCode(TICode &code, const TLinkKey &key);
inline TLinkedCode *LinkedCodeFor(TICode &code, TLinkedCode *kept, const TLinkKey &key)
{
    return kept && kept->Key == key ? kept : LinkCode(code, key);
}

// Holds a prepared list for one run.
class TLinkedHold
{
public:
    explicit TLinkedHold(TLinkedCode *linked)
        : m_linked(linked)
    {
        m_linked->Retain();
    }
    ~TLinkedHold() { m_linked->Release(); }
    TLinkedHold(const TLinkedHold &) = delete;
    TLinkedHold &operator=(const TLinkedHold &) = delete;

private:
    TLinkedCode *m_linked;
};

} // namespace kiv
