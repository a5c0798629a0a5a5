#pragma once

namespace kiv {

// The data-aware controls' step of the ordered start-up, after the forms layer's: makes the
// controls creatable by name from stored forms. The undo removes only the names this step added,
// so the forms layer's own classes stay registered while it runs.
void RegisterDBControlsClasses();
void UnregisterDBControlsClasses();

} // namespace kiv
