#include "foundation/tintstack.h"

#include "foundation/foundationmessages.h"
#include "platform/core/exceptions.h"

#include <cstdint>

namespace kiv {

void TIntStack::Push(int value)
{
    Add(slotOf(value));
}

int TIntStack::Pop()
{
    if (Count() == 0)
        throw Exception(QString::fromUtf16(foundationmsg::kStackEmpty));
    const int value = valueOf(Last());
    Delete(Count() - 1);
    return value;
}

void *TIntStack::slotOf(int value)
{
    return reinterpret_cast<void *>(static_cast<std::intptr_t>(value));
}

int TIntStack::valueOf(void *slot)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(slot));
}

} // namespace kiv
