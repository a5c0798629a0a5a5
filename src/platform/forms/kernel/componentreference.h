#pragma once

#include "platform/classes/tcomponent.h"

namespace kiv {

// Points `field` of `holder` at `value`, moving the free notification from the old component to
// the new one (the holder's Notification clears the field when the component goes). Answers
// whether the field changed.
template<class T> bool ReplaceComponentReference(TComponent *holder, T *&field, T *value)
{
    if (field == value)
        return false;
    if (field)
        field->RemoveFreeNotification(holder);
    field = value;
    if (value)
        value->FreeNotification(holder);
    return true;
}

} // namespace kiv
