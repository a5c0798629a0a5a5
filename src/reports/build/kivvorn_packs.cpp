/*
 * Gathers the values of several records into one cell or pack variable, as an aggregate or as a
 * glued text with separators, ranges and hidden repeats. InitColumnPack and InitCrossPacks give a
 * column its own pack; PackRowValues feeds it record by record, DividePackAverages turns sums into
 * averages and FormatRowTexts writes the cell. Pack variables go through PackVarRowValues and
 * FinishPackVar, and SavePackVarsForGroup and LoadSavedPackVars carry their results to the
 * matching group. Counters, remembered values and target text describe one state and must be reset
 * together before the next row or group.
 */
#include "reports/build/kivvorn_packs.h"

#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvorndefs.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornvalues.h"
#include "reports/output/kivvornformatstring.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>

namespace kiv {

namespace {

constexpr int kUnlimitedWidth = INT_MAX;

// With INVERSE the glued text is kept reversed while it grows, so that putting an element in
// front is an append (100,000 elements stay linear); it is turned round once when finished.
AnsiString reversed(const AnsiString &text)
{
    return AnsiString(text.rbegin(), text.rend());
}

void replaceTarget(TPackField &pack, const AnsiString &element)
{
    if (pack.Target)
        *pack.Target = pack.Inverse ? reversed(element) : element;
}

void joinTarget(TPackField &pack, const AnsiString &between, const AnsiString &element)
{
    if (!pack.Target)
        return;
    AnsiString &target = *pack.Target;
    // Separator and element are each appended reversed: "A", then ", " and "B" are stored as "A
    // ,B" and read back as "B, A".
    if (pack.Inverse) {
        target.append(between.rbegin(), between.rend());
        target.append(element.rbegin(), element.rend());
    } else {
        target += between;
        target += element;
    }
}

AnsiString finishedTarget(const TPackField &pack)
{
    // An inverse target holds reversed text while it grows, so it must be read through here and
    // not directly.
    if (!pack.Target)
        return {};
    return pack.Inverse ? reversed(*pack.Target) : *pack.Target;
}

// A number's key: Variant equality compares integers and floats as doubles (-0 is 0).
bool numberKey(const Variant &value, double &key)
{
    if (!VarIsNumeric(value) || value.type() == varBoolean)
        return false;
    key = value.toDouble();
    if (key != key)
        return false; // NaN equals nothing: searched in order
    if (key == 0.0)
        key = 0.0;
    return true;
}

void indexSeen(TPackField &pack, const Variant &value)
{
    double key = 0.0;
    // Once texts and numbers meet, or a value such as a boolean or NaN fits neither set, the sets
    // are no longer filled and isSeen walks through Seen instead.
    if (pack.SeenMixed)
        return;
    if (value.isText() && pack.SeenNumbers.empty())
        pack.SeenTexts.insert(value.textRef());
    else if (numberKey(value, key) && pack.SeenTexts.empty())
        pack.SeenNumbers.insert(key);
    else
        pack.SeenMixed = true;
}

// The sets follow Seen (its values are distinct); one emptied or filled elsewhere is indexed anew.
void syncSeenIndex(TPackField &pack)
{
    if (pack.SeenMixed ? !pack.Seen.empty()
                       : pack.SeenTexts.size() + pack.SeenNumbers.size() == pack.Seen.size())
        return;
    pack.SeenTexts.clear();
    pack.SeenNumbers.clear();
    pack.SeenMixed = false;
    for (const Variant &seen : pack.Seen)
        indexSeen(pack, seen);
}

bool isSeen(TPackField &pack, const Variant &value)
{
    syncSeenIndex(pack);
    if (!pack.SeenMixed) {
        double key = 0.0;
        // A set answers only while the other one is empty. A text sought among numbers falls
        // through to ReportValuesEqual, which decides whether such a pair is equal.
        if (value.isText() && pack.SeenNumbers.empty())
            return pack.SeenTexts.count(value.textRef()) != 0;
        if (numberKey(value, key) && pack.SeenTexts.empty())
            return pack.SeenNumbers.count(key) != 0;
    }
    return std::any_of(pack.Seen.begin(), pack.Seen.end(),
        [&value](const Variant &seen) { return ReportValuesEqual(seen, value); });
}

bool isEqualHidden(TPackField &pack, const Variant &value)
{
    switch (pack.EqualHide) {
    case ehNear:
        return ReportValuesEqual(pack.Last, value);
    case ehAll:
        return isSeen(pack, value);
    default:
        return false;
    }
}

void remember(TPackField &pack, const Variant &value)
{
    // Synced before the push, so that the index lags behind Seen by exactly this value, which
    // indexSeen then adds.
    syncSeenIndex(pack);
    pack.Seen.push_back(value);
    pack.SeenCount = int(pack.Seen.size());
    indexSeen(pack, value);
}

void forgetSeen(TPackField &pack)
{
    pack.Seen.clear();
    pack.SeenCount = 0;
    pack.SeenTexts.clear();
    pack.SeenNumbers.clear();
    pack.SeenMixed = false;
}

// A format string applied for the column (none: no current column), widths C = width.
AnsiString applyFormat(TFormatCommands &format, TCol *col, int width)
{
    TVornBuildState &state = VornBuildState();
    // The current column is shared build state; it is put back on the exception path as well, or
    // later formats would work on the wrong column.
    TCol *const saved = state.CurrentColumn;
    state.CurrentColumn = col;
    AnsiString result;
    try {
        format.Apply(result, kUnlimitedWidth, kUnlimitedWidth, width, false, -1);
    } catch (...) {
        state.CurrentColumn = saved;
        throw;
    }
    state.CurrentColumn = saved;
    return result;
}

AnsiString columnText(TRF &run, TCol &col, const Variant &value, int width)
{
    AnsiString result;
    ValueToCellText(result, run, col, -1, value, -1, width, IsMarkupOutput(run.RepFormat));
    return result;
}

// The element's text: FORMAT when given or when there is no column (formatFirst), else the
// column's cell text.
AnsiString elementText(
    TRF &run, TPackField &pack, TCol *col, const Variant &value, int width, bool formatFirst)
{
    if (pack.ElemFormat && (!col || formatFirst))
        return applyFormat(*pack.ElemFormat, col, width);
    return col ? columnText(run, *col, value, width) : AnsiString();
}

AnsiString formatOrEmpty(const std::shared_ptr<TFormatCommands> &format, TCol *col, int width)
{
    return format ? applyFormat(*format, col, width) : AnsiString();
}

bool numberText(const AnsiString &text, double &value)
{
    bool ok = false;
    // QString reads numbers with a decimal point whatever the locale, so "1,5" is no number here.
    value = fromAnsi(text).toDouble(&ok);
    return ok;
}

bool inFloatRange(double diff, double rangeMax)
{
    // A positive range runs upwards, any other downwards. With rangeMax 1, 4 then 5 is inside and
    // 4 then 6 is not; with -1, 5 then 4 is inside; with 0 only a difference of 0 passes.
    return rangeMax > 0 ? diff >= 0 && diff <= rangeMax : diff >= rangeMax && diff <= 0;
}

double floatOf(const Variant &value)
{
    return value.isEmpty() || value.isNull() ? 0.0 : value.toDouble();
}

int widthLimit(const TCol &col, bool measured)
{
    if (measured)
        return col.Width;
    return col.AutoFit ? kUnlimitedWidth : 10;
}

} // namespace

void ResetPackCounters(TPackField &pack)
{
    // Acc is not touched here, and for a column's own pack clearing Target empties the cell text.
    pack.Count = 0;
    pack.RangeLen = 0;
    pack.ElemText.clear();
    pack.Last = Variant();
    forgetSeen(pack);
    if (pack.Target)
        pack.Target->clear();
}

bool AddPackBetween(TRF *run, TPackField &pack, int every, const AnsiString &text)
{
    // A separator beyond the array's size leaves the pack as it was and is reported only when
    // there is a run.
    if (pack.BetweenCount >= int(pack.BetweenEvery.size())) {
        if (run)
            run->AddMessage(
                toAnsi(u"BETWEEN: задано больше трех разделителей, лишний пропущен"), true, true);
        return false;
    }
    pack.Glue = true;
    pack.BetweenEvery[std::size_t(pack.BetweenCount)] = every;
    pack.BetweenText[std::size_t(pack.BetweenCount)] = text;
    ++pack.BetweenCount;
    return true;
}

AnsiString BetweenTextFor(const TPackField &pack, int count)
{
    // Searched from the last one added, so a later separator wins over an earlier one. With ", "
    // every 1 and "; " every 3, count 2 gives ", " and count 3 gives "; ". A step of zero or less
    // never matches.
    for (int i = std::min(pack.BetweenCount, int(pack.BetweenEvery.size())) - 1; i >= 0; --i) {
        const int every = pack.BetweenEvery[std::size_t(i)];
        if (every > 0 && count % every == 0)
            return pack.BetweenText[std::size_t(i)];
    }
    return {};
}

bool IsInPackRange(const Variant &last, const Variant &value, double rangeMax)
{
    const bool lastVoid = last.isEmpty() || last.isNull();
    if (last.isText() || (lastVoid && value.isText())) {
        const AnsiString a = lastVoid ? AnsiString() : toAnsi(VarToStr(last));
        const AnsiString b
            = value.isEmpty() || value.isNull() ? AnsiString() : toAnsi(VarToStr(value));
        // Texts of different length do not form a range: "9" and "10" break it, while "009" and
        // "010" differ by 1 and stay together with a rangeMax of 1.
        if (a.size() != b.size())
            return false;
        double lastNumber = 0.0;
        if (numberText(a, lastNumber)) {
            double number = 0.0;
            return numberText(b, number) && inFloatRange(number - lastNumber, rangeMax);
        }
        std::uint32_t d = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            d = std::uint32_t(static_cast<unsigned char>(b[i])) + (d >> 8)
                - std::uint32_t(static_cast<unsigned char>(a[i]));
            const auto signedD = std::int32_t(d);
            if (rangeMax > 0 ? signedD > rangeMax : signedD < rangeMax)
                return false;
        }
        return true;
    }
    // Equal values pass before any arithmetic; after that an empty or null value counts as 0.
    if (ReportValuesEqual(last, value))
        return true;
    return inFloatRange(floatOf(value) - floatOf(last), rangeMax);
}

