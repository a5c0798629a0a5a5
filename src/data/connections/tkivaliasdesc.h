#pragma once

#include "data/connections/taliasdesc.h"

namespace kiv {

// The item class of the program's alias list.
class TKIVAliasDesc : public TAliasDesc
{
    KIV_CLASS(TKIVAliasDesc, TAliasDesc)

protected:
    using TAliasDesc::TAliasDesc;
};

} // namespace kiv
