#pragma once

namespace kiv {

// The data layer's components that stored texts name: lists and their properties, locations.
void RegisterDataClasses();

// Shut-down of the data layer's process-wide objects: the list registry (unless owned), the
// progress stack, the connection descriptors, the current and the program's alias list
// references, the registered settings data sets, the completed connection texts, the cached
// connections, the application data and its mode. Each is made anew on its next use.
void DoneDataLayer();

} // namespace kiv
