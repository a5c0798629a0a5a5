#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tpersistent.h"

namespace kiv {

// Base of fonts, pens and brushes: every change fires OnChange (the owning control or canvas
// applies it).
class TGraphicsObject : public TPersistent
{
    KIV_CLASS(TGraphicsObject, TPersistent)

public:
    TNotifyEvent OnChange;

protected:
    TGraphicsObject() = default;
    virtual void Changed();
    // Sets a member and fires Changed when it differs.
    template<class V> void change(V &member, const V &value)
    {
        if (member == value)
            return;
        member = value;
        Changed();
    }
};

} // namespace kiv
