/*
 * Turns the mark keys of a report into rules, and restyles cells or changes row visibility by
 * them. The key handlers build the rules step by step: startMark opens one, and the sub-keys write
 * through DefMark, DefCase and DefProp, so their order counts. RunMarkFormulas then resets each
 * column to its body style, evaluates the rules that are due, compares the results with the case
 * values and merges the styles of matching cases into what CurCellProp points to. Choices made by
 * level rules stay in the columns until a group change clears them; row rules are evaluated on
 * each run.
 */
#include "reports/build/kivvorn_marks.h"

#include "platform/core/numbertext.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_groups.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/language/kivvornvalues.h"
#include "reports/output/kivvornstyles.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace kiv {

namespace {

// A star adds the body to the default layers, which a rule gets when it names no layers.
constexpr std::uint32_t kStarMarkLayers = kDefaultMarkLayers | MarkLayerBit(glBody);

// The whole text must be a number: "2" passes, while "2x", " 2" and an empty text fail. A minus
// sign is accepted, so the caller checks the range.
bool levelNumber(std::string_view text, int &value)
{
    const char *end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end;
}

// Variant equality as a formula compares: Null equals Null; values of kinds that cannot be
// compared raise the Variant's conversion error, which ends the run.
bool markValueEquals(const Variant &value, const Variant &caseValue)
{
    // Null is settled here, so the comparison below only gets two non-null values.
    if (value.isNull() || caseValue.isNull())
        return value.isNull() && caseValue.isNull();
    return VarCompareValue(value, caseValue) == vrEqual;
}

bool caseMatches(const TMarkCaseRec &rec, const Variant &value)
{
    for (int i = 0; i < rec.ValueCount && i < TMarkCaseRec::kMaxValues; ++i)
        if (markValueEquals(value, rec.Values[std::size_t(i)]))
            return true;
    return false;
}

const TCellProp &propsOf(const TMarkCaseRec &rec)
{
    return rec.CellProp ? *rec.CellProp : EmptyCellProp;
}

// Without a run, the merge is given a null pointer and 0 in its place.
void mergeInto(TMarkEnv &env, TCellProp &target, const TCellProp &base, const TCellProp &over)
{
    if (env.Run)
        MergeCellProps(*env.Run, target, base, over);
    else
        MergeCellProps(nullptr, 0, target, base, over);
}

// A callback in the environment takes precedence over the compiled formula; a rule with neither
// yields an empty Variant.
Variant evaluate(TMarkEnv &env, TMark &mark)
{
    if (env.Evaluate)
        return env.Evaluate(mark);
    return mark.Formula ? mark.Formula->Execute() : Variant();
}

// Runs the rules with the column as the current one, restoring the current column after.
template<class Body> void withCurrentColumn(TCol *col, Body body)
{
    TVornBuildState &state = VornBuildState();
    TCol *const saved = state.CurrentColumn;
    state.CurrentColumn = col;
    try {
        body();
    } catch (...) {
        // Formulas and comparisons can throw, and the current column is shared state, so it is put
        // back before the error travels on.
        state.CurrentColumn = saved;
        throw;
    }
    state.CurrentColumn = saved;
}

// A CurColOnly case touches just the column that withCurrentColumn has set, even if it is bound to
// others as well.
bool skippedByCurCol(const TMarkCaseRec &rec, const TCol &col)
{
    return rec.CurColOnly && &col != VornBuildState().CurrentColumn;
}

void applyRowMarkCase(TMarkEnv &env, const TMarkCaseRec &rec)
{
    for (int i = 0; i < env.Cols.Count(); ++i) {
        TCol &col = *env.Cols.GetItem(i);
        if (!col.Shown || skippedByCurCol(rec, col))
            continue;
        // Targets are compared by address, so a case record must not move once columns are bound
        // to it.
        if (std::find(col.RowMarkTargets.begin(), col.RowMarkTargets.end(), &rec)
            == col.RowMarkTargets.end())
            continue;
        // On the first match the base is the style the column had so far. From then on CurCellProp
        // is MarkCellProp itself, so target and base are one object and each further case stacks
        // on the earlier ones.
        mergeInto(env, col.MarkCellProp, *col.CurCellProp, propsOf(rec));
        col.CurCellProp = &col.MarkCellProp;
    }
}

void selectLevelMarkCase(TMarkEnv &env, TMarkCaseRec &rec, int level)
{
    for (int i = 0; i < env.Cols.Count(); ++i) {
        TCol &col = *env.Cols.GetItem(i);
        if (!col.Shown || skippedByCurCol(rec, col))
            continue;
        for (auto &[target, chosen] : col.LevelMarkTargets) {
            if (target == &rec) {
                // A non-null chosen pointer is what marks the case as selected, so a case without
                // styles still needs an object to point to.
                if (!rec.CellProp)
                    rec.CellProp = std::make_shared<TCellProp>(); // every property unset
                chosen = rec.CellProp.get();
                break;
            }
        }
    }
    // Keeps the first level stored since the last reset. This is the changed level under
    // evaluation, not the rule's own, and any value from 0 up makes RunMarkFormulas apply body
    // styles.
    if (env.Flags.BodyMarkLevel == -1 && (rec.Layers & MarkLayerBit(glBody)))
        env.Flags.BodyMarkLevel = level;
}

} // namespace

