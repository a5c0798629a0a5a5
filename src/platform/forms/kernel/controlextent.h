#pragma once

namespace kiv {

// The largest size a control takes (the widget layer's own bound); positions stay within it on
// either side, so that the sums layout makes of a few of them never overflow.
inline constexpr int kMaxControlExtent = 16777215;

} // namespace kiv
