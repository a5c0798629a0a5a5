/*
 * Adds one more detail list to the card module, under the inherited document source, and drops its
 * pointers when the list or its data source goes away.
 */
#include "shell/modules/kivlcarddm.h"

#include "data/forms/tkivdatasource.h"
#include "platform/classes/classregistry.h"
#include "platform/db/tdataset.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TLCardDM::describe(ClassBuilder<TLCardDM> &c)
{
    c.field(u"LinkDS"_s, &TLCardDM::LinkDS);
    c.prop(u"LinksTable"_s, &TLCardDM::LinksTable);
}

void TLCardDM::Init()
{
    inherited::Init();
    // In the designer no list is made and LinksTable stays nil.
    if (ComponentState().contains(csDesigning))
        return;
    m_linksTable = makeList(LinkDS, u"LinksTable"_s, u"фп_перечень_предков"_s,
        u":BASEID, :FILTER, :ORDER"_s, u"INDOC"_s, m_document);
}

void TLCardDM::forget(TComponent *component)
{
    inherited::forget(component);
    if (component == m_linksTable)
        m_linksTable = nullptr;
    if (component == LinkDS)
        LinkDS = nullptr;
}

} // namespace kiv