void ParseMarkCaseValues(const AnsiString &text, TMarkCaseRec &rec)
{
    rec.Values = {};
    // An empty text stands for one value, an empty string, and not for a case with no values,
    // which could never match.
    if (text.empty()) {
        rec.ValueCount = 1;
        rec.Values[0] = Variant(QString());
        return;
    }
    std::vector<Variant> values;
    rec.ValueCount = ParseValueList(text, values, TMarkCaseRec::kMaxValues);
    // The count may not exceed the fixed array; the loop below is also bounded by the values
    // actually delivered.
    rec.ValueCount = std::min(rec.ValueCount, TMarkCaseRec::kMaxValues);
    for (int i = 0; i < rec.ValueCount && i < int(values.size()); ++i)
        rec.Values[std::size_t(i)] = values[std::size_t(i)];
}

// Without a star, a non-empty list starts from no layers and so replaces the default set. Items
// then add their section or, with a leading minus, remove it, from left to right.
std::uint32_t ParseMarkLayers(std::string_view text)
{
    if (text.empty())
        return kDefaultMarkLayers;
    // The star is looked for anywhere in the text, so its layers are in place before the first
    // removal is handled.
    std::uint32_t layers = text.find('*') != std::string_view::npos ? kStarMarkLayers : 0;
    if (text == "*")
        return layers;
    int pos = 1;
    AnsiString item;
    while (pos <= int(text.size())) {
        NextItem(item, text, pos, ',');
        TrimInPlace(item);
        const bool remove = !item.empty() && item[0] == '-';
        if (remove)
            item.erase(0, 1);
        int offset = 0;
        const int section = ParseReportSection(StrUpper(item), offset);
        // A name that is not a known section is skipped without an error.
        if (section == glNone)
            continue;
        if (remove)
            layers &= ~MarkLayerBit(section);
        else
            layers |= MarkLayerBit(section);
    }
    return layers;
}

// Splits an argument such as "A,B;levels:0,x,2;layers:*". Fields becomes "A,B", Levels becomes 0
// and 2 because x is no number, and Layers becomes the star set. The prefixes work in upper or
// lower case and the parts in any order; parts after the third are not read.
void ParseMarkFieldArg(const AnsiString &text, int ruleLevel, int levelCount, TMarkCaseRec &rec)
{
    AnsiString levels;
    AnsiString layers;
    rec.Fields.clear();
    int pos = 1;
    AnsiString part;
    for (int parts = 0; parts < 3 && pos <= int(text.size()); ++parts) {
        NextItemEsc(part, text, pos, ';');
        TrimInPlace(part);
        // Both prefixes are 7 characters long. A shorter part comes back whole from substr and
        // falls through to Fields.
        const AnsiString head = StrUpper(part.substr(0, 7));
        if (head == "LEVELS:")
            levels = part.substr(7);
        else if (head == "LAYERS:")
            layers = part.substr(7);
        else
            rec.Fields = part;
    }
    TrimInPlace(levels);
    TrimInPlace(layers);
    rec.Levels.clear();
    if (levels.empty()) {
        // With no levels named, the case applies to the level the rule has at this moment.
        rec.Levels.push_back(ruleLevel);
    } else if (levels == "*") {
        for (int level = 0; level < levelCount; ++level)
            rec.Levels.push_back(level);
    } else {
        int at = 1;
        AnsiString item;
        while (at <= int(levels.size())) {
            NextItem(item, levels, at, ',');
            TrimInPlace(item);
            int level = 0;
            if (levelNumber(item, level) && level >= 0)
                rec.Levels.push_back(level);
        }
    }
    rec.Layers = ParseMarkLayers(layers);
}

