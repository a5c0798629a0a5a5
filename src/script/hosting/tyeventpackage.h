#pragma once

#include "script/declarations/teventpackage.h"

#include <cstdint>

namespace kiv {

class TY;
class TYA;

// The adapter of TYNotifyEvent (a TY's BeforeIt, AfterIt and OnScanIt): the routine's result,
// converted to a 32-bit integer, is the event's result.
class TYEventPackage : public TEventPackage
{
    KIV_CLASS(TYEventPackage, TEventPackage)

public:
    static void describe(ClassBuilder<TYEventPackage> &c);
    // Sender and Args as object values, Res as a 32-bit integer.
    std::int32_t MYNotifyEvent(TY *sender, TYA *args, std::int32_t res);

protected:
    using TEventPackage::TEventPackage;
};

} // namespace kiv
