#pragma once

#include "platform/classes/tcomponent.h"
#include "script/code/ticode.h"

#include <memory>

namespace kiv {

class TArrayItem;
class TConstArrayItem;
class TConstItem;
class TEntryItem;
class TReservedConstItem;
class TValueItem;

// Appends instructions to a code list while tracking the evaluation stack's depth, so that the
// interpreter can size a routine's stack exactly: StackSize is the largest depth reached along
// the emitted order (jumps do not reset the depth).
class TCodeWriter : public TComponent
{
    KIV_CLASS(TCodeWriter, TComponent)

public:
    static void describe(ClassBuilder<TCodeWriter> &c);

    TICode *Code() const { return m_code.get(); }
    int CodeSize() const { return m_code->Count(); }
    int LabelCount() const { return m_code->Labels().Count(); }
    int StackDepth() const { return m_depth; }
    int StackSize() const { return m_size; }

    // tiValue with a copy of the value (+1).
    void EmitValue(const Variant &value);
    // tiValue with the constant's value as it is now: a later change does not reach the code (+1).
    void EmitReservedConst(TReservedConstItem *item);
    void EmitSelf(); // +1
    void EmitPop(); // -1
    void EmitUnary(TOperator routine); // 0
    void EmitBinary(TOperator routine); // -1
    void EmitArray(int count); // 1 - count; a negative count raises TKIVError
    // A reserved constant as EmitReservedConst; a variable tiGetVar (+1), a parameter tiGetParam
    // (+1), any other constant item tiGetExt on the object below (0).
    void EmitGet(TConstItem *item);
    // A variable tiSetVar (-1), a parameter tiSetParam (-1), any other tiSetExt (-2).
    void EmitSet(TValueItem *item);
    void EmitGetArray(TConstArrayItem *item); // -DimCount
    void EmitSetArray(TArrayItem *item); // -(DimCount + 2)
    // tiVarEntry when any parameter of the routine's class is passed by reference, else
    // tiConstEntry (-ParamCount).
    void EmitCall(TEntryItem *entry);
    void EmitGoto(TLabelItem *label); // 0
    void EmitIfFalse(TLabelItem *label); // -1

    // A new label, neither placed nor referenced. The label operations and the jumps take only
    // this code's own labels (TKIVError for any other).
    TLabelItem *NewLabel();
    // Places the label before the next instruction to be written.
    void PlaceLabel(TLabelItem *label);
    void MarkReferenced(TLabelItem *label);
    // Every label placed and referenced, or neither.
    bool LinkCheck() const { return m_code->Labels().LinkCheck(); }
    void NextStatement() { m_code->NextStatement(); }
    // The instructions written from now on come from this line of the compiled text.
    void MarkLine(int line) { m_code->MarkLine(line); }

protected:
    explicit TCodeWriter(TComponent *owner);
    ~TCodeWriter() override;

private:
    TI &writeInstruction(TIOpcode opcode, int effect);
    TI &emitItem(TIOpcode opcode, TCompItem *item, int effect);
    TI &emitJump(TIOpcode opcode, TLabelItem *label, int effect);
    // The label, when it is one of this code's; else TKIVError.
    TLabelItem *ownLabel(TLabelItem *label) const;

    std::unique_ptr<TICode> m_code;
    int m_depth = 0;
    int m_size = 0;
};

} // namespace kiv
