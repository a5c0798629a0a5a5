#pragma once

namespace kiv {

// The grid layer's step of the start-up: its classes for form texts and scripts. After the forms
// layer's step; may run again after a shut-down.
void InitGridsLayer();
void DoneGridsLayer();

} // namespace kiv
