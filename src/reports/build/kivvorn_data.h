#pragma once

// A report's named data sets: a database query or an in-memory record store, driven through one
// set of fourteen operations so that no reader branches on the kind; field descriptors read the
// current values; a lookup cache serves keyed references.

#include "platform/classes/weakref.h"
#include "platform/core/codepage.h"
#include "platform/core/fieldtype.h"
#include "platform/core/variant.h"
#include "platform/db/dbtypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kiv {

class TDataSet;
class TField;
class TCompileCode;
class TVornData;
class TVornDatas;
class IQueryControl;

enum TVornDataType : int { rdtQuery, rdtHandle };

// ftInteger, ftBoolean, ftFloat, ftDateTime, ftVariant or ftString.
TFieldType NormaliseFieldType(TFieldType type);

// One field of a data set. The record-store kind holds the current value; the query kind reads
// the query's field object.
class TVornField
{
public:
    virtual ~TVornField() = default;

    bool IsNumeric = false;
    AnsiString FieldName;
    TFieldType FieldType = ftUnknown;
    std::int32_t DataSize = 0;
    std::int32_t DisplayWidth = 0;
    bool Nullable = true;
    std::int32_t ValueLength = -1;
    AnsiString Filter;
    Variant Value;
    TField *Field = nullptr;

    virtual void GetValue(Variant &value) const = 0;
    virtual Variant AsVariant() const = 0;
    virtual AnsiString AsString() const = 0;
    // 64 bits, so that bigint keys keep their value.
    virtual std::int64_t AsInteger() const = 0;
    virtual double AsFloat() const = 0;
    virtual TDateTime AsDateTime() const = 0;
    virtual bool AsBoolean() const = 0;
    virtual bool IsNull() const = 0;

    void UpdateNumeric();
};

class TVornHField : public TVornField
{
public:
    void GetValue(Variant &value) const override { value = Value; }
    Variant AsVariant() const override { return Value; }
    AnsiString AsString() const override;
    std::int64_t AsInteger() const override;
    double AsFloat() const override;
    TDateTime AsDateTime() const override;
    bool AsBoolean() const override;
    bool IsNull() const override { return Value.isEmpty() || Value.isNull(); }
};

class TVornQField : public TVornField
{
public:
    void GetValue(Variant &value) const override { value = AsVariant(); }
    Variant AsVariant() const override;
    AnsiString AsString() const override;
    std::int64_t AsInteger() const override;
    double AsFloat() const override;
    TDateTime AsDateTime() const override;
    bool AsBoolean() const override;
    bool IsNull() const override;
};

class TVornFields
{
public:
    explicit TVornFields(TVornData *owner)
        : Owner(owner)
    { }

    TVornData *Owner;

    int Count() const { return int(m_items.size()); }
    TVornField *GetItem(int index) const { return m_items.at(std::size_t(index)).get(); }
    // DataSize 4 integer, 1 boolean, 8 float and date-time, else 0.
    TVornHField *AddHField(const AnsiString &name, TFieldType type, int displayWidth);
    // Name, type, display width and size from the field object when there is one.
    TVornQField *AddQField(TField *field);
    int IndexOfNoCase(std::string_view name) const;
    int IndexOfExact(std::string_view name) const;
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TVornField>> m_items;
};

struct TVornRecord
{
    std::vector<Variant> Values;
};

class TVornRecords
{
public:
    explicit TVornRecords(TVornFields *fields)
        : Fields(fields)
    { }

    TVornFields *Fields;
    std::vector<TVornRecord> Items;

    int Count() const { return int(Items.size()); }
    // One empty place per field defined now.
    TVornRecord &Add();
};

// The lookup cache of CASH: values of the cached fields stored record by record (record r,
// cached field f at r x CachedCount + f), each field in one value kind.
class TCashRecs
{
public:
    static constexpr int kMaxFields = 50;

    int CachedCount = 0;
    std::array<AnsiString, kMaxFields> CachedNames; // upper case
    std::array<TVornField *, kMaxFields> CachedFields {};
    std::array<TVarType, kMaxFields> ValueKinds {};
    int OrderedIndex = -1;
    bool Ascending = true;
    std::vector<Variant> Values;

    // The kind a field's values are kept in, by the normalised type: 64-bit integers (bigint
    // keys too) and doubles (currency and decimals too), so that an ordered cache compares
    // numbers as numbers.
    static TVarType ValueKindOf(TFieldType type);
    // The value in the kind; Null and empty values stay Null. Raises the conversion's error.
    static Variant ToKind(const Variant &value, TVarType kind);

    // False when the cache is full.
    bool AddField(TVornField *field);
    int IndexOfName(std::string_view upperName) const;
    int RecordCount() const { return CachedCount ? int(Values.size()) / CachedCount : 0; }
    const Variant &At(int record, int field) const
    {
        return Values[std::size_t(record) * std::size_t(CachedCount) + std::size_t(field)];
    }
    // The current values of the cached fields as one more record.
    void AppendCurrent();
};

class TVornData
{
public:
    TVornData();
    ~TVornData();
    TVornData(const TVornData &) = delete;
    TVornData &operator=(const TVornData &) = delete;

    TBookmark Bookmark;
    bool SavedRowValid = false;
    TVornDataType Kind = rdtQuery;
    std::unique_ptr<TVornRecords> Records;
    bool BofFlag = true;
    bool EofFlag = true;
    bool ActiveFlag = false;
    std::int32_t SavedPosition = 0;
    TVornDatas *OwnerList = nullptr;
    AnsiString Alias;
    bool HasCache = false;
    std::unique_ptr<TCashRecs> Cache;
    bool KeepOpen = false;
    void *SavedTable = nullptr; // the named report table it came from; not owned
    bool RowValid = false;
    std::unique_ptr<TCompileCode> SkipFormula;
    TVornFields Fields;
    std::int32_t Position = 0;
    void *RefreshFormat = nullptr; // not owned
    std::int32_t RefreshLevel = -2;
    bool Packed = false; // some column of it is packed or crossed: rows are packs of records

