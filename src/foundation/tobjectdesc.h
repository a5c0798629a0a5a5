#pragma once

#include "foundation/tnamedcollectionitem.h"
#include "foundation/tobjectcontrols.h"

namespace kiv {

// A descriptor of a data object (connection, alias, table, field, list, property …): a named item
// of a descriptor list, bound to the live components that use it through its object controls,
// which it owns.
class TObjectDesc : public TNamedCollectionItem
{
    KIV_CLASS(TObjectDesc, TNamedCollectionItem)

public:
    static void describe(ClassBuilder<TObjectDesc> &c);

    // Made on first use (most descriptors are never bound to a live component); nil once the
    // descriptor is being freed.
    TObjectControls *ObjectControls() const;
    // Nil while not made: then no component is bound.
    TObjectControls *ObjectControlsIfMade() const { return m_objectControls.get(); }
    // A collection of TObjectControl items owned by this descriptor; descendants answer their
    // own control collection classes.
    virtual TObjectControls *CreateObjectControls();

protected:
    explicit TObjectDesc(TCollection *collection);

    // The controls go first, then the item.
    void runDestruction() override;

private:
    mutable OwnedPtr<TObjectControls> m_objectControls;
    bool m_freeing = false;
};

} // namespace kiv
