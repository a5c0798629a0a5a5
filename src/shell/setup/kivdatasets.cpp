/*
 * Makes both setup data sets read whole results from construction, and the query read-only too.
 */
#include "shell/setup/kivdatasets.h"

namespace kiv {

TDescTable::TDescTable(TComponent *owner)
    : TKIVZeosTLocation(owner)
{
    setWholeResult(true);
}

TDescQuery::TDescQuery(TComponent *owner)
    : TKIVZeosQLocation(owner)
{
    SetReadOnly(true);
    setWholeResult(true);
}

void RegisterDataSetsScriptLib() { }

} // namespace kiv
