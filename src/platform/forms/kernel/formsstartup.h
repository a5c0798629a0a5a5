#pragma once

namespace kiv {

// The forms layer's step of the ordered start-up, after the QApplication exists: creates the
// application object and the screen, registers the layer's classes, enumerations and value
// names, the resolver that finds forms and data modules by name, and Qt's Russian translation.
// DoneFormsLayer undoes it in reverse: the application object frees the forms it owns. The
// widget message presenter is not installed here (main does that), so nothing a test runs waits
// on a real box.
void InitFormsLayer();
void DoneFormsLayer();

// The layer's classes, creatable by name from stored forms.
void RegisterFormsClasses();
void UnregisterFormsClasses();

} // namespace kiv
