#pragma once

#include "script/declarations/tinstancecls.h"

namespace kiv {

// The class of one live component that carries script code: named by SiteClassName, its parent
// the script class of the component's native class, owned by the component.
class TSiteInstanceCls : public TInstanceCls
{
    KIV_CLASS(TSiteInstanceCls, TInstanceCls)

protected:
    using TInstanceCls::TInstanceCls;
};

} // namespace kiv
