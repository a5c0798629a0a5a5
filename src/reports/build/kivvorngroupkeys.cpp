/*
 * Handlers that build the grouping levels of the current part, and the layout-key state they share
 * with the other layout keys. GROUPBY appends a level and records its index in CurGroupIndex; the
 * sub-keys then reach that level through CurGroup. BREAK, MIN and LEVEL may also stand outside
 * GROUPBY, so they go through SelectKeyLevel, which first puts the index back to 0. Without a
 * current part there is no level, yet the arguments are still read, so that the next key starts at
 * the right place.
 */
#include "reports/build/kivvorngroupkeys.h"

#include "platform/core/numbertext.h"
#include "reports/build/kivvorn_groups.h"
#include "reports/build/kivvorn_hpages.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornkeyargs.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornformatstring.h"

#include <array>

namespace kiv {

// Both are defined here because the header only declares THVornPages, and the unique_ptr that
// holds it needs the complete type to destroy it.
TLayoutKeyState::TLayoutKeyState() = default;
TLayoutKeyState::~TLayoutKeyState() = default;

TLayoutKeyState &LayoutKeys(TRF &run)
{
    TBuildRun &build = BuildRun(run);
    if (!build.LayoutKeys)
        build.LayoutKeys = std::make_shared<TLayoutKeyState>();
    return *build.LayoutKeys;
}

THVornPages &LayoutPages(TRF &run)
{
    TLayoutKeyState &state = LayoutKeys(run);
    if (!state.Pages)
        state.Pages = std::make_unique<THVornPages>();
    return *state.Pages;
}

double PartCharWidth(TRF &run)
{
    const TReportPart *part = BuildRun(run).CurPart;
    return part ? part->CharWidth : run.CharWidth;
}

TGroupBys *CurGroups(TRF &run)
{
    TBuildRun &build = BuildRun(run);
    TGroupBys *groups = TBuildRun::ListOf<TGroupBys>(build.Groups);
    // Runs on every call, and CurGroups is called again for each sub-key, so InitGroupBys must
    // leave levels that are already set up as they are.
    if (groups)
        InitGroupBys(*groups);
    return groups;
}

TGroupBy *CurGroup(TRF &run)
{
    TGroupBys *groups = CurGroups(run);
    if (!groups)
        return nullptr;
    TLayoutKeyState &state = LayoutKeys(run);
    // The index outlives the part it was set for. If it was 2 and the current part has one level,
    // it goes back to 0, and the corrected value is stored for the handlers that read
    // CurGroupIndex directly.
    if (state.CurGroupIndex < 0 || state.CurGroupIndex >= groups->Count())
        state.CurGroupIndex = 0;
    return groups->GetItem(state.CurGroupIndex);
}

TGroupBy *SelectKeyLevel(TRF &run)
{
    // Only under GROUPBY does the index of its new level stand; a top-level key must not change
    // the level left over from an earlier GROUPBY.
    if (!run.Pars || run.Pars->CurKey != keyGroupBy)
        LayoutKeys(run).CurGroupIndex = 0;
    return CurGroup(run);
}

bool ParseBreakWhen(std::string_view word, int &offset)
{
    offset = 0;
    AnsiString rest;
    if (KeyArgValuePrefix(keyBreak, 0, word, rest) != 1)
        return false;
    const std::size_t sign = rest.find_first_not_of(' ');
    if (sign == AnsiString::npos)
        return true;
    // With "+2" after the word the offset is 1 * 2 = 2, with "-1" it is -1 * 1 = -1. With "3" the
    // first character is no sign, so the factor 0 makes the offset 0.
    const int factor = rest[sign] == '+' ? 1 : rest[sign] == '-' ? -1 : 0;
    // A sign at the very end is fine: the view is then empty, and the default 0 is used.
    const QString number = fromAnsi(TrimText(std::string_view(rest).substr(sign + 1)));
    offset = StrToIntDef(number, 0) * factor;
    return true;
}

namespace {

TReportPart *partOf(TRF &run)
{
    return BuildRun(run).CurPart;
}

// A count argument: a text that is not an integer ends the key with the conversion error.
int countArg(TRF *run)
{
    return StrToInt(fromAnsi(TrimText(run->NextArgExpanded())));
}

void startGroupBy(TRF *run)
{
    const AnsiString fields = run->NextArgExpanded();
    TGroupBys *groups = CurGroups(*run);
    if (!groups)
        return;
    TGroupBy *level = groups->Add();
    // Reset comes before any field is set, since it would wipe the new level's settings.
    level->Reset();
    level->FieldsText = fields;
    const int index = groups->Count() - 1;
    LayoutKeys(*run).CurGroupIndex = index;
    // The first EACHROW level wins; a later one does not move EachRowLevel.
    if (groups->EachRowLevel < 0 && SameTextNoCase(TrimText(fields), "EACHROW"))
        groups->EachRowLevel = index;
}

void startBreak(TRF *run)
{
    TGroupBy *level = SelectKeyLevel(*run);
    const AnsiString when = run->NextArgExpanded();
    if (level)
        level->SheetNameFormat.reset();
    int offset = 0;
    if (!ParseBreakWhen(when, offset)) {
        if (level)
            level->BreakKind = btNone;
        // The second argument is not needed here but must be passed over, or it would be taken for
        // the next thing to read.
        run->SkipArgs(1);
        return;
    }
    // Raw, because the rest of this word may be a sheet name template, compiled below rather than
    // expanded now.
    const AnsiString kindWord = run->NextArg();
    AnsiString sheet;
    const int kind = KeyArgValuePrefix(keyBreak, 1, kindWord, sheet);
    if (!level)
        return;
    level->BreakOffset = offset;
    // The range test comes before the cast, so an unknown word becomes btNone and not a value
    // outside the enumeration.
    level->BreakKind = kind >= btNone && kind <= btFile ? TBreakType(kind) : btNone;
    // BREAK to a sheet without a name gets a default template that contains the sheet number.
    if (level->BreakKind == btSheet)
        level->SheetNameFormat
            = CompileFormatString(sheet.empty() ? toAnsi(u"Лист[?SheetNum]") : sheet, run, false);
}

void startBreakPage(TRF *run)
{
    const AnsiString word = run->NextArgExpanded();
    LayoutKeys(*run).BreakPageMayFollow = KeyArgValueFlag(keyBreakPage, 0, word) == 1;
}

// MIN's and MAX's kind: Rows 0, SubRows 1, another word -4; SubRows marks the part.
void setLimitKind(TRF *run, TRowGrpConstrMeasure &target, int row, const AnsiString &word)
{
    const int kind = KeyArgValueIndex(row, 0, word);
    target = TRowGrpConstrMeasure(kind);
    TReportPart *part = partOf(*run);
    if (!part)
        return;
    if (kind == rgmSubRows)
        part->HasSubRowLimits = true;
    // One value for the whole part: the last MIN or MAX read decides it.
    part->MaxMinLevel = LayoutKeys(*run).CurGroupIndex;
}

void startMin(TRF *run)
{
    TGroupBy *level = SelectKeyLevel(*run);
    const AnsiString kind = run->NextArgExpanded();
    TRowGrpConstrMeasure measure = rgmRows;
    setLimitKind(run, measure, keyMin, kind);
    if (level)
        level->MinMeasure = measure;
    // Converted with or without a level, so a bad count ends the key with an error in both cases.
    const int count = countArg(run);
    if (level)
        level->MinCount = count;
}

void startMax(TRF *run)
{
    // MAX is a sub-key of GROUPBY, so the level is already chosen; MIN can stand alone and has to
    // select it.
    TGroupBy *level = CurGroup(*run);
    const AnsiString kind = run->NextArgExpanded();
    TRowGrpConstrMeasure measure = rgmRows;
    setLimitKind(run, measure, parGroupByMax, kind);
    if (level)
        level->MaxMeasure = measure;
    const int count = countArg(run);
    const AnsiString action = run->NextArgExpanded();
    if (!level)
        return;
    level->MaxCount = count;
    const int mode = KeyArgValueIndex(parGroupByMax, 2, action);
    // An unknown action falls back to rgaNewGroup.
    level->MaxMode
        = mode >= 0 && mode < kRowGrpConstrActionCount ? TRowGrpConstrAction(mode) : rgaNewGroup;
}

void startContinue(TRF *run)
{
    const AnsiString word = run->NextArgExpanded();
    const bool next = KeyArgValueFlag(parGroupByContinue, 0, word) == 1;
    if (TGroupBy *level = CurGroup(*run))
        level->ContinueNextPart = next;
    // The run's flags are only raised here: a later level that does not continue clears its own
    // flag but not these.
    if (next) {
        run->ContinueParts = true;
        run->ContinueNext = true;
    }
}

void startLevel(TRF *run)
{
    if (TGroupBy *level = SelectKeyLevel(*run))
        level->InOutline = true;
}

TRowHideType hideMode(TRF *run, const AnsiString &word)
{
    // The word is resolved against the report type as the key is read, so the level stores a mode
    // already fitted to the output.
    return ResolveHideMode(run->ReportType, TRowHideType(ParseHideMode(word)));
}

void startLevelRows(TRF *run)
{
    const AnsiString word = run->NextArgExpanded();
    if (TGroupBy *level = CurGroup(*run))
        level->RowsMode = hideMode(run, word);
}

void startLevelHide(TRF *run)
{
    if (TGroupBy *level = CurGroup(*run))
        level->RowsMode = rhtHide;
}

// Starts a rule that has a condition but no changes yet; the INLEVEL sub-keys add the changes to
// the last rule.
void startRowsIf(TRF *run)
{
    const AnsiString condition = run->NextArgExpanded();
    if (TReportPart *part = partOf(*run))
        part->RowsIf = true;
    TGroupBy *level = CurGroup(*run);
    if (!level)
        return;
    TRowsIfRule &rule = level->RowsIfRules.emplace_back();
    rule.Formula = CompileFormula(run, condition);
}

// INLEVEL's level: BODY -1, CURLEVEL the level being configured, a number, else -2.
int inLevelTarget(TRF *run, const AnsiString &word)
{
    const AnsiString upper = StrUpper(TrimText(word));
    if (upper == "BODY")
        return -1;
    if (upper == "CURLEVEL")
        return LayoutKeys(*run).CurGroupIndex;
    return StrToIntDef(fromAnsi(upper), -2);
}

void startInLevel(TRF *run)
{
    const AnsiString target = run->NextArgExpanded();
    const AnsiString mode = run->NextArgExpanded();
    TGroupBy *level = CurGroup(*run);
    // INLEVEL means nothing without a ROWSIF before it on the same level, and is then ignored.
    if (!level || level->RowsIfRules.empty())
        return;
    // The pair holds the mode first and the target second, the reverse of the argument order.
    level->RowsIfRules.back().Changes.emplace_back(hideMode(run, mode), inLevelTarget(run, target));
}

// Shared by FROM and TO: the text gives a section and, through offset, a number of body rows;
// offset starts at 0.
void setSection(TRF *run, bool to)
{
    const AnsiString text = run->NextArgExpanded();
    TGroupBy *level = CurGroup(*run);
    if (!level)
        return;
    int offset = 0;
    const auto section = TGroupLayer(ParseReportSection(text, offset));
    if (to) {
        level->ToLayer = section;
        level->ToBodyRows = offset;
    } else {
        level->FromLayer = section;
        level->FromBodyRows = offset;
    }
}

void startLevelFrom(TRF *run)
{
    setSection(run, false);
}

void startLevelTo(TRF *run)
{
    setSection(run, true);
}

// GROUPBY's own LEVEL, HEAD, TAIL, BREAK and MIN rows are references to the top-level keys.
constexpr std::array kGroupRows {int(keyBreak), int(keyBreakPage), int(keyMin), int(keyGroupBy),
    int(parGroupByMax), int(parGroupByContinue), int(keyLevel), int(parLevelRows),
    int(parLevelRowsIf), int(parLevelRowsIfInLevel), int(parLevelHide), int(parLevelFrom),
    int(parLevelTo)};

} // namespace

void RegisterGroupKeys(TKeyProcArray &procs)
{
    // These rows get a start handler and no end handler, as each one stores its result at once.
    procs[keyGroupBy].Start = startGroupBy;
    procs[keyBreak].Start = startBreak;
    procs[keyBreakPage].Start = startBreakPage;
    procs[keyMin].Start = startMin;
    procs[parGroupByMax].Start = startMax;
    procs[parGroupByContinue].Start = startContinue;
    procs[keyLevel].Start = startLevel;
    procs[parLevelRows].Start = startLevelRows;
    procs[parLevelHide].Start = startLevelHide;
    procs[parLevelRowsIf].Start = startRowsIf;
    procs[parLevelRowsIfInLevel].Start = startInLevel;
    procs[parLevelFrom].Start = startLevelFrom;
    procs[parLevelTo].Start = startLevelTo;
}

std::span<const int> GroupKeyRows()
{
    return kGroupRows;
}

} // namespace kiv
