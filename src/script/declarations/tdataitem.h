#pragma once

#include "script/declarations/tcompitem.h"

namespace kiv {

// An item that has a value.
class TDataItem : public TCompItem
{
    KIV_CLASS(TDataItem, TCompItem)

protected:
    using TCompItem::TCompItem;
};

} // namespace kiv
