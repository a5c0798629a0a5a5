#pragma once

#include "data/connections/tconnectiondesc.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/weakref.h"

#include <optional>
#include <vector>

namespace kiv {

class ITrnControl;
class TConnectionControl;

// A database connection as the aliases name it: the driver and database its aliases' rows give,
// the select-procedure kind every procedure statement follows, and the transaction scopes of
// every connection component bound to it. The name is kept upper-cased.
//
// A scope marks each bound connection that has transaction control: a savepoint when a
// transaction is open already, else the transaction it starts. EndScope keeps the scope's work
// (releasing its savepoints) and, for the outermost scope, commits when AutoCommit is set or
// nothing waits for the user's commit; CancelScope undoes exactly the scope's work and never
// commits. Nested scopes each keep their own marks. CancelScope reads no data set again, for
// either kind of mark: a write refused inside a scope is undone while its row is still in edit.
//
// Work a connection lost (TConnectionControl::LostWork) is never reported as saved: the
// committing EndScope raises kLostWork after committing the live connections, and the pending
// state stays set. Where steps commit by themselves, that error (or the failed step's own, when
// the outermost scope is cancelled) ends the lost period; while the user commits by hand it waits
// for the user's rollback.
class TConnDesc : public TConnectionDesc, public ITransactionControl
{
    KIV_CLASS(TConnDesc, TConnectionDesc)

public:
    static void describe(ClassBuilder<TConnDesc> &c);

    // The name given contained lower-case letters.
    bool CaseSensitive() const { return m_caseSensitive; }
    const QString &DriverName() const { return m_driverName; }
    const QString &InternalDatabaseName() const { return m_internalDatabaseName; }
    bool AutoCommit() const { return m_autoCommit; }
    void SetAutoCommit(bool autoCommit) { m_autoCommit = autoCommit; }
    // "@" for spkExec, else empty.
    const QString &ParamPrefix() const { return m_paramPrefix; }
    TSelectProcKind SelectProcKind() const { return m_selectProcKind; }
    // spkUnknown is resolved: no database name keeps it, driver "ORACLE" gives spkCursor, "ADO"
    // spkExec, any other spkSelect.
    void SetSelectProcKind(TSelectProcKind kind);
    void SetName(const QString &name) override;

    void SetDatabase(const QString &databaseName, const QString &driverName);

    void BeginScope() override;
    void EndScope() override;
    void CancelScope() override;
    // Open scopes, the innermost last.
    int ScopeDepth() const { return int(m_scopes.size()); }

protected:
    explicit TConnDesc(TCollection *collection)
        : TConnectionDesc(collection)
    { }

private:
    enum class MarkKind { StartedTransaction, Savepoint };
    struct Mark
    {
        WeakRef<TConnectionControl> control;
        MarkKind kind;
        QString savepoint;
    };
    using Scope = std::vector<Mark>;

    // The innermost open scope, taken off the stack; none when no scope is open.
    std::optional<Scope> takeScope();
    // The bound controls with transaction control.
    std::vector<TConnectionControl *> trnControls() const;
    // The outermost scope's end commits: AutoCommit, or no one waits for the user's commit.
    bool commitsAtScopeEnd() const;
    // Tells the transaction-actions service whether a transaction is open or work was lost.
    void reportOpenTransaction() const;
    static ITrnControl *trnOf(const Mark &mark);

    bool m_caseSensitive = false;
    QString m_driverName;
    QString m_internalDatabaseName;
    bool m_autoCommit = false;
    QString m_paramPrefix;
    TSelectProcKind m_selectProcKind = spkUnknown;
    std::vector<Scope> m_scopes;
};

// Applied to an alias's connection while its row is loaded: the trimmed database name, the
// driver (from the database name's suffix when none is given, which may set the server kind),
// AutoCommit (server kind 2, or blanks or control characters around the database name) and the
// select-procedure kind.
void SetServerKindFromName(
    TConnDesc *connDesc, const QString &databaseName, const QString &driverName);

} // namespace kiv
