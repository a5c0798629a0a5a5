/*
 * Frees a list's field views when it is cleared or destroyed, and chooses which added entries
 * bypass the item list's own notification handling.
 */
#include "data/descriptors/tfieldviewlist.h"

#include "data/descriptors/tfieldview.h"
#include "foundation/kivsys.h"

namespace kiv {

TFieldView *TFieldViewList::ViewAt(int index) const
{
    return static_cast<TFieldView *>(GetItem(index));
}

void TFieldViewList::Clear()
{
    while (Count() > 0) {
        auto *view = static_cast<TFieldView *>(Last());
        // Taken out before it is freed, so the list never holds a freed view and each pass
        // shortens it.
        Delete(Count() - 1);
        view->Free();
    }
    TItemList::Clear();
}

void TFieldViewList::runDestruction()
{
    Clear();
    TItemList::runDestruction();
}

void TFieldViews::Notify(void *item, TListNotification action)
{
    TCoList::Notify(item, action);
}

void TViewFields::Notify(void *item, TListNotification action)
{
    auto *view = AsClassOrNil<TFieldView>(static_cast<TObject *>(item));
    if (action == lnAdded && view && view->ViewFields() == this) {
        TCoList::Notify(item, action);
        return;
    }
    TFieldViewList::Notify(item, action);
}

} // namespace kiv
