// The interpreter loop of compiled routines: one switch over the prepared instructions, short
// cases, the slow paths in functions of their own.
#include "env/scriptvalues.h"
#include "foundation/kivsys.h"
#include "platform/core/exceptions.h"
#include "platform/core/variantrep.h"
#include "script/code/linkedcode.h"
#include "script/code/runpoll.h"
#include "script/code/stackroom.h"
#include "script/code/tcodeitem.h"
#include "script/code/tstackframe.h"
#include "script/code/tvalueframe.h"
#include "script/code/variantslots.h"
#include "script/declarations/tarrayitem.h"
#include "script/declarations/tentrycls.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/tframeitem.h"
#include "script/declarations/tparamitem.h"
#include "script/declarations/tvalueitem.h"
#include "script/scriptmessages.h"

#include <algorithm>
#include <limits>
#include <new>

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

using detail::VariantAccess;

// One running call of a compiled routine: its prepared list and where it stands, its stack, its
// variables and parameters as slots, its Self, and the frame objects when the list needs them
// (an item read through frames). A call made inside the loop also keeps the caller's window and
// the storage of its own values.
struct TActivation
{
    TLinkedCode *linked = nullptr;
    int pc = 0;
    Variant *sp = nullptr; // kept while a callee runs
    Variant *base = nullptr;
    Variant *limit = nullptr;
    Variant *vars = nullptr;
    Variant *params = nullptr;
    TObject *self = nullptr;
    TDataFrame *varsFrame = nullptr;
    TDataFrame *paramsFrame = nullptr;
    Variant selfValue;
    bool selfMade = false;
    Variant *window = nullptr; // the arguments in the caller's stack, its Self below them
    Variant *callerTop = nullptr;
    // Where the value stack stood before the call took its values (vars up to limit) from it.
    int storageChunk = -1;
    Variant *storageTop = nullptr;

    // Self as the object reference tiSelf pushes, made once per call.
    const Variant &SelfValue()
    {
        if (!selfMade) {
            selfValue = ObjectToVariant(self);
            selfMade = true;
        }
        return selfValue;
    }
};

// ---- Errors -----------------------------------------------------------------------------------

[[noreturn]] void raiseParamWindowError()
{
    throw Exception(QString::fromUtf16(scriptmsg::kParamStackError));
}

// A jump to a label that is placed but not referenced, or referenced but never placed.
[[noreturn]] void raiseLinkError()
{
    throw Exception(QString::fromUtf16(scriptmsg::kLinkError));
}

// ---- Operators --------------------------------------------------------------------------------

[[gnu::always_inline]] inline std::int32_t int32Of(const Variant &v)
{
    return VariantAccess::data(v).i32;
}

// ---- Values without the general assignment --------------------------------------------------

// Copies, moves and results skip the counting of payloads when both sides are inline values.
[[gnu::always_inline]] inline void copyValue(Variant &to, const Variant &from)
{
    if (VariantAccess::isInline(to) && VariantAccess::isInline(from))
        VariantAccess::copyInline(to, from);
    else
        to = from;
}

[[gnu::always_inline]] inline void clearValue(Variant &v)
{
    if (VariantAccess::isInline(v))
        VariantAccess::setInline(v, varEmpty, {.i64 = 0});
    else
        v.clear();
}

// `from` is left Unassigned.
[[gnu::always_inline]] inline void moveValue(Variant &to, Variant &from)
{
    if (VariantAccess::isInline(to) && VariantAccess::isInline(from)) {
        VariantAccess::copyInline(to, from);
        VariantAccess::setInline(from, varEmpty, {.i64 = 0});
    } else {
        to = std::move(from);
    }
}

// A result held inline replaces the value, which first lets go of a payload it may hold.
[[gnu::always_inline]] inline void setInline(Variant &v, TVarType type, VariantAccess::Data data)
{
    if (!VariantAccess::isInline(v))
        v.clear();
    VariantAccess::setInline(v, type, data);
}

// An integer result as the value layer gives it for two 32-bit operands: 32-bit while it fits.
[[gnu::always_inline]] inline void setInteger(Variant &v, std::int64_t value)
{
    VariantAccess::Data data {.i64 = 0};
    if (value >= std::numeric_limits<std::int32_t>::min()
        && value <= std::numeric_limits<std::int32_t>::max()) {
        data.i32 = std::int32_t(value);
        setInline(v, varInteger, data);
    } else {
        data.i64 = value;
        setInline(v, varInt64, data);
    }
}

[[gnu::always_inline]] inline void setInt64(Variant &v, std::int64_t value)
{
    setInline(v, varInt64, {.i64 = value});
}

[[gnu::always_inline]] inline void setBoolean(Variant &v, bool value)
{
    VariantAccess::Data data {.i64 = 0};
    data.b = value;
    setInline(v, varBoolean, data);
}

// Without a branch on the routine: the outcome (0 less, 1 equal, 2 greater) picks its bit of the
// comparison's ComparisonAccepts.
[[gnu::always_inline]] inline bool outcomeAccepted(
    std::uint8_t accepts, std::int64_t x, std::int64_t y)
{
    const int outcome = int(x > y) - int(x < y) + 1;
    return (accepts >> outcome) & 1;
}

[[gnu::always_inline]] inline bool compareIntegers(TOperator op, std::int64_t x, std::int64_t y)
{
    return outcomeAccepted(ComparisonAccepts(op), x, y);
}

