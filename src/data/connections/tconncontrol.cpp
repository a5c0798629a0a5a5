/*
 * Lets code that holds just a component reach its connection control through IConnControl, and
 * from there the connection descriptor, with nil where either is missing.
 */
#include "data/connections/tconncontrol.h"

#include "data/connections/tconnectiondesc.h"
#include "foundation/kivsys.h"

namespace kiv {

void TConnControl::describe(ClassBuilder<TConnControl> &c)
{
    c.implements<IConnControl>();
}

TConnectionDesc *TConnControl::GetConnectionDesc()
{
    return AsClassOrNil<TConnectionDesc>(Desc());
}

TConnControl *ConnControlOf(TComponent *component)
{
    auto *control = QueryObjectInterface<IConnControl>(component);
    return control ? control->GetConnControl() : nullptr;
}

} // namespace kiv
