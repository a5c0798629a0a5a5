#include "data/descriptors/tfieldviewlist.h"

#include "data/descriptors/tfieldview.h"

namespace kiv {

TFieldView *TFieldViewList::ViewAt(int index) const
{
    return static_cast<TFieldView *>(GetItem(index));
}

void TFieldViewList::Clear()
{
    while (Count() > 0) {
        auto *view = static_cast<TFieldView *>(Last());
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

} // namespace kiv