int MarkRowMode(std::string_view word, int reportType)
{
    return int(ResolveHideMode(reportType, TRowHideType(ParseHideMode(StrUpper(word)))));
}

void ApplyMarkSides(
    TCellProp &prop, TMarkSides kind, std::string_view value, int sideBits, double charWidth)
{
    // Bits 3 to 6 hold the sides. Side bits 8 and 32 make 40, and 40 >> 3 gives mask 5. With no
    // side named the mask is 15, meaning all four.
    int mask = ((sideBits >> 3) & 15);
    if (mask == 0)
        mask = 15;
    switch (kind) {
    case TMarkSides::BorderWidths:
        CellPropSetBorderWidths(prop, value, mask, charWidth);
        break;
    case TMarkSides::BorderColors:
        CellPropSetBorderColors(prop, value, mask);
        break;
    case TMarkSides::BorderStyles:
        CellPropSetBorderStyles(prop, value, mask);
        break;
    case TMarkSides::Margins:
        CellPropSetMargins(prop, value, mask, charWidth);
        break;
    }
}

// Has to run when the key ends, because the sub-keys set Level and ForFields after the rule is
// created. A level below 0 means a row rule.
void EndMarkKey(const TMark &mark, TMarkFlags &flags)
{
    if (mark.Level < 0) {
        flags.HasRowMarks = true;
        if (mark.ForFields.empty())
            flags.HasRowMarksNoFor = true;
    } else if (mark.ForFields.empty()) {
        flags.HasLevelMarksNoFor = true;
    }
}

// Cases are not exclusive: each one that matches is applied in order, the later over the earlier,
// and ELSE applies only if none matched.
void MatchRowMarkCases(TMarkEnv &env, TMark &mark, const Variant &value)
{
    bool matched = false;
    for (TMarkCase &markCase : mark.Cases) {
        TMarkCaseRec &rec = markCase.Rec;
        if (!caseMatches(rec, value))
            continue;
        matched = true;
        // A RowMode of 0 leaves the visibility as earlier cases or rules set it.
        if (rec.RowMode != 0) {
            env.RowVisibility = TRowHideType(rec.RowMode);
            if (rec.RowMode == rhtDel)
                return; // a deleted row takes no more of this rule
        }
        applyRowMarkCase(env, rec);
    }
    if (!matched && mark.HasElse)
        applyRowMarkCase(env, mark.ElseCase);
}

// Only records the choice; ApplyMarkStyles merges the styles later. RowMode plays no part for
// level rules.
void MatchLevelMarkCases(TMarkEnv &env, TMark &mark, const Variant &value, int level)
{
    bool matched = false;
    for (TMarkCase &markCase : mark.Cases) {
        if (!caseMatches(markCase.Rec, value))
            continue;
        matched = true;
        selectLevelMarkCase(env, markCase.Rec, level);
    }
    if (!matched && mark.HasElse)
        selectLevelMarkCase(env, mark.ElseCase, level);
}

