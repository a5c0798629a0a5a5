/*
 * Runs report data sets through a table of operations that SetKind installs, so First, Next or
 * Open reach either a linked query or a store of records in memory. Field descriptors carry the
 * current row: for a query they read its field objects on demand, for a record store LoadCurrent
 * copies the row at Position into them. Moving therefore comes before reading, and the skip
 * formula is judged after the move, on the row just reached. BuildCache walks a data set from its
 * first row and keeps converted copies of the named fields.
 */
#include "reports/build/kivvorn_data.h"

#include "foundation/kivdbintf.h"
#include "platform/classes/supports.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornvalues.h"

#include <algorithm>

namespace kiv {

// Types not listed, ftUnknown among them, fall to ftString. Normalising a type twice gives the
// same result, so callers may pass a raw or a normalised one.
TFieldType NormaliseFieldType(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return ftInteger;
    case ftBoolean:
        return ftBoolean;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return ftFloat;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return ftDateTime;
    case ftVariant:
        return ftVariant;
    default:
        return ftString;
    }
}

namespace {

bool blank(const Variant &v)
{
    return v.isEmpty() || v.isNull();
}

// The searched name through the engine's table, the stored one through the system's.
bool sameNameNoCase(std::string_view searched, const AnsiString &stored)
{
    return StrUpper(searched) == cp1251UpperCase(stored, Cp1251Case::Cyrillic);
}

} // namespace

// Has to run again after FieldType changes, since the flag is stored. Currency and decimal fields
// count as numeric because they normalise to ftFloat.
void TVornField::UpdateNumeric()
{
    const TFieldType normal = NormaliseFieldType(FieldType);
    IsNumeric = normal == ftInteger || normal == ftFloat;
}

AnsiString TVornHField::AsString() const
{
    return VariantToText(Value);
}
// A null or empty value reads as 0 here, and the other typed readers likewise give 0.0 or false;
// code that must tell a missing value from a real zero asks IsNull first.
std::int64_t TVornHField::AsInteger() const
{
    return blank(Value) ? 0 : Value.toInt64();
}
double TVornHField::AsFloat() const
{
    return blank(Value) ? 0.0 : Value.toDouble();
}
TDateTime TVornHField::AsDateTime() const
{
    return blank(Value) ? 0.0 : Value.toDateTime();
}
bool TVornHField::AsBoolean() const
{
    return blank(Value) ? false : Value.toBool();
}

// Without a field object the descriptor reads as Null. qReopen leaves it that way for a column the
// reopened query lacks.
Variant TVornQField::AsVariant() const
{
    return Field ? Field->AsVariant() : Null();
}
AnsiString TVornQField::AsString() const
{
    return Field ? toAnsi(Field->AsString()) : AnsiString();
}
std::int64_t TVornQField::AsInteger() const
{
    return Field ? Field->AsLargeInt() : 0;
}
double TVornQField::AsFloat() const
{
    return Field ? Field->AsFloat() : 0.0;
}
TDateTime TVornQField::AsDateTime() const
{
    return Field ? Field->AsDateTime() : 0.0;
}
bool TVornQField::AsBoolean() const
{
    return Field ? Field->AsBoolean() : false;
}
bool TVornQField::IsNull() const
{
    return !Field || Field->IsNull();
}

// The list owns the descriptor through a unique_ptr, so the returned pointer stays good while more
// fields are added and dies with Clear.
TVornHField *TVornFields::AddHField(const AnsiString &name, TFieldType type, int displayWidth)
{
    auto field = std::make_unique<TVornHField>();
    field->FieldName = name;
    field->FieldType = type;
    field->DisplayWidth = displayWidth;
    switch (type) {
    case ftInteger:
        field->DataSize = 4;
        break;
    case ftBoolean:
        field->DataSize = 1;
        break;
    case ftFloat:
    case ftDateTime:
        field->DataSize = 8;
        break;
    default:
        field->DataSize = 0;
    }
    field->UpdateNumeric();
    TVornHField *made = field.get();
    m_items.push_back(std::move(field));
    return made;
}

// A null field object is accepted and gives a descriptor that reads as Null. FieldType is the
// query's raw type here; qOpen normalises it afterwards.
TVornQField *TVornFields::AddQField(TField *fieldObject)
{
    auto field = std::make_unique<TVornQField>();
    field->Field = fieldObject;
    if (fieldObject) {
        field->FieldName = toAnsi(fieldObject->FieldName());
        field->FieldType = fieldObject->DataType();
        field->DisplayWidth = fieldObject->DisplayWidth();
        field->DataSize = fieldObject->DataSize();
    }
    field->UpdateNumeric();
    TVornQField *made = field.get();
    m_items.push_back(std::move(field));
    return made;
}

