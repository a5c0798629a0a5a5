/*
 * Implements the functions that report expressions can call, together with the table that
 * registers them with the script engine. A call arrives as a procedure with a result to fill and
 * an argument array whose expected length is the table's ParamCount. The functions that read the
 * report go through build(), which completes the published build state from the running report's
 * current part, and from there reach the columns, cross tables and group levels. Outside a run
 * build() gives no state, and the functions that depend on it answer with a default such as null
 * or zero. The general functions work on their arguments alone or ask the file system.
 */
#include "reports/build/kivvorn_funcs.h"

#include "env/scriptregistration.h"
#include "foundation/kivlib.h"
#include "platform/core/datetime.h"
#include "platform/core/datetimetext.h"
#include "platform/core/filepath.h"
#include "platform/core/fileutils.h"
#include "platform/core/variant.h"
#include "reports/build/kivvorn_buildpasses.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_cross.h"
#include "reports/build/kivvorn_data.h"
#include "reports/build/kivvorn_fieldrefs.h"
#include "reports/build/kivvorn_groups.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvorndefs.h"
#include "reports/language/kivvornfiles.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/language/kivvornreports.h"
#include "reports/output/kivvornoutput.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace kiv {

namespace {

// The state the report functions read, none outside a run: the build state, its empty places
// taken from the run's current part and grouping state where the run has them.
TVornBuildState *build()
{
    if (!RunningReport)
        return nullptr;
    // The one static object is refilled by each call, so a returned pointer stays valid but is no
    // snapshot: a helper that calls build() again rewrites what its caller is holding.
    static TVornBuildState state;
    state = VornBuildState();
    // The extension may be absent or of another type; the cast then gives null and the published
    // state is used as it is.
    auto *share = dynamic_cast<TBuildRun *>(RunningReport->Extension());
    if (share && share->CurPart) {
        TReportPart &part = *share->CurPart;
        if (!state.Cols)
            state.Cols = part.List<TCols>(TPartList::Cols);
        if (!state.Groups)
            state.Groups = part.List<TGroupBys>(TPartList::Groups);
        if (!state.GroupPart)
            state.GroupPart = &part.Grouping;
        if (!state.GroupRun)
            state.GroupRun = &share->GroupRun;
        if (TCrossTables *crosses = PartCrosses(part);
            state.Crosses.empty() && crosses && part.Cross)
            state.Crosses = crosses->List();
        // The records packed into the current row and the first page's width, as the part's
        // build keeps them.
        const auto *held = dynamic_cast<const TPartBuild *>(
            part.Lists[std::size_t(TPartList::BuildObject1)].get());
        // Here and for the page width 0 means not set, so a 0 in the published state gives way to
        // the part's value.
        if (held && !state.PackRecordCount)
            state.PackRecordCount = held->PackRecordCount;
        // With no pages laid out yet, or a null first page, the width stays 0 and WdTab reports
        // that.
        if (held && !state.FirstPageWidth && !held->Layout.PageInfo.empty()
            && held->Layout.PageInfo.front())
            state.FirstPageWidth = held->Layout.PageInfo.front()->Width;
    }
    return &state;
}

// By a part letter or the report's alias: the run's own look-up when it has the build's share.
void findData(const AnsiString &upperName, TVornData *&data)
{
    // Cleared first, because the second look-up depends on data still being null and the callers
    // take null as not found. The name has to be in upper case already.
    data = nullptr;
    if (RunningReport && dynamic_cast<TBuildRun *>(RunningReport->Extension()))
        RunningReport->FindDataByName(upperName, data);
    // This look-up also runs when the run's own one found nothing, not only when the run lacks the
    // build's share.
    if (!data)
        FindDataByName(upperName, data);
}

// Null outside a run and also when the state has no columns, which is why the loops below test the
// pointer in their condition.
TCols *columns()
{
    TVornBuildState *state = build();
    return state ? state->Cols : nullptr;
}

TCol *current()
{
    TVornBuildState *state = build();
    return state ? state->CurrentColumn : nullptr;
}

// A set ValueRef goes before the column's own Value, so code that compares or sums columns has to
// read them through here. The result is a reference into the column or the value it refers to and
// must not outlive it.
const Variant &valueOf(const TCol &col)
{
    return col.ValueRef ? *col.ValueRef : col.Value;
}

// Takes empty and null variants alike; CurColIsNull, in contrast, tests for null alone.
bool isVoid(const Variant &value)
{
    return value.isEmpty() || value.isNull();
}

// CellText counts only once PackTextMade is set. Until then the column reads as an empty text, so
// two columns without a packed text compare as equal.
AnsiString packedText(const TCol &col)
{
    return col.PackTextMade ? col.CellText : AnsiString();
}

// A column without a Pack has 0 records, the same answer as a cell that received none.
int recCount(const TCol &col)
{
    return col.Pack ? col.Pack->Count : 0;
}

AnsiString ansiArg(const Variant &arg)
{
    return toAnsi(VarToStr(arg));
}

// A void value becomes an empty text, so IfIs finds null and an empty string equal, and QnRecs
// takes null as its empty argument.
QString textOf(const Variant &value)
{
    return isVoid(value) ? QString() : VarToStr(value);
}

// "F" or "X.F", upper-cased: the data set by its letter (A 0, B 1, ...) and the field.
struct TNamedField
{
    // Stays 0, the first data set, for a name without a point.
    int Data = 0;
    AnsiString Field;
};

// "b.sum" becomes data set 'B' - 'A' = 1 and field "SUM", while "sum" alone becomes data set 0.
// Only the first character before the point is read, and the field is everything after the first
// point, further points included.
TNamedField namedField(const Variant &arg)
{
    const AnsiString text = StrUpper(ansiArg(arg));
    const std::size_t point = text.find('.');
    if (point == AnsiString::npos)
        return {0, text};
    return {static_cast<unsigned char>(text[0]) - 'A', text.substr(point + 1)};
}

// Only the column's side is upper-cased here; name.Field has to come from namedField, which has
// done so already.
bool isNamed(const TCol &col, const TNamedField &name)
{
    return col.DataIndex == name.Data && StrUpper(col.FieldName) == name.Field;
}

// Columns reading the current column's field: the same field object; for columns without one
// (calculated), the same alias and field name.
bool readsSameField(const TCol &col, const TCol &cur)
{
    if (&col == &cur)
        return true;
    // Once the current column has a field object, only the same object matches; equal names from
    // two data sets do not.
    if (cur.ValueField)
        return col.ValueField == cur.ValueField;
    // A column with a field object does not match a current column without one, even if alias and
    // name agree.
    return !col.ValueField && SameTextNoCase(col.Alias, cur.Alias)
        && SameTextNoCase(col.FieldName, cur.FieldName);
}

// In packed mode the finished cell texts decide, so different values that print alike are equal;
// otherwise the values themselves are compared.
bool equalTo(const TCol &col, const TCol &other, bool packed)
{
    return packed ? packedText(col) == packedText(other)
                  : ReportValuesEqual(valueOf(col), valueOf(other));
}

// The columns counted by the CurCols functions and how many equal the current column.
void countEqualSameField(const TCol &cur, bool skipNulls, bool packed, int &equal, int &counted)
{
    // The current column is counted with the others when it is in the list and not skipped as
    // void. For the values 5, 5, null, 7 with a 5 current, skipNulls gives counted 3 and equal 2;
    // without it counted is 4.
    equal = counted = 0;
    const TCols *cols = columns();
    for (int i = 0; cols && i < cols->Count(); ++i) {
        const TCol &col = *cols->GetItem(i);
        // The null test looks at the value in packed mode too, not at the packed text.
        if (!readsSameField(col, cur) || (skipNulls && isVoid(valueOf(col))))
            continue;
        ++counted;
        if (equalTo(col, cur, packed))
            ++equal;
    }
}

// Null for an unknown name as well as outside a run; RecordCount, TableBOF and TableEOF each turn
// that into their own default.
TVornData *dataNamed(const Variant &arg)
{
    if (!build())
        return nullptr;
    TVornData *data = nullptr;
    findData(StrUpper(ansiArg(arg)), data);
    return data;
}

TCol *columnByRef(const Variant &arg)
{
    const TCols *cols = columns();
    return cols ? cols->FindByRef(ansiArg(arg)) : nullptr;
}

// Null entries in the list are passed over, and the first match in list order wins.
TCol *firstNamed(const std::vector<TCol *> &list, const TNamedField &name)
{
    for (TCol *col : list)
        if (col && isNamed(*col, name))
            return col;
    return nullptr;
}

// Without a grouping state the level is -1, which ReportRowNumber answers with 0 outside a head.
int currentLevel(const TVornBuildState &state)
{
    return state.GroupRun ? state.GroupRun->CurrentLevel : -1;
}

bool inHead(const TVornBuildState &state)
{
    return state.GroupRun && state.GroupRun->InHead;
}

int rowCount(int kind)
{
    const TVornBuildState *state = build();
    return state ? ReportRowNumber(*state, inHead(*state), currentLevel(*state), kind) : 0;
}

// A level total of the column for the current level, as a whole number.
Variant levelCount(const TCol *col, TTtlType kind)
{
    const TVornBuildState *state = build();
    // A missing column counts as 0 here. ColVals tests for it beforehand, because it reports an
    // unknown column as null.
    if (!col || !state)
        return Variant(0);
    const int level = currentLevel(*state);
    // The total is asked for with the count of all rows at the current level, whatever kind of
    // total is wanted, and is cut to a whole number before the cast to int.
    return Variant(int(std::trunc(col->LevelTotal(level, rowCount(0), kind))));
}

// Finds the cross entry that lies offset places from the column's own one in the same owner's
// list. With four entries and the current one at 1, offset 2 gives entry 3, while offset 3 gives
// place 4, which is outside, and so null. Offset 0 needs no owner and returns the column's entry,
// or null if it has none.
THor *crossCaseAt(const TCol *cur, int offset)
{
    if (!cur || !cur->CrossCase || offset == 0)
        return cur ? cur->CrossCase : nullptr;
    if (!cur->CrossCase->Owner)
        return nullptr;
    const auto &items = cur->CrossCase->Owner->Items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The entry does not know its own place, so it is searched for by address.
        if (items[i].get() != cur->CrossCase)
            continue;
        // The sum is made in 64 bits, so that a very large offset cannot overflow before the range
        // test.
        const std::int64_t at = std::int64_t(i) + offset;
        return at >= 0 && at < std::int64_t(items.size()) ? items[std::size_t(at)].get() : nullptr;
    }
    return nullptr;
}

