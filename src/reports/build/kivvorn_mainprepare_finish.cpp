// The prepare stage's column order (COLORDER, the mask grid's cell descriptors) and the
// finishing steps of the columns that need every column and level at once.

#include "platform/core/codepage.h"
#include "reports/build/kivvorn_cross.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvorngroupkeys.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornkeyargs.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornoutput.h"
#include "reports/output/kivvornstyles.h"

#include <algorithm>

namespace kiv {

namespace {

// The error ends the run; without a run (tests of the order alone) it is raised as it is.
[[noreturn]] void orderError(TRF *run, TVornErrCode code, TVornErrArgs args)
{
    if (run)
        VornError(run, code, args);
    throw EVornOrderError(code, FormatVornError(code, args));
}

bool isOn(const AnsiString &word)
{
    // Any other word, an empty one included, counts as off.
    const AnsiString upper = StrUpper(TrimText(word));
    return upper == "ON" || upper == "YES" || upper == "TRUE";
}

// The columns of a cross table (its head column first, then its body and calculated columns)
// moved to the target position in their order.
void placeCross(TCols &cols, THors &hors, int &target)
{
    // The members are collected before anything moves, since moving columns while walking the list
    // by index would skip some or meet them twice.
    std::vector<TCol *> members;
    for (int i = 0; i < cols.Count(); ++i) {
        TCol *column = cols.GetItem(i);
        if (column->CrossRole == htHorHead)
            continue;
        // A column belongs to the cross if its case is owned by it or if one of the cross's
        // entries lists it as a body column.
        bool member = column->CrossCase && column->CrossCase->Owner == &hors;
        for (const auto &entry : hors.Items)
            member = member
                || std::find(entry->BodyCols.begin(), entry->BodyCols.end(), column)
                    != entry->BodyCols.end();
        if (member)
            members.push_back(column);
    }
    for (TCol *column : members) {
        // The position is looked up afresh for each member because earlier moves shift the list.
        // With target 2 and members at 4 and 6, the first goes to 2 and the second to 3, and the
        // caller's target ends at 4.
        const int at = cols.IndexOf(column);
        if (at < target)
            continue; // already in front of the target
        cols.Move(at, target);
        column->Placed = true;
        ++target;
    }
}

TCol *firstHeadCol(THors &hor)
{
    // Null for a cross without head columns, which then equals no real column in the callers'
    // comparisons.
    return hor.HeadCols.empty() ? nullptr : hor.HeadCols.front();
}

} // namespace

EVornOrderError::EVornOrderError(TVornErrCode code, const AnsiString &message)
    : std::runtime_error(std::string(message))
    , Code(code)
{ }

// Puts the number columns that the order text does not mention in front of it, in the order of
// their references. "A.Name,A.City" with an unmentioned @.No becomes "@.No,A.Name,A.City". An
// empty order text also becomes non-empty this way, so ApplyColumnOrder then treats it as a given
// order.
void PutNumberColumnsFirst(TColumnOrder &order)
{
    order.LeadingNumberCols = 0;
    AnsiString front;
    for (const AnsiString &ref : order.NumberRefs) {
        TCol *column = order.Cols.FindByRef(ref);
        if (!column)
            continue;
        bool named = false;
        int pos = 1, row = 0;
        TColListItem item;
        // Only plain items count as naming the column; a mention inside a cross item does not.
        while (!named && NextColListItem(order.Text, pos, row, item))
            named = item.Cross < 0 && order.Cols.FindByRef(item.Name) == column;
        if (named)
            continue;
        front += column->Alias + "." + column->FieldName + ",";
        ++order.LeadingNumberCols;
    }
    order.Text = front + order.Text;
}

// Moves what one item names to the target and advances the target past it, so the columns before
// the target are those already ordered. It relies on the Placed marks and cross states that
// ApplyColumnOrder resets.
void PlaceOrderItem(TColumnOrder &order, const TColListItem &item, int &target)
{
    TCols &cols = order.Cols;
    TCol *column = item.Name.empty() ? nullptr : cols.FindByRef(item.Name);
    // A column named twice keeps the place of its first mention.
    if (column && column->Placed)
        return;
    if (column)
        column->Placed = true;
    const int crossCount = int(order.Crosses.size());
    if (item.Cross < 0) {
        if (!column)
            return; // passed over here; the cell descriptors report it
        // The target is limited to the last valid index, since it may have reached the column
        // count.
        cols.Move(cols.IndexOf(column), std::min(target, cols.Count() - 1));
        ++target;
        for (int h = 0; h < crossCount; ++h) {
            THors &hor = *order.Crosses[std::size_t(h)];
            // The state is 0 for a cross not yet placed, 1 for one that followed its head column
            // and 2 for one placed by an item of its own. At 2 the head column no longer pulls the
            // members along.
            int &state = order.CrossState[std::size_t(h)];
            if (state < 2 && firstHeadCol(hor) == column) {
                placeCross(cols, hor, target);
                state = 1;
            }
        }
        return;
    }
    // Cross numbers in the text start at 1, so with three crosses 1 to 3 are accepted and 0 or 4
    // is an error.
    if (item.Cross > crossCount || item.Cross < 1)
        orderError(order.Run, recBadNumInCross, {item.Cross, 1, crossCount});
    THors &hor = *order.Crosses[std::size_t(item.Cross - 1)];
    int &state = order.CrossState[std::size_t(item.Cross - 1)];
    // A cross item without a name places the whole cross; a name that finds no column is an error,
    // unlike for a plain item.
    if (!column) {
        if (!item.Name.empty())
            orderError(order.Run, recBadBodyColInCross, {item.Cross, item.Name});
        placeCross(cols, hor, target);
        state = 2;
        return;
    }
    // Only body columns can be placed one by one through a cross item.
    if (column->CrossRole != htHorBody)
        orderError(order.Run, recBadBodyColInCross, {item.Cross, item.Name});
    cols.Move(cols.IndexOf(column), std::min(target, cols.Count() - 1));
    ++target;
    state = 2;
    // Placing a body column separately turns this arrangement off, unless one was given
    // explicitly.
    if (!hor.ArrangeGiven)
        hor.ArrangeXYXY = false;
}

// Handles the crosses no item touched. Their state stays 0 on purpose of the next step:
// AddCrossSlot looks for that value when the mask grid is built.
void PlaceUnplacedCrosses(TColumnOrder &order)
{
    for (int h = 0; h < int(order.Crosses.size()); ++h) {
        if (order.CrossState[std::size_t(h)] != 0)
            continue;
        THors &hor = *order.Crosses[std::size_t(h)];
        TCol *head = firstHeadCol(hor);
        // Without a head column the target is the column count, so each member lies in front of it
        // and stays where it is.
        int target = head ? order.Cols.IndexOf(head) + 1 : order.Cols.Count();
        placeCross(order.Cols, hor, target);
    }
}

// Adds one cell without a column that stands for a whole cross, found by its first head column.
// Nothing is added if the order already placed that cross, so callers must check whether the count
// grew. CellDescs has to exist already.
void AddCrossSlot(TColumnOrder &order, TCol &headColumn, int maskRow, int maskCols, int maskRows)
{
    for (int h = 0; h < int(order.Crosses.size()); ++h) {
        if (order.CrossState[std::size_t(h)] != 0
            || firstHeadCol(*order.Crosses[std::size_t(h)]) != &headColumn)
            continue;
        order.CellDescs->Add(nullptr, maskRow, maskCols, maskRows, h, -1);
        return;
    }
}

// Reads the order text a second time, now for the grid: one descriptor per item, then the columns
// no item listed. It needs the final visibility of the columns and the cross states left by the
// placing.
void BuildCellDescs(TColumnOrder &order)
{
    order.CellDescs = std::make_unique<TCellDescs>();
    TCellDescs &descs = *order.CellDescs;
    int pos = 1, row = 0;
    TColListItem item;
    int star = -1, starRow = 0, starCols = 1, starRows = kColListToEnd;
    while (NextColListItem(order.Text, pos, row, item)) {
        // The star makes no descriptor itself. Its index, row and spans are kept as the place and
        // shape for the unlisted columns.
        if (item.Name == "*" && item.Cross < 0 && star < 0) {
            star = descs.Count();
            starRow = row;
            starCols = item.From;
            starRows = item.To;
            continue;
        }
        TCol *column = item.Name.empty() ? nullptr : order.Cols.FindByRef(item.Name);
        // A plain item that finds no column was passed over during placing and is reported here.
        if (!column && item.Cross < 0)
            orderError(order.Run, recNoFieldInSchemeBody, {item.Name});
        // The text counts crosses from 1 and the descriptors from 0, so cross 1 becomes index 0.
        descs.Add(column, row, item.From, item.To, item.Cross - 1,
            column ? column->CrossBodyIndex() : -1);
    }
    // Rows count from 0, so the last item's row plus one is the number of rows.
    descs.MaskRowCount = row + 1;
    if (!order.AddUnlistedCols && star < 0)
        return;
    // Without a star the unlisted columns join the end of the first mask row: the insertion point
    // is the first descriptor of a later row. If there is none, it stays -1 and they are simply
    // appended.
    if (star < 0) {
        starRow = 0;
        starCols = 1;
        starRows = kColListToEnd;
        for (int i = 0; i < descs.Count(); ++i)
            if (descs.GetItem(i).MaskRow > 0) {
                star = i;
                break;
            }
    }
    for (int i = 0; i < order.Cols.Count(); ++i) {
        TCol &column = *order.Cols.GetItem(i);
        // Cross heads take part even when not shown, because they lead to the slot of their cross.
        // Body columns are left out, since that slot covers them.
        if (!(column.Shown || column.CrossRole == htHorHead) || column.CrossRole == htHorBody)
            continue;
        const bool listed = std::any_of(descs.Items.begin(), descs.Items.end(),
            [&](const TCellDesc &desc) { return desc.Column == &column; });
        if (listed)
            continue;
        const int before = descs.Count();
        if (column.CrossRole == htHorHead)
            AddCrossSlot(order, column, starRow, starCols, starRows);
        else
            descs.Add(&column, starRow, starCols, starRows, -1, -1);
        // The new descriptor is moved from the end to the insertion point, which then advances to
        // keep the columns in order: with star at 2, the first lands at 2 and the next at 3.
        if (descs.Count() > before && star >= 0) {
            TCellDesc added = descs.Items.back();
            descs.Items.pop_back();
            descs.Items.insert(descs.Items.begin() + star, added);
            ++star;
        }
    }
}

// Arranges the columns in passes that depend on each other: the order text is completed, its items
// are placed, the star and the untouched crosses are settled, unlisted columns are hidden if so
// asked, and only then is the mask grid built from the result.
void ApplyColumnOrder(TColumnOrder &order)
{
    PutNumberColumnsFirst(order);
    const int crossCount = int(order.Crosses.size());
    // One state per cross, all starting as not placed; the placing functions index this vector
    // without a check.
    order.CrossState.assign(std::size_t(crossCount), 0);
    order.HasMaskLayout = false;
    int target = 0;
    int star = -1;
    if (!TrimText(order.Text).empty()) {
        for (int i = 0; i < order.Cols.Count(); ++i)
            order.Cols.GetItem(i)->Placed = false;
        int pos = 1, row = 0;
        TColListItem item;
        while (NextColListItem(order.Text, pos, row, item)) {
            // Only the position is noted here, because which columns remain is known after the
            // last item.
            if (item.Name == "*" && item.Cross < 0)
                star = target;
            else
                PlaceOrderItem(order, item, target);
        }
        // More than one row in the text makes it a mask layout.
        order.HasMaskLayout = row > 0;
        if (star >= 0) {
            // The unplaced columns, now from the target to the end, go where the "*" stood.
            for (int i = target, at = star; i < order.Cols.Count(); ++i, ++at)
                order.Cols.Move(i, at);
        }
    } else {
        // Without an order nothing counts as unlisted, so the hiding loop below finds no columns.
        target = order.Cols.Count();
    }
    if (crossCount > 0)
        PlaceUnplacedCrosses(order);
    if (star < 0 && !order.AddUnlistedCols) {
        for (int i = target; i < order.Cols.Count(); ++i) {
            TCol &column = *order.Cols.GetItem(i);
            // The starting value is cleared too, so the column is out in both.
            column.Shown = column.ShownInit = false;
        }
    }
    if (order.HasMaskLayout)
        BuildCellDescs(order);
}

// Gathers the input for ApplyColumnOrder without moving anything. The part must have its column
// list, which is dereferenced unchecked.
TColumnOrder ColumnOrderOfPart(TRF &run, TReportPart &part)
{
    TColumnOrder order {
        &run, *part.List<TCols>(TPartList::Cols), {}, {}, true, {}, 0, false, {}, {}};
    if (TCrossTables *crosses = PartCrosses(part); crosses && part.Cross)
        order.Crosses = crosses->List();
    for (const TNumberColumn &number : BuildRun(run).NumberColumns)
        order.NumberRefs.push_back(number.Ref);
    // The latest COLORDER of the part and its ADDCOLS.
    if (const TVornPars *pars = run.Pars) {
        // Searches from the newest executed key back to the reset index, so keys from before the
        // last reset do not count.
        for (int i = int(pars->Executed.size()) - 1; i >= std::max(0, run.ResetKeyIndex); --i) {
            const int position = pars->Executed[std::size_t(i)].Position;
            const TVornPar *token = pars->GetItem(position);
            if (!token || token->Kind != kVornTopKey || token->KeyIndex != keyCOLORDER)
                continue;
            order.Text = pars->GetText(position + 1);
            // The sub-keys start after the key and its one argument and run to the next top-level
            // key. If ADDCOLS is repeated, the last one decides.
            for (int k = position + 2; k < pars->Count(); ++k) {
                const TVornPar *sub = pars->GetItem(k);
                if (!sub || sub->Kind == kVornTopKey)
                    break;
                if (sub->KeyIndex == parColOrderAddCols)
                    order.AddUnlistedCols = isOn(pars->GetText(k + 1));
            }
            // Only the latest order counts; earlier ones are not merged into it.
            break;
        }
    }
    return order;
}

// --- the finishing steps

void PrepareLineBreakTexts(TRF &run, TReportPart &part, TGroupBys &levels)
{
    // Works for plain text, RTF and the three markup types and leaves the part untouched for other
    // outputs.
    const int type = run.ReportType;
    const bool markup = type == rtHTML || type == rtHExcel || type == rtFlatODS;
    if (type != rtText && type != rtRTF && !markup)
        return;
    const AnsiString lineBreak = type == rtRTF ? "\\par" : "<BR>";
    if (type != rtText) {
        // Each text is moved out and replaced by the result; copy texts that were not set are
        // skipped.
        for (auto *text : {&part.CopyTextFirst, &part.CopyTextBetween, &part.CopyTextLast})
            if (*text)
                *text = AddFormatText(std::move(*text), lineBreak, &run, false);
    }
    const int newTable = part.Grouping.NewTableLevel;
    for (int l = 0; l < levels.Count(); ++l) {
        TGroupBy *level = levels.GetItem(l);
        for (int slot = 0; slot < 4; ++slot) {
            // The slots 0 to 3 are before the head, after the head, before the tail and after the
            // tail.
            const bool tail = slot >= 2, after = slot % 2 == 1;
            int code = 0;
            // For plain text and RTF each slot keeps code 0. In markup it becomes 2 if the first
            // text of the slot inserts a frame, otherwise 1.
            if (markup) {
                const TGroupTextSlot &first
                    = level->TextSlots[std::size_t(TextSlotIndex(tail, after, 0))];
                // A name that no frame resolved inserts nothing of its own.
                code = first.Format && first.Format->InsertedFrame ? 2 : 1;
                // Levels that start a new HTML table give up the outer slots, before the head and
                // after the tail. With a new-table level of 2 this concerns levels 0 and 1.
                if (type == rtHTML && newTable > 0 && l < newTable
                    && ((!tail && !after) || (tail && after)))
                    code = 0;
            }
            level->TextPlacement[std::size_t(slot)] = code;
        }
    }
}

void ReadKeyFields(TRF &run, TReportPart &part, TCols &cols)
{
    TColumnKeyLookup keys(run);
    bool keyFieldsGiven = false, noKeyFieldsGiven = false;
    // First finds out whether either key was used at all since the reset, because the mere
    // presence of one changes the default for every column.
    if (const TVornPars *pars = run.Pars)
        for (int i = std::max(0, run.ResetKeyIndex); i < int(pars->Executed.size()); ++i) {
            const TVornPar *token = pars->GetItem(pars->Executed[std::size_t(i)].Position);
            if (token && token->Kind == kVornTopKey) {
                keyFieldsGiven = keyFieldsGiven || token->KeyIndex == keyKEYFIELDS;
                noKeyFieldsGiven = noKeyFieldsGiven || token->KeyIndex == keyNoKeyFields;
            }
        }
    for (int i = 0; i < cols.Count(); ++i) {
        TCol &column = *cols.GetItem(i);
        // Outside pack mode no column is a key, whatever the keys say.
        if (!part.PackMode) {
            column.PackKey = false;
            continue;
        }
        // Once key fields are given, just the named columns qualify. Otherwise the default is each
        // simple column that reads data and is not itself packed.
        if (keyFieldsGiven)
            column.PackKey = keys.HasKeyForField(column.Alias, column.FieldName, keyKEYFIELDS);
        else
            column.PackKey = column.CrossRole == htSimpleField && !column.Packed
                && column.CalcProps.Source == tsData;
        // Applied last, so the exclusion wins over both the given key fields and the default.
        if (noKeyFieldsGiven && keys.HasKeyForField(column.Alias, column.FieldName, keyNoKeyFields))
            column.PackKey = false;
    }
}

// Works on list positions, so the column order has to be final. A range may occur several times:
// with columns A B C A C, the range A to C gives 1 2 2 1 2. Where ranges overlap, the later one
// overwrites the marks.
void MarkTogetherRanges(TCols &cols, const std::vector<std::pair<AnsiString, AnsiString>> &ranges)
{
    const auto matches = [&cols](int i, const AnsiString &ref) {
        const TCol &col = *cols.GetItem(i);
        return FieldItemMatches(0, 0, col.Alias, col.FieldName, ref);
    };
    const int n = cols.Count();
    for (const auto &[first, last] : ranges) {
        int i = 0;
        while (i < n) {
            while (i < n && !matches(i, first))
                ++i;
            // The search for the end begins at the start column itself, so a range with the same
            // first and last reference marks a single column with 1.
            int j = i;
            while (j < n && !matches(j, last))
                ++j;
            if (j >= n)
                break; // a reference that matches nothing ends this range's search
            cols.GetItem(i)->TogetherPos = 1;
            for (int k = i + 1; k <= j; ++k)
                cols.GetItem(k)->TogetherPos = 2;
            i = j + 1;
        }
    }
}

namespace {

// One HEAD or TAIL style rule applied to a cell's properties.
void applyStyleRule(
    TCellProp &prop, std::string_view kind, const AnsiString &value, int sides, double charWidth)
{
    // The sides matter only to the border and margin kinds. A kind not listed here changes
    // nothing.
    if (kind == "COLOR")
        CellPropSetColor(prop, value);
    else if (kind == "BGCOLOR")
        CellPropSetBgColor(prop, value);
    else if (kind == "FONT")
        CellPropSetFontName(prop, value);
    else if (kind == "SIZE")
        CellPropSetFontSize(prop, value);
    else if (kind == "STYLE")
        CellPropSetStyle(prop, value);
    else if (kind == "ROTATE") {
        // A turn that is not a whole number sets the rotation to 0 and does not keep the earlier
        // value.
        bool ok = false;
        const int turn = fromAnsi(TrimText(value)).toInt(&ok);
        prop.Rotation = std::int16_t(ok ? turn : 0);
    } else if (kind == "BORDER")
        CellPropSetBorderWidths(prop, value, sides, charWidth);
    else if (kind == "BORDERCOLOR")
        CellPropSetBorderColors(prop, value, sides);
    else if (kind == "BORDERSTYLE")
        CellPropSetBorderStyles(prop, value, sides);
    else if (kind == "MARG")
        CellPropSetMargins(prop, value, sides, charWidth);
}

// The rules from the last to the first: the latest of each kind that names the column decides
// (for the border and margin kinds per kind, not per side).
void applyStyleRules(TRF &run, const std::vector<TGroupStyleRule> &rules, TCol &column,
    TCellProp &prop, double charWidth)
{
    const TVornPars *pars = run.Pars;
    if (!pars)
        return;
    // The kinds already decided for this column. With two COLOR rules naming it, the later one is
    // applied and the earlier one skipped.
    std::vector<std::string_view> done;
    for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule) {
        const int row = ResolveKeyRow(rule->Key);
        if (row < 0)
            continue;
        const std::string_view kind = kKeyDefs[std::size_t(row)].Name;
        if (std::find(done.begin(), done.end(), kind) != done.end())
            continue;
        bool included = false;
        const AnsiString fields = pars->GetText(rule->ArgPos);
        if (FindInFieldList(0, 0, column.Alias, column.FieldName, fields, included) < 0
            || !included)
            continue;
        // Marked as done only once the rule is known to name the column, so a later rule for other
        // columns does not block an earlier one that does apply.
        done.push_back(kind);
        // No side given means all four: 1 + 2 + 4 + 8 = 15.
        applyStyleRule(
            prop, kind, pars->GetText(rule->ArgPos + 1), rule->Sides ? rule->Sides : 15, charWidth);
    }
}

} // namespace

