/*
 * Turns the recorded keys and open data sets of a report part into the columns, levels and flags
 * that the later passes read. PrepareReport drives the work in a fixed order: it checks the data,
 * rebuilds the columns, settles levels, refreshes, captions and packs, and last decides whether a
 * preview is needed. Steps owned by other units are called through one shared set of hooks, and
 * most state is passed on in the part and its grouping record. The column key look-ups share one
 * backward search, in which the latest key that names a column wins. BuildReportParts prepares the
 * last part only and hands each part to the BuildPart hook.
 */
#include "reports/build/kivvorn_mainprepare.h"

#include "reports/build/kivvorn_data.h"
#include "reports/build/kivvorn_progressinfo.h"
#include "reports/build/kivvorngroupkeys.h"
#include "reports/build/kivvornoptionkeys.h"
#include "reports/build/kivvornoutkeys.h"
#include "reports/build/kivvornparquery.h"
#include "reports/build/kivvornparts.h"
#include "reports/build/kivvornspankeys.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornrepclasses.h"

#include <QElapsedTimer>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kiv {

namespace {

// A mask equal to kNoFlagTest switches its test off; otherwise allOf needs all its bits and anyOf
// at least one. With flags 6, allOf 2 passes and anyOf 1 fails. An anyOf of 0 matches nothing,
// while an allOf of 0 passes everything.
bool flagsMatch(std::int32_t flags, std::int32_t allOf, std::int32_t anyOf)
{
    if (allOf != kNoFlagTest && (flags & allOf) != allOf)
        return false;
    return anyOf == kNoFlagTest || (flags & anyOf) != 0;
}

// One candidate key: its key number, flag word and field list; absent when it is no key.
struct TCandidate
{
    // No real key number may be -1: a default candidate is passed over because its Key differs
    // from the one asked for.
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
        // A negative result means that the list does not name the column at all. When it does,
        // included tells a plain mention from an exclusion.
        if (FindInFieldList(0, 0, letter, field, c.List, included) < 0)
            continue;
        // Skips are used up before included is looked at, so an exclusion counts like any other
        // key. With the lists A, -A, A and skip 1, the last A is passed over and -A decides, which
        // gives -1.
        if (skip > 0) {
            --skip;
            continue;
        }
        // The flags are stored for a deciding exclusion too. When no key names the column they
        // keep the value of an earlier look-up, so read them only after a hit.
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
            // The text right after the key token is its field list. KeyArgsForField relies on the
            // same layout when it reads the second and third arguments at offsets 2 and 3.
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
    // Both results are emptied before the search, so a false return leaves no old text behind. For
    // the same reason letter and field must not be views into arg2 or arg3.
    arg2.clear();
    arg3.clear();
    const int found = FindKeyForField(letter, field, key, skip, allOf, anyOf);
    if (found < 0)
        return false;
    // Pars needs no test here: FindKeyForField returns an index of 0 or more only when it is set.
    const int position = m_run.Pars->Executed[std::size_t(found)].Position;
    arg2 = m_run.Pars->GetText(position + 2);
    arg3 = m_run.Pars->GetText(position + 3);
    return true;
}

bool TColumnKeyLookup::FindPrepKeyForField(std::string_view letter, std::string_view field, int key,
    int skip, std::int32_t allOf, std::int32_t anyOf)
{
    // Reset first, so that a failed search cannot leave the entry of an earlier one to be read.
    LastPrepKey = nullptr;
    if (!m_prepArgs)
        return false;
    // Unlike the walk over the executed keys, this one covers the whole list, including its last
    // entry.
    const int found = decidingKey(m_prepArgs->Count() - 1, 0, letter, field, key, skip, allOf,
        anyOf, LastKeyFlags, [this](int i) {
            const TprepArgsKey &entry = m_prepArgs->GetItem(i);
            return TCandidate {entry.PrepKeyNo, entry.PrepFlag, entry.PrepText1};
        });
    // This points at the list's own item, not at a copy, so it must not be used once the prepared
    // arguments are cleared.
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

// Saving starts out as needed for COLSIF or ROWSIF; otherwise the first level that qualifies ends
// the loop. HasRowsIf must therefore have its final value before the call.
void DecideGroupOutput(TGroupEnv &env, const TPreviewNeeds &needs)
{
    TPartGroupState &part = env.Part;
    bool saved = needs.ColsIf || part.HasRowsIf;
    for (const auto &level : env.Groups.Items) {
        if (saved)
            break;
        bool headText = false;
        // Three variants, each before and after, make the six head slots. One format, insertion or
        // non-empty text among them is enough.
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
        // A total row alone does not make a level qualify: UseTotal counts only together with some
        // head text. A total in the head or an active rows-less rule is enough by itself.
        saved = level->ShowTotalInHead || (level->UseTotal && headText) || rowsLess;
    }
    part.HasSavedRowSpans = saved;
    const int type = env.RunState.ReportType;
    // Whatever saves row spans also needs the preview, and the HTML, Excel-HTML and flat ODS types
    // need it in any case. An Excel report with none of these needs goes without.
    part.NeedsPreview = saved || needs.AutoWidth || needs.Cross || needs.PackVars || needs.RowSpans
        || type == rtHTML || type == rtHExcel || type == rtFlatODS;
}

// The flags are only ever lowered here: a column with the source does not raise a flag that was
// off. The columns must have their final calculation sources by now.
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
    // The count is checked before the loop below, which reads up to the declared number. With 3
    // declared and 2 present the run gets the error here instead of asking for item 2.
    if (datas->Count() < declared) {
        VornError(run, recNoOpenRepQ, {});
        return nullptr;
    }
    // The main data set is checked even when none was declared, since the bound is then 1.
    for (int i = 0; i < std::max(1, declared); ++i) {
        TVornData *data = datas->GetItem(i);
        if (!data || !data->Active()) {
            VornError(run, recNoOpenRepQ, {});
            return nullptr;
        }
    }
    TVornData *main = datas->GetItem(0);
    // Must be read before the First calls below move the cursor. Being at both ends at once means
    // that there is no record.
    emptyMain = main->Eof() && main->Bof();
    // Data sets beyond the declared number may be closed; they are passed over rather than
    // reported.
    for (int i = 0; i < datas->Count(); ++i)
        if (TVornData *data = datas->GetItem(i); data && data->Active())
            data->First();
    return main;
}

namespace {

void bindRefresh(
    TGroupEnv &env, TVornDatas *datas, bool &eachRow, bool &byLevel, std::vector<bool> &levels)
{
    // Sized before the null test, so the result has one entry per level even without data sets.
    // The two flags are only raised here and must come in as false.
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
        // Keeps the index below inside the vector. With 3 levels the values 0 to 2 are valid, and
        // 3 is reported and left out.
        if (data->RefreshLevel >= env.Groups.Count()) {
            VornError(env.Run, recBadRefreshByGroupNum, {int(data->RefreshLevel)});
            continue;
        }
        levels[std::size_t(data->RefreshLevel)] = true;
        byLevel = true;
    }
}

} // namespace

