#pragma once

#include "platform/classes/typeinfo.h"

namespace kiv {

// What selects the list a list control follows: only lbLinkID (the row's list-ID field) and lbLink
// (the master's list control) select one; the others are kept for stored forms.
KIV_ENUM(TKIVLinkBase, lbNone, lbCustom, lbField, lbSource, lbMaster, lbLinkID, lbLink)

} // namespace kiv
