#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"
#include "script/args/tya.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace kiv {

class Exception;
class TY;
class TYRunGuard;

// Which of a run's steps a TY class takes over from TY (KIV_TY_STEPS answers it for its class).
// A scan runs an owned TY whose class keeps TY's DoBeforeIt and ScanIt, while it has no handler,
// action or owned TY, by calling its DoAfterIt alone: the rest of the run would do nothing.
struct TYSteps
{
    // The class the answer is about; a class that does not answer itself is run whole.
    const ClassInfo *classType = nullptr;
    bool ownBeforeIt = true;
    bool ownScanIt = true;
    bool ownScanChild = true;
    // pushedFloat / foldPushedFloat are declared by the class that declares DoAfterIt or by a
    // class below it, so they stand for it (a class overriding DoAfterIt alone loses them).
    bool pushesFloat = false;
    bool foldsFloat = false;
};

namespace tydetail {
template<class> struct MemberClass;
template<class R, class C, class... A> struct MemberClass<R (C::*)(A...)>
{
    using type = C;
};
// The member function g is declared in the class that declares f or in one derived from it,
// and not in TY.
template<class F, class G>
constexpr bool kDeclaredBelow
    = std::is_base_of_v<typename MemberClass<F>::type,
          typename MemberClass<G>::type> && !std::is_same_v<typename MemberClass<G>::type, TY>;
} // namespace tydetail

// Put right after KIV_CLASS in a class derived from TY: its TYSteps, found by the compiler (a
// member function the class itself declares has the class in its type).
#define KIV_TY_STEPS(Name)                                                                         \
public:                                                                                            \
    ::kiv::TYSteps Steps() const override                                                          \
    {                                                                                              \
        return {Name::classInfo(),                                                                 \
            !std::is_same_v<decltype(&Name::DoBeforeIt),                                           \
                std::int32_t (::kiv::TY::*)(::kiv::TYA *)>,                                        \
            !std::is_same_v<decltype(&Name::ScanIt),                                               \
                std::int32_t (::kiv::TY::*)(::kiv::TYA *, std::int32_t)>,                          \
            !std::is_same_v<decltype(&Name::ScanChild),                                            \
                std::int32_t (::kiv::TY::*)(::kiv::TYA *, std::int32_t, ::kiv::TY *)>,             \
            ::kiv::tydetail::kDeclaredBelow<decltype(&Name::DoAfterIt),                            \
                decltype(&Name::pushedFloat)>,                                                     \
            ::kiv::tydetail::kDeclaredBelow<decltype(&Name::DoAfterIt),                            \
                decltype(&Name::foldPushedFloat)>};                                                \
    }                                                                                              \
                                                                                                   \
private:

class TDataSet;

// The records a scan runs its TY over: its data set from where it stands to the end (or, not
// forward, to the beginning), while the scan's own reference (`scanned`) still names it.
struct TYRecordWalk
{
    TDataSet *dataSet;
    TDataSet *const *scanned;
    bool forward;
};

KIV_EVENT(TYNotifyEvent, std::int32_t(TY *, TYA *, std::int32_t), "Sender", "Args", "Res")
KIV_EVENT(TAcceptEvent, void(TObject *, bool &), "Sender", "Accept")

// The script event component: run with an argument array it calls BeforeIt, offers the result
// code to the TYs it owns (each runs when its OnResult equals the code) and calls AfterIt.
// Codes: 0 success or go on, -1 refused, 1 failure, others free for the scenario.
class TY : public TComponent
{
    KIV_CLASS(TY, TComponent)

public:
    static void describe(ClassBuilder<TY> &c);

    TYNotifyEvent BeforeIt;
    TAcceptEvent OnAccept;
    TYNotifyEvent OnScanIt;
    TYNotifyEvent AfterIt;

    TComponent *AcceptAction() const { return m_acceptAction; }
    // Only what the forms hooks call an action; anything else raises the invalid-value error.
    void SetAcceptAction(TComponent *action);
    std::int32_t OnResult() const { return m_onResult; }
    void SetOnResult(std::int32_t code) { m_onResult = code; }

    // The run. Errors of the system's exception family are shown once here and give 1 (an
    // abort silently); other exceptions pass on. A handler may free this TY: the run then
    // stops with the code reached.
    std::int32_t Execute(TYA *args);
    // Execute, then frees the array whatever happens.
    std::int32_t RunArgs(TYA *args);

