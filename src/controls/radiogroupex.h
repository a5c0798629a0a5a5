#pragma once

#include "platform/forms/controls/tcustomradiogroup.h"

namespace kiv {

// The report dialogs' radio group: a radio group with nothing of its own.
class TRadioGroupEx : public TCustomRadioGroup
{
    KIV_CLASS(TRadioGroupEx, TCustomRadioGroup)

protected:
    using TCustomRadioGroup::TCustomRadioGroup;
};

} // namespace kiv
