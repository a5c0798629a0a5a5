/*
 * Handles the report language's column keys: start handlers read a key's arguments into the run's
 * column-key state, its list of calculated fields or the current report part, and sub-key handlers
 * then adjust what the main key just stored. PP and GP are the keys finished at their end: their
 * sub-keys fill one shared draft, which endNumber turns into a calculated field and a numbering
 * column. References with "~" are recorded when a key starts and receive the key's flags later, so
 * the count of the last key's references must survive in between. RegisterColumnKeys connects all
 * this to the key table.
 */
#include "reports/build/kivvorncolkeys.h"

#include "platform/core/numbertext.h"
#include "platform/core/variant.h"
#include "reports/build/kivvornparts.h"
#include "reports/build/kivvornstylekeys.h"
#include "reports/build/kivvorntotalkeys.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornkeyargs.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/language/kivvornvalues.h"
#include "reports/output/kivvornrepclasses.h"

#include <algorithm>
#include <array>

namespace kiv {

TColumnKeyState &ColumnKeys(TRF &run)
{
    TBuildRun &build = BuildRun(run);
    if (!build.ColumnKeys)
        build.ColumnKeys = std::make_shared<TColumnKeyState>();
    return *build.ColumnKeys;
}

namespace {

// Null when no part is current; the callers test it, and those that read arguments still consume
// them, so the argument position doesn't depend on a part being there.
TReportPart *columnPart(TRF &run)
{
    return BuildRun(run).CurPart;
}

int runningColumnKey(TRF &run)
{
    return run.Pars ? run.Pars->CurKey : -1;
}

} // namespace

// The tests run in a fixed order: L, number, "=", formula. So "2~F" picks by number and never
// reaches the formula compiler. Only the test for L uses the upper-case copy; head values and
// formulas keep the case they were written in. The item must contain "~": without one, tilde + 1
// wraps to 0 and the whole item would serve as both selector and field.
void ParseHotRef(TRF &run, std::string_view item, TSpecFieldData &ref)
{
    const std::size_t tilde = item.find('~');
    const AnsiString selector = TrimText(item.substr(0, tilde));
    SplitTableField(TrimText(item.substr(tilde + 1)), ref.RefTable, ref.RefField);
    ref.Selector = selector;
    const AnsiString upper = StrUpper(selector);
    bool isNumber = false;
    const int number = fromAnsi(upper).toInt(&isNumber);
    if (upper == "L") {
        ref.RefType = sftLast;
    } else if (isNumber) {
        ref.RefType = sftByNum;
        ref.SelNum = number;
    } else if (!selector.empty() && selector.front() == '=') {
        ref.RefType = sftByHeadVal;
        std::vector<Variant> values;
        ParseValueList(selector.substr(1), values, 1);
        // A selector with no value after "=" that parses to an empty list matches against an empty
        // string, not an unset Variant.
        ref.HeadValue = values.empty() ? Variant(QString()) : values.front();
    } else {
        ref.RefType = sftByFormula;
        ref.SelFormula = CompileFormula(&run, selector);
    }
}

// Only peeks at the arguments, so the calling handler can still read or skip them afterwards. Each
// "~" item becomes a new entry at the end of the part's HotRefs, an order StampHotRefs relies on.
void RecordHotRefs(TRF &run)
{
    TColumnKeyState &state = ColumnKeys(run);
    // Reset before any early return; otherwise a key without references would leave the previous
    // key's count, and StampHotRefs would overwrite the Scope of references that belong to that
    // key.
    state.HotRefCount = 0;
    const AnsiString list = run.PeekArgExpanded(1);
    if (list.find('~') == AnsiString::npos)
        return;
    TReportPart *part = columnPart(run);
    if (!part)
        return;
    const int key = runningColumnKey(run);
    // The arguments after the list are the same for the whole key, so they are expanded once and
    // copied into each reference.
    std::vector<AnsiString> keyArgs;
    for (int i = 2; i <= ArgCount(key); ++i)
        keyArgs.push_back(run.PeekArgExpanded(i));

    // These two remember where a reference stood in the list. For "A,L~B,2~C,D", L~B gets PrevItem
    // "A" with AfterRef false, and 2~C gets AfterRef true with PrevItem left unset, as it follows
    // another reference. D then becomes the previous item for whatever comes next. A reference at
    // the head of the list has an empty PrevItem.
    AnsiString prevItem;
    bool afterRef = false;
    const auto addItem = [&](const AnsiString &item) {
        if (item.find('~') == AnsiString::npos) {
            prevItem = item;
            afterRef = false;
            return;
        }
        TSpecFieldData &ref = part->HotRefs.Add();
        ref.KeyNo = key;
        // A placeholder until StampHotRefs writes the key's flags.
        ref.Scope = 0;
        ref.KeyArgs = keyArgs;
        ref.AfterRef = afterRef;
        if (!afterRef)
            ref.PrevItem = prevItem;
        ParseHotRef(run, item, ref);
        afterRef = true;
        ++state.HotRefCount;
    };
    int pos = 1;
    // COLORDER items carry level syntax, so they need their own reader; only the item's name can
    // hold a reference.
    if (key == keyCOLORDER) {
        int level = 0;
        TColListItem item;
        while (NextColListItem(list, pos, level, item))
            addItem(TrimText(item.Name));
        return;
    }
    AnsiString item;
    // NextItemEsc answers whether more items follow, so the item it returns along with false is
    // still the last one and must be handled. The loops over lists below work the same way.
    bool more = true;
    while (more) {
        more = NextItemEsc(item, list, pos, ',');
        addItem(TrimText(item));
    }
}

// Runs at the key's end because sub-keys may change the flags after the references were recorded.
void StampHotRefs(TRF &run)
{
    TColumnKeyState &state = ColumnKeys(run);
    TReportPart *part = columnPart(run);
    if (state.HotRefCount <= 0 || !part)
        return;
    auto &items = part->HotRefs.Items;
    const std::int32_t flags = RunningKeyFlags(&run);
    // The running key's references are the last ones in the list: with 5 items and a count of 2,
    // indexes 3 and 4 are stamped. The min keeps the unsigned subtraction from wrapping if the
    // list is shorter than the count.
    const std::size_t count = std::min(items.size(), std::size_t(state.HotRefCount));
    for (std::size_t i = items.size() - count; i < items.size(); ++i)
        items[i].Scope = flags;
}

// Examples with rowsKind 2: PP with levels "1" and lead zero "3" gives LeadZero(3,ExistPP(1)). GP
// with levels "1,2,3" and no lead zero gives
// IntToStr(ExistGP(1))+'.'+IntToStr(ExistGP(2))+'.'+IntToStr(ExistPP(3)). GP leaves type alone, as
// startNumber already made it STRING.
AnsiString NumberColumnFormula(
    bool group, std::string_view levels, std::string_view leadZero, int rowsKind, AnsiString &type)
{
    const char *pp = rowsKind == 1 ? "PP" : rowsKind == 3 ? "VisiblePP" : "ExistPP";
    const char *gp = rowsKind == 1 ? "GP" : rowsKind == 3 ? "VisibleGP" : "ExistGP";
    if (!group) {
        const AnsiString counter = AnsiString(pp) + "(" + AnsiString(levels) + ")";
        if (leadZero.empty())
            return counter;
        type = "STRING";
        const int width = StrToInt(fromAnsi(TrimText(leadZero)));
        return "LeadZero(" + std::to_string(width) + "," + counter + ")";
    }
    std::vector<AnsiString> items;
    SplitEsc(items, levels, ',', 1000);
    std::vector<AnsiString> widths;
    if (!leadZero.empty())
        SplitEsc(widths, leadZero, ',', 1000);
    std::size_t nextWidth = 0;
    const auto piece = [&](const char *counter, const AnsiString &level) {
        const AnsiString call = AnsiString(counter) + "(" + level + ")";
        if (widths.empty())
            return "IntToStr(" + call + ")";
        // One width per level in order, the last one repeating: widths "2,3" over three pieces
        // give 2, 3, 3.
        const AnsiString &width = widths[std::min(nextWidth, widths.size() - 1)];
        ++nextWidth;
        return "LeadZero(" + TrimText(width) + "," + call + ")";
    };
    AnsiString formula;
    // The last level counts rows and those before it count groups. A single level does both: "1"
    // gives the GP counter of 1, a dot, then the PP counter of 1.
    const std::size_t heads = items.size() > 1 ? items.size() - 1 : 1;
    for (std::size_t i = 0; i < heads; ++i)
        formula += piece(gp, items[i]) + "+'.'+";
    formula += piece(pp, items.back());
    return formula;
}

// The field goes to the end of the run's list, where CALCFIELD's sub-keys find it through back().
// For numbering columns, mode is the draft's RowsKind, so counting all rows is computed after
// grouping, while existing and visible rows use the last stage.
void AddCalcField(
    TRF &run, std::string_view name, std::string_view typeWord, const AnsiString &formula, int mode)
{
    TBuildRun &build = BuildRun(run);
    TReportPart *part = columnPart(run);
    if (part)
        part->Grouping.HasCalcAfterGroup = true;
    TCalcFieldDef &def = build.CalcFields.emplace_back();
    // Names are stored without the "@." prefix, so "@.SUM" and "SUM" define the same field name.
    def.Name = name.starts_with("@.") ? AnsiString(name.substr(2)) : AnsiString(name);
    def.Formula = formula;
    def.Source = mode == 1 ? tsCalcForAllRow_AfterGroup : tsCalcLast;
    if (def.Source == tsCalcLast && part)
        part->HasCalcLast = true;
    const AnsiString upper = StrUpper(TrimText(typeWord));
    static constexpr std::array<std::pair<std::string_view, TFieldType>, 5> kTypes {
        {{"DATE", ftDateTime}, {"FLOAT", ftFloat}, {"INTEGER", ftInteger}, {"BOOLEAN", ftBoolean},
            {"STRING", ftString}}};
    const auto found = std::find_if(
        kTypes.begin(), kTypes.end(), [&upper](const auto &entry) { return entry.first == upper; });
    // The type is settled before the error is raised, so the field already in the list is complete
    // as FLOAT whatever VornError does.
    def.Type = found != kTypes.end() ? found->second : ftFloat;
    if (found == kTypes.end())
        VornError(&run, recBadFieldType, {AnsiString(typeWord)});
}

// For text output, "10(2),,5" gives 10, 10, -1, 5. A count that is no integer becomes 1; a count
// of zero or less adds nothing for that item, which shifts the later widths to earlier columns.
std::vector<int> ParseMaskWidths(std::string_view list, bool textOutput, double charWidth)
{
    std::vector<int> widths;
    int pos = 1;
    AnsiString item;
    bool more = true;
    while (more) {
        more = NextItemEsc(item, list, pos, ',');
        AnsiString width = item;
        int count = 1;
        const std::size_t open = item.find('(');
        if (open != AnsiString::npos) {
            const std::size_t close = item.find(')', open);
            // Without a closing bracket, the rest of the item is taken as the count.
            const AnsiString inner = item.substr(
                open + 1, close == AnsiString::npos ? AnsiString::npos : close - open - 1);
            count = StrToIntDef(fromAnsi(TrimText(inner)), 1);
            width = item.substr(0, open);
        }
        width = TrimText(width);
        int value = -1;
        if (!width.empty())
            value = textOutput ? LengthToWholeUnits(width, muChar, muChar, charWidth)
                               : LengthToWholeUnits(width, muMM, muTwip, charWidth);
        for (int i = 0; i < count; ++i)
            widths.push_back(value);
    }
    return widths;
}

// Both ends are inclusive. Setting 4 to 6 to value 7 over an existing 1 to 10 with value 5 leaves
// 1-3 with 5, 4-6 with 7 and 7-10 with 5. Neighbouring ranges with equal values are not joined.
bool MergeValueRange(TValOnDiaps &ranges, int from, int to, int value)
{
    if (from > to)
        return false;
    std::vector<TValOnDiap> kept;
    for (int i = 0; i < ranges.Count(); ++i) {
        const TValOnDiap &r = ranges.GetItem(i);
        if (r.RangeTo < from || r.RangeFrom > to) {
            kept.push_back(r);
            continue;
        }
        // Both of these tests can hold for one old range, which is then split in two around the
        // new one.
        if (r.RangeFrom < from)
            kept.push_back({r.RangeFrom, from - 1, r.RangeValue});
        if (r.RangeTo > to)
            kept.push_back({to + 1, r.RangeTo, r.RangeValue});
    }
    // The new range is appended last whatever its position, so the sort is what restores the
    // order. The result is built in kept because the loop reads from ranges, which can be emptied
    // only afterwards.
    kept.push_back({from, to, value});
    std::sort(kept.begin(), kept.end(),
        [](const TValOnDiap &a, const TValOnDiap &b) { return a.RangeFrom < b.RangeFrom; });
    ranges = TValOnDiaps();
    for (const TValOnDiap &r : kept)
        ranges.Add(r.RangeFrom, r.RangeTo, r.RangeValue);
    return true;
}

namespace {

TNumberColumnDraft &numberDraft(TRF *run)
{
    return ColumnKeys(*run).Number;
}

// Starts from a fresh draft so nothing leaks from the previous PP or GP, then sets the defaults
// that sub-keys may replace. Levels "1,2" name a GP column GP12; level "1" names a PP column PP1.
// Formula stays empty, which tells endNumber to generate one.
void startNumber(TRF *run, bool group)
{
    TNumberColumnDraft &d = numberDraft(run);
    d = TNumberColumnDraft();
    d.Group = group;
    d.Levels = run->NextArgExpanded();
    d.Type = group ? "STRING" : "INTEGER";
    if (group) {
        std::vector<AnsiString> items;
        SplitEsc(items, d.Levels, ',', 1000);
        d.Name = "GP";
        for (const AnsiString &item : items)
            d.Name += item;
    } else {
        d.Name = "PP" + d.Levels;
    }
    d.Caption = toAnsi(u"П/п");
    d.HAlign = "LEFT";
    d.VAlign = "TOP";
}

void startPP(TRF *run)
{
    startNumber(run, false);
}

void startGP(TRF *run)
{
    startNumber(run, true);
}

void startNumberName(TRF *run)
{
    numberDraft(run).Name = run->NextArgExpanded();
}

void startNumberType(TRF *run)
{
    numberDraft(run).Type = run->NextArgExpanded();
}

// A formula given here replaces the generated one, so LEADZERO then has no effect; the row kind
// still decides at which stage the field is computed.
void startNumberFormula(TRF *run)
{
    numberDraft(run).Formula = run->NextArgExpanded();
}

void startNumberCap(TRF *run)
{
    numberDraft(run).Caption = run->NextArgExpanded();
}

void startNumberLeadZero(TRF *run)
{
    numberDraft(run).LeadZero = run->NextArgExpanded();
}

// A word other than ALL or VISIBLE means existing rows.
void startNumberForRows(TRF *run)
{
    const AnsiString word = StrUpper(TrimText(run->NextArgExpanded()));
    numberDraft(run).RowsKind = word == "ALL" ? 1 : word == "VISIBLE" ? 3 : 2;
}

// The word itself tells which axis it sets; an unknown word leaves both alignments as they were.
void startNumberAlign(TRF *run)
{
    const AnsiString word = StrUpper(TrimText(run->NextArgExpanded()));
    TNumberColumnDraft &d = numberDraft(run);
    if (word == "LEFT" || word == "CENTER" || word == "RIGHT")
        d.HAlign = word;
    else if (word == "TOP" || word == "MIDDLE" || word == "BOTTOM")
        d.VAlign = word;
}

// Waits for the key's end because the sub-keys may come in any order and name, type, row kind and
// lead zero all feed the result.
void endNumber(TRF *run)
{
    TNumberColumnDraft &d = numberDraft(run);
    // Must come before AddCalcField: generating a PP formula with lead zeros changes d.Type to
    // STRING, and the field has to be added with that type.
    if (d.Formula.empty())
        d.Formula = NumberColumnFormula(d.Group, d.Levels, d.LeadZero, d.RowsKind, d.Type);
    AddCalcField(*run, d.Name, d.Type, d.Formula, d.RowsKind);
    const AnsiString ref = "@." + d.Name;
    ColumnKeys(*run).PPColumns += ref + ",";
    TNumberColumn &column = BuildRun(*run).NumberColumns.emplace_back();
    column.Ref = ref;
    column.Caption = d.Caption;
    column.HAlign = d.HAlign == "LEFT" ? haLeft
        : d.HAlign == "CENTER"         ? haCenter
        : d.HAlign == "RIGHT"          ? haRight
                                       : haNoSet;
    column.VAlign = d.VAlign == "TOP" ? vaTop
        : d.VAlign == "MIDDLE"        ? vaMiddle
        : d.VAlign == "BOTTOM"        ? vaBottom
                                      : vaNoSet;
}

// Adds the field with mode 1, computed after grouping; a sub-key that follows may move it to
// another source.
void startCalcField(TRF *run)
{
    const AnsiString name = run->NextArg();
    const AnsiString type = run->NextArg();
    const AnsiString formula = run->NextArg();
    AddCalcField(*run, name, type, formula, 1);
}

// CALCFIELD's sub-keys move the field just added to another source.
void setCalcSourceOf(TRF *run, TTypeSource source)
{
    TBuildRun &build = BuildRun(*run);
    if (!build.CalcFields.empty())
        build.CalcFields.back().Source = source;
    TReportPart *part = columnPart(*run);
    if (!part)
        return;
    // These flags are only raised here: the ones AddCalcField set for the field's first source
    // stay on when the field moves.
    if (source == tsCalcInternal)
        part->HasCalcInternal = true;
    else if (source == tsCalcForAllRow_BeforeGroup)
        part->Grouping.HasCalcBeforeGroup = true;
    else if (source == tsCalcLast)
        part->HasCalcLast = true;
}

void startForEachRec(TRF *run)
{
    setCalcSourceOf(run, tsCalcInternal);
}

void startForAllRow(TRF *run)
{
    setCalcSourceOf(run, tsCalcForAllRow_BeforeGroup);
}

void startAfterAll(TRF *run)
{
    setCalcSourceOf(run, tsCalcLast);
}

void startColOrder(TRF *run)
{
    // Comes before NextArgExpanded, as it peeks at the key's arguments by number while they are
    // still unread.
    RecordHotRefs(*run);
    ColumnKeys(*run).ColOrder = run->NextArgExpanded();
}

void startColOrderAddCols(TRF *run)
{
    const AnsiString word = run->NextArgExpanded();
    if (TReportPart *part = columnPart(*run))
        part->AddCols = ParseBool(TrimText(word));
}

// HIDE, COLS, COLSLEVEL, NOVISIBLE: the references recorded, the arguments left in place.
void startColumnList(TRF *run)
{
    RecordHotRefs(*run);
    run->SkipArgs(ArgCount(runningColumnKey(*run)));
}

void startColsIf(TRF *run)
{
    PrepareKeyArgs(*run, 0, true);
    if (TReportPart *part = columnPart(*run))
        part->ColsIf = true;
}

void startKeyFields(TRF *run)
{
    ColumnKeys(*run).KeyFieldsGiven = true;
    run->SkipArgs(1);
}

void startNoKeyFields(TRF *run)
{
    ColumnKeys(*run).NoKeyFieldsGiven = true;
    run->SkipArgs(1);
}

constexpr std::int32_t kAutoWidthHead = 1, kAutoWidthTotal = 2, kAutoWidthMaskSpan = 4;

// Assigns the flags instead of adding bits, so the key starts with head and total both on and the
// mask-span bit off; the sub-keys below change them from there.
void startAutoWidth(TRF *run)
{
    RunningKeyFlags(run) = kAutoWidthHead | kAutoWidthTotal;
    run->SkipArgs(2);
}

void startAutoWidthExclude(TRF *run)
{
    const AnsiString words = run->NextArgExpanded();
    TKeyArgSet set;
    KeyArgValueSet(parAutoWidthExclude, 0, words, set);
    // The XOR switches off a bit that startAutoWidth has switched on: flags 3 with the first value
    // named become 2, leaving totals only.
    if (set.test(0))
        RunningKeyFlags(run) ^= kAutoWidthHead;
    if (set.test(1))
        RunningKeyFlags(run) ^= kAutoWidthTotal;
}

void startAutoWidthStyle(TRF *run)
{
    const AnsiString word = run->NextArgExpanded();
    if (KeyArgValueFlag(parAutoWidthStyle, 0, TrimText(word)) == 1)
        RunningKeyFlags(run) |= kAutoWidthMaskSpan;
    else
        RunningKeyFlags(run) &= ~kAutoWidthMaskSpan;
}

void startAddWidth(TRF *run)
{
    if (TReportPart *part = columnPart(*run))
        part->AddWidth = true;
    run->SkipArgs(2);
}

void startNewHeadBy(TRF *run)
{
    const AnsiString text = StrUpper(run->NextArgExpanded());
    ColumnKeys(*run).NewHeadBy = text;
    if (TReportPart *part = columnPart(*run))
        part->Grouping.NewHeadBy = text;
}

void startMaskWidths(TRF *run)
{
    const AnsiString list = run->NextArgExpanded();
    TReportPart *part = columnPart(*run);
    if (!part)
        return;
    // A later key replaces the whole list, unlike the mask levels and mask columns, whose ranges
    // accumulate.
    part->MaskWidths.clear();
    part->MaskWidths = ParseMaskWidths(list, run->ReportType == rtText, double(part->CharWidth));
}

// MASKLEVELS' and MASKCOLS' ranges, made on first use.
TValOnDiaps *maskRangesOf(TRF *run, TPartList list)
{
    TReportPart *part = columnPart(*run);
    if (!part)
        return nullptr;
    if (!part->List<TValOnDiaps>(list))
        part->Lists[std::size_t(list)] = std::make_unique<TPartHeld<TValOnDiaps>>();
    return part->List<TValOnDiaps>(list);
}

// Items and repeated keys apply in order, the later one winning where they overlap: columns 1 to 5
// at level 1, then column 3 at level 2, give 1-2, 3 and 4-5 with levels 1, 2, 1. An item that
// doesn't parse as a range is passed over silently; a reversed one is reported and skipped.
void mergeMaskListOf(TRF *run, TValOnDiaps &ranges, const AnsiString &list, int value)
{
    int pos = 1;
    AnsiString item;
    bool more = true;
    while (more) {
        more = NextItemEsc(item, list, pos, ',');
        int from = 0, to = 0;
        if (!ParseIntRange(TrimText(item), from, to))
            continue;
        if (!MergeValueRange(ranges, from, to, value))
            run->AddMessage(
                toAnsi(u"Диапазон колонок \"") + item + toAnsi(u"\" задан наоборот и пропущен"),
                true, true);
    }
}

void startMaskLevels(TRF *run)
{
    const AnsiString list = run->NextArgExpanded();
    // Converted before the part is looked up, so a level that is no number raises even when there
    // is no part.
    const int level = StrToInt(fromAnsi(TrimText(run->NextArgExpanded())));
    if (TValOnDiaps *ranges = maskRangesOf(run, TPartList::MaskLevels))
        mergeMaskListOf(run, *ranges, list, level);
}

void startMaskCols(TRF *run)
{
    const AnsiString list = run->NextArgExpanded();
    const AnsiString word = run->NextArgExpanded();
    const int visible = ParseOnOffWord(TrimText(word), 1);
    if (TValOnDiaps *ranges = maskRangesOf(run, TPartList::MaskCols))
        mergeMaskListOf(run, *ranges, list, visible);
}

// The same keys that RegisterColumnKeys gives handlers; a key added there belongs here too.
constexpr std::array kColumnRows {int(keyPP), int(parNAME), int(parTYPE), int(parFORMULA),
    int(parPPForRows), int(parPPCap), int(parALIGN), int(parLEADZERO), int(keyGP),
    int(keyCALCFIELD), int(parCalcFieldForEachRec), int(parCalcFieldForAllRow),
    int(parCalcFieldAfterAll), int(keyCOLORDER), int(parColOrderAddCols), int(keyHide),
    int(keyCols), int(keyColsIf), int(keyColsLevel), int(keyNOVISIBLE), int(keyKEYFIELDS),
    int(keyNoKeyFields), int(keyAUTOWIDTH), int(parAutoWidthExclude), int(parAutoWidthStyle),
    int(keyADDWIDTH), int(keyNEWHEADBY), int(keyMaskWidthes), int(keyMaskLevels), int(keyMaskCols)};

} // namespace

// Only PP and GP get an End handler, the other keys having stored their values at the start.
// StampHotRefs is not called by any handler here: it is handed over through the hook, together
// with RecordHotRefs.
void RegisterColumnKeys(TKeyProcArray &procs)
{
    procs[keyPP].Start = startPP;
    procs[keyPP].End = endNumber;
    procs[keyGP].Start = startGP;
    procs[keyGP].End = endNumber;
    procs[parNAME].Start = startNumberName;
    procs[parTYPE].Start = startNumberType;
    procs[parFORMULA].Start = startNumberFormula;
    procs[parPPForRows].Start = startNumberForRows;
    procs[parPPCap].Start = startNumberCap;
    procs[parALIGN].Start = startNumberAlign;
    procs[parLEADZERO].Start = startNumberLeadZero;
    procs[keyCALCFIELD].Start = startCalcField;
    procs[parCalcFieldForEachRec].Start = startForEachRec;
    procs[parCalcFieldForAllRow].Start = startForAllRow;
    procs[parCalcFieldAfterAll].Start = startAfterAll;
    procs[keyCOLORDER].Start = startColOrder;
    procs[parColOrderAddCols].Start = startColOrderAddCols;
    procs[keyHide].Start = startColumnList;
    procs[keyCols].Start = startColumnList;
    procs[keyColsLevel].Start = startColumnList;
    procs[keyNOVISIBLE].Start = startColumnList;
    procs[keyColsIf].Start = startColsIf;
    procs[keyKEYFIELDS].Start = startKeyFields;
    procs[keyNoKeyFields].Start = startNoKeyFields;
    procs[keyAUTOWIDTH].Start = startAutoWidth;
    procs[parAutoWidthExclude].Start = startAutoWidthExclude;
    procs[parAutoWidthStyle].Start = startAutoWidthStyle;
    procs[keyADDWIDTH].Start = startAddWidth;
    procs[keyNEWHEADBY].Start = startNewHeadBy;
    procs[keyMaskWidthes].Start = startMaskWidths;
    procs[keyMaskLevels].Start = startMaskLevels;
    procs[keyMaskCols].Start = startMaskCols;
    SetColumnRefHook({RecordHotRefs, StampHotRefs});
}

std::span<const int> ColumnKeyRows()
{
    // The span points at a constant array with static storage, so callers may keep it.
    return kColumnRows;
}

} // namespace kiv
