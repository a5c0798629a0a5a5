#include "reports/build/kivvorncrosskeys.h"

#include "platform/core/numbertext.h"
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

#include <array>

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
    pack.Fields.clear();
    pack.VarName = name;
    // An empty user variable that the build writes the packed text into.
    TDef &def = run->Pars->Defs.SetVar(name, "", vkUser, true);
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
    if (TReportPart *part = BuildRun(*run).CurPart)
        part->Average = true;
}

void startInverse(TRF *run)
{
    if (TPackField *pack = curPack(run)) {
        pack->Inverse = true;
        pack->Glue = true;
    }
}

void startStart(TRF *run)
{
    const AnsiString text = run->NextArg();
    if (TPackField *pack = curPack(run)) {
        pack->StartFormat = CompileFormatString(text, run, true);
        pack->Glue = true;
    }
}

void startBetween(TRF *run)
{
    const int every = StrToInt(fromAnsi(TrimText(run->NextArgExpanded())));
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

constexpr std::array kPackRows {int(keyPACKVAR), int(parSUM), int(parAVERAGE), int(parINVERSE),
    int(parSTART), int(parBETWEEN), int(parFINAL), int(parEqualHide), int(parEmptyHide),
    int(parFIRSTANDLAST), int(parRANGE), int(parINRANGEBETWEEN), int(parFORMAT), int(parClearBy),
    int(parCOL), int(keyPACK), int(parPack)};

} // namespace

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
    PrepareHooks().InitColumnPack
        = [](TRF &run, TCol &column) { InitColumnPack(column, BuildRun(run).Packs); };
}

void RemovePackHooks()
{
    PrepareHooks().InitColumnPack = nullptr;
}

} // namespace kiv