void ApplyLevelStyles(TRF &run, TReportPart &part, TCols &cols, TGroupBys &levels)
{
    // The copy has to come first, as it would overwrite what the rules set. It also keeps the
    // rules of level 0 from spreading to the deeper levels.
    CopyLevelStyles(cols, levels.Count());
    if (!IsMarkupOutput(run.ReportType))
        return;
    for (int l = 0; l < levels.Count(); ++l) {
        const TGroupBy &level = *levels.GetItem(l);
        for (int i = 0; i < cols.Count(); ++i) {
            TCol &column = *cols.GetItem(i);
            // A column may hold fewer property sets than there are levels; levels beyond its size
            // are left out.
            if (std::size_t(l) < column.HeadCellProps.size())
                applyStyleRules(run, level.HeadStyleRules, column,
                    column.HeadCellProps[std::size_t(l)], part.CharWidth);
            if (std::size_t(l) < column.TotalCellProps.size())
                applyStyleRules(run, level.TailStyleRules, column,
                    column.TotalCellProps[std::size_t(l)], part.CharWidth);
        }
    }
}

void CopyLevelStyles(TCols &cols, int levelCount)
{
    for (int i = 0; i < cols.Count(); ++i) {
        TCol &column = *cols.GetItem(i);
        // Level 0 is the source, so copying starts at 1 and a part with one level or none is
        // unchanged. The vectors are not resized; each entry within the level count is
        // overwritten.
        for (int l = 1; l < levelCount; ++l) {
            if (std::size_t(l) < column.HeadCellProps.size() && !column.HeadCellProps.empty())
                column.HeadCellProps[std::size_t(l)] = column.HeadCellProps[0];
            if (std::size_t(l) < column.TotalCellProps.size() && !column.TotalCellProps.empty())
                column.TotalCellProps[std::size_t(l)] = column.TotalCellProps[0];
        }
    }
}

