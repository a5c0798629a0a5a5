/*
 * Gives a format string the text of the field references and captions it names.
 * InstallFieldRefResolver hooks two routines into the format-string code: a binder, which resolves
 * literal names to a TFieldBinding before printing, and a resolver, which works out the text each
 * time a string is evaluated. Both read the global VornBuildState, so the part's columns and data
 * sets must be current there before either runs. A binding only saves look-ups: when its data set
 * or column has been freed, evaluation goes back to searching by name. A reference then takes one
 * of two ways, through a report column's cell text or through a data set's field.
 */
#include "reports/build/kivvorn_fieldrefs.h"

#include "platform/core/datetimetext.h"
#include "platform/core/floattext.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_data.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvornparquery.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornvalues.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornoutput.h"

#include <exception>

namespace kiv {

namespace {

// The name must be in upper case already. With three data sets in the part "C" gives 2 < 3 and is
// a part letter, while "D" gives 3 and is looked up as an ordinary alias.
bool isPartLetter(std::string_view name, const TVornDatas *part)
{
    return name.size() == 1 && name[0] >= 'A' && part && name[0] - 'A' < part->Count();
}

// Only number and date fields use the format; a field of another type gives its plain text and the
// format is ignored.
AnsiString formatted(TFieldType type, const AnsiString &format, const TVornField &field)
{
    switch (NormaliseFieldType(type)) {
    case ftFloat:
        return toAnsi(FormatFloat(fromAnsi(format), field.AsFloat()));
    case ftDateTime:
        return toAnsi(FormatDateTime(fromAnsi(format), field.AsDateTime()));
    default:
        return field.AsString();
    }
}

// The bound field when it is still at its place, else the field of that name.
TVornField *fieldOf(TVornData &data, int bound, std::string_view name)
{
    if (bound >= 0 && bound < data.Fields.Count()) {
        TVornField *field = data.Fields.GetItem(bound);
        if (SameTextNoCase(field->FieldName, name))
            return field;
    }
    return data.FieldByName(name);
}

// The indexes in a binding are places in one particular data set, so they may be used only while
// that same object is alive and is the one being read.
bool boundTo(const TFieldBinding *binding, const TVornData &data)
{
    return binding && binding->LiveDataset() == &data;
}

// A cached value (kind 2).
AnsiString cachedValue(const Variant &value, const AnsiString &format, bool intMode)
{
    // Handled before any conversion, because an empty or null value has no number or date to
    // format. The integer mode still needs a number, hence "0" and not an empty text.
    if (value.isEmpty() || value.isNull())
        return intMode ? "0" : AnsiString();
    const AnsiString text = VariantToText(value);
    if (intMode)
        return std::to_string(value.toInt64());
    if (format.empty())
        return text;
    // The kind of the value decides here, not the field's type: a format is applied to a double or
    // a date, and any other kind keeps its plain text.
    if (value.type() == varDouble)
        return toAnsi(FormatFloat(fromAnsi(format), value.toDouble()));
    if (value.type() == varDate)
        return toAnsi(FormatDateTime(fromAnsi(format), value.toDateTime()));
    return text;
}

// The value of the row a group head or tail shows, for a field a report column reads.
const Variant *groupRowValue(const TVornField &field)
{
    const TCols *cols = VornBuildState().GroupRowCols;
    if (!cols)
        return nullptr;
    // Columns are matched by the field object itself, not by name. An empty row value is passed
    // over and the search goes on, but a null one counts as found and prints as no value, so the
    // current record does not show through.
    for (int i = 0; i < cols->Count(); ++i) {
        const TCol &col = *cols->GetItem(i);
        if (col.ValueField == &field && col.GroupRowValue && !col.GroupRowValue->isEmpty())
            return col.GroupRowValue;
    }
    return nullptr;
}

// The current record's field (kind 1); unless keyed, the row a group head or tail shows.
AnsiString currentValue(TFormatCommands &commands, TVornData &data, const TFieldRef &ref,
    bool intMode, const TFieldBinding *binding)
{
    // The index from the binding is used only if it belongs to this data set; -1 makes fieldOf
    // search by name.
    TVornField *field = fieldOf(data, boundTo(binding, data) ? binding->Field : -1, ref.Field);
    if (!field)
        VornError(commands.Report, recNoFieldInFmtStr, {ref.Field});
    // A keyed reference has just moved the data set to its own record, and the group row's value
    // would hide what was found there.
    if (const Variant *row = ref.Key.empty() ? groupRowValue(*field) : nullptr)
        return cachedValue(*row, ref.Format, intMode);
    if (intMode)
        return std::to_string(field->AsInteger());
    // A null field skips formatting, so it is not printed as a formatted number or date.
    if (ref.Format.empty() || field->IsNull())
        return field->AsString();
    return formatted(field->FieldType, ref.Format, *field);
}

} // namespace

// The result tells which kind of name matched, not whether a data set was found: an unknown alias
// also returns false, with data null, so callers test the pointer. A part letter wins over a
// report alias of the same single letter.
bool FindDataByName(std::string_view name, TVornData *&data)
{
    const TVornBuildState &state = VornBuildState();
    const AnsiString upper = StrUpper(name);
    if (isPartLetter(upper, state.PartDatas)) {
        data = state.PartDatas->GetItem(upper[0] - 'A');
        return true;
    }
    data = state.ReportDatas ? state.ReportDatas->FindByAlias(upper) : nullptr;
    return false;
}

// Callers must act on the result: value and index are filled only for Cached, while after
// Positioned the field has to be read from the data set's current record.
TKeyedFind FindKeyedRecord(TFormatCommands &commands, TVornData &data, const TFieldRef &ref,
    Variant &value, int &index, const TFieldBinding *binding)
{
    if (!data.HasCache || !data.Cache) {
        TVornField *key = fieldOf(data, boundTo(binding, data) ? binding->KeyField : -1, ref.Key);
        if (!key)
            VornError(commands.Report, recNoFieldInFmtStr, {ref.Key});
        // The texts must be the same character for character: a key written "07" does not find a
        // field whose text is "7".
        for (data.First(); !data.Eof(); data.Next())
            if (key->AsString() == ref.Value)
                return TKeyedFind::Positioned;
        return TKeyedFind::None;
    }
    const TCashRecs &cache = *data.Cache;
    const int keyIndex = cache.IndexOfName(ref.Key);
    // A key field missing from the cache counts as no match, whereas the scan above ends with an
    // error for an unknown key field.
    if (keyIndex < 0)
        return TKeyedFind::None;
    Variant key;
    try {
        // The key arrives as text and is converted to the kind of the cached key column, so that
        // comparison and ordering work on like values.
        key = TCashRecs::ToKind(
            Variant(fromAnsi(ref.Value)), cache.ValueKinds[std::size_t(keyIndex)]);
    } catch (const std::exception &) {
        return TKeyedFind::None; // a key that is no value of the field's kind matches nothing
    }
    // A cell that cannot be compared with the key counts as not equal, so it does not end the
    // lookup with an exception.
    auto compare = [&cache, &key, keyIndex](int record) {
        try {
            return VarCompareValue(key, cache.At(record, keyIndex));
        } catch (const std::exception &) {
            return vrNotEqual;
        }
    };
    int found = -1;
    const int count = cache.RecordCount();
    if (cache.OrderedIndex == keyIndex) {
        int low = 0;
        int high = count - 1;
        // With ascending keys 10, 20, 30, 40 and key 30, the middle is first record 1 (20), so low
        // becomes 2, and record 2 matches. In a descending cache the comparison with Ascending
        // swaps the halves. Among equal keys the one met first by halving is taken, which need not
        // be the first in order. An empty cache starts with high at -1 and skips the loop.
        while (low <= high && found < 0) {
            const int middle = low + (high - low) / 2;
            const TVariantRelationship relation = compare(middle);
            if (relation == vrEqual)
                found = middle;
            else if ((relation == vrLessThan) == cache.Ascending)
                high = middle - 1;
            else
                low = middle + 1;
        }
    } else {
        for (int record = 0; record < count && found < 0; ++record)
            if (compare(record) == vrEqual)
                found = record;
    }
    if (found < 0)
        return TKeyedFind::None;
    // The wanted field is looked up only after a record matched, so a wrong field name raises its
    // error only when the key is found.
    const int fieldIndex = cache.IndexOfName(ref.Field);
    if (fieldIndex < 0)
        VornError(commands.Report, recNoFieldInFmtStr, {ref.Field});
    value = cache.At(found, fieldIndex);
    index = fieldIndex;
    return TKeyedFind::Cached;
}

// Chooses between the column way and the data set way, then applies what the two share. An alias
// starting with "@" names report columns and never a data set.
AnsiString EvalFieldRef(
    TFormatCommands &commands, const TFieldRef &ref, bool intMode, const TFieldBinding *binding)
{
    const bool columnAlias = !ref.Table.empty() && ref.Table[0] == '@';
    TVornData *data = nullptr;
    bool namedAlias = false;
    // A binding whose data set has been freed fails this test and the alias is searched again
    // below. A column alias enters with its binding although it has no data set, and data then
    // stays null.
    if (binding && (columnAlias || binding->LiveDataset())) {
        data = binding->LiveDataset();
        namedAlias = binding->NamedAlias;
    } else if (!columnAlias) {
        namedAlias = !FindDataByName(ref.Table, data);
    }
    AnsiString result;
    // In column mode a part letter means the part's report column, not the data set's current
    // record. A name that matches no data set is tried as a column too; outside column mode it
    // ends in the alias error below.
    if (columnAlias || (commands.ColumnMode && (!namedAlias || !data))) {
        TVornBuildState &state = VornBuildState();
        TCol *col = binding ? binding->LiveColumn() : nullptr;
        // Cross body columns are left out of a binding because several share one name; the search
        // is given the current column to choose among them.
        if (!col && state.Cols)
            col = state.Cols->FindByAliasField(state.CurrentColumn, ref.Table, ref.Field);
        if (!col)
            VornError(commands.Report, recNoFieldInFmtStr, {ref.Table + "." + ref.Field});
        // A column with a ValueRef is read through it, and its own Value is used only when there
        // is none.
        const Variant &value = col->ValueRef ? *col->ValueRef : col->Value;
        if (intMode) {
            try {
                return std::to_string(value.isNull() || value.isEmpty() ? 0 : value.toInt64());
            } catch (const std::exception &) {
                // A value that is no integer gives 0 here instead of ending the run, since the
                // caller needs a number.
                return "0";
            }
        }
        // The cell text is escaped already when the run escapes; it is not escaped again.
        if (commands.Report)
            ValueToCellText(result, *commands.Report, *col, -1, value, commands.Level,
                commands.ColumnWidth, commands.EscapeApplies, ref.Format);
    } else {
        if (!data)
            VornError(commands.Report, recNoAlias, {ref.Table, ref.Field});
        if (ref.Key.empty()) {
            result = currentValue(commands, *data, ref, intMode, binding);
        } else {
            Variant value;
            int index = -1;
            // After Positioned the data set stands on the record, so the field is read as for an
            // unkeyed reference. After Cached the data set has not moved, and only the value
            // handed back may be used.
            switch (FindKeyedRecord(commands, *data, ref, value, index, binding)) {
            case TKeyedFind::Positioned:
                result = currentValue(commands, *data, ref, intMode, binding);
                break;
            case TKeyedFind::Cached:
                result = cachedValue(value, ref.Format, intMode);
                break;
            case TKeyedFind::None:
                result = intMode ? "0" : AnsiString();
                break;
            }
        }
        // A data set's value enters an escaping text as a column's cell text does: once, so
        // that "<" or "&" in the data neither vanishes into HTML nor breaks a flat ODS file.
        if (commands.EscapeApplies && !intMode)
            commands.EscapeForOutput(result);
    }
    // Conversion comes last, so cell formatting and escaping have worked on the ANSI text. Integer
    // text is only digits and a sign, the same in both encodings.
    if (commands.Utf8 && !intMode)
        result = AnsiToUtf8Text(result);
    return result;
}

// The way for a reference without a binding: the text is split again on each evaluation and every
// name is searched.
AnsiString EvalFieldRefNested(TFormatCommands &commands, const AnsiString &text, bool intMode)
{
    return EvalFieldRef(commands, ParseFieldRef(TrimText(text)), intMode);
}

// The caption is returned without escaping; only the UTF-8 conversion is applied.
AnsiString EvalCaption(
    TFormatCommands &commands, const AnsiString &text, const TFieldBinding *binding)
{
    AnsiString alias;
    AnsiString field;
    SplitTableField(TrimText(text), alias, field);
    alias = StrUpper(alias);
    field = StrUpper(field);
    TVornBuildState &state = VornBuildState();
    TCol *col = binding ? binding->LiveColumn() : nullptr;
    if (!col && state.Cols)
        col = state.Cols->FindByAliasField(state.CurrentColumn, alias, field);
    if (!col)
        VornError(commands.Report, recNoFieldInFmtStr, {alias + "." + field});
    return commands.Utf8 ? AnsiToUtf8Text(col->Caption) : col->Caption;
}

// An unknown data set, field or key field raises its error already while binding. A missing column
// does not: Column stays null and EvalFieldRef searches by name, raising the error then if it
// needs the column.
std::shared_ptr<const TFieldBinding> BindFieldRef(TFormatCommands &commands, const TFieldRef &ref)
{
    auto binding = std::make_shared<TFieldBinding>();
    binding->Ref = ref;
    binding->Ref.Table = StrUpper(ref.Table);
    binding->Ref.Field = StrUpper(ref.Field);
    const AnsiString &alias = binding->Ref.Table;
    const AnsiString &name = binding->Ref.Field;
    const bool columnAlias = !alias.empty() && alias[0] == '@';
    if (!columnAlias) {
        TVornData *data = nullptr;
        binding->NamedAlias = !FindDataByName(alias, data);
        if (!data)
            VornError(commands.Report, recNoAlias, {alias, name});
        // The pointer and its life must be set together, because LiveDataset trusts the pointer
        // only while the life has not expired.
        binding->Dataset = data;
        binding->DatasetLife = data->Life();
        binding->Field = data->Fields.IndexOfNoCase(name);
        if (binding->Field < 0)
            VornError(commands.Report, recNoFieldInFmtStr, {name});
        if (!ref.Key.empty()) {
            binding->KeyField = data->Fields.IndexOfNoCase(ref.Key);
            if (binding->KeyField < 0)
                VornError(commands.Report, recNoFieldInFmtStr, {ref.Key});
        }
    }
    // A part letter gets both a data set and a column, because only the evaluation knows whether
    // the string runs in column mode. A named alias gets no column.
    if (columnAlias || !binding->NamedAlias) {
        if (const TCols *cols = VornBuildState().Cols) {
            for (int i = 0; i < cols->Count(); ++i) {
                TCol *col = cols->GetItem(i);
                if (SameTextNoCase(col->Alias, alias) && SameTextNoCase(col->FieldName, name)) {
                    if (col->CrossRole != htHorBody) {
                        binding->Column = col;
                        binding->ColumnLife = col->Life();
                    }
                    break; // many cross body columns share the name: those stay by name
                }
            }
        }
    }
    return binding;
}

// A null result is no error: EvalCaption then searches by name and reports a missing column
// itself.
std::shared_ptr<const TFieldBinding> BindCaption(const AnsiString &text)
{
    AnsiString alias;
    AnsiString field;
    SplitTableField(TrimText(text), alias, field);
    alias = StrUpper(alias);
    field = StrUpper(field);
    const TVornBuildState &state = VornBuildState();
    const bool columnAlias = !alias.empty() && alias[0] == '@';
    if (!state.Cols || !(columnAlias || isPartLetter(alias, state.PartDatas)))
        return nullptr;
    for (int i = 0; i < state.Cols->Count(); ++i) {
        TCol *col = state.Cols->GetItem(i);
        if (SameTextNoCase(col->Alias, alias) && SameTextNoCase(col->FieldName, field)) {
            // Several cross body columns can share this name, so the caption is left to be found
            // from the current column at evaluation.
            if (col->CrossRole == htHorBody)
                return nullptr;
            auto binding = std::make_shared<TFieldBinding>();
            binding->Ref.Table = alias;
            binding->Ref.Field = field;
            binding->Column = col;
            binding->ColumnLife = col->Life();
            return binding;
        }
    }
    return nullptr;
}

// The binder reads the global build state, so the right part must be current before this is
// called; BindPartFormatStrings arranges that.
void BindRunFormatStrings(TRF &run)
{
    TOutputRun *output = OutputOf(run);
    if (!output || !output->FormatStrings)
        return;
    for (int i = 0; i < output->FormatStrings->Count(); ++i)
        if (TFormatCommands *commands = output->FormatStrings->Get(i))
            commands->BindFields();
}

void BindPartFormatStrings(TRF &run, TReportPart &part)
{
    // The part's lists are current while binding only: the state is global and outlives them.
    TVornBuildState &state = VornBuildState();
    // The whole state is copied and put back on both ways out, since binding can end in an error
    // for an unknown name and the part's lists must not stay current after it.
    const TVornBuildState saved = state;
    state.Cols = part.List<TCols>(TPartList::Cols);
    state.PartDatas = &PartDatas(part);
    state.ReportDatas = &RunDatas(run);
    try {
        BindRunFormatStrings(run);
    } catch (...) {
        state = saved;
        throw;
    }
    state = saved;
}

// Must run before strings are bound or evaluated, as it sets both callbacks and the prepare hook.
void InstallFieldRefResolver()
{
    SetFormatFieldResolver([](TFormatCommands &commands, const TFormatCommand &command,
                               const AnsiString &arg, bool intMode) {
        const TFieldBinding *binding = command.Binding.get();
        if (command.Type == ctCap)
            return EvalCaption(commands, arg, binding);
        // A bound reference is already split, so its stored Ref is used and arg is not parsed
        // again.
        return binding ? EvalFieldRef(commands, binding->Ref, intMode, binding)
                       : EvalFieldRefNested(commands, arg, intMode);
    });
    PrepareHooks().BindFormatFields = BindPartFormatStrings;
    SetFormatFieldBinder([](TFormatCommands &commands, const TFormatCommand &command) {
        return command.Type == ctCap
            ? BindCaption(command.Args[0])
            : BindFieldRef(commands, ParseFieldRef(TrimText(command.Args[0])));
    });
}

} // namespace kiv
