/*
 * Keeps the column set-ups of a list and finds or copies the field views in them. A view reaches
 * its list through the collection that holds it, and from there the property whose field view it
 * wants. It owns its column list from Init until destruction, while the field views are created
 * from the properties.
 */
#include "data/descriptors/tlistdescview.h"

#include "data/descriptors/tfieldview.h"
#include "data/descriptors/tviewedfielddesc.h"
#include "data/descriptors/tviewedlistdesc.h"

#include <vector>

namespace kiv {

void TListDescView::Init()
{
    m_viewFields.reset(TViewFields::Create());
    TIndexedCollectionItem::Init();
}

void TListDescView::runDestruction()
{
    // Frees the columns, which leave their properties' field views.
    m_viewFields.reset();
    TIndexedCollectionItem::runDestruction();
}

TViewedListDesc *TListDescView::GetListDesc() const
{
    auto *views = dynamic_cast<TListDescViews *>(Collection());
    return views ? views->ListDesc() : nullptr;
}

TFieldView *TListDescView::FieldViewOf(const QString &propName)
{
    TViewedListDesc *list = GetListDesc();
    TViewedFieldDesc *prop = list ? list->Props()->PropByName(propName) : nullptr;
    return prop ? prop->ViewFor(this) : nullptr;
}

void TListDescView::AssignFieldViews(TListDescView *source)
{
    if (!source)
        return;
    // A copy: new entries may join the source's own columns.
    std::vector<TFieldView *> columns;
    // Gathered in full before anything is created, so the loop below runs over a fixed set of
    // columns.
    for (int i = 0; i < source->ViewFields()->Count(); ++i)
        columns.push_back(source->ViewFields()->ViewAt(i));
    for (TFieldView *from : columns) {
        // A column without a property has nothing to create a field view from, so it is skipped.
        if (!from->Prop())
            continue;
        from->Prop()->GetField();
        TFieldView *added = TFieldView::Create(from->Prop());
        added->SetVisible(from->Visible());
        added->SetPropertyVisible(from->PropertyVisible());
        added->SetDisplayWidth(from->DisplayWidth());
    }
}

TListDescView *TListDescViews::ViewAt(int index)
{
    // Asking an empty collection for index 2 adds views 0, 1 and 2 and returns the last, so a
    // lookup can grow the collection.
    const int wanted = index < 0 ? 0 : index;
    while (Count() <= wanted)
        Add();
    return static_cast<TListDescView *>(Items(wanted));
}

} // namespace kiv
