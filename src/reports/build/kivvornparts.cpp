/*
 * Builds and keeps the parts of a report run, and picks the names of its report file and files
 * folder. InstallBuildRun registers makers and the factory for TBuildRun, whose constructor adds a
 * first part; TReportParts::Add fills a part from the registered makers and gives it its page
 * entries. ResetStep then returns the current part and the run's own settings to their starting
 * values, step by step. TBuildRun holds plain pointers to the current part and some of its lists,
 * so the current part has to change through SetCurPart. When a report file is needed,
 * EnsureRepFile takes a default name, passes it through ChooseRepFile and only then records the
 * report.
 */
#include "reports/build/kivvornparts.h"

#include "platform/core/fileutils.h"
#include "platform/core/numbertext.h"
#include "reports/build/kivvorn_cross.h"
#include "reports/build/kivvorn_data.h"
#include "reports/build/kivvorn_hpages.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvorngroupkeys.h"
#include "reports/build/kivvornparquery.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornfiles.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornpars.h"
#include "reports/language/kivvornpathcheck.h"

#include <QDir>
#include <QFileInfo>

#include <climits>
#include <stdexcept>
#include <typeinfo>

namespace kiv {

namespace {

// One maker for each list kind and page slot, indexed by the enum value. An entry nobody
// registered stays empty, and the matching list or slot is then left null, so users of a list must
// allow for that.
struct Makers
{
    std::array<TPartListMaker, kPartListCount> lists;
    std::array<TPageSlotMaker, kPageSlotCount> pageSlots;
};

// The table is built on the first call, so a registration made during static initialization finds
// it ready whatever the order of the source files.
Makers &makers()
{
    static Makers registered;
    return registered;
}

// Makes one page's entry for one part by running each registered slot maker; a slot without a
// maker stays null.
std::unique_ptr<TPageEntry> makePageEntry(TRF &run, TReportPart &part)
{
    auto entry = std::make_unique<TPageEntry>();
    for (int i = 0; i < kPageSlotCount; ++i) {
        if (const TPageSlotMaker &maker = makers().pageSlots[std::size_t(i)])
            entry->Slots[std::size_t(i)] = maker(run, part);
    }
    return entry;
}

// The folder part of a name, its closing "/" included; empty without one.
AnsiString folderPart(const AnsiString &name)
{
    // Only "/" counts as a separator, which is why the callers pass names through ForwardSlashes
    // first. "out/a.htm" gives "out/".
    const std::size_t slash = name.rfind('/');
    return slash == AnsiString::npos ? AnsiString() : name.substr(0, slash + 1);
}

// Upper-case hexadecimal, padded with zeros to at least the given number of digits: 10 with two
// digits is "0A", with one digit "A".
AnsiString hexDigits(std::int64_t number, int digits)
{
    return toAnsi(IntToHex(number, digits).toUpper());
}

// Makes the folder with its parents; error 10 when it cannot be made.
void makeFolder(TRF &run, const AnsiString &folder)
{
    const QString path = fromAnsi(folder);
    if (QFileInfo(path).isDir())
        return;
    // The folder is looked for again after the call, so success is judged by the folder being
    // there and not by the return value alone.
    if (!ForceDirectories(path) || !QFileInfo(path).isDir())
        VornError(&run, recNoCreateDir, {folder});
}

} // namespace

// The lists Add makes together with the part. The others stay null until something else puts them
// there, so a new list kind must be named here to exist from the start.
bool MadeAtCreation(TPartList list)
{
    switch (list) {
    case TPartList::Cols:
    case TPartList::Groups:
    case TPartList::Marks:
    case TPartList::Crosses:
    case TPartList::UnionCols:
    case TPartList::IfMoreLines:
    case TPartList::PackVars:
    case TPartList::SavedTotals:
    case TPartList::SavedHeads:
    case TPartList::Datas:
        return true;
    default:
        return false;
    }
}

// The data sets are left out because they may stay open from one report to the next;
// ReleasePartDatas decides which of them go.
bool EmptiedForReport(TPartList list)
{
    return MadeAtCreation(list) && list != TPartList::Datas;
}

// Replaces an earlier maker of the same list. Parts that already exist are not changed; only those
// added afterwards use the new one.
void SetPartListMaker(TPartList list, TPartListMaker maker)
{
    makers().lists[std::size_t(list)] = std::move(maker);
}

void SetPageSlotMaker(TPageSlot slot, TPageSlotMaker maker)
{
    makers().pageSlots[std::size_t(slot)] = std::move(maker);
}

// Frees the slots in index order, first to last, where an array left to itself would destroy its
// elements from the last.
TPageEntry::~TPageEntry()
{
    for (std::unique_ptr<TPartOwned> &slot : Slots)
        slot.reset();
}

TReportPart::TReportPart(TRF &run)
    : Run(run)
    , CharWidth(run.CharWidth)
{ }

// The lists go first, in enum order, then the page entries. All this happens in the destructor's
// body, while the part's other members are still alive for anything the lists or entries touch as
// they go.
TReportPart::~TReportPart()
{
    for (std::unique_ptr<TPartOwned> &list : Lists)
        list.reset();
    FreeAllPageEntries(*this);
}

// Puts the part's options back to their defaults. A continued report keeps only the frozen and
// through columns and the document options of the report before it.
void TReportPart::ResetOptions(bool continued)
{
    ColumnFormatting = true;
    AsciiOutput = false;
    StickParts = true;
    AddWidth = false;
    LetterCase = TLetterCase::Stored;
    UnderlineEvery = 0;
    UnderlineMask.assign(1, '-'); // GCC 12 at -O3 warns falsely on = "-"
    AddCols = true;
    Cross = false;
    Horizontal = false;
    Marking = false;
    ColSpan = false;
    MaxRowsOn = false;
    MinRowsOn = false;
    MaxMinLevel = -1;
    ColsIf = false;
    RowsIf = false;
    HasSubRowLimits = false;
    TextSplitLimit = 2147483647;
    TextSplitMode = 1;
    EmptyRule = false;
    Average = false;
    PackVar.clear();
    ForEachRec = false;
    ForAllRow = false;
    AfterAll = false;
    CopyOn = false;
    CopyLevel = 2147483647;
    CopyDown = 2;
    CopyTextFirst.reset();
    CopyTextBetween.reset();
    CopyTextLast.reset();
    if (!continued) {
        FreezeCols = -1;
        ThroughCols = -1;
        DocOptions = TPartDocOptions();
    }
    Replacement.Clear();
}

// Clears what the last report left in the part. Lists are emptied in place and not made anew, so
// the pointers that SetCurPart copied into the run state stay valid; the two mask lists are not
// among those pointers and are dropped altogether.
void TReportPart::EmptyForReport()
{
    for (int i = 0; i < kPartListCount; ++i) {
        const auto list = TPartList(i);
        std::unique_ptr<TPartOwned> &owned = Lists[std::size_t(i)];
        if (list == TPartList::MaskCols || list == TPartList::MaskLevels)
            owned.reset();
        else if (owned && EmptiedForReport(list))
            owned->ResetForReport();
    }
    MaskWidths.clear();
    // What the prepare stage settles starts again with each report.
    Grouping = TPartGroupState();
    // Only the pointer is forgotten; the data set itself stays in the part's data list, which this
    // method does not touch.
    MainData = nullptr;
    RecordCount = 0;
    EmptyMain = false;
    WritesTable = true;
    Grouped = TotalsOn = PackMode = AtEnd = false;
    HasCalcLast = HasCalcInternal = HasCalcConst = false;
    AutoWidth = AutoMaskSpan = HasSkipNull = HasTotalFormat = false;
    PartDatasEachRow = ReportDatasEachRow = false;
    RefreshPartLevels.clear();
    RefreshReportLevels.clear();
    DataLevel = PrevDataLevel = 0;
    CalcCols.reset();
    CopyStore.reset();
    HotRefs.Items.clear();
    PackVars.clear();
    HasNumberedUnions = HasRowHeightRows = false;
}

// Gives 0 for "A", 2 for "C" and 25 for "Z", and -1 for anything else. Lower case is refused, so
// callers convert the name first.
int DataLetterIndex(std::string_view name)
{
    if (name.size() != 1 || name[0] < 'A' || name[0] > 'Z')
        return -1;
    return name[0] - 'A';
}

// Removes the parts one at a time from the last to the first, an order the vector's own destructor
// does not promise.
TReportParts::~TReportParts()
{
    while (!m_items.empty())
        m_items.pop_back();
}

// Makes a part with its lists and page entries. The part joins the collection only at the end, so
// while the makers run IndexOf does not find it and Count leaves it out. The returned reference
// survives later additions, because the vector moves only the owning pointers.
TReportPart &TReportParts::Add()
{
    auto part = std::make_unique<TReportPart>(m_run);
    for (int i = 0; i < kPartListCount; ++i) {
        const auto list = TPartList(i);
        const TPartListMaker &maker = makers().lists[std::size_t(i)];
        if (MadeAtCreation(list) && maker)
            part->Lists[std::size_t(i)] = maker(m_run, *part);
    }
    // Comes after the lists, so a page slot maker can already find them in the part.
    InitPageEntries(*part, m_run);
    m_items.push_back(std::move(part));
    return *m_items.back();
}

TReportPart *TReportParts::GetItem(int index)
{
    return index >= 0 && index < Count() ? m_items[std::size_t(index)].get() : nullptr;
}

int TReportParts::IndexOf(const TReportPart *part) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_items[std::size_t(i)].get() == part)
            return i;
    }
    return -1;
}