// Levels run from 0 to Count() - 1; outside that range the result is null, which the level
// counters pass on as a null value.
TGroupBy *levelOf(const Variant &arg)
{
    const TVornBuildState *state = build();
    const int level = arg.toInt();
    if (!state || !state->Groups || level < 0 || level >= state->Groups->Count())
        return nullptr;
    return state->Groups->GetItem(level);
}

// Null outside a run and for a run without Pars, so each caller tests it before a look-up.
TDefs *variables()
{
    return RunningReport && RunningReport->Pars ? &RunningReport->Pars->Defs : nullptr;
}

// Whole numbers of a float: out of the 64-bit range is the Variant's overflow error.
Variant wholeOf(double value)
{
    return Variant(Variant(value).toInt64());
}

// A void date gives 0 instead of going through the date conversion; monthOf does the same, and
// GetDifMonth relies on both.
int yearOf(const Variant &value)
{
    if (isVoid(value))
        return 0;
    int year = 0, month = 0, day = 0;
    DecodeDate(value.toDateTime(), year, month, day);
    return year;
}

int monthOf(const Variant &value)
{
    if (isVoid(value))
        return 0;
    int year = 0, month = 0, day = 0;
    DecodeDate(value.toDateTime(), year, month, day);
    return month;
}

// The separator's place from a position; none (-1) for an empty separator.
qsizetype findSeparator(const QString &list, const QString &separator, qsizetype from)
{
    // An empty search text would match right at the start position, so every word would come out
    // empty; with -1 the whole rest of the list is one word.
    return separator.isEmpty() ? -1 : list.indexOf(separator, from);
}

// In "a;b;c" start 2 finds the next separator at 3 and gives "b"; start 4 finds none and gives the
// rest, "c".
QString wordFrom(const QString &list, const QString &separator, qsizetype start)
{
    const qsizetype end = findSeparator(list, separator, start);
    return end < 0 ? list.mid(start) : list.mid(start, end - start);
}

// Functions that read the report.

void fnSum(Variant &result, TObject *, Variant *args, int)
{
    const TNamedField name = namedField(args[0]);
    // The sum starts as a double and stays 0.0 when no column matches or all matches are void, so
    // the result is a number and not null.
    double sum = 0.0;
    const TCols *cols = columns();
    for (int i = 0; cols && i < cols->Count(); ++i) {
        const TCol &col = *cols->GetItem(i);
        if (isNamed(col, name) && !isVoid(valueOf(col)))
            sum += valueOf(col).toDouble();
    }
    result = Variant(sum);
}

