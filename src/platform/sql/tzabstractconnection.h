#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/typeinfo.h"
#include "platform/sql/sqldriver.h"
#include "platform/sql/sqltypes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace kiv {

class Exception;
class TDataSet;
class TStringList;
class TStrings;
class TZAbstractRODataset;

KIV_ENUM_INFO(TZTransactIsolationLevel, tiNone, tiReadUncommitted, tiReadCommitted,
    tiRepeatableRead, tiSerializable)
// The code page of the controls the connection's texts end up in. Texts are Unicode throughout
// this layer, so the value is kept for stored forms and has no effect.
KIV_ENUM(TZControlsCodePage, cCP_UTF16, cCP_UTF8, cGET_ACP)
KIV_EVENT(TZLoginEvent, void(TObject *, QString &, QString &), "Sender", "Username", "Password")

// A statement that finished: its text with placeholders (never values), how long it took, the
// rows it affected or returned (-1 when the server reports none) and the component it ran for.
struct TZStatementTiming
{
    QString text;
    std::uint64_t elapsedMs = 0;
    std::int64_t rows = -1;
    const TComponent *origin = nullptr;
};

// A connection to one database server through the driver its protocol selects (see
// createSqlDriver). The connection settings are plain values until Connect, so the order in which
// code sets them never matters; Connect hands them to a new driver.
//
// Transactions: with AutoCommit (the default) every statement commits on its own until
// StartTransaction; Commit and Rollback end the server's transaction. Without AutoCommit a
// transaction is open from Connect on and a new one begins after every Commit and Rollback.
// InTransaction asks the server, so it also follows a COMMIT sent as SQL text.
//
// The data sets attached to the connection are listed in DataSets; Rollback refreshes those that
// are browsing, Disconnect closes them, and freeing either side detaches it.
//
// A connection the server ended (ConnectionLost) is made anew by the next call that needs the
// server, once, and that call goes on: a data set's open, a statement, a transaction step. When
// a transaction was open on the lost connection and no error has told of it yet, that call
// raises the loss (ESqlError, sqlmsg::kConnectionLost) instead, and the call after it connects;
// a rollback connects at once (it discards the work anyway). A statement whose connection went
// while it ran is never sent again: it raises the loss and may have run. The new connection
// starts with no transaction or savepoint (a new one when AutoCommit is off) and runs the
// session set-up, so that the session is as the first connect and the login left it. When the
// lost connection had a transaction open, the server rolled it back: once the action that
// connected is over (a queued call), the browsing data sets are read again, as after Rollback,
// and a data set still in edit or insert keeps its typing and is read again after its post or
// cancel.
// Told, once the action is over, that a data set the connection read again after a lost
// transaction could not be read: its rows may still show the lost work (the text is
// sqlmsg::kReadAgainFailed with the reason). The program hands it to its exception handler; with
// none installed the failure is only logged.
using ReadAgainFailureHandler = std::function<void(const Exception &)>;
void setReadAgainFailureHandler(ReadAgainFailureHandler handler);

class TZAbstractConnection : public TComponent
{
    KIV_CLASS(TZAbstractConnection, TComponent)

public:
    const QString &HostName() const { return m_hostName; }
    void SetHostName(const QString &name) { m_hostName = name; }
    int Port() const { return m_port; }
    void SetPort(int port) { m_port = port; }
    const QString &Database() const { return m_database; }
    void SetDatabase(const QString &database) { m_database = database; }
    const QString &User() const { return m_user; }
    void SetUser(const QString &user) { m_user = user; }
    const QString &Password() const { return m_password; }
    void SetPassword(const QString &password) { m_password = password; }
    const QString &Protocol() const { return m_protocol; }
    void SetProtocol(const QString &protocol) { m_protocol = protocol; }
    const QString &Catalog() const { return m_catalog; }
    void SetCatalog(const QString &catalog) { m_catalog = catalog; }
    // Accepted and logged on connect; the client libraries are linked, never loaded from a file
    // a text names.
    const QString &LibraryLocation() const { return m_libraryLocation; }
    void SetLibraryLocation(const QString &location) { m_libraryLocation = location; }
    // name=value lines, kept as given and passed to the driver.
    TStrings *Properties() const;
    void SetProperties(TStrings *lines);
    // Connect asks for user and password: through OnLogin when set, else through the login
    // prompt handler (see loginprompt.h); a cancelled prompt raises EAbort.
    bool LoginPrompt() const { return m_loginPrompt; }
    void SetLoginPrompt(bool prompt) { m_loginPrompt = prompt; }
    bool AutoCommit() const { return m_autoCommit; }
    // Takes effect at the next Connect, Commit or Rollback.
    void SetAutoCommit(bool autoCommit) { m_autoCommit = autoCommit; }
    TZTransactIsolationLevel TransactIsolationLevel() const { return m_isolationLevel; }
    void SetTransactIsolationLevel(TZTransactIsolationLevel level) { m_isolationLevel = level; }
    TZControlsCodePage ControlsCodePage() const { return m_controlsCodePage; }
    void SetControlsCodePage(TZControlsCodePage codePage) { m_controlsCodePage = codePage; }
    bool AutoEncodeStrings() const { return m_autoEncodeStrings; }
    void SetAutoEncodeStrings(bool on) { m_autoEncodeStrings = on; }
    bool Connected() const;
    // While a stored form is read, connecting waits until the form is complete.
    void SetConnected(bool connected);

    // Nothing when connected; after a loss it follows the rule above. Failures raise the
    // driver's error with the server's or client library's text unchanged.
    void Connect();
    // Closes the attached data sets first.
    void Disconnect();

