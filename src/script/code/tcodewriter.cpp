/*
 * Builds the instruction list of a piece of script code, one Emit call at a time, and works out
 * how deep its value stack gets. The Emit methods lead to writeInstruction, which appends the
 * instruction and applies its net stack effect; its caller then fills in the operand, item or
 * routine where there is one. Jumps refer to a label by index, so a label from NewLabel can be
 * jumped to before PlaceLabel gives it a position.
 */
#include "script/code/tcodewriter.h"

#include "foundation/kivsys.h"
#include "script/declarations/tarrayitem.h"
#include "script/declarations/tentrycls.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/tframeitem.h"
#include "script/declarations/tparamitem.h"
#include "script/declarations/treservedconstitem.h"

namespace kiv {

namespace {

// An entry without a routine class counts as having no parameters; EmitCall then writes a
// ConstEntry with effect 0.
int paramCountOf(const TEntryItem *entry)
{
    const TEntryCls *cls = entry->EntryCls();
    return cls ? cls->ParamCount() : 0;
}

bool passesByReference(const TEntryItem *entry)
{
    const TEntryCls *cls = entry->EntryCls();
    if (!cls)
        return false;
    // One var parameter is enough to make EmitCall choose VarEntry for the whole call.
    for (const TParamItem *param : cls->params()) {
        if (param->Flags().contains(pfVar))
            return true;
    }
    return false;
}

} // namespace

void TCodeWriter::describe(ClassBuilder<TCodeWriter> &c)
{
    c.prop(QStringLiteral("CodeSize"), &TCodeWriter::CodeSize);
    c.prop(QStringLiteral("LabelCount"), &TCodeWriter::LabelCount);
    c.prop(QStringLiteral("StackSize"), &TCodeWriter::StackSize);
}

TCodeWriter::TCodeWriter(TComponent *owner)
    : TComponent(owner)
    , m_code(std::make_unique<TICode>(this))
{ }

TCodeWriter::~TCodeWriter() = default;

// The effect is pushes minus pops, and m_size keeps the highest depth reached: from depth 0, two
// EmitValue and one EmitBinary give depths 1, 2, 1 and a size of 2. The depth follows the order of
// writing, not the jumps.
TI &TCodeWriter::writeInstruction(TIOpcode opcode, int effect)
{
    TI &instruction = m_code->Add(opcode);
    m_depth += effect;
    if (m_depth > m_size)
        m_size = m_depth;
    return instruction;
}

TI &TCodeWriter::emitItem(TIOpcode opcode, TCompItem *item, int effect)
{
    TI &instruction = writeInstruction(opcode, effect);
    instruction.Item = item;
    return instruction;
}

TLabelItem *TCodeWriter::ownLabel(TLabelItem *label) const
{
    // A jump stores only the label's index, which has no meaning in another code's label list.
    if (!m_code->Labels().Contains(label))
        RaiseArgsError({"Label", "not of this code", Name()});
    return label;
}

TI &TCodeWriter::emitJump(TIOpcode opcode, TLabelItem *label, int effect)
{
    ownLabel(label);
    TI &instruction = writeInstruction(opcode, effect);
    instruction.Operand = label->Index();
    return instruction;
}

void TCodeWriter::EmitValue(const Variant &value)
{
    const int index = m_code->AddValue(value);
    writeInstruction(TIOpcode::Value, +1).Operand = index;
}

void TCodeWriter::EmitReservedConst(TReservedConstItem *item)
{
    EmitValue(item->Value());
}

void TCodeWriter::EmitSelf()
{
    writeInstruction(TIOpcode::Self, +1);
}

void TCodeWriter::EmitPop()
{
    writeInstruction(TIOpcode::Pop, -1);
}

void TCodeWriter::EmitUnary(TOperator routine)
{
    writeInstruction(TIOpcode::One, 0).Routine = routine;
}

void TCodeWriter::EmitBinary(TOperator routine)
{
    writeInstruction(TIOpcode::Two, -1).Routine = routine;
}

void TCodeWriter::EmitArray(int count)
{
    if (count < 0)
        RaiseArgsError({"EmitArray", count});
    // The elements are replaced by one array value: a count of 3 changes the depth by -2, and an
    // empty array by +1.
    writeInstruction(TIOpcode::Array, 1 - count).Operand = count;
}

void TCodeWriter::EmitGet(TConstItem *item)
{
    // Tested first because a reserved constant is written as its value, taken now; otherwise it
    // would end up as a GetExt.
    if (auto *reserved = AsClassOrNil<TReservedConstItem>(item))
        EmitReservedConst(reserved);
    else if (AsClassOrNil<TVarItem>(item))
        emitItem(TIOpcode::GetVar, item, +1);
    else if (AsClassOrNil<TParamItem>(item))
        emitItem(TIOpcode::GetParam, item, +1);
    else
        emitItem(TIOpcode::GetExt, item, 0);
}

void TCodeWriter::EmitSet(TValueItem *item)
{
    if (AsClassOrNil<TVarItem>(item))
        emitItem(TIOpcode::SetVar, item, -1);
    else if (AsClassOrNil<TParamItem>(item))
        emitItem(TIOpcode::SetParam, item, -1);
    else
        emitItem(TIOpcode::SetExt, item, -2);
}

void TCodeWriter::EmitGetArray(TConstArrayItem *item)
{
    emitItem(TIOpcode::GetArray, item, -item->DimCount());
}

void TCodeWriter::EmitSetArray(TArrayItem *item)
{
    // Takes two more off the stack than the matching read nets: with 2 dimensions the effect is
    // -4, where EmitGetArray has -2.
    emitItem(TIOpcode::SetArray, item, -(item->DimCount() + 2));
}

void TCodeWriter::EmitCall(TEntryItem *entry)
{
    const TIOpcode opcode = passesByReference(entry) ? TIOpcode::VarEntry : TIOpcode::ConstEntry;
    // The net effect for 3 parameters is -3, whichever of the two opcodes is used.
    emitItem(opcode, entry, -paramCountOf(entry));
}

void TCodeWriter::EmitGoto(TLabelItem *label)
{
    emitJump(TIOpcode::Goto, label, 0);
}

void TCodeWriter::EmitIfFalse(TLabelItem *label)
{
    // The condition leaves the stack whether or not the jump is taken, so both paths go on at the
    // same depth.
    emitJump(TIOpcode::If, label, -1);
}

TLabelItem *TCodeWriter::NewLabel()
{
    return m_code->Labels().Add();
}

void TCodeWriter::PlaceLabel(TLabelItem *label)
{
    // The current size is the position of the next instruction written, so a label is placed just
    // before emitting the code it marks.
    m_code->Labels().Place(ownLabel(label), CodeSize());
}

void TCodeWriter::MarkReferenced(TLabelItem *label)
{
    m_code->Labels().MarkReferenced(ownLabel(label));
}

} // namespace kiv