// The columns named F that pass the test.
template<class Test> int countNamed(const Variant &arg, Test test)
{
    const TNamedField name = namedField(arg);
    int count = 0;
    const TCols *cols = columns();
    for (int i = 0; cols && i < cols->Count(); ++i) {
        const TCol &col = *cols->GetItem(i);
        if (isNamed(col, name) && test(col))
            ++count;
    }
    return count;
}

void fnNotNullCount(Variant &result, TObject *, Variant *args, int)
{
    result = Variant(countNamed(args[0], [](const TCol &col) { return !isVoid(valueOf(col)); }));
}

void fnNullCount(Variant &result, TObject *, Variant *args, int)
{
    result = Variant(countNamed(args[0], [](const TCol &col) { return isVoid(valueOf(col)); }));
}

// Looks at the records, not at the value: a cell that received a record with a null value is left
// out here but counted by NullCount.
void fnEmptyCount(Variant &result, TObject *, Variant *args, int)
{
    result = Variant(countNamed(args[0], [](const TCol &col) { return recCount(col) <= 0; }));
}

void fnCheckEqualCols(Variant &result, TObject *, Variant *args, int)
{
    const TNamedField name = namedField(args[0]);
    const bool skipNulls = args[1].toBool();
    const bool packed = args[2].toBool();
    const TCol *first = nullptr;
    bool equal = true;
    const TCols *cols = columns();
    for (int i = 0; cols && i < cols->Count() && equal; ++i) {
        const TCol &col = *cols->GetItem(i);
        if (!isNamed(col, name) || (skipNulls && isVoid(valueOf(col))))
            continue;
        // The first column counted is the measure for all later ones, and the loop ends at the
        // first difference. With no column or a single one the result stays true.
        if (!first)
            first = &col;
        else
            equal = equalTo(col, *first, packed);
    }
    result = Variant(equal);
}

void fnCheckEqualCurCols(Variant &result, TObject *, Variant *args, int)
{
    const bool skipNulls = args[0].toBool();
    const bool packed = args[1].toBool();
    const TCol *cur = current();
    int equal = 0, counted = 0;
    if (cur)
        countEqualSameField(*cur, skipNulls, packed, equal, counted);
    // With a current column but nothing counted, 0 == 0 gives true; without a current column the
    // result is false.
    result = Variant(cur != nullptr && equal == counted);
}

// Divides the equal columns by the counted ones, so 2 equal out of 4 give 0.5. The current column
// is itself part of both numbers when it is counted.
void fnGetEqualMassCurCols(Variant &result, TObject *, Variant *args, int)
{
    const bool skipNulls = args[0].toBool();
    const bool packed = args[1].toBool();
    const TCol *cur = current();
    if (!cur) {
        result = Variant(0.0);
        return;
    }
    int equal = 0, counted = 0;
    countEqualSameField(*cur, skipNulls, packed, equal, counted);
    // With no counted column all are equal, as CheckEqualCurCols says.
    result = Variant(counted == 0 ? 1.0 : double(equal) / counted);
}

// Sorts the columns into groups of equal content, marks the group of the current column and then
// looks for another group that is at least as large. The values 5, 5, 7 with a 5 current give the
// counts 2 and 1, so true; 5, 7 is a tie, and a tie gives false.
void fnCheckMaxEqualCurCols(Variant &result, TObject *, Variant *args, int)
{
    const bool skipNulls = args[0].toBool();
    const bool packed = args[1].toBool();
    const TCol *cur = current();
    const TCols *cols = columns();
    if (!cur || !cols) {
        result = Variant(false);
        return;
    }
    struct Group
    {
        const TCol *First;
        int Count;
    };
    std::vector<Group> groups;
    int marked = -1;
    for (int i = 0; i < cols->Count(); ++i) {
        const TCol &col = *cols->GetItem(i);
        if (!readsSameField(col, *cur) || (skipNulls && isVoid(valueOf(col))))
            continue;
        bool added = false;
        for (Group &group : groups) {
            // A column is compared only with the first member of each group and joins the first
            // group that fits.
            if (equalTo(col, *group.First, packed)) {
                ++group.Count;
                added = true;
                break;
            }
        }
        if (!added) {
            groups.push_back({&col, 1});
            // Tested only when a group is opened, with the column that stands for it; the first
            // group that fits the current column stays marked.
            if (marked < 0 && equalTo(col, *cur, packed))
                marked = int(groups.size()) - 1;
        }
    }
    // No group is marked when nothing was counted that equals the current column, for example when
    // it is void and nulls are skipped; the result is then true.
    bool most = true;
    if (marked >= 0)
        for (std::size_t g = 0; g < groups.size(); ++g)
            if (int(g) != marked && groups[g].Count >= groups[std::size_t(marked)].Count)
                most = false;
    result = Variant(most);
}

void fnFieldVal(Variant &result, TObject *, Variant *args, int)
{
    if (!build()) {
        result = Variant::null();
        return;
    }
    AnsiString alias;
    AnsiString field;
    SplitTableField(ansiArg(args[0]), alias, field);
    TVornData *data = nullptr;
    // Only the alias is upper-cased for the look-up; the field name goes to FieldByName as it was
    // written.
    findData(StrUpper(alias), data);
    if (!data) {
        result = Variant::null();
        return;
    }
    if (const TVornField *found = data->FieldByName(field))
        result = found->AsVariant();
    // A field the data set lacks leaves the result as the engine set it.
}

void fnColVal(Variant &result, TObject *, Variant *args, int)
{
    const TNamedField name = namedField(args[0]);
    const TCols *cols = columns();
    for (int i = 0; cols && i < cols->Count(); ++i) {
        const TCol &col = *cols->GetItem(i);
        if (isNamed(col, name)) {
            // The first column of that name ends the search even if its value is void.
            result = valueOf(col);
            return;
        }
    }
    result = Variant::null();
}

void fnCurColVal(Variant &result, TObject *, Variant *, int)
{
    const TCol *cur = current();
    result = cur ? valueOf(*cur) : Variant::null();
}

Variant cellText(TCol *col, const Variant &levelArg)
{
    const int level = levelArg.toInt();
    // No column or no run gives an empty text and not null, unlike ColVal and CurColVal.
    if (!col || !RunningReport)
        return Variant(QString());
    AnsiString text;
    // The value is formatted with the column's own width, and the resulting byte string is turned
    // back into a QString for the script.
    ValueToCellText(text, *RunningReport, *col, -1, valueOf(*col), level, col->Width, false);
    return Variant(fromAnsi(text));
}

