#pragma once

namespace kiv {

// The process-wide application-server mode: off by default; the connection layer switches it on
// when the connection text asks for it. In that mode the client makes no calculated fields of
// its own.
void SetAppServerMode(bool active);
bool AppServerActive();

} // namespace kiv