// The routines on two 32-bit integers without the general dispatch; false when the routine is
// not one of these. The results are those of the routines themselves (a comparison of integers
// within the 0.0001 tolerance is an exact one).
[[gnu::always_inline]] inline bool binaryOnIntegers(
    TOperator op, Variant &a, std::int64_t x, std::int64_t y)
{
    switch (op) {
    case TOperator::OpAdd:
        setInteger(a, x + y);
        return true;
    case TOperator::OpSub:
        setInteger(a, x - y);
        return true;
    case TOperator::OpMul:
        setInteger(a, x * y);
        return true;
    default:
        if (!IsComparison(op))
            return false;
        setBoolean(a, compareIntegers(op, x, y));
        return true;
    }
}

inline void applyBinary(TOperator op, Variant &a, const Variant &b)
{
    if (a.type() == varInteger && b.type() == varInteger
        && binaryOnIntegers(op, a, int32Of(a), int32Of(b)))
        return;
    ApplyOperator(op, a, b);
}

inline void applyUnary(TOperator op, Variant &a)
{
    if (a.type() == varInteger) {
        const std::int64_t x = int32Of(a);
        switch (op) {
        case TOperator::OpInc:
            setInteger(a, x + 1);
            return;
        case TOperator::OpDec:
            setInteger(a, x - 1);
            return;
        case TOperator::OpNegate:
            setInteger(a, -x);
            return;
        default:
            break;
        }
    }
    ApplyOperator(op, a, a);
}

[[gnu::always_inline]] inline bool isInteger(const Variant &v)
{
    return v.type() == varInteger || (v.type() == varInt64 && !v.isObject());
}

[[gnu::always_inline]] inline std::int64_t integerOf(const Variant &v)
{
    return v.type() == varInteger ? int32Of(v) : VariantAccess::data(v).i64;
}

// a := a + b when it cannot raise: integers (an int64 operand keeps the sum 64-bit, as the value
// layer does; no overflow), or two texts (appended in place when a's text is its own). False for
// everything else.
[[gnu::always_inline]] inline bool addInPlace(Variant &a, const Variant &b)
{
    if (a.type() == varInteger && b.type() == varInteger) {
        setInteger(a, std::int64_t(int32Of(a)) + int32Of(b));
        return true;
    }
    if (isInteger(a) && isInteger(b)) {
        std::int64_t sum = 0;
        if (__builtin_add_overflow(integerOf(a), integerOf(b), &sum))
            return false;
        setInt64(a, sum);
        return true;
    }
    if (a.isText() && b.isText()) {
        VarAddTo(a, b);
        return true;
    }
    return false;
}

// i := i + 1 or i - 1 for a 32-bit integer that stays one; the new value in `stepped`.
[[gnu::always_inline]] inline bool stepInPlace(Variant &v, TOperator op, std::int32_t &stepped)
{
    if (v.type() != varInteger)
        return false;
    const std::int32_t x = int32Of(v);
    if (op == TOperator::OpInc ? x == std::numeric_limits<std::int32_t>::max()
                               : x == std::numeric_limits<std::int32_t>::min())
        return false;
    stepped = op == TOperator::OpInc ? x + 1 : x - 1;
    setInteger(v, stepped);
    return true;
}

[[gnu::always_inline]] inline bool conditionOf(const Variant &c)
{
    return c.type() == varBoolean ? VariantAccess::data(c).b : c.toBool();
}

// ---- Calls ------------------------------------------------------------------------------------

// The Self a call pops, as an object: nil for anything that is not a live object.
[[gnu::always_inline]] inline TObject *selfObject(const Variant &v)
{
    if (!v.isObject() && v.type() == varInt64 && VariantAccess::data(v).i64 == 0)
        return nullptr;
    return VariantToObject(v);
}

bool hasOpenArray(const TEntryCls *cls)
{
    for (const TParamItem *param : cls->params()) {
        if (param->Flags().contains(pfArray))
            return true;
    }
    return false;
}

// What the call instruction knows about its routine, found again when the call shape moved.
[[gnu::always_inline]] inline const TCallSite &callSiteOf(const XI &x)
{
    auto *site = static_cast<TCallSite *>(x.Q);
    if (site->Generation != CallShapeGeneration()) {
        const auto *entry = static_cast<const TEntryItem *>(x.P);
        site->Cls = entry->EntryCls();
        site->Count = site->Cls ? site->Cls->ParamCount() : 0;
        site->OpenArrays = site->Cls && hasOpenArray(site->Cls);
        site->Body = TCodeItem::BodyOf(entry);
        site->Serial = 0;
        site->Generation = CallShapeGeneration();
    }
    return *site;
}

// An open array as native routines take it: the element count at 0, the elements from 1. A value
// that is not a one-dimensional array counts as one element.
Variant openArrayArgument(const Variant &argument)
{
    if (VarArrayDimCount(argument) != 1) {
        Variant array = VarArrayCreate({0, 1}, varVariant);
        VarArrayPut(array, Variant(1), 0);
        VarArrayPut(array, argument, 1);
        return array;
    }
    const int low = VarArrayLowBound(argument, 1);
    const int count = VarArrayHighBound(argument, 1) - low + 1;
    Variant array = VarArrayCreate({0, count}, varVariant);
    VarArrayPut(array, Variant(count), 0);
    for (int i = 0; i < count; ++i)
        VarArrayPut(array, VarArrayGet(argument, low + i), i + 1);
    return array;
}

void passOpenArrays(const TEntryCls *cls, Variant *args, int count)
{
    const std::vector<TParamItem *> &params = cls->params();
    for (int i = 0; i < count && i < int(params.size()); ++i) {
        if (params[std::size_t(i)]->Flags().contains(pfArray))
            args[i] = openArrayArgument(args[i]);
    }
}

