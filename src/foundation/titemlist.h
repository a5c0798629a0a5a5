#pragma once

#include "foundation/tcolist.h"

namespace kiv {

// A list of objects that keeps itself clean: every object added is linked to the list by free
// notification (through the object's companion when it is not a component), and an object that
// is destroyed leaves the list by itself. Holds plain components and Co objects. A negative
// index counts from the end (-1 is the last item).
class TItemList : public TCoList
{
    KIV_CLASS(TItemList, TCoList)

public:
    TItemList() = default;

    int Add(TObject *item) { return TList::Add(item); }
    // Removes every entry of the item; answers the index of the first, or -1.
    int Remove(TObject *item);
    int IndexOf(TObject *item) const { return TList::IndexOf(item); }
    TObject *GetItem(int index) const;
    void SetItem(int index, TObject *item);

    void Notification(TComponent *component, TOperation operation) override;

protected:
    void Notify(void *item, TListNotification action) override;
    int absoluteIndex(int index) const { return index < 0 ? Count() + index : index; }
};

} // namespace kiv