int TVornFields::IndexOfNoCase(std::string_view name) const
{
    for (int i = 0; i < Count(); ++i)
        if (sameNameNoCase(name, m_items[std::size_t(i)]->FieldName))
            return i;
    return -1;
}

int TVornFields::IndexOfExact(std::string_view name) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[std::size_t(i)]->FieldName == name)
            return i;
    return -1;
}

// The reference holds until the store next changes size. Fields defined later do not lengthen the
// record, which is why LoadCurrent and StoreFieldValue check its size.
TVornRecord &TVornRecords::Add()
{
    TVornRecord &record = Items.emplace_back();
    record.Values.resize(std::size_t(Fields ? Fields->Count() : 0));
    return record;
}

TVarType TCashRecs::ValueKindOf(TFieldType type)
{
    switch (NormaliseFieldType(type)) {
    case ftInteger:
        return varInt64;
    case ftBoolean:
        return varBoolean;
    case ftFloat:
        return varDouble;
    case ftDateTime:
        return varDate;
    default:
        return varString;
    }
}

// Blank values are settled first, so no conversion sees them. Text bound for a double takes
// StrToFloatPoint rather than the general conversion.
Variant TCashRecs::ToKind(const Variant &value, TVarType kind)
{
    if (blank(value))
        return Null();
    if (kind == varString)
        return Variant(value.toString());
    if (kind == varDouble && value.isText())
        return Variant(StrToFloatPoint(toAnsi(value.textRef())));
    return VarAsType(value, kind);
}

// Refused once values are stored, because CachedCount is the row width At computes with: with 2
// fields, record 3 field 1 lies at 3 x 2 + 1 = 7, and a third field would move it to 10.
bool TCashRecs::AddField(TVornField *field)
{
    if (CachedCount >= kMaxFields || !Values.empty())
        return false;
    CachedNames[std::size_t(CachedCount)] = cp1251UpperCase(field->FieldName, Cp1251Case::Cyrillic);
    CachedFields[std::size_t(CachedCount)] = field;
    ValueKinds[std::size_t(CachedCount)] = ValueKindOf(field->FieldType);
    ++CachedCount;
    return true;
}

int TCashRecs::IndexOfName(std::string_view upperName) const
{
    for (int i = 0; i < CachedCount; ++i)
        if (CachedNames[std::size_t(i)] == upperName)
            return i;
    return -1;
}

void TCashRecs::AppendCurrent()
{
    for (int i = 0; i < CachedCount; ++i)
        Values.push_back(
            ToKind(CachedFields[std::size_t(i)]->AsVariant(), ValueKinds[std::size_t(i)]));
}

// clang-format off
const TVornData::Ops TVornData::kNoOps = {
    &TVornData::noneVoid, &TVornData::noneVoid, &TVornData::noneTrue, &TVornData::noneTrue,
    &TVornData::noneFalse, &TVornData::noneVoid, &TVornData::noneVoid, &TVornData::noneIndex,
    &TVornData::noneVoid, &TVornData::noneVoid, &TVornData::noneCount, &TVornData::noneCount,
    &TVornData::noneVoid, &TVornData::noneVoid};
// The entries are matched to Ops by position, so a new operation goes to the same place in the
// three tables. Clear does nothing for a query.
const TVornData::Ops TVornData::kQueryOps = {
    &TVornData::qFirst, &TVornData::qNext, &TVornData::qBof, &TVornData::qEof,
    &TVornData::qActive, &TVornData::qOpen, &TVornData::qClose, &TVornData::qFieldIndex,
    &TVornData::qSavePos, &TVornData::qRestorePos, &TVornData::qFieldCount,
    &TVornData::qRecordCount, &TVornData::qReopen, &TVornData::noneVoid};
// Reopen does nothing for a record store, so its records stay.
const TVornData::Ops TVornData::kHandleOps = {
    &TVornData::hFirst, &TVornData::hNext, &TVornData::hBof, &TVornData::hEof,
    &TVornData::hActive, &TVornData::hOpen, &TVornData::hClose, &TVornData::hFieldIndex,
    &TVornData::hSavePos, &TVornData::hRestorePos, &TVornData::hFieldCount,
    &TVornData::hRecordCount, &TVornData::noneVoid, &TVornData::hClear};
// clang-format on

TVornData::TVornData()
    : Fields(this)
{ }

// The weak link answers null if the query was freed elsewhere, which prevents a second Free.
TVornData::~TVornData()
{
    if (TDataSet *dataSet = m_dataSet.get())
        dataSet->Free();
}

