#include "data/connections/tconnectioncontrol.h"

#include "data/connections/tconnectioncontrols.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TConnectionControl::describe(ClassBuilder<TConnectionControl> &c)
{
    c.prop(u"Connected"_s, &TConnectionControl::GetConnected).stored(false);
    c.prop(u"DataSetCount"_s, &TConnectionControl::GetDataSetCount).stored(false);
}

TConnectionControl *TConnectionControls::GetControl(int index) const
{
    return static_cast<TConnectionControl *>(TObjectControls::GetControl(index));
}

} // namespace kiv
