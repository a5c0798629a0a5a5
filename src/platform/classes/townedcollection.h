#pragma once

#include "platform/classes/tcollection.h"

namespace kiv {

// A collection that answers its owner (for name paths and the inspector).
class TOwnedCollection : public TCollection
{
    KIV_CLASS(TOwnedCollection, TCollection)

public:
    TPersistent *GetOwner() const override { return m_owner; }

protected:
    TOwnedCollection(TPersistent *owner, const ClassInfo *itemClass)
        : TCollection(itemClass)
        , m_owner(owner)
    { }

private:
    TPersistent *m_owner;
};

} // namespace kiv
