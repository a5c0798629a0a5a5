#pragma once

#include "script/declarations/teventpackage.h"

namespace kiv {

// The adapter of TNotifyEvent: stored forms bind OnClick, OnChange and the packs' OnStart to
// their script routines through it.
class TNotifyEventPackage : public TEventPackage
{
    KIV_CLASS(TNotifyEventPackage, TEventPackage)

public:
    static void describe(ClassBuilder<TNotifyEventPackage> &c);
    // Calls the routine with the sender as an object value.
    void MNotifyEvent(TObject *sender);

protected:
    using TEventPackage::TEventPackage;
};

} // namespace kiv