// Fills the space each column needs at its left and right edge: the length of separator texts for
// plain text, border widths for RTF and markup. Other report types are left alone.
void ReadTextSeparators(TRF &run, TCols &cols)
{
    const int type = run.ReportType;
    if (type == rtText) {
        TColumnKeyLookup keys(run);
        int lastVisible = -1;
        bool lastRightGiven = false;
        for (int i = 0; i < cols.Count(); ++i) {
            TCol &column = *cols.GetItem(i);
            AnsiString arg;
            keys.KeyArgForField(column.Alias, column.FieldName, keySEPLEFT, arg);
            column.SepLeft = arg;
            const bool rightGiven
                = keys.KeyArgForField(column.Alias, column.FieldName, keySEPRIGHT, arg);
            // A column without its own right separator takes the one of the run.
            column.SepRight = rightGiven ? arg : run.SepStr;
            keys.KeyArgForField(column.Alias, column.FieldName, keySepBottom, arg);
            column.SepBottom = arg;
            if (column.Shown) {
                // Remembers the last shown column and whether its right separator was its own, for
                // the step after the loop.
                lastVisible = i;
                lastRightGiven = rightGiven;
            }
        }
        if (lastVisible >= 0) {
            TCol &last = *cols.GetItem(lastVisible);
            // The run's separator divides columns, so it is dropped behind the last shown one. A
            // separator given by key stays, as does that of a cross column.
            if (!lastRightGiven && last.CrossRole == htSimpleField)
                last.SepRight.clear();
        }
        for (int i = 0; i < cols.Count(); ++i) {
            TCol &column = *cols.GetItem(i);
            // Measured in characters, and only now that the last column's separator is settled.
            column.MaxLeftBorder = int(column.SepLeft.size());
            column.MaxRightBorder = int(column.SepRight.size());
        }
        return;
    }
    if (type != rtHTML && type != rtRTF && type != rtHExcel && type != rtFlatODS)
        return;
    const auto width = [](const TCellProp &prop, int side) {
        // A negative width counts as no border.
        return std::max(0, int(prop.Borders.Widths.Side(side)));
    };
    for (int i = 0; i < cols.Count(); ++i) {
        TCol &column = *cols.GetItem(i);
        int left = width(column.BodyCellProp, 0), right = width(column.BodyCellProp, 2);
        // The widest of body, head and total decides; for head and total only the first level is
        // looked at.
        for (const auto *props : {&column.HeadCellProps, &column.TotalCellProps})
            if (!props->empty()) {
                left = std::max(left, width(props->front(), 0));
                right = std::max(right, width(props->front(), 2));
            }
        column.MaxLeftBorder = left;
        column.MaxRightBorder = right;
    }
    if (type != rtHTML)
        return;
    // Neighbouring borders of HTML cells merged into the left one's right border.
    TCol *previous = nullptr;
    for (int i = 0; i < cols.Count(); ++i) {
        TCol &column = *cols.GetItem(i);
        // Hidden columns are skipped, so the neighbours compared are those that meet in the
        // output.
        if (!column.Shown)
            continue;
        if (previous) {
            const auto merge = [](TCellProp &left, TCellProp &right) {
                // The shared line takes the wider of the two: a right border of 10 next to a left
                // border of 20 becomes 20 and 0.
                const std::int16_t widest
                    = std::max(left.Borders.Widths.Right, right.Borders.Widths.Left);
                left.Borders.Widths.Right = widest;
                right.Borders.Widths.Left = 0;
            };
            merge(previous->BodyCellProp, column.BodyCellProp);
            // Levels are merged pairwise as far as both columns have them.
            for (std::size_t l = 0;
                 l < std::min(previous->HeadCellProps.size(), column.HeadCellProps.size()); ++l)
                merge(previous->HeadCellProps[l], column.HeadCellProps[l]);
            for (std::size_t l = 0;
                 l < std::min(previous->TotalCellProps.size(), column.TotalCellProps.size()); ++l)
                merge(previous->TotalCellProps[l], column.TotalCellProps[l]);
            // The measured widths follow the merged borders, so the shared line is counted once,
            // on the left column.
            previous->MaxRightBorder = std::max(previous->MaxRightBorder, column.MaxLeftBorder);
            column.MaxLeftBorder = 0;
        }
        // Holds for the first shown column too, so body rows are divided by their bottom borders
        // alone.
        column.BodyCellProp.Borders.Widths.Top = 0;
        previous = &column;
    }
}