void AccumulatePackValue(TPackField &pack, Variant &acc, const Variant &value)
{
    // Count must still be the number of values before this one, so this has to run before
    // PackOneValue raises it; otherwise the first value would not be taken.
    if (pack.Aggregate == ftFirst) {
        if (pack.Count == 0)
            acc = value;
        return;
    }
    // A sum of texts is no sum: only numbers are added.
    if (value.isEmpty() || value.isNull() || !VarIsNumeric(value))
        return;
    if (acc.isEmpty() || acc.isNull())
        acc = value;
    else
        acc = acc + value;
}

void AddPackElement(TRF &run, TPackField &pack, TCol *col, const Variant &value, int width)
{
    pack.Last = value;
    if (pack.EqualHide == ehAll)
        remember(pack, value);
    pack.ElemText = elementText(run, pack, col, value, width, true);
    // From the second value on, a first-and-last pack only renews ElemText; ClosePackRange later
    // writes the one kept last.
    if (pack.FirstAndLast && pack.RangeLen >= 2)
        return;
    const bool empty = !pack.Target || pack.Target->empty();
    // With empty elements hidden, Count can be above 0 while nothing is written yet, so the target
    // decides whether a separator is due: "" then "A" gives "A" without a leading one.
    if (pack.EmptyHide) {
        if (pack.ElemText.empty())
            return;
        if (empty)
            replaceTarget(pack, pack.ElemText);
        else
            joinTarget(pack, BetweenTextFor(pack, pack.Count), pack.ElemText);
        return;
    }
    // Count also includes hidden repeats and range members, so the separator is chosen by values
    // packed, not by elements written.
    if (pack.Count == 0)
        replaceTarget(pack, pack.ElemText);
    else
        joinTarget(pack, BetweenTextFor(pack, pack.Count), pack.ElemText);
}

