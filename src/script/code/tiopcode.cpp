/*
 * Answers questions about an opcode from a table generated out of KIV_SCRIPT_INSTRUCTIONS, the
 * list that also makes the TIOpcode enum, so an opcode's value is its row's index.
 */
#include "script/code/tiopcode.h"

#include <array>

namespace kiv {

namespace {

struct InstructionTraits
{
    const char *className;
    TIOperand operand;
    int fixedEffect;
    TIVariableEffect variableEffect;
};

// The size comes from TIOpcode::If, so If has to stay last in the list; an instruction added after
// it would give too many rows to compile.
constexpr std::array<InstructionTraits, kInstructionCount> kTraits = {{
#define KIV_INSTRUCTION_TRAITS(name, className, operand, effect, variable)                         \
    {className, TIOperand::operand, effect, TIVariableEffect::variable},
    KIV_SCRIPT_INSTRUCTIONS(KIV_INSTRUCTION_TRAITS)
#undef KIV_INSTRUCTION_TRAITS
}};

const InstructionTraits &traitsOf(TIOpcode op)
{
    return kTraits[std::size_t(op)];
}

} // namespace

QString InstructionClassName(TIOpcode op)
{
    return QString::fromLatin1(traitsOf(op).className);
}

TIOperand InstructionOperand(TIOpcode op)
{
    return traitsOf(op).operand;
}

int InstructionFixedEffect(TIOpcode op)
{
    return traitsOf(op).fixedEffect;
}

TIVariableEffect InstructionVariableEffect(TIOpcode op)
{
    return traitsOf(op).variableEffect;
}

} // namespace kiv
