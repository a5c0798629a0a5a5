#include "data/descriptors/tviewedlistdesc.h"

#include "platform/classes/classbuilder.h"

#include <QScopedValueRollback>

namespace kiv {

using namespace Qt::StringLiterals;

void TViewedListDesc::describe(ClassBuilder<TViewedListDesc> &c)
{
    c.prop(u"Views"_s, &TViewedListDesc::Views);
}

void TViewedListDesc::Init()
{
    m_views.reset(CreateViews());
    m_views->AddView();
    m_views->AddView();
    TLinkedListDesc::Init();
}

void TViewedListDesc::MakeWaitingViews() const
{
    if (m_waitingViews == 0 || m_makingViews)
        return;
    const QScopedValueRollback<bool> making(m_makingViews, true);
    // In list order, as they joined: each at the end of view 0's columns, then placed.
    TViewedFieldDescList *props = Props();
    for (int i = 0; props && i < props->Count() && m_waitingViews > 0; ++i)
        if (TViewedFieldDesc *prop = props->PropAt(i); prop->m_viewWaits)
            prop->makeWaitingView();
}

void TViewedListDesc::runDestruction()
{
    // Going, the list makes no waiting view.
    m_makingViews = true;
    // The views free their columns; the properties then free the field views left.
    m_views.reset();
    TLinkedListDesc::runDestruction();
}

TFieldDescList *TViewedListDesc::CreateProps()
{
    return TViewedFieldDescList::Create(this, TViewedFieldDesc::classInfo());
}

TListDescViews *TViewedListDesc::CreateViews()
{
    return TListDescViews::Create(this, TListDescView::classInfo());
}

} // namespace kiv
