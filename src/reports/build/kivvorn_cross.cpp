/*
 * Spreads data records over cross tables: the head values of a record select an entry, and that
 * entry's own copies of the body columns take the record's values. Preparation resolves the field
 * lists against the part's columns and turns written cases into entries, with the first entry
 * doubling as the template. Then StartCrossRow zeroes the record counts for a row, and
 * CrossRecordSteps finds or inserts the entry for a record and loads it. After that the used
 * entries can be shown, the rectangle filled and the layout references resolved. The steps share
 * state in the table: HeadValues holds the current record's key, LastLess the direction of the
 * last failed comparison, and LastHor the entry loaded last. LastLess is overwritten by nearly
 * every match attempt, so code that probes on the side saves and restores it.
 */
#include "reports/build/kivvorn_cross.h"

#include "platform/core/codepage.h"
#include "platform/core/variant.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvorn_mainsaves.h"
#include "reports/build/kivvorn_packs.h"
#include "reports/build/kivvorn_span.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornvalues.h"
#include "reports/output/kivvornformatstring.h"

#include <algorithm>
#include <array>
#include <exception>

namespace kiv {

namespace {

// Holds a part's cross tables; a reset for the report leaves one fresh, empty table rather than
// none, because Reset adds it back.
class TCrossList : public TPartHeld<TCrossTables>
{
public:
    explicit TCrossList(TRF &run)
        : TPartHeld<TCrossTables>(&run)
    { }
    void ResetForReport() override { Value.Reset(); }
};

// The order between kinds of value: missing first, then numbers, dates, texts and the rest.
// CrossCompare falls back on it when two values have no order of their own.
int kindRank(const Variant &v)
{
    if (v.isEmpty() || v.isNull())
        return 0;
    if (VarIsNumeric(v))
        return 1;
    if ((v.type() & varTypeMask) == varDate)
        return 2;
    return VarIsStr(v) ? 3 : 4;
}

// The environment's own handler takes precedence; without one the error goes to the run, with GoOn
// passed along. Callers carry on with the next item afterwards, so this must not be relied on to
// stop the loop.
void reportError(TCrossEnv &env, TVornErrCode code, const AnsiString &text)
{
    if (env.Error)
        env.Error(code, text);
    else
        VornError(env.Run, code, {text}, env.GoOn);
}

// The comma list's items, escapes kept as the key language reads them.
std::vector<AnsiString> listItems(const AnsiString &text)
{
    std::vector<AnsiString> items;
    // Blank text ends here with no items, so the callers' loops do not run and no error about an
    // unnamed field is reported.
    if (TrimText(text).empty())
        return items;
    SplitEsc(items, text, ',', 1 << 20);
    for (AnsiString &item : items)
        item = TrimText(item);
    return items;
}

// A head value: unassigned reads as null so that missing records sort first.
Variant headValue(const Variant &v)
{
    return v.isEmpty() ? Variant::null() : v;
}

int compare(const Variant &a, const Variant &b)
{
    return CrossCompare(a, b);
}

// False means there was no reader or the field could not be read; the value is then null.
// CrossRecordStep ignores the result on purpose of this rule: an unreadable head field counts as a
// null key and the record still gets an entry.
bool readHeadValue(TCrossEnv &env, TCol &column, Variant &value)
{
    value = Variant::null();
    if (!env.ReadField)
        return false;
    Variant read;
    if (!env.ReadField(column, read))
        return false;
    value = headValue(read);
    return true;
}

} // namespace

// --- the list

TCrossTables::TCrossTables(TRF *owner)
    : Owner(owner)
{
    // The list starts with one table, so the first table exists before anything has been described
    // in it.
    Add();
}

THors *TCrossTables::Add()
{
    Items.push_back(std::make_unique<THors>());
    THors *table = Items.back().get();
    table->Owner = Owner;
    // Taken after the push, so it is the table's own position: 0 for the first one.
    // AddCrossUnionCols gets this number to tell the tables apart.
    table->CrossIndex = Count() - 1;
    return table;
}

// Destroys the tables with their entries, so pointers handed out by List are dead after it.
void TCrossTables::Reset()
{
    Items.clear();
    HasMultiRowCross = CrossPerRow = HasCrossCalc = false;
    // The captions are kept with raw column addresses and must not outlive the columns they name.
    CaseCaptions.clear();
    SavedStyles = TSavedColStyles();
    RowSpans = TRowSpans();
    Add();
}

std::vector<THors *> TCrossTables::List() const
{
    // The pointers are borrowed; the tables stay owned by Items.
    std::vector<THors *> list;
    for (const auto &table : Items)
        list.push_back(table.get());
    return list;
}

TCrossTables *PartCrosses(TReportPart &part)
{
    return part.List<TCrossTables>(TPartList::Crosses);
}

void RegisterCrossLists()
{
    RegisterUnionList();
    SetPartListMaker(TPartList::Crosses,
        [](TRF &run, TReportPart &) { return std::make_unique<TCrossList>(run); });
}

// --- values and conditions

int CrossCompare(const Variant &a, const Variant &b)
{
    const int ra = kindRank(a), rb = kindRank(b);
    // Missing values are settled before the library comparison: two of them are equal, and one
    // sorts before anything else. Null against 5 has ranks 0 and 1 and gives -1.
    if (ra == 0 || rb == 0)
        return ra == rb ? 0 : (ra < rb ? -1 : 1);
    // Values of different kinds may raise an error when compared. It is swallowed here, and the
    // fallbacks below still give an answer, which the ordered search needs for its direction.
    try {
        switch (VarCompareValue(a, b)) {
        case vrEqual:
            return 0;
        case vrLessThan:
            return -1;
        case vrGreaterThan:
            return 1;
        default:
            break;
        }
    } catch (const std::exception &) { }
    // Kinds that cannot be compared are ordered by rank, so a number stands before a text that
    // does not read as one.
    if (ra != rb)
        return ra < rb ? -1 : 1;
    // Same kind but no usable result: the texts decide, so that the answer does not depend on
    // which value is passed first.
    const QString ta = a.toString(), tb = b.toString();
    return ta < tb ? -1 : (tb < ta ? 1 : 0);
}

// Reads conditions separated by semicolons, each a sign, a colon and its value or values. An item
// without a known sign does not stop the parse; it is kept as an equality and makes the result
// false.
bool ParseCrossConditions(std::string_view text, std::vector<TCrossCaseStringCond> &conds)
{
    // The position in this array plus one is cast to THorSigns below, so the order here must
    // follow the enum. A sign added in the middle would shift the meaning of those after it.
    static constexpr std::array<std::string_view, 14> kSigns {
        "=", "<>", ">=", ">", "<=", "<", "[]", "()", "[)", "(]", "][", ")(", "](", ")["};
    std::vector<AnsiString> items;
    SplitEsc(items, text, ';', 1 << 20);
    bool good = true;
    for (const AnsiString &raw : items) {
        const AnsiString item = TrimText(raw);
        TCrossCaseStringCond cond;
        int sign = 0;
        for (std::size_t s = 0; s < kSigns.size(); ++s) {
            const std::string_view written = kSigns[s];
            // The colon has to follow the sign directly, so the order of the signs does not
            // matter: in ">=:10" the sign ">" fails because '=' follows it, not ':'. The size test
            // keeps the index inside the item.
            if (item.size() > written.size() && item.compare(0, written.size(), written) == 0
                && item[written.size()] == ':') {
                sign = int(s) + 1;
                break;
            }
        }
        // The whole item, sign characters included, becomes the value to equal.
        if (sign == 0) {
            good = false;
            cond.Sign = hsAutoEqual;
            cond.Value1 = item;
            conds.push_back(cond);
            continue;
        }
        cond.Sign = THorSigns(sign);
        // Skips the sign and its colon: for ">=:10" that is 2 + 1 characters, which leaves "10".
        const AnsiString value = item.substr(kSigns[std::size_t(sign - 1)].size() + 1);
        // The signs from hsInt11 on are intervals with two bounds, cut at the first unescaped
        // comma: "[]:1,5" gives 1 and 5. A list for "=" or "<>" stays whole here and is split in
        // caseCond.
        if (sign >= hsInt11) {
            AnsiString rest = value;
            CutItemEsc(cond.Value1, rest, ',');
            cond.Value2 = rest;
        } else {
            cond.Value1 = value;
        }
        conds.push_back(cond);
    }
    return good;
}

// Tests one head value against one condition. Besides the result, a failed hsAutoEqual leaves in
// LastLess whether the value sorts before the entry's; the other signs leave LastLess as it was,
// so callers reset it before they read it.
bool CrossCondMatches(THors &table, const Variant &value, const TCrossCaseCond &c)
{
    const auto cmp1 = [&] { return compare(value, c.Value1); };
    const auto cmp2 = [&] { return compare(value, c.Value2); };
    // An empty list matches nothing, which makes hsEqual false and hsNoEqual true for any value.
    const auto inList = [&] {
        return std::any_of(c.ValueList.begin(), c.ValueList.end(),
            [&](const Variant &listed) { return compare(value, listed) == 0; });
    };
    switch (c.Sign) {
    case hsAutoEqual: {
        const int r = cmp1();
        if (r == 0)
            return true;
        // FindOrAddHor reads this to choose the side on which to go on or to insert.
        table.LastLess = r < 0;
        return false;
    }
    case hsEqual:
        return inList();
    case hsNoEqual:
        return !inList();
    case hsMore1:
        return cmp1() >= 0;
    case hsMore0:
        return cmp1() > 0;
    case hsLess1:
        return cmp1() <= 0;
    case hsLess0:
        return cmp1() < 0;
    case hsInt11:
        return cmp1() >= 0 && cmp2() <= 0;
    case hsInt00:
        return cmp1() > 0 && cmp2() < 0;
    case hsInt10:
        return cmp1() >= 0 && cmp2() < 0;
    case hsInt01:
        return cmp1() > 0 && cmp2() <= 0;
    // The inverted intervals take what lies outside. This one includes its bounds: for 1 and 5 the
    // values 1 and 5 match and 3 does not, while hsInvInt00 below refuses the bounds too.
    case hsInvInt11:
        return cmp1() <= 0 || cmp2() >= 0;
    case hsInvInt00:
        return cmp1() < 0 || cmp2() > 0;
    case hsInvInt10:
        return cmp1() <= 0 || cmp2() > 0;
    case hsInvInt01:
        return cmp1() < 0 || cmp2() >= 0;
    // hsElse and hsElseAuto end here as no match; ownMatch deals with hsElse before it calls.
    default:
        return false;
    }
}

namespace {

// The entry takes the record by its own conditions (an hsElse condition counts as true).
bool ownMatch(THors &table, THor &entry, const std::vector<Variant> &values, bool &isElse)
{
    isElse = false;
    // Head fields past MainHeadCount take no part in the match; they are there for ORDER BY. An
    // entry without conditions runs through no test and therefore matches.
    const std::size_t n = std::min(
        {entry.Conds.size(), std::size_t(std::max(0, table.MainHeadCount)), values.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const TCrossCaseCond &c = entry.Conds[i];
        if (c.Sign == hsElse) {
            // The remaining conditions are still tested, so an entry can be a catch-all in one
            // head field and demand a value in another.
            isElse = true;
            continue;
        }
        if (!CrossCondMatches(table, values[i], c)) {
            // With ORDER BY the sort fields, not the field that failed, decide the direction. For
            // key ("x", 3) against entry ("y", 5) ordered by the second field, 3 < 5 sets
            // LastLess. If the sort fields are all equal it stays false.
            if (table.HasOrderBy && !entry.FixedCase) {
                table.LastLess = false;
                for (const int index : table.OrderByIdx) {
                    const std::size_t k = std::size_t(index);
                    if (k >= entry.Conds.size() || k >= values.size()
                        || entry.Conds[k].Sign != hsAutoEqual)
                        continue;
                    const int r = compare(values[k], entry.Conds[k].Value1);
                    if (r != 0) {
                        table.LastLess = r < 0;
                        break;
                    }
                }
            }
            return false;
        }
    }
    return true;
}

} // namespace

// Decides whether an entry takes the record. Empty filler entries are inactive and never do; an
// entry with an hsElse condition does so only if no active entry without hsElse matches.
bool HorMatches(THors &table, THor &entry, const std::vector<Variant> &values)
{
    if (!entry.Active)
        return false;
    bool isElse = false;
    if (!ownMatch(table, entry, values, isElse))
        return false;
    if (!isElse)
        return true;
    // The catch-all takes what no other entry takes.
    const bool lastLess = table.LastLess;
    bool other = false;
    // Entries that match through hsElse themselves do not count as taking the record, so two
    // catch-alls do not shut each other out.
    for (const auto &item : table.Items) {
        bool itemElse = false;
        if (item.get() != &entry && item->Active && ownMatch(table, *item, values, itemElse)
            && !itemElse) {
            other = true;
            break;
        }
    }
    // The scan over the other entries has overwritten the direction, which has to describe this
    // entry for the caller's search.
    table.LastLess = lastLess;
    return !other;
}

// Finds out whether a record can fit at most one entry, so that the search may stop at its first
// match. The answer stays false unless every pair of entries is shown to be separated; saying
// false merely costs time, while a wrong true would lose records from overlapping cases.
void DetectDisjointCases(THors &table)
{
    table.FirstMatchOnly = false;
    if (table.Items.empty())
        return;
    // A first entry with a range, "<>" or a catch-all ends the test at once, and the search visits
    // all entries.
    for (const TCrossCaseCond &c : table.Items.front()->Conds)
        if (c.Sign != hsAutoEqual && c.Sign != hsEqual)
            return;
    const auto isEquality = [](THorSigns s) { return s == hsAutoEqual || s == hsEqual; };
    const auto hasElse = [](const THor &h) {
        return std::any_of(h.Conds.begin(), h.Conds.end(),
            [](const TCrossCaseCond &c) { return c.Sign == hsElse; });
    };
    for (std::size_t later = 1; later < table.Items.size(); ++later) {
        THor &b = *table.Items[later];
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            THor &a = *table.Items[earlier];
            // A catch-all cannot overlap the others, since HorMatches gives it what they leave.
            if (hasElse(a) || hasElse(b))
                continue;
            // One head field that keeps the two apart is enough. Cases "=:1,2" and "=:3" are
            // separated, because 3 fails the earlier condition; "=:1,2" and "=:2,3" are not,
            // because 2 meets both.
            bool separated = false;
            for (std::size_t k = 0; k < b.Conds.size() && !separated; ++k) {
                const TCrossCaseCond &cb = b.Conds[k];
                if (!isEquality(cb.Sign))
                    return; // taken as overlapping
                if (k >= a.Conds.size())
                    continue;
                // A condition of sign hsAutoEqual may carry Value1 alone, as those made from
                // records do, so its list is not read.
                const std::vector<Variant> values
                    = cb.Sign == hsAutoEqual ? std::vector<Variant> {cb.Value1} : cb.ValueList;
                // The trial matches below write LastLess, so it is put back after each field.
                const bool lastLess = table.LastLess;
                separated = !values.empty()
                    && std::none_of(values.begin(), values.end(),
                        [&](const Variant &v) { return CrossCondMatches(table, v, a.Conds[k]); });
                table.LastLess = lastLess;
            }
            if (!separated)
                return;
        }
    }
    table.FirstMatchOnly = true;
}

// Computes the grid for n entries; a limit below 1 means no limit. Fixed columns give the rows,
// fixed rows give the columns, and otherwise the rows grow until the grid is large enough. With 3
// fixed columns, 7 entries need (7 + 2) / 3 = 3 rows.
void CalcCrossRowsCols(const THors &t, int n, int &cols, int &rows)
{
    const auto limit = [](int value, int low, int high) {
        if (low >= 1)
            value = std::max(value, low);
        // The upper limit is applied last and therefore wins over a larger lower one.
        if (high >= 1)
            value = std::min(value, high);
        return value;
    };
    n = std::max(n, 0);
    if (t.MinCols == t.MaxCols && t.MinCols >= 1) {
        cols = t.MinCols;
        rows = limit((n + cols - 1) / cols, t.MinRows, t.MaxRows);
    } else if (t.MinRows == t.MaxRows && t.MinRows >= 1) {
        rows = t.MinRows;
        cols = limit((n + rows - 1) / rows, t.MinCols, t.MaxCols);
    } else {
        // Starts with the fewest rows allowed. For 7 entries and at most 3 columns, one row holds
        // 3 and two rows hold 6, so three rows of 3 are taken.
        rows = std::max(t.MinRows, 1);
        bool found = false;
        for (; t.MaxRows < 1 || rows <= t.MaxRows; ++rows) {
            // Rounded up: rounding down gave 7 entries under MAXCOLS 3 seven rows of one.
            cols = limit(std::max(1, (n + rows - 1) / rows), t.MinCols, t.MaxCols);
            if (cols * rows >= n) {
                found = true;
                break;
            }
            // Stops a search that has no row limit; with at least one column, n rows hold n
            // entries.
            if (rows >= std::max(n, 1) && t.MaxRows < 1)
                break; // n rows always suffice unless the columns are capped below 1
        }
        // Both limits are too small, so each side goes to its own limit: 7 entries with at most 2
        // rows and 3 columns get a grid of 2 by 3, fewer places than entries.
        if (!found) {
            rows = limit(n, t.MinRows, t.MaxRows);
            cols = limit(n, t.MinCols, t.MaxCols);
        }
    }
    // No entries still give a grid of one cell row: 0 entries in 3 fixed columns compute to 2 / 3
    // = 0 rows, which is raised to 1.
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
}

// --- prepare

void ResolveCrossFields(TCrossEnv &env, THors &table)
{
    // The first entry is the template that collects the body columns below, so there must be one.
    if (table.Items.empty())
        table.Add();
    THor &templ = *table.Items.front();
    table.HeadCols.clear();
    table.HeadFields.clear();
    table.OrderByIdx.clear();
    const std::vector<AnsiString> heads = listItems(table.HeadText);
    int found = 0;
    for (const AnsiString &item : heads) {
        TCol *column = env.Cols.FindByRef(item);
        if (!column) {
            reportError(env, recNoFieldInHor, item);
            continue;
        }
        // A head field supplies keys and is not printed as a column of its own.
        column->Shown = false;
        column->CrossRole = htHorHead;
        // Further head fields are marked as such but not collected here; ORDER BY can still bring
        // them in below.
        if (found < table.MainHeadCount) {
            // The first head field fixes the data set of the table. CrossRecordSteps hands the
            // table a record only when this equals the part's data level.
            if (found == 0)
                table.DataIndex = column->DataIndex;
            table.HeadCols.push_back(column);
            table.HeadFields.push_back(column->ValueField);
        }
        ++found;
    }
    // HeadCols is empty now, and BuildCrossCases and CrossRecordStep both return at once on that.
    if (found == 0) {
        reportError(env, recNoFieldsInHor, table.HeadText);
        table.MainHeadCount = 0;
        return;
    }
    // Unknown fields may have left fewer head columns than were asked for; the count must not
    // reach past the list.
    table.MainHeadCount = std::min(table.MainHeadCount, int(table.HeadCols.size()));
    for (const AnsiString &item : listItems(table.BodyText)) {
        TCol *column = env.Cols.FindByRef(item);
        if (!column) {
            reportError(env, recNoFieldInHor, item);
            continue;
        }
        column->CrossCase = &templ;
        column->BodyIndex = int(templ.BodyCols.size());
        column->CrossRole = htHorBody;
        templ.BodyCols.push_back(column);
        // An internally calculated column inside a cross has to be computed for each record of its
        // entry. It therefore leaves the part's list and joins the entry's, which LoadHorValues
        // runs.
        if (column->CalcProps.Source == tsCalcInternal) {
            column->CalcProps.Source = tsCalcInCrossBodyForEachRec;
            if (env.Tables)
                env.Tables->HasCrossCalc = true;
            if (env.CalcCols)
                env.CalcCols->Remove(column);
            // Keeps the list in ascending CalcIndex, with equal ones in the order they were
            // listed, as formulas run in list order.
            auto at = std::upper_bound(templ.HorCalcCols.begin(), templ.HorCalcCols.end(), column,
                [](const TCol *a, const TCol *b) {
                    return a->CalcProps.CalcIndex < b->CalcProps.CalcIndex;
                });
            templ.HorCalcCols.insert(at, column);
        }
    }
    table.BodyCount = int(templ.BodyCols.size());
    table.CalcCount = int(templ.HorCalcCols.size());
    table.HasOrderBy = !TrimText(table.OrderByText).empty();
    for (const AnsiString &item : listItems(table.OrderByText)) {
        TCol *column = env.Cols.FindByRef(item);
        if (!column) {
            reportError(env, recNoFieldInHorOrderBy, item);
            continue;
        }
        // Sorting needs a value from each record's key, so a field outside the head lists is
        // refused with an error of its own.
        if (column->CrossRole != htHorHead) {
            reportError(env, recBadFieldInHorOrderBy, item);
            continue;
        }
        // A sort field that is not a main head goes behind the main ones, where it orders entries
        // without telling them apart. With one main head Month and ORDER BY MonthNo, MonthNo gets
        // index 1, while ownMatch tests index 0 alone.
        auto at = std::find(table.HeadCols.begin(), table.HeadCols.end(), column);
        if (at == table.HeadCols.end()) {
            table.HeadCols.push_back(column);
            table.HeadFields.push_back(column->ValueField);
            at = table.HeadCols.end() - 1;
        }
        table.OrderByIdx.push_back(int(at - table.HeadCols.begin()));
    }
    // Counts the sort fields too, so HeadValues has a place for each of them and the entries made
    // from records store their values.
    table.HeadCount = int(table.HeadCols.size());
    table.HeadValues.assign(std::size_t(table.HeadCount), Variant::null());
    table.OrderByText.clear();
}

namespace {

// Turns a written condition into typed values, converting the texts by the head column's field
// type so that they compare as numbers or dates and not as text.
TCrossCaseCond caseCond(const TCrossCaseStringCond &written, TFieldType type)
{
    TCrossCaseCond c;
    c.Sign = written.Sign;
    const auto convert = [type](const AnsiString &text) {
        Variant value;
        PrefixedTextToVariant(value, text, type, TrimMode::Trim);
        return value;
    };
    if (c.Sign == hsEqual || c.Sign == hsNoEqual) {
        std::vector<AnsiString> parts;
        SplitEsc(parts, written.Value1, ',', 1 << 20);
        for (const AnsiString &part : parts)
            c.ValueList.push_back(convert(part));
        // A list of one value becomes the plain equality, which also reports its direction through
        // LastLess; "=:5" ends as hsAutoEqual with Value1 5.
        if (c.Sign == hsEqual && c.ValueList.size() == 1)
            c.Sign = hsAutoEqual;
        // Value1 repeats the first list item, because FinishCrossCaptions uses Value1 as the head
        // value of the case.
        if (!c.ValueList.empty())
            c.Value1 = c.ValueList.front();
    } else if (c.Sign != hsElse && c.Sign != hsElseAuto) {
        c.Value1 = convert(written.Value1);
        if (c.Sign >= hsInt11)
            c.Value2 = convert(written.Value2);
    }
    return c;
}

// Gives an entry its fixed case: conditions, visibility and captions. The entry's body columns
// must exist already.
void setEntryCase(TCrossEnv &env, THors &table, THor &entry, const TSaveDetermineCrossCase &saved,
    const std::vector<AnsiString> &templateCaptions)
{
    entry.FixedCase = true;
    entry.Conds.clear();
    for (std::size_t i = 0; i < saved.Conds.size(); ++i) {
        // A condition beyond the resolved head columns has no field type to follow and is read as
        // a string.
        const TFieldType type = i < table.HeadCols.size() ? table.HeadCols[i]->DataType : ftString;
        entry.Conds.push_back(caseCond(saved.Conds[i], type));
    }
    const std::vector<AnsiString> captions = listItems(saved.Captions);
    for (std::size_t b = 0; b < entry.BodyCols.size(); ++b) {
        TCol &column = *entry.BodyCols[b];
        // AddCrossHor leaves its columns hidden; a fixed case is visible from the start, whether
        // or not records reach it.
        column.Shown = column.ShownInit;
        column.Hidden = column.HiddenInit;
        column.InFixedCase = true;
        const bool given = b < captions.size() && !captions[b].empty();
        // The template's captions come in separately because a new entry is copied from the
        // previous case, whose caption may already have been replaced. An empty item in the list
        // means the template's caption, not a blank one.
        column.Caption = given
            ? captions[b]
            : (b < templateCaptions.size() ? templateCaptions[b] : column.Caption);
        // Just the text is set here; FinishCrossCaptions compiles the recorded captions later.
        if (given && env.Tables)
            env.Tables->CaseCaptions.emplace_back(&column, captions[b]);
    }
}

} // namespace

// Turns the written cases into entries and chooses how records will be looked up. Needs the head
// and body columns that ResolveCrossFields has set.
void BuildCrossCases(TCrossEnv &env, THors &table)
{
    if (table.Items.empty() || table.HeadCols.empty())
        return;
    THor &templ = *table.Items.front();
    bool anyFixed = false;
    if (!table.AutoDetect || !table.SavedCases.empty()) {
        // Copied before the loop, since the first case takes over the template entry and changes
        // its captions.
        std::vector<AnsiString> templateCaptions;
        for (const TCol *column : templ.BodyCols)
            templateCaptions.push_back(column->Caption);
        const int caseCount = int(table.SavedCases.size());
        bool hasElseAuto = false, hasOther = false;
        for (const TSaveDetermineCrossCase &saved : table.SavedCases) {
            const bool elseAuto = !saved.Conds.empty() && saved.Conds.front().Sign == hsElseAuto;
            hasElseAuto = hasElseAuto || elseAuto;
            hasOther = hasOther || !elseAuto;
        }
        // With fixed and data-made entries side by side, a new entry may be copied from a fixed
        // one that has no caption format left. The template's formats are therefore set aside
        // first.
        table.HeadFormatsUsed = hasElseAuto && hasOther;
        if (table.HeadFormatsUsed) {
            table.HeadFormats.clear();
            for (const TCol *column : templ.BodyCols) {
                auto format = std::make_shared<TFormatCommands>(env.Run);
                if (column->CaptionFormat)
                    format->Assign(*column->CaptionFormat);
                // Pushed even when the column has no caption format, so that the index stays equal
                // to the body index.
                table.HeadFormats.push_back(std::move(format));
            }
        }
        THor *last = nullptr;
        for (int i = 0; i < caseCount; ++i) {
            const TSaveDetermineCrossCase &saved = table.SavedCases[std::size_t(i)];
            // The automatic case makes no entry; it marks the place where entries from the data
            // go. As the second of three cases it gives AutoPos 1, and the two fixed entries get
            // indexes 0 and 1, so the first new entry is put between them.
            if (!saved.Conds.empty() && saved.Conds.front().Sign == hsElseAuto) {
                table.AutoDetect = true;
                table.AutoPos = i;
                table.MixedAuto = caseCount > 1;
                continue;
            }
            THor *entry = nullptr;
            // The first fixed case reuses the template entry, and each later one is inserted
            // behind the one before, which keeps the written order.
            if (!last) {
                entry = &templ;
                table.Initialized = true;
            } else {
                entry = AddCrossHor(env, table, *last, true, false, false, true);
            }
            setEntryCase(env, table, *entry, saved, templateCaptions);
            last = entry;
            anyFixed = true;
        }
        DetectDisjointCases(table);
        table.SavedCases.clear();
    }
    // No fixed case: the template waits for the first record and takes its key. Entries then
    // differ in their main head values, so the first match is the only one.
    if (!anyFixed) {
        table.AutoDetect = true;
        table.FirstMatchOnly = true;
        table.TemplatePending = true;
    }
    // Halving the list needs entries in sort order. Fixed cases stand in written order and fillers
    // have no key, so either kind rules it out.
    table.BinarySearch
        = table.AutoDetect && table.FirstMatchOnly && !table.FillEmpty && !table.MixedAuto;
}

// --- entries

THor *AddCrossHor(TCrossEnv &env, THors &table, THor &reference, bool after, bool load, bool filler,
    bool fixedCase)
{
    // Should the reference not be in the table, the new entry goes to the end.
    const auto refAt = std::find_if(table.Items.begin(), table.Items.end(),
        [&](const std::unique_ptr<THor> &h) { return h.get() == &reference; });
    const auto at = refAt == table.Items.end() ? table.Items.end() : refAt + (after ? 1 : 0);
    auto made = std::make_unique<THor>();
    THor &entry = *made;
    entry.Owner = &table;
    entry.FixedCase = fixedCase;
    // The insertion may move the list's pointers but not the entries themselves, so the references
    // to both entries remain valid.
    table.Items.insert(at, std::move(made));
    if (filler) {
        // Being inactive, a filler is passed over by HorMatches and needs no conditions.
        entry.Active = false;
    } else if (!fixedCase) {
        // The key of the current record, sort fields included, becomes the entry's conditions;
        // HeadValues must be filled before the call.
        for (int i = 0; i < table.HeadCount && std::size_t(i) < table.HeadValues.size(); ++i) {
            TCrossCaseCond c;
            c.Sign = hsAutoEqual;
            c.Value1 = table.HeadValues[std::size_t(i)];
            entry.Conds.push_back(c);
        }
    }
    const int bodyCount = int(reference.BodyCols.size());
    entry.BodyCols.assign(std::size_t(bodyCount), nullptr);
    // XYXY: the entry's block before (after) the reference's; XXYY: each copy beside its
    // reference column.
    int blockPos = -1;
    // The span of the reference's columns is measured once: for body columns at 4 and 5, a new
    // block goes to index 6 after them or 4 before them.
    if (table.ArrangeXYXY && bodyCount > 0) {
        int first = env.Cols.Count(), last = -1;
        for (TCol *column : reference.BodyCols) {
            const int index = env.Cols.IndexOf(column);
            first = std::min(first, index);
            last = std::max(last, index);
        }
        blockPos = after ? last + 1 : first;
    }
    // Runs backwards because the block's index stays the same: the last column goes in at 6, then
    // the one before it also at 6, which pushes the last to 7. Forwards would reverse the block.
    for (int b = bodyCount - 1; b >= 0; --b) {
        TCol &source = *reference.BodyCols[std::size_t(b)];
        int index = blockPos;
        // The source's index is looked up anew each time, as earlier insertions may have moved it.
        // Columns X Y become X X' Y Y'.
        if (!table.ArrangeXYXY)
            index = env.Cols.IndexOf(&source) + (after ? 1 : 0);
        TCol &column = *env.Cols.Insert(index);
        column.Assign(source);
        column.CrossRole = htHorBody;
        column.CrossCase = &entry;
        column.BodyIndex = b;
        column.InFixedCase = fixedCase;
        // A per-record calculation belongs to this entry's list; another calculation joins the
        // part's list, unless the entry is a filler, which calculates nothing.
        if (column.CalcProps.Source == tsCalcInCrossBodyForEachRec) {
            auto pos = std::upper_bound(entry.HorCalcCols.begin(), entry.HorCalcCols.end(), &column,
                [](const TCol *x, const TCol *y) {
                    return x->CalcProps.CalcIndex < y->CalcProps.CalcIndex;
                });
            entry.HorCalcCols.insert(pos, &column);
        } else if (column.CalcProps.Source != tsData && !filler && env.CalcCols) {
            env.CalcCols->InsertSorted(&column);
        }
        // A filler keeps a constant null and no field, so nothing from the copied source column
        // can appear in it.
        if (filler) {
            column.CalcProps.Source = tsCalcConst;
            column.CalcProps.ConstValue = Variant::null();
            column.ValueField = nullptr;
            column.ValueRef = &column.Value;
        } else {
            // Assign leaves ValueRef pointing into the source column; without this line the copy
            // would show its neighbour's value.
            column.ValueRef = &column.PackValue;
        }
        column.Packed = source.Packed;
        // Each copy gets its own pack with fresh counters that writes into its own CellText, so
        // entries gather their texts apart from each other.
        if (source.Pack) {
            column.OwnPack = std::make_unique<TPackField>(*source.Pack);
            column.Pack = column.OwnPack.get();
            ResetPackCounters(*column.Pack);
            // A pack that refers to its own column has to follow the copy; one that refers to
            // another column keeps that reference.
            if (source.Pack->Col == &source)
                column.Pack->Col = &column;
            column.Pack->Target = &column.CellText;
        }
        column.WidthSamples.reset();
        column.SampleCount = 0;
        column.PrevValue = Variant();
        column.CellText.clear();
        // Hidden until the caller decides: setEntryCase, insertNew, ShowUsedHors and
        // FillCrossRectangle switch the columns on.
        column.Shown = false;
        if (filler) {
            // An empty entry has no head value and no values: its head and totals stay blank
            // (a sum over nothing read 0 under it).
            column.CaptionFormat.reset();
            column.Caption.clear();
            column.TotalType = ttNone;
        } else if (fixedCase) {
            // The copied format belongs to another entry's caption; a caption given for this case
            // gets its own in FinishCrossCaptions.
            column.CaptionFormat.reset();
        } else if (table.HeadFormatsUsed && std::size_t(b) < table.HeadFormats.size()
            && table.HeadFormats[std::size_t(b)]) {
            column.CaptionFormat = std::make_unique<TFormatCommands>(env.Run);
            // Taken from the formats set aside in BuildCrossCases, as the reference may be a fixed
            // entry without one.
            column.CaptionFormat->Assign(*table.HeadFormats[std::size_t(b)]);
        }
        column.ClearLevelTotals(0);
        entry.BodyCols[std::size_t(b)] = &column;
    }
    if (load) {
        // Assign copied the reference's current values; they are dropped so that a column that is
        // not loaded does not repeat them.
        for (TCol *column : entry.BodyCols) {
            column->Value = Variant();
            column->PackValue = Variant();
        }
        LoadHorValues(env, table, entry);
    }
    // Called for entries made from a record, while HeadValues still holds that record's key, which
    // their captions read.
    if (!filler && !fixedCase && env.EntryAdded)
        env.EntryAdded(table, entry);
    return &entry;
}

// Counts the record for the entry and reads its values into PackValue. The count later tells
// ShowUsedHors which entries to show, and LastHor lets TakeBackCrossRecord undo the count.
void LoadHorValues(TCrossEnv &env, THors &table, THor &entry)
{
    ++entry.RecordCount;
    table.LastHor = &entry;
    for (TCol *column : entry.BodyCols) {
        if (column->CalcProps.Source != tsData)
            continue;
        Variant value;
        if (env.ReadField && env.ReadField(*column, value)) {
            column->PackValue = value;
            column->Loaded = true;
        } else {
            column->PackValue = Variant::null();
            column->Loaded = false;
        }
    }
    // Runs after the data columns are loaded, in CalcIndex order, so a formula can use this
    // record's values and earlier results.
    if (env.Tables && env.Tables->HasCrossCalc && env.RunFormula) {
        for (TCol *column : entry.HorCalcCols) {
            if (!column->CalcProps.Formula)
                continue;
            column->PackValue = env.RunFormula(*column->CalcProps.Formula, *column);
            column->Loaded = true;
        }
    }
}

namespace {

// Adds an entry for the current record, loads the record into it and makes its columns visible as
// they were set up.
THor *insertNew(TCrossEnv &env, THors &table, THor &reference, bool after)
{
    THor *entry = AddCrossHor(env, table, reference, after, true, false, false);
    for (TCol *column : entry->BodyCols)
        column->Shown = column->ShownInit;
    return entry;
}

} // namespace

// Loads the record into each entry that takes it, or makes a new entry at its sorted place if none
// does and the table detects entries from the data. Expects the key in HeadValues.
void FindOrAddHor(TCrossEnv &env, THors &table)
{
    table.LastLess = false;
    const std::vector<Variant> &values = table.HeadValues;
    if (table.Items.empty())
        return;
    if (table.BinarySearch) {
        int low = 0, high = table.Count() - 1, probe = 0;
        while (low <= high) {
            probe = (low + high) / 2;
            THor &entry = *table.GetItem(probe);
            // A condition that fails without setting the direction would otherwise leave that of
            // the previous probe.
            table.LastLess = false;
            if (HorMatches(table, entry, values)) {
                LoadHorValues(env, table, entry);
                return;
            }
            // The key lies to the left when it is smaller in ascending order or not smaller in
            // descending order; both cases are this one equality.
            if (table.LastLess == table.OrderAsc)
                high = probe - 1;
            else
                low = probe + 1;
        }
        // The last probe is next to the gap. With 10, 20, 40 ascending and key 30, the probes are
        // 20, then 40; 30 is less than 40, so the entry goes before 40.
        insertNew(env, table, *table.GetItem(probe), table.LastLess != table.OrderAsc);
        return;
    }
    bool took = false;
    THor *sortsBefore = nullptr;
    for (int i = 0; i < table.Count(); ++i) {
        THor &entry = *table.GetItem(i);
        table.LastLess = false;
        if (HorMatches(table, entry, values)) {
            LoadHorValues(env, table, entry);
            took = true;
            if (table.FirstMatchOnly)
                return;
            // Cases may overlap, so the search goes on and one record can be loaded into several
            // entries.
            continue;
        }
        // Fillers and fixed cases have no place in the sort order and do not guide the insertion.
        if (!entry.Active || entry.FixedCase)
            continue;
        // The entries are in order, so the first one that sorts after the key marks the place, and
        // no later one can match.
        if (!table.MixedAuto && table.AutoDetect && !took && table.LastLess == table.OrderAsc) {
            insertNew(env, table, entry, false);
            return;
        }
        // Among fixed cases the place is just remembered: a fixed entry further on may still take
        // the record.
        if (table.MixedAuto && !sortsBefore && table.LastLess == table.OrderAsc)
            sortsBefore = &entry;
    }
    // Without automatic entries, a record that fits no case is left out of the table.
    if (took || !table.AutoDetect)
        return;
    if (!table.MixedAuto) {
        insertNew(env, table, *table.Items.back(), true);
        return;
    }
    if (sortsBefore) {
        insertNew(env, table, *sortsBefore, false);
        return;
    }
    // The key sorts after the entries made so far, so it goes behind the last of them, not behind
    // the fixed cases that follow.
    for (int i = table.Count() - 1; i >= 0; --i) {
        if (!table.GetItem(i)->FixedCase && table.GetItem(i)->Active) {
            insertNew(env, table, *table.GetItem(i), true);
            return;
        }
    }
    // The first data-made entry goes to the marked place; if that is past the end, as when the
    // automatic case was written last, it is appended.
    if (table.AutoPos >= 0 && table.AutoPos < table.Count())
        insertNew(env, table, *table.GetItem(table.AutoPos), false);
    else
        insertNew(env, table, *table.Items.back(), true);
}

// Puts the current record into one table: reads its key, then finds or makes the entry. The first
// record of a table without fixed cases turns the template itself into an entry.
void CrossRecordStep(TCrossEnv &env, THors &table)
{
    if (table.Items.empty() || table.HeadCols.empty())
        return;
    table.HeadValues.assign(std::size_t(table.HeadCount), Variant::null());
    for (int i = 0; i < table.HeadCount; ++i)
        readHeadValue(env, *table.HeadCols[std::size_t(i)], table.HeadValues[std::size_t(i)]);
    if (table.HeadFormula && env.RunFormula) {
        // The formula may refer to the head columns, so they get this record's raw values first.
        // Its result replaces the first head value alone.
        for (int i = 0; i < table.HeadCount; ++i)
            table.HeadCols[std::size_t(i)]->Value = table.HeadValues[std::size_t(i)];
        table.HeadValues[0] = headValue(env.RunFormula(*table.HeadFormula, *table.HeadCols[0]));
    }
    if (!table.Initialized) {
        THor &templ = *table.Items.front();
        if (table.TemplatePending) {
            templ.Conds.clear();
            for (const Variant &value : table.HeadValues) {
                TCrossCaseCond c;
                c.Sign = hsAutoEqual;
                c.Value1 = value;
                templ.Conds.push_back(c);
            }
            // Cleared so that later records are searched for and ShowUsedHors no longer skips the
            // table.
            table.TemplatePending = false;
            for (TCol *column : templ.BodyCols) {
                column->PackValue = Variant();
                column->Shown = column->ShownInit;
            }
            LoadHorValues(env, table, templ);
            if (env.EntryAdded)
                env.EntryAdded(table, templ);
        } else {
            FindOrAddHor(env, table);
            for (const auto &entry : table.Items)
                for (TCol *column : entry->BodyCols)
                    column->Shown = entry.get() == table.LastHor && column->ShownInit;
        }
        table.Initialized = true;
        return;
    }
    FindOrAddHor(env, table);
}

// Shows the entries that have records in this row and offers their visible columns to the head. It
// does not hide entries, so those shown for an earlier row stay.
void ShowUsedHors(TCrossEnv &env, THors &table)
{
    // No record has come yet, and the template is not an entry of its own.
    if (table.TemplatePending)
        return;
    for (const auto &entry : table.Items) {
        if (entry->RecordCount <= 0)
            continue;
        for (TCol *column : entry->BodyCols) {
            column->Shown = column->ShownInit;
            if (column->Shown && env.AddToHead)
                env.AddToHead(*column);
        }
    }
}

void FillCrossRectangle(TCrossEnv &env, THors &table, int n)
{
    if (table.SingleLine || !table.FillEmpty || table.Items.empty())
        return;
    int cols = 1, rows = 1;
    CalcCrossRowsCols(table, n, cols, rows);
    // Seven entries in a grid of 3 by 3 get two fillers. If the limits leave fewer places than
    // entries, the count is negative and nothing is added.
    for (int i = cols * rows - n; i > 0; --i) {
        // Each filler is placed after the last entry, so from the second on it is copied from the
        // filler before it.
        THor *entry = AddCrossHor(env, table, *table.Items.back(), true, false, true, false);
        for (TCol *column : entry->BodyCols) {
            column->Shown = column->ShownInit;
            if (column->Shown && env.AddToHead)
                env.AddToHead(*column);
        }
    }
}

// One listed body column is enough for the whole entry to count.
bool HorInHead(const THor &entry, const TCrossInHead &inHead)
{
    return std::any_of(entry.BodyCols.begin(), entry.BodyCols.end(),
        [&inHead](const TCol *column) { return column && inHead(*column); });
}

int CountInHead(const THors &table, const TCrossInHead &inHead)
{
    return int(std::count_if(table.Items.begin(), table.Items.end(),
        [&inHead](const std::unique_ptr<THor> &entry) { return HorInHead(*entry, inHead); }));
}

// Pass -1 to start with the first entry; -1 comes back when no further entry is in the head.
int NextInHead(const THors &table, int after, const TCrossInHead &inHead)
{
    for (int i = std::max(after + 1, 0); i < table.Count(); ++i)
        if (HorInHead(*table.GetItem(i), inHead))
            return i;
    return -1;
}

int ShownWidth(const THor &entry)
{
    int width = 0;
    // Uses the settings made at the start, not the current visibility, so an entry hidden for now
    // has the same width.
    for (const TCol *column : entry.BodyCols)
        if (column->ShownInit)
            width += column->BaseMaskSpan;
    return width;
}

// Keeps the entries and their columns and forgets just the link to the last record, so a new pass
// starts with the entries found before.
void ResetCrossTables(TCrossTables &tables)
{
    for (const auto &table : tables.Items) {
        table->LastHor = nullptr;
        table->RecordPending = false;
    }
}

// Looks an entry up without adding or loading one, but it does overwrite LastLess. Null means no
// entry was found for the values.
THor *FindHorByValues(THors &table, const std::vector<Variant> &values)
{
    for (const auto &entry : table.Items) {
        table.LastLess = false;
        if (HorMatches(table, *entry, values))
            return entry.get();
        if (table.AutoDetect && !entry->FixedCase && entry->Active
            && table.LastLess == table.OrderAsc)
            return nullptr;
    }
    return nullptr;
}

// Moves the template's body columns to the target one after another in body order, and leaves
// target just behind the last one moved.
void MoveCrossBodyCols(TCols &cols, THors &table, int &target)
{
    if (table.Items.empty())
        return;
    for (TCol *column : table.Items.front()->BodyCols) {
        target = std::min(target, cols.Count() - 1);
        const int from = cols.IndexOf(column);
        if (from < 0)
            continue;
        // Taking a column out from the left of the target shifts the target down by one: from 2 to
        // target 5 the column lands at 4, and the next target is 5 again.
        const int to = from < target ? target - 1 : target;
        cols.Move(from, to);
        target = cols.IndexOf(column) + 1;
    }
}

// The mask columns of a whole block, measured on the first entry; a negative bodyIndex takes all
// body columns. With BlockCols 3 and spans 1 and 2 it is 3 * 3 = 9, and for bodyIndex 1 alone 3 *
// 2 = 6.
int CrossBlockMaskSpan(const THors &table, int bodyIndex)
{
    if (table.Items.empty())
        return 0;
    const THor &first = *table.Items.front();
    int span = 0;
    for (std::size_t b = 0; b < first.BodyCols.size(); ++b) {
        if (bodyIndex >= 0 && int(b) != bodyIndex)
            continue;
        if (first.BodyCols[b]->ShownInit)
            span += first.BodyCols[b]->BaseMaskSpan;
    }
    return table.BlockCols * span;
}

bool FieldListNames(const AnsiString &list, std::string_view ref)
{
    AnsiString table, field;
    SplitTableField(ref, table, field);
    bool included = false;
    // Being found is not enough: the list must also report the field as included.
    return FindInFieldList(0, 0, table, field, list, included) > 0 && included;
}

bool IsCrossHeadField(const TCrossTables &tables, std::string_view ref)
{
    return std::any_of(tables.Items.begin(), tables.Items.end(),
        [&](const std::unique_ptr<THors> &t) { return FieldListNames(t->HeadText, ref); });
}

// If several tables list the field, the first one wins; -1 when none does.
int CrossIndexOfBodyField(const TCrossTables &tables, std::string_view ref)
{
    for (int i = 0; i < tables.Count(); ++i)
        if (FieldListNames(tables.GetItem(i)->BodyText, ref))
            return i;
    return -1;
}

// --- the build's steps

namespace {

// The head texts of an entry made from the data: its captions read the head values of the
// record that made it.
void prepareCaptions(TCols &cols, THors &table, THor &entry, TUnionCols *unions = nullptr)
{
    std::vector<Variant> kept;
    for (std::size_t i = 0; i < table.HeadCols.size(); ++i) {
        // The formats read the head columns through ValueRef, so the key is written there for the
        // time of the preparation. A head column beyond the key reads null.
        Variant &value = *table.HeadCols[i]->ValueRef;
        kept.push_back(value);
        value = i < table.HeadValues.size() ? table.HeadValues[i] : Variant::null();
    }
    TVornBuildState &state = VornBuildState();
    TCol *const current = state.CurrentColumn;
    TCols *const stateCols = state.Cols;
    // A caption that fails ends the run: the global state must not keep the part's columns.
    const auto restore = [&] {
        state.CurrentColumn = current;
        state.Cols = stateCols;
        for (std::size_t i = 0; i < table.HeadCols.size(); ++i)
            *table.HeadCols[i]->ValueRef = kept[i];
    };
    state.Cols = &cols;
    try {
        for (TCol *column : entry.BodyCols) {
            if (!column->CaptionFormat)
                continue;
            state.CurrentColumn = column;
            column->CaptionFormat->PrepareForColumn(true, -1);
        }
        // The entry's unions read the same head values.
        if (unions) {
            for (TUnionColData &u : unions->Items) {
                // Unions that start in another entry keep the texts made from that entry's own
                // key.
                if (!u.CaptionFormat || !u.FromCol || u.FromCol->CrossCase != &entry)
                    continue;
                state.CurrentColumn = u.FromCol;
                u.CaptionFormat->PrepareForColumn(true, -1);
            }
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// Binds the cross steps to a part's fields and formulas. The hooks refer to the caller's columns
// and run, so the environment must not be kept beyond them.
TCrossEnv partEnv(TRF &run, TReportPart &part, TCols &cols, TCrossTables &tables)
{
    TCrossEnv env(cols);
    env.CalcCols = part.CalcCols.get();
    env.Tables = &tables;
    env.Run = &run;
    env.ReadField = [](const TCol &column, Variant &value) {
        // A column without a field reports failure, which LoadHorValues and readHeadValue turn
        // into null.
        if (!column.ValueField)
            return false;
        column.ValueField->GetValue(value);
        return true;
    };
    env.RunFormula = [](TCompileCode &formula, TCol &column) {
        TCol *const current = VornBuildState().CurrentColumn;
        // The formula functions find their column through the global build state, so it is
        // switched for the time of the call.
        VornBuildState().CurrentColumn = &column;
        Variant result = formula.Execute();
        VornBuildState().CurrentColumn = current;
        return result;
    };
    TUnionCols *unions = part.List<TUnionCols>(TPartList::UnionCols);
    env.EntryAdded = [&cols, &run, unions](THors &table, THor &entry) {
        // The unions are added first because prepareCaptions then prepares their captions along
        // with those of the entry.
        if (unions)
            AddCrossUnionCols(&run, *unions, table.CrossIndex, entry);
        prepareCaptions(cols, table, entry, unions);
    };
    return env;
}

bool listedIn(const TOneSaveHeads &head, const TCol &column)
{
    return std::any_of(head.Items.begin(), head.Items.end(),
        [&column](const TOneSaveHead &listed) { return listed.SavedCol == &column; });
}

// The tables CROSS described (the part's first table stays unused without it).
std::vector<THors *> usedTables(TReportPart &part)
{
    std::vector<THors *> used;
    if (TCrossTables *tables = PartCrosses(part); tables && part.Cross)
        for (const auto &table : tables->Items)
            if (!table->HeadText.empty())
                used.push_back(table.get());
    return used;
}

} // namespace

// Rebuilds the tables described by CROSS from the part's present columns. Fields are resolved
// first, since the cases need the head types and body columns, and the packs are set up once the
// fixed entries exist.
void PrepareCrossTables(TRF &run, TReportPart &part)
{
    TCrossTables *tables = PartCrosses(part);
    TCols *cols = part.List<TCols>(TPartList::Cols);
    if (!tables || !cols)
        return;
    // Made before the environment, which keeps the plain pointer to it.
    if (!part.CalcCols)
        part.CalcCols = std::make_unique<TCalcCols>();
    TCrossEnv env = partEnv(run, part, *cols, *tables);
    tables->CaseCaptions.clear();
    for (THors *table : usedTables(part)) {
        // A new preparation starts from the template over the columns made now.
        table->Items.clear();
        table->Add();
        // BuildCrossCases sets one of the two flags again, depending on whether there is a fixed
        // case.
        table->Initialized = table->TemplatePending = false;
        table->LastHor = nullptr;
        ResolveCrossFields(env, *table);
        BuildCrossCases(env, *table);
        InitCrossPacks(*table);
    }
    part.Grouping.HasMultiRowCross = tables->HasMultiRowCross;
}

void FinishCrossCaptions(TRF &run, TReportPart &part)
{
    TCrossTables *tables = PartCrosses(part);
    TCols *cols = part.List<TCols>(TPartList::Cols);
    if (!tables || !cols || !part.Cross)
        return;
    for (const auto &[column, caption] : tables->CaseCaptions) {
        column->Caption = caption;
        // The recorded text is set again together with its format, so the two agree whatever
        // happened to the caption in between.
        column->CaptionFormat = CompileFormatString(caption, &run, true);
    }
    // The other columns of fixed entries read the case's values as their head values.
    const auto given = [tables](const TCol *column) {
        return std::any_of(tables->CaseCaptions.begin(), tables->CaseCaptions.end(),
            [column](const auto &entry) { return entry.first == column; });
    };
    for (THors *table : usedTables(part)) {
        for (const auto &entry : table->Items) {
            if (!entry->FixedCase)
                continue;
            // A temporary entry that borrows the columns whose captions were not given, so that
            // prepareCaptions leaves the given ones alone.
            THor only;
            only.Owner = table;
            for (TCol *column : entry->BodyCols)
                if (!given(column))
                    only.BodyCols.push_back(column);
            const std::vector<Variant> kept = table->HeadValues;
            table->HeadValues.clear();
            // A fixed case has no record, so its first value stands for the key: "=:1,2" reads as
            // 1 and "[]:1,5" as 1 as well.
            for (const TCrossCaseCond &cond : entry->Conds)
                table->HeadValues.push_back(cond.Value1);
            prepareCaptions(*cols, *table, only);
            table->HeadValues = kept;
        }
    }
}

void StartCrossPass(TReportPart &part)
{
    if (TCrossTables *tables = PartCrosses(part); tables && part.Cross)
        ResetCrossTables(*tables);
}

// Starts the record counts of a new row. When pending, a record taken back from the previous row
// counts as the first of this one.
void StartCrossRow(TReportPart &part, bool pending)
{
    for (THors *table : usedTables(part)) {
        for (const auto &entry : table->Items)
            entry->RecordCount = 0;
        // Relies on LastHor still naming the entry that TakeBackCrossRecord uncounted, so no
        // record step may come in between.
        if (pending && table->RecordPending && table->LastHor)
            table->LastHor->RecordCount = 1;
        table->RecordPending = false;
    }
}

void CrossRecordSteps(TRF &run, TReportPart &part)
{
    if (!part.Cross)
        return;
    TCrossTables *tables = PartCrosses(part);
    TCols *cols = part.List<TCols>(TPartList::Cols);
    if (!tables || !cols || !part.Cross)
        return;
    TCrossEnv env = partEnv(run, part, *cols, *tables);
    for (THors *table : usedTables(part)) {
        // Cleared for tables of other data levels too, so that TakeBackCrossRecord does not touch
        // an entry that an earlier record filled.
        table->LastHor = nullptr;
        if (table->DataIndex == part.DataLevel)
            CrossRecordStep(env, *table);
    }
}

// Undoes the count of a record that was read but belongs to the next row, and marks it for
// StartCrossRow. The loaded values stay in the entry.
void TakeBackCrossRecord(TReportPart &part)
{
    for (THors *table : usedTables(part)) {
        if (!table->LastHor)
            continue;
        table->LastHor->RecordCount = std::max(0, table->LastHor->RecordCount - 1);
        table->RecordPending = true;
    }
}

void ShowCrossEntries(TRF &run, TReportPart &part, TOneSaveHeads *head)
{
    TCrossTables *tables = PartCrosses(part);
    TCols *cols = part.List<TCols>(TPartList::Cols);
    if (!tables || !cols || !tables->CrossPerRow)
        return;
    TCrossEnv env = partEnv(run, part, *cols, *tables);
    // The head may be absent, in which case the entries are shown without being listed; a column
    // already listed is not added twice.
    env.AddToHead = [head](TCol &column) {
        if (head && !listedIn(*head, column))
            head->Add(&column);
    };
    // Tables made of fixed cases alone are skipped, since setEntryCase has already shown their
    // columns.
    for (THors *table : usedTables(part))
        if (table->AutoDetect)
            ShowUsedHors(env, *table);
}

std::vector<THors *> PartCrossTables(TReportPart &part)
{
    return usedTables(part);
}

void FillCrossTables(TRF &run, TReportPart &part, TOneSaveHeads *head)
{
    TCrossTables *tables = PartCrosses(part);
    TCols *cols = part.List<TCols>(TPartList::Cols);
    if (!tables || !cols || !tables->HasMultiRowCross || !head)
        return;
    TCrossEnv env = partEnv(run, part, *cols, *tables);
    env.AddToHead = [head](TCol &column) {
        if (!listedIn(*head, column))
            head->Add(&column);
    };
    const TCrossInHead listed = [head](const TCol &column) { return listedIn(*head, column); };
    // The entries are counted by what the head lists, not by all that exist, so the fillers
    // complete the rectangle that is really printed.
    for (THors *table : usedTables(part))
        if (!table->SingleLine && table->FillEmpty)
            FillCrossRectangle(env, *table, CountInHead(*table, listed));
}

// Binds the layout's references to the columns as they are now: first the special field keys with
// their styles, then the ends of the unions, and last the union styles, which need both ends.
void ResolveLayoutRefs(TRF &run, TReportPart &part)
{
    TCrossTables *tables = PartCrosses(part);
    TCols *cols = part.List<TCols>(TPartList::Cols);
    TUnionCols *unions = part.List<TUnionCols>(TPartList::UnionCols);
    if (!tables || !cols)
        return;
    THotEnv env(*cols);
    env.Crosses = usedTables(part);
    env.Run = &run;
    env.CharWidth = double(part.CharWidth);
    env.LeadingNumberCols = part.LeadingNumberCols;
    env.Selects = [](TCompileCode &formula, TCol &column) {
        TCol *const current = VornBuildState().CurrentColumn;
        VornBuildState().CurrentColumn = &column;
        const Variant result = formula.Execute();
        VornBuildState().CurrentColumn = current;
        // A formula without a result does not select the column.
        return !result.isNull() && !result.isEmpty() && result.toBool();
    };
    if (!part.HotRefs.Items.empty())
        ApplySpecFieldKeys(env, part.HotRefs, tables->SavedStyles);
    if (!unions)
        return;
    ResolveUnionColsByNum(*unions, *cols);
    for (TUnionColData &u : unions->Items) {
        if (!u.FromHotRef && !u.ToHotRef)
            continue;
        const auto bound = [&env](const std::shared_ptr<TSpecFieldData> &ref) -> TCol * {
            if (!ref)
                return nullptr;
            const std::vector<TCol *> found = FindSpecColumns(env, *ref, true);
            // A reference may find several columns; the union end takes the first.
            return found.empty() ? nullptr : found.front();
        };
        u.FromCol = bound(u.FromHotRef);
        // Without an end of its own the union ends at the column where it starts. If the start is
        // not found, the end is not searched for and the union becomes invalid.
        u.ToCol = u.FromCol ? bound(u.ToHotRef ? u.ToHotRef : u.FromHotRef) : nullptr;
        u.Valid = u.FromCol && u.ToCol;
    }
    CalcUnionColStyles(run.ReportType, *unions, *cols, 0);
}

} // namespace kiv
