#pragma once

#include "script/declarations/teventitem.h"

namespace kiv {

// Base of the event adapters. An adapter class serves the event types for which it publishes a
// method named "M" and the type's name without its first letter (MYNotifyEvent for
// TYNotifyEvent). An instance is owned by the component whose event it serves, with that
// component as its parent; firing calls the entry with the parent as instance.
class TEventPackage : public TEventItem
{
    KIV_CLASS(TEventPackage, TEventItem)

public:
    // Calls the entry with args[0..high]; the arguments are cleared afterwards.
    Variant Fire(Variant *args, int high);
    // As Fire, the sender (as an object value) first put into args[0].
    Variant FireFrom(TObject *sender, Variant *args, int high);

protected:
    using TEventItem::TEventItem;
};

} // namespace kiv
