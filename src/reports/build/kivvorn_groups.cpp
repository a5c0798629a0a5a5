/*
 * Works out the group levels of a report part and carries out group breaks while records pass.
 * PrepareLevels runs first and resolves break procedures, key columns, outline depths, layer
 * visibility and default texts into the shared TGroupEnv. BreakGroups is then called per record:
 * DetectBreak finds the outermost level that ends, tails are written from the innermost level
 * outwards, and counters and totals start anew. The same path serves a preview pass, which saves
 * totals, and a build pass (BuildMode), which writes output and reads back what was saved. ROWSIF
 * and "rows less" rules then decide which layers of the new group appear.
 */
#include "reports/build/kivvorn_groups.h"

#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornlexer.h"
#include "reports/language/kivvornlib.h"
#include "reports/output/kivvornformatstring.h"

#include <algorithm>
#include <charconv>

namespace kiv {

// Maps a layer to its index in the per-level arrays. The body has no slot, so layers after it move
// down by one and the ten others fill the array without a hole. A result of -1 must not be used as
// an index.
int LayerSlot(TGroupLayer layer)
{
    if (layer < glBody)
        return int(layer);
    if (layer > glBody && layer <= glTText2)
        return int(layer) - 1;
    return -1;
}

// Unlike LayerSlot this shifts by the raw layer value, so the bits of the tail layers do not close
// the gap left by the body. Body and none give 0, which adds nothing to a mask.
int LayerPartBit(TGroupLayer layer)
{
    return layer == glBody || layer == glNone ? 0 : 1 << int(layer);
}

// Guarantees that level 0 exists; later code relies on this when it takes Count() - 1 as a valid
// innermost level.
void InitGroupBys(TGroupBys &groups)
{
    if (groups.Count() == 0) {
        groups.Add();
        groups.EachRowLevel = -1;
    }
}

// A negative index removes all levels, level 0 included, so InitGroupBys has to run before the
// list is used again.
void DeleteGroupsFrom(TGroupBys &groups, int index)
{
    if (index < 0)
        index = 0;
    if (index < groups.Count())
        groups.Items.erase(groups.Items.begin() + index, groups.Items.end());
    // The each-row level is stored as an index; if its level was erased, the index would point at
    // nothing or at a level added later.
    if (groups.EachRowLevel >= index)
        groups.EachRowLevel = -1;
}

// Turns the conditional mode into a definite one: rhtDelIfCantHide becomes rhtHide for the three
// report types listed and rhtDel for the others. Other modes pass through unchanged.
TRowHideType ResolveHideMode(int reportType, TRowHideType mode)
{
    if (mode != rhtDelIfCantHide)
        return mode;
    const bool hides = reportType == rtExcel || reportType == rtHExcel || reportType == rtFlatODS;
    return hides ? rhtHide : rhtDel;
}

namespace {

// Accepts text only if all of it is a number: "12" passes, "12a", " 12" and empty text fail. After
// "12a" value already holds 12, so callers must look at the result before using it.
bool wholeNumber(std::string_view text, int &value)
{
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool inRange(const TGroupBy &level, TGroupLayer layer)
{
    return layer >= level.FromLayer && layer <= level.ToLayer;
}

// The layers that own a slot, hence without glBody; LayerSlot never gives -1 for these, which lets
// the loops below index without a test.
constexpr std::array<TGroupLayer, 10> kLayers = {glHText1, glHHead, glHNumCols, glHTotal, glHText2,
    glTText1, glTHead, glTNumCols, glTTotal, glTText2};

// A hidden body still counts as shown, with BodyHidden set beside it; only rhtDel takes it out.
void setBody(TPartGroupState &part, TRowHideType mode)
{
    part.BodyHidden = mode == rhtHide;
    part.ShowBody = mode != rhtDel;
}

} // namespace

bool TGroupOutput::EvalRowsIf(TGroupEnv &env, TCompileCode &formula)
{
    return VornBoolean(env.Run, formula.Execute());
}

// Links to a level the pack variables that are cleared by it. Call it for rising levels: it zeroes
// the level's own count and then adds to all outer ones, so a late call for an outer level would
// wipe what inner levels had added. The level keeps pointers into env.PackVars, so that list must
// not be reallocated afterwards.
void AttachPackVars(TGroupEnv &env, int level)
{
    TGroupBy *own = env.Groups.GetItem(level);
    own->PackVarCount = 0;
    own->LevelPackVars.clear();
    if (!env.PackVars)
        return;
    for (TPackField &pack : *env.PackVars) {
        int clearBy = 0;
        // Empty Fields belong to level 0 and a whole number from 1 up to the level of that number;
        // "0" or a field name attaches nowhere here.
        const bool attached = level == 0
            ? pack.Fields.empty()
            : wholeNumber(pack.Fields, clearBy) && clearBy >= 1 && clearBy == level;
        if (!attached)
            continue;
        env.Part.MaxPackVarLevel = level;
        // A variable cleared by level 2 is counted at levels 2, 1 and 0, so an outer level's count
        // covers everything nested in it.
        for (int outer = level; outer >= 0; --outer)
            env.Groups.GetItem(outer)->PackVarCount++;
        pack.ElemText.clear();
        pack.Last = Variant();
        pack.SeenCount = 0;
        pack.Seen.clear();
        own->LevelPackVars.push_back(&pack);
        pack.Col = pack.ColName.empty() ? nullptr : env.Cols.FindByRef(pack.ColName);
    }
}

// Splits the level's field list at commas and looks up each column. Empty items are skipped and
// unknown names are reported. It may change a column's calculation source, so anything derived
// from those sources must be computed later.
void ResolveKeyCols(TGroupEnv &env, TGroupBy &level)
{
    level.KeyCols.clear();
    const AnsiString &text = level.FieldsText;
    int pos = 1;
    AnsiString name;
    while (pos <= int(text.size())) {
        NextItemEsc(name, text, pos, ',');
        TrimInPlace(name);
        if (name.empty())
            continue;
        TCol *column = env.Cols.FindByRef(name);
        if (!column) {
            VornError(env.Run, recBadGroupFieldName, {name});
            continue; // the run goes on: the level lacks that key
        }
        level.KeyCols.push_back(column);
        if (column->CalcProps.Source == tsCalcForAllRow_AfterGroup) {
            // A key must be known before the break test.
            column->CalcProps.Source = tsCalcForAllRow_BeforeGroup;
            env.Part.HasCalcBeforeGroup = true;
        }
    }
}

// Computes outline depths, then replaces the conditional hide modes by definite ones, so that
// ROWSIF and maximum handling need not know the report type. It needs at least one level.
void PrepareLayers(TGroupEnv &env)
{
    TPartGroupState &part = env.Part;
    const int reportType = env.RunState.ReportType;
    int running = 0;
    for (int l = 0; l < env.Groups.Count(); ++l) {
        TGroupBy &level = *env.Groups.GetItem(l);
        // Layers in the level's range get its own depth, the rest stay at the outer one. With
        // levels 1 and 3 in the outline and level 2 not, the depths are 1, 1 and 2.
        const int own = level.InOutline ? running + 1 : running;
        for (const TGroupLayer layer : kLayers)
            level.LayerOutline[std::size_t(LayerSlot(layer))]
                = inRange(level, layer) ? own : running;
        running = own;
    }
    const TGroupBy &inner = *env.Groups.GetItem(env.Groups.Count() - 1);
    if (inner.FromBodyRows > 0) {
        part.FirstRowsCount = inner.FromBodyRows;
        part.FirstRowsOutline = inner.LayerOutline[std::size_t(LayerSlot(glHText2))];
    }
    part.BodyOutline = running > 0 && inRange(inner, glBody) ? running : -1;
    part.HasRowsIf = false;
    for (auto &level : env.Groups.Items) {
        part.HasRowsIf = part.HasRowsIf || !level->RowsIfRules.empty();
        for (TRowsIfRule &rule : level->RowsIfRules)
            for (auto &change : rule.Changes)
                change.first = ResolveHideMode(reportType, change.first);
        // The two enums are converted through their numbers, so their shared modes must keep equal
        // values.
        level->MaxMode
            = TRowGrpConstrAction(ResolveHideMode(reportType, TRowHideType(int(level->MaxMode))));
    }
    // Sets the starting visibility from each level's RowsMode before any ROWSIF rule is applied.
    SetLayerVisibility(env, 0, rhtNone);
}

// Gives levels with keys but no head text a generated one. Two keys with references A and B yield
// "[CapA]: [*A]; [CapB]: [*B]". It relies on KeyCols, so ResolveKeyCols must have run.
void DefaultGroupTexts(TGroupEnv &env)
{
    for (int l = 1; l < env.Groups.Count(); ++l) {
        TGroupBy &level = *env.Groups.GetItem(l);
        if (!level.ShowGroupText || level.KeyCols.empty())
            continue;
        AnsiString text;
        for (const TCol *column : level.KeyCols) {
            const AnsiString ref = EscapeKeyText(column->Alias + "." + column->FieldName);
            if (!text.empty())
                text += "; ";
            text += "[Cap" + ref + "]: [*" + ref + "]";
        }
        for (int variant = 0; variant < 3; ++variant) {
            TGroupTextSlot &slot
                = level.TextSlots[std::size_t(TextSlotIndex(false, false, variant))];
            // A compiled format or an insertion counts as the user's own text and is kept; each of
            // the three variants is judged separately.
            if (slot.Format || slot.Insertion)
                continue;
            slot.Text = text;
            slot.Format = CompileFormatString(text, env.Run, env.Part.MarkupOutput);
        }
    }
}

// With exact set, tells whether the level has this very head layer; otherwise whether it has this
// layer or an earlier one. A level with just ShowHead thus answers true for glHTotal when exact is
// false. Body and tail layers give false either way.
bool HasHeadLayer(const TGroupBy &level, TGroupLayer layer, bool exact)
{
    const auto slotSet = [&](bool after) {
        const TGroupTextSlot &slot = level.TextSlots[std::size_t(TextSlotIndex(false, after, 0))];
        return !slot.Text.empty() || slot.Format || slot.Insertion;
    };
    const auto has = [&](TGroupLayer l) {
        switch (l) {
        case glHText1:
            return slotSet(false);
        case glHHead:
            return level.ShowHead;
        case glHNumCols:
            return level.ShowNumCols;
        case glHTotal:
            return level.ShowTotalInHead;
        case glHText2:
            return slotSet(true);
        default:
            return false;
        }
    };
    if (exact || layer > glHText2)
        return has(layer);
    for (int l = glHText1; l <= layer; ++l)
        if (has(TGroupLayer(l)))
            return true;
    return false;
}

int FirstWithHeadLayer(const TGroupBys &groups, TGroupLayer layer, bool exact)
{
    for (int l = 0; l < groups.Count(); ++l)
        if (HasHeadLayer(*groups.GetItem(l), layer, exact))
            return l;
    return -1;
}

// Picks a level when none was given: the innermost for body and tail layers, and for head layers
// the outermost level that has the layer, or failing that one with an earlier head layer. The
// result is still -1 if no level qualifies.
int ResolveSectionLevel(const TGroupBys &groups, TGroupLayer layer, int level)
{
    if (level >= 0 || layer == glNone)
        return level;
    if (layer > glHText2)
        return groups.Count() - 1;
    const int found = FirstWithHeadLayer(groups, layer, true);
    return found >= 0 ? found : FirstWithHeadLayer(groups, layer, false);
}

// Prepares all levels before the first record. The steps depend on each other: pack variables go
// from outer to inner, keys come before the check of calculated columns, and default texts come
// last because they use the keys.
void PrepareLevels(TGroupEnv &env)
{
    InitGroupBys(env.Groups);
    TPartGroupState &part = env.Part;
    const int reportType = env.RunState.ReportType;
    for (auto &level : env.Groups.Items) {
        if (level->BreakKind != btNone) {
            // Asked before the sheet name format is dropped below, so the choice of procedure
            // still takes into account that one was set.
            const TBreakProcInfo info
                = env.Out.PageBreakProc(level->BreakKind, level->SheetNameFormat != nullptr);
            level->BreakProc = info.Proc;
            if (reportType != rtHExcel && reportType != rtFlatODS)
                level->SheetNameFormat.reset();
            part.HasBreaks = true;
            part.FileBreak = part.FileBreak || level->BreakKind == btFile;
            env.RunState.GroupFileTexts = env.RunState.GroupFileTexts || info.SheetFiles;
            part.CountLines = part.CountLines || info.CountsLines;
        } else {
            level->BreakProc = 0;
        }
        level->HasTailFrames = false;
        for (int i = 6; i < 12; ++i)
            level->HasTailFrames
                = level->HasTailFrames || level->TextSlots[std::size_t(i)].Insertion;
    }
    part.LastLevel = env.Groups.Count() - 1;
    part.MaxPackVarLevel = -1;
    part.BodyMarkLevel = -1;

    int newHeadBy = -1;
    // A failed parse may leave a partial number behind, so the value is set back to -1, which
    // matches no level.
    if (!wholeNumber(part.NewHeadBy, newHeadBy))
        newHeadBy = -1;
    AttachPackVars(env, 0);
    part.NewTableNo = 0;
    for (int l = 1; l < env.Groups.Count(); ++l) {
        TGroupBy &level = *env.Groups.GetItem(l);
        AttachPackVars(env, l);
        // NewHeadBy may be a level number or a field list: "2" marks level 2, a field reference
        // marks the levels grouped by it. If several match, NewTableNo ends as the innermost.
        level.NewTable = l == newHeadBy
            || (!part.NewHeadBy.empty() && SameFieldRef(part.NewHeadBy, level.FieldsText));
        if (level.NewTable) {
            part.HasNewTables = true;
            part.NewTableNo = l;
        }
    }
    for (int l = 0; l < env.Groups.Count(); ++l)
        if (l != env.Groups.EachRowLevel)
            ResolveKeyCols(env, *env.Groups.GetItem(l));

    // Must follow ResolveKeyCols, which moves key columns from after-group to before-group
    // calculation; counted earlier, those columns would set the flag wrongly.
    part.HasCalcAfterGroup = false;
    for (int i = 0; i < env.Cols.Count(); ++i)
        part.HasCalcAfterGroup = part.HasCalcAfterGroup
            || env.Cols.GetItem(i)->CalcProps.Source == tsCalcForAllRow_AfterGroup;

    PrepareLayers(env);
    DefaultGroupTexts(env);
}

namespace {

// An empty previous value counts as a change. A level without key columns never breaks here; it
// can only end through its row maximum, as the each-row level, or with an outer level.
bool keyChanged(const TGroupBy &level)
{
    for (const TCol *column : level.KeyCols) {
        if (column->PrevValue.isEmpty())
            return true;
        try {
            if (!(column->PrevValue == column->Value))
                return true;
        } catch (...) {
            return true; // values that cannot be compared are different
        }
    }
    return false;
}

// Tests the row maximum and sets RowVisibility on the way. With MaxCount 3, a count of 2 clears it
// and returns false; a count of 3 applies MaxMode. Only rgaNewGroup ends the group; other modes
// keep it open and affect just the row's visibility.
bool maxReached(TGroupEnv &env, const TGroupBy &level)
{
    const int count = level.MaxMeasure == rgmSubRows ? env.RunState.SubRowCount : level.RowNoExist;
    if (count < level.MaxCount) {
        env.Part.RowVisibility = rhtNone;
        return false;
    }
    env.Part.RowVisibility = TRowHideType(int(level.MaxMode));
    return level.MaxMode == rgaNewGroup;
}

// MinCount 5 with 3 rows gives 2; zero or less means the group is long enough.
int minMissing(const TGroupEnv &env, const TGroupBy &level)
{
    return level.MinCount
        - (level.MinMeasure == rgmSubRows ? env.RunState.SubRowCount : level.RowNoExist);
}

} // namespace

// Tests levels from the outside in and stops at the first that ends, since its break closes all
// deeper levels too. Level 0 is not tested. Results go to ChangedLevel and NewTableLevel, both -1
// when nothing ends.
bool DetectBreak(TGroupEnv &env)
{
    TPartGroupState &part = env.Part;
    for (int l = 1; l < env.Groups.Count(); ++l) {
        const TGroupBy &level = *env.Groups.GetItem(l);
        const bool ends = l == env.Groups.EachRowLevel
            || (level.MaxCount > 0 && maxReached(env, level)) || keyChanged(level);
        if (!ends)
            continue;
        if (level.MinCount > 0) {
            const int missing = minMissing(env, level);
            if (missing > 0) {
                if (part.BuildMode)
                    env.Out.AddEmptyRows(missing);
                else
                    env.Out.PreviewEmptyRows(missing);
            }
        }
        // Reset only after the missing rows were worked out, because that count may be measured in
        // sub rows.
        if (l <= part.SubRowLevel)
            env.RunState.SubRowCount = 0;
        part.ChangedLevel = l;
        part.NewTableLevel = level.NewTable ? l : -1;
        return true;
    }
    part.ChangedLevel = -1;
    part.NewTableLevel = -1;
    return false;
}

void FireLevelEvent(TGroupEnv &env, int level, bool end)
{
    if (level < 0 || level >= env.Groups.Count())
        return;
    const int proc = env.Groups.GetItem(level)->BreakProc;
    if (proc != 0)
        env.Out.RunBreakProc(proc, level, end);
}

// Closes the ended groups and opens the next. With newRecord false it resumes a break that was
// suspended for another part: detection is skipped and the stored ChangedLevel and ResumeLevel are
// used, so neither may be altered in between.
void BreakGroups(TGroupEnv &env, bool newRecord)
{
    TPartGroupState &part = env.Part;
    const bool build = part.BuildMode;
    const bool resuming = !newRecord;
    if (resuming || DetectBreak(env)) {
        if (newRecord) {
            if (!build && part.HasSavedRowSpans)
                SaveLevelTotals(env);
            // The new record is already in Value, while the tails belong to the old group; they
            // must read PrevValue. On a suspended break the columns stay switched until the
            // resumed call finishes.
            if (build)
                for (int i = 0; i < env.Cols.Count(); ++i)
                    env.Cols.GetItem(i)->ValueRef = &env.Cols.GetItem(i)->PrevValue;
            part.BreakCount++;
            if (!build && part.NewTableLevel >= 0) {
                if (part.HasMultiRowCross)
                    env.Out.FillCrossTables();
                env.Out.ComputeAutoWidths();
                OpenSavedHead(env);
            }
        }
        // Tails close from the innermost level outwards. For ChangedLevel -1 on a resumed call the
        // loop runs down to level 0.
        const int from = resuming ? part.ResumeLevel : env.Groups.Count() - 1;
        part.Suspended = false;
        for (int l = from; l >= part.ChangedLevel && l >= 0; --l) {
            TGroupBy &level = *env.Groups.GetItem(l);
            if (build) {
                if (part.FileBreak && level.BreakKind == btFile)
                    env.Out.EnsureRepFile();
                if (level.SheetNameFormat)
                    env.RunState.GroupFileText = env.Out.SheetName(*level.SheetNameFormat);
                part.CopyCapture = l >= part.CopyLevel;
                env.Out.WriteGroupTail(l);
            }
            // Cleared after the tail call, which can thus still use the sums of the finished
            // group.
            for (int i = 0; i < env.Cols.Count(); ++i)
                if (env.Cols.GetItem(i)->TotalType != ttNone)
                    env.Cols.GetItem(i)->ClearLevelTotal(l);
            // The tail of this level is done, so the rest waits from l - 1. With levels 3 to 1
            // ending and level 2 continuing in the next part, tails 3 and 2 are written now and
            // tail 1 on resumption.
            if (build && level.ContinueNextPart) {
                // The event is fired before leaving because the call at the end of the method is
                // skipped on resumption.
                if (part.HasBreaks && part.ChangedLevel >= 0)
                    FireLevelEvent(env, part.ChangedLevel, false);
                part.Suspended = true;
                part.ResumeLevel = l - 1;
                part.SuspendedInTail = false;
                env.RunState.StopPart = true;
                return;
            }
        }
        const int changed = std::max(0, part.ChangedLevel);
        // The preview pass saves the pack variables for the group and the build pass loads them,
        // so both passes must meet the same breaks in the same order.
        if (part.HasPackVars) {
            if (build)
                env.Out.LoadSavedPackVars(changed);
            else
                env.Out.SavePackVarsForGroup(changed);
        }
        TGroupBy &changedLevel = *env.Groups.GetItem(changed);
        // The changed level moves to its next group while deeper ones start again at 1: a break of
        // level 1 in its group 3, with level 2 at 4, gives 4 and 1. HadExist and HadVisible still
        // describe the ended group here, so they must be read before the loop below clears them.
        changedLevel.GroupNoAll++;
        if (changedLevel.HadExist)
            changedLevel.GroupNoExist++;
        if (changedLevel.HadVisible)
            changedLevel.GroupNoVisible++;
        for (int l = changed; l < env.Groups.Count(); ++l) {
            TGroupBy &level = *env.Groups.GetItem(l);
            if (l > changed)
                level.GroupNoAll = 1;
            level.RowNoAll = level.RowNoExist = level.RowNoVisible = 0;
            level.HadExist = level.HadVisible = false;
        }
        // Back to the new record before data sets are refreshed and ROWSIF formulas run, as both
        // concern the group that starts now.
        if (build)
            for (int i = 0; i < env.Cols.Count(); ++i)
                env.Cols.GetItem(i)->ValueRef = &env.Cols.GetItem(i)->Value;
        if (part.PartDatasByLevel)
            env.Out.RefreshPartDatasets(changed, 1);
        if (part.ReportDatasByLevel)
            env.Out.RefreshDatasetsByLevel(changed, 1);
        if (build)
            ApplyRowsIf(env, changed);
        part.RowVisibility = rhtNone;
    }
    if (build && part.NewTableLevel >= 0) {
        env.Out.JoinPages();
        // Stays on the last saved head rather than running past the list.
        if (part.CurSavedHead + 1 < env.SavedHeads.Count())
            part.CurSavedHead++;
        if (part.NeedsPreview)
            env.Out.RestoreColLayout();
    }
    if (build && newRecord && part.HasBreaks && part.ChangedLevel >= 0)
        FireLevelEvent(env, part.ChangedLevel, false);
}

// With rhtNone it rebuilds visibility from RowsMode, starting at target; a level's mode fills its
// layer range and passes on to deeper levels. With another mode it overrides: a negative target
// touches just the body, a target past the last level only turns the body on, and a valid one
// covers that level's range, all deeper layers and the body. With three levels, target 1 and
// rhtDel, level 2 loses all ten layers.
void SetLayerVisibility(TGroupEnv &env, int target, TRowHideType mode)
{
    TPartGroupState &part = env.Part;
    const int count = env.Groups.Count();
    const TGroupBy *last = nullptr;
    if (mode == rhtNone) {
        TRowHideType running = rhtNone;
        for (int l = std::max(0, target); l < count; ++l) {
            TGroupBy &level = *env.Groups.GetItem(l);
            for (const TGroupLayer layer : kLayers)
                level.LayerVisibility[std::size_t(LayerSlot(layer))]
                    = inRange(level, layer) && level.RowsMode != rhtNone ? level.RowsMode : running;
            if (level.RowsMode != rhtNone)
                running = level.RowsMode;
            last = &level;
        }
        setBody(part, running);
    } else if (target < 0) {
        setBody(part, mode);
    } else if (target >= count) {
        part.ShowBody = true;
    } else {
        for (int l = target; l < count; ++l) {
            TGroupBy &level = *env.Groups.GetItem(l);
            for (const TGroupLayer layer : kLayers)
                if (l > target || inRange(level, layer))
                    level.LayerVisibility[std::size_t(LayerSlot(layer))] = mode;
            last = &level;
        }
        setBody(part, mode);
    }
    // last stays null when only the body was addressed, so the first rows keep their earlier
    // visibility.
    if (last && last->FromBodyRows > 0)
        part.FirstRowsVisibility = last->LayerVisibility[std::size_t(LayerSlot(glHText2))];
}

// Evaluates the rules of fromLevel and deeper, then applies all that hold. Outer rules are not
// evaluated again but keep their Holds, and must be reapplied because visibility is first rebuilt
// from scratch. Later rules override earlier ones where they overlap.
void ApplyRowsIf(TGroupEnv &env, int fromLevel)
{
    if (!env.Part.HasRowsIf)
        return;
    SetLayerVisibility(env, 0, rhtNone);
    env.RunState.InHead = false;
    const int keptLevel = env.RunState.CurrentLevel;
    try {
        for (int l = std::max(0, fromLevel); l < env.Groups.Count(); ++l) {
            TGroupBy &level = *env.Groups.GetItem(l);
            if (level.RowsIfRules.empty())
                continue;
            // Puts the totals of level l in use while its formulas run, one level at a time.
            TLevelTotalsScope totals(env, l);
            env.RunState.CurrentLevel = l;
            for (TRowsIfRule &rule : level.RowsIfRules)
                rule.Holds = rule.Formula && env.Out.EvalRowsIf(env, *rule.Formula);
        }
    } catch (...) {
        // A failing formula must not leave CurrentLevel on the level being tested, as later code
        // would then work with the wrong group.
        env.RunState.CurrentLevel = keptLevel;
        throw;
    }
    env.RunState.CurrentLevel = keptLevel;
    for (auto &level : env.Groups.Items)
        for (const TRowsIfRule &rule : level->RowsIfRules)
            if (rule.Holds)
                for (const auto &[mode, target] : rule.Changes)
                    SetLayerVisibility(env, target, mode);
}

namespace {

// The existing and visible rows of the level's group starting at BreakCount: the saved
// entries from there up to the one that closes the level.
std::pair<int, int> savedRows(const TGroupEnv &env, int level)
{
    int exist = 0, visible = 0;
    for (int e = std::max(0, env.Part.BreakCount); e < env.SavedTotals.Count(); ++e) {
        const TSaveTtl &entry = env.SavedTotals.Items[std::size_t(e)];
        exist += entry.TtlExistRows;
        visible += entry.TtlVisibleRows;
        // The closing entry is added before the stop. For level 1, entries of levels 2, 2 and 1
        // with 4, 3 and 5 rows give 12.
        if (entry.TtlLevel <= level)
            break;
    }
    return {exist, visible};
}

// Rules come in two pairs: 0 and 1 compare existing rows, 2 and 3 visible rows. The visible pair
// wins if rule 2 has a mode, and the second rule of a pair is tried only when the first does not
// hold. If none holds, the default result is returned.
TRowsLessResult rowsLess(const TGroupEnv &env, int level, bool tail)
{
    TRowsLessResult result;
    if (level < 0 || level >= env.Groups.Count())
        return result;
    const TGroupBy &own = *env.Groups.GetItem(level);
    const auto &rules = tail ? own.TailLessRules : own.HeadLessRules;
    const auto [exist, visible] = savedRows(env, level);
    int first = 0, rows = exist;
    if (rules[2].Mode != rhtNone) {
        first = 2;
        rows = visible;
    } else if (rules[0].Mode == rhtNone) {
        return result;
    }
    const TRowsLessRule *holding = nullptr;
    // For a tail one row is taken off before the first comparison: with Count 5 and 5 rows the
    // head rule fails, while the tail rule holds as 4 is below 5.
    if ((tail ? rows - 1 : rows) < rules[std::size_t(first)].Count)
        holding = &rules[std::size_t(first)];
    else if (rules[std::size_t(first + 1)].Mode != rhtNone
        && rows < rules[std::size_t(first + 1)].Count)
        holding = &rules[std::size_t(first + 1)];
    if (!holding)
        return result;
    result.Mode = holding->Mode;
    result.Parts = holding->Parts;
    const int all = tail ? kTailPartsAll : kHeadPartsAll;
    // Keep turns false only if the rule deletes and its mask covers every part; hiding, or
    // deleting some parts, still leaves something to write.
    result.Keep = !(holding->Mode == rhtDel && (holding->Parts & all) == all);
    return result;
}

} // namespace

// BreakCount must stand at the group's first saved entry, since the rows are counted from there; a
// level outside the list gives the default result.
TRowsLessResult HeadRowsLess(const TGroupEnv &env, int level)
{
    return rowsLess(env, level, false);
}

TRowsLessResult TailRowsLess(const TGroupEnv &env, int level)
{
    return rowsLess(env, level, true);
}

} // namespace kiv