void fnColString(Variant &result, TObject *, Variant *args, int)
{
    result = cellText(columnByRef(args[0]), args[1]);
}

void fnCurColString(Variant &result, TObject *, Variant *args, int)
{
    result = cellText(current(), args[0]);
}

// Serves both body functions. A missing cross entry, including one displaced past either end, and
// a field the entry lacks all give null.
Variant bodyColValue(const THor *hor, const Variant &fieldArg)
{
    if (!hor)
        return Variant::null();
    const TCol *col = firstNamed(hor->BodyCols, namedField(fieldArg));
    return col ? valueOf(*col) : Variant::null();
}

void fnBodyColVal(Variant &result, TObject *, Variant *args, int)
{
    result = bodyColValue(crossCaseAt(current(), 0), args[0]);
}

// A negative offset goes to earlier entries of the cross table, a positive one to later entries,
// and 0 gives the same as BodyColVal.
void fnDisplaceBodyColVal(Variant &result, TObject *, Variant *args, int)
{
    const int offset = args[0].toInt();
    result = bodyColValue(crossCaseAt(current(), offset), args[1]);
}

void fnColValByHeadVal(Variant &result, TObject *, Variant *args, int)
{
    const int number = args[0].toInt();
    const Variant &head = args[1];
    const AnsiString name = StrUpper(ansiArg(args[2]));
    // Set before the checks, so that each way out without a match leaves null.
    result = Variant::null();
    const TVornBuildState *state = build();
    if (!state || number < 0 || number >= int(state->Crosses.size())
        || !state->Crosses[std::size_t(number)])
        return;
    for (const auto &hor : state->Crosses[std::size_t(number)]->Items) {
        // Only the first condition of an entry is compared with the given head value; entries
        // without conditions are passed over.
        if (hor->Conds.empty() || !ReportValuesEqual(hor->Conds.front().Value1, head))
            continue;
        for (const TCol *col : hor->BodyCols)
            if (col && col->MatchesName(name)) {
                result = valueOf(*col);
                return;
            }
        // The first entry with this head value decides: if it lacks the field, later entries with
        // the same value are not tried.
        return;
    }
}

// This function and the next two differ only in the kind they pass on: 0 for all rows, 1 for
// existing ones, 2 for visible ones.
void fnCurRowCount(Variant &result, TObject *, Variant *, int)
{
    result = Variant(rowCount(0));
}

void fnCurRowExistCount(Variant &result, TObject *, Variant *, int)
{
    result = Variant(rowCount(1));
}

void fnCurRowVisibleCount(Variant &result, TObject *, Variant *, int)
{
    result = Variant(rowCount(2));
}

void fnCurLevel(Variant &result, TObject *, Variant *, int)
{
    const TVornBuildState *state = build();
    result = Variant(state ? currentLevel(*state) : -1);
}

void fnCurColName(Variant &result, TObject *, Variant *, int)
{
    const TCol *cur = current();
    result = Variant(cur ? fromAnsi(cur->FieldName) : QString());
}

void fnCurColIsNull(Variant &result, TObject *, Variant *, int)
{
    const TCol *cur = current();
    // An empty variant is not null here, so it gives false although NullCount would count the
    // column.
    result = Variant(cur != nullptr && valueOf(*cur).isNull());
}

void fnCurColIsEmpty(Variant &result, TObject *, Variant *, int)
{
    const TCol *cur = current();
    // A column with the htSimpleField role gives false even without records.
    result = Variant(cur != nullptr && cur->CrossRole != htSimpleField && recCount(*cur) <= 0);
}

void fnCurColValPrior(Variant &result, TObject *, Variant *, int)
{
    const TCol *cur = current();
    // PrevValue is read directly and not through valueOf, so a ValueRef of the column plays no
    // part.
    result = cur ? cur->PrevValue : Variant::null();
}

void fnCurColValNext(Variant &result, TObject *, Variant *, int)
{
    const TCol *cur = current();
    // This comes from PackValue, again without regard to a ValueRef.
    result = cur ? cur->PackValue : Variant::null();
}

// The index counts the head conditions of the column's cross entry from 0; an index outside them,
// or a column without a cross entry, gives null.
void fnCurColHeadVal(Variant &result, TObject *, Variant *args, int)
{
    const int index = args[0].toInt();
    const TCol *cur = current();
    const THor *hor = cur ? cur->CrossCase : nullptr;
    result = hor && index >= 0 && index < int(hor->Conds.size())
        ? hor->Conds[std::size_t(index)].Value1
        : Variant::null();
}

void fnCurColNum(Variant &result, TObject *, Variant *args, int)
{
    const int kind = args[0].toInt();
    const TCol *cur = current();
    if (kind < 0 || kind > 2)
        return; // any other kind leaves the result as the engine set it
    // Stays 0 without a current column. Kind 0 reads a stored number, while kinds 1 and 2 count
    // from the start of their list up to the current place.
    int number = 0;
    if (cur && kind == 0) {
        number = cur->VisibleNo;
    } else if (cur && kind == 1) {
        const TCols *cols = columns();
        for (int i = 0; cols && i < cols->Count(); ++i) {
            const TCol *col = cols->GetItem(i);
            if (col->Shown && col->CrossRole == htHorBody)
                ++number;
            // The test follows the count, so a shown body column counts itself: the third such
            // column gets 3. A current column that is hidden or has another role gets the number
            // of the last one counted before it.
            if (col == cur)
                break;
        }
    } else if (cur && cur->CrossCase && cur->CrossCase->Owner) {
        // The head entries that take records; fillers are left out.
        for (const auto &hor : cur->CrossCase->Owner->Items) {
            // An entry that is not active takes no number of its own; if the current entry is one,
            // the result is that of the last active entry before it.
            if (hor->Active)
                ++number;
            if (hor.get() == cur->CrossCase)
                break;
        }
    }
    result = Variant(number);
}

// One body for the six row and group counters: the member pointer given in the table picks the
// field at compile time. A level that does not exist gives null and not 0.
template<int TGroupBy::*Counter> void fnLevelCounter(Variant &result, TObject *, Variant *args, int)
{
    const TGroupBy *level = levelOf(args[0]);
    result = level ? Variant(level->*Counter) : Variant::null();
}

void fnLeadZero(Variant &result, TObject *, Variant *args, int)
{
    const int width = args[0].toInt();
    const std::int64_t number = args[1].toInt64();
    std::string digits = std::to_string(number);
    // The zeros go after a minus sign, so that the text stays a number.
    const std::size_t sign = number < 0 ? 1 : 0;
    // The width includes the minus sign: -7 with width 4 gets two zeros after the sign and becomes
    // "-007". A longer number is not cut. The test for a positive width has to come before the
    // cast, which would turn a negative width into a huge one.
    if (width > 0 && digits.size() < std::size_t(width))
        digits.insert(sign, std::size_t(width) - digits.size(), '0');
    result = Variant(QString::fromStdString(digits));
}

