#pragma once

// Data files read into record stores: the layout rules READFILE's sub-keys describe (file
// format, cell formats, per-field lengths, encodings, separators and date settings) and the
// reader that matches a file against them.

#include "platform/core/codepage.h"
#include "platform/core/fieldtype.h"
#include "platform/core/formatsettings.h"
#include "platform/core/variant.h"
#include "reports/language/kivvornkeys.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kiv {

class TRF;
class TVornData;
class TVornField;
class TVornFields;

enum TReadFileErrType : int { etNone, etOther, etCutCell, etBadFormat, etBadValue };
enum TCellFieldKind : int { cfkField, cfkType };
enum TDataEncoding : int { deNone, deBinary, deUnicode, deOEM, deANSI };
enum TDateType : int { dtNone, dtDate, dtDateTime, dtTime };
enum TCellPartType : int {
    cptValue,
    cptName,
    cptSomeSpace,
    cptWhiteSpace,
    cptSymbs,
    cptValLen,
    cptString,
    cptFileData,
};
enum TCellLenType : int { ltConst, ltByFieldLenBytes, ltByOtherPart, ltIndefinite, ltSelfDefine };
enum TDateBinaryFormat : int { dbfNone, dbfFloat8, dbfDaysSecs300 };
enum TNullAble : int { naAll, naNullAble, naNotNullAble };
enum TCellRelationKind : int { crkByOrder, crkByName, crkByNameSensitive };

struct TAddFieldInfo;

// One part of a cell or file format. Positions are 1-based bytes of the data; 64 bits so that a
// length read from the file cannot wrap them.
struct TCellPart
{
    std::int64_t Start = 0;
    std::int64_t End = 0;
    AnsiString Args;
    TCellPartType PartType = cptString;
    AnsiString Literal;
    TCellLenType LenType = ltConst;
    std::int64_t ConstLen = 0;
    // Where the literal was last looked for and found (-1: nowhere after SearchFrom).
    std::int64_t SearchFrom = -1;
    std::int64_t SearchHit = -1;
};

// A parsed format; the reader fills the fields after Items.
struct TCellParts
{
    std::vector<TCellPart> Items;
    std::int64_t ValLen = 0;
    TFieldType FieldType = ftUnknown;
    TAddFieldInfo *Info = nullptr; // none for the file format and the shared formats
    bool IsNullFormat = false;

    int Count() const { return int(Items.size()); }
};
using TCellPartsVar = std::optional<TCellParts>;

// A format text into parts: items at unescaped "+", trimmed; "'x'" a literal, VALUE, NAME,
// SOMESPACE, WHITESPACE, SYMBS(set), VALLEN, DATA, any other word a literal of the whole item.
// An empty text gives no format. False at the first item with a "(" and no ")" after it; the
// parts read so far stay.
bool ParseCellParts(TCellPartsVar &parts, std::string_view text);

struct TCharSetting
{
    bool Set = false;
    char Value = 0;
};

inline constexpr double kDateZeroNotSet = -1e12;

// The properties one selector gives the fields it matches.
struct TReadDataCellProp
{
    TCellFieldKind FieldKind = cfkField;
    AnsiString SelName; // upper case, "*" for every field
    TNullAble NullAble = naAll;
    AnsiString SelFilter; // upper case; empty for none
    std::int32_t SelType = -1; // normalised type, -1 for every type
    bool HasFormat = false;
    TCellPartsVar Format;
    bool HasNullFormat = false;
    TCellPartsVar NullFormat;
    std::int32_t ValueLength = -1;
    std::int32_t LenBytes = -1;
    TDataEncoding Encoding = deNone;
    std::int32_t CodePageKind = 0;
    TCharSetting DecimalSeparator;
    TCharSetting DateSeparator;
    TCharSetting TimeSeparator;
    TDateType DateType = dtNone;
    AnsiString DateFormat;
    double DateZero = kDateZeroNotSet;
    TDateBinaryFormat DateBinaryFormat = dbfNone;

    // The field's filter is compared ignoring case: FOR keeps its text upper-cased.
    bool Matches(std::string_view fieldName, TFieldType fieldType, bool nullable,
        std::string_view filter) const;
    bool IsWildcard() const;
};

class TReadDataCellProps
{
public:
    // The property of exactly that selector, else a new one at the end. By types a new one is
    // always added.
    TReadDataCellProp &FindOrAdd(
        TCellFieldKind kind, std::string_view text, TNullAble nullAble, std::string_view filter);

    int Count() const { return int(m_items.size()); }
    const TReadDataCellProp &GetItem(int index) const { return m_items.at(std::size_t(index)); }
    void Clear() { m_items.clear(); }

private:
    std::vector<TReadDataCellProp> m_items;
};

