#include "platform/sql/tzabstractconnection.h"

#include "platform/classes/tstringlist.h"
#include "platform/classes/weakref.h"
#include "platform/core/deferredwork.h"
#include "platform/core/exceptions.h"
#include "platform/db/dbmessages.h"
#include "platform/sql/esqlerror.h"
#include "platform/sql/sqlmessages.h"
#include "platform/sql/sqltext.h"
#include "platform/sql/tzabstractrodataset.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>
#include <utility>

namespace kiv {
namespace {

// The origin's name in front of the text, as DatabaseError writes it; a text that has it already
// stays.
QString namedText(const TComponent *origin, const QString &text)
{
    if (!origin || origin->Name().isEmpty())
        return text;
    const QString prefix = origin->Name() + QStringLiteral(": ");
    return text.startsWith(prefix) ? text : prefix + text;
}

ESqlError::Details namedDetails(const TComponent *origin, ESqlError::Details details)
{
    if (origin && !origin->Name().isEmpty())
        details.origin = origin->Name();
    return details;
}

// While the driver runs a unit or the session set-up it stays: a loss then is raised, never
// connected again from inside.
class HoldDriver
{
public:
    explicit HoldDriver(int &depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~HoldDriver() { --m_depth; }
    HoldDriver(const HoldDriver &) = delete;
    HoldDriver &operator=(const HoldDriver &) = delete;

private:
    int &m_depth;
};

} // namespace

TZAbstractConnection::TZAbstractConnection(TComponent *owner)
    : TComponent(owner)
    , m_properties(TStringList::Create())
{ }

TZAbstractConnection::~TZAbstractConnection() = default;

void TZAbstractConnection::runDestruction()
{
    Destroying();
    for (TZAbstractRODataset *dataSet : std::vector<TZAbstractRODataset *>(m_dataSets))
        dataSet->SetConnection(nullptr);
    m_dataSets.clear();
    m_driver.reset();
    TComponent::runDestruction();
}

void TZAbstractConnection::Loaded()
{
    TComponent::Loaded();
    if (std::exchange(m_streamedConnected, false))
        Connect();
}

TStrings *TZAbstractConnection::Properties() const
{
    return m_properties.get();
}

void TZAbstractConnection::SetProperties(TStrings *lines)
{
    m_properties->Assign(lines);
}

bool TZAbstractConnection::Connected() const
{
    return m_driver && m_driver->isConnected();
}

void TZAbstractConnection::SetConnected(bool connected)
{
    if (ComponentState().contains(csLoading)) {
        m_streamedConnected = connected;
        return;
    }
    if (connected)
        Connect();
    else
        Disconnect();
}

SqlDialect TZAbstractConnection::dialect() const
{
    if (m_driver)
        return m_driver->dialect();
    return m_protocol.contains(u"mssql", Qt::CaseInsensitive) ? SqlDialect::SqlServer
                                                              : SqlDialect::PostgreSQL;
}

SqlConnectParams TZAbstractConnection::connectParams()
{
    SqlConnectParams params;
    params.hostName = m_hostName;
    params.port = m_port;
    params.database = m_database;
    params.user = m_user;
    params.password = m_password;
    params.catalog = m_catalog;
    params.libraryLocation = m_libraryLocation;
    for (int i = 0; i < m_properties->Count(); ++i)
        params.properties.append(m_properties->Strings(i));
    params.isolationLevel = m_isolationLevel;
    params.connectTimeout = m_connectTimeout;
    params.keepAlive = m_keepAlive;
    params.statementTimeout = m_statementTimeout;
    if (m_loginPrompt) {
        if (OnLogin)
            OnLogin(this, params.user, params.password);
        else
            params.loginPrompt = true;
    }
    return params;
}

void TZAbstractConnection::setStatementTimeout(int seconds)
{
    m_statementTimeout = seconds > 0 ? seconds : 0;
    if (m_driver)
        m_driver->setStatementTimeout(m_statementTimeout);
}

bool TZAbstractConnection::cancel()
{
    SqlDriver *driver = m_driver.get();
    return driver && driver->cancel();
}

bool TZAbstractConnection::ConnectionLost() const
{
    return m_driver && m_driver->isLost();
}

bool TZAbstractConnection::CheckConnectionLost()
{
    if (m_driver)
        m_driver->checkAlive();
    return ConnectionLost();
}

void TZAbstractConnection::Connect()
{
    if (m_driver && (m_driver->isConnected() || m_driver->isLost()))
        liveDriver();
    else
        connectNew();
}

// The new driver replaces the old one only once connected, and the old one goes last, so that a
// failed connect or set-up leaves the connection as it was (lost, or never connected).
void TZAbstractConnection::connectNew()
{
    if (BeforeConnect)
        BeforeConnect(this);
    std::unique_ptr<SqlDriver> driver = newSqlDriver(m_protocol);
    driver->connect(connectParams());
    const bool workLost = m_driver && m_driver->isLost() && m_driver->lostTransaction();
    std::unique_ptr<SqlDriver> previous = std::exchange(m_driver, std::move(driver));
    try {
        if (m_sessionSetup) {
            const HoldDriver hold(m_holdDriver);
            m_sessionSetup(*this);
        }
        if (!m_autoCommit)
            m_driver->startTransaction();
    } catch (...) {
        std::swap(m_driver, previous);
        throw;
    }
    previous.reset();
    if (workLost) {
        workEnded(false);
        readAgainLater();
    }
    if (AfterConnect)
        AfterConnect(this);
}

// The rows of the lost transaction's work are gone from the server, but the data sets still show
// them with the values (and row versions) their posts gave them. They are read again only once
// the action that connected is over: it may be a data set's own post, delete or open, which a
// refresh from inside would pull the rows from under.
void TZAbstractConnection::readAgainLater()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (m_readAgainQueued || !application)
        return;
    m_readAgainQueued = true;
    const WeakRef<TZAbstractConnection> self(this);
    postDeferredCall(application, [self] {
        if (TZAbstractConnection *connection = self.get())
            connection->readAgainNow();
    });
}

namespace {

ReadAgainFailureHandler &installedReadAgainFailureHandler()
{
    static ReadAgainFailureHandler handler;
    return handler;
}

} // namespace

void setReadAgainFailureHandler(ReadAgainFailureHandler handler)
{
    installedReadAgainFailureHandler() = std::move(handler);
}

// In a queued call: the read may have failed inside a post, which a box must not interrupt.
void TZAbstractConnection::tellReadAgainFailed(const QString &reason)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!installedReadAgainFailureHandler() || !application)
        return;
    const QString text = QString::fromUtf16(sqlmsg::kReadAgainFailed) + u'\n' + reason;
    postDeferredCall(application, [text] {
        if (const ReadAgainFailureHandler &handler = installedReadAgainFailureHandler())
            handler(EDatabaseError(text));
    });
}

