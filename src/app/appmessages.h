#pragma once

// The messages of the application start-up's own errors, each once.
namespace kiv::appmsg {

inline constexpr char16_t kStepAfterStartup[]
    = u"Start-up step \"%1\" added after start-up"; // %1: the step's name

} // namespace kiv::appmsg
