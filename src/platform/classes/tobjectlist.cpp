#include "platform/classes/tobjectlist.h"

namespace kiv {

TObjectList::TObjectList(bool ownsObjects)
    : m_ownsObjects(ownsObjects)
{ }

// A list that dies without Free (on the stack, in a unique_ptr) still frees what it owns.
TObjectList::~TObjectList()
{
    Clear();
}

void TObjectList::Notify(void *item, TListNotification action)
{
    if (m_ownsObjects && action == lnDeleted)
        static_cast<TObject *>(item)->Free();
    TList::Notify(item, action);
}

} // namespace kiv