// The by-level flags go straight into the grouping record, while the each-row flags and the level
// vectors are left for the caller to store. The vectors are sized by the current level count, so
// the levels must be complete.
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

namespace {

class TColsList : public TPartHeld<TCols>
{
public:
    explicit TColsList(TRF &run)
        : TPartHeld<TCols>(&run, 1)
    { }
    void ResetForReport() override { Value.Clear(); }
};

// Level 0 is made with the list and kept, with its settings back at their defaults.
class TGroupsList : public TPartHeld<TGroupBys>
{
public:
    explicit TGroupsList(TRF &run)
        : TPartHeld<TGroupBys>(&run)
    {
        InitGroupBys(Value);
    }
    void ResetForReport() override
    {
        // Only levels from 1 up are deleted, so level 0 stays the same object and has to be put
        // back by its own Reset.
        DeleteGroupsFrom(Value, 1);
        InitGroupBys(Value);
        Value.GetItem(0)->Reset();
        Value.EachRowLevel = -1;
    }
};

template<class T> class TClearedList : public TPartHeld<T>
{
public:
    // The explicit this is required because Value belongs to a base class that depends on T;
    // without it the name would not be found.
    void ResetForReport() override { this->Value.Clear(); }
};

template<class T> T &partList(TReportPart &part, TPartList list, const char *name)
{
    // Throws instead of returning null because PartGroupEnv takes the lists as references. The
    // name serves the message only.
    T *found = part.List<T>(list);
    if (!found)
        throw std::logic_error(std::string("the part has no list of ") + name);
    return *found;
}

void callStep(const TPrepareHooks::TPartStep &step, TRF &run, TReportPart &part)
{
    if (step)
        step(run, part);
}

// Whether totals may exist before the columns tell: COLSIF, or a level that prints its tail,
// a total row or totals in its head, or a tail text or frame.
bool totalsWanted(const TReportPart &part, const TGroupBys &groups)
{
    if (part.ColsIf)
        return true;
    for (const auto &level : groups.Items) {
        bool tailText = level->HasTailFrames;
        // Slots 6 to 11 are the tail half of the twelve texts; DecideGroupOutput looks at the head
        // ones.
        for (int i = 6; i < 12; ++i) {
            const TGroupTextSlot &slot = level->TextSlots[std::size_t(i)];
            tailText = tailText || slot.Format || slot.Insertion || !slot.Text.empty();
        }
        if (level->ShowTail || level->ShowTotalInHead || level->UseTotal || tailText)
            return true;
    }
    return false;
}

// The first group of every level is number 1, as after the preview pass: a part built without
// one numbered its first groups 0.
void resetGroupCounters(TGroupBys &groups)
{
    for (const auto &level : groups.Items) {
        level->GroupNoAll = 1;
        level->GroupNoExist = level->GroupNoVisible = 0;
        level->RowNoAll = level->RowNoExist = level->RowNoVisible = 0;
        level->HadExist = level->HadVisible = false;
    }
}

// Sets the part current again on the way out, also after an error.
class TCurPartKept
{
public:
    explicit TCurPartKept(TBuildRun &state)
        : m_state(state)
    { }
    // Runs on each way out of BuildReportParts, including its early return. Copying is ruled out
    // so that no second object can reset the part earlier.
    ~TCurPartKept() { m_state.SetCurPart(m_state.Parts.GetItem(0)); }
    TCurPartKept(const TCurPartKept &) = delete;
    TCurPartKept &operator=(const TCurPartKept &) = delete;

private:
    TBuildRun &m_state;
};

TPrepareHooks &hooks()
{
    // Made on first use, so hooks can be installed during static initialisation of another unit.
    // The one set serves all runs in the process.
    static TPrepareHooks installed;
    return installed;
}

// THROUGHROWS gave sections or "$n" rows: sheets count their rows to find them.
bool printTitleRowsSet(const TDocOptions &options)
{
    return options.PrintTitleRowsFrom.Section != glNone || !options.PrintTitleRowsText.empty();
}

} // namespace

