/*
 * A descriptor list that holds data-set descriptors by default and lets a descendant pass its own
 * item class up.
 */
#pragma once

#include "data/descriptors/tdatasetdesc.h"
#include "foundation/tobjectdesclist.h"

namespace kiv {

// A list of data-set descriptors.
class TDataSetDescList : public TObjectDescList
{
    KIV_CLASS(TDataSetDescList, TObjectDescList)

protected:
    explicit TDataSetDescList(const ClassInfo *itemClass = TDataSetDesc::classInfo())
        : TObjectDescList(itemClass)
    { }
};

} // namespace kiv
