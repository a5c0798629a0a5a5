#pragma once

#include <QString>

#include <cstdint>

namespace kiv {

// What an instruction's operand is.
enum class TIOperand : std::uint8_t {
    None,
    Value, // a constant Variant
    Routine, // an operator routine (TOperator)
    Size, // an element count
    Item, // a declaration-model item
    Label, // a label of the same code
};

// The part of an instruction's stack effect that its operand decides.
enum class TIVariableEffect : std::uint8_t {
    None,
    MinusSize, // tiArray: minus the element count
    MinusDimCount, // the array instructions: minus the array item's index count
    MinusParamCount, // the calls: minus the routine's parameter count
};

// The instruction set: one line per instruction with its class name (as the disassembler and the
// call trace write it), its operand, its fixed stack effect, the part its operand adds, and what
// it does. The evaluation stack holds Variants; "obj" is an object reference.
#define KIV_SCRIPT_INSTRUCTIONS(X)                                                                 \
    /* -> v: pushes a copy of the constant */                                                      \
    X(Value, "tiValue", Value, +1, None)                                                           \
    /* -> self: pushes the frame's Self as an object reference */                                  \
    X(Self, "tiSelf", None, +1, None)                                                              \
    /* v -> : pops and discards */                                                                 \
    X(Pop, "tiPop", None, -1, None)                                                                \
    /* a -> r: r = Routine(a) */                                                                   \
    X(One, "tiOne", Routine, 0, None)                                                              \
    /* a b -> r: pops b, then a; r = Routine(a, b) */                                              \
    X(Two, "tiTwo", Routine, -1, None)                                                             \
    /* e0 .. e(n-1) -> arr: a 0-based array of n Variants, the value pushed first at 0 */          \
    X(Array, "tiArray", Size, +1, MinusSize)                                                       \
    /* -> v: a local variable, through the frames from the variables frame */                      \
    X(GetVar, "tiGetVar", Item, +1, None)                                                          \
    /* -> v: a parameter, through the frames from the parameters frame */                          \
    X(GetParam, "tiGetParam", Item, +1, None)                                                      \
    /* obj -> v: the item's value for the object */                                                \
    X(GetExt, "tiGetExt", Item, 0, None)                                                           \
    /* v -> : writes a local variable */                                                           \
    X(SetVar, "tiSetVar", Item, -1, None)                                                          \
    /* v -> : writes a parameter */                                                                \
    X(SetParam, "tiSetParam", Item, -1, None)                                                      \
    /* obj v -> : writes the item's value for the object */                                        \
    X(SetExt, "tiSetExt", Item, -2, None)                                                          \
    /* obj i1 .. ik -> v: an element of an indexed item (k = its DimCount) */                      \
    X(GetArray, "tiGetArray", Item, 0, MinusDimCount)                                              \
    /* obj i1 .. ik v -> : writes an element of an indexed item */                                 \
    X(SetArray, "tiSetArray", Item, -2, MinusDimCount)                                             \
    /* self a1 .. an -> r: calls a routine without var parameters on its arguments in place */     \
    X(ConstEntry, "tiConstEntry", Item, 0, MinusParamCount)                                        \
    /* self a1 .. an -> r: calls a routine with var parameters (copy in, copy back) */             \
    X(VarEntry, "tiVarEntry", Item, 0, MinusParamCount)                                            \
    /* unchanged: jumps to the label */                                                            \
    X(Goto, "tiGoto", Label, 0, None)                                                              \
    /* c -> : jumps to the label when c converts to False */                                       \
    X(If, "tiIf", Label, -1, None)

enum class TIOpcode : std::uint8_t {
#define KIV_INSTRUCTION_ENUM(name, className, operand, effect, variable) name,
    KIV_SCRIPT_INSTRUCTIONS(KIV_INSTRUCTION_ENUM)
#undef KIV_INSTRUCTION_ENUM
};

inline constexpr int kInstructionCount = int(TIOpcode::If) + 1;

// "tiValue" for TIOpcode::Value.
QString InstructionClassName(TIOpcode op);
TIOperand InstructionOperand(TIOpcode op);
int InstructionFixedEffect(TIOpcode op);
TIVariableEffect InstructionVariableEffect(TIOpcode op);
// The jumps (tiGoto, tiIf): their operand is a label.
inline bool IsJump(TIOpcode op)
{
    return op == TIOpcode::Goto || op == TIOpcode::If;
}

} // namespace kiv
