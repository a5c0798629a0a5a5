#pragma once

namespace kiv {

// The Math routines: Abs (of the value as a 32-bit integer), Ln, Exp, LnXP1, Frac, Int, Ceil.
void RegisterMathScriptLib();

} // namespace kiv
