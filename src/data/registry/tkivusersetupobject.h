#pragma once

#include "platform/classes/tobject.h"

namespace kiv {

// A per-user setup object of a list; the class is a base for such objects and holds nothing.
class TKIVUserSetupObject : public TObject
{
    KIV_CLASS(TKIVUserSetupObject, TObject)

protected:
    TKIVUserSetupObject() = default;
};

} // namespace kiv