// A change at a level also restarts the levels inside it. With level 1, choices of level 0 rules
// stay, while those of levels 1 and 2 are dropped and evaluated again.
void EvaluateLevelMarks(TMarkEnv &env, int level)
{
    // Cleared first, since matching only ever sets a choice: a case that no longer matches would
    // otherwise keep its style.
    for (int i = 0; i < env.Cols.Count(); ++i)
        for (auto &[rec, chosen] : env.Cols.GetItem(i)->LevelMarkTargets)
            if (rec->MarkLevel >= level)
                chosen = nullptr;
    if (env.Flags.BodyMarkLevel >= level)
        env.Flags.BodyMarkLevel = -1;
    if (env.Flags.HasLevelMarksNoFor) {
        for (int m = 0; m < env.Marks.Count(); ++m) {
            TMark &mark = *env.Marks.GetItem(m);
            if (mark.Level >= level && mark.ForFields.empty())
                MatchLevelMarkCases(env, mark, evaluate(env, mark), level);
        }
    }
    if (env.Flags.HasForMarks) {
        for (int i = 0; i < env.Cols.Count(); ++i) {
            TCol *col = env.Cols.GetItem(i);
            // A rule with a FOR list is evaluated once for each column it is bound to, as its
            // formula may depend on the current column.
            withCurrentColumn(col, [&] {
                for (TMark *mark : col->LevelForMarks)
                    if (mark->Level >= level)
                        MatchLevelMarkCases(env, *mark, evaluate(env, *mark), level);
            });
        }
    }
}

// A level below 0 asks for the body: the case's level list is then ignored and the result goes to
// MarkCellProp. Other levels use LevelMarkCellProp, so they don't overwrite the row's styles. The
// caller must have set CurCellProp, which is the base of the first merge.
void ApplyMarkStyles(TMarkEnv &env, int level, int layer)
{
    for (int i = 0; i < env.Cols.Count(); ++i) {
        TCol &col = *env.Cols.GetItem(i);
        for (const auto &[rec, chosen] : col.LevelMarkTargets) {
            if (!chosen || !(rec->Layers & MarkLayerBit(layer)))
                continue;
            if (level >= 0
                && std::find(rec->Levels.begin(), rec->Levels.end(), level) == rec->Levels.end())
                continue;
            TCellProp &target = level < 0 ? col.MarkCellProp : col.LevelMarkCellProp;
            mergeInto(env, target, *col.CurCellProp, *chosen);
            col.CurCellProp = &target;
        }
    }
}

void RunMarkFormulas(TMarkEnv &env)
{
    // Needed on every run, even without rules: otherwise the styles merged for the previous row
    // would be the base for this one.
    for (int i = 0; i < env.Cols.Count(); ++i) {
        TCol &col = *env.Cols.GetItem(i);
        col.CurCellProp = &col.BodyCellProp;
    }
    if (env.RowSpanStyles)
        env.RowSpanStyles();
    if (!env.Flags.HasMarks)
        return;
    if (env.Flags.HasLevelMarks) {
        // Below 0 no group has changed, and the choices made on an earlier row still hold.
        if (env.ChangedLevel >= 0)
            EvaluateLevelMarks(env, env.ChangedLevel);
        // Comes before the row rules so that their styles are merged over those of the level
        // rules.
        if (env.Flags.BodyMarkLevel >= 0)
            ApplyMarkStyles(env, -1, glBody);
    }
    if (!env.Flags.HasRowMarks)
        return;
    if (env.Flags.HasRowMarksNoFor) {
        for (int m = 0; m < env.Marks.Count(); ++m) {
            TMark &mark = *env.Marks.GetItem(m);
            if (mark.Level < 0 && mark.ForFields.empty())
                MatchRowMarkCases(env, mark, evaluate(env, mark));
        }
    }
    if (env.Flags.HasForMarks) {
        for (int i = 0; i < env.Cols.Count(); ++i) {
            TCol *col = env.Cols.GetItem(i);
            withCurrentColumn(col, [&] {
                for (TMark *mark : col->RowForMarks)
                    MatchRowMarkCases(env, *mark, evaluate(env, *mark));
            });
        }
    }
}