void RegisterPrepareLists()
{
    // These are the four kinds that PartGroupEnv asks each part for, and it throws when one has no
    // list.
    SetPartListMaker(
        TPartList::Cols, [](TRF &run, TReportPart &) { return std::make_unique<TColsList>(run); });
    SetPartListMaker(TPartList::Groups,
        [](TRF &run, TReportPart &) { return std::make_unique<TGroupsList>(run); });
    SetPartListMaker(TPartList::SavedTotals,
        [](TRF &, TReportPart &) { return std::make_unique<TClearedList<TSaveTtls>>(); });
    SetPartListMaker(TPartList::SavedHeads,
        [](TRF &, TReportPart &) { return std::make_unique<TClearedList<TSaveHeads>>(); });
}

TGroupEnv PartGroupEnv(TRF &run, TReportPart &part, TGroupOutput &out)
{
    // The values are matched by position, so their order must follow TGroupEnv. The environment
    // works on the part's own lists and on the given output, and so must not outlive them.
    return TGroupEnv {&run, partList<TGroupBys>(part, TPartList::Groups, "groups"),
        partList<TCols>(part, TPartList::Cols, "columns"), part.Grouping, BuildRun(run).GroupRun,
        partList<TSaveTtls>(part, TPartList::SavedTotals, "saved totals"),
        partList<TSaveHeads>(part, TPartList::SavedHeads, "saved heads"), out, &part.PackVars};
}

void SetPrepareHooks(TPrepareHooks installed)
{
    // Replaces the whole set: a step left empty in the new one is lost even if it was installed
    // before. To add a single step, change it through PrepareHooks.
    hooks() = std::move(installed);
}

TPrepareHooks &PrepareHooks()
{
    return hooks();
}

