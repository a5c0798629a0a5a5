/*
 * Replaces entry objects and, in an owning list, frees the one replaced.
 */
#include "foundation/tobjectstringlist.h"

namespace kiv {

void TObjectStringList::PutObject(int index, TObject *object)
{
    TObject *previous = GetObject(index);
    // The new object is stored before the old one is freed, so the entry never holds a freed
    // address.
    TFastStringList::PutObject(index, object);
    if (OwnsObjects() && previous != object)
        FreeAndNil(previous);
}

void TObjectStringList::FreeObjects()
{
    for (int index = 0; index < Count(); ++index)
        PutObject(index, nullptr);
}

} // namespace kiv