// Null, or a part that is not in the collection, deletes them all. The run's current part is not
// updated here, so a caller must keep that one or set another with SetCurPart.
void TReportParts::DeleteAllBut(const TReportPart *part)
{
    // Runs backwards so that erasing an item does not shift those still to be checked.
    for (int i = Count() - 1; i >= 0; --i) {
        if (m_items[std::size_t(i)].get() != part)
            m_items.erase(m_items.begin() + i);
    }
}

// Adds an entry for a new last page to each part. A part that lags behind is filled up first: when
// the count becomes 3 and a part has one entry, it gets one filler and then the new one, so the
// entry's index matches the page's.
void AddPageToParts(TRF &run)
{
    TBuildRun &state = BuildRun(run);
    ++state.PageCount;
    for (int i = 0; i < state.Parts.Count(); ++i) {
        TReportPart &part = *state.Parts.GetItem(i);
        while (int(part.Pages.size()) < state.PageCount - 1)
            part.Pages.push_back(makePageEntry(run, part));
        part.Pages.push_back(makePageEntry(run, part));
    }
}

// Takes the same index out of each part, so later pages move down by one in all of them alike. An
// index outside the range changes neither the entries nor the count.
void DeletePageFromParts(TRF &run, int index)
{
    TBuildRun &state = BuildRun(run);
    for (int i = 0; i < state.Parts.Count(); ++i)
        DeletePageEntry(*state.Parts.GetItem(i), index);
    if (index >= 0 && index < state.PageCount && state.PageCount > 0)
        --state.PageCount;
}

