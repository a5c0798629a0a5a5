/*
 * Builds the alias list from a data set, one pass over its rows, and looks aliases up by name. The
 * loaded flag switches FindAlias from creating unknown names to requiring them.
 */
#include "data/connections/taliasdesclist.h"

#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TAliasDescList::LoadFromDataSet(TDataSet *dataSet, bool useFirstForBlank)
{
    if (m_loaded)
        return;
    TField *rootId = dataSet->FindField(u"ROOTID"_s);
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        const QString name = rootId ? rootId->AsString() : QString();
        TAliasDesc *alias = nullptr;
        if (!name.trimmed().isEmpty())
            alias = ForceAlias(name);
        else if (useFirstForBlank)
            alias = AliasAt(0);
        if (alias)
            alias->LoadFromRow(dataSet);
    }
    // Set after the last row, so an exception on the way leaves the list open to another load, and
    // FindAlias can still create aliases while rows are being read.
    m_loaded = true;
}

TAliasDesc *TAliasDescList::FindAlias(const QString &name)
{
    if (name.trimmed().isEmpty() || m_loaded)
        return static_cast<TAliasDesc *>(ItemByName(name));
    return ForceAlias(name);
}

TAliasDesc *TAliasDescList::ForceAlias(const QString &name)
{
    return static_cast<TAliasDesc *>(ForceItem(name));
}

} // namespace kiv
