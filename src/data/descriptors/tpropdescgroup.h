#pragma once

#include "foundation/titemlist.h"

namespace kiv {

class TViewedFieldDesc;

// A list of properties.
class TPropDescGroup : public TItemList
{
    KIV_CLASS(TPropDescGroup, TItemList)

public:
    TPropDescGroup() = default;

    TViewedFieldDesc *PropAt(int index) const;
};

// The members of one title's group: joining sets a member's GroupField to the title, leaving
// (or clearing) resets it.
class TTitleGroup : public TPropDescGroup
{
    KIV_CLASS(TTitleGroup, TPropDescGroup)

public:
    TViewedFieldDesc *Title() const { return m_title; }

protected:
    explicit TTitleGroup(TViewedFieldDesc *title)
        : m_title(title)
    { }

    void Notify(void *item, TListNotification action) override;

private:
    TViewedFieldDesc *m_title;
};

} // namespace kiv
