#pragma once

#include "platform/classes/integerconsts.h"
#include "platform/classes/typeinfo.h"
#include "platform/ui/tcolor.h"

#include <span>

namespace kiv {

// The drawing vocabulary of stored forms and scripts, with the class library's ordinals.
KIV_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
KIV_SET(TFontStyles, TFontStyle)
KIV_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed)
KIV_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
KIV_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)
KIV_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
    bsDiagCross)

using TFontCharset = std::uint8_t;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;

// "TColor": an integer written by its colour name when it has one ("clBtnFace"); the names are
// registered with the layer's start-up (RegisterColorIdents).
const TypeInfo *TypeInfoOfColor();
std::span<const TIdentMapEntry> ColorIdents();

} // namespace kiv
