/*
 * Frees a setup object when it is deleted from the list; the destructor clears the list itself,
 * while virtual calls still reach this class's Notify.
 */
#include "data/registry/tkivusersetupobjects.h"

namespace kiv {

TKIVUserSetupObjects::~TKIVUserSetupObjects()
{
    Clear();
}

void TKIVUserSetupObjects::Notify(void *item, TListNotification action)
{
    if (action == lnDeleted)
        static_cast<TObject *>(item)->Free();
    TList::Notify(item, action);
}

} // namespace kiv