void ClosePackRange(TPackField &pack)
{
    // A range of one value already has its text in the target. RangeLen stays as it is, so a
    // second call would write the end again unless the pack is restarted or reset.
    if (pack.RangeLen >= 2)
        joinTarget(pack, pack.RangeSep, pack.ElemText);
}

void PackOneValue(TRF &run, TPackField &pack, TCol *col, const Variant &value, int width)
{
    // Without gluing only Count is kept, as the divisor of an average and the mark of the first
    // value.
    if (!pack.Glue) {
        ++pack.Count;
        return;
    }
    if (pack.FirstAndLast) {
        pack.RangeLen = pack.Count == 0 ? 1 : pack.RangeLen + 1;
        AddPackElement(run, pack, col, value, width);
    } else if (pack.Count > 0 && isEqualHidden(pack, value)) {
        // A hidden repeat adds no text but still moves Last, from which the next comparison
        // starts.
        pack.Last = value;
    } else if (!pack.RangeMode) {
        AddPackElement(run, pack, col, value, width);
    } else if (pack.Count == 0) {
        pack.RangeLen = 1;
        AddPackElement(run, pack, col, value, width);
    } else if (IsInPackRange(pack.Last, value, pack.RangeMax)) {
        // For 1, 2, 3, 7 with RangeMax 1, RangeSep "-" and the separator ",", 1 is written, 2 and
        // 3 only move Last, ElemText and RangeLen, and 7 closes the range with "-3" before it
        // starts a new one: "1-3,7".
        pack.Last = value;
        pack.ElemText = elementText(run, pack, col, value, width, false);
        ++pack.RangeLen;
    } else {
        // The end text is made anew from Last, because a hidden repeat may have moved Last without
        // renewing ElemText.
        pack.ElemText = elementText(run, pack, col, pack.Last, width, false);
        ClosePackRange(pack);
        pack.RangeLen = 1;
        AddPackElement(run, pack, col, value, width);
    }
    ++pack.Count;
}

