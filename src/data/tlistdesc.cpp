/*
 * Describes a list's published properties and supplies the concrete collections for its properties
 * and grid set-ups.
 */
#include "data/tlistdesc.h"

#include "platform/classes/classbuilder.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TListDesc::describe(ClassBuilder<TListDesc> &c)
{
    c.prop(u"CustomFields"_s, &TListDesc::CustomFields, &TListDesc::SetCustomFields);
    c.prop(u"ParentID"_s, &TListDesc::ParentID, &TListDesc::SetParentID);
    c.prop(u"HasSumTitle"_s, &TListDesc::HasSumTitle);
    c.prop(u"RootPropDesc"_s, &TListDesc::RootPropDesc);
}

TPropDesc *TListDesc::RootPropDesc() const
{
    return Props()->PropByName(u"ROOTID"_s);
}

// Has to make a TPropDescList, because Props() casts to that type without a check.
TFieldDescList *TListDesc::CreateProps()
{
    return TPropDescList::Create(this, TPropDesc::classInfo());
}

// Views() likewise casts unchecked to TGridSetups.
TListDescViews *TListDesc::CreateViews()
{
    return TGridSetups::Create(this);
}

} // namespace kiv