void fnQnRecs(Variant &result, TObject *, Variant *args, int)
{
    const TVornBuildState *state = build();
    // An empty argument asks for the records packed into the current row and not for those of one
    // column.
    if (textOf(args[0]).isEmpty()) {
        result = Variant(state ? state->PackRecordCount : 0);
        return;
    }
    const TCol *col = columnByRef(args[0]);
    // A column that is not found gives 0, the same as a cell without records.
    result = Variant(col ? recCount(*col) : 0);
}

void fnCurColQnRecs(Variant &result, TObject *, Variant *, int)
{
    const TCol *cur = current();
    result = Variant(cur ? recCount(*cur) : 0);
}

void fnRecordCount(Variant &result, TObject *, Variant *args, int)
{
    TVornData *data = dataNamed(args[0]);
    // A missing data set gives -1, which keeps it apart from an empty one with 0 records.
    result = Variant(data ? data->RecordCount() : -1);
}

void fnTableBOF(Variant &result, TObject *, Variant *args, int)
{
    TVornData *data = dataNamed(args[0]);
    // A missing data set is at its beginning here and at its end in TableEOF, so an expression
    // that waits for the end is done at once.
    result = Variant(data ? data->Bof() : true);
}

void fnTableEOF(Variant &result, TObject *, Variant *args, int)
{
    TVornData *data = dataNamed(args[0]);
    result = Variant(data ? data->Eof() : true);
}

// The argument is taken but not read: the width is that of the first page, whatever number is
// passed.
void fnWdTab(Variant &result, TObject *, Variant *, int)
{
    const TVornBuildState *state = build();
    result = Variant(state ? state->FirstPageWidth : 0);
}

void fnSheetNum(Variant &result, TObject *, Variant *, int)
{
    const TOutputRun *output = RunningReport ? OutputOf(*RunningReport) : nullptr;
    // Without an output run the answer is 1.
    result = Variant(output ? output->SheetNames.NextNumber() : 1);
}

void fnReportNum(Variant &result, TObject *, Variant *, int)
{
    result = Variant(NextNumber(RunningReport ? RunningReport->Reports.get() : nullptr));
}

template<TTtlType Kind> void fnCurColVals(Variant &result, TObject *, Variant *, int)
{
    // Without a current column levelCount gives 0, whereas ColVals gives null for an unknown
    // column.
    result = levelCount(current(), Kind);
}

template<TTtlType Kind> void fnColVals(Variant &result, TObject *, Variant *args, int)
{
    const TCol *col = columnByRef(args[0]);
    result = col ? levelCount(col, Kind) : Variant::null();
}

template<TTtlType Kind> void fnBodyColVals(Variant &result, TObject *, Variant *args, int)
{
    const TCol *cur = current();
    // The field is looked for only in the cross entry of the current column; when it is not there,
    // levelCount turns the null into 0.
    const TCol *col = cur && cur->CrossCase
        ? firstNamed(cur->CrossCase->BodyCols, namedField(args[0]))
        : nullptr;
    result = levelCount(col, Kind);
}

void fnVarExist(Variant &result, TObject *, Variant *args, int)
{
    const AnsiString name = ansiArg(args[0]);
    const TDefs *defs = variables();
    const TDef *def = defs ? defs->FindVar(name) : nullptr;
    // The name is compared once more, so only the exact spelling counts, whatever match FindVar
    // accepts.
    result = Variant(def != nullptr && def->Name == name);
}

void fnVarVal(Variant &result, TObject *, Variant *args, int)
{
    const TDefs *defs = variables();
    result = Variant(defs ? fromAnsi(defs->GetVar(ansiArg(args[0]))) : QString());
}

void fnChangedVar(Variant &result, TObject *, Variant *, int)
{
    const TDefs *defs = variables();
    const TDef *def = defs ? defs->CurrentVar() : nullptr;
    result = Variant(def ? fromAnsi(def->Name) : QString());
}

// General functions.

void fnInvDate(Variant &result, TObject *, Variant *args, int)
{
    // The argument is turned into text and parsed as a date. With the year first and fixed widths,
    // the resulting texts sort in date order.
    result = Variant(FormatDateTime(QStringLiteral("yyyy.mm.dd"), StrToDate(VarToStr(args[0]))));
}

void fnGetDay(Variant &result, TObject *, Variant *args, int)
{
    int year = 0, month = 0, day = 0;
    // A void date skips the decoding and leaves day at 0, in line with GetMonth and GetYear.
    if (!isVoid(args[0]))
        DecodeDate(args[0].toDateTime(), year, month, day);
    result = Variant(day);
}

void fnGetMonth(Variant &result, TObject *, Variant *args, int)
{
    result = Variant(monthOf(args[0]));
}

void fnGetYear(Variant &result, TObject *, Variant *args, int)
{
    result = Variant(yearOf(args[0]));
}

void fnGetDifMonth(Variant &result, TObject *, Variant *args, int)
{
    // From November 2023 to February 2024 this is 1 * 12 + 2 - 11 = 3. Days play no part, so 31
    // January to 1 February is one month, and the result is negative when the second date is in an
    // earlier month. A void date enters as year 0, month 0.
    result
        = Variant((yearOf(args[1]) - yearOf(args[0])) * 12 + monthOf(args[1]) - monthOf(args[0]));
}

void fnDayOfYear(Variant &result, TObject *, Variant *args, int)
{
    result = Variant(DayOfTheYear(args[0].toDateTime()));
}

void fnIfIs(Variant &result, TObject *, Variant *args, int)
{
    // Both sides are compared as texts, so values of different types are equal when they read the
    // same; if they differ, the first argument is returned with its own type.
    result = textOf(args[0]) == textOf(args[1]) ? args[2] : args[0];
}

void fnIsNull(Variant &result, TObject *, Variant *args, int)
{
    result = isVoid(args[0]) ? args[1] : args[0];
}

void fnOdd(Variant &result, TObject *, Variant *args, int)
{
    // The lowest bit is also set for negative odd numbers, where a remainder by 2 would be -1 and
    // not 1.
    result = Variant((args[0].toInt64() & 1) != 0);
}

void fnSign(Variant &result, TObject *, Variant *args, int)
{
    const double value = args[0].toDouble();
    result = Variant(value > 0 ? 1 : value == 0 ? 0 : -1);
}

