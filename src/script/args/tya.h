#pragma once

#include "foundation/tobjlist.h"
#include "platform/core/constarg.h"
#include "script/args/tyr.h"
#include "script/args/tyrholders.h"

#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

namespace kiv {

// An argument array: an ordered list of value holders that it owns, also used as a small value
// stack whose top is the last holder. A negative index counts from the end, -1 being the top.
class TYA : public TObjList
{
    KIV_CLASS(TYA, TObjList)

public:
    // One holder per argument, in order, by kind; a kind without a holder raises
    // "Параметр #%d не поодерживается" with the kind's code (and nothing is left behind).
    static TYA *CreateArgs(TObject *context, std::span<const ConstArg> args);
    static TYA *CreateArgs(TObject *context, std::initializer_list<ConstArg> args)
    {
        return CreateArgs(context, std::span<const ConstArg>(args.begin(), args.size()));
    }
    // The holder for one argument; raises for a kind without one.
    static TYR *HolderOf(const ConstArg &arg);

    // Given at creation and kept; not owned.
    TObject *Context() const { return m_context; }

    void Add(TYR *holder);
    // The holder at the index through its GetValue; nil out of range.
    TYR *ValueAt(int index) const
    {
        TYR *entry = EntryAt(index);
        return entry ? entry->GetValue() : nullptr;
    }
    // The holder as it stands in the array; nil out of range.
    TYR *EntryAt(int index) const
    {
        const std::vector<void *> &items = List();
        const int at = index < 0 ? int(items.size()) + index : index;
        return at < 0 || at >= int(items.size()) ? nullptr : static_cast<TYR *>(items[size_t(at)]);
    }
    // The top through its GetValue; nil when empty.
    TYR *Top() const { return ValueAt(-1); }
    // Takes the top entry out without freeing it; nil when empty. The entry itself leaves (a
    // reference stays a reference), so no holder is ever both in the array and handed out.
    TYR *PopTop();
    // n times: the top entry out and freed.
    void RemoveTop(int n = 1)
    {
        if (n == 1 && takeBackRecycled())
            return;
        removeTop(n);
    }
    // RemoveTop(n), then the holder pushed unless it is nil.
    void ReplaceTop(TYR *holder, int n = 1);

    // Pushes a float holder, reusing a float this array freed before.
    void PushFloat(double value)
    {
        if (m_recycledSpare) {
            // As Add would: the spare belongs to no array.
            m_recycledSpare = false;
            static_cast<tyrFloat *>(m_recycled)->SetValue(value);
            appendQuiet(m_recycled);
            m_recycled->m_array = this;
            return;
        }
        Add(tyrFloat::Create(value));
    }

protected:
    explicit TYA(TObject *context = nullptr)
        : m_context(context)
    { }

    void Notify(void *item, TListNotification action) override;
    void runDestruction() override;

private:
    friend class TYR;
    // A holder freed by someone else leaves the array.
    void forget(TYR *holder);
    void release(TYR *holder);
    void untrack(TYR *holder);
    void removeTop(int n);
    // The float kept for PushFloat, on top, back to spare as PopTop and release would make it,
    // without their calls (a scan pops one per record); false when it is not that float or
    // anyone else may have it.
    bool takeBackRecycled()
    {
        const std::vector<void *> &items = List();
        if (!m_recycled || m_recycledSpare || items.empty() || items.back() != m_recycled
            || m_recycled->m_array != this || !m_recycledToken->alive
            || m_recycledToken.use_count() != 2)
            return false;
        for (std::size_t i = 0; i + 1 < items.size(); ++i) {
            if (items[i] == m_recycled)
                return false;
        }
        takeLastQuiet();
        m_recycled->m_array = nullptr;
        m_recycledSpare = true;
        return true;
    }

    TObject *m_context;
    // One float made by PushFloat is kept for the next push once it leaves the array: a scan
    // over records pushes and pops one per row. It is kept only while nobody else holds a weak
    // handle to it (its life token has no other holder), so nobody can tell it from a new one.
    TYR *m_recycled = nullptr;
    std::shared_ptr<const LifeToken> m_recycledToken;
    bool m_recycledSpare = false;
};

} // namespace kiv
