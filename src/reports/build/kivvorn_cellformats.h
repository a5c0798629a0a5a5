#pragma once

// Cell format commands of the spreadsheet outputs: the wrap, split, formula and number format of
// a column's layer from CELLWRAP, CELLSPLIT, CELLFORMULA and CELLFORMAT; and the width lists of
// text frames.

#include "platform/core/codepage.h"
#include "platform/core/fieldtype.h"

#include <functional>
#include <string_view>
#include <vector>

namespace kiv {

class TCol;
class TRF;
class TRepStyles;
struct TCellProp;

// The value of the skip-th latest CELLFORMAT that decides for the layer and type; false when
// there is none.
using TCellFormatKeys = std::function<bool(int skip, AnsiString &value)>;

// The number format of a layer for Excel-HTML (an escaped Excel format) or flat ODS (a data
// style of textStyles). Values of the other kind, and "FORMAT:" values whose function is neither
// DATE nor FLOAT, are passed over for the next earlier key; without one the type's default.
// Excel formats are escaped by EscapeCssString.
AnsiString ResolveCellFormat(int reportType, TRepStyles &textStyles, TFieldType valueType,
    std::int32_t layerBit, const TCellFormatKeys &keys);

// Wrap, split, formula and number format of the column's layer (0 head, 1 body, 2 total) into
// its level-0 head, body or level-0 total properties. Installed as the prepare stage's hook.
void ReadCellOptions(TRF &run, TCol &column, int layer);

// A frame's style text to mask columns: "W:10,,20" gives three columns, 10 and 20 twips-per-
// character divided by 2.437587 and rounded, the middle without a width. False when the text
// is not empty and holds no width list.
struct TFrameWidth
{
    int Width = 0;
    bool Given = false;
};
bool ParseFrameWidths(std::string_view style, std::vector<TFrameWidth> &widths);

void InstallCellFormatHooks();

} // namespace kiv