void TVornData::SetDataSet(TDataSet *dataSet)
{
    if (dataSet != m_dataSet.get())
        m_dataSet = WeakRef<TDataSet>(dataSet);
}

IQueryControl *TVornData::GetQueryControl() const
{
    return Supports<IQueryControl>(static_cast<TObject *>(m_dataSet.get()));
}

TVornField *TVornData::FieldByName(std::string_view name) const
{
    const int index = Fields.IndexOfNoCase(name);
    return index < 0 ? nullptr : Fields.GetItem(index);
}

// Until this runs, the object works with kNoOps as an empty closed set, although Kind already
// reads rdtQuery. Choosing rdtHandle puts a fresh store in place, so records held before are lost;
// the field descriptors stay in both cases.
void TVornData::SetKind(TVornDataType kind)
{
    Kind = kind;
    if (kind == rdtHandle) {
        Records = std::make_unique<TVornRecords>(&Fields);
        m_ops = &kHandleOps;
    } else if (kind == rdtQuery) {
        m_ops = &kQueryOps;
    }
}

// After the unlinking the destructor can no longer free that query. Field descriptors and Position
// are left as they are.
void TVornData::Reset(TVornDataType kind, void *savedTable)
{
    m_dataSet = WeakRef<TDataSet>();
    if (Records)
        Records->Items.clear();
    HasCache = false;
    Cache.reset();
    SavedTable = savedTable;
    SetKind(kind);
}

// True means the current record is to be passed over. The callers move first and check for the end
// before asking, so the formula is not run without a row.
bool TVornData::skipWanted()
{
    return SkipFormula && VornBoolean(RunningReport, SkipFormula->Execute());
}

// The query kind.

void TVornData::qFirst()
{
    TDataSet *q = m_dataSet.get();
    if (!q)
        return;
    q->First();
    // If the formula rejects rows 1 and 2, qNext steps to 2, asks again, and stops on 3.
    if (!q->Eof() && skipWanted())
        qNext();
}

void TVornData::qNext()
{
    TDataSet *q = m_dataSet.get();
    if (!q)
        return;
    do
        q->Next();
    while (!q->Eof() && skipWanted());
}

// Without a query both ends are reported at once, so a First/Next loop stops before its body.
bool TVornData::qBof()
{
    return !m_dataSet.get() || m_dataSet->Bof();
}
bool TVornData::qEof()
{
    return !m_dataSet.get() || m_dataSet->Eof();
}
bool TVornData::qActive()
{
    return m_dataSet.get() && m_dataSet->Active();
}

// An open query is just rewound: the skip formula is not asked and the descriptors are kept. After
// a real opening they are built anew, so pointers to earlier ones no longer hold.
void TVornData::qOpen()
{
    TDataSet *q = m_dataSet.get();
    if (!q)
        return;
    if (q->Active()) {
        q->First();
        return;
    }
    // The old descriptors are cleared after Open has succeeded; if it raises, they are still
    // there.
    q->Open();
    Fields.Clear();
    for (int i = 0; i < q->FieldCount(); ++i) {
        TField *field = q->Fields(i);
        TVornQField *descriptor = Fields.AddQField(field);
        descriptor->FieldName = toAnsi(field->FieldName());
        descriptor->DisplayWidth = field->DisplayWidth();
        descriptor->FieldType = NormaliseFieldType(field->DataType());
    }
}

void TVornData::qClose()
{
    if (TDataSet *q = m_dataSet.get())
        q->Close();
}

int TVornData::qFieldIndex(std::string_view name)
{
    TDataSet *q = m_dataSet.get();
    if (!q)
        return -1;
    // FieldByName raises the data layer's error naming the field.
    TField *field = q->FieldByName(fromAnsi(AnsiString(name)));
    // The position is found by comparing field objects, so the query's own name rules decide which
    // column is meant.
    for (int i = 0; i < q->FieldCount(); ++i)
        if (q->Fields(i) == field)
            return i;
    return -1;
}

// One place is kept, so saves do not nest: a second one replaces the first bookmark.
void TVornData::qSavePos()
{
    if (TDataSet *q = m_dataSet.get())
        Bookmark = q->GetBookmark();
    SavedRowValid = RowValid;
}

void TVornData::qRestorePos()
{
    if (TDataSet *q = m_dataSet.get(); q && !Bookmark.isEmpty()) {
        q->GotoBookmark(Bookmark);
        q->FreeBookmark(Bookmark);
    }
    // The released bookmark is forgotten: a second restore leaves the query where it is.
    Bookmark.clear();
    RowValid = SavedRowValid;
}

