/*
 * Handlers that run as a report key is read and store its arguments in one of two targets: the
 * packing description in CurPack, or the last cross table of the current part. PACK, PACKVAR,
 * CROSS and HORIZONTAL make the target; the sub-keys that follow find it through curPack or
 * curCross and change fields of it. Arguments are read before the target is looked up, so the
 * reading position moves on even when there is no target to fill. endCross settles the flags that
 * depend on several sub-keys together, and the Register functions tie the handlers to rows of the
 * key table.
 */
#include "reports/build/kivvorncrosskeys.h"

#include "platform/core/numbertext.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_cross.h"
#include "reports/build/kivvorn_data.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvorn_packs.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornkeyargs.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/language/kivvornvalues.h"
#include "reports/output/kivvornformatstring.h"

#include <algorithm>
#include <array>
#include <memory>

namespace kiv {

namespace {

// The description the running PACK or PACKVAR fills; none outside them.
TPackField *curPack(TRF *run)
{
    return BuildRun(*run).CurPack;
}

void startPack(TRF *run)
{
    const AnsiString fields = run->NextArgExpanded();
    TBuildRun &build = BuildRun(*run);
    TPackField &pack = build.Packs.emplace_back();
    // Sub-keys such as SUM or BETWEEN do not name their description, so the new one must become
    // CurPack before they are read.
    build.CurPack = &pack;
    pack.Fields = fields;
    InitPackField(pack);
}

void startPackVar(TRF *run)
{
    const AnsiString name = run->NextArgExpanded();
    TBuildRun &build = BuildRun(*run);
    TReportPart *part = build.CurPart;
    if (!part)
        return;
    part->Grouping.HasPackVars = true;
    TPackField &pack = part->PackVars.emplace_back();
    build.CurPack = &pack;
    InitPackField(pack);
    // Cleared after InitPackField so that a variable's packing starts without a field list;
    // CLEARBY may put a level there later.
    pack.Fields.clear();
    pack.VarName = name;
    // An empty user variable that the build writes the packed text into.
    TDef &def = run->Pars->Defs.SetVar(name, "", vkUser, true);
    // Def and Target are plain pointers to the variable just made, so the definition has to stay
    // alive and at the same address for as long as the description is used.
    pack.Def = &def;
    pack.Target = &def.Value;
}

void startSum(TRF *run)
{
    if (TPackField *pack = curPack(run))
        pack->Aggregate = ftSum;
}

void startAverage(TRF *run)
{
    if (TPackField *pack = curPack(run))
        pack->Aggregate = ftAverage;
    // The part's flag does not depend on an open description: it is set whenever there is a
    // current part.
    if (TReportPart *part = BuildRun(*run).CurPart)
        part->Average = true;
}

void startInverse(TRF *run)
{
    if (TPackField *pack = curPack(run)) {
        pack->Inverse = true;
        // INVERSE, START, BETWEEN and FINAL turn Glue on along with their own setting; the
        // aggregates and the hiding keys leave it alone.
        pack->Glue = true;
    }
}

void startStart(TRF *run)
{
    // Read raw, because the text is compiled here and applied later; expanding it now would fix
    // its fields to the values of this moment.
    const AnsiString text = run->NextArg();
    if (TPackField *pack = curPack(run)) {
        pack->StartFormat = CompileFormatString(text, run, true);
        pack->Glue = true;
    }
}

void startBetween(TRF *run)
{
    // The count comes first and must be an integer: a bad one ends the key with the conversion
    // error before the text is read or the description touched.
    const int every = StrToInt(fromAnsi(TrimText(run->NextArgExpanded())));
    // Unlike the START and FINAL texts, the separator is expanded on the spot and kept as a
    // finished string.
    const AnsiString text = run->ExpandFormat(run->NextArg());
    if (TPackField *pack = curPack(run)) {
        pack->Glue = true;
        AddPackBetween(run, *pack, every, text);
    }
}

void startFinal(TRF *run)
{
    const AnsiString text = run->NextArg();
    if (TPackField *pack = curPack(run)) {
        pack->FinalFormat = CompileFormatString(text, run, true);
        pack->Glue = true;
    }
}

void startEqualHide(TRF *run)
{
    const AnsiString word = run->NextArgExpanded();
    // Indexes 0 to 2 are kept as they are. An unknown word gives a negative index, which falls
    // back to 0 instead of being stored.
    const int kind = KeyArgValueIndex(parEqualHide, 0, TrimText(word));
    if (TPackField *pack = curPack(run))
        pack->EqualHide = kind >= 0 && kind <= 2 ? kind : 0;
}

void startEmptyHide(TRF *run)
{
    if (TPackField *pack = curPack(run))
        pack->EmptyHide = true;
}

void startFirstAndLast(TRF *run)
{
    if (TPackField *pack = curPack(run)) {
        pack->FirstAndLast = true;
        // FIRSTANDLAST and RANGE both switch RangeMode on, so either is enough alone; a step in
        // RangeMax comes from RANGE.
        pack->RangeMode = true;
    }
}

void startRange(TRF *run)
{
    const double step = StrToFloatPoint(TrimText(run->NextArgExpanded()));
    if (TPackField *pack = curPack(run)) {
        pack->RangeMax = step;
        pack->RangeMode = true;
    }
}

void startInRangeBetween(TRF *run)
{
    const AnsiString text = run->ExpandFormat(run->NextArg());
    if (TPackField *pack = curPack(run))
        pack->RangeSep = text;
}

void startPackFormat(TRF *run)
{
    const AnsiString text = run->NextArg();
    if (TPackField *pack = curPack(run))
        pack->ElemFormat = CompileFormatString(text, run, true);
}

// Writes the same Fields member that PACK fills from its argument, so under PACK it replaces that
// list, and under PACKVAR it fills the one left empty.
void startClearBy(TRF *run)
{
    const AnsiString level = run->NextArgExpanded();
    if (TPackField *pack = curPack(run))
        pack->Fields = level;
}

void startPackCol(TRF *run)
{
    const AnsiString name = run->NextArgExpanded();
    if (TPackField *pack = curPack(run))
        pack->ColName = name;
}

// --- CROSS and HORIZONTAL

// The table the running CROSS fills: the part's latest.
THors *curCross(TRF *run)
{
    TReportPart *part = BuildRun(*run).CurPart;
    TCrossTables *tables = part ? PartCrosses(*part) : nullptr;
    // Null without a part, without a table list or with an empty list; the sub-keys then drop the
    // values they have read.
    return tables && tables->Count() > 0 ? tables->Items.back().get() : nullptr;
}

int countOrNone(TRF *run)
{
    // A text that is not a number becomes -1 and raises no error. endCross tests the limits with
    // "less than 1" or "less than 2", so -1 counts there as no limit.
    return StrToIntDef(fromAnsi(TrimText(run->NextArgExpanded())), -1);
}

void startCross(TRF *run)
{
    const AnsiString heads = run->NextArgExpanded();
    const AnsiString bodies = run->NextArgExpanded();
    TReportPart *part = BuildRun(*run).CurPart;
    TCrossTables *tables = part ? PartCrosses(*part) : nullptr;
    if (!tables)
        return;
    // A single table that is already there while Cross is still false is taken over by the first
    // CROSS. With one such table the first CROSS reuses item 0; it then sets Cross, so a second
    // CROSS adds a table and gets index 1.
    THors *table = tables->Count() < 2 && !part->Cross && tables->Count() > 0 ? tables->GetItem(0)
                                                                              : tables->Add();
    const int index = tables->Count() - 1;
    *table = THors();
    // The assignment above resets the whole table, including one taken over, so these fields must
    // be filled after it.
    table->Owner = run;
    table->CrossIndex = index;
    table->HeadText = heads;
    table->BodyText = bodies;
    part->Cross = true;
}

// Runs after the sub-keys of CROSS, since the flags below combine limits and cases that may be
// written in any order.
void endCross(TRF *run)
{
    TReportPart *part = BuildRun(*run).CurPart;
    TCrossTables *tables = part ? PartCrosses(*part) : nullptr;
    THors *t = curCross(run);
    // A table is found only through a current part, so past this test part is not null either and
    // is used without a check.
    if (!t || !tables)
        return;
    // When the saved cases are nothing but ELSE AutoCross they add nothing to automatic detection,
    // so they are replaced by the AutoDetect flag. With a real CASE among them the list stays. The
    // empty test is needed because all_of is true for an empty list.
    if (!t->SavedCases.empty()
        && std::all_of(
            t->SavedCases.begin(), t->SavedCases.end(), [](const TSaveDetermineCrossCase &c) {
                return !c.Conds.empty() && c.Conds.front().Sign == hsElseAuto;
            })) {
        t->SavedCases.clear();
        t->AutoDetect = true;
    }
    // One line means at most one row and no column limit: a fixed row count of 1 still qualifies,
    // while a fixed row count of 2 or a minimum of 1 column does not.
    t->SingleLine = t->MinRows < 2 && t->MaxRows < 2 && t->MinCols < 1 && t->MaxCols < 1;
    if (!t->SingleLine)
        tables->HasMultiRowCross = true;
    // Stricter on rows than the test above: with no limit at all there is no block size to fill up
    // to, so a FillEmpty given by its sub-key is dropped. A row limit of 1 keeps it, though the
    // table is still a single line.
    if (t->MinRows < 1 && t->MaxRows < 1 && t->MinCols < 1 && t->MaxCols < 1)
        t->FillEmpty = false;
    // Made on demand and only when missing, so that columns already collected for the part,
    // perhaps by an earlier cross table, are not thrown away.
    const auto ensureCalcCols = [part] {
        if (!part->CalcCols)
            part->CalcCols = std::make_unique<TCalcCols>();
    };
    if (!t->SingleLine && t->FillEmpty) {
        part->HasCalcConst = true;
        ensureCalcCols();
    }
    if (t->AutoDetect) {
        ensureCalcCols();
        tables->CrossPerRow = true;
    }
}

void startMainHeadCount(TRF *run)
{
    const int count = StrToIntDef(fromAnsi(TrimText(run->NextArgExpanded())), 1);
    if (THors *t = curCross(run))
        t->MainHeadCount = count;
}

void startCrossFormula(TRF *run)
{
    const AnsiString text = run->NextArgExpanded();
    // Compiled before the table is looked up, so the text goes through the compiler even when
    // there is no table to take the result.
    std::shared_ptr<TCompileCode> formula = CompileFormula(run, text);
    if (THors *t = curCross(run))
        t->HeadFormula = std::move(formula);
}

void startArrange(TRF *run)
{
    const AnsiString word = StrUpper(TrimText(run->NextArgExpanded()));
    if (THors *t = curCross(run)) {
        // Any word other than XYXY, in either letter case, means the other arrangement;
        // ArrangeGiven still records that the key was written.
        t->ArrangeXYXY = word == "XYXY";
        t->ArrangeGiven = true;
    }
}

void startOrderBy(TRF *run)
{
    const AnsiString fields = run->NextArgExpanded();
    if (THors *t = curCross(run))
        t->OrderByText = fields;
}

// Ascending unless the word gives flag 0: any other result, even for a word that is not known,
// counts as ascending.
void startOrder(TRF *run)
{
    const AnsiString word = TrimText(run->NextArgExpanded());
    if (THors *t = curCross(run))
        t->OrderAsc = KeyArgValueFlag(parCrossOrder, 0, word) != 0;
}

void startFixCols(TRF *run)
{
    const int n = countOrNone(run);
    // Fixing a count is the same as setting both limits to it. A later minimum or maximum key
    // changes its own side only: fixed 4, then maximum 6, leaves 4 and 6.
    if (THors *t = curCross(run))
        t->MinCols = t->MaxCols = n;
}

void startFixRows(TRF *run)
{
    const int n = countOrNone(run);
    if (THors *t = curCross(run))
        t->MinRows = t->MaxRows = n;
}

// One body for the four limit keys; the member to write is a template argument, so each instance
// is a plain function that fits the key table.
template<int THors::*Limit> void startLimit(TRF *run)
{
    const int n = countOrNone(run);
    if (THors *t = curCross(run))
        t->*Limit = n;
}

void startDirection(TRF *run)
{
    const AnsiString word = StrUpper(TrimText(run->NextArgExpanded()));
    // Any word but DOWNRIGHT selects cdRightDown, with no error for an unknown one.
    if (THors *t = curCross(run))
        t->Direction = word == "DOWNRIGHT" ? cdDownRight : cdRightDown;
}

void startFillEmpty(TRF *run)
{
    const bool on = ParseBool(TrimText(run->NextArgExpanded()));
    if (THors *t = curCross(run))
        t->FillEmpty = on;
}

// A case appended to the table's saved cases: kind 0 a CASE (error 9 for a condition without
// its sign), 1 ELSE AutoCross, 2 ELSE AllInOne.
void addCrossCase(TRF *run, int kind, const AnsiString &conditions, const AnsiString &captions)
{
    THors *t = curCross(run);
    if (!t)
        return;
    // Written cases replace automatic detection; endCross turns it on again if they all prove to
    // be ELSE AutoCross.
    t->AutoDetect = false;
    TSaveDetermineCrossCase &saved = t->SavedCases.emplace_back();
    saved.Captions = captions;
    if (kind == 1) {
        // CrossPerRow is set already here because endCross sets it only for AutoDetect, which a
        // list mixing CASE with ELSE AutoCross does not get.
        saved.Conds.push_back({hsElseAuto, {}, {}});
        if (TReportPart *part = BuildRun(*run).CurPart)
            if (TCrossTables *tables = PartCrosses(*part))
                tables->CrossPerRow = true;
        return;
    }
    if (kind == 2) {
        saved.Conds.push_back({hsElse, {}, {}});
        return;
    }
    if (!ParseCrossConditions(conditions, saved.Conds))
        VornError(run, recBadDetermineCrossPar, {conditions});
}

void startCase(TRF *run)
{
    const AnsiString conditions = run->NextArgExpanded();
    const AnsiString captions = run->NextArgExpanded();
    addCrossCase(run, 0, conditions, captions);
}

void startElse(TRF *run)
{
    const AnsiString text = run->NextArgExpanded();
    AnsiString rest;
    const int kind = KeyArgValuePrefix(parELSE, 0, TrimText(text), rest);
    // Prefix 1 is AutoCross and takes no captions. Everything else is handled as AllInOne, with
    // the rest of the text as its captions.
    addCrossCase(run, kind == 1 ? 1 : 2, {}, kind == 1 ? AnsiString() : rest);
}

void startCasesByTable(TRF *run)
{
    const AnsiString alias = StrUpper(TrimText(run->NextArgExpanded()));
    // Both templates are read raw, as their fields must take their values from each record of the
    // table in the loop below.
    const AnsiString conditionsTemplate = run->NextArg();
    const AnsiString captionsTemplate = run->NextArg();
    TVornData *data = nullptr;
    // The answer tells a part's letter from a named table; either will do.
    run->FindDataByName(alias, data);
    if (!data)
        return;
    // Compiled once before the loop and applied anew for each record.
    const std::unique_ptr<TFormatCommands> conditions
        = CompileFormatString(conditionsTemplate, run, false);
    const std::unique_ptr<TFormatCommands> captions
        = CompileFormatString(captionsTemplate, run, false);
    // A template that compiled to nothing yields an empty text.
    const auto apply = [](const std::unique_ptr<TFormatCommands> &format) {
        AnsiString text;
        if (format)
            format->Apply(text, 0, 0, 0, false, 0);
        return text;
    };
    // Every record adds one case in the table's order, so three records act like three CASE keys,
    // with the same error for a bad condition. An empty table adds none and leaves AutoDetect as
    // it was. The loop moves the data's own position and leaves it at the end.
    for (data->First(); !data->Eof(); data->Next())
        addCrossCase(run, 0, apply(conditions), apply(captions));
}

// Holds every row that RegisterPackKeys fills, and parPack, which gets no handler there. Keep the
// two in step when a key is added.
constexpr std::array kPackRows {int(keyPACKVAR), int(parSUM), int(parAVERAGE), int(parINVERSE),
    int(parSTART), int(parBETWEEN), int(parFINAL), int(parEqualHide), int(parEmptyHide),
    int(parFIRSTANDLAST), int(parRANGE), int(parINRANGEBETWEEN), int(parFORMAT), int(parClearBy),
    int(parCOL), int(keyPACK), int(parPack)};

// The same pairing with RegisterCrossKeys; parCrossHor is the row listed without a handler.
constexpr std::array kCrossRows {int(keyCross), int(parCrossHor), int(keyHORIZONTAL),
    int(parCrossMainHeadCount), int(parCrossFormula), int(parARRANGE), int(parCrossOrderBy),
    int(parCrossOrder), int(parCrossFixColsCount), int(parCrossFixRowsCount),
    int(parCrossMinColsCount), int(parCrossMaxColsCount), int(parCrossMinRowsCount),
    int(parCrossMaxRowsCount), int(parCrossDirection), int(parCrossFillEmpty), int(parCrossCase),
    int(parCrossCasesByTable), int(parELSE)};

} // namespace

void RegisterCrossKeys(TKeyProcArray &procs)
{
    procs[keyCross].Start = startCross;
    procs[keyCross].End = endCross;
    // HORIZONTAL shares the start handler, but the settling done in endCross is registered for
    // CROSS alone.
    procs[keyHORIZONTAL].Start = startCross;
    procs[parCrossMainHeadCount].Start = startMainHeadCount;
    procs[parCrossFormula].Start = startCrossFormula;
    procs[parARRANGE].Start = startArrange;
    procs[parCrossOrderBy].Start = startOrderBy;
    procs[parCrossOrder].Start = startOrder;
    procs[parCrossFixColsCount].Start = startFixCols;
    procs[parCrossFixRowsCount].Start = startFixRows;
    procs[parCrossMinColsCount].Start = startLimit<&THors::MinCols>;
    procs[parCrossMaxColsCount].Start = startLimit<&THors::MaxCols>;
    procs[parCrossMinRowsCount].Start = startLimit<&THors::MinRows>;
    procs[parCrossMaxRowsCount].Start = startLimit<&THors::MaxRows>;
    procs[parCrossDirection].Start = startDirection;
    procs[parCrossFillEmpty].Start = startFillEmpty;
    procs[parCrossCase].Start = startCase;
    procs[parCrossCasesByTable].Start = startCasesByTable;
    procs[parELSE].Start = startElse;
}

std::span<const int> CrossKeyRows()
{
    // A view of a constant with static storage, so it stays valid for as long as the program runs.
    return kCrossRows;
}

void RegisterPackKeys(TKeyProcArray &procs)
{
    procs[keyPACK].Start = startPack;
    procs[keyPACKVAR].Start = startPackVar;
    procs[parSUM].Start = startSum;
    procs[parAVERAGE].Start = startAverage;
    procs[parINVERSE].Start = startInverse;
    procs[parSTART].Start = startStart;
    procs[parBETWEEN].Start = startBetween;
    procs[parFINAL].Start = startFinal;
    procs[parEqualHide].Start = startEqualHide;
    procs[parEmptyHide].Start = startEmptyHide;
    procs[parFIRSTANDLAST].Start = startFirstAndLast;
    procs[parRANGE].Start = startRange;
    procs[parINRANGEBETWEEN].Start = startInRangeBetween;
    procs[parFORMAT].Start = startPackFormat;
    procs[parClearBy].Start = startClearBy;
    procs[parCOL].Start = startPackCol;
}

std::span<const int> PackKeyRows()
{
    return kPackRows;
}

void InstallPackHooks()
{
    // The lambda captures nothing and takes the descriptions from the run it is called with, so it
    // sees the packs as they are at the time of the call.
    PrepareHooks().InitColumnPack
        = [](TRF &run, TCol &column) { InitColumnPack(column, BuildRun(run).Packs); };
}

void RemovePackHooks()
{
    PrepareHooks().InitColumnPack = nullptr;
}

} // namespace kiv