// The top `count` values as a window, with the Self below them; answers the window.
[[gnu::always_inline]] inline Variant *takeWindow(const TActivation &a, Variant *sp, int count)
{
    if (sp - a.base < count)
        raiseParamWindowError();
    Variant *window = sp - count;
    if (window == a.base)
        TStackFrame::RaiseUnderflow();
    return window;
}

// Clears the window and the Self below it and leaves the result in the Self's place.
[[gnu::always_inline]] inline Variant *finishCall(Variant *window, Variant *sp, Variant &result)
{
    for (Variant *v = window; v != sp; ++v)
        clearValue(*v);
    moveValue(window[-1], result);
    return window;
}

Variant *callConst(const XI &x, const TActivation &a, Variant *sp)
{
    const TCallSite &site = callSiteOf(x);
    Variant *window = takeWindow(a, sp, site.Count);
    TObject *self = selfObject(window[-1]);
    if (site.OpenArrays)
        passOpenArrays(site.Cls, window, site.Count);
    Variant result;
    if (site.Body)
        site.Body->Run(result, self, window, site.Count - 1);
    else
        static_cast<TEntryItem *>(x.P)->GetValue(result, self, window, site.Count - 1);
    return finishCall(window, sp, result);
}

// The caller's variable item a by-reference argument holds.
TConstItem *holderOf(const Variant &argument, const TParamItem *param, int index)
{
    auto *holder = AsClassOrNil<TConstItem>(VariantToObject(argument));
    if (!holder) {
        throw Exception(QString::fromUtf16(scriptmsg::kNoParamHolder)
                            .arg(param->Name(), QString::number(index)));
    }
    return holder;
}

void copyBack(const Variant &argument, const TParamItem *param, int index, TObject *context,
    const Variant &value)
{
    TConstItem *holder = holderOf(argument, param, index);
    auto *writable = AsClassOrNil<TValueItem>(holder);
    if (!writable)
        RaiseArgsError({"SetValue", holder->Name(), "read-only"});
    writable->SetValue(context, value);
}

Variant *callVar(const XI &x, const TActivation &a, Variant *sp)
{
    auto *entry = static_cast<TEntryItem *>(x.P);
    const TCallSite &site = callSiteOf(x);
    TEntryCls *cls = site.Cls;
    const int count = site.Count;
    Variant *window = takeWindow(a, sp, count);
    TObject *self = selfObject(window[-1]);
    TInternalParamFrame windowFrame(window, count, cls, a.varsFrame);
    const std::vector<TParamItem *> params = cls ? cls->params() : std::vector<TParamItem *>();
    TVariantSlots<8> args(count);
    for (int i = 0; i < count; ++i) {
        const TParamItem *param = params[std::size_t(i)];
        if (param->Flags().contains(pfVar))
            holderOf(window[i], param, i)->GetValue(args.data()[i], &windowFrame);
        else if (param->Flags().contains(pfArray))
            args.data()[i] = openArrayArgument(window[i]);
        else
            args.data()[i] = window[i];
    }
    Variant result;
    entry->GetValue(result, self, args.data(), count - 1);
    for (int i = 0; i < count; ++i) {
        const TParamItem *param = params[std::size_t(i)];
        if (param->Flags().contains(pfVar))
            copyBack(window[i], param, i, &windowFrame, args.data()[i]);
    }
    return finishCall(window, sp, result);
}

// ---- Items on the stack -----------------------------------------------------------------------

Variant *makeArray(const TActivation &a, Variant *sp, int count)
{
    if (sp - a.base < count)
        TStackFrame::RaiseUnderflow();
    if (count == 0 && sp == a.limit)
        TStackFrame::RaiseOverflow();
    Variant array = VarArrayCreate({0, count - 1}, varVariant);
    Variant *first = sp - count;
    for (int i = 0; i < count; ++i) {
        VarArrayPut(array, first[i], i);
        first[i].clear();
    }
    *first = std::move(array);
    return first + 1;
}

Variant *getArray(const XI &x, const TActivation &a, Variant *sp)
{
    auto *item = static_cast<TConstArrayItem *>(x.P);
    const int count = item->DimCount();
    Variant *indexes = takeWindow(a, sp, count);
    TObject *object = VariantToObject(indexes[-1]);
    Variant value;
    item->GetValue(value, object, indexes, count - 1);
    return finishCall(indexes, sp, value);
}

Variant *setArray(const XI &x, const TActivation &a, Variant *sp)
{
    auto *item = static_cast<TArrayItem *>(x.P);
    if (sp == a.base)
        TStackFrame::RaiseUnderflow();
    const Variant value = std::move(*--sp);
    const int count = item->DimCount();
    Variant *indexes = takeWindow(a, sp, count);
    TObject *object = VariantToObject(indexes[-1]);
    item->SetValue(object, indexes, count - 1, value);
    Variant nothing;
    return finishCall(indexes, sp, nothing) - 1;
}

// ---- Runs done as one -------------------------------------------------------------------------

// A run's operand.
[[gnu::always_inline]] inline const Variant *sourceOf(
    const TActivation &a, XSource kind, std::int32_t slot, const Variant *constant)
{
    switch (kind) {
    case XSource::VarSlot:
        return a.vars + slot;
    case XSource::ParamSlot:
        return a.params + slot;
    case XSource::Constant:
        break;
    }
    return constant;
}

// The run's two operands, when both are 32-bit integers.
[[gnu::always_inline]] inline bool integerOperands(
    const TActivation &a, const XI &x, std::int32_t &b, std::int32_t &c)
{
    const Variant *first = sourceOf(a, x.SourceB, x.B, x.ConstantB);
    const Variant *second = sourceOf(a, x.SourceC, x.C, x.ConstantC);
    if (first->type() != varInteger || second->type() != varInteger)
        return false;
    b = int32Of(*first);
    c = int32Of(*second);
    return true;
}