// Builds a complete style with concrete colours, black on white, where column cells may carry
// kCellNoColor. Font settings come from the run.
TCellProp PartDefaultStyle(TRF &run)
{
    TCellProp prop;
    prop.FontColor = 0;
    prop.BgColor = 0xFFFFFF;
    prop.FontName = run.FontName;
    prop.FontSize = run.FontSize;
    prop.FontStyle = run.FontStyle;
    prop.StyleSet = true;
    prop.Borders.Widths = TMargs {0, 0, 0, 0};
    prop.Margins = TMargs {10, 0, 10, 0};
    prop.HAlign = haLeft;
    prop.VAlign = vaMiddle;
    prop.TextSize = nullptr;
    // Replaces the split type only if it is still unset.
    if (prop.SplitType == cstNoSet)
        prop.SplitType = cstNone;
    return prop;
}

void RotateMarginsForRtf(TRF &run, TCols &cols)
{
    if (run.ReportType != rtRTF)
        return;
    const auto rotate = [](TCellProp &prop) {
        // Only quarter turns count; a cell at 0 or 180 keeps its margins as they are.
        if (prop.Rotation == 90 || prop.Rotation == -90)
            RotateCellPropMargins(prop);
    };
    // Covers the body and each head and total level, so it has to follow the copying of level
    // styles; otherwise copied levels would be turned a second time.
    for (int i = 0; i < cols.Count(); ++i) {
        TCol &column = *cols.GetItem(i);
        rotate(column.BodyCellProp);
        for (TCellProp &prop : column.HeadCellProps)
            rotate(prop);
        for (TCellProp &prop : column.TotalCellProps)
            rotate(prop);
    }
}

// Runs the finishing steps once keys, columns and levels are complete; both lists must exist. The
// level styles go before the separators, because the border merging works on each level and a
// later copy from level 0 would undo it. The margin rotation comes last, when no further step
// changes the cells.
void PrepareColumnsAfterKeys(TRF &run, TReportPart &part, TCellProp &defaultCellProp)
{
    TCols &cols = *part.List<TCols>(TPartList::Cols);
    TGroupBys &levels = *part.List<TGroupBys>(TPartList::Groups);
    PrepareLineBreakTexts(run, part, levels);
    ReadKeyFields(run, part, cols);
    MarkTogetherRanges(cols, LayoutKeys(run).Together);
    ApplyLevelStyles(run, part, cols, levels);
    ReadTextSeparators(run, cols);
    defaultCellProp = PartDefaultStyle(run);
    RotateMarginsForRtf(run, cols);
}

} // namespace kiv
