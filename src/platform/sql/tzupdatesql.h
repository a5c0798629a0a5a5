#pragma once

#include "platform/classes/tcomponent.h"
#include "platform/db/dbtypes.h"
#include "platform/sql/sqltypes.h"

#include <QSet>
#include <QString>

#include <vector>

namespace kiv {

class TDataSet;
class TParams;
class TStringList;
class TStrings;

// The statements that write a query's changes to the server: InsertSQL when a new row is posted,
// ModifySQL when an edited row is posted, DeleteSQL when a row is deleted. They run inside the
// post or delete itself (see TZQuery).
//
// A parameter takes, in this order: the value of the field of its name; with the prefix "NEW_",
// the same; with "OLD_", the field's value as it was read (Null for a new row); the update
// object's own parameter of its name. A name that matches none of them is bound as Null, and a
// warning is logged once per statement.
class TZUpdateSQL : public TComponent
{
    KIV_CLASS(TZUpdateSQL, TComponent)

public:
    static void describe(ClassBuilder<TZUpdateSQL> &c);

    TStrings *InsertSQL() const;
    void SetInsertSQL(TStrings *lines);
    TStrings *ModifySQL() const;
    void SetModifySQL(TStrings *lines);
    TStrings *DeleteSQL() const;
    void SetDeleteSQL(TStrings *lines);
    TParams *Params() const { return m_params.get(); }
    void SetParams(TParams *params);
    // The query this object writes for (set by the query's UpdateObject).
    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);

    TStrings *SQL(TUpdateKind kind) const;
    // The statements of the change of the data set's current row, bound. An empty statement
    // text raises, so that a change is never reported as written when nothing wrote it.
    std::vector<SqlStatement> boundStatements(TUpdateKind kind, SqlDialect dialect);

protected:
    explicit TZUpdateSQL(TComponent *owner);
    ~TZUpdateSQL() override;

    void runDestruction() override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    SqlParam valueOf(const QString &name, const QString &statement);

    OwnedPtr<TStringList> m_insertSQL;
    OwnedPtr<TStringList> m_modifySQL;
    OwnedPtr<TStringList> m_deleteSQL;
    OwnedPtr<TParams> m_params;
    TDataSet *m_dataSet = nullptr;
    // Statement and parameter names already warned about.
    QSet<QString> m_warned;
};

} // namespace kiv