// Where a comparison run with its jump goes next; -1 when its case does not hold.
[[gnu::always_inline]] inline int compareJump(
    const TActivation &a, const XI &x, const Variant *sp, int pc)
{
    std::int32_t b = 0;
    std::int32_t c = 0;
    if (a.limit - sp < 2 || !integerOperands(a, x, b, c))
        return -1;
    return outcomeAccepted(x.Accepts, b, c) ? pc + 4 : x.Target;
}

// The same for a loop's test right after its step (StepVarTest), which has the stepped variable's
// new value, the test's first operand, in hand: the test need not read it back.
[[gnu::always_inline]] inline int compareJumpAfterStep(
    const TActivation &a, const XI &x, const Variant *sp, int pc, std::int32_t value)
{
    const Variant *second = sourceOf(a, x.SourceC, x.C, x.ConstantC);
    if (a.limit - sp < 2 || second->type() != varInteger)
        return -1;
    return outcomeAccepted(x.Accepts, value, int32Of(*second)) ? pc + 4 : x.Target;
}

void appendTrace(Exception &e, const TActivation &level)
{
    const TComponent *writer = level.linked->Source->Owner();
    const TComponent *routine = writer ? writer->Owner() : nullptr;
    const QString name = routine ? routine->Name() : QString();
    e.setMessage(e.message() + u'\n' + name + u'.' + QString::number(level.pc) + u':'
        + InstructionClassName(level.linked->Code[std::size_t(level.pc)].Original)
        + TracePlaceText(level.linked->Source->PlaceOf(level.pc)));
}

// ---- Calls inside the loop --------------------------------------------------------------------

// The values of the calls made inside the loop, one after another in large blocks that stay
// where they are: a call's window points into its caller's values. Values outside the running
// calls are Unassigned.
class TValueStack
{
public:
    TValueStack() { nextChunk(0); }

    [[gnu::always_inline]] Variant *allocate(TActivation &level, int count)
    {
        level.storageChunk = m_current;
        level.storageTop = m_top;
        if (m_end - m_top < count)
            nextChunk(count);
        Variant *start = m_top;
        m_top += count;
        return start;
    }
    // Gives the call's values back; `used` ends the ones that may hold something (the slots
    // above a call's stack top are Unassigned already).
    [[gnu::always_inline]] void release(const TActivation &level, const Variant *used)
    {
        for (Variant *v = level.vars; v != used; ++v)
            clearValue(*v);
        if (level.storageChunk != m_current) {
            m_current = level.storageChunk;
            m_end = m_chunks[std::size_t(m_current)].get() + sizeOf(m_current);
        }
        m_top = level.storageTop;
    }

private:
    static constexpr int kChunk = 4096;

    int sizeOf(int chunk) const { return m_sizes[std::size_t(chunk)]; }
    // The chunks after the current one are free; one too small for the call is made anew. A
    // failed allocation leaves the stack as it was.
    void nextChunk(int count)
    {
        const std::size_t next = std::size_t(m_current + 1);
        const int size = std::max(kChunk, count);
        if (next == m_chunks.size()) {
            std::unique_ptr<Variant[]> chunk(new Variant[std::size_t(size)]);
            m_sizes.reserve(next + 1);
            m_chunks.push_back(std::move(chunk));
            m_sizes.push_back(size);
        } else if (sizeOf(int(next)) < count) {
            m_chunks[next].reset(new Variant[std::size_t(size)]);
            m_sizes[next] = size;
        }
        m_current = int(next);
        m_top = m_chunks[next].get();
        m_end = m_top + m_sizes[next];
    }

    std::vector<std::unique_ptr<Variant[]>> m_chunks;
    std::vector<int> m_sizes;
    int m_current = -1;
    Variant *m_top = nullptr;
    Variant *m_end = nullptr;
};

TValueStack g_valueStack;

TValueStack &valueStack()
{
    return g_valueStack;
}

// The running calls of every loop, innermost last, in records made once for the deepest nesting
// allowed, so that a call's record stays where it is and entering a call makes nothing. The
// nesting is bounded so that runaway recursion ends in an error the script's caller can handle
// instead of exhausting the machine stack.
class TLevels
{
public:
    TActivation &back() const { return m_top[-1]; }
    std::size_t size() const { return std::size_t(m_top - m_records.get()); }
    TActivation &operator[](std::size_t index) const { return m_records[index]; }
    // A record for a new call, as a fresh one; raises when the nesting goes too deep.
    TActivation &push()
    {
        if (m_top == m_end) {
            throw Exception(
                QString::fromUtf16(scriptmsg::kCallsTooDeep).arg(TCodeItem::MaxCallDepth));
        }
        return *m_top++;
    }
    // The record's Self value goes with the call; every other field is set anew by the next.
    void pop()
    {
        --m_top;
        clearValue(m_top->selfValue);
        m_top->selfMade = false;
    }

private:
    static constexpr int kRecords = TCodeItem::MaxCallDepth;

    std::unique_ptr<TActivation[]> m_records {new TActivation[kRecords]};
    TActivation *m_top = m_records.get();
    TActivation *m_end = m_top + kRecords;
};

TLevels g_levels;

TLevels &levels()
{
    return g_levels;
}

// The loops' turns: counted down to the next poll, and of the outermost run so far.
TScriptRunPolling g_polling;
std::int32_t g_untilPoll = kScriptRunPollPeriod;
std::int64_t g_turns = 0;
// What a call counts for: about what a call of a cheap native routine costs against a loop's
// bare turn.
constexpr std::int32_t kCallTurns = 8;

