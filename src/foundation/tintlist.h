#pragma once

#include "foundation/tintstack.h"

namespace kiv {

// Integers with indexed access.
class TIntList : public TIntStack
{
    KIV_CLASS(TIntList, TIntStack)

public:
    TIntList() = default;

    int Add(int value) { return TList::Add(slotOf(value)); }
    int GetItem(int index) const { return valueOf(Items(index)); }
    void SetItem(int index, int value) { SetItems(index, slotOf(value)); }
};

} // namespace kiv
