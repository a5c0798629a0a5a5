#pragma once

#include "script/declarations/tentryitem.h"

namespace kiv {

// An entry that belongs to a parent component (an event handler instance); streaming sees that
// component as its parent.
class TEventItem : public TEntryItem
{
    KIV_CLASS(TEventItem, TEntryItem)

public:
    TComponent *GetParentComponent() const override { return m_parent.get(); }
    bool HasParent() const override { return true; }
    void SetParentComponent(TComponent *parent) override { m_parent = parent; }

protected:
    explicit TEventItem(TComponent *owner, TComponent *parent = nullptr)
        : TEntryItem(owner)
        , m_parent(parent)
    { }

private:
    WeakRef<TComponent> m_parent;
};

} // namespace kiv
