#pragma once

#include "foundation/titemlist.h"

namespace kiv {

// A list that owns its objects: it frees them on Clear and when it is freed. Components and Co
// objects leave the list by themselves when freed; other objects are taken out first.
class TObjList : public TItemList
{
    KIV_CLASS(TObjList, TItemList)

public:
    TObjList() = default;
    ~TObjList() override;

    // Frees the object; answers its former index, or -1 when it was not in the list.
    int FreeItem(TObject *object);
    // Negative indexes count from the end.
    void FreeItemAt(int index);
    // Frees the items one by one, the last first, then clears the list.
    void Clear() override;

protected:
    void runDestruction() override;
};

} // namespace kiv
