#pragma once

namespace kiv {

// Makes TY, the holders and the operation classes creatable by name (stored forms) and known to
// the script host; the engine's start-up calls it. A later registration of the same classes
// changes nothing: the first wins. tyDS comes with the script forms library.
void RegisterScriptOperations();

} // namespace kiv
