/*
 * Turns the style keys of a report into flag bits, recorded arguments and cell styles, through
 * Start and End handlers placed in the key table. For a recorded key, Start clears the run's
 * flags, the sub-keys add bits, and End fills a group left empty with its default, so the handlers
 * count on that order. A border or margin sub-key instead parses one value in Start, parks it in
 * the layout state, and writes it in End to the sides chosen in between. Two replaceable hooks tie
 * in the column references and the row span's style.
 */
#include "reports/build/kivvornstylekeys.h"

#include "platform/core/numbertext.h"
#include "reports/build/kivvorn_hpages.h"
#include "reports/build/kivvorngroupkeys.h"
#include "reports/build/kivvornparts.h"
#include "reports/build/kivvorntotalkeys.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornstyles.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace kiv {

namespace {

// The function-local static is built on the first call, so a hook can be installed at any point of
// start-up.
TColumnRefHook &refHook()
{
    static TColumnRefHook installed;
    return installed;
}

TRowSpanStyleTarget &rowSpanTarget()
{
    static TRowSpanStyleTarget installed;
    return installed;
}

void recordRefs(TRF *run)
{
    // Calling an empty std::function throws, so a missing Record is skipped.
    if (refHook().Record)
        refHook().Record(*run);
}

void stampRefs(TRF *run)
{
    if (refHook().Stamp)
        refHook().Stamp(*run);
}

// Returns a reference: a key and its sub-keys write into the same flags, which is how a sub-key's
// choice reaches the key's End.
std::int32_t &flags(TRF *run)
{
    return RunningKeyFlags(run);
}

// Sets bit in the group of mask when none of the group is set yet.
void defaultBits(TRF *run, std::int32_t group, std::int32_t bits)
{
    // With the layers group (7), flags of 8 give 0 and the default is added, while flags of 1 keep
    // HEAD as the only layer.
    if ((flags(run) & group) == 0)
        flags(run) |= bits;
}

// COLOR ... NULL: the references recorded, the flags cleared, the arguments left for the
// prepare stage.
void startRecorded(TRF *run)
{
    // Must come before SkipArgs, while the cursor still stands at the key's arguments.
    recordRefs(run);
    flags(run) = 0;
    run->SkipArgs(ArgCount(run->Pars->ProcKey));
}

// CELLFORMAT and CELLWRAP keep both arguments expanded as prepared key arguments.
void startPrepared(TRF *run)
{
    // The references come first here too, since PrepareKeyArgs reads the arguments and so moves
    // the cursor.
    recordRefs(run);
    flags(run) = 0;
    // Level 0 only holds the place; endPrepared replaces it with the finished flags.
    PrepareKeyArgs(*run, 0, true);
}

// Records no references, and endCellSplit accordingly stamps none.
void startCellSplit(TRF *run)
{
    flags(run) = 0;
    run->SkipArgs(3);
}

void startTextSplit(TRF *run)
{
    // Both arguments are read before the part is checked, so the cursor passes them even when
    // there is no current part.
    const AnsiString limit = run->NextArgExpanded();
    const AnsiString mode = run->NextArgExpanded();
    TReportPart *part = BuildRun(*run).CurPart;
    if (!part)
        return;
    // A limit that is not an integer becomes INT_MAX, in effect no limit.
    part->TextSplitLimit = StrToIntDef(fromAnsi(TrimText(limit)), INT_MAX);
    part->TextSplitMode = ParseSplitMode(mode);
}

void endAllLayers(TRF *run)
{
    defaultBits(run, kStyleLayers, kStyleLayers);
    stampRefs(run);
}

void endBodyLayer(TRF *run)
{
    defaultBits(run, kStyleLayers, kStyleBody);
    stampRefs(run);
}

// Unlike the other layer defaults, this one leaves out HEAD: without sub-keys the flags become 6 +
// 248 = 254. The defaults must be filled in before the level is stored, and the key's own entry
// must still be the last one recorded, because SetLastPrepArgLevel changes whichever entry is
// last.
void endPrepared(TRF *run)
{
    defaultBits(run, kStyleLayers, kStyleTotal | kStyleBody);
    defaultBits(run, kStyleTypes, kStyleTypes);
    SetLastPrepArgLevel(*run, flags(run));
    stampRefs(run);
}

void endCellSplit(TRF *run)
{
    defaultBits(run, kStyleLayers, kStyleLayers);
    defaultBits(run, kStyleTypes, kStyleTypes);
}

// Without sub-keys the flags become 7 + 120 = 127, that is, all layers and all sides.
void endBorder(TRF *run)
{
    defaultBits(run, kStyleLayers, kStyleLayers);
    defaultBits(run, kStyleSides, kStyleSides);
    stampRefs(run);
}

void endNull(TRF *run)
{
    // NULL numbers its types from 1, so its bits overlap those of the layers and the layer
    // defaults must not be applied here.
    if ((flags(run) & kNullTypes) == 0)
        flags(run) = kNullTypes;
    stampRefs(run);
}

// The bit is a template argument so that each instance is a plain function with the handler's
// signature.
template<std::int32_t Bit> void setBit(TRF *run)
{
    flags(run) |= Bit;
}

// The border and margin mechanism.

struct TBorderRow
{
    int Row;
    TBorderValueKind Kind;
};

// Serves both borderKind and the registration loop. A new row also needs a branch in borderTarget,
// unless the running top-level key decides its target, and an entry in kStyleRows.
constexpr TBorderRow kBorderRows[] = {
    {parColSpanBorder, TBorderValueKind::Width},
    {parColSpanBorderColor, TBorderValueKind::Color},
    {parColSpanBorderStyle, TBorderValueKind::LineStyle},
    {parColSpanMarg, TBorderValueKind::Margin},
    {parHeadNumColsBorder, TBorderValueKind::Width},
    {parHeadNumColsBorderColor, TBorderValueKind::Color},
    {parHeadNumColsBorderStyle, TBorderValueKind::LineStyle},
    {parHeadNumColsMarg, TBorderValueKind::Margin},
    {parLegendBorder, TBorderValueKind::Width},
    {parLegendBorderColor, TBorderValueKind::Color},
    {parLegendBorderStyle, TBorderValueKind::LineStyle},
    {parLegendMarg, TBorderValueKind::Margin},
};

TBorderValueKind borderKind(int row)
{
    for (const TBorderRow &entry : kBorderRows)
        if (entry.Row == row)
            return entry.Kind;
    return TBorderValueKind::Width;
}

void startBorderValue(TRF *run)
{
    const AnsiString text = run->NextArgExpanded();
    // Only the side bits are cleared, so sides chosen for an earlier border sub-key do not carry
    // over while the other bits stay.
    flags(run) &= ~kStyleSides;
    // There is one slot per run, so the value has to be used by endBorderValue before the next
    // border sub-key starts.
    LayoutKeys(*run).BorderValue
        = ReadBorderValue(borderKind(run->Pars->ProcKey), text, PartCharWidth(*run));
}

// Saturates instead of wrapping: 40000 becomes 32767, not a negative width.
std::int16_t clamp16(std::int32_t value)
{
    return std::int16_t(std::clamp<std::int32_t>(value, INT16_MIN, INT16_MAX));
}

// The cell style the key writes into, by the running top-level key; none when there is none.
TCellProp *borderTarget(TRF &run, int row)
{
    // The NUMCOLS and LEGEND rows name their target themselves; the COLSPAN rows below also serve
    // other top-level keys, so there the running key decides.
    if (row == parHeadNumColsBorder || row == parHeadNumColsBorderColor
        || row == parHeadNumColsBorderStyle || row == parHeadNumColsMarg) {
        TGroupBy *level = CurGroup(run);
        return level ? &EnsureCellProp(level->NumColsCellProp) : nullptr;
    }
    if (row == parLegendBorder || row == parLegendBorderColor || row == parLegendBorderStyle
        || row == parLegendMarg) {
        TGroupBy *level = CurGroup(run);
        return level ? &EnsureCellProp(level->LegendCellProp) : nullptr;
    }
    const int top = run.Pars ? run.Pars->CurKey : -1;
    if (top == keyCOLSPAN) {
        TUnionCols *unions = TBuildRun::ListOf<TUnionCols>(BuildRun(run).UnionCols);
        if (!unions || unions->Count() == 0)
            return nullptr;
        // The value goes to the last column union in the list, so the union must be added before
        // its border sub-keys end.
        return &EnsureCellProp(unions->Items.back().Style);
    }
    if (top == keyRowSpan)
        return rowSpanTarget() ? rowSpanTarget()(run) : nullptr;
    return nullptr;
}

// The sides are known only now, after the sub-keys have run, which is why the value is written
// here and not in Start.
void endBorderValue(TRF *run)
{
    defaultBits(run, kStyleSides, kStyleSides);
    const int row = run->Pars->ProcKey;
    const TBorderValueKind kind = borderKind(row);
    const std::int32_t value = LayoutKeys(*run).BorderValue;
    if (run->Pars->CurKey == keyPAGE) {
        // Only MARG reaches PAGE: its margins.
        if (kind != TBorderValueKind::Margin)
            return;
        TMargs &margins = LayoutPages(*run).PageSetup.Margins;
        // Shifting LEFT (8) by 0 to 3 gives 8, 16, 32 and 64, so side 2 is RIGHT; Side must use
        // the same order.
        for (int side = 0; side < 4; ++side)
            if (flags(run) & (kStyleLeft << side))
                margins.Side(side) = clamp16(value);
        return;
    }
    // Without a target, such as no current group or no column union, the value is dropped
    // silently.
    if (TCellProp *target = borderTarget(*run, row))
        ApplyBorderValue(*target, kind, value, flags(run));
}

// Kept by hand in step with the rows that RegisterStyleKeys fills; a key added there belongs here
// too.
constexpr std::array kStyleRows {int(keyColor), int(parColorHead), int(parColorTotal),
    int(parColorBody), int(keyBgColor), int(keyFont), int(keySize), int(keyStyle), int(keyRotate),
    int(keyBorderColor), int(keyBorderStyle), int(keyBorder), int(parBorderLeft), int(parBorderTop),
    int(parBorderRight), int(parBorderBottom), int(keyMarg), int(keyAlign), int(parAlignCenter),
    int(parAlignVCenter), int(keyCellFormula), int(keyCellFormat), int(parCellFormatString),
    int(parCellFormatFloat), int(parCellFormatInteger), int(parCellFormatBoolean),
    int(parCellFormatDateTime), int(keyCellWrap), int(keyCellSplit), int(keyTextSplit),
    int(keyFormat), int(keyNULL), int(parNullString), int(parNullFloat), int(parNullInteger),
    int(parNullBoolean), int(parNullDateTime), int(parColSpanBorder), int(parColSpanBorderColor),
    int(parColSpanBorderStyle), int(parColSpanMarg), int(parHeadNumColsBorder),
    int(parHeadNumColsBorderColor), int(parHeadNumColsBorderStyle), int(parHeadNumColsMarg),
    int(parLegendBorder), int(parLegendBorderColor), int(parLegendBorderStyle), int(parLegendMarg)};

} // namespace