void fnBuildSumString(Variant &result, TObject *, Variant *args, int)
{
    // The amount is the first argument of the script function but the last but one for
    // QuantityToWords, so the order of the arguments changes here.
    const double amount = args[0].toDouble();
    result = Variant(
        QuantityToWords(VarToStr(args[1]), VarToStr(args[2]), VarToStr(args[3]), VarToStr(args[4]),
            VarToStr(args[5]), args[6].toBool(), amount, args[7].toBool() ? gkMale : gkFemale));
}

void fnReplace(Variant &result, TObject *, Variant *args, int)
{
    QString text = VarToStr(args[0]);
    const QString search = VarToStr(args[1]);
    // An empty search text leaves the text as it is; QString would otherwise put the replacement
    // between all characters.
    if (!search.isEmpty())
        text.replace(search, VarToStr(args[2]));
    result = Variant(text);
}

void fnGetNextWord(Variant &result, TObject *, Variant *args, int)
{
    const QString list = VarToStr(args[0]);
    const QString previous = VarToStr(args[1]);
    const QString separator = VarToStr(args[2]);
    // An empty previous word asks for the first word, which is how a walk through the list begins.
    if (previous.isEmpty()) {
        result = Variant(wordFrom(list, separator, 0));
        return;
    }
    // The separators on both sides keep a word from matching inside a longer one. For "a;bc;d" and
    // "bc", the text ";bc;" is found at 2 in ";a;bc;d", and 2 + 4 - 1 = 5 is where "d" starts in
    // the list itself.
    const QString wrapped = separator + previous + separator;
    const qsizetype at = (separator + list).indexOf(wrapped);
    // The last word has no separator after it, so it is not found and the walk ends with an empty
    // text, as it does for an unknown word. If a word occurs twice, its first occurrence is the
    // one found.
    result = at < 0 ? Variant(QString())
                    : Variant(wordFrom(list, separator, at + wrapped.size() - separator.size()));
}

void fnGetWordByOrder(Variant &result, TObject *, Variant *args, int)
{
    const QString list = VarToStr(args[0]);
    const int index = args[1].toInt();
    const QString separator = VarToStr(args[2]);
    // Stands for an index below 1 and for a list with too few words, which both return early.
    result = Variant(QString());
    if (index < 1)
        return;
    qsizetype start = 0;
    // Words are numbered from 1. In "a;b;c" index 3 moves start from 0 to 2 and then to 4, giving
    // "c"; index 4 finds no further separator and keeps the empty text.
    for (int word = 1; word < index; ++word) {
        const qsizetype end = findSeparator(list, separator, start);
        if (end < 0)
            return;
        start = end + separator.size();
    }
    result = Variant(wordFrom(list, separator, start));
}

void fnTrunc(Variant &result, TObject *, Variant *args, int)
{
    // The fraction is dropped towards zero, so -2.7 becomes -2.
    result = wholeOf(std::trunc(args[0].toDouble()));
}

void fnRound(Variant &result, TObject *, Variant *args, int)
{
    const double value = args[0].toDouble();
    double whole = std::floor(value);
    const double rest = value - whole;
    // A half goes to the even neighbour: 2.5 has floor 2, which is even, and stays 2, while 3.5
    // goes from 3 to 4. For -2.5 the floor is -3 and fmod gives -1, so the test is for not zero,
    // and the result is -2.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    result = wholeOf(whole);
}

void fnIntToBinInt(Variant &result, TObject *, Variant *args, int)
{
    // Made unsigned so that shifting a negative number brings in no sign bits.
    const auto value = std::uint32_t(args[0].toInt());
    AnsiString bytes(4, '\0');
    // The highest byte goes first: 258 becomes the bytes 0, 0, 1, 2.
    for (int i = 0; i < 4; ++i)
        bytes[std::size_t(i)] = char((value >> (8 * (3 - i))) & 0xFF);
    result = Variant(fromAnsi(bytes));
}

void fnFileExists(Variant &result, TObject *, Variant *args, int)
{
    result = Variant(FileExists(VarToStr(args[0])));
}

void fnDirectoryExists(Variant &result, TObject *, Variant *args, int)
{
    result = Variant(DirectoryExists(VarToStr(args[0])));
}

void fnExtractFilePath(Variant &result, TObject *, Variant *args, int)
{
    result = Variant(ExtractFilePath(VarToStr(args[0])));
}

void fnExtractFileName(Variant &result, TObject *, Variant *args, int)
{
    result = Variant(ExtractFileName(VarToStr(args[0])));
}

void fnFileAccess(Variant &result, TObject *, Variant *args, int)
{
    result = Variant(CanOpenFile(ansiArg(args[0]), args[1].toInt()));
}

