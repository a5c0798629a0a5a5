/*
 * Carries the recorded "~" references over to the columns of cross tables at each layout.
 * ApplySpecFieldKeys puts the kept cell styles back, then takes the references in their recorded
 * order: FindSpecColumns turns each one into a list of columns, and ApplySpecKey writes the key's
 * effect straight into each column. THotEnv carries the state the steps share, above all the
 * column list and the place of the last reordered column, so one COLORDER reference can continue
 * behind another. The styles must be kept before the first reference is applied, or its changes
 * would count as the columns' own.
 */
#include "reports/build/kivvorn_hot.h"

#include "platform/core/numbertext.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvornstylekeys.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornkeys.h"
#include "reports/language/kivvornlib.h"
#include "reports/output/kivvornstyles.h"

#include <algorithm>
#include <exception>

namespace kiv {

namespace {

// The table and body index of the referenced field: the first table whose template names it.
bool findBodyIndex(const THotEnv &env, const TSpecFieldData &ref, THors *&table, int &index)
{
    // Empty tables are skipped because the first entry serves as the template. A reference without
    // a table name is compared with the alias "A". The index found here holds for the body columns
    // of the table's other entries too.
    for (THors *t : env.Crosses) {
        if (!t || t->Items.empty())
            continue;
        const THor &templ = *t->Items.front();
        for (std::size_t b = 0; b < templ.BodyCols.size(); ++b) {
            const TCol &column = *templ.BodyCols[b];
            if (SameTextNoCase(column.Alias, ref.RefTable.empty() ? "A" : ref.RefTable)
                && SameTextNoCase(column.FieldName, ref.RefField)) {
                table = t;
                index = int(b);
                return true;
            }
        }
    }
    return false;
}

bool visibleBody(const TCol &column, int index)
{
    // Only Shown is tested, so a column that COLS sets to Hide, which stays Shown and becomes
    // Hidden, still counts as visible here.
    return column.Shown && column.CrossRole == htHorBody && column.BodyIndex == index;
}

int typeBit(const TCol &column)
{
    // These bits share Scope with the place bits 1, 2 and 4. The border and margin keys read the
    // same range differently: they pass bits 8 to 64 on to ApplyBorderValue.
    switch (column.DataType) {
    case ftInteger:
        return 32;
    case ftFloat:
        return 16;
    case ftBoolean:
        return 64;
    case ftDateTime:
        return 128;
    default:
        return 8;
    }
}

// The properties a scope reaches: body 4, every level's head 1, every level's total 2.
template<class F> void eachScopedProp(TCol &column, int scope, F &&apply)
{
    // The bits add up: scope 5 reaches the body and the heads of every level but leaves the totals
    // alone.
    if (scope & 4)
        apply(column.BodyCellProp);
    if (scope & 1)
        for (TCellProp &prop : column.HeadCellProps)
            apply(prop);
    if (scope & 2)
        for (TCellProp &prop : column.TotalCellProps)
            apply(prop);
}

AnsiString firstArg(const TSpecFieldData &ref)
{
    return ref.KeyArgs.empty() ? AnsiString() : TrimText(ref.KeyArgs.front());
}

} // namespace

std::vector<TCol *> FindSpecColumns(THotEnv &env, const TSpecFieldData &ref, bool firstOnly)
{
    std::vector<TCol *> found;
    THors *table = nullptr;
    int index = -1;
    if (!findBodyIndex(env, ref, table, index))
        return found;
    // An entry may hold fewer body columns than the template; it then yields null and is passed
    // over.
    const auto bodyOf = [index](const THor &entry) -> TCol * {
        return std::size_t(index) < entry.BodyCols.size() ? entry.BodyCols[std::size_t(index)]
                                                          : nullptr;
    };
    switch (ref.RefType) {
    case sftByHeadVal:
        for (const auto &entry : table->Items) {
            // Only an entry's first condition is compared, and an entry without conditions never
            // matches. Visibility plays no part in this selection.
            if (entry->Conds.empty()
                || !ReportValuesEqual(entry->Conds.front().Value1, ref.HeadValue))
                continue;
            if (TCol *column = bodyOf(*entry))
                found.push_back(column);
            // A table with FirstMatchOnly ends the search at its first matching entry even when
            // the caller wants all of them.
            if (table->FirstMatchOnly || firstOnly)
                break;
        }
        break;
    case sftByNum: {
        int seen = 0;
        // Counting follows the column list, not the entries, so columns moved by COLORDER count in
        // their new order. The count goes up only for visible copies of this body field; a SelNum
        // below 1 selects nothing.
        for (int i = 0; i < env.Cols.Count(); ++i) {
            TCol *column = env.Cols.GetItem(i);
            if (column->CrossCase && column->CrossCase->Owner == table
                && visibleBody(*column, index) && ++seen == ref.SelNum) {
                found.push_back(column);
                break;
            }
        }
        break;
    }
    case sftLast:
        // Searched from the right end of the list. The column must also be the one its own entry
        // holds at this index.
        for (int i = env.Cols.Count() - 1; i >= 0; --i) {
            TCol *column = env.Cols.GetItem(i);
            if (column->CrossCase && column->CrossCase->Owner == table
                && visibleBody(*column, index) && bodyOf(*column->CrossCase) == column) {
                found.push_back(column);
                break;
            }
        }
        break;
    case sftByFormula:
        if (!ref.SelFormula || !env.Selects)
            break;
        for (const auto &entry : table->Items) {
            TCol *column = bodyOf(*entry);
            if (!column || !env.Selects(*ref.SelFormula, *column))
                continue;
            found.push_back(column);
            if (firstOnly)
                break;
        }
        break;
    }
    return found;
}

void ApplySpecKey(THotEnv &env, const TSpecFieldData &ref, TCol &column)
{
    const AnsiString arg = firstArg(ref);
    switch (ref.KeyNo) {
    case keyCellFormat:
    case keyCellWrap: {
        // A column takes the key only if its data type's bit is in the scope: scope 20 (16 + 4)
        // changes the body cells of float columns and passes over integer ones, whose bit is 32.
        if (!(ref.Scope & typeBit(column)))
            return;
        const bool format = ref.KeyNo == keyCellFormat;
        const TWrap wrap = StrUpper(arg) == "WRAP" ? wWrap : wNoWrap;
        eachScopedProp(column, ref.Scope, [&](TCellProp &prop) {
            if (format)
                prop.NumberFormat = arg;
            else
                prop.Wrap = wrap;
        });
        return;
    }
    case keyCOLORDER: {
        TCols &cols = env.Cols;
        // The target is an insertion place counted while the column still stands at its old one:
        // behind the column placed last, behind the named column (at the end if that is not
        // found), or right after the leading number columns.
        int target = env.LeadingNumberCols;
        if (ref.AfterRef) {
            target = env.ColOrderPos + 1;
        } else if (!ref.PrevItem.empty()) {
            const int at = cols.IndexOfRef(ref.PrevItem, 0);
            target = at >= 0 ? at + 1 : cols.Count();
        }
        const int from = cols.IndexOf(&column);
        // Taking a column out from the left of the target shifts the target down by one: from 1 to
        // target 4 calls Move(1, 3), while from 5 to target 2 calls Move(5, 2).
        if (from != target)
            cols.Move(from, from < target ? target - 1 : target);
        env.ColOrderPos = cols.IndexOf(&column);
        return;
    }
    case keyHide:
        column.Shown = column.ShownInit = false;
        return;
    case keyCols:
        switch (ParseHideMode(arg)) {
        // Hide keeps the column Shown, so it still takes its place in the layout, marked as
        // hidden. Del clears Shown, and the layout then leaves the column out altogether.
        case rhtHide:
            column.Shown = column.ShownInit = column.Hidden = column.HiddenInit = true;
            break;
        case rhtDel:
            column.Shown = column.ShownInit = false;
            break;
        case rhtShow:
            column.Shown = column.ShownInit = true;
            column.Hidden = column.HiddenInit = false;
            break;
        default:
            break;
        }
        return;
    case keyColsLevel:
        column.OutlineLevel = column.OutlineLevelInit = StrToIntDef(fromAnsi(arg), -1);
        return;
    case keyColor:
    case keyBgColor: {
        const std::int32_t colour = ParseColor(arg);
        const bool font = ref.KeyNo == keyColor;
        eachScopedProp(column, ref.Scope,
            [&](TCellProp &prop) { (font ? prop.FontColor : prop.BgColor) = colour; });
        return;
    }
    case keyBorder:
    case keyMarg: {
        const TBorderValueKind kind
            = ref.KeyNo == keyBorder ? TBorderValueKind::Width : TBorderValueKind::Margin;
        std::int32_t value = 0;
        try {
            value = ReadBorderValue(kind, arg, env.CharWidth);
        } catch (const std::exception &) {
            return; // the key itself reported a length that is no number
        }
        eachScopedProp(column, ref.Scope,
            [&](TCellProp &prop) { ApplyBorderValue(prop, kind, value, ref.Scope & 120); });
        return;
    }
    default:
        return;
    }
}

void TSavedColStyles::SaveOrRestore(TCols &cols)
{
    // Runs once per object: later calls never refresh what was kept. Columns are recognised by
    // address.
    if (!m_saved) {
        m_saved = true;
        for (int i = 0; i < cols.Count(); ++i) {
            TCol *column = cols.GetItem(i);
            m_kept.push_back(
                {column, column->HeadCellProps, column->TotalCellProps, column->BodyCellProp});
        }
        return;
    }
    const auto keptOf = [this](const TCol *column) -> const TKept * {
        for (const TKept &kept : m_kept)
            if (kept.Column == column)
                return &kept;
        return nullptr;
    };
    for (int i = 0; i < cols.Count(); ++i) {
        TCol &column = *cols.GetItem(i);
        const TKept *kept = keptOf(&column);
        // A cross column made since takes what its template column had from the keys.
        // (the template's, which need not be the first entry once entries sort before it).
        if (!kept && column.CrossRole == htHorBody && column.CrossCase && column.CrossCase->Owner) {
            for (const auto &entry : column.CrossCase->Owner->Items) {
                if (std::size_t(column.BodyIndex) < entry->BodyCols.size())
                    kept = keptOf(entry->BodyCols[std::size_t(column.BodyIndex)]);
                if (kept)
                    break;
            }
        }
        if (!kept)
            continue;
        // Only the cell styles go back. Visibility, order and outline level set by a reference are
        // not undone here.
        column.HeadCellProps = kept->Head;
        column.TotalCellProps = kept->Total;
        column.BodyCellProp = kept->Body;
    }
}

void ApplySpecFieldKeys(THotEnv &env, TSpecFields &refs, TSavedColStyles &saved)
{
    saved.SaveOrRestore(env.Cols);
    if (env.Crosses.empty())
        return;
    for (const TSpecFieldData &ref : refs.Items) {
        if (ref.KeyNo == keyCOLSPAN)
            continue; // union bounds are resolved by the layout
        // The list of columns is complete before the first key is applied, so a COLORDER move
        // cannot disturb the walk. A later reference overrides an earlier one on the same
        // property.
        for (TCol *column : FindSpecColumns(env, ref, false))
            ApplySpecKey(env, ref, *column);
    }
}

} // namespace kiv
