#include "reports/build/kivvorn_mainprepare.h"

#include "reports/build/kivvorn_data.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornrepclasses.h"

namespace kiv {

namespace {

bool flagsMatch(std::int32_t flags, std::int32_t allOf, std::int32_t anyOf)
{
    if (allOf != kNoFlagTest && (flags & allOf) != allOf)
        return false;
    return anyOf == kNoFlagTest || (flags & anyOf) != 0;
}

// One candidate key: its key number, flag word and field list; absent when it is no key.
struct TCandidate
{
    int Key = -1;
    std::int32_t Flags = 0;
    AnsiString List;
};

// Walks the candidates from last to first: the first whose key, flags and list name the column,
// after skip of them, decides. The index, -1 when none names it or an exclusion decided.
template<class Get>
int decidingKey(int last, int first, std::string_view letter, std::string_view field, int key,
    int skip, std::int32_t allOf, std::int32_t anyOf, std::int32_t &lastFlags, Get candidate)
{
    for (int i = last; i >= first; --i) {
        const TCandidate c = candidate(i);
        if (c.Key != key || !flagsMatch(c.Flags, allOf, anyOf))
            continue;
        bool included = false;
        if (FindInFieldList(0, 0, letter, field, c.List, included) < 0)
            continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        lastFlags = c.Flags;
        return included ? i : -1;
    }
    return -1;
}

} // namespace

int TColumnKeyLookup::FindKeyForField(std::string_view letter, std::string_view field, int key,
    int skip, std::int32_t allOf, std::int32_t anyOf)
{
    const TVornPars *pars = m_run.Pars;
    if (!pars)
        return -1;
    // The last occurrence is the key whose handler is running.
    return decidingKey(int(pars->Executed.size()) - 2, std::max(0, m_run.ResetKeyIndex), letter,
        field, key, skip, allOf, anyOf, LastKeyFlags, [pars](int i) {
            const TVornExecuted &occurrence = pars->Executed[std::size_t(i)];
            const TVornPar *token = pars->GetItem(occurrence.Position);
            if (!token || token->Kind != kVornTopKey)
                return TCandidate {};
            return TCandidate {
                token->KeyIndex, occurrence.Flags, pars->GetText(occurrence.Position + 1)};
        });
}

bool TColumnKeyLookup::KeyArgForField(std::string_view letter, std::string_view field, int key,
    AnsiString &arg, int skip, std::int32_t allOf, std::int32_t anyOf)
{
    AnsiString unused;
    return KeyArgsForField(letter, field, key, arg, unused, skip, allOf, anyOf);
}

bool TColumnKeyLookup::KeyArgsForField(std::string_view letter, std::string_view field, int key,
    AnsiString &arg2, AnsiString &arg3, int skip, std::int32_t allOf, std::int32_t anyOf)
{
    arg2.clear();
    arg3.clear();
    const int found = FindKeyForField(letter, field, key, skip, allOf, anyOf);
    if (found < 0)
        return false;
    const int position = m_run.Pars->Executed[std::size_t(found)].Position;
    arg2 = m_run.Pars->GetText(position + 2);
    arg3 = m_run.Pars->GetText(position + 3);
    return true;
}

bool TColumnKeyLookup::FindPrepKeyForField(std::string_view letter, std::string_view field, int key,
    int skip, std::int32_t allOf, std::int32_t anyOf)
{
    LastPrepKey = nullptr;
    if (!m_prepArgs)
        return false;
    const int found = decidingKey(m_prepArgs->Count() - 1, 0, letter, field, key, skip, allOf,
        anyOf, LastKeyFlags, [this](int i) {
            const TprepArgsKey &entry = m_prepArgs->GetItem(i);
            return TCandidate {entry.PrepKeyNo, entry.PrepFlag, entry.PrepText1};
        });
    if (found >= 0)
        LastPrepKey = &m_prepArgs->GetItem(found);
    return found >= 0;
}

bool TColumnKeyLookup::PrepKeyArgForField(std::string_view letter, std::string_view field, int key,
    AnsiString &arg, int skip, std::int32_t allOf, std::int32_t anyOf)
{
    AnsiString unused;
    return PrepKeyArgsForField(letter, field, key, arg, unused, skip, allOf, anyOf);
}

bool TColumnKeyLookup::PrepKeyArgsForField(std::string_view letter, std::string_view field, int key,
    AnsiString &arg2, AnsiString &arg3, int skip, std::int32_t allOf, std::int32_t anyOf)
{
    arg2.clear();
    arg3.clear();
    if (!FindPrepKeyForField(letter, field, key, skip, allOf, anyOf))
        return false;
    arg2 = LastPrepKey->PrepText2;
    arg3 = LastPrepKey->PrepText3;
    return true;
}

bool IsMarkupOutput(int reportType)
{
    return reportType == rtExcel || reportType == rtHTML || reportType == rtRTF
        || reportType == rtHExcel || reportType == rtFlatODS;
}

void DecideGroupOutput(TGroupEnv &env, const TPreviewNeeds &needs)
{
    TPartGroupState &part = env.Part;
    bool saved = needs.ColsIf || part.HasRowsIf;
    for (const auto &level : env.Groups.Items) {
        if (saved)
            break;
        bool headText = false;
        for (int variant = 0; variant < 3; ++variant)
            for (const bool after : {false, true}) {
                const TGroupTextSlot &slot
                    = level->TextSlots[std::size_t(TextSlotIndex(false, after, variant))];
                headText = headText || slot.Format || slot.Insertion || !slot.Text.empty();
            }
        bool rowsLess = false;
        for (const TRowsLessRule &rule : level->HeadLessRules)
            rowsLess = rowsLess || rule.Mode != rhtNone;
        for (const TRowsLessRule &rule : level->TailLessRules)
            rowsLess = rowsLess || rule.Mode != rhtNone;
        saved = level->ShowTotalInHead || (level->UseTotal && headText) || rowsLess;
    }
    part.HasSavedRowSpans = saved;
    const int type = env.RunState.ReportType;
    part.NeedsPreview = saved || needs.AutoWidth || needs.Cross || needs.PackVars || needs.RowSpans
        || type == rtHTML || type == rtHExcel || type == rtFlatODS;
}

void ClearUnusedCalcSourceFlags(TGroupEnv &env, bool &hasCalcInternal)
{
    bool after = false, before = false, internal = false;
    for (int i = 0; i < env.Cols.Count(); ++i) {
        const TTypeSource source = env.Cols.GetItem(i)->CalcProps.Source;
        after = after || source == tsCalcForAllRow_AfterGroup;
        before = before || source == tsCalcForAllRow_BeforeGroup;
        internal = internal || source == tsCalcInternal;
    }
    env.Part.HasCalcAfterGroup = env.Part.HasCalcAfterGroup && after;
    env.Part.HasCalcBeforeGroup = env.Part.HasCalcBeforeGroup && before;
    hasCalcInternal = hasCalcInternal && internal;
}

TVornData *CheckPartData(TRF *run, TVornDatas *datas, int declared, bool &emptyMain)
{
    // VornError ends the run; the returns keep a run that goes on from reading what is not there.
    emptyMain = true;
    if (!datas || datas->Count() == 0 || !datas->GetItem(0)) {
        VornError(run, recNoBasicTable, {});
        return nullptr;
    }
    if (datas->Count() < declared) {
        VornError(run, recNoOpenRepQ, {});
        return nullptr;
    }
    for (int i = 0; i < std::max(1, declared); ++i) {
        TVornData *data = datas->GetItem(i);
        if (!data || !data->Active()) {
            VornError(run, recNoOpenRepQ, {});
            return nullptr;
        }
    }
    TVornData *main = datas->GetItem(0);
    emptyMain = main->Eof() && main->Bof();
    for (int i = 0; i < datas->Count(); ++i)
        if (TVornData *data = datas->GetItem(i); data && data->Active())
            data->First();
    return main;
}

namespace {

void bindRefresh(
    TGroupEnv &env, TVornDatas *datas, bool &eachRow, bool &byLevel, std::vector<bool> &levels)
{
    levels.assign(std::size_t(env.Groups.Count()), false);
    if (!datas)
        return;
    for (int i = 0; i < datas->Count(); ++i) {
        const TVornData *data = datas->GetItem(i);
        if (!data || !data->RefreshFormat)
            continue;
        if (data->RefreshLevel < 0) {
            eachRow = true;
            continue;
        }
        if (data->RefreshLevel >= env.Groups.Count()) {
            VornError(env.Run, recBadRefreshByGroupNum, {int(data->RefreshLevel)});
            continue;
        }
        levels[std::size_t(data->RefreshLevel)] = true;
        byLevel = true;
    }
}

} // namespace

TRefreshBinding BindRefreshBy(TGroupEnv &env, TVornDatas *partDatas, TVornDatas *reportDatas)
{
    TRefreshBinding binding;
    bindRefresh(
        env, partDatas, binding.PartDatasEachRow, binding.PartDatasByLevel, binding.PartLevels);
    bindRefresh(env, reportDatas, binding.ReportDatasEachRow, binding.ReportDatasByLevel,
        binding.ReportLevels);
    env.Part.PartDatasByLevel = binding.PartDatasByLevel;
    env.Part.ReportDatasByLevel = binding.ReportDatasByLevel;
    return binding;
}

} // namespace kiv