// Replaces the whole hook, so Record and Stamp have to be passed together.
void SetColumnRefHook(TColumnRefHook hook)
{
    refHook() = std::move(hook);
}

const TColumnRefHook &ColumnRefHook()
{
    return refHook();
}

void SetRowSpanStyleTarget(TRowSpanStyleTarget target)
{
    rowSpanTarget() = std::move(target);
}

// The slot is taken by reference so that a new style stays in it. An existing style is changed in
// place, and whoever shares the pointer sees the change.
TCellProp &EnsureCellProp(std::shared_ptr<TCellProp> &prop)
{
    if (!prop)
        prop = std::make_shared<TCellProp>();
    return *prop;
}

std::int32_t ReadBorderValue(TBorderValueKind kind, std::string_view text, double charWidth)
{
    switch (kind) {
    case TBorderValueKind::Color:
        return ParseColor(TrimText(text));
    case TBorderValueKind::LineStyle:
        return ParseLineStyle(TrimText(text));
    case TBorderValueKind::Width:
    case TBorderValueKind::Margin:
        break;
    }
    // A point is 20 twips, so "1.5" gives 30, and "0.99" gives 19.8, truncated to 19.
    const double twips = std::trunc(LengthToUnits(TrimText(text), muPoint, muTwip, charWidth));
    // Clamped while still a double, because converting an out-of-range double to an integer is
    // undefined.
    return std::int32_t(std::clamp<double>(twips, INT_MIN, INT_MAX));
}

