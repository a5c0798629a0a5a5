#include "shell/setup/kivlib04.h"

#include "data/registry/tkivdesclist.h"
#include "env/databasekind.h"
#include "foundation/kivlog.h"
#include "platform/classes/tstrings.h"
#include "platform/sql/tzreadonlyquery.h"

namespace kiv {

using namespace Qt::StringLiterals;

QString TKIVDescTable::ViewProbeText(const QString &tableName)
{
    // The names are the setup's own constants; quoted all the same, so that no name can end
    // the literal.
    QString quoted = u"SETUP_"_s + tableName + u"_V"_s;
    quoted.replace(u"'"_s, u"''"_s);
    return u"EXEC SP_TABLES '"_s + quoted + u"','dbo',NULL,\"'VIEW'\""_s;
}

bool TKIVDescTable::viewExists(const QString &tableName)
{
    OwnedPtr<TZReadOnlyQuery> probe(TZReadOnlyQuery::Create(nullptr));
    probe->SetConnection(Connection());
    probe->SQL()->SetText(ViewProbeText(tableName));
    probe->Open();
    return !probe->IsEmpty();
}

void TKIVDescTable::DoBeforeOpen()
{
    inherited::DoBeforeOpen();
    if (ComponentState().contains(csDesigning))
        return;
    const QString name = TableName();
    bool useView = false;
    switch (DatabaseKind().Kind) {
    case TDatabaseKind::Other:
        useView = viewExists(name);
        break;
    case TDatabaseKind::Oracle:
    case TDatabaseKind::PostgreSQL:
        useView = true;
        break;
    case TDatabaseKind::Unknown:
        break;
    }
    if (useView) {
        m_givenName = name;
        m_viewChosen = true;
        SetTableName(name + u"_V"_s);
    }
    // The log names the table or view read, so that a wrong prefix shows.
    DebugHook(u"before "_s + Name() + u".DoBeforeOpen: "_s + SQL()->Text());
}

void TKIVDescTable::DoAfterOpen()
{
    inherited::DoAfterOpen();
    LoadDescriptors();
    DescLists()->ResolveLinks();
}

void TKIVDescTable::DoAfterClose()
{
    inherited::DoAfterClose();
    // A second open starts from the given name, not from its view.
    if (m_viewChosen) {
        m_viewChosen = false;
        SetTableName(m_givenName);
    }
}

void TKIVListsTable::LoadDescriptors()
{
    if (Active())
        DescLists()->LoadListsFrom(this);
}

void TKIVListFieldsTable::LoadDescriptors()
{
    if (Active())
        DescLists()->LoadPropsFrom(this);
}

} // namespace kiv
