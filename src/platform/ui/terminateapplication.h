#pragma once

#include <functional>

namespace kiv {

// Ends the application's run for layers that have no application object of their own (the
// answer No of AskContinue): the application object's Terminate once the forms layer installed
// it, otherwise Qt's event loop is asked to quit (a run without the forms layer).
void TerminateApplication();
// An empty hook restores quitting the event loop.
void setTerminateHook(std::function<void()> hook);

} // namespace kiv
