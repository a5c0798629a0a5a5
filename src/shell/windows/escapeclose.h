#pragma once

#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/keyboard.h"

namespace kiv {

// For a window without a Cancel button, after its dialog keys: Escape closes it as its title
// bar's button does. Answers whether the key was used.
inline bool CloseOnEscape(TCustomForm *form, Word key, TShiftState shift)
{
    if (key != VK_ESCAPE || shift.contains(ssCtrl) || shift.contains(ssAlt))
        return false;
    form->Close();
    return true;
}

} // namespace kiv
