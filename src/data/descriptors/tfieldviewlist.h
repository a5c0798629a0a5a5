#pragma once

#include "foundation/titemlist.h"

namespace kiv {

class TFieldView;

// A list of field views; the two kinds below free their entries when cleared.
class TFieldViewList : public TItemList
{
    KIV_CLASS(TFieldViewList, TItemList)

public:
    TFieldViewList() = default;

    TFieldView *ViewAt(int index) const;
    // Frees every entry, from the last to the first; each leaves its other list as it goes.
    void Clear() override;

protected:
    void runDestruction() override;
};

// The field views of one property, entry k belonging to view k.
class TFieldViews : public TFieldViewList
{
    KIV_CLASS(TFieldViews, TFieldViewList)

public:
    TFieldViews() = default;
};

// The columns of one view in display order.
class TViewFields : public TFieldViewList
{
    KIV_CLASS(TViewFields, TFieldViewList)

public:
    TViewFields() = default;

    // How many entries at the front were placed by their stored index.
    int IndexedCount() const { return m_indexedCount; }
    void SetIndexedCount(int count) { m_indexedCount = count; }

private:
    int m_indexedCount = 0;
};

} // namespace kiv
