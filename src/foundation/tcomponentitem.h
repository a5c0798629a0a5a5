#pragma once

#include "foundation/tnamedcollectionitem.h"

namespace kiv {

// A named item that carries one object reference (not owned).
class TComponentItem : public TNamedCollectionItem
{
    KIV_CLASS(TComponentItem, TNamedCollectionItem)

public:
    TObject *Reference() const { return m_reference; }
    void SetReference(TObject *reference) { m_reference = reference; }

protected:
    explicit TComponentItem(TCollection *collection)
        : TNamedCollectionItem(collection)
    { }

private:
    TObject *m_reference = nullptr;
};

} // namespace kiv