[[gnu::noinline]] void pollRun()
{
    g_turns += g_polling.Period;
    g_untilPoll = g_polling.Period;
    if (g_polling.Poll)
        g_polling.Poll(g_turns);
}

// The prepared list a call of the site runs inside the loop; nil when the routine is native or
// its list needs frame objects (it is then called through its entry). The site keeps the serial
// of the list it prepared: while the code keeps that list (the code lets it go when it changes),
// it is the list for the site's frames.
[[gnu::always_inline]] inline TLinkedCode *inlineCallee(const TCallSite &site)
{
    if (!site.Body)
        return nullptr;
    TLinkedCode *kept = site.Body->Code()->Linked();
    if (kept && kept->Serial == site.Serial)
        return kept;
    TLinkedCode *linked = site.Body->Prepared(site.Count);
    site.Serial = linked->NeedsFrames ? 0 : linked->Serial;
    return linked->NeedsFrames ? nullptr : linked;
}

// Enters the routine's call: its values after the caller's, its parameters the window (the values
// below the caller's top `sp`). Answers the call's record, ready to run from its first
// instruction.
[[gnu::always_inline]] inline TActivation &enterInline(
    const TActivation &caller, TLinkedCode *callee, Variant *window, Variant *sp)
{
    TActivation &level = levels().push();
    Variant *storage = nullptr;
    try {
        storage = valueStack().allocate(level, callee->FrameSize);
    } catch (...) {
        levels().pop();
        throw;
    }
    level.linked = callee;
    level.pc = 0;
    level.varsFrame = nullptr;
    level.paramsFrame = nullptr;
    level.vars = storage;
    level.base = storage + callee->Key.VarCount;
    level.limit = level.base + callee->StackSize;
    level.sp = level.base;
    level.params = callee->Key.ParamOwner ? window : nullptr;
    level.self = selfObject(window[-1]);
    // A method calling a method of its own Self passes the same object: its reference is made once.
    if (caller.selfMade && level.self == caller.self) {
        copyValue(level.selfValue, caller.selfValue);
        level.selfMade = true;
    }
    level.window = window;
    level.callerTop = sp;
    callee->Retain();
    return level;
}

// Leaves the innermost call made inside the loop, its stack ending at `sp`: its values go, its
// result takes its Self's place in the caller's stack; answers the caller's top.
[[gnu::always_inline]] inline Variant *leaveInline(TActivation &level, const Variant *sp)
{
    Variant *window = level.window;
    for (Variant *v = window; v != level.callerTop; ++v)
        clearValue(*v);
    TLinkedCode *linked = level.linked;
    if (linked->ResultIndex >= 0)
        moveValue(window[-1], level.vars[linked->ResultIndex]);
    else
        clearValue(window[-1]);
    valueStack().release(level, sp);
    linked->Release();
    levels().pop();
    return window;
}

// Takes the calls made inside the loop off, innermost first, down to the loop's own.
void unwindTo(std::size_t own)
{
    while (levels().size() > own + 1) {
        TActivation &level = levels().back();
        valueStack().release(level, level.limit);
        level.linked->Release();
        levels().pop();
    }
}

// ---- The loop ---------------------------------------------------------------------------------

// One switch over the prepared forms, without a default: a form left without its case is a
// compile error, and so is a case that runs into the next. Each case ends by going on at pc
// (KIV_JUMP, KIV_NEXT) or by doing a run's first instruction on its own (KIV_PLAIN); the list
// ends in XOp::End. Optimised GCC and Clang builds dispatch as Lua's lvm.c does there: each case
// ends in its own jump to the next instruction's case (labels as values, the table made from the
// two opcode lists), about a tenth faster on loops than the one shared jump of the switch.
// Unoptimised builds (the checked test build among them) run the switch as written, so the test
// suite runs both.
#if defined(__GNUC__) && defined(NDEBUG)
#define KIV_JUMP_TABLE 1
#else
#define KIV_JUMP_TABLE 0
#endif
#if KIV_JUMP_TABLE
#define KIV_DISPATCH_BEGIN KIV_JUMP();
#define KIV_DISPATCH_END
#define KIV_CASE(name) case_##name:
#define KIV_JUMP()                                                                                 \
    do {                                                                                           \
        x = &program[pc];                                                                          \
        op = x->Op;                                                                                \
        goto *kCases[std::size_t(op)];                                                             \
    } while (false)
#define KIV_PLAIN()                                                                                \
    do {                                                                                           \
        op = x->Plain;                                                                             \
        goto *kCases[std::size_t(op)];                                                             \
    } while (false)
