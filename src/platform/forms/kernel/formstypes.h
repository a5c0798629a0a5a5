#pragma once

#include "platform/classes/integerconsts.h"
#include "platform/classes/typeinfo.h"
#include "platform/classes/typetraits.h"
#include "platform/ui/trect.h"

#include <Qt>

#include <cstdint>
#include <span>

namespace kiv {

// The enumerations and sets of controls and forms that stored forms and scripts name, with the
// class library's ordinals.
KIV_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient)
KIV_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
KIV_SET(TAnchors, TAnchorKind)
KIV_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
KIV_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)
KIV_ENUM(
    TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)
KIV_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)
KIV_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable)
KIV_ENUM(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle)
KIV_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine)
KIV_ENUM(TBevelStyle, bsLowered, bsRaised)
KIV_ENUM(TPanelBevel, bvNone, bvLowered, bvRaised)
KIV_ENUM(TBorderStyle, bsNone, bsSingle)
// Its first two members share their names with TBorderStyle's (and their values): a scoped
// enumeration keeps the C++ names apart.
enum class TFormBorderStyle : int {
    bsNone,
    bsSingle,
    bsSizeable,
    bsDialog,
    bsToolWindow,
    bsSizeToolWin
};
KIV_ENUM_INFO(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
KIV_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
KIV_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
KIV_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)
KIV_ENUM(TScrollBarKind, sbHorizontal, sbVertical)
KIV_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)
KIV_ENUM(TDragMode, dmManual, dmAutomatic)
KIV_ENUM(TDragState, dsDragEnter, dsDragLeave, dsDragMove)
KIV_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
    poDesktopCenter, poMainFormCenter, poOwnerFormCenter)
KIV_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
KIV_SET(TBorderIcons, TBorderIcon)
KIV_ENUM(TShowInTaskbar, stDefault, stAlways, stNever)
KIV_ENUM(TTextLayout, tlTop, tlCenter, tlBottom)
KIV_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)
KIV_ENUM(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry,
    bkIgnore, bkAll)
KIV_ENUM(TResizeStyle, rsNone, rsLine, rsUpdate, rsPattern)
KIV_ENUM(TPrintRange, prAllPages, prSelection, prPageNums)
KIV_ENUM(TNavigateBtn, nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost,
    nbCancel, nbRefresh)

KIV_ENUM(TOwnerDrawStateEnum, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault,
    odHotLight, odInactive, odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit)
KIV_SET(TOwnerDrawState, TOwnerDrawStateEnum)

// Rectangles travel in event parameters as records (invisible to scripts).
template<> struct ValueTraits<TRect>
{
    static const TypeInfo *type();
};

// The modal results ("mrOk" …) as an enumeration for the table of names; the values are the
// mr… constants of messagebox.h.
const TypeInfo *TypeInfoOfModalResult();

// Mouse pointers: negative numbers for the stock ones, written by name ("crHourglass").
using TCursor = std::int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourglass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSize = -22;
inline constexpr TCursor crSizeAll = -22;
const TypeInfo *TypeInfoOfCursor();
std::span<const TIdentMapEntry> CursorIdents();
// The Qt shape of a stock cursor; false for crDefault and numbers without one.
bool CursorShapeOf(TCursor cursor, Qt::CursorShape &shape);

} // namespace kiv