    // The fourteen operations of the kind installed by SetKind.
    void First() { (this->*m_ops->first)(); }
    void Next() { (this->*m_ops->next)(); }
    bool Bof() { return (this->*m_ops->bof)(); }
    bool Eof() { return (this->*m_ops->eof)(); }
    bool Active() { return (this->*m_ops->active)(); }
    void Open() { (this->*m_ops->open)(); }
    void Close() { (this->*m_ops->close)(); }
    // A query raises the data layer's error for a missing field; a record store gives -1.
    int FieldIndex(std::string_view name) { return (this->*m_ops->fieldIndex)(name); }
    void SavePos() { (this->*m_ops->savePos)(); }
    void RestorePos() { (this->*m_ops->restorePos)(); }
    int FieldCount() { return (this->*m_ops->fieldCount)(); }
    int RecordCount() { return (this->*m_ops->recordCount)(); }
    void Reopen() { (this->*m_ops->reopen)(); }
    void Clear() { (this->*m_ops->clear)(); }

    // The wrapped query, owned; it may be freed elsewhere, after which it is none.
    TDataSet *DataSet() const { return m_dataSet.get(); }
    void SetDataSet(TDataSet *dataSet);
    IQueryControl *GetQueryControl() const;
    TVornField *FieldByName(std::string_view name) const;
    void SetKind(TVornDataType kind);
    // Unlinks the query without freeing it, clears the records and the cache, then SetKind.
    void Reset(TVornDataType kind, void *savedTable);

    // Record store filling.
    void AddRecordText(const AnsiString &text);
    TVornRecord *AppendNullRecord();
    void AppendCurrent();
    void StoreFieldValue(TVornRecord &record, int index);
    void DeleteLastRecord();
    int StoredRecordCount() const { return Records ? Records->Count() : -1; }
    void LoadCurrent();

    // Expires when the data set is freed: holders of its address check it first.
    std::weak_ptr<const void> Life() const { return m_life; }

    // Builds the cache of the named fields (upper case) over every record, from the first;
    // ordered names the field the records are sorted by (empty: none). The name of a field the
    // data set lacks comes back (the cache is then left out); empty when it was built.
    AnsiString BuildCache(
        const std::vector<AnsiString> &names, const AnsiString &ordered, bool ascending);

private:
    struct Ops
    {
        void (TVornData::*first)();
        void (TVornData::*next)();
        bool (TVornData::*bof)();
        bool (TVornData::*eof)();
        bool (TVornData::*active)();
        void (TVornData::*open)();
        void (TVornData::*close)();
        int (TVornData::*fieldIndex)(std::string_view);
        void (TVornData::*savePos)();
        void (TVornData::*restorePos)();
        int (TVornData::*fieldCount)();
        int (TVornData::*recordCount)();
        void (TVornData::*reopen)();
        void (TVornData::*clear)();
    };
    static const Ops kNoOps;
    static const Ops kQueryOps;
    static const Ops kHandleOps;

    bool skipWanted();

    // No kind installed: an empty, closed data set.
    void noneVoid() { }
    bool noneTrue() { return true; }
    bool noneFalse() { return false; }
    int noneIndex(std::string_view) { return -1; }
    int noneCount() { return 0; }

    void qFirst();
    void qNext();
    bool qBof();
    bool qEof();
    bool qActive();
    void qOpen();
    void qClose();
    int qFieldIndex(std::string_view name);
    void qSavePos();
    void qRestorePos();
    int qFieldCount();
    int qRecordCount();
    void qReopen();

    void hFirst();
    void hNext();
    bool hBof() { return BofFlag; }
    bool hEof() { return EofFlag; }
    bool hActive() { return ActiveFlag; }
    void hOpen();
    void hClose();
    int hFieldIndex(std::string_view name) { return Fields.IndexOfNoCase(name); }
    void hSavePos();
    void hRestorePos();
    int hFieldCount() { return Fields.Count(); }
    int hRecordCount() { return Records ? Records->Count() : 0; }
    void hClear();
    bool hNextStep();

    const Ops *m_ops = &kNoOps;
    WeakRef<TDataSet> m_dataSet;
    std::shared_ptr<const char> m_life = std::make_shared<char>();
};

// A run's or a part's data sets in order; places may be empty after SetCount grew the list.
class TVornDatas
{
public:
    TVornDatas() = default;
    ~TVornDatas();
    TVornDatas(const TVornDatas &) = delete;
    TVornDatas &operator=(const TVornDatas &) = delete;

    int Count() const { return int(m_items.size()); }
    void SetCount(int count);
    TVornData *GetItem(int index) const { return m_items.at(std::size_t(index)); }
    TVornData *AddEmpty();
    // Takes the data set over (freed with the list unless KeepOpen).
    void Append(TVornData *data);
    TVornData *AddNew(const AnsiString &alias, TVornDataType kind, bool keepOpen);
    // An existing one (any case) is closed first unless KeepOpen and keeps its kind.
    TVornData *GetOrAdd(const AnsiString &alias, TVornDataType kind, bool keepOpen);
    // The name in upper case.
    TVornData *FindByAlias(std::string_view upperName) const;
    TVornData *FindByAliasNoCase(std::string_view name) const;
    void DeleteByAlias(std::string_view name);

private:
    std::vector<TVornData *> m_items;
};

} // namespace kiv