#else
#define KIV_DISPATCH_BEGIN                                                                         \
    fetch:                                                                                         \
    x = &program[pc];                                                                              \
    op = x->Op;                                                                                    \
    dispatch:                                                                                      \
    switch (op) {
#define KIV_DISPATCH_END }
#define KIV_CASE(name) case XOp::name:
#define KIV_JUMP()                                                                                 \
    do {                                                                                           \
        goto fetch;                                                                                \
    } while (false)
#define KIV_PLAIN()                                                                                \
    do {                                                                                           \
        op = x->Plain;                                                                             \
        goto dispatch;                                                                             \
    } while (false)
#endif
// A loop's turn: a jump back from pc to the target.
#define KIV_TURN(target)                                                                           \
    do {                                                                                           \
        if ((target) <= pc && --g_untilPoll <= 0) {                                                \
            a->pc = pc;                                                                            \
            pollRun();                                                                             \
        }                                                                                          \
    } while (false)
// A call's share of the turns: a run that calls without looping (a recursion that branches)
// reaches the poll too, and a loop whose turns call routines reaches it sooner.
#define KIV_CALL_TURNS()                                                                           \
    do {                                                                                           \
        if ((g_untilPoll -= kCallTurns) <= 0) {                                                    \
            a->pc = pc;                                                                            \
            pollRun();                                                                             \
        }                                                                                          \
    } while (false)
// On to the next instruction.
#define KIV_NEXT()                                                                                 \
    do {                                                                                           \
        ++pc;                                                                                      \
        KIV_JUMP();                                                                                \
    } while (false)
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
#pragma GCC diagnostic error "-Wimplicit-fallthrough"

// Runs the list of the activation (the loop's own call, last in `levels()`) from its first
// instruction; calls of compiled routines that need no frame objects run inside the loop. Answers
// the own call's top after its last instruction. An exception of the platform's family gets one
// trace line per running call, innermost first.
Variant *runLoop()
{
    TLevels &running = levels();
    const std::size_t own = running.size() - 1;
    TActivation *a = nullptr;
    XI *program = nullptr;
    Variant *base = nullptr;
    Variant *limit = nullptr;
    Variant *vars = nullptr;
    Variant *params = nullptr;
    Variant *sp = nullptr;
    int pc = 0;
    // The innermost running call's state into the loop's own variables.
    TActivation *const ownLevel = &running.back();
    const auto load = [&]() __attribute__((always_inline))
    {
        a = &running.back();
        program = a->linked->Code.data();
        base = a->base;
        limit = a->limit;
        vars = a->vars;
        params = a->params;
        sp = a->sp;
        pc = a->pc;
    };
    const auto push = [&](Variant &&value) {
        if (sp == limit)
            TStackFrame::RaiseOverflow();
        moveValue(*sp++, value);
    };
    const auto pop = [&]() -> Variant {
        if (sp == base)
            TStackFrame::RaiseUnderflow();
        return std::move(*--sp);
    };
    // The tiConstEntry at pc: a compiled routine that needs no frame objects is entered inside the
    // loop (true: go on in the callee); anything else is called through its entry.
    // Operands of the runs done as one.
    std::int32_t operandB = 0;
    std::int32_t operandC = 0;
    const Variant *operand = nullptr;
    int next = 0;
    std::int32_t stepped = 0;
    const auto call = [&](const XI &entry) __attribute__((always_inline))
    {
        KIV_CALL_TURNS();
        const TCallSite &site = callSiteOf(entry);
        TLinkedCode *callee = inlineCallee(site);
        if (!callee) {
            sp = callConst(entry, *a, sp);
            return false;
        }
        Variant *window = takeWindow(*a, sp, site.Count);
        if (site.OpenArrays)
            passOpenArrays(site.Cls, window, site.Count);
        a->pc = pc;
        a->sp = sp;
        a = &enterInline(*a, callee, window, sp);
        program = callee->Code.data();
        base = a->base;
        limit = a->limit;
        vars = a->vars;
        params = a->params;
        sp = base;
        pc = 0;
        return true;
    };
#if KIV_JUMP_TABLE
    static const void *const kCases[] = {
#define KIV_CASE_ADDRESS(name, ...) &&case_##name,
        KIV_SCRIPT_INSTRUCTIONS(KIV_CASE_ADDRESS) KIV_LINKED_FORMS(KIV_CASE_ADDRESS)
#undef KIV_CASE_ADDRESS
    };
#endif
    XI *x = nullptr;
    XOp op = XOp::Pop;
    load();
    try {
        KIV_DISPATCH_BEGIN
        KIV_CASE(Value)
        if (sp == limit)
            TStackFrame::RaiseOverflow();
        copyValue(*sp++, *static_cast<const Variant *>(x->P));
        KIV_NEXT();

        KIV_CASE(Self)
        if (sp == limit)
            TStackFrame::RaiseOverflow();
        copyValue(*sp++, a->SelfValue());
        KIV_NEXT();

        KIV_CASE(Pop)
        if (sp == base)
            TStackFrame::RaiseUnderflow();
        clearValue(*--sp);
        KIV_NEXT();

        KIV_CASE(One)
        if (sp == base)
            TStackFrame::RaiseUnderflow();
        applyUnary(x->Routine, sp[-1]);
        KIV_NEXT();

        KIV_CASE(Two)
        if (sp - base < 2)
            TStackFrame::RaiseUnderflow();
        applyBinary(x->Routine, sp[-2], sp[-1]);
        clearValue(*--sp);
        KIV_NEXT();

        KIV_CASE(Array)
        sp = makeArray(*a, sp, x->A);
        KIV_NEXT();

        KIV_CASE(GetVar)
        {
            Variant value;
            static_cast<TConstItem *>(x->P)->GetValue(value, a->varsFrame);
            push(std::move(value));
        }
        KIV_NEXT();

        KIV_CASE(GetVarSlot)
        if (sp == limit)
            TStackFrame::RaiseOverflow();
        copyValue(*sp++, vars[x->A]);
        KIV_NEXT();

        KIV_CASE(GetParam)
        {
            Variant value;
            static_cast<TConstItem *>(x->P)->GetValue(value, a->paramsFrame);
            push(std::move(value));
        }
        KIV_NEXT();

        KIV_CASE(GetParamSlot)
        if (sp == limit)
            TStackFrame::RaiseOverflow();
        copyValue(*sp++, params[x->A]);
        KIV_NEXT();

        KIV_CASE(GetExt)
        {
            TObject *object = VariantToObject(pop());
            Variant value;
            static_cast<TConstItem *>(x->P)->GetValue(value, object);
            push(std::move(value));
        }
        KIV_NEXT();

        KIV_CASE(SetVar)
        static_cast<TValueItem *>(x->P)->SetValue(a->varsFrame, pop());
        KIV_NEXT();

        KIV_CASE(SetVarSlot)
        if (sp == base)
            TStackFrame::RaiseUnderflow();
        moveValue(vars[x->A], *--sp);
        KIV_NEXT();

        KIV_CASE(SetParam)
        static_cast<TValueItem *>(x->P)->SetValue(a->paramsFrame, pop());
        KIV_NEXT();

        KIV_CASE(SetParamSlot)
        if (sp == base)
            TStackFrame::RaiseUnderflow();
        moveValue(params[x->A], *--sp);
        KIV_NEXT();

        KIV_CASE(SetExt)
        {
            const Variant value = pop();
            TObject *object = VariantToObject(pop());
            static_cast<TValueItem *>(x->P)->SetValue(object, value);
        }
        KIV_NEXT();

        KIV_CASE(GetArray)
        sp = getArray(*x, *a, sp);
        KIV_NEXT();

        KIV_CASE(SetArray)
        sp = setArray(*x, *a, sp);
        KIV_NEXT();

        KIV_CASE(ConstEntry)
        if (call(*x))
            KIV_JUMP();
        KIV_NEXT();

        KIV_CASE(VarEntry)
        KIV_CALL_TURNS();
        sp = callVar(*x, *a, sp);
        KIV_NEXT();

        KIV_CASE(Goto)
        if (x->A < 0)
            raiseLinkError();
        KIV_TURN(x->A);
        pc = x->A;
        KIV_JUMP();

        KIV_CASE(If)
        if (sp == base)
            TStackFrame::RaiseUnderflow();
        if (conditionOf(sp[-1])) {
            clearValue(*--sp);
            KIV_NEXT();
        }
        clearValue(*--sp);
        if (x->A < 0)
            raiseLinkError();
        KIV_TURN(x->A);
        pc = x->A;
        KIV_JUMP();

        KIV_CASE(PushTwo)
        if (limit - sp >= 2 && integerOperands(*a, *x, operandB, operandC)) {
            binaryOnIntegers(x->Routine, *sp++, operandB, operandC);
            pc += 3;
            KIV_JUMP();
        }
        KIV_PLAIN();

        KIV_CASE(CompareJump)
        next = compareJump(*a, *x, sp, pc);
        if (next >= 0) {
            KIV_TURN(next);
            pc = next;
            KIV_JUMP();
        }
        KIV_PLAIN();

        KIV_CASE(AddAssign)
        operand = sourceOf(*a, x->SourceC, x->C, x->ConstantC);
        if (limit - sp >= 2 && addInPlace(vars[x->A], *operand)) {
            pc += 4;
            KIV_JUMP();
        }
        KIV_PLAIN();

        KIV_CASE(StepVar)
        if (limit - sp < 1 || !stepInPlace(vars[x->A], x->Routine, stepped)) {
            KIV_PLAIN();
        }
        pc += 3;
        KIV_JUMP();

        KIV_CASE(StepVarJump)
        if (limit - sp < 1 || !stepInPlace(vars[x->A], x->Routine, stepped)) {
            KIV_PLAIN();
        }
        KIV_TURN(x->Target);
        pc = x->Target;
        KIV_JUMP();

        KIV_CASE(StepVarTest)
        if (limit - sp < 1 || !stepInPlace(vars[x->A], x->Routine, stepped)) {
            KIV_PLAIN();
        }
        // A loop's step jumps back to its test, done here without another dispatch.
        KIV_TURN(x->Target);
        pc = x->Target;
        next = compareJumpAfterStep(*a, program[pc], sp, pc, stepped);
        if (next >= 0)
            pc = next;
        KIV_JUMP();

        KIV_CASE(MoveVar)
        operand = sourceOf(*a, x->SourceB, x->B, x->ConstantB);
        if (limit - sp >= 1) {
            copyValue(vars[x->C], *operand);
            pc += 2;
            KIV_JUMP();
        }
        KIV_PLAIN();

        KIV_CASE(MoveVarJump)
        operand = sourceOf(*a, x->SourceB, x->B, x->ConstantB);
        if (limit - sp >= 1) {
            copyValue(vars[x->C], *operand);
            KIV_TURN(x->Target);
            pc = x->Target;
            KIV_JUMP();
        }
        KIV_PLAIN();

        KIV_CASE(TwoSet)
        if (sp - base >= 2 && sp[-2].type() == varInteger && sp[-1].type() == varInteger) {
            binaryOnIntegers(x->Routine, vars[x->C], int32Of(sp[-2]), int32Of(sp[-1]));
            clearValue(*--sp);
            clearValue(*--sp);
            pc += 2;
            KIV_JUMP();
        }
        KIV_PLAIN();

        KIV_CASE(CallOne)
        if (limit - sp >= 3 && integerOperands(*a, *x, operandB, operandC)) {
            copyValue(*sp++, a->SelfValue());
            binaryOnIntegers(x->Routine, *sp++, operandB, operandC);
            pc += 4;
            if (call(program[pc]))
                KIV_JUMP();
            KIV_NEXT();
        }
        KIV_PLAIN();

        KIV_CASE(CallArg)
        if (limit - sp >= 2) {
            copyValue(*sp++, a->SelfValue());
            copyValue(*sp++, *sourceOf(*a, x->SourceB, x->B, x->ConstantB));
            pc += 2;
            if (call(program[pc]))
                KIV_JUMP();
            KIV_NEXT();
        }
        KIV_PLAIN();

        KIV_CASE(End)
        // The end of a list: the loop's own call ends it, a call made inside goes back.
        if (a == ownLevel)
            return sp;
        {
            Variant *top = leaveInline(*a, sp);
            load();
            sp = top;
        }
        KIV_NEXT();
        KIV_DISPATCH_END
    } catch (Exception &e) {
        a->pc = pc;
        for (std::size_t level = running.size(); level > own; --level)
            appendTrace(e, running[level - 1]);
        unwindTo(own);
        throw;
    } catch (const std::bad_alloc &) {
        // A script that asks for more memory than there is (a huge text or list) gets its own
        // error with its trace, not the library's bare text.
        a->pc = pc;
        EOutOfMemory e(QString::fromUtf16(scriptmsg::kScriptOutOfMemory));
        for (std::size_t level = running.size(); level > own; --level)
            appendTrace(e, running[level - 1]);
        unwindTo(own);
        throw e;
    } catch (...) {
        unwindTo(own);
        throw;
    }
    return sp;
}

#pragma GCC diagnostic pop
#undef KIV_NEXT
#undef KIV_CALL_TURNS
#undef KIV_TURN
#undef KIV_PLAIN
#undef KIV_JUMP
#undef KIV_CASE
#undef KIV_DISPATCH_END
#undef KIV_DISPATCH_BEGIN
#undef KIV_JUMP_TABLE

// A call entered from native code runs its loop on the machine stack, with whatever native work
// lies between it and its caller's loop (frames, events, dialogs): refused while the stack has no
// more than its reserve left, so that recursion through such calls ends in the script's error on
// any thread and in any build, whatever the nesting count allows.
void checkStackRoom()
{
    const std::ptrdiff_t left = StackRoomLeft();
    if (left >= 0 && left <= StackReserve()) {
        throw Exception(
            QString::fromUtf16(scriptmsg::kStackTooDeep).arg(qulonglong(levels().size())));
    }
}

// Runs the activation as the loop's own call, taken off again however the loop ends.
Variant *runActivation(TActivation &&activation)
{
    checkStackRoom();
    if (levels().size() == 0) {
        g_turns = 0;
        g_untilPoll = g_polling.Period;
    }
    levels().push() = std::move(activation);
    const TLinkedHold hold(levels().back().linked);
    struct TPop
    {
        ~TPop() { levels().pop(); }
    } const popOwn;
    return runLoop();
}

} // namespace

