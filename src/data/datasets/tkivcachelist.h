#pragma once

#include "data/datasets/tkivlookuplist.h"

namespace kiv {

// The lookup cache a list data set keeps of its own.
class TKIVCacheList : public TKIVLookupList
{
public:
    using TKIVLookupList::TKIVLookupList;
};

} // namespace kiv
