/*
 * Reads the ALIASES rows into an alias list through a query that picks its own text. The text
 * depends on the server kind, which prepareSQL takes from the connection string; this is tried at
 * creation, on a new connection, after loading and just before the open. OpenCursor turns a failed
 * open into a message and a request to end the program, while DoAfterOpen fills the list after a
 * successful one. KeepLoginSession sends the same session settings again for later sessions.
 */
#include "data/connections/tkivaliasestable.h"

#include "data/connections/getconnection.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datamessages.h"
#include "env/databasekind.h"
#include "env/scriptregistration.h"
#include "env/trootenv.h"
#include "foundation/kivmsg.h"
#include "foundation/kivparam.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/tstrings.h"
#include "platform/classes/twriter.h"
#include "platform/core/exceptions.h"
#include "platform/sql/esqlerror.h"
#include "platform/sql/tzabstractconnection.h"
#include "platform/ui/terminateapplication.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

bool &aliasesLoaded()
{
    static bool loaded = false;
    return loaded;
}

const QString kAliasesSelect = u"select * from ALIASES"_s;

int aliasesNoCount()
{
    IrParams *params = RootEnv() ? RootEnv()->service<IrParams>() : nullptr;
    return params ? params->ReadInteger(u"CONNECTION"_s, u"NOCOUNT"_s, 0) : 0;
}

// The server's "no such table": PostgreSQL's SQLSTATE, SQL Server's message number.
bool isMissingTable(const Exception &e)
{
    const auto *sql = dynamic_cast<const ESqlError *>(&e);
    return sql && (sql->nativeCode() == u"42P01"_s || sql->nativeNumber() == 208);
}

} // namespace

void TKIVAliasesTable::describe(ClassBuilder<TKIVAliasesTable> &c)
{
    c.prop(u"ConnectionString"_s, &TKIVAliasesTable::ConnectionString,
        &TKIVAliasesTable::SetConnectionString);
}

TKIVAliasesTable::TKIVAliasesTable(TComponent *owner)
    : TZQuery(owner)
{
    SetReadOnly(true);
}

void TKIVAliasesTable::Init()
{
    inherited::Init();
    SetName(u"_"_s + ObjectToStr(this));
    prepareSQL();
}

bool TKIVAliasesTable::HasAutomaticName() const
{
    return Name() == u"_"_s + ObjectToStr(const_cast<TKIVAliasesTable *>(this));
}

void TKIVAliasesTable::WriteState(TWriter *writer)
{
    if (!HasAutomaticName())
        inherited::WriteState(writer);
}

void TKIVAliasesTable::SetConnectionString(const QString &text)
{
    m_connectionString = text;
    ApplyConnectionTextToIdle(Connection(), text);
}

void TKIVAliasesTable::SetConnection(TZAbstractConnection *connection)
{
    TZQuery::SetConnection(connection);
    prepareSQL();
}

void TKIVAliasesTable::prepareSQL()
{
    if (m_sqlPrepared)
        return;
    // The flag stays false here, so a later call can still choose the final text; once it is set,
    // the text is not touched again.
    if (!Connection() || m_connectionString.isEmpty()) {
        SQL()->SetText(kAliasesSelect);
        return;
    }
    // Must come first: AliasesSessionSettings reads the server kind that this call sets.
    SetDatabaseKind(m_connectionString);
    const QString settings = AliasesSessionSettings();
    // On SQL Server without the nocount part this gives "set dateformat ymd; set ansi_warnings
    // off; select * from ALIASES".
    SQL()->SetText(settings.isEmpty() ? kAliasesSelect : settings + u"; "_s + kAliasesSelect);
    m_sqlPrepared = true;
}

void TKIVAliasesTable::Loaded()
{
    try {
        inherited::Loaded();
        prepareSQL();
    } catch (const Exception &e) {
        // The error is shown and goes no further, so the caller's loading continues.
        ShowExceptionAttention(u"Ошибка загрузки"_s, &e);
    }
}

void TKIVAliasesTable::DoBeforeOpen()
{
    // SetConnectionString does not prepare the text, so a string set after the connection takes
    // effect here.
    prepareSQL();
    inherited::DoBeforeOpen();
}

void TKIVAliasesTable::OpenCursor()
{
    try {
        inherited::OpenCursor();
    } catch (const EAbort &) {
        // A silent abort is neither shown nor a reason to end the application.
        throw;
    } catch (const Exception &e) {
        // The server's own words alone do not tell the user that the database is not the
        // program's, nor which right the login lacks.
        QString lead = isMissingTable(e) ? QString::fromUtf16(datamsg::kNoProgramSetup)
                                         : SetupTableFailureLead(u"ALIASES"_s,
                                             Connection() ? Connection()->User() : QString(), e);
        // For any other cause the lead is empty and gets no line break.
        if (!lead.isEmpty())
            lead += u'\n';
        ShowExceptionAttention(lead + u"Ошибка создания курсора:"_s, &e);
        TerminateApplication();
        // The message has been shown already, so callers get the silent exception with the same
        // text.
        throw EAbort(e.message());
    }
}

void TKIVAliasesTable::DoAfterOpen()
{
    inherited::DoAfterOpen();
    TKIVAliasList *list = AliasListOf(Owner());
    list->LoadFromDataSet(this, true);
    if (!ComponentState().contains(csDesigning))
        Close();
    // Reached only when the rows were loaded without an exception.
    aliasesLoaded() = true;
}

QString AliasesSessionSettings()
{
    const TDatabaseKindRecord &kind = DatabaseKind();
    // Other is the kind that gets the SQL Server settings.
    if (kind.Kind != TDatabaseKind::Other)
        return {};
    const QString settings = u"set dateformat ymd; set ansi_warnings off"_s;
    // The condition is the whole "or" expression: either part alone puts nocount in front.
    return kind.SqlOledb || aliasesNoCount() == 1 ? u"set nocount on; "_s + settings : settings;
}

void KeepLoginSession(TZAbstractConnection *connection, std::function<void()> check)
{
    if (!connection)
        return;
    // The settings are fixed now, by the present server kind, and not worked out again at a later
    // connect. If sending them raises, the check does not run.
    connection->setSessionSetup(
        [settings = AliasesSessionSettings(), check = std::move(check)](TZAbstractConnection &c) {
            if (!settings.isEmpty())
                c.execute(SqlStatement {settings, {}, SqlStatement::kConnectionTimeout});
            if (check)
                check();
        });
}

bool IsPermissionDenied(const Exception &e)
{
    const auto *sql = dynamic_cast<const ESqlError *>(&e);
    return sql && (sql->nativeCode() == u"42501"_s || sql->nativeNumber() == 229);
}

QString SetupTableFailureLead(const QString &table, const QString &login, const Exception &e)
{
    if (isMissingTable(e))
        return QString::fromUtf16(datamsg::kSetupTableMissing).arg(table);
    if (IsPermissionDenied(e))
        return QString::fromUtf16(datamsg::kSetupTableNoRight).arg(table, login);
    return {};
}

bool AliasesTableLoaded()
{
    return aliasesLoaded();
}

void ResetAliasesTableLoaded()
{
    aliasesLoaded() = false;
}

void RegisterAliasesTable()
{
    RegisterClasses({TKIVAliasesTable::classInfo()});
    if (RootEnv() && RootEnv()->Host())
        RegisterScriptClasses({TKIVAliasesTable::classInfo()});
}

} // namespace kiv
