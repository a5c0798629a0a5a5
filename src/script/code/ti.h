#pragma once

#include "script/code/scriptoperators.h"
#include "script/code/tiopcode.h"

#include <cstdint>

namespace kiv {

class TCompItem;

// One instruction of a compiled routine: the opcode and its operand, stamped with the statement
// it was written for. Item instructions refer to declaration-model items and reach values only
// through them.
struct TI
{
    TIOpcode Opcode = TIOpcode::Pop;
    TOperator Routine = TOperator::OpAdd; // tiOne, tiTwo
    std::int32_t StatementNo = 0; // the code's StatementCount when the instruction was written
    // tiValue: the constant's index in the code; tiArray: the element count; the jumps: the label's
    // index in the code's label list.
    std::int32_t Operand = 0;
    TCompItem *Item = nullptr; // the item instructions and the calls
};

} // namespace kiv