void TZAbstractConnection::readAgainNow()
{
    m_readAgainQueued = false;
    for (TZAbstractRODataset *dataSet : std::vector<TZAbstractRODataset *>(m_dataSets)) {
        if (std::find(m_dataSets.begin(), m_dataSets.end(), dataSet) == m_dataSets.end()
            || !dataSet->Active())
            continue;
        dataSet->m_readAgain = true;
        dataSet->readAgainWhenBrowsing();
    }
}

SqlDriver &TZAbstractConnection::liveDriver(bool discarding)
{
    if (m_driver && m_driver->checkAlive())
        return *m_driver;
    if (!m_driver || !m_driver->isLost())
        throw EDatabaseError(QString::fromUtf16(sqlmsg::kNotConnected));
    if ((m_driver->lossUntold() && !discarding) || m_holdDriver > 0) {
        // Told once; the next call connects.
        m_driver->markLossTold();
        ESqlError::Details details;
        details.serverMessage = m_driver->lossText();
        throw ESqlError(
            QString::fromUtf16(sqlmsg::kConnectionLost) + u'\n' + m_driver->lossText(), details);
    }
    connectNew();
    return *m_driver;
}

void TZAbstractConnection::Disconnect()
{
    if (!m_driver)
        return;
    for (TZAbstractRODataset *dataSet : std::vector<TZAbstractRODataset *>(m_dataSets))
        dataSet->Close();
    m_driver->disconnect();
    m_driver.reset();
}

void TZAbstractConnection::beginIfManual()
{
    if (!m_autoCommit && !m_driver->inTransaction())
        m_driver->startTransaction();
}

void TZAbstractConnection::StartTransaction()
{
    liveDriver().startTransaction();
}

// A COMMIT the server refuses ends its transaction as a rollback does: the browsing data sets
// are read again, as after Rollback, so that no row shows a value (or a row version) of the work
// that is gone. Only the refusal is raised; a refresh that fails on the way is dropped.
void TZAbstractConnection::Commit()
{
    SqlDriver &driver = liveDriver();
    try {
        driver.commit();
    } catch (...) {
        try {
            if (!driver.inTransaction()) {
                workEnded(false);
                refreshDataSets();
            }
        } catch (...) { }
        throw;
    }
    workEnded(true);
    beginIfManual();
}