void FormatPackedCell(TRF &run, TCol &col, int width)
{
    TPackField *pack = col.Pack;
    if (!pack)
        return;
    if (pack->Count < 1 || !pack->Glue) {
        col.PackTextMade = false;
        col.CellText = columnText(run, col, col.ValueRef ? *col.ValueRef : col.Value, width);
    } else {
        // An open range has to be closed before the target is read, or its end would be missing.
        if (pack->RangeMode)
            ClosePackRange(*pack);
        // For a column's own pack Target is this very CellText, so the glued text is copied out
        // before the cell is overwritten. Afterwards the cell is in reading order and must not be
        // finished again.
        const AnsiString glued = finishedTarget(*pack);
        col.CellText = formatOrEmpty(pack->StartFormat, &col, width) + glued
            + formatOrEmpty(pack->FinalFormat, &col, width);
    }
    col.PackTextMade = true;
}

bool InitColumnPack(TCol &col, const std::vector<TPackField> &defs)
{
    col.Packed = false;
    // Searched backwards, so of several definitions that match the column the last one wins.
    for (auto def = defs.rbegin(); def != defs.rend(); ++def) {
        bool included = false;
        if (FindInFieldList(0, -1, col.Alias, col.FieldName, def->Fields, included) < 0
            || !included)
            continue;
        col.Packed = true;
        // The column works on a copy, so columns matched by the same definition count and glue
        // separately.
        col.OwnPack = std::make_unique<TPackField>(*def);
        col.Pack = col.OwnPack.get();
        // Target points into the column, which must therefore stay at its address while the pack
        // is in use.
        col.Pack->Target = &col.CellText;
        return true;
    }
    return false;
}

