#pragma once

#include "platform/db/tdataset.h"
#include "platform/db/tdetailparamslink.h"
#include "platform/sql/sqltypes.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kiv {

class SqlRowSink;
class TParams;
class TStringList;
class TStrings;
class TZAbstractConnection;

// A data set over an SQL text on a connection (the base of the query classes). Open runs the text
// and keeps every row of the result in the record store, so that bookmarks, Locate, sort, filter
// and refresh by key work on the rows at hand.
//
// The text may hold several statements. On PostgreSQL they run in order and the data set opens
// the last row set returned; on SQL Server the text goes as one batch and the first row set
// opens. A text that returns no row set raises. ExecSQL runs every statement of the text.
//
// ":name" markers (unless ParamCheck is off) take the values of Params; changing the text parses
// them again, keeping the values of the names that remain. With DataSource set, parameters that
// code has not bound take the master's current field of the same name, and the data set opens
// again when the master's row changes.
//
// Statements of one Open, Refresh or ExecSQL run as one unit: inside an open PostgreSQL
// transaction under one savepoint, so that a failure leaves the earlier work committable.
// Errors carry the data set's name in front of the server's text.
class TZAbstractRODataset : public TDataSet
{
    KIV_CLASS(TZAbstractRODataset, TDataSet)

public:
    static void describe(ClassBuilder<TZAbstractRODataset> &c);

    TZAbstractConnection *Connection() const { return m_connection; }
    // Closes the data set when it changes.
    void SetConnection(TZAbstractConnection *connection);
    TStrings *SQL() const;
    void SetSQL(TStrings *lines);
    bool ParamCheck() const { return m_paramCheck; }
    void SetParamCheck(bool check);
    TParams *Params() const { return m_params.get(); }
    void SetParams(TParams *params);
    TDataSource *GetDataSource() const override;
    // Refuses a source that would close a circle of masters.
    void SetDataSource(TDataSource *source);

    // Runs the statements of the text; the data set stays as it is.
    void ExecSQL();
    // Rows the last ExecSQL changed (its last statement that reports a count); -1 when none did.
    int RowsAffected() const { return m_rowsAffected; }
    // Statements are sent with their parameters each time; these only keep the flag.
    void Prepare() { m_prepared = true; }
    void Unprepare() { m_prepared = false; }
    bool Prepared() const { return m_prepared; }
    // Milliseconds the server took for the statements of the last Open, Refresh, ExecSQL, post
    // or delete.
    std::uint64_t ExecutionTime() const { return m_executionMs; }
    // The time limit, in seconds, of each statement of this data set (Open, Refresh, ExecSQL,
    // post, delete): SqlStatement::kConnectionTimeout (the default) takes the connection's, 0
    // means none. A statement that runs out of it raises ESqlTimeout.
    int statementTimeout() const { return m_statementTimeout; }
    void setStatementTimeout(int seconds);
    // Reads each result whole where the driver can (SqlRowSink::wantsWholeResult): for bounded
    // sets read once, such as setup tables; off by default, and never for a user's list.
    bool wholeResult() const { return m_wholeResult; }
    void setWholeResult(bool whole) { m_wholeResult = whole; }

protected:
    explicit TZAbstractRODataset(TComponent *owner);
    ~TZAbstractRODataset() override;

    void runDestruction() override;
    void InternalOpen() override;
    void DoAfterPost() override;
    void DoAfterCancel() override;
    void DoAfterDelete() override;
    // Fetches the rows again and stays on the row with the same values of refreshKeyFields.
    void InternalRefresh() override;
    // The fields by which Refresh finds the current row again ("A;B"); by default every data
    // field that is not a blob.
    virtual QString refreshKeyFields() const;
    // The index text as the sort of a list: terms separated by "," or ";", each a field name
    // with an optional ASC or DESC after it (" NAME DESC, CODE ").
    std::vector<TIndexKey> indexKeys(const QString &names) const override;

    // The connection, connected; raises without one.
    TZAbstractConnection &readyConnection();
    // The statements of the text with the values of the parameters.
    std::vector<SqlStatement> boundStatements(SqlDialect dialect) const;
    // Runs statements as one unit for this data set, under its time limit; answers the last
    // reported row count. With `answer`, each statement's row set goes to it (the count is then
    // the last row set's).
    std::int64_t executeStatements(TZAbstractConnection &connection,
        std::vector<SqlStatement> statements, SqlRowSink *answer = nullptr);

    // Around a post: beginPost before its statements, changePosted once they went through (a
    // change, or an insert: of a new row or of one inserted again).
    void beginPost();
    void changePosted(TUpdateKind kind);
    // A row inserted in work that ended unsaved is not on the server: the post of the row in
    // edit inserts it again, and its deletion has nothing to delete (the entry is dropped).
    // Both connect first: a connect that finds the work lost is what ends it.
    bool postInsertsAgain();
    bool deletesRowNotOnServer();

public:
    // The value an update statement's OLD_ parameter takes. A row posted in work that ended
    // unsaved (rolled back, lost with the connection) and still in edit holds the version that
    // work's post answered; the server went back to the row as it was before that work, and the
    // row's post is checked against that.
    Variant updateOldValue(const TField *field);

private:
    friend class TZAbstractConnection;
    class RowLoader;

    // Read again once back in browse: its connection's work ended unsaved while it was in edit.
    void readAgainWhenBrowsing();
    // The values of refreshKeyFields as one text: of the row before its edit, or as typed.
    QString workRowKey(bool old) const;
    // Whether rows changed in work that may have ended unsaved are kept.
    bool keepsWorkRows() const { return !m_workRows.empty() || !m_unsavedRows.empty(); }
    void resolvePostBase();
    const std::vector<Variant> *postBase();
    void workEnded(bool saved);

    void sqlChanged(TObject *sender);
    void parseParams();
    // The parameters are read again when the connection's server speaks another dialect than
    // the one they were read for (a new connection, or a protocol set after the text).
    void followConnectionDialect();
    void fetch(TZAbstractConnection &connection, const std::vector<SqlStatement> &statements,
        RowLoader &loader);

    TZAbstractConnection *m_connection = nullptr;
    OwnedPtr<TStringList> m_sql;
    OwnedPtr<TParams> m_params;
    TDetailParamsLink m_detailLink;
    bool m_paramCheck = true;
    SqlDialect m_paramsDialect = SqlDialect::PostgreSQL;
    bool m_prepared = false;
    bool m_wholeResult = false;
    int m_rowsAffected = -1;
    std::uint64_t m_executionMs = 0;
    int m_statementTimeout = SqlStatement::kConnectionTimeout;
    bool m_readAgain = false;
    // A row's values before the work that changed it; none when that work inserted the row.
    using WorkRowBase = std::optional<std::vector<Variant>>;
    // Rows changed in the connection's open work, by workRowKey.
    std::unordered_map<QString, WorkRowBase> m_workRows;
    // The same for work that ended unsaved, until the rows are read again.
    std::unordered_map<QString, WorkRowBase> m_unsavedRows;
    // The post under way's old values, when its row is one of m_unsavedRows.
    std::optional<std::vector<Variant>> m_postBase;
    // The post under way's row was inserted in work that ended unsaved.
    bool m_postInsertsAgain = false;
    bool m_postBaseResolved = false;
};

} // namespace kiv
