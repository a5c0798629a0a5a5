#pragma once

#include "platform/classes/tlist.h"

namespace kiv {

// A stack of integers kept in the slots of a pointer list.
class TIntStack : public TList
{
    KIV_CLASS(TIntStack, TList)

public:
    TIntStack() = default;

    void Push(int value);
    // Removes and answers the last value; raises Exception "Стек пуст!!!" when empty.
    int Pop();

protected:
    static void *slotOf(int value);
    static int valueOf(void *slot);
};

} // namespace kiv
