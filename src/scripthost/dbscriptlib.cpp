/*
 * Gives scripts access to data sets, fields, parameters, parameter lists and data sources. Most
 * rows point straight at a member function; typed adapters stand in where an argument must not be
 * nil or the native signature differs, and hand-written callbacks take the raw Variant arguments
 * where the work depends on run-time types or needs several steps. Those callbacks check the
 * instance, where they need one, and the argument count before they touch the data. dbTable joins
 * classes, constants and members into one table, which DBScriptTable keeps and RegisterDBScriptLib
 * passes to the script host.
 */
#include "scripthost/dbscriptlib.h"

#include "platform/classes/tlist.h"
#include "platform/classes/tstrings.h"
#include "platform/core/exceptions.h"
#include "platform/core/variantrep.h"
#include "platform/db/tbcdfield.h"
#include "platform/db/tbinaryfield.h"
#include "platform/db/tblobfield.h"
#include "platform/db/tbooleanfield.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tdatetimefield.h"
#include "platform/db/tfield.h"
#include "platform/db/tfloatfield.h"
#include "platform/db/tintegerfield.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"
#include "platform/db/tstringfield.h"
#include "platform/ui/exceptionboundary.h"
#include "scripthost/scripthostmessages.h"

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

// ---- Members the data layer declares in another shape, or that take no nil ----

int recordCount(TDataSet *dataSet)
{
    // A closed data set answers 0 here without being asked, so a script can read RECORDCOUNT
    // before it opens the data set.
    return dataSet->Active() ? dataSet->RecordCount() : 0;
}

// The list is the script's own object; it is checked before the data set is asked to fill it.
void getFieldNames(TDataSet *dataSet, TStrings *list)
{
    dataSet->GetFieldNames(CheckNil(list));
}

// Writing NEWVALUE does the same as writing VALUE, since both end in SetValue. Only the reading
// side differs: the table pairs this setter with TField::NewValue.
void setNewValue(TField *field, const Variant &value)
{
    field->SetValue(value);
}

// Only the field is checked for nil. The value goes on unchanged, so a null Variant reaches
// AssignFieldValue as null.
void assignFieldValue(TParam *param, const TField *field, const Variant &value)
{
    param->AssignFieldValue(CheckNil(field), value);
}

// The check covers the source list alone; the receiving list is the instance the script made the
// call on.
void assignValues(TParams *params, const TParams *source)
{
    params->AssignValues(CheckNil(source));
}

void addParam(TParams *params, TParam *param)
{
    params->AddParam(CheckNil(param));
}

// The adapter itself frees nothing: whatever happens to the parameter beyond leaving the list is
// decided by RemoveParam.
void removeParam(TParams *params, TParam *param)
{
    params->RemoveParam(CheckNil(param));
}

// The native method fills a std::vector, which scripts cannot hold, so the matches are collected
// there and then copied into the script's TList. The list receives the TParam pointers themselves,
// not copies of the parameters.
void getParamList(TParams *params, TList *list, const QString &names)
{
    // Checked up front because the loop uses the list only when something matched; without this
    // line a nil list would go unnoticed whenever the names match nothing.
    CheckNil(list);
    std::vector<TParam *> found;
    params->GetParamList(found, names);
    // Matches are appended and the list is not cleared first: a list that already holds 2 items
    // and gets 3 matches ends with 5.
    for (TParam *param : found)
        list->Add(param);
}

// ---- The callbacks of the algorithms ----

// The values of an open array, at most kMaxRecordValues of them: more would be a script's error
// (the record is left alone).
std::vector<Variant> recordValues(const Variant &argument)
{
    // The limit itself is allowed: 101 values pass and 102 raise the exception, whose text
    // receives the actual count first and the limit second. The cast makes the comparison unsigned
    // on both sides.
    std::vector<Variant> values = OpenArrayValues(argument);
    if (values.size() > std::size_t(kMaxRecordValues))
        throw Exception(QString::fromUtf16(scripthostmsg::kTooManyRecordValues)
                            .arg(values.size())
                            .arg(kMaxRecordValues));
    return values;
}

