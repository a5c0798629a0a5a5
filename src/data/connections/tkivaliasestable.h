#pragma once

#include "platform/sql/tzquery.h"

#include <functional>

namespace kiv {

class Exception;

// The read-only query over the setup database's ALIASES: once open it loads the alias list of
// its owner (or the program's) and closes. On SQL Server the select is preceded by the session
// settings the rest of the system's SQL needs. Made at run time it carries the name "_" + its
// object text and is then left out of stored forms.
class TKIVAliasesTable : public TZQuery
{
    KIV_CLASS(TKIVAliasesTable, TZQuery)

public:
    static void describe(ClassBuilder<TKIVAliasesTable> &c);

    const QString &ConnectionString() const { return m_connectionString; }
    // Applied to the table's connection only while that is not connected.
    void SetConnectionString(const QString &text);
    // Prepares the text for the new connection's server kind.
    void SetConnection(TZAbstractConnection *connection);
    // The select is chosen once, when there are a connection and a connection string; before
    // that it is "select * from ALIASES".
    bool SQLPrepared() const { return m_sqlPrepared; }
    bool HasAutomaticName() const;

    void WriteState(TWriter *writer) override;

protected:
    explicit TKIVAliasesTable(TComponent *owner);

    void Init() override;
    void Loaded() override;
    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    // A cursor that cannot be made is shown under "Ошибка создания курсора:" and the
    // application asked to end; the open then fails silently (EAbort).
    void OpenCursor() override;

private:
    void prepareSQL();

    QString m_connectionString;
    bool m_sqlPrepared = false;
};

// The session settings the aliases select sends in front on SQL Server for the present server
// kind ("set dateformat ymd; set ansi_warnings off", after "set nocount on" with SQLOLEDB or
// the "CONNECTION"/"NOCOUNT" setting 1); empty for other servers.
QString AliasesSessionSettings();

// The login's session made again after every later connect of its connection (its session
// set-up, a reconnect's above all): the session settings above, then `check`, the user check,
// which raises when the new session is no longer the user's. Nil connection: nothing.
void KeepLoginSession(TZAbstractConnection *connection, std::function<void()> check);

// What a failed read of the setup table `table` lacks, for the line in front of the server's
// words: the table itself (the server's "no such table") or the read right of `login`; empty
// for any other failure.
QString SetupTableFailureLead(const QString &table, const QString &login, const Exception &e);

// The server's "permission denied" (PostgreSQL's 42501, SQL Server's message 229).
bool IsPermissionDenied(const Exception &e);

// Set once an aliases table loaded its rows in this process.
bool AliasesTableLoaded();
void ResetAliasesTableLoaded();

// Makes the table creatable by name and known to scripts (without a script host: by name only).
void RegisterAliasesTable();

} // namespace kiv
