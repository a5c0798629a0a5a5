/*
 * Runs a tree of script event components over one argument array, carrying a result code from step
 * to step. Execute wraps run in the error boundary: acceptance gives the first code, the owned
 * components are offered it in turn, and AfterIt runs if the code comes out as 0. Handlers may
 * free or add components in mid-run, so run guards show whether a component still exists and a
 * generation counter shows whether the cached child list still holds.
 */
#include "script/events/ty.h"

#include "foundation/kivmsg.h"
#include "foundation/kivsys.h"
#include "platform/classes/streamingmessages.h"
#include "platform/db/tdataset.h"
#include "script/args/tya.h"
#include "script/events/tyfailures.h"
#include "script/scriptformshooks.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TY::describe(ClassBuilder<TY> &c)
{
    c.prop(u"BeforeIt"_s, &TY::BeforeIt);
    c.prop(u"OnAccept"_s, &TY::OnAccept);
    c.prop(u"AcceptAction"_s, &TY::AcceptAction, &TY::SetAcceptAction);
    c.prop(u"OnScanIt"_s, &TY::OnScanIt);
    c.prop(u"AfterIt"_s, &TY::AfterIt);
    c.prop(u"OnResult"_s, &TY::OnResult, &TY::SetOnResult).defaultValue(0);
}

void TY::SetAcceptAction(TComponent *action)
{
    if (action == m_acceptAction)
        return;
    if (action && !IsScriptAction(action))
        throw EPropertyError(
            QString::fromUtf16(streamingmsg::kInvalidPropertyValue).arg(QString()));
    if (m_acceptAction)
        m_acceptAction->RemoveFreeNotification(this);
    m_acceptAction = action;
    if (action)
        action->FreeNotification(this);
}

void TY::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Any removal counts, whoever owned the component; at worst the child list is rebuilt for
    // nothing. An insertion counts only when the component is owned here.
    if (operation == opRemove || component->Owner() == this)
        ++m_generation;
    if (operation == opRemove && component == m_acceptAction)
        m_acceptAction = nullptr;
}

TY::~TY()
{
    // Each guard still on the stack turns false, and its destructor then leaves this freed TY
    // alone.
    for (TYRunGuard *guard = m_guards; guard; guard = guard->m_prev)
        guard->m_ty = nullptr;
}

namespace {
std::uint64_t g_failedRuns = 0;
} // namespace

std::uint64_t TYFailedRuns()
{
    return g_failedRuns;
}

std::int32_t TY::failedRun(const Exception *error)
{
    // Aborts count too; only the message is left out. The 1 goes on as an ordinary code, so a
    // later sibling whose OnResult is 1 can handle the failure.
    ++g_failedRuns;
    if (error)
        ShowExceptionAttention(u"Ошибка выполнения:"_s, error);
    return 1;
}

std::int32_t TY::Execute(TYA *args)
{
    try {
        return run(args);
    } catch (const EAbort &) {
        return failedRun(nullptr);
    } catch (const Exception &e) {
        return failedRun(&e);
    }
}

std::int32_t TY::run(TYA *args)
{
    const TYRunGuard self(this);
    std::int32_t code = DoBeforeIt(args);
    if (!self)
        return code;
    code = ScanIt(args, code);
    if (!self)
        return code;
    // A negative code moves one step towards 0: -1 becomes 0 and AfterIt still runs, while -2
    // leaves as -1 without it.
    if (code < 0)
        ++code;
    if (code == 0)
        code = DoAfterIt(args);
    return code;
}

std::int32_t TY::RunArgs(TYA *args)
{
    const OwnedPtr<TYA> owned(args);
    return Execute(args);
}

std::int32_t TY::DoBeforeIt(TYA *args)
{
    if (!BeforeIt && !m_acceptAction && !OnAccept)
        return 0;
    const TYRunGuard self(this);
    std::int32_t code = BeforeIt ? BeforeIt(this, args, 0) : 0;
    if (!self)
        return code;
    if (m_acceptAction) {
        const ScriptFormsHooks &hooks = CurrentScriptFormsHooks();
        if (!hooks.actionAvailable || !hooks.actionAvailable(m_acceptAction))
            return -1;
        if (!self)
            return -1;
        // The availability hook may have run code that freed the action; Notification has then set
        // the pointer to nil.
        if (!m_acceptAction || !hooks.executeAction || !hooks.executeAction(m_acceptAction))
            return -1;
        if (!self)
            return code;
    }
    if (OnAccept) {
        // The handler starts from whether the code is 0, and its answer replaces the code: with 2
        // from BeforeIt, leaving accept alone gives -1 and setting it to true gives 0.
        bool accept = code == 0;
        OnAccept(this, accept);
        return accept ? 0 : -1;
    }
    return code;
}

