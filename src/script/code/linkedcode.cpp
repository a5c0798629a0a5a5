#include "script/code/linkedcode.h"

#include "script/code/tcodewriter.h"
#include "script/code/ticode.h"
#include "script/code/tstackframe.h"
#include "script/code/tvalueframe.h"
#include "script/declarations/tcomp.h"
#include "script/declarations/tframeitem.h"
#include "script/declarations/tparamitem.h"

namespace kiv {

namespace {

// The interpreter's own frames and items are known by their exact class: a descendant might read
// its values otherwise.
template<class T> const T *exactly(const TObject *object)
{
    return object && object->ClassType() == T::classInfo() ? static_cast<const T *>(object)
                                                           : nullptr;
}

// ---- Items to slots ---------------------------------------------------------------------------

bool isFrameItemOf(const TFrameItem *item, const TObject *owner)
{
    return owner && item && static_cast<const TObject *>(item->Master()) == owner
        && item->Index() >= 0;
}

void linkVariable(XI &x, const TI &instruction, const TLinkKey &key, XOp slotOp)
{
    const TVarItem *var = exactly<TVarItem>(instruction.Item);
    if (isFrameItemOf(var, key.Vars) && var->Index() < key.VarCount) {
        x.Op = slotOp;
        x.A = var->Index();
    }
}

// A parameter read in the routine's own parameters frame: its slot among the values the caller
// passes; one beyond them stays an item read through the frame, which raises its "Range Error".
void linkParameter(XI &x, const TI &instruction, const TLinkKey &key, XOp slotOp)
{
    const TParamItem *param = exactly<TParamItem>(instruction.Item);
    if (isFrameItemOf(param, key.ParamOwner) && param->Index() < key.ParamCount) {
        x.Op = slotOp;
        x.A = param->Index();
    }
}

bool needsFrames(XOp op)
{
    return op == XOp::GetVar || op == XOp::SetVar || op == XOp::GetParam || op == XOp::SetParam
        || op == XOp::VarEntry;
}

// ---- Runs of instructions done as one ---------------------------------------------------------

// An operand a run reads without raising: a resolved slot or a constant.
bool asSource(const XI &x, XSource &source, std::int32_t &slot, const Variant *&constant)
{
    switch (x.Op) {
    case XOp::GetVarSlot:
        source = XSource::VarSlot;
        slot = x.A;
        return true;
    case XOp::GetParamSlot:
        source = XSource::ParamSlot;
        slot = x.A;
        return true;
    case XOp::Value:
        source = XSource::Constant;
        constant = static_cast<const Variant *>(x.P);
        return true;
    default:
        return false;
    }
}

// The routines a run does on two 32-bit integers itself.
bool isIntegerRoutine(TOperator op)
{
    return op == TOperator::OpAdd || op == TOperator::OpSub || op == TOperator::OpMul
        || IsComparison(op);
}

bool isAt(const std::vector<XI> &code, std::size_t index, XOp op)
{
    return index < code.size() && code[index].Op == op;
}

// A jump at the index whose target is known.
bool isJumpAt(const std::vector<XI> &code, std::size_t index, XOp op)
{
    return isAt(code, index, op) && code[index].A >= 0;
}

// a b tiTwo, where a and b read without raising and the routine is one the run does itself.
bool twoOperandsAt(const std::vector<XI> &code, std::size_t k, XI &run)
{
    if (!isAt(code, k + 2, XOp::Two) || !isIntegerRoutine(code[k + 2].Routine))
        return false;
    if (!asSource(code[k], run.SourceB, run.B, run.ConstantB)
        || !asSource(code[k + 1], run.SourceC, run.C, run.ConstantC))
        return false;
    run.Routine = code[k + 2].Routine;
    run.Accepts = ComparisonAccepts(run.Routine);
    return true;
}

// a b tiTwo [tiIf]
bool fuseTwoOperands(std::vector<XI> &code, std::size_t k)
{
    XI run = code[k];
    if (!twoOperandsAt(code, k, run))
        return false;
    if (IsComparison(run.Routine) && isJumpAt(code, k + 3, XOp::If)) {
        run.Op = XOp::CompareJump;
        run.Target = code[k + 3].A;
    } else {
        run.Op = XOp::PushTwo;
    }
    code[k] = run;
    return true;
}

// tiSelf a b tiTwo tiConstEntry
bool fuseCallOne(std::vector<XI> &code, std::size_t k)
{
    XI run = code[k];
    if (run.Op != XOp::Self || !isAt(code, k + 4, XOp::ConstEntry)
        || !twoOperandsAt(code, k + 1, run))
        return false;
    run.Op = XOp::CallOne;
    code[k] = run;
    return true;
}

// tiSelf a tiConstEntry
bool fuseCallArg(std::vector<XI> &code, std::size_t k)
{
    XI run = code[k];
    if (run.Op != XOp::Self || !isAt(code, k + 2, XOp::ConstEntry)
        || !asSource(code[k + 1], run.SourceB, run.B, run.ConstantB))
        return false;
    run.Op = XOp::CallArg;
    code[k] = run;
    return true;
}

// tiGetVar s, x, tiTwo(OpAdd), tiSetVar s, where x is not s itself.
bool fuseAddAssign(std::vector<XI> &code, std::size_t k)
{
    XI run = code[k];
    if (run.Op != XOp::GetVarSlot || !isAt(code, k + 2, XOp::Two)
        || code[k + 2].Routine != TOperator::OpAdd || !isAt(code, k + 3, XOp::SetVarSlot)
        || code[k + 3].A != run.A || !asSource(code[k + 1], run.SourceC, run.C, run.ConstantC)
        || (run.SourceC == XSource::VarSlot && run.C == run.A))
        return false;
    run.Op = XOp::AddAssign;
    code[k] = run;
    return true;
}

// tiGetVar i, tiOne(OpInc or OpDec), tiSetVar i [, tiGoto].
bool fuseStep(std::vector<XI> &code, std::size_t k)
{
    XI run = code[k];
    if (run.Op != XOp::GetVarSlot || !isAt(code, k + 1, XOp::One)
        || !isAt(code, k + 2, XOp::SetVarSlot) || code[k + 2].A != run.A)
        return false;
    run.Routine = code[k + 1].Routine;
    if (run.Routine != TOperator::OpInc && run.Routine != TOperator::OpDec)
        return false;
    const bool jumps = isJumpAt(code, k + 3, XOp::Goto);
    run.Op = jumps ? XOp::StepVarJump : XOp::StepVar;
    run.Target = jumps ? code[k + 3].A : 0;
    code[k] = run;
    return true;
}

// x, tiSetVar s [, tiGoto].
bool fuseMove(std::vector<XI> &code, std::size_t k)
{
    XI run = code[k];
    if (!isAt(code, k + 1, XOp::SetVarSlot) || !asSource(run, run.SourceB, run.B, run.ConstantB))
        return false;
    run.C = code[k + 1].A;
    const bool jumps = isJumpAt(code, k + 2, XOp::Goto);
    run.Op = jumps ? XOp::MoveVarJump : XOp::MoveVar;
    run.Target = jumps ? code[k + 2].A : 0;
    code[k] = run;
    return true;
}

// tiTwo, tiSetVar s.
bool fuseTwoSet(std::vector<XI> &code, std::size_t k)
{
    XI &run = code[k];
    if (run.Op != XOp::Two || !isIntegerRoutine(run.Routine) || !isAt(code, k + 1, XOp::SetVarSlot))
        return false;
    run.C = code[k + 1].A;
    run.Op = XOp::TwoSet;
    return true;
}

// Each entry is looked at before the ones after it are changed, so a run reads the single
// instructions after its first.
void fuseRuns(std::vector<XI> &code)
{
    for (std::size_t k = 0; k < code.size(); ++k) {
        const XOp plain = code[k].Op;
        if (fuseAddAssign(code, k) || fuseCallOne(code, k) || fuseCallArg(code, k)
            || fuseTwoOperands(code, k) || fuseStep(code, k) || fuseMove(code, k)
            || fuseTwoSet(code, k))
            code[k].Plain = plain;
    }
    // A loop's step whose jump goes to the loop's test on the stepped variable.
    for (XI &step : code) {
        if (step.Op != XOp::StepVarJump || std::size_t(step.Target) >= code.size())
            continue;
        const XI &test = code[std::size_t(step.Target)];
        if (test.Op == XOp::CompareJump && test.SourceB == XSource::VarSlot && test.B == step.A)
            step.Op = XOp::StepVarTest;
    }
}

TLinkedCode *link(const TICode &code, const TLinkKey &key)
{
    static std::uint64_t serials = 0;
    auto *linked = new TLinkedCode;
    linked->Key = key;
    linked->Serial = ++serials;
    linked->Source = &code;
    linked->StackSize = code.Owner() ? code.Owner()->StackSize() : 0;
    linked->FrameSize = key.VarCount + linked->StackSize;
    linked->Code.resize(std::size_t(code.Count()));
    linked->Values.reserve(std::size_t(code.Count()));
    linked->Sites.reserve(std::size_t(code.Count()));
    for (int i = 0; i < code.Count(); ++i) {
        const TI &instruction = code.Items(i);
        XI &x = linked->Code[std::size_t(i)];
        x.Op = XOp(instruction.Opcode);
        x.Original = instruction.Opcode;
        x.Plain = x.Op;
        x.Routine = instruction.Routine;
        x.A = instruction.Operand;
        x.P = instruction.Item;
        switch (instruction.Opcode) {
        case TIOpcode::Value:
            x.P = &linked->Values.emplace_back(code.ValueOf(instruction));
            break;
        case TIOpcode::GetVar:
            linkVariable(x, instruction, key, XOp::GetVarSlot);
            break;
        case TIOpcode::SetVar:
            linkVariable(x, instruction, key, XOp::SetVarSlot);
            break;
        case TIOpcode::GetParam:
            linkParameter(x, instruction, key, XOp::GetParamSlot);
            break;
        case TIOpcode::SetParam:
            linkParameter(x, instruction, key, XOp::SetParamSlot);
            break;
        case TIOpcode::Goto:
        case TIOpcode::If:
            x.A = code.LabelOf(instruction)->JumpPlace();
            break;
        case TIOpcode::ConstEntry:
        case TIOpcode::VarEntry:
            x.Q = &linked->Sites.emplace_back();
            break;
        default:
            break;
        }
        linked->NeedsFrames = linked->NeedsFrames || needsFrames(x.Op);
    }
    fuseRuns(linked->Code);
    // Every jump target and the end of every run lies within the list or on this entry, so the
    // loop needs no test of its own against the list's end.
    XI &end = linked->Code.emplace_back();
    end.Op = XOp::End;
    end.Plain = XOp::End;
    return linked;
}

} // namespace

TLinkKey LinkKeyOf(const TICode &code, const TStackFrame &frame)
{
    TLinkKey key;
    key.Version = code.Version();
    if (const auto *vars = exactly<TVarFrame>(frame.Outer())) {
        key.Vars = vars->Item();
        key.VarCount = vars->Count();
        if (const auto *params = exactly<TExternalParamFrame>(vars->Outer())) {
            key.ParamOwner = params->Item();
            key.ParamCount = params->Count();
        }
    }
    return key;
}

TLinkedCode *LinkCode(TICode &code, const TLinkKey &key)
{
    code.SetLinked(link(code, key));
    return code.Linked();
}

} // namespace kiv