TScriptRunPolling SetScriptRunPoll(TScriptRunPolling polling)
{
    polling.Period = std::max(polling.Period, std::int32_t(1));
    const TScriptRunPolling previous = g_polling;
    g_polling = polling;
    g_untilPoll = polling.Period;
    return previous;
}

TScriptRunPolling ScriptRunPolling()
{
    return g_polling;
}

int TCodeItem::RunCode(TICode &code, TStackFrame &frame)
{
    TActivation a;
    a.linked = LinkedCodeFor(code, code.Linked(), LinkKeyOf(code, frame));
    a.base = frame.Data();
    a.limit = a.base + frame.Size();
    a.sp = a.base + frame.Top();
    a.self = frame.Item();
    a.varsFrame = frame.Outer();
    a.paramsFrame = a.varsFrame ? a.varsFrame->Outer() : nullptr;
    if (a.linked->Key.Vars)
        a.vars = a.varsFrame->Data();
    if (a.linked->Key.ParamOwner)
        a.params = a.paramsFrame->Data();
    Variant *const base = a.base;
    Variant *sp = runActivation(std::move(a));
    frame.SetTop(int(sp - base));
    return 0;
}

int TCodeItem::Execute(TStackFrame &frame)
{
    return RunCode(*Code(), frame);
}