// The try blocks stand in the loop itself: a step that raises meets Execute's boundary
// without a call per step.
[[gnu::always_inline]] inline std::int32_t TY::pushIntoNext(
    TYA *args, std::size_t &k, ChildSlot &slot, std::uint32_t generation, const TYRunGuard &self)
{
    double value = 0;
    try {
        const std::int32_t code = slot.child->pushedFloat(args, value);
        if (code != 0)
            return code;
    } catch (const EAbort &) {
        return failedRun(nullptr);
    } catch (const Exception &e) {
        return failedRun(&e);
    }
    // Only while nothing came or went is the next slot still the next TY.
    if (self && m_generation == generation && k + 1 < m_children.size()) {
        const ChildSlot next = m_children[k + 1];
        // The push gave 0, so the next TY takes part only with OnResult 0. Its handlers are
        // checked live, as the cached slot does not cover them.
        if (next.child->runsAfterItOnly() && next.child->m_onResult == 0) {
            std::int32_t code = 0;
            try {
                if (next.child->foldPushedFloat(args, value)) {
                    // Both children are done: with the pusher in slot 3 and the folder in 4, k
                    // becomes 4 and the loop goes on at 5. slot moves too, so resumeAfter
                    // continues behind the folder.
                    ++k;
                    slot = next;
                    return 0;
                }
            } catch (const EAbort &) {
                code = failedRun(nullptr);
            } catch (const Exception &e) {
                code = failedRun(&e);
            }
            if (code != 0) {
                // A fold that raised changed nothing: the value stands as the next one found it.
                args->PushFloat(value);
                ++k;
                slot = next;
                return code;
            }
        }
    }
    args->PushFloat(value);
    return 0;
}

[[gnu::always_inline]] inline std::int32_t TY::scanOwned(
    TYA *args, std::int32_t code, bool recheck, const TYRunGuard &self)
{
    if (recheck || m_childrenGeneration != m_generation)
        refreshChildren(recheck);
    const std::uint32_t generation = m_generation;
    for (std::size_t k = 0; k < m_children.size(); ++k) {
        // A copy, since a nested scan of this TY may rebuild m_children while the child runs.
        ChildSlot slot = m_children[k];
        // afterItOnly is the cached answer for the classes; handlers, action and owned components
        // can change between passes, so the child is asked again.
        if (!slot.afterItOnly || !slot.child->runsAfterItOnly()) {
            code = ScanChild(args, code, slot.child);
        } else if (slot.child->m_onResult == code) {
            // What Execute would come to, with its error boundary.
            if (slot.pushesIntoNext) {
                code = pushIntoNext(args, k, slot, generation, self);
            } else {
                try {
                    code = slot.child->DoAfterIt(args);
                } catch (const EAbort &) {
                    code = failedRun(nullptr);
                } catch (const Exception &e) {
                    code = failedRun(&e);
                }
            }
        }
        if (!self)
            return code;
        if (m_generation != generation)
            return resumeAfter(args, code, slot, self);
    }
    return code;
}

// Components came or went during the child's run: go on after the child where it stands now,
// or at its former place when it left (compared, never touched).
std::int32_t TY::resumeAfter(
    TYA *args, std::int32_t code, const ChildSlot &slot, const TYRunGuard &self)
{
    // When the child at 2 has left, the sibling from 3 now stands at 2, so the old index is the
    // place to resume.
    int resume = slot.index;
    for (int i = 0; i < ComponentCount(); ++i) {
        if (Components(i) == slot.child) {
            resume = i + 1;
            break;
        }
    }
    return scanFrom(args, code, resume, self);
}

std::int32_t TY::ScanIt(TYA *args, std::int32_t code)
{
    if (ComponentCount() > 0) {
        const TYRunGuard self(this);
        code = scanOwned(args, code, true, self);
        // OnScanIt is a member, so it must not be read once a child has freed this TY.
        if (!self)
            return code;
    }
    if (OnScanIt)
        code = OnScanIt(this, args, code);
    return code;
}

namespace {

bool atEnd(const TYRecordWalk &walk)
{
    return walk.forward ? walk.dataSet->Eof() : walk.dataSet->Bof();
}

// A child may free the data set or give the scan another one: the walk then stops.
bool moveOn(const TYRecordWalk &walk)
{
    // Compared before any call, because walk.dataSet may already be freed.
    if (*walk.scanned != walk.dataSet)
        return false;
    if (walk.forward)
        walk.dataSet->Next();
    else
        walk.dataSet->Prior();
    return !atEnd(walk);
}

} // namespace

