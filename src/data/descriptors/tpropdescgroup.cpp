/*
 * Gives typed access to grouped properties and keeps each member's link to its title in step with
 * the group's contents.
 */
#include "data/descriptors/tpropdescgroup.h"

#include "data/descriptors/tviewedfielddesc.h"

namespace kiv {

TViewedFieldDesc *TPropDescGroup::PropAt(int index) const
{
    return static_cast<TViewedFieldDesc *>(GetItem(index));
}

void TTitleGroup::Notify(void *item, TListNotification action)
{
    TPropDescGroup::Notify(item, action);
    auto *member = static_cast<TViewedFieldDesc *>(item);
    // A member whose link already names another title keeps it.
    if (action == lnAdded)
        member->m_groupField = m_title;
    else if (member->m_groupField == m_title)
        member->m_groupField = nullptr;
}

} // namespace kiv
