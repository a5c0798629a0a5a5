#pragma once

#include "data/descriptors/tlinkedlistdesc.h"
#include "data/descriptors/tlistdescview.h"
#include "data/descriptors/tviewedfielddesc.h"

namespace kiv {

// A list with its views (column set-ups); views 0 (the default) and 1 exist from construction.
class TViewedListDesc : public TLinkedListDesc
{
    KIV_CLASS(TViewedListDesc, TLinkedListDesc)

public:
    static void describe(ClassBuilder<TViewedListDesc> &c);

    TViewedFieldDescList *Props() const
    {
        return static_cast<TViewedFieldDescList *>(TDataSetDesc::Props());
    }
    TListDescViews *Views() const { return m_views.get(); }

    TFieldDescList *CreateProps() override;
    virtual TListDescViews *CreateViews();

protected:
    explicit TViewedListDesc(TCollection *collection)
        : TLinkedListDesc(collection)
    { }

    void Init() override;
    void runDestruction() override;

private:
    OwnedPtr<TListDescViews> m_views;
};

} // namespace kiv
