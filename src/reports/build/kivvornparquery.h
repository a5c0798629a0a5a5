#pragma once

// The data keys: DB, DBQ, the main queries of a report part (REPQ, LINK) and the run's named
// tables (OPEN, CASH, CLOSE, REC), hand-made tables (FIELDS, FIELDSOFTABLE, FIELDSFROM, VALS,
// INSERT), statements (EXEC, TRYEXEC), copying a report table into a database table
// (INSERTINTOTABLE) and SQLTIMEOUT.

#include "platform/core/codepage.h"
#include "reports/build/kivvorn_data.h"
#include "reports/language/kivvornkeys.h"

#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace kiv {

class TDataSet;
class TParam;
struct TDef;
class TRF;
class TReportPart;
class TPartOwned;
class TFormatCommands;

// How DefineCurData gives a hand-made table its fields.
enum class TDataFieldsMode { List, Table, From };

// What the data keys read into, held by the run's build state. The key that starts a data block
// (REPQ, OPEN, EXEC, TRYEXEC, INSERTINTOTABLE) clears it.
struct TDataKeyContext
{
    bool InPart = false; // REPQ's block (the part's list) rather than OPEN's (the run's)
    AnsiString CurAlias;
    AnsiString CurSQLRaw; // variables substituted, not expanded
    AnsiString CurSQL;
    AnsiString CurFieldsSpec;
    bool FieldsGiven = false; // FIELDS or FIELDSOFTABLE ran in this block
    TVornData *CurData = nullptr;
    bool CurDataReused = false; // taken over from the part's saved tables
    AnsiString CurSaveFile;
    AnsiString CurSkipFormula;
    int CurRefreshLevel = -2; // -2 none, -1 each report row, n a grouping level
    AnsiString CashFields;
    AnsiString OrderedField;
    bool OrderedDesc = false;
    AnsiString FieldsFromAlias;
    bool FieldsFromPending = false;
    AnsiString NameFormat;
    AnsiString TypeFormat;
    AnsiString NullableFormat;
    AnsiString ValueLenFormat;
    AnsiString FilterFormat;
    AnsiString InsertSource;
    AnsiString InsertTable;
    AnsiString DestFields;
    AnsiString SourceFields;
    std::vector<std::pair<AnsiString, AnsiString>> InsertFormats; // destination field, format
    AnsiString ExecText;
    // The refresh SQL of the data sets opened with REFRESHBY, for the run's lifetime.
    std::vector<std::unique_ptr<TFormatCommands>> RefreshFormats;

    TDataKeyContext();
    ~TDataKeyContext();
    TDataKeyContext(const TDataKeyContext &) = delete;
    TDataKeyContext &operator=(const TDataKeyContext &) = delete;

    // Everything but the refresh formats.
    void ClearBlock();
};

// One LINK of a report part: the key fields of the two queries it joins (at most 10 each).
struct TPartLink
{
    static constexpr int kMaxFields = 10;
    std::vector<AnsiString> Fields1;
    std::vector<AnsiString> Fields2;
    int FieldCount = 0;
    // The fields' positions in the main and the linked data set (-1 missing), as the prepare
    // stage found them.
    std::vector<int> MainIndex, LinkIndex;
};

// The run's context, its named tables and the current part's data sets (made on first use);
// std::logic_error without a build state.
TDataKeyContext &DataKeys(TRF &run);
TVornDatas &RunDatas(TRF &run);
TVornDatas &PartDatas(TReportPart &part);
// The field references of format strings see the run's tables and the current part's.
void BindDataState(TRF &run);
// The build state forgets the run's lists (the run is going).
void ForgetDataState(TRF &run);

// The data set the current block defines: its kind, its list and place, its fields.
void DefineCurData(TRF &run, bool inPart, TDataFieldsMode mode);
// A query's text. ":NAME" markers that name run variables are bound to the variables' values,
// sent as text the server reads as it reads a quoted literal; any other marker beside them is
// error 20. A text without such a marker goes as written, unparsed.
void SetReportQueryText(TRF &run, TDataSet *dataSet, const AnsiString &sql);
// A variable's value into a parameter: typed as the dialog item that wrote it (Integer, Float,
// Date, Time, DateTime; empty is Null), else, and when the text is no such value, as text.
void BindRunVariable(TParam &param, const TDef &def);
// EXEC (tryOnly false) and TRYEXEC.
void ExecSQL(TRF &run, const AnsiString &text, bool tryOnly, const AnsiString &saveFile);
// The end of INSERTINTOTABLE: every record of the source table into the database table, or
// nothing; the outcome in "LastErrText".
void InsertIntoTable(TRF &run);
// A new report without NOCLOSE: the part's data sets that do not stay open are freed, its main
// query count and links forgotten.
void ReleasePartDatas(TRF &run, TReportPart &part);

void RegisterDataKeys(TKeyProcArray &procs);
std::span<const int> DataKeyRows();

} // namespace kiv