void DeletePageEntry(TReportPart &part, int index)
{
    if (index < 0 || index >= int(part.Pages.size()))
        return;
    part.Pages.erase(part.Pages.begin() + index);
}

void FreeAllPageEntries(TReportPart &part)
{
    while (!part.Pages.empty())
        part.Pages.pop_back();
}

void InitPageEntries(TReportPart &part, TRF &run)
{
    // A run without a state yet gets one entry. This matters while TBuildRun's constructor adds
    // its first part, since BuildRun would throw before the factory has handed the state over.
    const int count = run.Extension() ? BuildRun(run).PageCount : 1;
    FreeAllPageEntries(part);
    for (int i = 0; i < count; ++i)
        part.Pages.push_back(makePageEntry(run, part));
}

TBuildRun::TBuildRun(TRF &run)
    : TOutputRun(run)
    , Parts(run)
    , m_run(run)
{
    SetCurPart(&Parts.Add());
}

// Starts from the base class's widths and replaces each only when the layout knows better, so the
// page width can be set while the table width keeps its default.
void TBuildRun::ExpansionWidths(int pageIndex, int &pageWidth, int &tableWidth) const
{
    TOutputRun::ExpansionWidths(pageIndex, pageWidth, tableWidth);
    const THVornPages *pages = LayoutKeys ? LayoutKeys->Pages.get() : nullptr;
    if (!pages)
        return;
    // An unlimited page (no PAGE WIDTH) keeps 10: P would pad a text to the largest integer.
    if (pages->PageWidth > 0 && pages->PageWidth != INT_MAX)
        pageWidth = pages->PageWidth;
    // The current part's entry of the page (the pages keep one layout per part, in part order).
    const int part = CurPart ? Parts.IndexOf(CurPart) : -1;
    if (pages->Count() == 0 || part < 0 || part >= int(pages->Parts.size())
        || !pages->Parts[std::size_t(part)])
        return;
    const auto &info = pages->Parts[std::size_t(part)]->PageInfo;
    // A page index out of range falls back to the first page: index 5 of two pages reads entry 0.
    const int page = pageIndex >= 0 && pageIndex < int(info.size()) && pageIndex < pages->Count()
        ? pageIndex
        : 0;
    if (!info.empty() && info[std::size_t(page)])
        tableWidth = info[std::size_t(page)]->Width;
}

