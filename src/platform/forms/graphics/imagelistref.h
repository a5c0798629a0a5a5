#pragma once

#include "platform/forms/graphics/timagelist.h"

namespace kiv {

// Points a control's reference at an image list, with the free notification that clears it
// when the list goes (the holder's Notification sets the field nil). The list's OnChange is
// left alone: several controls share one list. False when nothing changed.
inline bool SetImageListRef(TComponent *holder, TCustomImageList *&field, TCustomImageList *images)
{
    if (field == images)
        return false;
    if (field)
        field->RemoveFreeNotification(holder);
    field = images;
    if (field)
        field->FreeNotification(holder);
    return true;
}

} // namespace kiv