void ApplyBorderValue(TCellProp &prop, TBorderValueKind kind, std::int32_t value, int sideFlags)
{
    // Bits outside the sides are ignored, so a caller may pass the key's whole flags. Flags of 40
    // (8 + 32) write the left and right sides only.
    if ((sideFlags & kStyleSides) == 0)
        sideFlags |= kStyleSides;
    for (int side = 0; side < 4; ++side) {
        if ((sideFlags & (kStyleLeft << side)) == 0)
            continue;
        switch (kind) {
        case TBorderValueKind::Width:
            prop.Borders.Widths.Side(side) = clamp16(value);
            break;
        case TBorderValueKind::Margin:
            prop.Margins.Side(side) = clamp16(value);
            break;
        case TBorderValueKind::Color:
            // Colours and line styles are stored unclamped, since cutting a colour to 16 bits
            // would change it.
            prop.Borders.Colors[std::size_t(side)] = value;
            break;
        case TBorderValueKind::LineStyle:
            prop.Borders.LineStyles[std::size_t(side)] = TLineStyle(value);
            break;
        }
    }
}

void RegisterStyleKeys(TKeyProcArray &procs)
{
    for (const int key :
        {keyColor, keyBgColor, keyFont, keySize, keyStyle, keyRotate, keyAlign, keyFormat}) {
        procs[std::size_t(key)].Start = startRecorded;
        procs[std::size_t(key)].End = endAllLayers;
    }
    procs[keyCellFormula] = {startRecorded, endBodyLayer};
    for (const int key : {keyBorderColor, keyBorderStyle, keyBorder, keyMarg})
        procs[std::size_t(key)] = {startRecorded, endBorder};
    procs[keyNULL] = {startRecorded, endNull};
    procs[keyCellFormat] = {startPrepared, endPrepared};
    procs[keyCellWrap] = {startPrepared, endPrepared};
    procs[keyCellSplit] = {startCellSplit, endCellSplit};
    // Has no End: its arguments are applied to the current part at once.
    procs[keyTextSplit].Start = startTextSplit;

    procs[parColorHead].Start = setBit<kStyleHead>;
    procs[parColorTotal].Start = setBit<kStyleTotal>;
    procs[parColorBody].Start = setBit<kStyleBody>;
    procs[parBorderLeft].Start = setBit<kStyleLeft>;
    procs[parBorderTop].Start = setBit<kStyleTop>;
    procs[parBorderRight].Start = setBit<kStyleRight>;
    procs[parBorderBottom].Start = setBit<kStyleBottom>;
    procs[parAlignCenter].Start = setBit<kStyleCenter>;
    procs[parAlignVCenter].Start = setBit<kStyleMiddle>;
    // These bits, 8 to 128, coincide with those of the sides and CENTER, so a flag value can be
    // read only together with its key.
    procs[parCellFormatString].Start = setBit<8>;
    procs[parCellFormatFloat].Start = setBit<16>;
    procs[parCellFormatInteger].Start = setBit<32>;
    procs[parCellFormatBoolean].Start = setBit<64>;
    procs[parCellFormatDateTime].Start = setBit<128>;
    procs[parNullString].Start = setBit<1>;
    procs[parNullFloat].Start = setBit<2>;
    procs[parNullInteger].Start = setBit<4>;
    procs[parNullBoolean].Start = setBit<8>;
    procs[parNullDateTime].Start = setBit<16>;

    for (const TBorderRow &entry : kBorderRows)
        procs[std::size_t(entry.Row)] = {startBorderValue, endBorderValue};
}

// The span views a constant array of static lifetime, so it can be kept.
std::span<const int> StyleKeyRows()
{
    return kStyleRows;
}

} // namespace kiv