void TZAbstractConnection::Rollback()
{
    RollbackKeepingDataSets();
    refreshDataSets();
}

void TZAbstractConnection::RollbackKeepingDataSets()
{
    liveDriver(true).rollback();
    workEnded(false);
    beginIfManual();
}

bool TZAbstractConnection::workOpen() const
{
    if (!m_driver || !m_driver->isConnected())
        return false;
    return m_driver->transactionLevel() > 0
        || (dialect() == SqlDialect::PostgreSQL && m_driver->inTransaction());
}

void TZAbstractConnection::workEnded(bool saved)
{
    for (TZAbstractRODataset *dataSet : m_dataSets)
        dataSet->workEnded(saved);
}

// Every browsing data set is refreshed even when one fails; the first failure is raised after.
// One in edit or insert keeps the typing and is read again after its post, cancel or deletion.
void TZAbstractConnection::refreshDataSets()
{
    std::exception_ptr failure;
    for (TZAbstractRODataset *dataSet : std::vector<TZAbstractRODataset *>(m_dataSets)) {
        if (std::find(m_dataSets.begin(), m_dataSets.end(), dataSet) == m_dataSets.end())
            continue;
        if (dataSet->State() != dsBrowse) {
            dataSet->m_readAgain = dataSet->Active();
            continue;
        }
        try {
            dataSet->Refresh();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

bool TZAbstractConnection::InTransaction()
{
    return m_driver && m_driver->checkAlive() && m_driver->inTransaction();
}

void TZAbstractConnection::Savepoint(const QString &name)
{
    liveDriver().savepoint(name);
}

void TZAbstractConnection::RollbackToSavepoint(const QString &name)
{
    liveDriver().rollbackToSavepoint(name);
}

void TZAbstractConnection::ReleaseSavepoint(const QString &name)
{
    liveDriver().releaseSavepoint(name);
}

TDataSet *TZAbstractConnection::DataSets(int index) const
{
    return m_dataSets.at(std::size_t(index));
}

void TZAbstractConnection::attachDataSet(TZAbstractRODataset *dataSet)
{
    if (std::find(m_dataSets.begin(), m_dataSets.end(), dataSet) == m_dataSets.end())
        m_dataSets.push_back(dataSet);
}

void TZAbstractConnection::detachDataSet(TZAbstractRODataset *dataSet)
{
    std::erase(m_dataSets, dataSet);
}

SqlExecResult TZAbstractConnection::execute(const SqlStatement &statement, const TComponent *origin)
{
    const SqlExecResult result = liveDriver().execute(statement);
    if (m_statementObserver)
        m_statementObserver({statement.text, result.elapsedMs, result.rowsAffected, origin});
    return result;
}

SqlOpenResult TZAbstractConnection::open(
    const SqlStatement &statement, SqlRowSink &sink, const TComponent *origin)
{
    const SqlOpenResult result = liveDriver().open(statement, sink);
    if (m_statementObserver)
        m_statementObserver({statement.text, result.elapsedMs, result.rowCount, origin});
    return result;
}

void TZAbstractConnection::runUnit(const TComponent *origin,
    std::span<const SqlStatement> statements, const std::function<void()> &work)
{
    try {
        SqlDriver &driver = liveDriver();
        const HoldDriver hold(m_holdDriver);
        const bool control = std::any_of(statements.begin(), statements.end(),
            [&](const SqlStatement &s) { return isTransactionControl(s.text, driver.dialect()); });
        if (control)
            work();
        else
            driver.runUnit(work);
    } catch (const ESqlTimeout &e) {
        throw ESqlTimeout(namedText(origin, e.message()), namedDetails(origin, e.details()));
    } catch (const ESqlError &e) {
        throw ESqlError(namedText(origin, e.message()), namedDetails(origin, e.details()));
    } catch (const EDatabaseError &e) {
        if (!origin || origin->Name().isEmpty())
            DatabaseError(e.message());
        // Named once, as a data-set error of the origin.
        const QString prefix = origin->Name() + QStringLiteral(": ");
        const QString &text = e.message();
        DatabaseError(text.startsWith(prefix) ? text.mid(prefix.size()) : text, origin);
    }
}

} // namespace kiv