TLinkedCode *TCodeItem::Prepared(int passed)
{
    TICode &code = *Code();
    TLinkedCode *linked = LinkedCodeFor(code, code.Linked(),
        TLinkKey {code.Version(), m_vars, std::max(VarCount(), 0),
            m_entry ? m_entry->Cls() : nullptr, std::max(passed, 0)});
    const int result = m_result ? m_result->Index() : -1;
    linked->ResultIndex = result >= 0 && result < linked->Key.VarCount ? result : -1;
    return linked;
}

// The frames as objects: the parameters frame over the caller's values, the variables frame, the
// stack frame; freed, and "Result" copied out, also when the code raises.
void TCodeItem::runInFrames(Variant &result, TObject *self, Variant *args, int high)
{
    TExternalParamFrame params(args, high + 1, m_entry ? m_entry->Cls() : nullptr);
    TVarFrame vars(m_vars, std::max(VarCount(), 0), &params);
    TStackFrame stack(self, StackSize(), &vars);
    const auto copyResult = [&] {
        if (m_result && vars.IndexOK(m_result->Index()))
            result = vars.Data()[m_result->Index()];
    };
    try {
        Execute(stack);
    } catch (...) {
        copyResult();
        throw;
    }
    copyResult();
}

// A list that reads nothing through frames runs on slots alone: the same values, errors and
// trace, without making the frame objects.
void TCodeItem::Run(Variant &result, TObject *self, Variant *args, int high)
{
    TLinkedCode *linked = Prepared(high + 1);
    if (linked->NeedsFrames) {
        runInFrames(result, self, args, high);
        return;
    }
    const int varCount = linked->Key.VarCount;
    const int stackSize = StackSize();
    TVariantSlots<24> storage(varCount + stackSize);
    TActivation a;
    a.linked = linked;
    a.vars = storage.data();
    a.base = a.vars + varCount;
    a.limit = a.base + stackSize;
    a.sp = a.base;
    a.self = self;
    if (linked->Key.ParamOwner)
        a.params = args;
    const auto copyResult = [&] {
        if (m_result && m_result->Index() >= 0 && m_result->Index() < varCount)
            result = storage.data()[m_result->Index()];
    };
    try {
        runActivation(std::move(a));
    } catch (...) {
        copyResult();
        throw;
    }
    copyResult();
}

} // namespace kiv
