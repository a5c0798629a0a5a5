#pragma once

#include "data/descriptors/tfieldviewlist.h"
#include "foundation/tcocollection.h"
#include "foundation/tindexedcollectionitem.h"

namespace kiv {

class TFieldView;
class TViewedListDesc;

// One column set-up of a list; its stored index selects each property's field view.
class TListDescView : public TIndexedCollectionItem
{
    KIV_CLASS(TListDescView, TIndexedCollectionItem)

public:
    // The columns in display order; owned.
    TViewFields *ViewFields() const { return m_viewFields.get(); }
    // Nil when the view belongs to no list.
    TViewedListDesc *GetListDesc() const;
    // The field view of the list's property of that name; nil without one.
    TFieldView *FieldViewOf(const QString &propName);
    // A new field view per column of the source, in order, with its settings.
    void AssignFieldViews(TListDescView *source);

protected:
    explicit TListDescView(TCollection *collection)
        : TIndexedCollectionItem(collection)
    { }

    void Init() override;
    void runDestruction() override;

private:
    OwnedPtr<TViewFields> m_viewFields;
};

// The views of one list.
class TListDescViews : public TCoCollection
{
    KIV_CLASS(TListDescViews, TCoCollection)

public:
    TViewedListDesc *ListDesc() const { return m_listDesc; }
    // Appends empty views until the index exists; below 0 gives view 0.
    TListDescView *ViewAt(int index);
    TListDescView *AddView() { return static_cast<TListDescView *>(Add()); }

protected:
    TListDescViews(TViewedListDesc *listDesc, const ClassInfo *itemClass)
        : TCoCollection(itemClass)
        , m_listDesc(listDesc)
    { }

private:
    TViewedListDesc *m_listDesc;
};

} // namespace kiv
