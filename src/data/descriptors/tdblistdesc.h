#pragma once

#include "data/connections/taliasdesc.h"
#include "data/descriptors/tdatasetdesc.h"
#include "data/descriptors/tdbpropdesc.h"
#include "data/descriptors/ttabledesc.h"
#include "data/registry/tkivsearchobjects.h"
#include "platform/db/dbtypes.h"

#include <QStringList>

namespace kiv {

// A list at the database level: where its rows come from (alias, table, keys), its insert,
// modify and delete statements and the settings of its parameter text.
class TDBListDesc : public TDataSetDesc, public ISearchObjects
{
    KIV_CLASS(TDBListDesc, TDataSetDesc)

public:
    static void describe(ClassBuilder<TDBListDesc> &c);

    TAliasDesc *AliasDesc() const;
    // The alias's name; empty without one.
    QString AliasID() const;
    // Empty or exactly "  SETUP  " selects the first alias of the current alias list; another
    // name must be in it (after loading a missing one raises the named-list error).
    void SetAliasID(const QString &name);
    void SetAlias(TAliasDesc *alias);
    // Takes the table of the same name from the new alias.
    virtual void AliasChanged();

    TTableDesc *TableDesc() const;
    // The table and its alias.
    void SetTableDesc(TTableDesc *table);
    QString TableName() const;
    // The alias's table of that name (made when missing); nil without alias or name.
    void SetTableName(const QString &name);
    // The table's index names; empty without a table.
    QStringList Indexes() const;
    TNamedCollectionItem *PrimaryIndex() const { return m_primaryIndex.get(); }
    const QString &PrimaryFields() const { return m_primaryFields; }
    // An empty text keeps fields already set.
    void SetPrimaryFields(const QString &text);

    int ListKey() const { return m_listKey; }
    void SetListKey(int key) { m_listKey = key; }
    TKIVListKind ListKind() const { return m_listKind; }
    const QString &Params() const { return m_params; }
    TDBPropDescList *Props() const { return static_cast<TDBPropDescList *>(TDataSetDesc::Props()); }
    const QString &InsertSQL() const { return m_insertSQL; }
    void SetInsertSQL(const QString &sql) { m_insertSQL = sql; }
    const QString &ModifySQL() const { return m_modifySQL; }
    void SetModifySQL(const QString &sql) { m_modifySQL = sql; }
    const QString &DeleteSQL() const { return m_deleteSQL; }
    void SetDeleteSQL(const QString &sql) { m_deleteSQL = sql; }
    // "/"-separated result tables of procedures on Oracle-type servers.
    const QString &TempTableNames() const { return m_tempTableNames; }
    void SetTempTableNames(const QString &names) { m_tempTableNames = names; }
    TParamType FilterParamType() const { return m_filterParamType; }
    void SetFilterParamType(TParamType type) { m_filterParamType = type; }
    TParamType OrderParamType() const { return m_orderParamType; }
    void SetOrderParamType(TParamType type) { m_orderParamType = type; }
    const QString &OrderBy() const { return m_orderBy; }
    void SetOrderBy(const QString &order) { m_orderBy = order; }
    const QString &ExecName() const { return m_execName; }
    void SetExecName(const QString &name) { m_execName = name; }

    bool AllRowsMarker() const { return m_allRowsMarker; }
    const QString &ExtraParams() const { return m_extraParams; }
    const QString &DefaultFilter() const { return m_defaultFilter; }
    const QString &DefaultFilterExtra() const { return m_defaultFilterExtra; }
    bool StatementsPrepared() const { return m_statementsPrepared; }
    TKIVSearchObjects *SearchObjects() const { return m_searchObjects.get(); }
    TKIVSearchObjects *GetSearchObjects() override { return m_searchObjects.get(); }

    // The columns of the list's metadata row: "TABLE params", the statements and the parameter
    // text with its settings.
    void SetupFromSpec(const QString &spec, const QString &insertSQL, const QString &modifySQL,
        const QString &deleteSQL, const QString &paramText);
    // Once: the statements' ":N" and ":-N" references to tagged properties become names.
    void PrepareStatements();
    // Empty beyond the names.
    QString GetTempTableName(int index) const;
    // A string field or parameter receives the name, an integer one ListKey.
    void AssignTo(TPersistent *dest) override;

    // Cuts `key` ... ")" out of `text` (nested parentheses kept whole; unclosed: to the end).
    static bool ExtractParenParam(const QString &key, QString &text, QString &value);
    // For an Oracle-type server: "EXEC name args" becomes "CALL name (args)", the name prefixed
    // by the first of `schemas`, which is consumed.
    static void ConvertExecToCall(QString &statement, QString &schemas);
    // Each "@" macro becomes a quoted date before `today`.
    static QString ExpandDateMacros(const QString &text, TDateTime today);

    TFieldDescList *CreateProps() override;

protected:
    explicit TDBListDesc(TCollection *collection)
        : TDataSetDesc(collection)
    { }

    void Init() override;
    void runDestruction() override;
    virtual void AddDefaultSearch(const QString &filter, const QString &extra);

private:
    void applyOracleProcedure();

    WeakRef<TNamedCollectionItem> m_primaryIndex;
    QString m_primaryFields;
    int m_listKey = 0;
    TKIVListKind m_listKind = lkTable;
    QString m_params;
    QString m_insertSQL;
    QString m_modifySQL;
    QString m_deleteSQL;
    QString m_tempTableNames;
    TParamType m_filterParamType = ptInput;
    TParamType m_orderParamType = ptInput;
    QString m_orderBy;
    QString m_execName;
    bool m_allRowsMarker = false;
    QString m_extraParams;
    QString m_defaultFilter;
    QString m_defaultFilterExtra;
    bool m_statementsPrepared = false;
    OwnedPtr<TKIVSearchObjects> m_searchObjects;
};

} // namespace kiv