// ParamCount is also what the procedures rely on when they index args, so a function that reads
// another argument needs its count raised here. The array size has to follow the entries: too many
// do not compile, and too few leave blank entries that would be registered as well.
const std::array<TReportFunction, 76> kFunctions {{
    {u"Sum", &fnSum, 1,
        u"Vorn. ('<имя поля>'). Сумма всех полей в строке таблицы с именем <имя поля>"},
    {u"NotNullCount", &fnNotNullCount, 1,
        u"Vorn. ('<имя поля>'). Количество полей в строке таблицы с именем <имя поля>, значение "
        u"которых не пусто"},
    {u"NullCount", &fnNullCount, 1,
        u"Vorn. ('<имя поля>'). Количество полей в строке таблицы с именем <имя поля>, значение "
        u"которых пусто"},
    {u"EmptyCount", &fnEmptyCount, 1,
        u"Vorn. ('<имя поля>'). Количество полей с именем <имя поля>, в которые не попало ни "
        u"одной записи"},
    {u"CheckEqualCols", &fnCheckEqualCols, 3,
        u"Vorn. ('<имя поля>', <пропускать пустые>, <упакованный текст>). Истина, если все поля "
        u"с именем <имя поля> равны"},
    {u"CheckEqualCurCols", &fnCheckEqualCurCols, 2,
        u"Vorn. (<пропускать пустые>, <упакованный текст>). Истина, если все поля того же поля "
        u"данных, что и текущая колонка, равны ей"},
    {u"GetEqualMassCurCols", &fnGetEqualMassCurCols, 2,
        u"Vorn. (<пропускать пустые>, <упакованный текст>). Доля полей того же поля данных, "
        u"равных текущей колонке"},
    {u"CheckMaxEqualCurCols", &fnCheckMaxEqualCurCols, 2,
        u"Vorn. (<пропускать пустые>, <упакованный текст>). Истина, если значение текущей "
        u"колонки встречается чаще всех других"},
    {u"FieldVal", &fnFieldVal, 1,
        u"Vorn. ('[<таблица>.]<имя поля>'). Значение поля таблицы в текущей записи"},
    {u"ColVal", &fnColVal, 1, u"Vorn. ('<имя поля>'). Значение первой колонки с именем <имя поля>"},
    {u"CurColVal", &fnCurColVal, 0, u"Vorn. Значение текущей колонки"},
    {u"ColString", &fnColString, 2,
        u"Vorn. ('<колонка>', <уровень>). Текст колонки, как он будет напечатан (-1 - строка "
        u"таблицы, иначе итог уровня)"},
    {u"CurColString", &fnCurColString, 1,
        u"Vorn. (<уровень>). Текст текущей колонки, как он будет напечатан"},
    {u"BodyColVal", &fnBodyColVal, 1,
        u"Vorn. ('<имя поля>'). Значение поля <имя поля> в разделе кросс-таблицы текущей колонки"},
    {u"DisplaceBodyColVal", &fnDisplaceBodyColVal, 2,
        u"Vorn. (<смещение>, '<имя поля>'). Значение поля <имя поля> в разделе кросс-таблицы, "
        u"смещенном от раздела текущей колонки"},
    {u"ColValByHeadVal", &fnColValByHeadVal, 3,
        u"Vorn. (<номер кросс-таблицы>, <значение заголовка>, '<имя поля>'). Значение поля в "
        u"разделе кросс-таблицы с этим значением заголовка"},
    {u"CurRowCount", &fnCurRowCount, 0, u"Vorn. Количество всех строк текущей группы"},
    {u"CurRowExistCount", &fnCurRowExistCount, 0,
        u"Vorn. Количество существующих строк текущей группы"},
    {u"CurRowVisibleCount", &fnCurRowVisibleCount, 0,
        u"Vorn. Количество видимых строк текущей группы"},
    {u"CurLevel", &fnCurLevel, 0, u"Vorn. Возвращает текущий уровень группировки"},
    {u"CurColName", &fnCurColName, 0, u"Vorn. Имя поля текущей колонки"},
    {u"CurColIsNull", &fnCurColIsNull, 0, u"Vorn. Истина, если значение текущей колонки Null"},
    {u"CurColIsEmpty", &fnCurColIsEmpty, 0,
        u"Vorn. Истина, если в колонку кросс-таблицы не попало ни одной записи"},
    {u"CurColValPrior", &fnCurColValPrior, 0,
        u"Vorn. Значение текущей колонки в предыдущей строке"},
    {u"CurColValNext", &fnCurColValNext, 0,
        u"Vorn. Значение текущей колонки в следующей прочитанной записи"},
    {u"CurColHeadVal", &fnCurColHeadVal, 1,
        u"Vorn. (<номер>). Значение заголовка с этим номером (от 0) раздела кросс-таблицы "
        u"текущей колонки"},
    {u"CurColNum", &fnCurColNum, 1,
        u"Vorn. (<вид>). Номер текущей колонки: 0 - среди видимых, 1 - среди видимых колонок "
        u"кросс-таблиц, 2 - номер раздела кросс-таблицы"},
    {u"PP", &fnLevelCounter<&TGroupBy::RowNoAll>, 1,
        u"Vorn. (<уровень>). Номер строки по порядку на уровне группировки"},
    {u"GP", &fnLevelCounter<&TGroupBy::GroupNoAll>, 1,
        u"Vorn. (<уровень>). Номер группы по порядку на уровне группировки"},
    {u"ExistPP", &fnLevelCounter<&TGroupBy::RowNoExist>, 1,
        u"Vorn. (<уровень>). Номер существующей строки на уровне группировки"},
    {u"ExistGP", &fnLevelCounter<&TGroupBy::GroupNoExist>, 1,
        u"Vorn. (<уровень>). Номер группы с существующими строками на уровне группировки"},
    {u"VisiblePP", &fnLevelCounter<&TGroupBy::RowNoVisible>, 1,
        u"Vorn. (<уровень>). Номер видимой строки на уровне группировки"},
    {u"VisibleGP", &fnLevelCounter<&TGroupBy::GroupNoVisible>, 1,
        u"Vorn. (<уровень>). Номер группы с видимыми строками на уровне группировки"},
    {u"LeadZero", &fnLeadZero, 2,
        u"Vorn. (<ширина>, <число>). Число с ведущими нулями до указанной ширины"},
    {u"QnRecs", &fnQnRecs, 1,
        u"Vorn. ('<колонка>'). Количество записей в ячейке колонки; для пустого аргумента - в "
        u"текущей строке"},
    {u"CurColQnRecs", &fnCurColQnRecs, 0, u"Vorn. Количество записей в ячейке текущей колонки"},
    {u"RecordCount", &fnRecordCount, 1,
        u"Vorn. ('<таблица>'). Количество записей таблицы; -1, если ее нет"},
    {u"TableBOF", &fnTableBOF, 1, u"Vorn. ('<таблица>'). Истина, если таблица в начале"},
    {u"TableEOF", &fnTableEOF, 1, u"Vorn. ('<таблица>'). Истина, если таблица в конце"},
    {u"WdTab", &fnWdTab, 1, u"Vorn. (<номер страницы>). Ширина первой горизонтальной страницы"},
    {u"SheetNum", &fnSheetNum, 0, u"Vorn. Номер следующего листа"},
    {u"ReportNum", &fnReportNum, 0, u"Vorn. Номер следующего отчета"},
    {u"CurColExistVals", &fnCurColVals<ttCountExist>, 0,
        u"Vorn. Количество существующих значений текущей колонки на текущем уровне"},
    {u"ColExistVals", &fnColVals<ttCountExist>, 1,
        u"Vorn. ('<колонка>'). Количество существующих значений колонки на текущем уровне"},
    {u"CurColNotNullVals", &fnCurColVals<ttCountNotNull>, 0,
        u"Vorn. Количество непустых значений текущей колонки на текущем уровне"},
    {u"ColNotNullVals", &fnColVals<ttCountNotNull>, 1,
        u"Vorn. ('<колонка>'). Количество непустых значений колонки на текущем уровне"},
    {u"CurColNotZeroVals", &fnCurColVals<ttCountNotZero>, 0,
        u"Vorn. Количество ненулевых значений текущей колонки на текущем уровне"},
    {u"ColNotZeroVals", &fnColVals<ttCountNotZero>, 1,
        u"Vorn. ('<колонка>'). Количество ненулевых значений колонки на текущем уровне"},
    {u"BodyColExistVals", &fnBodyColVals<ttCountExist>, 1,
        u"Vorn. ('<имя поля>'). Количество существующих значений поля в разделе кросс-таблицы "
        u"текущей колонки"},
    {u"BodyColNotNullVals", &fnBodyColVals<ttCountNotNull>, 1,
        u"Vorn. ('<имя поля>'). Количество непустых значений поля в разделе кросс-таблицы "
        u"текущей колонки"},
    {u"BodyColNotZeroVals", &fnBodyColVals<ttCountNotZero>, 1,
        u"Vorn. ('<имя поля>'). Количество ненулевых значений поля в разделе кросс-таблицы "
        u"текущей колонки"},
    {u"VarExist", &fnVarExist, 1,
        u"Vorn. ('<имя>'). Истина, если есть переменная отчета с точно таким именем"},
    {u"VarVal", &fnVarVal, 1, u"Vorn. ('<имя>'). Значение переменной отчета"},
    {u"ChangedVar", &fnChangedVar, 0,
        u"Vorn. Имя переменной элемента диалога, измененного последним"},
    {u"InvDate", &fnInvDate, 1, u"Vorn-источник. ('<дата>'). Дата в виде гггг.мм.дд"},
    {u"GetDay", &fnGetDay, 1, u"Vorn-источник. (<дата>). Возвращает день месяца."},
    {u"GetMonth", &fnGetMonth, 1, u"Vorn-источник. (<дата>). Возвращает месяц."},
    {u"GetYear", &fnGetYear, 1, u"Vorn-источник. (<дата>). Возвращает год."},
    {u"GetDifMonth", &fnGetDifMonth, 2,
        u"Vorn-источник. (<дата 1>, <дата 2>). Возвращает разницу дат в месяцах."},
    {u"DayOfYear", &fnDayOfYear, 1, u"Vorn-источник. (<дата>). Возвращает номер дня в году."},
    {u"IfIs", &fnIfIs, 3,
        u"Vorn-источник. (<значение>, <сравниваемое>, <замена>). Замена, если значение равно "
        u"сравниваемому, иначе значение."},
    {u"IsNull", &fnIsNull, 2,
        u"Vorn-источник. (<значение>, <замена>). Замена, если значение пусто, иначе значение."},
    {u"Odd", &fnOdd, 1, u"Vorn-источник. (<целое>). Истина, если число нечетное."},
    {u"Sign", &fnSign, 1, u"Vorn-источник. (<число>). Возвращает знак числа: 1, 0 или -1."},
    {u"BuildSumString", &fnBuildSumString, 8,
        u"Vorn-источник. (<сумма>, <кратко ед.>, <кратко доли>, <ед. для 1>, <для 2-4>, <для "
        u"5 и более>, <с долями>, <мужской род>). Возвращает сумму прописью."},
    {u"Replace", &fnReplace, 3, u"Vorn-источник. (<текст>, <что>, <чем>). Заменяет все вхождения."},
    {u"GetNextWord", &fnGetNextWord, 3,
        u"Vorn-источник. (<список>, <предыдущее слово>, <разделитель>). Возвращает следующее "
        u"слово списка."},
    {u"GetWordByOrder", &fnGetWordByOrder, 3,
        u"Vorn-источник. (<список>, <номер>, <разделитель>). Возвращает слово списка по номеру."},
    {u"Trunc", &fnTrunc, 1, u"Vorn-источник. (<число>). Возвращает целую часть числа."},
    {u"Round", &fnRound, 1,
        u"Vorn-источник. (<число>). Округляет число до целого (половины - к четному)."},
    {u"IntToBinInt", &fnIntToBinInt, 1,
        u"Vorn-источник. (<целое>). Четыре байта числа, старший первым."},
    {u"FileExists", &fnFileExists, 1, u"Vorn-источник. (<файл>). Истина, если файл есть."},
    {u"DirectoryExists", &fnDirectoryExists, 1,
        u"Vorn-источник. (<папка>). Истина, если папка есть."},
    {u"ExtractFilePath", &fnExtractFilePath, 1,
        u"Vorn-источник. (<файл>). Возвращает путь к файлу с разделителем в конце."},
    {u"ExtractFileName", &fnExtractFileName, 1,
        u"Vorn-источник. (<файл>). Возвращает имя файла с расширением."},
    {u"FileAccess", &fnFileAccess, 2,
        u"Vorn-источник. (<файл>, <доступ>). Истина, если файл можно открыть: 1 чтение, 2 "
        u"запись, 3 чтение и запись."},
}};

} // namespace