bool InitCrossPacks(THors &cross)
{
    bool packed = false;
    for (const auto &hor : cross.Items) {
        for (TCol *col : hor->BodyCols) {
            // A column that is already packed, by InitColumnPack or by an earlier visit to the
            // same pointer, keeps its pack.
            if (!col || col->Packed || (col->DataType != ftInteger && col->DataType != ftFloat))
                continue;
            col->Packed = true;
            col->OwnPack = std::make_unique<TPackField>();
            col->Pack = col->OwnPack.get();
            col->Pack->Aggregate = ftSum;
            col->Pack->Target = &col->CellText;
            packed = true;
        }
    }
    return packed;
}

void PackRowValues(TPackRow &row)
{
    for (int i = 0; i < row.Cols.Count(); ++i) {
        TCol &col = *row.Cols.GetItem(i);
        if (!col.Loaded || !row.FromRecord || !row.FromRecord(col, row.Context))
            continue;
        TPackField *pack = col.Pack;
        if (!col.Packed || !pack) {
            // A column that is not packed but has a pack takes the first record's value; with
            // Count then at 1, later records leave it alone.
            if (pack && pack->Count < 1) {
                col.Value = col.PackValue;
                ++pack->Count;
            }
            continue;
        }
        // Value is the running aggregate and PackValue the value of the current record.
        AccumulatePackValue(*pack, col.Value, col.PackValue);
        PackOneValue(row.Run, *pack, &col, col.PackValue, kUnlimitedWidth);
        // AddPackElement remembers only the values it is given. One taken into a range or merely
        // counted is added here, and the check keeps it from entering twice.
        if (pack->EqualHide == ehAll && !isSeen(*pack, col.PackValue))
            remember(*pack, col.PackValue);
    }
}

void DividePackAverages(TCols &cols)
{
    for (int i = 0; i < cols.Count(); ++i) {
        TCol &col = *cols.GetItem(i);
        // To be run once, after the last record and before the texts are made. Count includes
        // values the sum passed over: 10, null and 20 give 30 / 3 = 10.
        if (col.Packed && col.Pack && col.Pack->Aggregate == ftAverage && col.Pack->Count != 0
            && VarIsNumeric(col.Value))
            col.Value = Variant(col.Value.toDouble() / col.Pack->Count);
    }
}

void FormatRowTexts(TRF &run, TCols &cols, bool measured, bool hasPacks)
{
    TVornBuildState &state = VornBuildState();
    TCol *const saved = state.CurrentColumn;
    try {
        // With hasPacks false a packed column is passed over by both loops and its text stays
        // unfinished, so the flag must be true as soon as one exists.
        if (hasPacks) {
            for (int i = 0; i < cols.Count(); ++i) {
                TCol &col = *cols.GetItem(i);
                state.CurrentColumn = &col;
                if (col.Packed)
                    FormatPackedCell(run, col, widthLimit(col, measured));
            }
        }
        for (int i = 0; i < cols.Count(); ++i) {
            TCol &col = *cols.GetItem(i);
            state.CurrentColumn = &col;
            if (!col.Packed)
                col.CellText = columnText(
                    run, col, col.ValueRef ? *col.ValueRef : col.Value, widthLimit(col, measured));
        }
    } catch (...) {
        state.CurrentColumn = saved;
        throw;
    }
    state.CurrentColumn = saved;
}

void PackVarRowValues(TRF &run, std::vector<TPackField> &packVars)
{
    TVornBuildState &state = VornBuildState();
    TCol *const saved = state.CurrentColumn;
    try {
        for (TPackField &pack : packVars) {
            if (pack.Col) {
                state.CurrentColumn = pack.Col;
                const Variant value = pack.Col->ValueRef ? *pack.Col->ValueRef : pack.Col->Value;
                AccumulatePackValue(pack, pack.Acc, value);
                PackOneValue(run, pack, pack.Col, value, pack.Col->Width);
            } else {
                // Without a column there is no value to add up; the element comes from ElemFormat
                // alone and is empty without one.
                PackOneValue(run, pack, nullptr, Variant::null(), kUnlimitedWidth);
            }
        }
    } catch (...) {
        state.CurrentColumn = saved;
        throw;
    }
    state.CurrentColumn = saved;
}

