#pragma once

// Column keys recorded for the prepare stage rather than applied when read: TOTAL, TOTALLEVEL
// and COLSIF's LEVEL, and the recording the handlers of COLSIF, CELLFORMAT and CELLWRAP share.

#include "reports/language/kivvornkeys.h"

#include <span>

namespace kiv {

class TRF;
struct TprepArgsKey;

// Records the key being run with its arguments, by the key's argument count: the first always
// expanded, the others expanded when asked, else raw; the entry gets the level.
TprepArgsKey &PrepareKeyArgs(TRF &run, int level, bool expand);
// The level of the last recorded entry (nothing when there is none).
void SetLastPrepArgLevel(TRF &run, int level);

void RegisterTotalKeys(TKeyProcArray &procs);
std::span<const int> TotalKeyRows();

} // namespace kiv
