#pragma once

#include "data/datasets/tkivcachelist.h"
#include "data/datasets/tkivzeosselectproc.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/weakref.h"

#include <memory>

namespace kiv {

class ITransactionControl;
class TKIVDataListDesc;
class TListControl;
class TListDesc;
class TParam;

// The procedure list: the data set behind every editable list. It opens the list's procedure
// with the filter and order of the moment (logging the open with its duration), posts inserts,
// changes and deletes through the list's own statements, each inside a transaction scope of the
// list's connection, keeps the current row across refreshes by its unique key and serves
// lookups.
//
// A write runs as one scope: the scope opens just before the statement goes to the server, ends
// when it succeeded and is cancelled (back to its mark, nothing committed) when it failed, so a
// refused step leaves the data set in its edit state with the typed values and the rest of the
// period's work intact.
class TKIVZeosSPList : public TKIVZeosSelectProc,
                       public IBatchUpdateControl,
                       public IPrimaryKeyControl,
                       public ISortedDataSet,
                       public ILookupDataSet
{
    KIV_CLASS(TKIVZeosSPList, TKIVZeosSelectProc)

public:
    static void describe(ClassBuilder<TKIVZeosSPList> &c);

    TParams *Parameters() const { return Params(); }
    void SetParameters(TParams *params) { SetParams(params); }
    // The ";"-list of key fields; while none is set, the list's own key fields
    // (DefaultKeyFields), which follow the list bound and the fields open at the time.
    QString UniqueKeyFields() const;
    void SetUniqueKeyFields(const QString &fields) { m_uniqueKeyFields = fields; }
    // The key fields an empty UniqueKeyFields stands for: the list's key fields, else the
    // longest key text of its links, else "ID" when the open data set has it, else its first
    // field.
    QString DefaultKeyFields() const;
    const QString &GroupByColumns() const { return m_groupByColumns; }
    void SetGroupByColumns(const QString &columns) { m_groupByColumns = columns; }
    TKIVZeosSPList *MasterDataSetUpdate() const { return m_masterUpdate.get(); }
    void SetMasterDataSetUpdate(TKIVZeosSPList *master) { m_masterUpdate = master; }
    TDataSetNotifyEvent AfterBatchUpdate;

    // The values of UniqueKeyFields remembered by the last remember-key step.
    const Variant &RememberedKey() const { return m_rememberedKey; }
    // The two caches of lookups: answers by key, and keys no row holds. Present only for lists
    // whose modify statement begins with a blank (switched at open and when the update object is
    // prepared).
    TKIVCacheList *LookupCache() const { return m_lookupCache.get(); }
    TKIVCacheList *LookupKeyCache() const { return m_lookupKeyCache.get(); }
    // Once per list (again after the list announced a change): the update object's statements
    // from the list's, the lookup caches switched by the modify statement.
    void PrepareUpdateObject();

    // Blank values answer false; the current row already on the unique key answers true without
    // moving; otherwise true only when the row moved to is the match.
    bool Locate(
        const QString &keyFields, const Variant &keyValues, TLocateOptions options) override;

    // With the lookup caches on and the caches' key fields, answered from the caches when it can.
    Variant Lookup(
        const QString &keyFields, const Variant &keyValues, const QString &resultFields) override;

    // ILookupDataSet: leading names that are parameters set those parameters (reopening only
    // when the values used differ from the last ones); the rest is handed back for the caller
    // to locate on. Answers whether a parameter was set.
    bool LookupLocate(QString &keyFields, Variant &keyValues, TLocateOptions options) override;

    // IBatchUpdateControl
    bool GetBatchUpdate() override { return m_batchUpdate; }
    // Switching it off runs AfterBatchUpdate when it was on; false always re-queries.
    void SetBatchUpdate(bool batchUpdate) override;
    void SetAfterBatchUpdate(const TDataSetNotifyEvent &handler) override
    {
        AfterBatchUpdate = handler;
    }
    // Writes made while the batch flag is on.
    bool HasPendingChanges() override { return m_batchWrites > 0; }

    // IPrimaryKeyControl
    QString GetKeyFieldNames() override { return effectiveKeyFields(); }
    Variant GetKeyValue() override;
    void RefreshPosition() override;
    void RelinkMaster() override;
    void KeyControlHook() override { }

    // ISortedDataSet
    QString GetSortFieldNames() override { return IndexFieldNames(); }
    void SetSortFieldNames(const QString &names) override { SetIndexFieldNames(names); }

    void DataEvent(TDataEvent event, std::intptr_t info) override;

protected:
    explicit TKIVZeosSPList(TComponent *owner)
        : TKIVZeosSelectProc(owner)
    { }

    void runDestruction() override;

    void DoBeforeOpen() override;
    void DoBeforeEdit() override;
    void DoBeforeInsert() override;
    void DoBeforePost() override;
    void DoBeforeDelete() override;
    void DoAfterPost() override;
    void DoAfterDelete() override;
    void DoOnNewRecord() override;
    // A key the counter could not give leaves the record with its other defaults, to be
    // completed or cancelled by the user.
    bool keepsNewRecordOnFillError() const override { return true; }
    void DoOnCalcFields() override;
    void DoBeforeRefresh() override;
    void DoAfterRefresh() override;
    void CreateFields() override;
    void CloseCursor() override;
    bool GetCanModify() const override;
    QString refreshKeyFields() const override;
    // The write goes to the server inside a scope of the list's connection. On PostgreSQL an
    // insert or change reads the statement's answer: when it is one row, its columns that name
    // data fields give the row those values before it is stored (the row's new version, say), so
    // that the next change of the row sends what the server now holds as its old values.
    void writeUpdate(TUpdateKind kind) override;

    void RememberCurrentKey() override;
    void ClearDataCaches() override;

private:
    // Steps of opening.
    void switchOnCommentedSelect();
    void scanFilterAndOrder(QString &filter, QString &order);
    void uncommentSecondLine();
    void openResultTable(QString &filter, QString &order);
    void applyCurrentSearch(QString &filter);
    void appendOracleFilterAndOrder(const QString &filter, const QString &order);

    TListControl *listControl() const;
    // The bound list's component, for the per-row calculation: looked up again only when the
    // control's descriptor or that descriptor's component is another than last time.
    TKIVDataListDesc *calcComponent();
    // UniqueKeyFields as the data set works with it: a default key the open data set does not
    // carry keeps nothing (empty) rather than failing every refresh and locate.
    QString effectiveKeyFields() const;
    ITransactionControl *transactionScope() const;
    void checkStatementOf(TUpdateKind kind) const;
    void sendUpdate(TUpdateKind kind);
    void switchLookupCaches(const QString &modifySQL);
    void clearLookupCaches();
    void reopenKeepingKey();
    // A list whose rows carry its totals (a sum row's "NAME_" fields) reads them again after a
    // write: the server's answer gives them to the written row alone, a deletion answers none.
    bool carriesTotals() const;
    void readTotalsAgain();
    bool locateRemembered();
    bool currentKeyMatches(
        const QString &keys, const Variant &keyValues, TLocateOptions options) const;
    bool scanForKey(const QString &keys, const Variant &keyValues);
    // Answers the number of parameters set.
    int setLookupParams(QString &keyFields, Variant &keyValues);

    QString m_uniqueKeyFields;
    QString m_groupByColumns;
    WeakRef<TKIVZeosSPList> m_masterUpdate;
    Variant m_rememberedKey;
    // The key of the row current when a refresh began.
    Variant m_refreshKey;
    Variant m_lookupParamValues;
    bool m_batchUpdate = false;
    int m_batchWrites = 0;
    // The list the update object was prepared for; nil until then and after a change.
    WeakRef<TObject> m_preparedFor;
    std::unique_ptr<TKIVCacheList> m_lookupCache;
    std::unique_ptr<TKIVCacheList> m_lookupKeyCache;
    bool m_inAfterRefresh = false;
    WeakRef<TObject> m_calcDescKey;
    WeakRef<TObject> m_calcItemKey;
    TListDesc *m_calcList = nullptr;
    TKIVDataListDesc *m_calcComponent = nullptr;
    bool m_calcComponentKnown = false;
};

} // namespace kiv
