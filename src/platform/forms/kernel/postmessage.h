#pragma once

#include <cstdint>

namespace kiv {

class TObject;

// Posts a numbered message to an object: it is delivered through Perform (controls) or
// Dispatch after the events already pending, in posting order, under the exception guard. The
// target is held weakly: a message whose target was freed meanwhile is dropped. Under a
// DeferredWorkHold (a statement waiting for its server) delivery waits for the hold's end.
void PostMessage(
    TObject *target, std::uint32_t message, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
// Whether a message of that number posted to the target waits for delivery.
bool IsMessagePending(const TObject *target, std::uint32_t message);
// How many of them wait.
int PendingMessageCount(const TObject *target, std::uint32_t message);

} // namespace kiv
