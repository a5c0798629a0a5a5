/*
 * Manages what a movements list adds to a viewed list: price settings, field names by role, a
 * string list and property groups. The two owned objects are made before the base class
 * initialises and freed, in reverse order, before it is torn down.
 */
#include "data/descriptors/tmoveslistdesc.h"

#include "data/descriptors/tdisplayedfielddesc.h"
#include "platform/classes/classbuilder.h"

namespace kiv {

using namespace Qt::StringLiterals;

TPropDescGroup *TPropDescGroups::GroupByName(const QString &name) const
{
    // Empty groups are passed over because the match reads property 0. Asking for its Link() makes
    // the link if it was not made yet, so this search can create objects though it is const.
    for (int i = 0; i < Count(); ++i) {
        TPropDescGroup *group = GroupAt(i);
        if (group && group->Count() > 0 && group->PropAt(0)->Link()->LinkID() == name)
            return group;
    }
    return nullptr;
}

void TMovesListDesc::describe(ClassBuilder<TMovesListDesc> &c)
{
    c.prop(u"PricePrefix"_s, &TMovesListDesc::PricePrefix, &TMovesListDesc::SetPricePrefix);
    c.prop(u"PriceSuffix"_s, &TMovesListDesc::PriceSuffix, &TMovesListDesc::SetPriceSuffix);
    // Scripts can read the price property but not assign it, as no setter is given.
    c.prop(u"PricePropDesc"_s, &TMovesListDesc::PricePropDesc);
    c.prop(u"VCSSRCFieldNames"_s, &TMovesListDesc::VCSSRCFieldNames,
        &TMovesListDesc::SetVCSSRCFieldNames);
    c.prop(u"VCSDSTFieldNames"_s, &TMovesListDesc::VCSDSTFieldNames,
        &TMovesListDesc::SetVCSDSTFieldNames);
    c.prop(u"VCSGRPFieldNames"_s, &TMovesListDesc::VCSGRPFieldNames,
        &TMovesListDesc::SetVCSGRPFieldNames);
    c.prop(u"VCSSUMFieldNames"_s, &TMovesListDesc::VCSSUMFieldNames,
        &TMovesListDesc::SetVCSSUMFieldNames);
}

void TMovesListDesc::SetPricePropDesc(TDisplayedFieldDesc *prop)
{
    m_pricePropDesc = prop;
}

void TMovesListDesc::Init()
{
    m_strings.reset(TStringList::Create());
    m_propGroups.reset(TPropDescGroups::Create());
    TViewedListDesc::Init();
}

void TMovesListDesc::runDestruction()
{
    m_propGroups.reset();
    m_strings.reset();
    TViewedListDesc::runDestruction();
}

} // namespace kiv
