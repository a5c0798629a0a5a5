#pragma once

// The grouping keys GROUPBY (with MAX and CONTINUE), BREAK, BREAKPAGE, MIN and LEVEL (ROWS, HIDE,
// ROWSIF with INLEVEL, FROM, TO), and the state the layout keys keep on the run while their
// sub-keys are read: the level being configured, the head or tail, and the transient values of
// TEXTS/FRAMES, ROWSLESS, HEADER/FOOTER and the border and margin mechanism.

#include "platform/core/codepage.h"
#include "reports/build/kivvorn_layout.h"
#include "reports/language/kivvornkeys.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace kiv {

class TRF;
class THVornPages;

struct TLayoutKeyState
{
    TLayoutKeyState();
    ~TLayoutKeyState();
    TLayoutKeyState(const TLayoutKeyState &) = delete;
    TLayoutKeyState &operator=(const TLayoutKeyState &) = delete;

    // The level HEAD, TAIL, BREAK, MIN and LEVEL work on (GROUPBY's new one, else 0).
    int CurGroupIndex = 0;
    bool InTail = false; // the section HEAD or TAIL is configuring
    // TEXTS and FRAMES: the before and after texts and the horizontal parts (1, 2, 4).
    AnsiString TextBefore, TextAfter;
    int TextParts = 0;
    // ROWSLESS: the rule and whether it counts visible rows.
    TRowsLessRule RowsLess;
    bool RowsLessVisible = true;
    // The style rule of HEAD or TAIL whose side sub-keys are being read; -1 none.
    int StyleRule = -1;
    // The border and margin mechanism's value: twips, a colour or a line style.
    std::int32_t BorderValue = 0;
    // HEADER and FOOTER while read: the text, the format filter (0 all) and the space.
    AnsiString HeaderText;
    int HeaderFilter = 0;
    std::int32_t HeaderSpace = -1;
    // Of the run: BREAKPAGE MayBeNext, PAGE MIRROR, and TAIL TEXTS/FRAMES with a text.
    bool BreakPageMayFollow = false;
    bool MirrorMargins = false;
    bool TailHasTexts = false;
    // The page settings of PAGE and CONSTRAINT, with the TOGETHER column pairs.
    std::unique_ptr<THVornPages> Pages;
    static constexpr int kMaxTogether = 30;
    std::vector<std::pair<AnsiString, AnsiString>> Together;
};

// The run's layout-key state, made on first use.
TLayoutKeyState &LayoutKeys(TRF &run);
// The run's page settings (PAGE, CONSTRAINT), made on first use.
THVornPages &LayoutPages(TRF &run);
// The current part's character width in twips (the run's without a part), for CH lengths.
double PartCharWidth(TRF &run);
// The current part's levels with level 0 made; none without a part.
TGroupBys *CurGroups(TRF &run);
// The level being configured: CurGroupIndex when it exists, else level 0; none without a part.
TGroupBy *CurGroup(TRF &run);
// HEAD, TAIL, BREAK, MIN and LEVEL as top-level keys work on level 0, under GROUPBY on its new
// level: the selection made, and the level.
TGroupBy *SelectKeyLevel(TRF &run);

// BREAK's first argument: the kind's offset after "AfterAll" ("+2", "-1"; 0 when not a number
// or without a sign); false when the word is not AfterAll.
bool ParseBreakWhen(std::string_view word, int &offset);

void RegisterGroupKeys(TKeyProcArray &procs);
std::span<const int> GroupKeyRows();

} // namespace kiv
