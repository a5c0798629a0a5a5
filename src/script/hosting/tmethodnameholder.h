#pragma once

#include "platform/classes/tcomponent.h"
#include "platform/classes/weakref.h"

#include <QString>

namespace kiv {

// A handler name met while a component text was read: the event keeps the holder as its code
// (it fires nothing meanwhile) until the preparation binds it to a routine.
struct TMethodNameHolder
{
    // The reading root's published method of the name; nil when none.
    const void *Method = nullptr;
    QString Name;
    WeakRef<TComponent> Root;
};

} // namespace kiv