// Append or Insert, then the values into the fields in order, then Post.
template<void (TDataSet::*Start)()>
void putRecord(Variant &, TObject *instance, Variant *args, int high)
{
    auto *dataSet = CheckInstance<TDataSet>(instance);
    binding::checkArgCount(high, 1);
    // The values are unpacked and counted before Start runs. If this came after it, an array that
    // is too long would raise with the data set already switched to a new record.
    const std::vector<Variant> values = recordValues(args[0]);
    (dataSet->*Start)();
    // Nothing here catches an exception from SetFields or Post, so it goes on to the caller; a
    // script that wants a true or false answer from posting has tryPOST instead.
    dataSet->SetFields(values);
    dataSet->Post();
}

// Exact and case-sensitive: the third argument is read by nobody.
void locate(Variant &result, TObject *instance, Variant *args, int high)
{
    auto *dataSet = CheckInstance<TDataSet>(instance);
    // Two arguments are all the search uses, the field names and the value, so two is the number
    // asked for.
    binding::checkArgCount(high, 2);
    // The empty option set is what makes the match exact, as neither loCaseInsensitive nor
    // loPartialKey is in it. The value is handed over as the Variant it came in, without being
    // converted to text first.
    result = dataSet->Locate(args[0].toString(), args[1], TLocateOptions {});
}

// A failed Post is shown through the application's exception display and answers false; only the
// platform's own exceptions are caught.
void tryPost(Variant &result, TObject *instance, Variant *, int)
{
    // The instance check stands outside the try block, so a call on the wrong kind of object
    // raises as usual and is not turned into a false answer.
    auto *dataSet = CheckInstance<TDataSet>(instance);
    // The answer is false until Post has returned. The handler therefore needs no assignment of
    // its own, and an exception cannot leave true behind.
    result = false;
    try {
        dataSet->Post();
        result = true;
    } catch (const Exception &) {
        // HandleException takes no argument, so it has to be called inside the handler, where the
        // exception is still the current one. The edit is not cancelled here: the script sees
        // false and decides whether to correct the record or call CANCEL.
        HandleException();
    }
}

void getBookmark(Variant &result, TObject *instance, Variant *, int)
{
    // The bookmark's bytes become a Variant array, a form a script can keep in a variable and
    // later assign back through setBookmark.
    result = VarArrayFromBytes(CheckInstance<TDataSet>(instance)->Bookmark());
}

void setBookmark(Variant &, TObject *instance, Variant *args, int high)
{
    auto *dataSet = CheckInstance<TDataSet>(instance);
    binding::checkArgCount(high, 1);
    // Anything that is not an array, such as a number or a text, is refused before the data set is
    // asked to move. The error names a byte array as the wanted type, which is the form
    // getBookmark produces.
    if (!args[0].isArray())
        detail::raiseCastError(args[0], varArray | varByte);
    dataSet->GotoBookmark(VarArrayToBytes(args[0]));
}

// A 64-bit field or parameter reads and writes its whole value; the others their 32-bit one.
template<class T> void getAsInteger(Variant &result, TObject *instance, Variant *, int)
{
    // The item's own data type picks the branch at run time. A ftLargeint field holding 5000000000
    // comes back whole, although that is above 2147483647, the largest 32-bit value. The casts
    // settle which Variant constructor is used, so the script gets a 64-bit number in one case and
    // a 32-bit one in the other. The template serves both TField and TParam because both offer the
    // same three accessors.
    T *item = CheckInstance<T>(instance);
    if (item->DataType() == ftLargeint)
        result = Variant(static_cast<long long>(item->AsLargeInt()));
    else
        result = Variant(int(item->AsInteger()));
}

template<class T> void setAsInteger(Variant &, TObject *instance, Variant *args, int high)
{
    // The target decides the width here too, not the Variant that was passed: a small number
    // written to a ftLargeint item still goes through toInt64, and a large one written to any
    // other type goes through toInt. Keep the test the same as in getAsInteger, or a value could
    // be written at one width and read back at the other.
    T *item = CheckInstance<T>(instance);
    binding::checkArgCount(high, 1);
    if (item->DataType() == ftLargeint)
        item->SetAsLargeInt(args[0].toInt64());
    else
        item->SetAsInteger(args[0].toInt());
}