// The setters: for every item of the list (unescaped ","), FindOrAdd, then the item is stored.
// The format setters stop at the first text that does not parse and answer false.
bool SetCellFormat(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    std::string_view text, TNullAble nullAble, std::string_view filter);
bool SetCellNullFormat(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    std::string_view text, TNullAble nullAble, std::string_view filter);
void SetCellLenBytes(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    std::int32_t value, TNullAble nullAble, std::string_view filter);
void SetCellValueLength(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    std::int32_t value, TNullAble nullAble, std::string_view filter);
void SetCellEncoding(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    TDataEncoding value, std::int32_t codePageKind, TNullAble nullAble, std::string_view filter);
void SetCellDecimalSeparator(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    char value, TNullAble nullAble, std::string_view filter);
void SetCellDateSeparator(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    char value, TNullAble nullAble, std::string_view filter);
void SetCellTimeSeparator(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    char value, TNullAble nullAble, std::string_view filter);
void SetCellDateType(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    TDateType value, TNullAble nullAble, std::string_view filter);
void SetCellDateFormat(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    std::string_view value, TNullAble nullAble, std::string_view filter);
void SetCellDateZero(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    double value, TNullAble nullAble, std::string_view filter);
void SetCellDateBinaryFormat(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    TDateBinaryFormat value, TNullAble nullAble, std::string_view filter);

// An encoding word: BINARY, UNICODE, OEM/KOI8R/KOI8U/ISO (a recoding kind), else ANSI.
TDataEncoding EncodingOfWord(std::string_view word, std::int32_t &codePageKind);

// How one field of the data set is read.
struct TAddFieldInfo
{
    std::int32_t ValueLength = -1;
    std::int32_t LenBytes = -1;
    TDataEncoding Encoding = deANSI;
    std::int32_t CodePageKind = 0;
    TFormatSettings Settings; // separators and date formats; see MakeEmptySettings
    TDateType DateType = dtDateTime;
    double DateZero = 0;
    TDateBinaryFormat DateBinaryFormat = dbfFloat8;
    TCellPartsVar Format;
    TCellPartsVar NullFormat;
    TVornField *Field = nullptr;
    bool Seen = false;
    bool IsThrough = false;
    Variant ThroughValue;
    bool IsMust = false;
};

struct TAddFieldInfos
{
    std::vector<TAddFieldInfo> Items;
    TCellPartsVar SharedFormat;
    TCellPartsVar SharedNullFormat;
    bool AnyThrough = false;
    bool AnyMust = false;
    bool FieldsOrdered = false;
};

struct TRulesReadDataCells
{
    TCellRelationKind Relation = crkByOrder;
    TReadDataCellProps Props;
};

// The rules of one READFILE and its reader.
class TRulesReadData
{
public:
    bool ByOrder = true;
    TReadFileErrType ErrKind = etNone;
    bool CutFlag = false;
    TRF *Run = nullptr;
    TVornData *DataSet = nullptr;
    std::int32_t Top = -1;
    AnsiString ThroughFields;
    AnsiString MustFields;
    AnsiString FileName;
    TAddFieldInfos FieldInfos;
    TRulesReadDataCells Cells;
    TCellPartsVar FileFormat;
    bool ReplaceInName = false;
    AnsiString ReplaceFrom;
    AnsiString ReplaceTo;
    bool PropByName = false;
    AnsiString Data;
    std::int64_t Pos = 0; // the last byte consumed, 0 before the first
    std::int32_t CurField = 0;
    TVornFields *Fields = nullptr;
    AnsiString ErrorText;

    // The state of the sub-key being processed (the keys fill it, their end handlers apply it).
    AnsiString KeyList;
    AnsiString KeyText;
    TNullAble KeyNullAble = naAll;
    AnsiString KeyFilter;
    AnsiString EncodingList;
    AnsiString EncodingWord;
    bool EncodingPending = false;

    // Reads the file into the data set (records are appended after those it holds).
    TReadFileErrType ReadFile(TRF *run, TVornData &data);
    // The same over bytes already in memory.
    TReadFileErrType ReadBytes(TRF *run, TVornData &data, AnsiString bytes);
    // Applies the encoding a DATAENCODING key left pending.
    void ApplyPendingEncoding();

    // The reader's steps, open for tests.
    void PrepareRead(TVornData &data);
    void PrepareFieldInfos(TVornData &data);
    void BindCellParts(TCellPartsVar &format, TAddFieldInfo *info, bool isNullFormat);
    bool MatchParts(TCellPartsVar &format);
    bool ReadCell();
    bool ReadRecords(TVornData &data);

private:
    bool partTest(TCellParts &parts, TCellPart &part);
    // False when the extent is not usable (a negative length).
    bool setExtent(TCellParts &parts, TCellPart &part, std::int64_t from);
    bool valueTest(TCellParts &parts, const TCellPart &part);
    bool fileDataTest(TCellPart &part);
    void finishRecord(TVornData &data, bool &dropped);
    void markFieldsSeen(TVornData &data, int current);
    AnsiString badValueText(const AnsiString &message) const;

    bool m_dataHasFollower = false; // parts follow the DATA part of the file format
    bool m_dataRead = false;
};

AnsiString ReadFileErrorText(TReadFileErrType kind);

// READFILE and its sub-keys. READFILE reads into the data keys' current table (REPQ's or OPEN's);
// a table reused from the part's saved tables or a query gets no rules. SetReadFileTable makes a
// table current as those keys do.
void RegisterDataReadKeys(TKeyProcArray &procs);
std::span<const int> DataReadKeyRows();
void SetReadFileTable(TRF &run, TVornData *table, bool reused);

} // namespace kiv