namespace {

// The part's rules, emptied at the start of each report.
class TMarksHeld : public TPartHeld<TMarks>
{
public:
    void ResetForReport() override { Value = TMarks(); }
};

// The same four bits that ApplyMarkSides shifts down: 120 >> 3 is 15.
constexpr int kMarkSideBits = 8 | 16 | 32 | 64;

TMarks &marksOf(TRF *run)
{
    return PartMarks(*run);
}

// The frame of the top-level key being run: its sub-keys' side bits.
std::int32_t *sideFlags(TRF *run)
{
    if (!run->Pars || run->Pars->Executed.empty())
        return nullptr;
    return &run->Pars->Executed.back().Flags;
}

// At least 1, so that a level list of "*" yields level 0 in a part without groups.
int partLevelCount(TRF *run)
{
    auto *groups = CurPart(*run).List<TGroupBys>(TPartList::Groups);
    return groups && groups->Count() > 0 ? groups->Count() : 1;
}

void startMark(TRF *run)
{
    const AnsiString formula = run->NextArgExpanded();
    TMarks &marks = marksOf(run);
    TMark *mark = marks.Add();
    marks.DefMark = mark;
    // Until a CASE or ELSE follows, style and row keys have no target and change nothing.
    marks.DefCase = nullptr;
    marks.DefProp = nullptr;
    marks.Flags.HasMarks = true;
    CurPart(*run).Marking = true; // the column set-up binds the rules to the columns
    mark->Formula = std::shared_ptr<TCompileCode>(CompileFormula(run, formula));
}

void endMark(TRF *run)
{
    TMarks &marks = marksOf(run);
    if (marks.DefMark)
        EndMarkKey(*marks.DefMark, marks.Flags);
}

void startFor(TRF *run)
{
    TMarks &marks = marksOf(run);
    // Read before the test for a rule, so the argument is consumed even when there is none.
    const AnsiString fields = run->NextArgExpanded();
    if (!marks.DefMark)
        return;
    marks.DefMark->ForFields = fields;
    marks.Flags.HasForMarks = true;
}

void startForLevel(TRF *run)
{
    TMarks &marks = marksOf(run);
    const int level = StrToInt(fromAnsi(TrimText(run->NextArgExpanded())));
    if (!marks.DefMark)
        return;
    marks.DefMark->Level = level;
    marks.Flags.HasLevelMarks = true;
}

void startCase(TRF *run)
{
    const AnsiString values = run->NextArgExpanded();
    const AnsiString fields = run->NextArgExpanded();
    TMarks &marks = marksOf(run);
    if (!marks.DefMark)
        return;
    TMarkCaseRec &rec = marks.DefMark->Cases.emplace_back().Rec;
    ParseMarkCaseValues(values, rec);
    // The rule's level serves as the default here, so the key that sets it has to come before the
    // cases that rely on it.
    ParseMarkFieldArg(fields, marks.DefMark->Level, partLevelCount(run), rec);
    rec.CellProp = std::make_shared<TCellProp>();
    rec.RowMode = 0;
    // Points into the list of cases; the next CASE sets it anew after the list has grown.
    marks.DefCase = &rec;
    marks.DefProp = rec.CellProp.get();
}

void startElse(TRF *run)
{
    const AnsiString fields = run->NextArgExpanded();
    TMarks &marks = marksOf(run);
    if (!marks.DefMark)
        return;
    TMark &mark = *marks.DefMark;
    mark.HasElse = true;
    // A fresh record, so a second ELSE in one rule replaces the first entirely.
    mark.ElseCase = TMarkCaseRec();
    ParseMarkFieldArg(fields, mark.Level, partLevelCount(run), mark.ElseCase);
    mark.ElseCase.CellProp = std::make_shared<TCellProp>();
    marks.DefCase = nullptr; // ROW addresses a case: under ELSE it changes nothing
    marks.DefProp = mark.ElseCase.CellProp.get();
}

// One handler serves all plain style keys, with the setter as template argument. The text goes to
// the CASE or ELSE opened last.
template<void (*Setter)(TCellProp &, std::string_view)> void startStyle(TRF *run)
{
    const AnsiString text = run->NextArgExpanded();
    if (TCellProp *prop = marksOf(run).DefProp)
        Setter(*prop, text);
}

void startRotate(TRF *run)
{
    const AnsiString text = TrimText(run->NextArgExpanded());
    TCellProp *prop = marksOf(run).DefProp;
    std::int32_t degrees = 0;
    // Text that is not a number counts as no rotation.
    if (!TryStrToInt(fromAnsi(text), degrees))
        degrees = 0;
    if (prop)
        prop->Rotation = std::int16_t(degrees);
}

void startRow(TRF *run)
{
    const AnsiString word = TrimText(run->NextArgExpanded());
    // The word is resolved for the report format now, so matching only has to copy the stored
    // mode.
    if (TMarkCaseRec *rec = marksOf(run).DefCase)
        rec->RowMode = MarkRowMode(word, run->RepFormat);
}

// Only notes the kind and value, because the sides arrive as sub-keys after this. Their bits are
// cleared first so that none are left from before, and endSides applies the whole.
template<TMarkSides Kind> void startSides(TRF *run)
{
    TMarks &marks = marksOf(run);
    marks.DefSides = int(Kind);
    marks.DefSideValue = TrimText(run->NextArgExpanded());
    if (std::int32_t *flags = sideFlags(run))
        *flags &= ~kMarkSideBits;
}

void endSides(TRF *run)
{
    TMarks &marks = marksOf(run);
    std::int32_t *flags = sideFlags(run);
    if (marks.DefProp)
        ApplyMarkSides(*marks.DefProp, TMarkSides(marks.DefSides), marks.DefSideValue,
            flags ? *flags : 0, CurPart(*run).CharWidth);
}

// Lists the same keys that RegisterMarkKeys gives handlers to; a new key belongs in both.
constexpr int kMarkRows[] = {keyMark, parMarkFor, parMarkForLevel, parMarkCase, parMarkColor,
    parMarkBgColor, parMarkFont, parMarkSize, parMarkStyle, parMarkRotate, parMarkRow,
    parMarkBorder, parMarkBorderColor, parMarkBorderStyle, parMarkMarg, parMarkElse};

} // namespace

