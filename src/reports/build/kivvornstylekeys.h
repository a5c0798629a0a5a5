#pragma once

// The cell style keys (COLOR, BGCOLOR, FONT, SIZE, STYLE, ROTATE, BORDERCOLOR, BORDERSTYLE,
// BORDER, MARG, ALIGN, CELLFORMULA, CELLFORMAT, CELLWRAP, CELLSPLIT, FORMAT, NULL, TEXTSPLIT):
// each records the layers, sides or field types its sub-keys choose in its flags and leaves its
// arguments to the prepare stage. And the border and margin mechanism that PAGE MARG, COLSPAN,
// ROWSPAN, HEAD NUMCOLS and TAIL LEGEND share: one value written into the chosen sides.

#include "reports/language/kivvornkeys.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace kiv {

class TRF;
struct TCellProp;

// The key flags' bits.
inline constexpr std::int32_t kStyleHead = 1, kStyleTotal = 2, kStyleBody = 4;
inline constexpr std::int32_t kStyleLayers = kStyleHead | kStyleTotal | kStyleBody;
inline constexpr std::int32_t kStyleLeft = 8, kStyleTop = 16, kStyleRight = 32, kStyleBottom = 64;
inline constexpr std::int32_t kStyleSides = kStyleLeft | kStyleTop | kStyleRight | kStyleBottom;
inline constexpr std::int32_t kStyleCenter = 128, kStyleMiddle = 256;
// CELLFORMAT, CELLWRAP and CELLSPLIT: STRING 8 ... DATETIME 128; NULL: STRING 1 ... DATETIME 16.
inline constexpr std::int32_t kStyleTypes = 8 | 16 | 32 | 64 | 128;
inline constexpr std::int32_t kNullTypes = 1 | 2 | 4 | 8 | 16;

// The "~" references of a column-list key: Record at its start (the cursor not moved), Stamp
// at its end with the key's flags set. The column keys install it; none records nothing.
struct TColumnRefHook
{
    std::function<void(TRF &run)> Record;
    std::function<void(TRF &run)> Stamp;
};
void SetColumnRefHook(TColumnRefHook hook);
const TColumnRefHook &ColumnRefHook();

// Where a border or margin under ROWSPAN goes: the row span's style, none for no row span. The
// row span keys install it; without it the value is dropped.
using TRowSpanStyleTarget = std::function<TCellProp *(TRF &run)>;
void SetRowSpanStyleTarget(TRowSpanStyleTarget target);

// What a border or margin key sets.
enum class TBorderValueKind { Width, Color, LineStyle, Margin };
// The value read for its kind: widths and margins a length (default unit PT) in twips,
// truncated; colours by ParseColor; line styles by ParseLineStyle. A length that is no number
// raises EConvertError.
std::int32_t ReadBorderValue(TBorderValueKind kind, std::string_view text, double charWidth);
// Writes the value into the sides of the flag bits LEFT 8 ... BOTTOM 64 (all four without one);
// widths and margins are kept within 16 bits.
void ApplyBorderValue(TCellProp &prop, TBorderValueKind kind, std::int32_t value, int sideFlags);

// The style a shared slot holds, made empty when the slot has none.
TCellProp &EnsureCellProp(std::shared_ptr<TCellProp> &prop);

void RegisterStyleKeys(TKeyProcArray &procs);
std::span<const int> StyleKeyRows();

} // namespace kiv