int TVornData::qFieldCount()
{
    return m_dataSet.get() ? m_dataSet->FieldCount() : 0;
}
int TVornData::qRecordCount()
{
    return m_dataSet.get() ? m_dataSet->RecordCount() : 0;
}

// Keeps the descriptors and links them again by column position, so pointers to them held
// elsewhere stay good. A descriptor past the new column count gets no field object.
void TVornData::qReopen()
{
    TDataSet *q = m_dataSet.get();
    if (!q)
        return;
    q->Close();
    q->Open();
    for (int i = 0; i < Fields.Count(); ++i)
        Fields.GetItem(i)->Field = i < q->FieldCount() ? q->Fields(i) : nullptr;
}

// The record-store kind.

void TVornData::LoadCurrent()
{
    // Outside the store, as with no records at all, the fields become Null instead of keeping the
    // last row's values.
    const bool inRange = Records && Position >= 0 && Position < Records->Count();
    for (int i = 0; i < Fields.Count(); ++i) {
        TVornField *field = Fields.GetItem(i);
        if (inRange) {
            const auto &values = Records->Items[std::size_t(Position)].Values;
            // A record added before this field was defined has no place for it.
            field->Value = std::size_t(i) < values.size() ? values[std::size_t(i)] : Null();
        } else {
            field->Value = Null();
        }
    }
}

void TVornData::hFirst()
{
    if (!Records)
        Records = std::make_unique<TVornRecords>(&Fields);
    if (Position > 0) {
        Position = 0;
        LoadCurrent();
    }
    // If the formula rejects the first record, hNext goes on from it and BofFlag ends up false.
    BofFlag = true;
    EofFlag = Records->Count() == 0;
    if (!EofFlag && skipWanted())
        hNext();
}

// Position stays on the last record when the end is reached, so the fields keep its values. With 3
// records two steps go from 0 to 2; the third sets EofFlag and returns false, which also ends the
// skipping in hNext. An empty store reports both ends.
bool TVornData::hNextStep()
{
    const int count = Records ? Records->Count() : 0;
    if (Position >= count - 1) {
        EofFlag = true;
        BofFlag = count == 0;
        return false;
    }
    ++Position;
    BofFlag = false;
    LoadCurrent();
    return true;
}

void TVornData::hNext()
{
    while (hNextStep() && skipWanted()) { }
}

// Shows record 0 without asking the skip formula; First does ask it.
void TVornData::hOpen()
{
    if (!Records)
        Records = std::make_unique<TVornRecords>(&Fields);
    Position = 0;
    ActiveFlag = true;
    BofFlag = true;
    EofFlag = Records->Count() == 0;
    LoadCurrent();
}

// The records are dropped with the closing while the field descriptors stay, so a later Open
// starts with an empty store of the same fields.
void TVornData::hClose()
{
    ActiveFlag = false;
    Records.reset();
}

void TVornData::hSavePos()
{
    SavedPosition = Position;
    SavedRowValid = RowValid;
}

// The end flags are not part of the saved state; they are set from whether the store has records.
void TVornData::hRestorePos()
{
    if (Position != SavedPosition) {
        Position = SavedPosition;
        LoadCurrent();
    }
    BofFlag = EofFlag = !Records || Records->Count() == 0;
    RowValid = SavedRowValid;
}

void TVornData::hClear()
{
    if (Records)
        Records->Items.clear();
    else
        Records = std::make_unique<TVornRecords>(&Fields);
}

// Items are taken in field order: with three fields, "7,abc" fills the first two and leaves the
// third Null, and items beyond the last field are not read. Without fields the record is still
// added and counts.
void TVornData::AddRecordText(const AnsiString &text)
{
    if (!Records)
        Records = std::make_unique<TVornRecords>(&Fields);
    TVornRecord &record = Records->Add();
    if (Fields.Count() == 0)
        return;
    int pos = 1;
    for (int i = 0; i < Fields.Count(); ++i) {
        AnsiString item;
        const bool more = NextItemEsc(item, text, pos, ',');
        TypedTextToVariant(
            record.Values[std::size_t(i)], item, Fields.GetItem(i)->FieldType, TrimMode::Trim);
        if (!more) {
            for (int j = i + 1; j < Fields.Count(); ++j)
                record.Values[std::size_t(j)] = Null();
            break;
        }
    }
}

// Turns the empty places Add makes into explicit Nulls. The pointer is good until the store next
// changes size.
TVornRecord *TVornData::AppendNullRecord()
{
    if (!Records)
        Records = std::make_unique<TVornRecords>(&Fields);
    TVornRecord &record = Records->Add();
    for (Variant &value : record.Values)
        value = Null();
    return &record;
}

