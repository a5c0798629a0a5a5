#include "foundation/titemlist.h"

#include "foundation/kivco.h"

namespace kiv {

int TItemList::Remove(TObject *item)
{
    const int first = TList::Remove(item);
    if (first >= 0) {
        while (TList::Remove(item) >= 0) { }
    }
    return first;
}

TObject *TItemList::GetItem(int index) const
{
    return static_cast<TObject *>(Items(absoluteIndex(index)));
}

void TItemList::SetItem(int index, TObject *item)
{
    SetItems(absoluteIndex(index), item);
}

void TItemList::Notification(TComponent *component, TOperation operation)
{
    TCoList::Notification(component, operation);
    if (operation != opRemove)
        return;
    Remove(component);
    if (TObject *object = ObjectOfComponent(component))
        Remove(object);
}

void TItemList::Notify(void *item, TListNotification action)
{
    TCoList::Notify(item, action);
    if (action == lnAdded)
        LinkFreeNotification(this, static_cast<TObject *>(item));
}

} // namespace kiv
