#pragma once

// PAGE (paper, margins, page width, THROUGH, EMPTY, TOGETHER, MIRROR, the running header and
// footer) and CONSTRAINT (where a wide table is wrapped): the run's page settings.

#include "platform/core/codepage.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvornkeys.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace kiv {

class TRF;
struct TPaperListProp;

// A row of the paper table: sizes in hundredths of a millimetre and the printer paper code.
struct TPaperSize
{
    std::string_view Name;
    std::int32_t Width, Height;
    std::int32_t Code;
};
std::span<const TPaperSize> PaperSizes();

// PAPER: the named paper's sizes in twips and its code; false (nothing changed) for another name.
bool SetPaperByName(TPaperListProp &setup, std::string_view name, double charWidth);
// After PAPERWIDTH or PAPERHEIGHT: the paper code of the row of the sizes in whole millimetres,
// and the orientation; false (nothing changed) without such a row.
bool MatchPaperSize(TPaperListProp &setup, double charWidth);
// LANDSCAPE: the orientation, exchanging the sizes when they stand the other way.
void SetLandscape(TPaperListProp &setup, bool landscape);
// PAGE's end: A4 and margins of 30, 20, 15 and 20 mm where unset, and the page width in the
// report unit from the paper and the side margins when unset.
void CompletePageSetup(TPaperListProp &setup, int &pageWidth, TMeasUnit workUnit, double charWidth);

void RegisterPageKeys(TKeyProcArray &procs);
std::span<const int> PageKeyRows();

} // namespace kiv