    virtual std::int32_t ScanChild(TYA *args, std::int32_t code, TY *child);
    virtual std::int32_t DoAfterIt(TYA *args);
    virtual std::int32_t DoBeforeIt(TYA *args);
    virtual std::int32_t ScanIt(TYA *args, std::int32_t code);
    virtual TYSteps Steps() const { return {classInfo(), false, false, false}; }

    void SetName(const QString &name) override;
    bool HasParent() const override;
    TComponent *GetParentComponent() const override;
    // A TY read inside another becomes owned by it.
    void SetParentComponent(TComponent *parent) override;
    void GetChildren(const TGetChildProc &proc, TComponent *root) override;

protected:
    explicit TY(TComponent *owner)
        : TComponent(owner)
    { }
    ~TY() override;

    // For a DoAfterIt that pushes one float and does nothing else: its code, and the value it
    // would push when the code is 0. A scan hands the value to the next TY when that folds it.
    virtual std::int32_t pushedFloat(TYA *args, double &value);
    // For a DoAfterIt that works on the array's top: true when it did its whole step, with the
    // code 0, as if `value` had been pushed just before; false when it changed nothing.
    virtual bool foldPushedFloat(TYA *args, double value);

    void Notification(TComponent *component, TOperation operation) override;

    // The steps of Execute without the error boundary.
    std::int32_t run(TYA *args);
    // TY's ScanIt once per record, the code carried from one to the next; the children's order
    // is checked on the first record, and then only whether components came or went.
    std::int32_t scanRecords(TYA *args, std::int32_t code, const TYRecordWalk &walk);

private:
    friend class TYRunGuard;
    struct ChildSlot
    {
        TY *child;
        int index;
        // The child's class and this one's ScanChild leave its run to DoAfterIt whenever
        // runsAfterItOnly holds.
        bool afterItOnly;
        // Such a child pushes a float that the next one, another such, may fold.
        bool pushesIntoNext;
    };
    // No handler, action or owned TY: DoBeforeIt gives 0 and ScanIt passes it on.
    bool runsAfterItOnly() const
    {
        return !BeforeIt && !OnAccept && !m_acceptAction && !OnScanIt && ComponentCount() == 0;
    }
    // Execute's answer to an error (nil for an abort): shown once, 1.
    static std::int32_t failedRun(const Exception *error);
    void refreshChildren(bool recheck);
    // The owned TYs through ScanChild, in ownership order.
    std::int32_t scanOwned(TYA *args, std::int32_t code, bool recheck, const TYRunGuard &self);
    std::int32_t scanFrom(TYA *args, std::int32_t code, int index, const TYRunGuard &self);
    // The child in slot k and, when it can fold the value, the next one (k and slot then stand
    // on that one).
    std::int32_t pushIntoNext(TYA *args, std::size_t &k, ChildSlot &slot, std::uint32_t generation,
        const TYRunGuard &self);
    std::int32_t resumeAfter(
        TYA *args, std::int32_t code, const ChildSlot &slot, const TYRunGuard &self);

    TComponent *m_acceptAction = nullptr;
    std::int32_t m_onResult = 0;
    TYRunGuard *m_guards = nullptr;
    // The owned TYs with their places, found again when a component came or went (the
    // generation changed) or moved; a scan runs them once per record.
    std::vector<ChildSlot> m_children;
    std::uint32_t m_generation = 0;
    std::uint32_t m_childrenGeneration = ~0u;
};

// The destructor takes the guard off the TY again (or the TY is gone); GCC's optimiser cannot see
// that once the handlers in between are inlined, and warns of a dangling pointer.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
// Watches a TY for one step of a run: alive() turns false once a handler frees it. A weak handle
// would do the same with a shared count per step; a scan takes several steps per record.
class TYRunGuard
{
public:
    explicit TYRunGuard(TY *ty)
        : m_ty(ty)
        , m_prev(ty->m_guards)
    {
        ty->m_guards = this;
    }
    ~TYRunGuard()
    {
        if (m_ty)
            m_ty->m_guards = m_prev;
    }
    TYRunGuard(const TYRunGuard &) = delete;
    TYRunGuard &operator=(const TYRunGuard &) = delete;

    bool alive() const { return m_ty != nullptr; }
    explicit operator bool() const { return alive(); }

private:
    friend class TY;
    TY *m_ty;
    TYRunGuard *m_prev;
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The first component owned by the owner that is a TY named exactly so (case-sensitive).
TY *FindTY(TComponent *owner, const QString &name);

} // namespace kiv