void TVornData::AppendCurrent()
{
    if (!Records)
        Records = std::make_unique<TVornRecords>(&Fields);
    // The values are read before the record is added: a descriptor may read this very store.
    std::vector<Variant> values;
    for (int i = 0; i < Fields.Count(); ++i)
        values.push_back(Fields.GetItem(i)->AsVariant());
    Records->Add().Values = std::move(values);
}

// Lengthens a record made before the field was defined; an index outside the field list changes
// nothing.
void TVornData::StoreFieldValue(TVornRecord &record, int index)
{
    if (index < 0 || index >= Fields.Count())
        return;
    if (record.Values.size() <= std::size_t(index))
        record.Values.resize(std::size_t(index) + 1);
    record.Values[std::size_t(index)] = Fields.GetItem(index)->AsVariant();
}

void TVornData::DeleteLastRecord()
{
    if (Records && !Records->Items.empty())
        Records->Items.pop_back();
}

// Works on a local cache and installs it at the end, so an unknown name or a conversion error
// leaves the former cache in place. A name given twice is cached once. Rows the skip formula
// rejects are not cached, and the walk leaves the data set at its end, so a caller that needs its
// row saves it first.
AnsiString TVornData::BuildCache(
    const std::vector<AnsiString> &names, const AnsiString &ordered, bool ascending)
{
    auto cache = std::make_unique<TCashRecs>();
    for (const AnsiString &name : names) {
        TVornField *field = FieldByName(name);
        if (!field)
            return name;
        if (cache->IndexOfName(StrUpper(name)) < 0)
            cache->AddField(field);
    }
    if (!ordered.empty()) {
        // An ordering field that is not among the cached names gives -1, the same as no order.
        cache->OrderedIndex = cache->IndexOfName(StrUpper(ordered));
        cache->Ascending = ascending;
    }
    for (First(); !Eof(); Next())
        cache->AppendCurrent();
    Cache = std::move(cache);
    HasCache = true;
    return {};
}

// Sets marked KeepOpen are left alive for whoever else holds them.
TVornDatas::~TVornDatas()
{
    for (TVornData *data : m_items)
        if (data && !data->KeepOpen)
            delete data;
    m_items.clear();
}

// A negative count is taken as 0. Growing adds null places, which is why the searches below test
// the pointer.
void TVornDatas::SetCount(int count)
{
    if (count < 0)
        count = 0;
    // Places cut off are freed as the list would free them.
    for (std::size_t i = std::size_t(count); i < m_items.size(); ++i)
        if (m_items[i] && !m_items[i]->KeepOpen)
            delete m_items[i];
    m_items.resize(std::size_t(count), nullptr);
}

TVornData *TVornDatas::AddEmpty()
{
    auto *data = new TVornData;
    Append(data);
    return data;
}

void TVornDatas::Append(TVornData *data)
{
    data->OwnerList = this;
    m_items.push_back(data);
}

TVornData *TVornDatas::AddNew(const AnsiString &alias, TVornDataType kind, bool keepOpen)
{
    TVornData *data = AddEmpty();
    data->SetKind(kind);
    data->KeepOpen = keepOpen;
    data->Alias = alias;
    return data;
}

// For a name already there, kind and keepOpen are not applied. Closing a record store drops its
// records, so the caller gets it empty.
TVornData *TVornDatas::GetOrAdd(const AnsiString &alias, TVornDataType kind, bool keepOpen)
{
    if (TVornData *found = FindByAliasNoCase(alias)) {
        if (!found->KeepOpen)
            found->Close();
        return found;
    }
    return AddNew(alias, kind, keepOpen);
}

TVornData *TVornDatas::FindByAlias(std::string_view upperName) const
{
    for (TVornData *data : m_items)
        if (data && StrUpper(data->Alias) == upperName)
            return data;
    return nullptr;
}

TVornData *TVornDatas::FindByAliasNoCase(std::string_view name) const
{
    for (TVornData *data : m_items)
        if (data && SameTextNoCase(data->Alias, name))
            return data;
    return nullptr;
}

// Removes the first match and stops, because erase invalidates the iterator. The entry leaves the
// list before the object is deleted; a KeepOpen set is just taken out.
void TVornDatas::DeleteByAlias(std::string_view name)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (*it && SameTextNoCase((*it)->Alias, name)) {
            TVornData *doomed = *it;
            m_items.erase(it);
            if (!doomed->KeepOpen)
                delete doomed;
            return;
        }
    }
}

} // namespace kiv