TBuildRun::~TBuildRun()
{
    // Clears the plain pointers before the members are destroyed, so nothing reached while the
    // parts are freed can follow them into a freed part.
    SetCurPart(nullptr);
}

// Makes the part current and copies its list pointers, all null when the part is null. The copies
// do not follow later changes: whoever replaces one of these lists in the part must call this
// again.
void TBuildRun::SetCurPart(TReportPart *part)
{
    CurPart = part;
    const auto list = [part](TPartList which) {
        return part ? part->Lists[std::size_t(which)].get() : nullptr;
    };
    Cols = list(TPartList::Cols);
    Groups = list(TPartList::Groups);
    Marks = list(TPartList::Marks);
    UnionCols = list(TPartList::UnionCols);
}

AnsiString DefaultTableTag(int repFormat)
{
    if (repFormat == rtHExcel)
        return "style=\"border:none\" cellspacing=0 cellpadding=0 BorderColor=Black";
    if (repFormat == rtFlatODS)
        return {};
    return "style=\"border:none\" border=1 cellspacing=0 cellpadding=0 BorderColor=Black";
}

// Runs the base class's step first, then the part of it that belongs to building. Steps without a
// case here need nothing more than the base class does.
void TBuildRun::ResetStep(TRF &run, int step, bool continued)
{
    TOutputRun::ResetStep(run, step, continued);
    if (!CurPart) {
        // The first reset: the run's one part, made current.
        SetCurPart(&Parts.Add());
    }
    switch (step) {
    case 2:
        // Continued is not yet renewed here: the report continues when the last one asked.
        CurPart->ResetOptions(run.ContinueNext);
        break;
    case 4:
        CurPart->EmptyForReport();
        if (LayoutKeys)
            LayoutKeys->CurGroupIndex = 0;
        // A report's calculated and numbering columns are its own keys'.
        CalcFields.clear();
        NumberColumns.clear();
        ColumnKeys.reset();
        Packs.clear();
        CurPack = nullptr;
        SpanKeys.reset();
        break;
    case 6:
        if (!continued) {
            if (LayoutKeys) {
                // The page settings start unset with every report that does not continue.
                LayoutKeys->Pages.reset();
                LayoutKeys->Together.clear();
            }
            // The format and the text it came from go together, because GetDefaultRepFile checks
            // the finished name against that text.
            FileNameFormat.reset();
            FileNameWritten.clear();
            DocOptions = TDocOptions();
            CurPart->TableTag = DefaultTableTag(run.RepFormat);
            CurPart->HeadTag.clear();
            CurPart->BodyTag.clear();
            TitleTag.clear();
        }
        break;
    case 7:
        ReplaceEmptyReport = false;
        SampleAsFrame = false;
        CurPart->Replacement.Clear();
        break;
    case 10:
        // A style left by the last report must not leak into the next one's cells.
        CurPart->DefaultCellProp = EmptyCellProp;
        break;
    default:
        break;
    }
}

// Lets go of the run's data lists and the current part before the base class finishes. The parts
// themselves are freed later, with this object.
void TBuildRun::Destroying(TRF &run)
{
    ForgetDataState(run);
    SetCurPart(nullptr);
    FileNameFormat.reset();
    TOutputRun::Destroying(run);
}

void TBuildRun::JoinPages(TRF &)
{
    // The pages' rows come with the page layout; until then there is nothing to join.
}