void ResolveLinkFields(TReportPart &part)
{
    TVornDatas *datas = part.List<TVornDatas>(TPartList::Datas);
    if (!datas || datas->Count() == 0)
        return;
    // A name with its data set's letter "X." is the name after the point.
    const auto indexOf = [](TVornData *data, const AnsiString &name) {
        // Cuts at the first point only: "B.CODE" gives "CODE", and "A.B.C" gives "B.C". A name
        // without a point is just trimmed.
        const std::size_t point = name.find('.');
        const AnsiString bare = TrimText(point == AnsiString::npos ? name : name.substr(point + 1));
        // The smaller of the two counts keeps the loop inside both lists. A missing data set
        // counts as 0 fields, so each name looked up in it gives -1.
        const int count = data ? std::min(data->FieldCount(), data->Fields.Count()) : 0;
        for (int i = 0; i < count; ++i)
            if (SameTextNoCase(data->Fields.GetItem(i)->FieldName, bare))
                return i;
        return -1;
    };
    TVornData *main = datas->GetItem(0);
    for (std::size_t k = 0; k < part.Links.size(); ++k) {
        TPartLink &link = part.Links[k];
        // Link k joins data set k + 1 to the main one, so link 0 belongs to item 1. A link beyond
        // the data sets gets -1 for its linked fields.
        TVornData *linked = int(k) + 1 < datas->Count() ? datas->GetItem(int(k) + 1) : nullptr;
        link.MainIndex.clear();
        link.LinkIndex.clear();
        // Both index lists get an entry for each declared field, so they stay in step. With
        // FieldCount 2 and one name in Fields1, MainIndex ends with -1, which missingLinkField
        // then reports.
        for (int i = 0; i < link.FieldCount; ++i) {
            const std::size_t at = std::size_t(i);
            link.MainIndex.push_back(
                at < link.Fields1.size() ? indexOf(main, link.Fields1[at]) : -1);
            link.LinkIndex.push_back(
                at < link.Fields2.size() ? indexOf(linked, link.Fields2[at]) : -1);
        }
    }
}

void MarkPackData(TReportPart &part)
{
    part.PackMode = false;
    TVornDatas *datas = part.List<TVornDatas>(TPartList::Datas);
    TCols *cols = part.List<TCols>(TPartList::Cols);
    if (!datas)
        return;
    for (int d = 0; d < datas->Count(); ++d) {
        TVornData *data = datas->GetItem(d);
        if (!data)
            continue;
        // Cleared for each data set, because the loop below can only raise the mark. A repeated
        // call thus gives the state of the present columns.
        data->Packed = false;
        for (int i = 0; cols && i < cols->Count(); ++i) {
            const TCol &column = *cols->GetItem(i);
            // A column with a negative DataIndex marks no data set, as d starts at 0. A cross role
            // counts like packing.
            if (column.DataIndex == d && (column.Packed || column.CrossRole != htSimpleField))
                data->Packed = true;
        }
        part.PackMode = part.PackMode || data->Packed;
    }
}

namespace {

// The first LINK field that ResolveLinkFields found in neither of its data sets; empty when
// every one was found.
AnsiString missingLinkField(const TReportPart &part)
{
    for (const TPartLink &link : part.Links) {
        const auto name = [](const std::vector<AnsiString> &fields, std::size_t i) {
            // A field without a name becomes "?" because an empty result tells the caller that all
            // fields were found.
            return i < fields.size() && !fields[i].empty() ? fields[i] : AnsiString("?");
        };
        for (std::size_t i = 0; i < link.MainIndex.size() && i < link.LinkIndex.size(); ++i) {
            if (link.MainIndex[i] < 0)
                return name(link.Fields1, i);
            if (link.LinkIndex[i] < 0)
                return name(link.Fields2, i);
        }
    }
    return {};
}

} // namespace

