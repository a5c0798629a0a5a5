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

protected:
    // No free-notification link: only TFieldView::Init adds to a property's field views, and a
    // field view leaves them itself when freed.
    void Notify(void *item, TListNotification action) override;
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

protected:
    // A field view placed here by itself (its ViewFields is this list) leaves when freed; any
    // other entry is linked by free notification, as in every item list.
    void Notify(void *item, TListNotification action) override;

private:
    int m_indexedCount = 0;
};

} // namespace kiv
