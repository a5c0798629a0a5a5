#pragma once

#include "platform/core/interface.h"

#include <QString>

namespace kiv {

class TListDesc;
class TPropDescList;

// What a list descriptor offers to code that holds it as an interface.
class IListDesc : public virtual IInterface
{
public:
    KIV_INTERFACE("{86032302-41A2-42B4-98D7-5BB84B52C939}", IListDesc)
    virtual QString GetParams() = 0;
    virtual TPropDescList *GetProps() = 0;
    virtual TListDesc *GetListDescObject() = 0;
};

} // namespace kiv
