/*
 * Narrows the inherited controls to list controls by a checked cast on lookup.
 */
#include "data/bindings/tlistcontrols.h"

#include "data/bindings/tlistcontrol.h"
#include "foundation/kivsys.h"

namespace kiv {

TListControl *TListControls::GetListControl(int index) const
{
    return AsClassOrNil<TListControl>(GetControl(index));
}

} // namespace kiv