// The result tells where the name was looked up, not whether it was found: true for a letter of
// the current part's data sets, false for the run's named tables, where data may be null. "b"
// means the part's second data set; if the part has only one, "B" is looked up as an alias
// instead.
bool TBuildRun::FindData(TRF &, std::string_view name, TVornData *&data)
{
    const AnsiString upper = StrUpper(name);
    const TVornDatas *partDatas = CurPart ? CurPart->List<TVornDatas>(TPartList::Datas) : nullptr;
    const int index = DataLetterIndex(upper);
    if (partDatas && index >= 0 && index < partDatas->Count()) {
        data = partDatas->GetItem(index);
        return true;
    }
    data = Datas ? Datas->FindByAlias(upper) : nullptr;
    return false;
}

TDataSet *TBuildRun::FindPartDataSet(TRF &, std::string_view alias)
{
    // The report's named tables first, then the current part's data sets.
    TVornData *data = Datas ? Datas->FindByAliasNoCase(alias) : nullptr;
    if (auto *partDatas = CurPart ? CurPart->List<TVornDatas>(TPartList::Datas) : nullptr;
        !data && partDatas)
        data = partDatas->FindByAliasNoCase(alias);
    return data ? data->DataSet() : nullptr;
}

void InstallBuildRun()
{
    // The list makers are registered before the factory, since creating a TBuildRun already adds a
    // part; a maker registered later would leave that part's list null.
    RegisterPrepareLists();
    RegisterCrossLists();
    SetRunExtensionFactory([](TRF &run) { return std::make_unique<TBuildRun>(run); });
}

TBuildRun &BuildRun(TRF &run)
{
    // Asked for nearly every cell written: the class is final, so comparing the type is the
    // whole check, without a cast searching the hierarchy.
    IRunExtension *state = run.Extension();
    // Null is tested first because typeid on a dereferenced null pointer throws std::bad_typeid
    // instead of the error below.
    if (!state || typeid(*state) != typeid(TBuildRun))
        throw std::logic_error("the run has no build state (InstallBuildRun)");
    return static_cast<TBuildRun &>(*state);
}

// Gives the current part and adds one when there is none, so callers need no null check.
TReportPart &CurPart(TRF &run)
{
    TBuildRun &state = BuildRun(run);
    if (!state.CurPart)
        state.SetCurPart(&state.Parts.Add());
    return *state.CurPart;
}

// The name comes from the FILE format when one was set, else it is a unique name in the temporary
// folder with the report type's extension. A type outside the table uses the rtNone row.
AnsiString GetDefaultRepFile(TRF &run)
{
    TBuildRun &state = BuildRun(run);
    if (state.FileNameFormat) {
        AnsiString name;
        state.FileNameFormat->Apply(name, 10, 10, 10, false, -1);
        if (!state.FileNameWritten.empty()) // set by FILE
            CheckFileNameValues(run, state.FileNameWritten, name);
        return name;
    }
    const TPropRepType &row = kRepTypes[std::size_t(
        run.RepFormat >= 0 && run.RepFormat < kRepTypeCount ? run.RepFormat : rtNone)];
    const AnsiString extension = row.Ext.empty() ? AnsiString() : '.' + AnsiString(row.Ext);
    return MakeUniqueTempFile(TempFolder(), "KIVVorn", "vorn", extension);
}