// Works on the run's current part, so SetCurPart must come first; without one it returns quietly.
// It also returns early when the main data set cannot be used, and then the part has neither new
// columns nor new flags.
void PrepareReport(TRF &run)
{
    QElapsedTimer timer;
    timer.start();
    TBuildRun &state = BuildRun(run);
    if (!state.CurPart)
        return;
    TReportPart &part = *state.CurPart;
    const TPrepareHooks &steps = hooks();
    // Takes the place of the page output when the Output hook is empty or returns null. It is
    // declared before the environment that refers to it, so it lives longer.
    TGroupOutput quiet;
    TGroupOutput *output = steps.Output ? steps.Output(run, part) : nullptr;
    TGroupEnv env = PartGroupEnv(run, part, output ? *output : quiet);
    TPartGroupState &grouping = part.Grouping;
    const int type = run.ReportType;
    state.GroupRun.ReportType = type;

    // 1. The record count is taken once the data sets are known to be there (step 2 first): a
    // part without them had nothing to count.
    grouping.MarkupOutput = IsMarkupOutput(type);
    // A continued run keeps its first start tick, so its progress is measured from the real
    // beginning.
    if (!run.Continued)
        state.StartTick = ProgressTickNow();
    run.ProgressState = rpsPrepare;

    // 2. The data.
    TVornDatas *datas = part.List<TVornDatas>(TPartList::Datas);
    bool emptyMain = true;
    part.MainData = CheckPartData(&run, datas, part.MainQueryCount, emptyMain);
    if (!part.MainData)
        return;
    part.RecordCount = part.MainData->RecordCount();
    // Adds to the sum over the parts, so preparing the same part twice would count its records
    // twice.
    state.RecordTotal += part.RecordCount;
    part.EmptyMain = emptyMain;
    if (part.MainQueryCount > 1) {
        ResolveLinkFields(part);
        // A LINK field neither data set has would match no record, without a word.
        const AnsiString missing = missingLinkField(part);
        if (!missing.empty())
            VornError(
                &run, recGeneralError, {toAnsi(u"Не найдено поле в ключе -Link: ") + missing});
    }

    // 3. What is written.
    const bool sample = run.Pars && StrUpper(run.Pars->Defs.GetVar("SampleReport")) == "TRUE";
    // An empty main data set alone does not suppress the table; ReplaceEmptyReport must be set as
    // well. A sample report writes none in either case.
    part.WritesTable = !sample && !(state.ReplaceEmptyReport && part.EmptyMain);
    grouping.NewTableLevel = -1;
    // Level 0 is always in the list, so grouping begins with a second level.
    part.Grouped = env.Groups.Count() > 1;

    // 4. The table width.
    callStep(steps.LimitTableWidth, run, part);

    // 5 to 8. The columns, and whether there are totals.
    env.Cols.Clear();
    // A head the last build saved points at the columns just freed; the preview saves anew.
    env.SavedHeads.Clear();
    grouping.CurSavedHead = -1;
    part.CalcCols.reset();
    env.Cols.LevelCount = env.Groups.Count();
    // A provisional answer for the column set-up that follows. A value that is already true is
    // kept.
    part.TotalsOn = part.TotalsOn || totalsWanted(part, env.Groups);
    bool totalsGiven = false;
    // The data sets CheckPartData found open: the declared ones, at least the main one.
    for (int i = 0; i < std::max(1, part.MainQueryCount); ++i)
        CreateColumnsOfData(run, part, i, datas->GetItem(i), totalsGiven);
    // The calculated fields come after all data sets, so their columns are appended behind the
    // data columns.
    CreateColumnsOfData(run, part, -1, nullptr, totalsGiven);
    // The columns have the last word: a level that prints its tail turned totals on above, but if
    // no column received a total kind they go off again.
    if (!totalsGiven)
        part.TotalsOn = false;
    else if (part.ColsIf)
        part.TotalsOn = true;

    // 9. Widths, frames, levels, refreshes.
    for (int i = 0; i < env.Cols.Count(); ++i)
        if (TCol *column = env.Cols.GetItem(i); !column->AutoFit)
            column->ClampWidth();
    callStep(steps.ResolveFrames, run, part);
    PrepareLevels(env);
    // Follows PrepareLevels and gets both the part's and the run's data sets, whose refresh levels
    // are checked against the same groups.
    const TRefreshBinding refresh = BindRefreshBy(env, datas, state.Datas.get());
    part.PartDatasEachRow = refresh.PartDatasEachRow;
    part.ReportDatasEachRow = refresh.ReportDatasEachRow;
    part.RefreshPartLevels = refresh.PartLevels;
    part.RefreshReportLevels = refresh.ReportLevels;

    // 10 to 14. Cross tables, column order, captions, packs, unions, the columns' last steps.
    if (part.Cross)
        callStep(steps.PrepareCross, run, part);
    callStep(steps.ApplyColumnOrder, run, part);
    // Follows the cross and order steps so that the columns made there get captions too.
    CompileColumnCaptions(run, part);
    // Reads the columns' cross roles and pack marks, so it must also wait for the cross tables.
    MarkPackData(part);
    callStep(steps.PrepareUnions, run, part);
    ClearUnusedCalcSourceFlags(env, part.HasCalcInternal);
    if (type == rtHExcel || type == rtFlatODS)
        callStep(steps.MergeFrameMaskCols, run, part);
    callStep(steps.PrepareColumnsAfterKeys, run, part);

    // 15 to 17. Compiled strings, page columns, freeze and print-repeat layers.
    callStep(steps.BindFormatFields, run, part);
    callStep(steps.BindThroughAndEmpty, run, part);
    callStep(steps.ResolvePrintLayers, run, part);

    // 18 to 21. Counters, the copy store, the columns' values, the preview decision.
    resetGroupCounters(env.Groups);
    // A new store drops whatever an earlier build had copied.
    if (part.CopyOn)
        part.CopyStore = std::make_unique<std::vector<AnsiString>>();
    bool rowSpans = false;
    for (int i = 0; i < env.Cols.Count(); ++i) {
        TCol &column = *env.Cols.GetItem(i);
        column.Value = Null();
        column.PackValue = Null();
        rowSpans = rowSpans || column.RowSpan.Mode == rstSpan || column.RowSpan.Mode == rstHideText;
    }
    part.AtEnd = false;
    // Must stand before DecideGroupOutput, which reads HasRowsIf from the same grouping record.
    grouping.HasRowsIf = grouping.HasRowsIf || part.RowsIf;
    // The five values are all bools matched by position, so a swapped pair would compile: COLSIF,
    // auto width, cross, pack variables, row spans.
    DecideGroupOutput(env,
        {part.ColsIf, part.AutoWidth, part.Cross, !part.PackVar.empty() || grouping.HasPackVars,
            rowSpans});
    callStep(steps.InitLinkedMatches, run, part);

    // 22 to 24. The prepared arguments served this part only.
    part.DataLevel = part.PrevDataLevel = 0;
    state.PrepArgs.Clear();
    // Only Excel-HTML and flat ODS count lines; for other types the flag is switched off even if
    // it was set. For these two a set flag stays, and row height rules matter to flat ODS alone.
    if (type != rtHExcel && type != rtFlatODS)
        grouping.CountLines = false;
    else
        grouping.CountLines = grouping.CountLines || LayoutKeys(run).BreakPageMayFollow
            || printTitleRowsSet(state.DocOptions)
            || (type == rtFlatODS && SpanKeys(run).HasRowHeightRules);
    // Adds milliseconds for a complete preparation; the early returns above leave the time
    // unchanged.
    state.PrepareTime += timer.elapsed();
}

