#pragma once

#include <cstddef>

namespace kiv {

// The machine stack of the calling thread: how much is left below the caller's frame, or -1
// where the system does not tell the thread's stack.
std::ptrdiff_t StackRoomLeft();

// The room a script call must leave on the machine stack for the native work it may do (a
// dialog, a data set, painting): a quarter of the thread's stack; -1 when the stack is not
// known.
std::ptrdiff_t StackReserve();

} // namespace kiv
