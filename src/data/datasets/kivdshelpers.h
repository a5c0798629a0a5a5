#pragma once

#include "platform/core/codepage.h"
#include "platform/core/variant.h"
#include "platform/db/dbtypes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace kiv {

class TBlobField;
class TComponent;
class TDataSet;
class TDataSource;
class TMemoryStream;
class TObject;

// Free functions through which forms, grids, trees, scripts and reports reach any data set by
// interface, without knowing its class. Each one asks for a single data-access interface and
// does nothing (or answers the empty result) when the object lacks it; what the data set itself
// raises passes on. The absent value is Null.

// ---- Data sets by interface -------------------------------------------------------------------

// Nil for a nil source.
TDataSet *DataSetOf(TDataSource *source);

// Through IrParamDataSet. An unknown name raises the parameter list's "Parameter "%s" not found"
// for the data set.
Variant GetParamValue(TDataSet *dataSet, const QString &name);
// Null for an index outside the list.
Variant GetParamValueByIndex(TDataSet *dataSet, int index);
// "" for an index outside the list.
QString GetParamTextByIndex(TDataSet *dataSet, int index);
// The item's type becomes ValueFieldType(value, type) when that is known and differs, then the
// value is set. An unknown name or an index outside the list sets nothing and raises an error
// naming the parameter or the index.
void SetParamValue(TDataSet *dataSet, const QString &name, const Variant &value, TFieldType type);
void SetParamValueByIndex(TDataSet *dataSet, int index, const Variant &value, TFieldType type);
int ParamCountOf(TDataSet *dataSet);

// Through IQueryControl.
QString GetQuerySQL(TDataSet *dataSet);
void SetQuerySQL(TDataSet *dataSet, const QString &text);
// Fits the text to the server (SQL Server: wrapped in "BEGIN TRAN " … " COMMIT TRAN";
// PostgreSQL: an EXEC statement becomes "select * from name(params)"), then runs the prepare hook
// and the logging execute.
void ExecQuerySQL(TDataSet *dataSet);

// Through ISelectProc; the names are passed whole.
QString GetSelectProcName(TObject *object);
void SetSelectProcName(TObject *object, const QString &name);
QString GetSelectProcParams(TObject *object);
void SetSelectProcParams(TObject *object, const QString &params);
QString GetSelectProcData(TObject *object);
void SetSelectProcData(TObject *object, const QString &data);
// The same as GetSelectProcParams and SetSelectProcParams.
QString GetSelectProcParamsOf(TObject *object);
void SetProcParamsOf(TObject *object, const QString &params);

// Through ILocationControl.
QString GetDataSetListID(TDataSet *dataSet);
void SetDataSetListID(TDataSet *dataSet, const QString &listID);
// Through IrListDesc: the caption, or the name when the caption is empty.
QString GetListCaptionOf(TObject *list);

// Through IrDataSet; the re-query only for an open data set.
void RefreshDataSet(TDataSet *dataSet);
void RememberDataSetKey(TDataSet *dataSet);
void ClearDataSetCaches(TDataSet *dataSet);
// Through ILookupDataSet; false without it.
bool LocateLookup(
    TDataSet *dataSet, QString &keyFields, Variant &keyValues, TLocateOptions options);

// Through ITransactionControl: the end and the cancel of an auto-save scope.
void EndTransactionScope(TObject *object);
void CancelTransactionScope(TObject *object);

// ---- The data-set factory ---------------------------------------------------------------------

// The root environment's IrDataSets for kinds 3, 4 and 5; nil without a factory or when it makes
// nothing.
TDataSet *NewQueryDataSet(TComponent *owner);
TDataSet *NewSelectProcDataSet(TComponent *owner);
TDataSet *NewProcListDataSet(TComponent *owner);
// A procedure list named `name` on the list, wired to the master ("DataSource", else
// "MasterSource"), with the parameter text and the unique key fields when they are given. Nil
// without an owner.
TDataSet *CreateProcList(TComponent *owner, const QString &name, const QString &listID,
    const QString &params, const QString &uniqueKeyFields, TDataSource *master);
// The same with the source's owner, and the new list becomes the source's data set. Nil without
// a source.
TDataSet *CreateProcListFor(TDataSource *source, const QString &name, const QString &listID,
    const QString &params, const QString &uniqueKeyFields, TDataSource *master);

// ---- Statement texts --------------------------------------------------------------------------

// An "EXEC name params" text (the EXEC word optional, any case, line breaks taken as blanks) split
// into the procedure name and the parameter text; answers whether parameters were present.
bool SplitExecText(const QString &text, QString &procName, QString &params);
// Whether the first word of the text (after blanks and line breaks) is EXEC, in any case.
bool IsExecText(const QString &text);
// On PostgreSQL an EXEC text becomes "select * from name(params)", a second statement after
// "; EXEC" dropped; any other text, and any text on another server, is returned unchanged.
QString FitExecTextToServer(const QString &text);

// ---- Compressed documents ----------------------------------------------------------------------
// A document in a blob is the bare zlib stream of the file at the default level.

// The compressed file, positioned at 0; nil when the file's size is not `expectedSize` (-1: the
// size the file system gives). A missing file raises the stream's file error, a compression
// error raises and nothing is returned.
std::unique_ptr<TMemoryStream> LoadCompressedFile(
    const QString &fileName, std::int64_t expectedSize = -1);
// Whether the field received the whole compressed document.
bool LoadBlobFromFile(const QString &fileName, TBlobField *field, std::int64_t expectedSize = -1);
// The document's bytes; bytes that are not a complete zlib stream come back as they are.
QByteArray CompressedBlobToString(TBlobField *field);

// ---- Texts -------------------------------------------------------------------------------------

// Byte text recoded between Windows-1251 and code page 866.
AnsiString CP1251ToCP866(std::string_view text);
AnsiString CP866ToCP1251(std::string_view text);
// The MD5 digest of the text's UTF-8 bytes as 32 lower-case hexadecimal digits.
QString MD5HexOf(const QString &text);

} // namespace kiv