void FinishPackVar(TRF &run, TPackField &pack)
{
    if (pack.RangeMode)
        ClosePackRange(pack);
    // Acc is divided in place and the range end is appended, so a pack may be finished only once;
    // SavePackVarsForGroup resets it right afterwards.
    if (pack.Aggregate == ftAverage && pack.Count != 0 && VarIsNumeric(pack.Acc))
        pack.Acc = Variant(pack.Acc.toDouble() / pack.Count);
    const int width = pack.Col ? pack.Col->Width : kUnlimitedWidth;
    AnsiString text;
    if (!pack.Glue || pack.Count < 1) {
        // With neither a glued text nor a column there is nothing to show, and Target is left as
        // it is.
        if (!pack.Col)
            return;
        text = columnText(run, *pack.Col, pack.Acc, width);
    } else {
        text = formatOrEmpty(pack.StartFormat, pack.Col, width) + finishedTarget(pack)
            + formatOrEmpty(pack.FinalFormat, pack.Col, width);
    }
    if (pack.Target)
        *pack.Target = text;
}

void SavePackVarsForGroup(
    TRF &run, TGroupBys &groups, int maxLevel, TSavePackVars &saved, int level)
{
    if (level < 0 || level >= groups.Count() || groups.GetItem(level)->PackVarCount <= 0)
        return;
    TSavePackVar &entry = saved.emplace_back();
    entry.Level = level;
    // The deeper levels end together with this one, so their variables are finished into the same
    // entry, in level order. LoadSavedPackVars depends on that order.
    for (int l = level; l <= maxLevel && l < groups.Count(); ++l) {
        for (TPackField *pack : groups.GetItem(l)->LevelPackVars) {
            FinishPackVar(run, *pack);
            entry.Items.emplace_back(pack->Def, pack->Target ? *pack->Target : AnsiString());
            if (pack->Target)
                pack->Target->clear();
            pack->ElemText.clear();
            pack->Last = Variant::null();
            forgetSeen(*pack);
            pack->Count = 0;
            pack->RangeLen = 0;
            pack->Acc = Variant();
        }
    }
}

void LoadSavedPackVars(
    TGroupBys &groups, int maxLevel, const TSavePackVars &saved, int &cursor, int level)
{
    if (level > maxLevel || level < 0)
        return;
    // Levels from upper on are already served, and each level takes the nearest entry ahead that
    // covers it. With maxLevel 2, level 0 and entries of levels 2, 1, 2, 0, the first serves level
    // 2, the second level 1, the third is passed over and the last serves level 0.
    int upper = maxLevel + 1;
    for (std::size_t at = std::size_t(std::max(cursor, 0)); at < saved.size(); ++at) {
        const TSavePackVar &entry = saved[at];
        if (entry.Level < upper) {
            // The entry's items are in level order from its own level: skip those before L.
            std::size_t item = 0;
            for (int l = entry.Level; l < upper && l < groups.Count(); ++l) {
                const auto &vars = groups.GetItem(l)->LevelPackVars;
                // Items carry no level and are matched by position, so LevelPackVars must not
                // change between saving and loading; item moves on for skipped levels too.
                for (std::size_t v = 0; v < vars.size() && item < entry.Items.size(); ++v, ++item)
                    if (l >= level && entry.Items[item].first)
                        entry.Items[item].first->Value = entry.Items[item].second;
            }
            upper = std::max(entry.Level, level);
        }
        // An entry of this level or an outer one marks the end of the group being opened; what
        // follows belongs to later groups.
        if (entry.Level <= level)
            break;
    }
    // The cursor moves by one entry however many were read, so calls must keep in step with the
    // entries saved.
    ++cursor;
}

} // namespace kiv
