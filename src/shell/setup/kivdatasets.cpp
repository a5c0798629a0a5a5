#include "shell/kivdatasets.h"

namespace kiv {

TDescQuery::TDescQuery(TComponent *owner)
    : TKIVZeosQLocation(owner)
{
    SetReadOnly(true);
}

void RegisterDataSetsScriptLib() { }

} // namespace kiv
