#include "data/connections/tconndesc.h"

#include "data/connections/tconnectioncontrol.h"
#include "env/databasekind.h"
#include "env/trootenv.h"
#include "foundation/kivsys.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

struct SuffixRule
{
    const char16_t *suffix;
    const char16_t *driver;
    TDatabaseKind kind; // Unknown: the kind stays as it is
};

// Searched in this order; the first suffix the database name contains decides.
const SuffixRule kSuffixRules[] = {
    {u"_ORA", u"ORACLE", TDatabaseKind::Oracle},
    {u"_IB", u"INTERBASE", TDatabaseKind::Unknown},
    {u"_MSS", u"MSSQL", TDatabaseKind::Other},
    {u"_SYB", u"SYBASE", TDatabaseKind::Unknown},
    {u"_INF", u"INFORMIX", TDatabaseKind::Unknown},
    {u"_DB2", u"DB2", TDatabaseKind::Unknown},
    {u"_ADO", u"ADO", TDatabaseKind::Other},
    {u"_PGS", u"PGS", TDatabaseKind::PostgreSQL},
    {u"_MYS", u"MYS", TDatabaseKind::Unknown},
};

// Savepoint names are unique in the process, so scopes of two descriptors on one connection
// never take each other's marks.
QString nextSavepointName()
{
    static int counter = 0;
    return u"kiv_scope_"_s + QString::number(++counter);
}

} // namespace

void TConnDesc::describe(ClassBuilder<TConnDesc> &c)
{
    c.implements<ITransactionControl>();
    c.prop(u"CaseSensitive"_s, &TConnDesc::CaseSensitive);
    c.prop(u"DriverName"_s, &TConnDesc::DriverName);
    c.prop(u"InternalDatabaseName"_s, &TConnDesc::InternalDatabaseName);
    c.prop(u"ParamPrefix"_s, &TConnDesc::ParamPrefix);
    c.prop(u"SelectProcKind"_s, &TConnDesc::SelectProcKind, &TConnDesc::SetSelectProcKind);
}

void TConnDesc::SetSelectProcKind(TSelectProcKind kind)
{
    if (kind == spkUnknown && !m_internalDatabaseName.isEmpty()) {
        if (m_driverName.compare(u"ORACLE"_s, Qt::CaseInsensitive) == 0)
            kind = spkCursor;
        else if (m_driverName == u"ADO"_s)
            kind = spkExec;
        else
            kind = spkSelect;
    }
    m_selectProcKind = kind;
    m_paramPrefix = kind == spkExec ? u"@"_s : QString();
}

void TConnDesc::SetName(const QString &name)
{
    const QString upper = name.toUpper();
    m_caseSensitive = name != upper;
    inherited::SetName(upper);
}

void TConnDesc::SetDatabase(const QString &databaseName, const QString &driverName)
{
    m_internalDatabaseName = databaseName.trimmed();
    m_driverName = driverName;
}

std::vector<TConnectionControl *> TConnDesc::trnControls() const
{
    std::vector<TConnectionControl *> found;
    TConnectionControls *controls = ObjectControls();
    for (int i = 0; controls && i < controls->Count(); ++i) {
        TConnectionControl *control = controls->GetControl(i);
        if (QueryObjectInterface<ITrnControl>(control))
            found.push_back(control);
    }
    return found;
}

ITrnControl *TConnDesc::trnOf(const Mark &mark)
{
    return QueryObjectInterface<ITrnControl>(mark.control.get());
}

bool TConnDesc::commitsAtScopeEnd() const
{
    IrTrnCtrl *actions = RootService<IrTrnCtrl>();
    return m_autoCommit || !actions || !actions->GetState();
}

// Lost work counts as pending: it waits for the user's rollback.
void TConnDesc::reportOpenTransaction() const
{
    IrTrnCtrl *actions = RootService<IrTrnCtrl>();
    if (!actions)
        return;
    bool open = false;
    for (TConnectionControl *control : trnControls())
        open = open || QueryObjectInterface<ITrnControl>(control)->InTransaction()
            || control->LostWork();
    actions->SetPending(open);
}

void TConnDesc::BeginScope()
{
    Scope scope;
    QString savepoint;
    for (TConnectionControl *control : trnControls()) {
        auto *trn = QueryObjectInterface<ITrnControl>(control);
        if (trn->InTransaction()) {
            if (savepoint.isEmpty())
                savepoint = nextSavepointName();
            trn->SetSavepoint(savepoint);
            scope.push_back({control, MarkKind::Savepoint, savepoint});
        } else {
            trn->StartTransaction();
            scope.push_back({control, MarkKind::StartedTransaction, {}});
        }
    }
    m_scopes.push_back(std::move(scope));
    reportOpenTransaction();
}

std::optional<TConnDesc::Scope> TConnDesc::takeScope()
{
    if (m_scopes.empty())
        return std::nullopt;
    Scope scope = std::move(m_scopes.back());
    m_scopes.pop_back();
    return scope;
}

void TConnDesc::EndScope()
{
    const std::optional<Scope> scope = takeScope();
    if (!scope)
        return;
    for (const Mark &mark : *scope) {
        ITrnControl *trn = trnOf(mark);
        if (trn && mark.kind == MarkKind::Savepoint)
            trn->ReleaseSavepoint(mark.savepoint);
    }
    if (!m_scopes.empty() || !commitsAtScopeEnd())
        return;
    if (IrTrnCtrl *actions = RootService<IrTrnCtrl>())
        actions->Commit();
    // Nobody commits this period by hand: the error is its report.
    CommitControls(trnControls(), LostWorkMark::Forgotten);
    reportOpenTransaction();
}

void TConnDesc::CancelScope()
{
    const std::optional<Scope> scope = takeScope();
    if (!scope)
        return;
    for (const Mark &mark : *scope) {
        ITrnControl *trn = trnOf(mark);
        // A savepoint lives only inside its transaction: one that ended, or went with a lost
        // connection, left nothing to return to.
        if (!trn || !trn->InTransaction())
            continue;
        if (mark.kind == MarkKind::Savepoint) {
            trn->RollbackToSavepoint(mark.savepoint);
            trn->ReleaseSavepoint(mark.savepoint);
        } else {
            // What the data sets show was read before the scope: the rollback brings the
            // stored rows back to it. A re-read here would post a row that is still being
            // edited (the one whose refused write is being undone), and again.
            trn->RollbackOwnWork();
        }
    }
    // The period ends with its step: the step's own error has told of the loss.
    if (m_scopes.empty() && commitsAtScopeEnd()) {
        for (TConnectionControl *control : trnControls())
            control->ForgetLostWork();
    }
    reportOpenTransaction();
}

void SetServerKindFromName(
    TConnDesc *connDesc, const QString &databaseName, const QString &driverName)
{
    QString driver = driverName;
    if (driver.isEmpty()) {
        for (const SuffixRule &rule : kSuffixRules) {
            if (!databaseName.contains(QStringView(rule.suffix)))
                continue;
            driver = QString::fromUtf16(rule.driver);
            if (rule.kind != TDatabaseKind::Unknown)
                SetServerKind(rule.kind);
            break;
        }
    }
    connDesc->SetDatabase(databaseName, driver);
    connDesc->SetAutoCommit(IsOracle() || databaseName != databaseName.trimmed());
    connDesc->SetSelectProcKind(spkUnknown);
}

} // namespace kiv
