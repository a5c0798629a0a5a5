#include "data/descriptors/tviewedlistdesc.h"

#include "platform/classes/classbuilder.h"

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

void TViewedListDesc::runDestruction()
{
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