// A parameter added to the given list, whatever the instance.
void createParam(Variant &result, TObject *, Variant *args, int high)
{
    // Both arguments are converted before Add is called, so one that raises leaves the list
    // without a half-made parameter.
    binding::checkArgCount(high, 2);
    auto *params = CheckClass<TParams>(VariantToObject(args[0]));
    const auto type = binding::FromVariant<TParamType>(args[1]);
    // Add creates the parameter inside the list; the Variant returned at the end only refers to an
    // object the list already holds.
    TParam *param = params->Add<TParam>();
    param->SetParamType(type);
    result = ObjectToVariant(param);
}

// A list that belongs to nobody: the script frees it.
void createParams(Variant &result, TObject *, Variant *, int)
{
    result = ObjectToVariant(TParams::Create());
}

TBindingTable dbTable()
{
    // The class rows come first, the constants are appended next and the member rows last. The
    // table is built in steps because the constants come out of loops, which one initializer list
    // could not hold.
    TBindingTable table {
        ClassRow<TDataSource>(),
        ClassRow<TField>(),
        ClassRow<TDataSet>(),
        ClassRow<TParams>(),
        ClassRow<TParam>(),
        ClassRow<TStringField>(),
        ClassRow<TIntegerField>(),
        ClassRow<TSmallintField>(),
        ClassRow<TWordField>(),
        ClassRow<TFloatField>(),
        ClassRow<TCurrencyField>(),
        ClassRow<TBCDField>(),
        ClassRow<TBooleanField>(),
        ClassRow<TDateTimeField>(),
        ClassRow<TDateField>(),
        ClassRow<TTimeField>(),
        ClassRow<TBlobField>(),
        ClassRow<TBytesField>(),
        ClassRow<TVarBytesField>(),
        ClassRow<TMemoField>(),
        ClassRow<TGraphicField>(),
    };
    // The position in this array is the value the script sees: ftUnknown is 0, ftString 1,
    // ftInteger 3 and ftTypedBinary, the last, 21. A name put in the middle would shift every one
    // after it, and scripts that compare TPARAM.DATATYPE with these constants would then test for
    // the wrong type.
    static const char16_t *const fieldTypes[] = {u"ftUnknown", u"ftString", u"ftSmallint",
        u"ftInteger", u"ftWord", u"ftBoolean", u"ftFloat", u"ftCurrency", u"ftBCD", u"ftDate",
        u"ftTime", u"ftDateTime", u"ftBytes", u"ftVarBytes", u"ftAutoInc", u"ftBlob", u"ftMemo",
        u"ftGraphic", u"ftFmtMemo", u"ftParadoxOle", u"ftDBaseOle", u"ftTypedBinary"};
    for (std::size_t i = 0; i < std::size(fieldTypes); ++i)
        table.push_back(OrdinalConstRow(QString::fromUtf16(fieldTypes[i]), std::int64_t(i)));
    // Here each value is written out, so order does not matter, and ixExpression with 4 can stand
    // before ixCaseInsensitive with 3. Several groups share one list, which is why numbers repeat:
    // upWhereAll, ixPrimary and ukModify are all 0. The pt names take their values from the
    // enumeration.
    const std::pair<const char16_t *, int> others[] = {{u"upWhereAll", 0}, {u"upWhereChanged", 1},
        {u"upWhereKeyOnly", 2}, {u"ixPrimary", 0}, {u"ixUnique", 1}, {u"ixDescending", 2},
        {u"ixExpression", 4}, {u"ixCaseInsensitive", 3}, {u"ukModify", 0}, {u"ukInsert", 1},
        {u"ukDelete", 2}, {u"ptUnknown", ptUnknown}, {u"ptInput", ptInput}, {u"ptOutput", ptOutput},
        {u"ptInputOutput", ptInputOutput}, {u"ptResult", ptResult}};
    for (const auto &[name, value] : others)
        table.push_back(OrdinalConstRow(QString::fromUtf16(name), value));

    // Some rows read and write through different members: TFIELD.TEXT reads Text but writes
    // SetEditText. The date and time properties carry the extra TAsDate argument, which their
    // plain number neighbours such as TFIELD.ASFLOAT do not. In the Count and Clear rows of
    // TParams the class is written out, because C++ cannot deduce it from a pointer to an
    // inherited member. The two CREATE rows pass nullptr for the class, as their callbacks ignore
    // the instance.
    TBindingTable members {
        ProcRow<&TDataSet::Append>(u"TDATASET.APPEND"_s),
        ProcRow<&TDataSet::Cancel>(u"TDATASET.CANCEL"_s),
        ProcRow<&TDataSet::CheckBrowseMode>(u"TDATASET.CHECKBROWSEMODE"_s),
        ProcRow<&TDataSet::ClearFields>(u"TDATASET.CLEARFIELDS"_s),
        ProcRow<&TDataSet::Close>(u"TDATASET.CLOSE"_s),
        ProcRow<&TDataSet::Delete>(u"TDATASET.DELETE"_s),
        ProcRow<&TDataSet::DisableControls>(u"TDATASET.DISABLECONTROLS"_s),
        ProcRow<&TDataSet::Edit>(u"TDATASET.EDIT"_s),
        ProcRow<&TDataSet::EnableControls>(u"TDATASET.ENABLECONTROLS"_s),
        ProcRow<&TDataSet::First>(u"TDATASET.FIRST"_s),
        ProcRow<&TDataSet::Insert>(u"TDATASET.INSERT"_s),
        ProcRow<&TDataSet::Last>(u"TDATASET.LAST"_s),
        ProcRow<&TDataSet::Next>(u"TDATASET.NEXT"_s),
        ProcRow<&TDataSet::Open>(u"TDATASET.OPEN"_s),
        ProcRow<&TDataSet::Post>(u"TDATASET.POST"_s),
        ProcRow<&TDataSet::Prior>(u"TDATASET.PRIOR"_s),
        ProcRow<&TDataSet::Refresh>(u"TDATASET.REFRESH"_s),
        ProcRow<&TDataSet::UpdateCursorPos>(u"TDATASET.UPDATECURSORPOS"_s),
        ProcRow<&TDataSet::UpdateRecord>(u"TDATASET.UPDATERECORD"_s),
        FuncRow<&TDataSet::ControlsDisabled>(u"TDATASET.CONTROLSDISABLED"_s),
        FuncRow<&TDataSet::FindFirst>(u"TDATASET.FINDFIRST"_s),
        FuncRow<&TDataSet::FindLast>(u"TDATASET.FINDLAST"_s),
        FuncRow<&TDataSet::FindNext>(u"TDATASET.FINDNEXT"_s),
        FuncRow<&TDataSet::FindPrior>(u"TDATASET.FINDPRIOR"_s),
        HandProcRow(
            u"TDATASET.APPENDRECORD"_s, TDataSet::classInfo(), &putRecord<&TDataSet::Append>, {3}),
        HandProcRow(
            u"TDATASET.INSERTRECORD"_s, TDataSet::classInfo(), &putRecord<&TDataSet::Insert>, {3}),
        FuncRow<&TDataSet::FieldByName>(u"TDATASET.FIELDBYNAME:TField"_s),
        FuncRow<&TDataSet::FindField>(u"TDATASET.FINDFIELD:TField"_s),
        ProcRow<&getFieldNames>(u"TDATASET.GETFIELDNAMES"_s),
        HandFuncRow(u"TDATASET.LOCATE"_s, TDataSet::classInfo(), &locate, {0, 0, 0}),
        FuncRow<&TDataSet::Lookup>(u"TDATASET.LOOKUP"_s),
        FuncRow<&TDataSet::MoveBy>(u"TDATASET.MOVEBY"_s),
        HandFuncRow(u"TDATASET.tryPOST"_s, TDataSet::classInfo(), &tryPost, {2}),
        IndexedPropRow<&TDataSet::FieldValues, &TDataSet::SetFieldValues>(
            u"TDataSet.FieldValues"_s),
        PropRow<&TDataSet::Bof>(u"TDATASET.BOF"_s),
        PropRow<&TDataSet::Eof>(u"TDATASET.EOF"_s),
        PropRow<&TDataSet::CanModify>(u"TDATASET.CANMODIFY"_s),
        PropRow<&TDataSet::Found>(u"TDATASET.FOUND"_s),
        PropRow<&TDataSet::Modified>(u"TDATASET.MODIFIED"_s),
        PropRow<&TDataSet::FieldCount>(u"TDATASET.FIELDCOUNT"_s),
        PropRow<&recordCount>(u"TDATASET.RECORDCOUNT"_s),
        PropRow<&TDataSet::State>(u"TDATASET.STATE"_s),
        PropRow<&TDataSet::DataSource>(u"TDATASET.DATASOURCE:TDataSource"_s),
        HandPropRow(u"TDATASET.BOOKMARK"_s, TDataSet::classInfo(), &getBookmark, &setBookmark),
        PropRow<&TDataSet::Active, &TDataSet::SetActive>(u"TDATASET.ACTIVE"_s),
        PropRow<&TDataSet::Filtered, &TDataSet::SetFiltered>(u"TDATASET.FILTERED"_s),
        PropRow<&TDataSet::Filter, &TDataSet::SetFilter>(u"TDATASET.FILTER"_s),

        ProcRow<&TDataSource::Edit>(u"TDATASOURCE.EDIT"_s),
        FuncRow<&TDataSource::IsLinkedTo>(u"TDATASOURCE.ISLINKEDTO"_s),
        PropRow<&TDataSource::DataSet, &TDataSource::SetDataSet>(u"TDATASOURCE.DATASET:TDataSet"_s),

        ProcRow<&TField::Clear>(u"TFIELD.CLEAR"_s),
        ProcRow<&TField::FocusControl>(u"TFIELD.FOCUSCONTROL"_s),
        ProcRow<&TField::RefreshLookupList>(u"TField.RefreshLookupList"_s),
        PropRow<&TField::AsBoolean, &TField::SetAsBoolean>(u"TFIELD.ASBOOLEAN"_s),
        PropRow<&TField::Calculated, &TField::SetCalculated>(u"TFIELD.CALCULATED"_s),
        PropRow<&TField::Lookup, &TField::SetLookup>(u"TFIELD.LOOKUP"_s),
        PropRow<&TField::CanModify>(u"TFIELD.CANMODIFY"_s),
        PropRow<&TField::IsIndexField>(u"TFIELD.ISINDEXFIELD"_s),
        PropRow<&TField::IsNull>(u"TFIELD.ISNULL"_s),
        PropRow<&TField::AsCurrency, &TField::SetAsCurrency>(u"TFIELD.ASCURRENCY"_s),
        PropRow<&TField::AsDateTime, &TField::SetAsDateTime, TAsDate>(u"TFIELD.ASDATETIME"_s),
        PropRow<&TField::AsFloat, &TField::SetAsFloat>(u"TFIELD.ASFLOAT"_s),
        HandPropRow(u"TFIELD.ASINTEGER"_s, TField::classInfo(), &getAsInteger<TField>,
            &setAsInteger<TField>),
        PropRow<&TField::Size, &TField::SetSize>(u"TFIELD.SIZE"_s),
        PropRow<&TField::DataSize>(u"TFIELD.DATASIZE"_s),
        PropRow<&TField::FieldNo>(u"TFIELD.FIELDNO"_s),
        PropRow<&TField::AsLargeInt, &TField::SetAsLargeInt>(u"TFIELD.AsLargeInt"_s),
        PropRow<&TField::AsString, &TField::SetAsString>(u"TFIELD.ASSTRING"_s),
        PropRow<&TField::EditMask, &TField::SetEditMask>(u"TFIELD.EDITMASK"_s),
        PropRow<&TField::Text, &TField::SetEditText>(u"TFIELD.TEXT"_s),
        PropRow<&TField::DisplayName>(u"TFIELD.DISPLAYNAME"_s),
        PropRow<&TField::DisplayText>(u"TFIELD.DISPLAYTEXT"_s),
        PropRow<&TField::AsVariant, &TField::SetAsVariant>(u"TFIELD.ASVARIANT"_s),
        PropRow<&TField::Value, &TField::SetValue>(u"TFIELD.VALUE"_s),
        PropRow<&TField::NewValue, &setNewValue>(u"TFIELD.NEWVALUE"_s),
        PropRow<&TField::OldValue>(u"TFIELD.OLDVALUE"_s),
        PropRow<&TField::DataSet>(u"TFIELD.DATASET:TDataSet"_s),

        HandFuncRow(u"TPARAM.CREATE"_s, nullptr, &createParam, {0, 0}),
        ProcRow<&TParam::Assign>(u"TPARAM.ASSIGN"_s),
        ProcRow<&TParam::AssignField>(u"TPARAM.ASSIGNFIELD"_s),
        ProcRow<&assignFieldValue>(u"TPARAM.ASSIGNFIELDVALUE"_s),
        ProcRow<&TParam::Clear>(u"TPARAM.CLEAR"_s),
        FuncRow<&TParam::GetDataSize>(u"TPARAM.GETDATASIZE"_s),
        PropRow<&TParam::AsBCD, &TParam::SetAsBCD>(u"TPARAM.ASBCD"_s),
        PropRow<&TParam::AsCurrency, &TParam::SetAsCurrency>(u"TPARAM.ASCURRENCY"_s),
        PropRow<&TParam::AsBoolean, &TParam::SetAsBoolean>(u"TPARAM.ASBOOLEAN"_s),
        PropRow<&TParam::Bound, &TParam::SetBound>(u"TPARAM.BOUND"_s),
        PropRow<&TParam::AsDate, &TParam::SetAsDate, TAsDate>(u"TPARAM.ASDATE"_s),
        PropRow<&TParam::AsDateTime, &TParam::SetAsDateTime, TAsDate>(u"TPARAM.ASDATETIME"_s),
        PropRow<&TParam::AsTime, &TParam::SetAsTime, TAsDate>(u"TPARAM.ASTIME"_s),
        PropRow<&TParam::AsFloat, &TParam::SetAsFloat>(u"TPARAM.ASFLOAT"_s),
        HandPropRow(u"TPARAM.ASINTEGER"_s, TParam::classInfo(), &getAsInteger<TParam>,
            &setAsInteger<TParam>),
        PropRow<&TParam::AsSmallInt, &TParam::SetAsSmallInt>(u"TPARAM.ASSMALLINT"_s),
        PropRow<&TParam::AsWord, &TParam::SetAsWord>(u"TPARAM.ASWORD"_s),
        PropRow<&TParam::AsLargeInt, &TParam::SetAsLargeInt>(u"TPARAM.AsLargeInt"_s),
        PropRow<&TParam::AsString, &TParam::SetAsString>(u"TPARAM.ASSTRING"_s),
        PropRow<&TParam::Name, &TParam::SetName>(u"TPARAM.NAME"_s),
        PropRow<&TParam::Text, &TParam::SetText>(u"TPARAM.TEXT"_s),
        PropRow<&TParam::DataType, &TParam::SetDataType>(u"TPARAM.DATATYPE"_s),
        PropRow<&TParam::ParamType, &TParam::SetParamType>(u"TPARAM.PARAMTYPE"_s),
        PropRow<&TParam::Value, &TParam::SetValue>(u"TPARAM.VALUE"_s),
        PropRow<&TParam::IsNull>(u"TPARAM.ISNULL"_s),

        HandFuncRow(u"TPARAMS.CREATE"_s, nullptr, &createParams, {2}),
        ProcRow<&TParams::Assign>(u"TPARAMS.ASSIGN"_s),
        ProcRow<&assignValues>(u"TPARAMS.ASSIGNVALUES"_s),
        ProcRow<&addParam>(u"TPARAMS.ADDPARAM"_s),
        ProcRow<&removeParam>(u"TPARAMS.REMOVEPARAM"_s),
        FuncRow<&TParams::CreateParam>(u"TPARAMS.CREATEPARAM"_s),
        FuncRow<&TParams::Count, TParams>(u"TPARAMS.COUNT"_s),
        ProcRow<&TParams::Clear, TParams>(u"TPARAMS.CLEAR"_s),
        ProcRow<&getParamList>(u"TPARAMS.GETPARAMLIST"_s),
        FuncRow<&TParams::IsEqual>(u"TPARAMS.ISEQUAL"_s),
        FuncRow<&TParams::ParamByName>(u"TPARAMS.PARAMBYNAME:TParam"_s),
    };
    // Each row is moved, not copied, so members holds only emptied rows after the loop and must
    // not be read again.
    for (TBindingRow &row : members)
        table.push_back(std::move(row));
    return table;
}

} // namespace

const TBindingTable &DBScriptTable()
{
    // Built on the first call and shared from then on; the loops and moves in dbTable run once
    // however often the table is asked for.
    static const TBindingTable table = dbTable();
    return table;
}

void RegisterDBScriptLib()
{
    // The table registered is the one held by DBScriptTable, so it outlives this call.
    RegisterBindingTable(DBScriptTable());
}

} // namespace kiv