    void StartTransaction();
    void Commit();
    // Then refreshes the browsing data sets; a refresh that fails raises once the others are
    // done (the rollback stands).
    void Rollback();
    // Rollback without the refresh: for undoing work that no attached data set has read.
    void RollbackKeepingDataSets();
    // False when not connected.
    bool InTransaction();
    void Savepoint(const QString &name);
    void RollbackToSavepoint(const QString &name);
    void ReleaseSavepoint(const QString &name);

    int DataSetCount() const { return int(m_dataSets.size()); }
    TDataSet *DataSets(int index) const;

    // The server ended the connection (or the layer gave it up) and no connect has succeeded
    // since.
    bool ConnectionLost() const;
    // ConnectionLost after asking, without waiting, whether the server has ended the idle
    // connection meanwhile. Never connects.
    bool CheckConnectionLost();
    // Runs after every later connect (a reconnect above all), before AfterConnect and before a
    // manual transaction begins: it makes again the session settings that statements made after
    // the connect (the login's). A set-up that fails closes the new connection and raises; the
    // connection then stays lost. Empty: none.
    void setSessionSetup(std::function<void(TZAbstractConnection &)> setup)
    {
        m_sessionSetup = std::move(setup);
    }

    TNotifyEvent BeforeConnect;
    TNotifyEvent AfterConnect;
    TZLoginEvent OnLogin;

    // Seconds Connect waits for the server (0: without end); takes effect at the next Connect.
    int connectTimeout() const { return m_connectTimeout; }
    void setConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    // TCP keepalives of the connection (libpq); take effect at the next Connect.
    const SqlKeepAlive &keepAlive() const { return m_keepAlive; }
    void setKeepAlive(const SqlKeepAlive &keepAlive) { m_keepAlive = keepAlive; }
    // The time limit, in seconds, of every statement on this connection whose data set sets
    // none of its own; 0 means none. Takes effect at once. A statement that runs out of it
    // raises ESqlTimeout and the connection stays usable.
    int statementTimeout() const { return m_statementTimeout; }
    void setStatementTimeout(int seconds);
    // Stops the statement running on this connection (SqlDriver::cancel): from another thread,
    // a timer or a row handler. Answers false when none was running.
    bool cancel();

    // The driver of the present connection (nil before the first Connect).
    SqlDriver *driver() const { return m_driver.get(); }
    // The SQL the protocol speaks, known before Connect.
    SqlDialect dialect() const;
    // Hears every statement that finishes through execute and open.
    void setStatementObserver(std::function<void(const TZStatementTiming &)> observer)
    {
        m_statementObserver = std::move(observer);
    }

    // Statements for the data sets of this layer. Each raises EDatabaseError when not connected.
    SqlExecResult execute(const SqlStatement &statement, const TComponent *origin = nullptr);
    SqlOpenResult open(
        const SqlStatement &statement, SqlRowSink &sink, const TComponent *origin = nullptr);
    // Runs `work`, which sends `statements`, as one unit (SqlDriver::runUnit) unless one of them
    // is transaction control. Errors leave it with the origin's name in front of their text; the
    // server's message stays as it was (ESqlError::serverMessage).
    void runUnit(const TComponent *origin, std::span<const SqlStatement> statements,
        const std::function<void()> &work);

protected:
    explicit TZAbstractConnection(TComponent *owner);
    ~TZAbstractConnection() override;

    void runDestruction() override;
    void Loaded() override;

private:
    friend class TZAbstractRODataset;

    void attachDataSet(TZAbstractRODataset *dataSet);
    void detachDataSet(TZAbstractRODataset *dataSet);
    // The driver, connected again after a loss as the rule above says; `discarding` for a
    // rollback, which has nothing to tell of a lost transaction.
    SqlDriver &liveDriver(bool discarding = false);
    void connectNew();
    SqlConnectParams connectParams();
    void beginIfManual();
    void refreshDataSets();
    // After a connect that replaced a connection lost with its transaction (see above).
    void readAgainLater();
    void readAgainNow();
    // Tells the installed handler, in a queued call, that a data set read again failed.
    static void tellReadAgainFailed(const QString &reason);
    // Whether a post now joins work that may still end unsaved; asks the server nothing.
    bool workOpen() const;
    // The transaction ended: saved (committed), or not (rolled back, refused, lost).
    void workEnded(bool saved);

    QString m_hostName;
    int m_port = 0;
    QString m_database;
    QString m_user;
    QString m_password;
    QString m_protocol;
    QString m_catalog;
    QString m_libraryLocation;
    OwnedPtr<TStringList> m_properties;
    bool m_loginPrompt = false;
    bool m_autoCommit = true;
    TZTransactIsolationLevel m_isolationLevel = tiNone;
    TZControlsCodePage m_controlsCodePage = cCP_UTF8;
    bool m_autoEncodeStrings = false;
    bool m_streamedConnected = false;
    int m_connectTimeout = SqlConnectParams().connectTimeout;
    SqlKeepAlive m_keepAlive;
    int m_statementTimeout = 0;

    std::unique_ptr<SqlDriver> m_driver;
    std::vector<TZAbstractRODataset *> m_dataSets;
    std::function<void(const TZStatementTiming &)> m_statementObserver;
    std::function<void(TZAbstractConnection &)> m_sessionSetup;
    // Units and session set-ups running: the driver must stay (see liveDriver).
    int m_holdDriver = 0;
    bool m_readAgainQueued = false;
};

} // namespace kiv