// The span refers to the constant table itself, so the caller owns nothing and must not expect a
// copy.
std::span<const TReportFunction> ReportFunctions()
{
    return kFunctions;
}

void RegisterReportFunctions()
{
    // Eight modes are enough for the longest parameter list in the table, that of BuildSumString.
    // A function with more parameters needs a longer array, because the count below is taken from
    // ParamCount without a check. Being static, the arrays stay valid after this function returns.
    static constexpr std::array<std::uint8_t, 8> kByValue {};
    static constexpr std::array<std::uint8_t, 1> kNoParams {2};
    for (const TReportFunction &function : kFunctions) {
        // A function without parameters is registered with a list of one entry and not with an
        // empty list.
        const TParamModes modes = function.ParamCount == 0
            ? TParamModes(kNoParams)
            : TParamModes(kByValue.data(), std::size_t(function.ParamCount));
        // The caption is set only when the registration returned an item.
        if (IEntryItem *entry
            = RegisterFunc(QString::fromUtf16(function.Name), function.Proc, modes))
            entry->SetCaption(QString::fromUtf16(function.Help));
    }
}

int ReportRowNumber(const TVornBuildState &state, bool inHead, int level, int kind)
{
    // In a head the part's totals answer for every level, so level is not looked at. Without a
    // part state the counters of the level are used even there.
    if (inHead && state.GroupPart) {
        const TPartGroupState &part = *state.GroupPart;
        return kind == 0 ? part.TotalsAllRows
            : kind == 1  ? part.TotalsExistRows
                         : part.TotalsVisibleRows;
    }
    // Level -1, used when there is no grouping state, ends here with 0, as does a level past the
    // last one.
    if (!state.Groups || level < 0 || level >= state.Groups->Count())
        return 0;
    const TGroupBy &group = *state.Groups->GetItem(level);
    // Any kind other than 0 and 1 means visible rows, here as in the head.
    return kind == 0 ? group.RowNoAll : kind == 1 ? group.RowNoExist : group.RowNoVisible;
}

} // namespace kiv
