#pragma once

#include "data/registry/tkivusersetupobject.h"
#include "platform/classes/tlist.h"
#include "platform/classes/weakref.h"

namespace kiv {

// The per-user setup objects of a list descriptor. The list owns its items: an item deleted from
// it, or still in it when the list is freed, is freed.
class TKIVUserSetupObjects : public TList
{
    KIV_CLASS(TKIVUserSetupObjects, TList)

public:
    explicit TKIVUserSetupObjects(TObject *owner)
        : m_owner(owner)
    { }
    // A list that dies without Free (on the stack, in a unique_ptr) still frees what it owns.
    ~TKIVUserSetupObjects() override;

    // Held weakly: a list shared with another descriptor may outlive the one that made it.
    TObject *Owner() const { return m_owner.get(); }

    int Add(TKIVUserSetupObject *item) { return TList::Add(item); }
    TKIVUserSetupObject *Items(int index) const
    {
        return static_cast<TKIVUserSetupObject *>(TList::Items(index));
    }

protected:
    void Notify(void *item, TListNotification action) override;

private:
    WeakRef<TObject> m_owner;
};

} // namespace kiv
