#include "shell/setup/kivdatasets.h"

namespace kiv {

TDescQuery::TDescQuery(TComponent *owner)
    : TKIVZeosQLocation(owner)
{
    SetReadOnly(true);
}

void RegisterDataSetsScriptLib() { }

} // namespace kiv