std::int32_t TY::scanRecords(TYA *args, std::int32_t code, const TYRecordWalk &walk)
{
    if (atEnd(walk))
        return code;
    const TYRunGuard self(this);
    bool first = true;
    do {
        // The first record compares the cached places with the live ones; later records look at
        // the generation alone.
        if (ComponentCount() > 0)
            code = scanOwned(args, code, first, self);
        if (self && OnScanIt)
            code = OnScanIt(this, args, code);
        first = false;
    } while (self && moveOn(walk));
    return code;
}

void TY::refreshChildren(bool recheck)
{
    if (m_childrenGeneration == m_generation && !recheck)
        return;
    if (m_childrenGeneration == m_generation) {
        if (!recheck)
            return;
        bool current = true;
        for (const ChildSlot &slot : m_children) {
            if (slot.index >= ComponentCount() || Components(slot.index) != slot.child) {
                current = false;
                break;
            }
        }
        if (current)
            return;
    }
    m_children.clear();
    const TYSteps own = Steps();
    // A class that overrides ScanChild must see every child, and one that does not answer Steps
    // itself might override it, so both lose the shortcut for all children.
    const bool plainScanChild = own.classType == ClassType() && !own.ownScanChild;
    bool previousPushes = false;
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto *child = AsClassOrNil<TY>(Components(i))) {
            const TYSteps steps = child->Steps();
            const bool afterItOnly = plainScanChild && steps.classType == child->ClassType()
                && !steps.ownBeforeIt && !steps.ownScanIt;
            // Marks the preceding TY, not the current one; components of other kinds in between do
            // not break the pair.
            if (previousPushes && afterItOnly && steps.foldsFloat)
                m_children.back().pushesIntoNext = true;
            previousPushes = afterItOnly && steps.pushesFloat;
            m_children.push_back({child, i, afterItOnly, false});
        }
    }
    m_childrenGeneration = m_generation;
}

// A child may free itself, a sibling or this TY: the place is found again after each.
std::int32_t TY::scanFrom(TYA *args, std::int32_t code, int index, const TYRunGuard &self)
{
    for (int i = index; i < ComponentCount();) {
        auto *child = AsClassOrNil<TY>(Components(i));
        if (!child) {
            ++i;
            continue;
        }
        const TYRunGuard current(child);
        code = ScanChild(args, code, child);
        if (!self)
            return code;
        // The freed child's siblings have moved down, so i already names the next one.
        if (!current)
            continue;
        // A child that moved from place 1 to 4 is followed, and the scan goes on at 5; one that
        // changed owner leaves i where it is, now the next sibling's place.
        if (i < ComponentCount() && Components(i) == child)
            ++i;
        else
            i = child->Owner() == this ? child->ComponentIndex() + 1 : i;
    }
    return code;
}

std::int32_t TY::ScanChild(TYA *args, std::int32_t code, TY *child)
{
    if (child->OnResult() == code)
        return child->Execute(args);
    return code;
}

std::int32_t TY::DoAfterIt(TYA *args)
{
    return AfterIt ? AfterIt(this, args, 0) : 0;
}

std::int32_t TY::pushedFloat(TYA *args, double &)
{
    return DoAfterIt(args);
}

bool TY::foldPushedFloat(TYA *, double)
{
    return false;
}

void TY::SetName(const QString &name)
{
    if (name == Name())
        return;
    TComponent::SetName(name);
}

bool TY::HasParent() const
{
    // While being read a TY may not have its TY owner yet, so reading alone counts as having a
    // parent.
    return ComponentState().contains(csReading) || AsClassOrNil<TY>(Owner());
}

TComponent *TY::GetParentComponent() const
{
    return AsClassOrNil<TY>(Owner());
}

void TY::SetParentComponent(TComponent *parent)
{
    if (parent && parent != this && parent != Owner())
        parent->InsertComponent(this);
}

void TY::GetChildren(const TGetChildProc &proc, TComponent *)
{
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto *child = AsClassOrNil<TY>(Components(i)))
            proc(child);
}

TY *FindTY(TComponent *owner, const QString &name)
{
    if (!owner)
        return nullptr;
    // Looks at direct components alone; with duplicate names the lowest index wins.
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        auto *ty = AsClassOrNil<TY>(owner->Components(i));
        if (ty && ty->Name() == name)
            return ty;
    }
    return nullptr;
}

} // namespace kiv
