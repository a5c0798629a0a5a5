#pragma once

namespace kiv {

class TYA;

// The arguments the next root takes over: OpenRoot fills them, the root's creation takes them
// and leaves the slot empty. Process-wide; the dialogs' hand-over slot is another one.
void SetPendingRootArgs(TYA *args);
// Gives the arguments away and empties the slot; nil when empty.
TYA *TakePendingRootArgs();
TYA *PendingRootArgs();
// Frees what is left (shut-down).
void ClearPendingRootArgs();

} // namespace kiv
