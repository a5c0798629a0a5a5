#pragma once

#include "platform/classes/typeinfo.h"

namespace kiv {

// Horizontal alignment of text in fields, columns and controls; stored forms use these names.
KIV_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)

} // namespace kiv
