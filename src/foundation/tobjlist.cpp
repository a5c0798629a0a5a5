#include "foundation/tobjlist.h"

#include "foundation/kivco.h"

namespace kiv {

// A list that was not freed through Free (one on the stack) still frees its objects.
TObjList::~TObjList()
{
    Clear();
}

int TObjList::FreeItem(TObject *object)
{
    const int index = IndexOf(object);
    if (!object)
        return index;
    if (!IsComponentOrCompanion(object))
        Remove(object);
    object->Free();
    // A self-removing object whose link was lost must not stay behind as a freed address.
    Remove(object);
    return index;
}

void TObjList::FreeItemAt(int index)
{
    TObject *object = GetItem(index);
    if (object)
        FreeItem(object);
    else
        Delete(absoluteIndex(index));
}

void TObjList::Clear()
{
    while (Count() > 0)
        FreeItemAt(-1);
    TItemList::Clear();
}

void TObjList::runDestruction()
{
    Clear();
    TItemList::runDestruction();
}

} // namespace kiv
