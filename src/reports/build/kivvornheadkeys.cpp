/*
 * Handlers for the head and tail of a grouping level. startHead and startTail choose the level,
 * set InTail and restore defaults; most sub-keys serve both sides and look at InTail to pick the
 * field. Keys with sub-keys of their own, such as ROWSLESS, TEXTS and FRAMES, collect values in
 * the shared layout-key state and store them in the level in their end handler. Style keys store
 * only where their arguments stand, for the build to read again. As HEAD and TAIL reset the
 * level's settings, their sub-keys must be read after them.
 */
#include "reports/build/kivvornheadkeys.h"

#include "platform/core/numbertext.h"
#include "reports/build/kivvorn_groups.h"
#include "reports/build/kivvorngroupkeys.h"
#include "reports/build/kivvornparts.h"
#include "reports/build/kivvornstylekeys.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornkeyargs.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornoutput.h"
#include "reports/output/kivvornstyles.h"

#include <array>
#include <memory>

namespace kiv {

namespace {

bool inTail(TRF *run)
{
    return LayoutKeys(*run).InTail;
}

void startHead(TRF *run)
{
    TLayoutKeyState &state = LayoutKeys(*run);
    TGroupBy *level = SelectKeyLevel(*run);
    // Set before the level is tested, so the sub-keys see the right side even when there is no
    // level to fill.
    state.InTail = false;
    if (!level)
        return;
    // Defaults for this HEAD: a repeated key on the same level starts from these values and not
    // from those of the earlier one.
    level->ShowHead = true;
    level->ShowTotalInHead = false;
    level->HeadSepTop = level->HeadSepBottom = "--";
    level->ShowGroupText = true;
    level->ShowNumCols = false;
    level->NumColsCellProp.reset();
    level->NumColsSepTop.clear();
    level->NumColsSepBottom = "--";
    level->HeadStyleRules.clear();
}

void startTail(TRF *run)
{
    TLayoutKeyState &state = LayoutKeys(*run);
    TGroupBy *level = SelectKeyLevel(*run);
    state.InTail = true;
    // TailHasTexts belongs to the run, so it tells about the latest TAIL only.
    state.TailHasTexts = false;
    if (!level)
        return;
    level->ShowTail = true;
    level->TailShowsHead = false;
    level->TailSepTop = level->TailSepBottom = "--";
    // A new style object is made instead of changing the old one, so settings of an earlier LEGEND
    // do not carry over; right alignment is the default until the alignment key changes it.
    level->LegendCellProp = std::make_shared<TCellProp>();
    level->LegendCellProp->HAlign = haRight;
    level->LegendFrom = level->LegendTo = 0;
    level->TailStyleRules.clear();
}

// Waits for the end because LEGEND is a sub-key: only now is it known whether one was given.
void endTail(TRF *run)
{
    if (TGroupBy *level = CurGroup(*run); level && !level->HasLegend)
        SetDefaultLegend(*run, *level);
}

// SHOWING of HEAD or TAIL: other words count as true.
void startShowing(TRF *run)
{
    const bool on = ParseOnOffWord(run->NextArgExpanded(), 1) == 1;
    // The conditional picks the field itself, not its value, so the assignment writes to the tail
    // or the head.
    if (TGroupBy *level = CurGroup(*run))
        (inTail(run) ? level->ShowTail : level->ShowHead) = on;
}

void startHide(TRF *run)
{
    if (TGroupBy *level = CurGroup(*run))
        (inTail(run) ? level->ShowTail : level->ShowHead) = false;
}

void setTotalInHead(TRF *run, bool on)
{
    TGroupBy *level = CurGroup(*run);
    if (!level)
        return;
    level->ShowTotalInHead = on;
    // A total shown in the head needs a caption even if the level has no TAIL. An existing format,
    // whether given or default, is kept.
    if (on && !level->HasLegend && !level->LegendFormat)
        SetDefaultLegend(*run, *level);
}

// SHOWINGTOTAL and SHOWINGHEAD: other words count as false.
void startShowingTotal(TRF *run)
{
    setTotalInHead(run, ParseOnOffWord(run->NextArgExpanded(), 0) == 1);
}

void startShowTotal(TRF *run)
{
    setTotalInHead(run, true);
}

void startShowingHead(TRF *run)
{
    const bool on = ParseOnOffWord(run->NextArgExpanded(), 0) == 1;
    if (TGroupBy *level = CurGroup(*run))
        level->TailShowsHead = on;
}

void startShowHead(TRF *run)
{
    if (TGroupBy *level = CurGroup(*run))
        level->TailShowsHead = true;
}

void startSeps(TRF *run)
{
    const AnsiString upper = run->NextArgExpanded();
    const AnsiString lower = run->NextArgExpanded();
    TGroupBy *level = CurGroup(*run);
    if (!level)
        return;
    (inTail(run) ? level->TailSepTop : level->HeadSepTop) = upper;
    (inTail(run) ? level->TailSepBottom : level->HeadSepBottom) = lower;
}

void startShowingGroup(TRF *run)
{
    const bool on = ParseOnOffWord(run->NextArgExpanded(), 1) == 1;
    if (TGroupBy *level = CurGroup(*run))
        level->ShowGroupText = on;
}

// One body for the showing and the hiding key; the template argument is the value stored.
template<bool On> void startShowGroup(TRF *run)
{
    if (TGroupBy *level = CurGroup(*run))
        level->ShowGroupText = On;
}

void startUseTotal(TRF *run)
{
    const bool on = ParseBool(TrimText(run->NextArgExpanded()));
    if (TGroupBy *level = CurGroup(*run))
        level->UseTotal = on;
}

// ROWSLESS: rows, mode; FORROWS and FORPARTS; stored at the end.

void startRowsLess(TRF *run)
{
    TLayoutKeyState &state = LayoutKeys(*run);
    // The rule is gathered in the shared state and starts clean, so nothing from an earlier
    // ROWSLESS gets in. Without FORROWS it counts visible rows.
    state.RowsLess = TRowsLessRule();
    state.RowsLessVisible = true;
    // The count must be an integer; a bad one ends the key with the conversion error before the
    // mode is read.
    state.RowsLess.Count = StrToInt(fromAnsi(TrimText(run->NextArgExpanded())));
    state.RowsLess.Mode = ResolveHideMode(
        run->ReportType, TRowHideType(ParseHideMode(TrimText(run->NextArgExpanded()))));
}

void startForRows(TRF *run)
{
    LayoutKeys(*run).RowsLessVisible
        = ParseRowKind(StrUpper(TrimText(run->NextArgExpanded()))) == rekVisible;
}

void startForParts(TRF *run)
{
    const AnsiString list = run->NextArgExpanded();
    std::vector<AnsiString> items;
    SplitEsc(items, list, ',', 64);
    TLayoutKeyState &state = LayoutKeys(*run);
    for (const AnsiString &item : items) {
        int offset = 0;
        const int section = ParseReportSection(StrUpper(TrimText(item)), offset);
        // Each section sets its own bit, so number 3 adds 8, and several sections or repeated keys
        // add up. Names outside the head and tail text sections are skipped.
        if (section >= glHText1 && section <= glTText2)
            state.RowsLess.Parts |= 1 << section;
    }
}

// Stores the rule at the end, since FORROWS and FORPARTS may still change it after the start.
void endRowsLess(TRF *run)
{
    TLayoutKeyState &state = LayoutKeys(*run);
    TGroupBy *level = CurGroup(*run);
    if (!level)
        return;
    auto &rules = state.InTail ? level->TailLessRules : level->HeadLessRules;
    // Four slots for each side: 0 and 1 for rules that do not count visible rows, 2 and 3 for
    // those that do. The first visible rule goes to slot 2, the next to 3, and a third overwrites
    // 3.
    const std::size_t first = state.RowsLessVisible ? 2 : 0;
    const std::size_t slot = rules[first].Mode == rhtNone ? first : first + 1;
    rules[slot] = state.RowsLess;
}

// TEXTS and FRAMES: before and after, raw; the horizontal parts.

void startTexts(TRF *run)
{
    TLayoutKeyState &state = LayoutKeys(*run);
    // Cleared for each key, as 0 is what tells the end handler that no horizontal part was named.
    state.TextParts = 0;
    state.TextBefore = run->NextArg();
    state.TextAfter = run->NextArg();
}

template<int Part> void startTextPart(TRF *run)
{
    // The bits add up: first is 1, sequel 2 and last 4, so first with last gives 5.
    LayoutKeys(*run).TextParts |= Part;
}

// Shared end of TEXTS and FRAMES: puts the before and after texts into the slots of the chosen
// horizontal parts.
void endTextsOrFrames(TRF *run, bool frames)
{
    TLayoutKeyState &state = LayoutKeys(*run);
    TGroupBy *level = CurGroup(*run);
    if (!level)
        return;
    // No part named means all three, 1 + 2 + 4 = 7. With 5 the loop below fills variants 0 and 2
    // and leaves variant 1 alone.
    const int parts = state.TextParts == 0 ? 7 : state.TextParts;
    for (const bool after : {false, true}) {
        const AnsiString &text = after ? state.TextAfter : state.TextBefore;
        // An empty text leaves the slots of its side as they are; it does not clear them.
        if (text.empty())
            continue;
        // Starts again for before and for after, so one text is never copied into the slots of the
        // other.
        int first = -1;
        for (int variant = 0; variant < 3; ++variant) {
            if ((parts & (1 << variant)) == 0)
                continue;
            const int index = TextSlotIndex(state.InTail, after, variant);
            // Frees the slot before it is filled, as it may still hold a frame from an earlier
            // key.
            level->FreeFrameSlot(index);
            TGroupTextSlot &slot = level->TextSlots[std::size_t(index)];
            if (frames) {
                // The frame is found by its name when the head or tail is written.
                slot.Text = text;
                slot.Insertion = std::make_shared<AnsiString>(text);
            } else if (first < 0) {
                slot.Format = CompileFormatString(text, run, true);
                first = index;
            } else {
                // The text is compiled for the first chosen part only; the other parts copy that
                // slot.
                slot = level->TextSlots[std::size_t(first)];
            }
        }
    }
    // Own texts in the head replace the group text, even if both are empty. A key that shows the
    // group text has to come later to bring it back.
    if (!state.InTail)
        level->ShowGroupText = false;
    else if (!state.TextBefore.empty() || !state.TextAfter.empty())
        state.TailHasTexts = true;
}

void endTexts(TRF *run)
{
    endTextsOrFrames(run, false);
}

void endFrames(TRF *run)
{
    endTextsOrFrames(run, true);
}

// The style keys under HEAD and TAIL: a rule read again by the build.

void startStyleRule(TRF *run)
{
    TLayoutKeyState &state = LayoutKeys(*run);
    // Set to none first: if the rule is not stored below, its side sub-keys must not change the
    // rule before it.
    state.StyleRule = -1;
    const int key = run->Pars->ProcKey;
    // The position has to be taken before SkipArgs moves past the arguments. The rule keeps this
    // position and the key, not the values.
    const int argPos = run->Pars->Pos + 1;
    run->SkipArgs(2);
    TGroupBy *level = CurGroup(*run);
    if (!level)
        return;
    auto &rules = state.InTail ? level->TailStyleRules : level->HeadStyleRules;
    // Rules beyond the limit are dropped without an error, and so are their side sub-keys.
    if (int(rules.size()) >= TGroupBy::kMaxStyleRules)
        return;
    rules.push_back({key, argPos, 0});
    // An index and not a pointer, because adding more rules may move the elements.
    state.StyleRule = int(rules.size()) - 1;
}

// Finds the rule again by its index, on the side that InTail names. The checks against -1 and the
// size make a stale index give null.
TGroupStyleRule *currentRule(TRF *run)
{
    TLayoutKeyState &state = LayoutKeys(*run);
    TGroupBy *level = CurGroup(*run);
    if (!level || state.StyleRule < 0)
        return nullptr;
    auto &rules = state.InTail ? level->TailStyleRules : level->HeadStyleRules;
    return state.StyleRule < int(rules.size()) ? &rules[std::size_t(state.StyleRule)] : nullptr;
}

// Sides are bits: left 1, top 2, right 4, bottom 8. Left and right together give 5.
template<int Side> void startRuleSide(TRF *run)
{
    if (TGroupStyleRule *rule = currentRule(run))
        rule->Sides |= Side;
}

void endSidedRule(TRF *run)
{
    // No side named means all four: 1 + 2 + 4 + 8 = 15. This has to wait for the end, when the
    // side sub-keys have been read.
    if (TGroupStyleRule *rule = currentRule(run); rule && rule->Sides == 0)
        rule->Sides = 15;
}

// NUMCOLS and the numbering row's style.

void startNumCols(TRF *run)
{
    if (TGroupBy *level = CurGroup(*run))
        level->ShowNumCols = true;
}

// The font is a sub-key, so its name is known only at the end; it is then entered in the output's
// RTF font table. Nothing is done without an output or a font name.
void endNumCols(TRF *run)
{
    TGroupBy *level = CurGroup(*run);
    TOutputRun *output = OutputOf(*run);
    if (level && output && level->NumColsCellProp && !level->NumColsCellProp->FontName.empty())
        output->RtfFonts.FindOrAddName(level->NumColsCellProp->FontName);
}

void startNumColsSeps(TRF *run)
{
    const AnsiString upper = run->NextArgExpanded();
    const AnsiString lower = run->NextArgExpanded();
    if (TGroupBy *level = CurGroup(*run)) {
        level->NumColsSepTop = upper;
        level->NumColsSepBottom = lower;
    }
}

// The NC and LEG keys' common fields of a cell style.
enum class TStyleField { Color, BgColor, Font, Size, Style, Rotate };

// Serves the same six fields for the legend and for the numbering row; both template arguments are
// fixed at registration, so each key gets its own plain function.
template<bool Legend, TStyleField Field> void startStyleField(TRF *run)
{
    const AnsiString text = run->NextArgExpanded();
    TGroupBy *level = CurGroup(*run);
    if (!level)
        return;
    // HEAD leaves the numbering row without a style, so the first field given makes one. The
    // legend usually has one from TAIL, and its right alignment stays.
    TCellProp &prop = EnsureCellProp(Legend ? level->LegendCellProp : level->NumColsCellProp);
    switch (Field) {
    case TStyleField::Color:
        CellPropSetColor(prop, TrimText(text));
        break;
    case TStyleField::BgColor:
        CellPropSetBgColor(prop, TrimText(text));
        break;
    case TStyleField::Font:
        CellPropSetFontName(prop, text);
        break;
    case TStyleField::Size:
        CellPropSetFontSize(prop, TrimText(text));
        break;
    case TStyleField::Style:
        CellPropSetStyle(prop, text);
        break;
    case TStyleField::Rotate:
        // A text that is not a number means no rotation.
        prop.Rotation = std::int16_t(StrToIntDef(fromAnsi(TrimText(text)), 0));
        break;
    }
}

// LEGEND: the text raw, compiled with markup line breaks.

void startLegend(TRF *run)
{
    const AnsiString text = run->NextArg();
    TGroupBy *level = CurGroup(*run);
    if (!level)
        return;
    level->LegendFormat = CompileFormatString(text, run, true);
    // Keeps endTail and setTotalInHead from putting the default legend in place of this one.
    level->HasLegend = true;
    // Column bounds of an earlier legend do not carry over; the bound sub-keys that follow set
    // them anew.
    level->LegendFrom = level->LegendTo = 0;
}

template<bool To> void startLegendBound(TRF *run)
{
    // Strict conversion: a bad column number ends the key with an error and leaves the bound
    // unchanged.
    const int column = StrToInt(fromAnsi(TrimText(run->NextArgExpanded())));
    if (TGroupBy *level = CurGroup(*run))
        (To ? level->LegendTo : level->LegendFrom) = column;
}

void startLegendAlign(TRF *run)
{
    const AnsiString word = StrUpper(TrimText(run->NextArgExpanded()));
    TGroupBy *level = CurGroup(*run);
    if (!level)
        return;
    TCellProp &prop = EnsureCellProp(level->LegendCellProp);
    // One key covers both directions, and a word changes just its own: TOP leaves the horizontal
    // alignment as it was. A word that is none of the six clears the horizontal one to haNoSet.
    if (word == "TOP" || word == "MIDDLE" || word == "BOTTOM")
        prop.VAlign = word == "TOP" ? vaTop : word == "MIDDLE" ? vaMiddle : vaBottom;
    else
        prop.HAlign = word == "LEFT" ? haLeft
            : word == "CENTER"       ? haCenter
            : word == "RIGHT"        ? haRight
                                     : haNoSet;
}

void startLegendWrap(TRF *run)
{
    const AnsiString word = StrUpper(TrimText(run->NextArgExpanded()));
    if (TGroupBy *level = CurGroup(*run))
        EnsureCellProp(level->LegendCellProp).Wrap = TWrap(ParseWrapMode(word));
}

// Holds every row filled in RegisterHeadKeys; a key added there belongs here too. The text parts,
// border sides, FORROWS and FORPARTS have head rows only, but their handlers work from the shared
// state and InTail.
constexpr std::array kHeadRows {int(keyHEAD), int(parHeadShowing), int(parNOSHOWHEAD),
    int(parHeadRowsLess), int(parHeadRowsLessForRows), int(parHeadRowsLessForParts),
    int(parHeadShowingTotal), int(parHeadShowTotal), int(parHeadSEPS), int(parHeadTEXTS),
    int(parHeadTextsHFirst), int(parHeadTextsHSequel), int(parHeadTextsHLast), int(parHeadFrames),
    int(parShowingGroup), int(parSHOWGROUP), int(parHideGROUP), int(parHeadUseTotal),
    int(parHeadColor), int(parHeadBgColor), int(parHeadFont), int(parHeadSize), int(parHeadStyle),
    int(parHeadRotate), int(parHeadBorder), int(parHeadBorderLeft), int(parHeadBorderTop),
    int(parHeadBorderRight), int(parHeadBorderBottom), int(parHeadBorderColor),
    int(parHeadBorderStyle), int(parHeadMarg), int(parHeadNumCols), int(parHeadNumColsSeps),
    int(parHeadNumColsColor), int(parHeadNumColsBgColor), int(parHeadNumColsFont),
    int(parHeadNumColsSize), int(parHeadNumColsStyle), int(parHeadNumColsRotate), int(keyTAIL),
    int(parTailShowing), int(parTailHide), int(parTailRowsLess), int(parTailColor),
    int(parTailBgColor), int(parTailFont), int(parTailSize), int(parTailStyle), int(parTailRotate),
    int(parTailBorder), int(parTailBorderColor), int(parTailBorderStyle), int(parTailMarg),
    int(parLEGEND), int(parLegendFrom), int(parLegendTo), int(parLEGENDColor),
    int(parLEGENDBgColor), int(parLEGENDAlign), int(parLEGENDWrap), int(parLegendFont),
    int(parLegendSize), int(parLegendStyle), int(parLegendRotate), int(parTailSEPS),
    int(parTailTEXTS), int(parTailFrames), int(parTailShowingHead), int(parTailSHOWHEAD)};

} // namespace

// Sets the format but not HasLegend, so the level still counts as having no legend of its own and
// a later LEGEND simply replaces it.
void SetDefaultLegend(TRF &run, TGroupBy &level)
{
    level.LegendFormat = CompileFormatString(toAnsi(u"Итого:"), &run, false);
}

void RegisterHeadKeys(TKeyProcArray &procs)
{
    procs[keyHEAD].Start = startHead;
    // The pair form sets the start and the end handler together; the rows set through Start alone
    // have no work to do at their end.
    procs[keyTAIL] = {startTail, endTail};
    for (const int row : {parHeadShowing, parTailShowing})
        procs[std::size_t(row)].Start = startShowing;
    for (const int row : {parNOSHOWHEAD, parTailHide})
        procs[std::size_t(row)].Start = startHide;
    for (const int row : {parHeadRowsLess, parTailRowsLess})
        procs[std::size_t(row)] = {startRowsLess, endRowsLess};
    procs[parHeadRowsLessForRows].Start = startForRows;
    procs[parHeadRowsLessForParts].Start = startForParts;
    procs[parHeadShowingTotal].Start = startShowingTotal;
    procs[parHeadShowTotal].Start = startShowTotal;
    procs[parTailShowingHead].Start = startShowingHead;
    procs[parTailSHOWHEAD].Start = startShowHead;
    for (const int row : {parHeadSEPS, parTailSEPS})
        procs[std::size_t(row)].Start = startSeps;
    for (const int row : {parHeadTEXTS, parTailTEXTS})
        procs[std::size_t(row)] = {startTexts, endTexts};
    for (const int row : {parHeadFrames, parTailFrames})
        procs[std::size_t(row)] = {startTexts, endFrames};
    procs[parHeadTextsHFirst].Start = startTextPart<1>;
    procs[parHeadTextsHSequel].Start = startTextPart<2>;
    procs[parHeadTextsHLast].Start = startTextPart<4>;
    procs[parShowingGroup].Start = startShowingGroup;
    procs[parSHOWGROUP].Start = startShowGroup<true>;
    procs[parHideGROUP].Start = startShowGroup<false>;
    procs[parHeadUseTotal].Start = startUseTotal;
    // These rules take no sides, so they get no end handler and their Sides stays 0.
    for (const int row :
        {parHeadColor, parHeadBgColor, parHeadFont, parHeadSize, parHeadStyle, parHeadRotate,
            parTailColor, parTailBgColor, parTailFont, parTailSize, parTailStyle, parTailRotate})
        procs[std::size_t(row)].Start = startStyleRule;
    // Borders and margins can be limited to sides, and endSidedRule fills in all four when none
    // was named.
    for (const int row : {parHeadBorder, parHeadBorderColor, parHeadBorderStyle, parHeadMarg,
             parTailBorder, parTailBorderColor, parTailBorderStyle, parTailMarg})
        procs[std::size_t(row)] = {startStyleRule, endSidedRule};
    // The template numbers must agree with the side bits that endSidedRule adds up to 15.
    procs[parHeadBorderLeft].Start = startRuleSide<1>;
    procs[parHeadBorderTop].Start = startRuleSide<2>;
    procs[parHeadBorderRight].Start = startRuleSide<4>;
    procs[parHeadBorderBottom].Start = startRuleSide<8>;
    procs[parHeadNumCols] = {startNumCols, endNumCols};
    procs[parHeadNumColsSeps].Start = startNumColsSeps;
    procs[parHeadNumColsColor].Start = startStyleField<false, TStyleField::Color>;
    procs[parHeadNumColsBgColor].Start = startStyleField<false, TStyleField::BgColor>;
    procs[parHeadNumColsFont].Start = startStyleField<false, TStyleField::Font>;
    procs[parHeadNumColsSize].Start = startStyleField<false, TStyleField::Size>;
    procs[parHeadNumColsStyle].Start = startStyleField<false, TStyleField::Style>;
    procs[parHeadNumColsRotate].Start = startStyleField<false, TStyleField::Rotate>;
    procs[parLEGEND].Start = startLegend;
    procs[parLegendFrom].Start = startLegendBound<false>;
    procs[parLegendTo].Start = startLegendBound<true>;
    procs[parLEGENDColor].Start = startStyleField<true, TStyleField::Color>;
    procs[parLEGENDBgColor].Start = startStyleField<true, TStyleField::BgColor>;
    procs[parLegendFont].Start = startStyleField<true, TStyleField::Font>;
    procs[parLegendSize].Start = startStyleField<true, TStyleField::Size>;
    procs[parLegendStyle].Start = startStyleField<true, TStyleField::Style>;
    procs[parLegendRotate].Start = startStyleField<true, TStyleField::Rotate>;
    procs[parLEGENDAlign].Start = startLegendAlign;
    procs[parLEGENDWrap].Start = startLegendWrap;
}

std::span<const int> HeadKeyRows()
{
    return kHeadRows;
}

} // namespace kiv
