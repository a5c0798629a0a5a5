#pragma once

#include "platform/classes/typeinfo.h"
#include "platform/core/interface.h"
#include "platform/core/variant.h"
#include "platform/db/dbtypes.h"
#include "platform/db/tdataset.h"

#include <QString>

#include <cstdint>

namespace kiv {

class TCollectionItem;
class TComponent;
class TDataSource;
class TField;
class TObject;
class TStream;
class TStrings;

// The contract between the data layer and everything that shows or drives data: grids, trees,
// forms, scripts and reports reach data sets, parameters, fields, list and property descriptors
// and transactions through these interfaces without knowing the implementing classes.
//
// Each interface keeps its GUID text (scripts ask by it) and declares its operations in the
// order of the contract. Interface results are returned as values, nil when absent; none of
// them is counted (the implementers live as long as their owners). Interfaces derive from their
// bases virtually, so one class may implement several of a family (a field descriptor answers
// IrDisplayedFieldDesc, IrCellDesc and IrFlippedCellDesc, all of them IrFieldDesc).

// ---- Enumerations shared by the data layer ------------------------------------------------------

KIV_ENUM(TCDataSetKind, cdkUnknown, cdkCommand, cdkFile, cdkQuery, cdkTable)
// The kind numbers the data-set factory (IrDataSets) takes.
KIV_ENUM(TDataSetKind, dskTable, dskLocation, dskList, dskQLocation, dskSelectProc, dskSPList)
KIV_ENUM(TSelectProcKind, spkUnknown, spkExec, spkSelect, spkCursor, spkCall)
KIV_ENUM(TKIVListKind, lkTable, lkSelectProc, lkStoredProc, lkSelectADOProc)
// Bits 0 to 7 of the flag set ICanceledDataSet and ITableDesc expose.
KIV_ENUM(TKIVDataSetFlag, dfLocationChanging, dfUpdated, dfFieldChanging, dfTableEvent, dfNewRecord,
    dfCanceled, dfCanceledInsert, dfFormatEvent)
KIV_SET(TKIVDataSetFlags, TKIVDataSetFlag)
KIV_ENUM(TKIVDBControlOption, dcoFixedObjectName, dcoFixedDatabaseName, dcoFixedSessionName)
KIV_ENUM(TCellDisplayType, cdtTitle, cdtStandard, cdtSelectedRow, cdtSelectedCell, cdtSumTitle)

class IrDataItem;
class IrDataParams;
class IrFieldDesc;
class IrLinkDesc;
class IrListDesc;
class IrPropDesc;

// ---- Data sets, connections and statements ----------------------------------------------------

// Opt-in restrictions of a grid, data source or navigator.
class IDataActions : public virtual IInterface
{
public:
    KIV_INTERFACE("{77C248CC-EA24-44B2-8E62-807F3B211198}", IDataActions)
    virtual bool CanDelete() = 0;
    virtual bool CanEdit() = 0;
    virtual bool CanInsert() = 0;
};

class IConnectionRef : public virtual IInterface
{
public:
    KIV_INTERFACE("{E3727C0C-5B2A-48D9-A5A7-38A55F88F9B2}", IConnectionRef)
    // The connection component of the object.
    virtual TComponent *GetConnection() = 0;
};

class ITrnControl : public virtual IConnectionRef
{
public:
    KIV_INTERFACE("{72FE3045-DFEC-4998-9FE0-7E8849A24533}", ITrnControl)
    KIV_INTERFACE_BASES(ITrnControl, IConnectionRef)
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual bool InTransaction() = 0;
    virtual void Rollback() = 0;
    // Ends the transaction as Rollback does, reading no data set again: the undoing of a step
    // whose work no data set has read, where a re-read could post rows still being edited.
    virtual void RollbackOwnWork() = 0;
    // Marks of a transaction scope inside an open transaction: set, keep (release) and undo
    // (roll back to, leaving the mark set). Names are the caller's.
    virtual void SetSavepoint(const QString &name) = 0;
    virtual void ReleaseSavepoint(const QString &name) = 0;
    virtual void RollbackToSavepoint(const QString &name) = 0;
};

// Declared for data sets that take the name of their connection; nothing implements it.
class IConnName : public virtual IInterface
{
public:
    KIV_INTERFACE("{211B7972-4B89-4EE6-9C54-0BE77C4EF087}", IConnName)
    virtual void SetConnectionName(const QString &name) = 0;
};

class IDataSetRef : public virtual IInterface
{
public:
    KIV_INTERFACE("{A9634E54-3D1F-4A48-A23F-51D2E62E3372}", IDataSetRef)
    virtual TDataSet *GetDataSet() = 0;
};

class IrDataSet : public virtual IDataSetRef
{
public:
    KIV_INTERFACE("{DD44C20A-0EFF-444A-B1DE-70CBCD050B02}", IrDataSet)
    KIV_INTERFACE_BASES(IrDataSet, IDataSetRef)
    // Posts a pending edit or insert, then applies the filter again.
    virtual void Apply() = 0;
    // Closes, fills the parameters again and reopens.
    virtual void Requery() = 0;
    virtual void RememberKey() = 0;
    virtual void ClearCaches() = 0;
};

class ILookupQuery : public virtual IrDataSet
{
public:
    KIV_INTERFACE("{C7FCE721-40C4-4E3D-A2AF-D54F6DAB826F}", ILookupQuery)
    KIV_INTERFACE_BASES(ILookupQuery, IrDataSet)
    // Re-queries only when the list has parameters.
    virtual void RequeryIfParams() = 0;
};

class IBatchUpdateControl : public virtual IrDataSet
{
public:
    KIV_INTERFACE("{3B4AE39B-E577-41C3-AB85-0C342D8C2916}", IBatchUpdateControl)
    KIV_INTERFACE_BASES(IBatchUpdateControl, IrDataSet)
    virtual bool GetBatchUpdate() = 0;
    // Switching it off fires the after-batch event.
    virtual void SetBatchUpdate(bool batchUpdate) = 0;
    virtual void SetAfterBatchUpdate(const TDataSetNotifyEvent &handler) = 0;
    virtual bool HasPendingChanges() = 0;
};

class IPrimaryKeyControl : public virtual IrDataSet
{
public:
    KIV_INTERFACE("{96E725C7-B0C4-445B-8256-2582E06370DC}", IPrimaryKeyControl)
    KIV_INTERFACE_BASES(IPrimaryKeyControl, IrDataSet)
    // The stored unique key fields, else the list's default (";"-list).
    virtual QString GetKeyFieldNames() = 0;
    // Read afresh: one value, or a Variant array for several key fields.
    virtual Variant GetKeyValue() = 0;
    // Clears the caches, resynchronises and remembers the key.
    virtual void RefreshPosition() = 0;
    // Assigns the master fields again.
    virtual void RelinkMaster() = 0;
    virtual void KeyControlHook() = 0;
};

class ISortedDataSet : public virtual IInterface
{
public:
    KIV_INTERFACE("{C7FE0693-8A01-4671-BC2A-B9F104751680}", ISortedDataSet)
    virtual QString GetSortFieldNames() = 0;
    virtual void SetSortFieldNames(const QString &names) = 0;
};

class ILookupDataSet : public virtual IInterface
{
public:
    KIV_INTERFACE("{D3FECFFB-8E5E-45FF-AD37-F5B5309B51ED}", ILookupDataSet)
    // Locates by lookup keys; the implementer may hand back what it did not use.
    virtual bool LookupLocate(QString &keyFields, Variant &keyValues, TLocateOptions options) = 0;
};

class ISmartLookupDataSet : public virtual ILookupDataSet
{
public:
    KIV_INTERFACE("{CE9FCDFC-447A-406D-875F-E739FA97FADC}", ISmartLookupDataSet)
    KIV_INTERFACE_BASES(ISmartLookupDataSet, ILookupDataSet)
    // From the list's lookup cache when the list caches lookups.
    virtual Variant GetLookupValue(const Variant &key) = 0;
    virtual void StoreLookupValue(const Variant &key, const Variant &value) = 0;
    // Points the lookup data set at a list, switching connection when its alias differs.
    virtual void SetLookupList(IrListDesc *list) = 0;
};

// The four operations of ISmartLookupDataSet under a second identity.
class IHidenDataSet : public virtual IInterface
{
public:
    KIV_INTERFACE("{50197DAB-02B9-44CD-823F-6828FE772C3E}", IHidenDataSet)
    virtual bool LookupLocate(QString &keyFields, Variant &keyValues, TLocateOptions options) = 0;
    virtual Variant GetLookupValue(const Variant &key) = 0;
    virtual void StoreLookupValue(const Variant &key, const Variant &value) = 0;
    virtual void SetLookupList(IrListDesc *list) = 0;
};

class IQueryControl : public virtual IInterface
{
public:
    KIV_INTERFACE("{67754654-A9B8-4260-B2C0-213FE8630B92}", IQueryControl)
    virtual QString GetSQLText() = 0;
    virtual void SetSQLText(const QString &text) = 0;
    virtual void SetParamCheck(bool check) = 0;
    // Seconds; the system's query data sets take it and do nothing with it.
    virtual void SetTimeout(int seconds) = 0;
    // Executes the statement (with its timing line in the debug log).
    virtual void Execute() = 0;
    virtual void PrepareExecution() = 0;
};

class ILocationControl : public virtual IInterface
{
public:
    KIV_INTERFACE("{84F00BF5-5A7B-40DD-B077-419AF0168AB3}", ILocationControl)
    virtual QString GetListID() = 0;
    virtual void SetListID(const QString &listID) = 0;
};

// The database object (procedure or table) a data set reads.
class IDataSetControl : public virtual IInterface
{
public:
    KIV_INTERFACE("{37F1F376-6ED8-424C-B8FA-25DEB6256233}", IDataSetControl)
    virtual QString GetObjectName() = 0;
    virtual void SetObjectName(const QString &name) = 0;
};

// The three published texts of a stored-procedure executor, each getter before its setter.
class ISelectProc : public virtual IInterface
{
public:
    KIV_INTERFACE("{3CC2C6BA-0588-43C7-9DA5-5C4C18E9402A}", ISelectProc)
    virtual QString GetData() = 0;
    virtual void SetData(const QString &data) = 0;
    virtual QString GetName() = 0;
    virtual void SetName(const QString &name) = 0;
    virtual QString GetParams() = 0;
    virtual void SetParams(const QString &params) = 0;
};

// Shares its GUID text with ISelectProc: a query by that text answers whichever of the two the
// object declares first. The select-procedure data set answers it with its component-name setter.
class IMasterControl : public virtual IInterface
{
public:
    KIV_INTERFACE("{3CC2C6BA-0588-43C7-9DA5-5C4C18E9402A}", IMasterControl)
    virtual void SetComponentName(const QString &name) = 0;
};

class IrParamDataSet : public virtual IInterface
{
public:
    KIV_INTERFACE("{12C8922F-D477-4F3C-AF00-6C10356EDEA0}", IrParamDataSet)
    virtual IrDataParams *GetParams() = 0;
    // Only when the master data set is open and not being edited.
    virtual void RefreshParams() = 0;
    virtual void ParamsHook() = 0;
};

// The collection operations of a parameter list.
class IrDataItems : public virtual IInterface
{
public:
    KIV_INTERFACE("{55AF4178-CBCE-4079-BDB2-0BC53736CBF6}", IrDataItems)
    virtual int GetCount() = 0;
    virtual IrDataItem *GetItem(int index) = 0;
    // Nil when absent.
    virtual IrDataItem *FindItem(const QString &name) = 0;
    virtual IrDataItem *ItemByName(const QString &name) = 0;
    virtual void Clear() = 0;
};

class IrDataParams : public virtual IrDataItems
{
public:
    KIV_INTERFACE("{9D072730-9017-4B59-B09A-9BC806F6FA3F}", IrDataParams)
    KIV_INTERFACE_BASES(IrDataParams, IrDataItems)
    // Creates the parameters an SQL text names.
    virtual void ParseSQL(const QString &text) = 0;
    virtual TObject *GetOwnerObject() = 0;
};

class IrDataValue : public virtual IInterface
{
public:
    KIV_INTERFACE("{AD273A5E-3F43-44DA-A523-8BD90981CEC1}", IrDataValue)
    virtual TFieldType GetDataType() = 0;
    virtual Variant GetValue() = 0;
    virtual void SetDataType(TFieldType type) = 0;
    virtual void SetValue(const Variant &value) = 0;
};

// Shares its GUID text with IrDataValue, from which it derives.
class IrDataItem : public virtual IrDataValue
{
public:
    KIV_INTERFACE("{AD273A5E-3F43-44DA-A523-8BD90981CEC1}", IrDataItem)
    KIV_INTERFACE_BASES(IrDataItem, IrDataValue)
    virtual int GetIndex() = 0;
    virtual QString GetName() = 0;
    virtual TParamType GetParamType() = 0;
    virtual void LoadFromStream(TStream *stream) = 0;
    virtual void SetIndex(int index) = 0;
    virtual void SetName(const QString &name) = 0;
    virtual void SetParamType(TParamType type) = 0;
};

// The application's data-set factory.
class IrDataSets : public virtual IInterface
{
public:
    KIV_INTERFACE("{2F4338B0-4EAC-4B83-A204-55987B82481F}", IrDataSets)
    // A data set of the kind for the list, owned by `owner`; nil when none is made.
    virtual TDataSet *CreateDataSet(TDataSetKind kind, TObject *list, TComponent *owner) = 0;
};

class ICanceledDataSet : public virtual IInterface
{
public:
    KIV_INTERFACE("{938C7866-90A3-4A3E-ADE4-86F6D1769F36}", ICanceledDataSet)
    virtual bool GetCanceled() = 0;
    virtual bool GetCanceledInsert() = 0;
    virtual void SetCanceled(bool value) = 0;
    virtual void SetCanceledInsert(bool value) = 0;
};

class ITableDesc : public virtual ICanceledDataSet
{
public:
    KIV_INTERFACE("{B6957986-C38D-4351-B3ED-9904CE85A932}", ITableDesc)
    KIV_INTERFACE_BASES(ITableDesc, ICanceledDataSet)
    virtual bool GetUpdated() = 0;
    virtual void SetUpdated(bool value) = 0;
    virtual TKIVDataSetFlags GetFlags() = 0;
    virtual bool TestFlag(TKIVDataSetFlag flag) = 0;
    virtual void SetFlag(TKIVDataSetFlag flag, bool value) = 0;
    // True when the flag was clear.
    virtual bool IncludeFlag(TKIVDataSetFlag flag) = 0;
    // True when the flag was set.
    virtual bool ExcludeFlag(TKIVDataSetFlag flag) = 0;
};

class ISearchDataSet : public virtual IInterface
{
public:
    KIV_INTERFACE("{0D3E3B5A-5C3F-48A1-BF13-D97954F393D4}", ISearchDataSet)
    virtual QString GetSearchText() = 0;
    virtual void SetSearchText(const QString &text) = 0;
};

// ---- Descriptors ----------------------------------------------------------------------------

class IrEntryDesc : public virtual IInterface
{
public:
    KIV_INTERFACE("{735EFFDC-2FCE-4FCF-8442-4210405DDFDD}", IrEntryDesc)
    // The first entry's key; "" without entries.
    virtual QString GetKey() = 0;
};

class IrListDesc : public virtual IrEntryDesc
{
public:
    KIV_INTERFACE("{F29F4917-2317-49BC-9312-2DBD01F00F5D}", IrListDesc)
    KIV_INTERFACE_BASES(IrListDesc, IrEntryDesc)
    virtual int GetListAttribute() = 0;
    virtual int GetPropCount() = 0;
    // Nil out of range.
    virtual IrPropDesc *GetPropDesc(int index) = 0;
    virtual QString GetListID() = 0;
    // The caption, else the name.
    virtual QString GetCaption() = 0;
    virtual bool HasOwnCaption() = 0;
};

// The list registry.
class IrLists : public virtual IInterface
{
public:
    KIV_INTERFACE("{1FA8BD3B-F5E0-4807-AEB1-8C61167A383E}", IrLists)
    // Nil when absent.
    virtual IrListDesc *GetListDesc(const QString &name) = 0;
    virtual void ListsHook() = 0;
};

class IrLinkDesc : public virtual IInterface
{
public:
    KIV_INTERFACE("{9AF68C93-51AF-4072-BDDA-9066BAAEF902}", IrLinkDesc)
    // The link's own text, else the linked list's.
    virtual QString GetDisplayFieldNames() = 0;
    virtual QString GetLinkListID() = 0;
};

class IrFieldDesc : public virtual IInterface
{
public:
    KIV_INTERFACE("{CD54CAFA-6569-4A66-9A30-0EA09AAB5678}", IrFieldDesc)
    virtual QString GetName() = 0;
    virtual QString GetCaption() = 0;
};

class IrCellDesc;

class IrDisplayedFieldDesc : public virtual IrFieldDesc
{
public:
    KIV_INTERFACE("{282D0068-D311-4AF1-87A1-2EC84F0DC637}", IrDisplayedFieldDesc)
    KIV_INTERFACE_BASES(IrDisplayedFieldDesc, IrFieldDesc)
    // An IrFlippedCellDesc when flipped, else an IrCellDesc.
    virtual IrCellDesc *GetCellDesc(bool flipped) = 0;
    // The field hint, else the caption.
    virtual QString GetHint() = 0;
    virtual bool GetImageDisplay() = 0;
    // The descriptor's parameters as "name=value" lines.
    virtual TStrings *GetParamValues() = 0;
};

class IrCellDesc : public virtual IrFieldDesc
{
public:
    KIV_INTERFACE("{D65C544C-88BC-464F-8CA1-D628F1EC6936}", IrCellDesc)
    KIV_INTERFACE_BASES(IrCellDesc, IrFieldDesc)
    virtual QString GetDisplayLabel() = 0;
    // The text-style name for the kind of cell.
    virtual QString GetStyleName(TCellDisplayType kind) = 0;
};

// Answers the style names of the flipped grid.
class IrFlippedCellDesc : public virtual IrCellDesc
{
public:
    KIV_INTERFACE("{F9298C42-F8EA-448B-BCA1-D7F8CF408E24}", IrFlippedCellDesc)
    KIV_INTERFACE_BASES(IrFlippedCellDesc, IrCellDesc)
};

// Answers the style names of the search grid.
class IrSearchCellDesc : public virtual IrCellDesc
{
public:
    KIV_INTERFACE("{11E2733E-3D45-411B-8CD9-B082A3BB7827}", IrSearchCellDesc)
    KIV_INTERFACE_BASES(IrSearchCellDesc, IrCellDesc)
};

class IrSearchFieldDesc : public virtual IrFieldDesc
{
public:
    KIV_INTERFACE("{5798AAF2-796E-47D9-8568-AF6B20FB40FE}", IrSearchFieldDesc)
    KIV_INTERFACE_BASES(IrSearchFieldDesc, IrFieldDesc)
    // Whether the property takes part in query-by-example.
    virtual bool GetSearch() = 0;
};

class IrPropDesc : public virtual IrSearchFieldDesc
{
public:
    KIV_INTERFACE("{5FFC8C15-CB68-45A9-AAFC-9F1B1F2EAF1C}", IrPropDesc)
    KIV_INTERFACE_BASES(IrPropDesc, IrSearchFieldDesc)
    // A re-query clears it and shows the column again.
    virtual bool GetHidden() = 0;
    virtual void SetHidden(bool hidden) = 0;
    virtual bool GetSecondFlag() = 0;
    virtual void SetSecondFlag(bool value) = 0;
    // Nil when the property has no link.
    virtual IrLinkDesc *GetLinkDesc() = 0;
    // Two texts of the property descriptor, passed through.
    virtual QString GetFirstText() = 0;
    virtual QString GetSecondText() = 0;
};

// Declared; nothing implements them.
class IrViewDesc : public virtual IInterface
{
public:
    KIV_INTERFACE("{494BCE63-76C9-4A2E-AC20-12735C6DC665}", IrViewDesc)
};

class IrColumnDesc : public virtual IrViewDesc
{
public:
    KIV_INTERFACE("{F7CE4728-4AE9-4FFB-8843-B3E11AA5935A}", IrColumnDesc)
    KIV_INTERFACE_BASES(IrColumnDesc, IrViewDesc)
};

// ---- Field, property and list controls ----------------------------------------------------------

// Declared without a GUID: reached through IrFieldControl only.
class IFieldRef : public virtual IDataSetRef
{
public:
    KIV_INTERFACE(nullptr, IFieldRef)
    KIV_INTERFACE_BASES(IFieldRef, IDataSetRef)
    virtual TField *GetField() = 0;
};

class IrFieldControl : public virtual IFieldRef
{
public:
    KIV_INTERFACE("{93817017-9951-430C-BB6E-173FB77C19D9}", IrFieldControl)
    KIV_INTERFACE_BASES(IrFieldControl, IFieldRef)
    // "(Field = nil)" without a field.
    virtual QString GetFieldName() = 0;
    // Both: whether the field and its data set are present.
    virtual bool HasField() = 0;
    virtual bool HasDataSet() = 0;
    // A property control: the property caption, else the field's display label; "" for a plain
    // field control.
    virtual QString GetCaption() = 0;
};

class IrPropControl : public virtual IrFieldControl
{
public:
    KIV_INTERFACE("{4244F259-8FB5-4A96-93EF-A589ADD4C697}", IrPropControl)
    KIV_INTERFACE_BASES(IrPropControl, IrFieldControl)
    virtual QString GetParentFieldName() = 0;
    // Only when the property belongs to a list.
    virtual IrPropDesc *GetPropDesc() = 0;
    virtual bool GetSearch() = 0;
    // Only when the property belongs to a list.
    virtual IrFieldDesc *GetFieldDesc() = 0;
    virtual bool BelongsToList() = 0;
    // The view's width when positive, else the field's.
    virtual int GetDisplayWidth(TCollectionItem *view) = 0;
    virtual TObject *GetControl() = 0;
    virtual TObject *GetPropDescObject() = 0;
    virtual bool GetPropertyVisible(TCollectionItem *view) = 0;
    virtual bool GetVisible(TCollectionItem *view) = 0;
};

// Declared without a GUID: reached through IrListControl only.
class IrFieldList : public virtual IInterface
{
public:
    KIV_INTERFACE(nullptr, IrFieldList)
    // Raises "Поле/свойство '%s' не найдено" for a missing field.
    virtual TField *FieldByName(const QString &name) = 0;
    // Nil for a missing field.
    virtual TField *FindField(const QString &name) = 0;
};

// The operations beyond the list descriptor are the list control's own.
class IrListControl : public virtual IrFieldList
{
public:
    KIV_INTERFACE("{A858AB83-506B-442B-B931-A6545ED3650F}", IrListControl)
    KIV_INTERFACE_BASES(IrListControl, IrFieldList)
    // Nil when the bound list has no component.
    virtual IrListDesc *GetListDesc() = 0;
    // The argument of the data set's last scroll event.
    virtual int GetScrollDistance() = 0;
    // Kept with free notification.
    virtual void AttachComponent(TComponent *component) = 0;
    virtual bool HasListDesc() = 0;
    virtual void AppendCopy() = 0;
    virtual void InsertCopy() = 0;
    virtual TObject *GetControl() = 0;
    // The bound list, choosing one first when none is bound.
    virtual IrListDesc *ChooseListDesc() = 0;
};

// ---- Transactions ---------------------------------------------------------------------------

class IrAliases : public virtual IInterface
{
public:
    KIV_INTERFACE("{016AE4F8-ADEE-4E94-B43A-60C26DBE5F98}", IrAliases)
    // Rolls back the work of every alias's connection.
    virtual void RollbackAll() = 0;
};

// A transaction scope: BeginScope opens it (a savepoint, or the transaction itself), EndScope
// keeps its work, CancelScope rolls it back.
class ITransactionControl : public virtual IInterface
{
public:
    KIV_INTERFACE("{4D11957D-7E6A-48CE-9542-A37D7A3DDD14}", ITransactionControl)
    virtual void BeginScope() = 0;
    virtual void EndScope() = 0;
    virtual void CancelScope() = 0;
};

class TKIVAccessObject;

// The access-rights registry: may a control (or a text in a context) perform an action of a
// kind? Controls are asked about as components; their form and context come from the control
// layer. Every answer is "allowed" where no record says otherwise.
class IAccessObjects : public virtual IInterface
{
public:
    KIV_INTERFACE("{C3A3C8E1-4F0B-4B69-9D54-2B8E3F1A7C10}", IAccessObjects)
    // Nil when the control has no form or no record matches.
    virtual TKIVAccessObject *FindRecord(TComponent *control, const QString &text, int kind) = 0;
    virtual bool IsAllowed(TComponent *control, const QString &text, int kind) = 0;
    virtual TKIVAccessObject *FindChild(TKIVAccessObject *parent, const QString &text, int kind)
        = 0;
    virtual bool IsAllowedInContext(TComponent *control, const QString &text, int kind) = 0;
    virtual bool IsAllowedByText(
        const QString &context, const QString &text, int controlCode, int kind)
        = 0;
};

// The application object's access rights.
class IRootApp : public virtual IInterface
{
public:
    KIV_INTERFACE("{1F261816-5F42-422D-B99C-EFB901AB386A}", IRootApp)
    virtual IAccessObjects *GetAccessObjects() = 0;
};

// A control that shows, hides or disables itself by the access rights.
class IAccessControl : public virtual IInterface
{
public:
    KIV_INTERFACE("{969F7753-73FD-4DD4-AEBA-1C89AAE18881}", IAccessControl)
    virtual void ApplyAccessRights() = 0;
    // The access code of the control (its kind of control).
    virtual int GetAccessKind() = 0;
};

// A client form: its identifier for the access rights and what its browser frame shows. The
// unnamed operations of the base form are left out.
class IXKIVClientForm : public virtual IInterface
{
public:
    KIV_INTERFACE("{BCB72143-DAEE-4841-9492-5F129475F8B7}", IXKIVClientForm)
    virtual int GetFormID() = 0;
    // The "ID" of the current record of the navigation tree.
    virtual int GetCurrentObjectID() = 0;
    // The list name of the current object.
    virtual void GetCurrentListName(QString &listName) = 0;
    // The name of the form script the window was built from; empty by default.
    virtual void GetFormScriptName(QString &scriptName) { scriptName.clear(); }
};

// ---- Helpers ----------------------------------------------------------------------------------
// Every query goes through QueryObjectInterface, so a component bound to a descriptor answers the
// descriptor's interfaces. Nothing here raises for a missing interface.

// Permissions are opt-in restrictions: false for nil, true without IDataActions.
bool DataSetCanDelete(TDataSet *dataSet);
bool DataSetCanEdit(TDataSet *dataSet);
bool DataSetCanInsert(TDataSet *dataSet);
// The source's own IDataActions, else the data-set helper on its data set.
bool DataSourceCanDelete(TDataSource *source);
bool DataSourceCanInsert(TDataSource *source);
// As above; over an empty data set (not inserting) only when inserting is allowed.
bool DataSourceCanEdit(TDataSource *source);

IrListControl *ListControlIntfOf(TObject *object);
IrPropControl *PropControlIntfOf(TObject *object);
// The list descriptor of the data set's list control.
IrListDesc *ListDescOfDataSet(TDataSet *dataSet);
// The property descriptor of a property control.
IrPropDesc *PropDescOfControl(TObject *object);
// Through the list control when the data set has one, else the data set's own search; nil for a
// missing field.
TField *FindDataSetField(TDataSet *dataSet, const QString &name);
// The same, raising for a missing field.
TField *DataSetFieldByName(TDataSet *dataSet, const QString &name);
// The first field whose descriptor's parameters hold `key` equal to `value` (ignoring case).
TField *FindFieldByDescValue(TDataSet *dataSet, const QString &key, const QString &value);
// The named parameter of a data set with IrParamDataSet; nil otherwise.
IrDataItem *GetDataSetParam(TDataSet *dataSet, const QString &name);
// Copies the parameter's value into the field; true when the parameter exists.
bool FieldFromParam(TField *field, TDataSet *dataSet, const QString &name);
// Through IPrimaryKeyControl: Unassigned and "" without it.
Variant DataSetKeyValue(TDataSet *dataSet);
QString DataSetKeyFields(TDataSet *dataSet);
TDataSource *GetMasterSource(TDataSet *dataSet);
// Makes the data set dispatch the event to its data links; nothing for nil.
void SendDataEvent(TDataSet *dataSet, TDataEvent event, std::intptr_t info);
void DataSetDataEvent(TDataSet *dataSet, TDataEvent event, std::intptr_t info);
// The type given, or, when it is ftUnknown, the coarse type the data layer binds the value as
// (varfieldtypes.h says how it differs from VarTypeToFieldType and why).
TFieldType ValueFieldType(const Variant &value, TFieldType type);
// The item's type is ValueFieldType(value, type) and its value equals value (VarValuesEqual).
bool DataValueEquals(IrDataValue *item, const Variant &value, TFieldType type);
// Null, an empty text, or a numeric zero within 1e-12.
bool FieldIsBlank(TField *field);
// Raises EDatabaseError "Не задано значение поля "<label>"" for the first required, writable data
// field that is blank (a required zero counts as not given).
void CheckRequiredFields(TDataSet *dataSet);

// ---- Guards -----------------------------------------------------------------------------------
// A caller keeps the guard for the whole step it guards; nil does nothing.

// For an object with ITransactionControl: BeginScope at once; when the guard goes, EndScope after
// a normal exit, CancelScope when an exception leaves the step.
IInterfacePtr AutoSaveTransaction(TObject *object);
// When asked and the controls are not disabled yet: disables them until the guard goes (nested
// guards do not stack).
IInterfacePtr DisableControlsGuard(TDataSet *dataSet, bool disable);

} // namespace kiv