// Settles the report file's name, where each "?" stands for a hexadecimal digit of a running
// number. The first round accepts only names not yet in use; the second starts again at 1 and also
// takes existing files that can be opened for writing. A name without "?" is tried once, as it
// stands.
void ChooseRepFile(TRF &run)
{
    run.RepFile = ForwardSlashes(run.RepFile);
    const AnsiString written = run.RepFile;
    int marks = 0;
    std::size_t firstMark = AnsiString::npos;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '?') {
            ++marks;
            if (firstMark == AnsiString::npos)
                firstMark = i;
        }
    }
    // Numbers beyond 32 bits are never reached by a run; the count is capped there.
    std::int64_t highest = 0;
    // Each "?" gives four bits, so two of them give 255. After the decrement below, numbers 1 to
    // 254 are tried, or fewer with a smaller FileLimit: a limit of 10 stops at 9. Without "?" the
    // result is -1.
    if (marks > 0)
        highest = marks >= 8 ? std::int64_t(2147483647) : (std::int64_t(1) << (4 * marks)) - 1;
    if (run.FileLimit > 0 && run.FileLimit < highest)
        highest = run.FileLimit;
    --highest;
    std::int64_t number = 1;
    bool secondRound = false;
    AnsiString taken;
    for (;;) {
        AnsiString candidate = written;
        if (marks > 0) {
            const AnsiString digits = hexDigits(number, marks);
            std::size_t next = 0;
            for (char &c : candidate) {
                // The marks take the digits from left to right, across folder and file name alike:
                // "r?/a?" with number 18, hexadecimal 12, becomes "r1/a2". The index is held at
                // the last digit so it cannot run past the text.
                if (c == '?')
                    c = digits[std::min(next++, digits.size() - 1)];
            }
        }
        const AnsiString folder = folderPart(candidate);
        bool folderPasses = true;
        if (!folder.empty()) {
            // With a "?" in the folder part the folder itself must be new in the first round, so
            // an existing one is skipped without looking at the file.
            if (firstMark != AnsiString::npos && firstMark < folder.size() && !secondRound
                && QFileInfo(fromAnsi(folder)).isDir()) {
                folderPasses = false;
            } else {
                makeFolder(run, folder);
            }
        }
        bool filePasses = false;
        if (folderPasses) {
            const bool accepted = !run.OnCheckFile || run.OnCheckFile(candidate);
            // With no further number to try, a refusal by the callback is reported at once instead
            // of moving on.
            if (!accepted && highest < 1) {
                VornError(&run, recOccupyRepFile, {candidate});
            }
            if (accepted) {
                // A name without "?" passes even when the file exists, since it was asked for
                // exactly.
                if (marks == 0 || !QFileInfo::exists(fromAnsi(candidate))) {
                    filePasses = true;
                } else if (secondRound) {
                    // Writable is enough: the file is emptied only when the document is saved.
                    filePasses = CanOpenFile(candidate, 2);
                }
            }
        }
        if (folderPasses && filePasses) {
            taken = candidate;
            break;
        }
        if (marks > 0 && number >= highest) {
            if (secondRound)
                VornError(&run, recNoCreateFile, {written});
            secondRound = true;
            number = 1;
        } else {
            ++number;
        }
    }
    if (marks > 0)
        run.RepFile = taken;
    // Set for names without "?" too, because the slashes may have changed above.
    if (run.Pars)
        run.Pars->Defs.SetVar("RepFile", run.RepFile, vkSystem, true);
}

// Does nothing once a name is set. The report is recorded after ChooseRepFile, so the list gets
// the final name and not the pattern.
void EnsureRepFile(TRF &run)
{
    if (!run.RepFile.empty())
        return;
    run.RepFile = GetDefaultRepFile(run);
    ChooseRepFile(run);
    AddReport(run.Reports, run.RepFile, run.FilesFolder, run.RepTitle, run.ReportShowing,
        TRepType(run.RepFormat));
}

// Names the folder after the report file and makes it: "out/rep.htm" gives "out/rep.files", and if
// that exists "out/rep.files2", then "out/rep.files3", with "A" following 9.
void MakeFilesFolder(TRF &run)
{
    EnsureRepFile(run);
    const AnsiString name = ForwardSlashes(run.RepFile);
    AnsiString folder = folderPart(name);
    // Cut off before "./" is put in for an empty folder, as the length must be that of the folder
    // in the name itself. The extension is then sought in the base only, so a dot in a folder name
    // does no harm.
    AnsiString base = name.substr(folder.size());
    if (folder.empty())
        folder = "./";
    if (const std::size_t dot = base.rfind('.'); dot != AnsiString::npos)
        base.resize(dot);
    const AnsiString stem = folder + base + ".files";
    AnsiString chosen = stem;
    for (std::int64_t n = 2; QFileInfo::exists(fromAnsi(chosen)); ++n)
        chosen = stem + hexDigits(n, 1);
    run.FilesFolder = chosen;
    makeFolder(run, chosen);
    // EnsureRepFile may have recorded the report before this folder was chosen, so the record is
    // given it now.
    if (run.Reports)
        run.Reports->SetLastFolder(chosen);
}

} // namespace kiv
