#pragma once

// HEAD and TAIL of a grouping level (level 0 at the top, GROUPBY's new level under it): the
// visibility of their rows, separators, ROWSLESS rules, the texts and frames before and after
// them for the first, continued and last horizontal part, the deferred style rules, the column
// numbering row (NUMCOLS) and the total row's legend (LEGEND, "Итого:" by default).

#include "reports/language/kivvornkeys.h"

#include <span>

namespace kiv {

class TRF;
class TGroupBy;

// The legend "Итого:" compiled into the level, unless LEGEND gave it one.
void SetDefaultLegend(TRF &run, TGroupBy &level);

void RegisterHeadKeys(TKeyProcArray &procs);
std::span<const int> HeadKeyRows();

} // namespace kiv
