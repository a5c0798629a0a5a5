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
    // The views; the default views that wait (see TWaitingDefaultViews) are made first.
    TListDescViews *Views() const
    {
        if (m_waitingViews > 0 && !m_makingViews)
            MakeWaitingViews();
        return m_views.get();
    }
    // Makes every waiting default view of the list's properties, in list order.
    void MakeWaitingViews() const;
    int WaitingViews() const { return m_waitingViews; }

    TFieldDescList *CreateProps() override;
    virtual TListDescViews *CreateViews();

protected:
    explicit TViewedListDesc(TCollection *collection)
        : TLinkedListDesc(collection)
    { }

    void Init() override;
    void runDestruction() override;

private:
    friend class TViewedFieldDesc;

    OwnedPtr<TListDescViews> m_views;
    // Properties whose default view waits; none are made while the list makes them or goes.
    mutable int m_waitingViews = 0;
    mutable bool m_makingViews = false;
};

} // namespace kiv