// Creates the part's rules on first use. The reference stays valid after the move below, which
// hands over the pointer and leaves the object in place.
TMarks &PartMarks(TRF &run)
{
    TReportPart &part = CurPart(run);
    if (auto *marks = part.List<TMarks>(TPartList::Marks))
        return *marks;
    auto held = std::make_unique<TMarksHeld>();
    TMarks &marks = held->Value;
    part.Lists[std::size_t(TPartList::Marks)] = std::move(held);
    return marks;
}

void RegisterMarkKeys(TKeyProcArray &procs)
{
    const auto start = [&procs](int row, TKeyProcFn fn) { procs[std::size_t(row)].Start = fn; };
    start(keyMark, startMark);
    procs[keyMark].End = endMark;
    start(parMarkFor, startFor);
    start(parMarkForLevel, startForLevel);
    start(parMarkCase, startCase);
    start(parMarkElse, startElse);
    start(parMarkColor, startStyle<CellPropSetColor>);
    start(parMarkBgColor, startStyle<CellPropSetBgColor>);
    start(parMarkFont, startStyle<CellPropSetFontName>);
    start(parMarkSize, startStyle<CellPropSetFontSize>);
    start(parMarkStyle, startStyle<CellPropSetStyle>);
    start(parMarkRotate, startRotate);
    start(parMarkRow, startRow);
    start(parMarkBorder, startSides<TMarkSides::BorderWidths>);
    start(parMarkBorderColor, startSides<TMarkSides::BorderColors>);
    start(parMarkBorderStyle, startSides<TMarkSides::BorderStyles>);
    start(parMarkMarg, startSides<TMarkSides::Margins>);
    // These four share one end handler, which tells them apart by the kind kept in DefSides.
    for (int row : {parMarkBorder, parMarkBorderColor, parMarkBorderStyle, parMarkMarg})
        procs[std::size_t(row)].End = endSides;
}

// The span refers to a constant array of static lifetime, so callers may keep it.
std::span<const int> MarkKeyRows()
{
    return kMarkRows;
}

} // namespace kiv