void BuildReportParts(TRF &run)
{
    TBuildRun &state = BuildRun(run);
    const TCurPartKept kept(state);
    const int count = state.Parts.Count();
    for (int i = 0; i < count; ++i) {
        TReportPart &part = *state.Parts.GetItem(i);
        // Of 3 parts only index 2 is prepared here. Parts 0 and 1 go to their passes as they are,
        // so they must have been prepared before, through the service set up in
        // InstallPrepareServices.
        if (i == count - 1) {
            state.SetCurPart(&part);
            PrepareReport(run);
        }
        // Tested inside the loop, after the preparation: a single part is prepared before the
        // error is raised, while with several parts the first one already ends the build.
        if (!hooks().BuildPart) {
            VornError(&run, recGeneralError,
                {toAnsi(u"не установлено построение частей отчета (PreviewReportPart)")});
            return;
        }
        // For the parts before the last this is the only place that makes them current.
        state.SetCurPart(&part);
        hooks().BuildPart(run, part);
    }
}

void InstallPrepareServices()
{
    // The services are matched by position, so the two empty ones must stay to hold their places.
    SetBuildServices({
        BuildReportParts,
        [](TRF &run, TReportPart &part) {
            // PrepareReport takes its part from the run, not as an argument. Unlike
            // BuildReportParts, this leaves the prepared part current.
            BuildRun(run).SetCurPart(&part);
            PrepareReport(run);
        },
        ReleasePartDatas,
        nullptr,
        nullptr,
    });
}

} // namespace kiv
