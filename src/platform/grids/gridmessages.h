/*
 * Keeps the grid layer's error texts as UTF-16 literals with numbered places for QString::arg, and
 * turns one into a QString on request.
 */
#pragma once

#include <QString>

// The messages of the grid layer, each once.
namespace kiv::gridmsg {

inline constexpr char16_t kCountTooSmall[] = u"%1 = %2: линий должно быть не меньше одной";
inline constexpr char16_t kNegative[] = u"%1 = %2: значение не может быть отрицательным";
inline constexpr char16_t kTooBig[] = u"%1 = %2: значение не может быть больше %3";
inline constexpr char16_t kFixedTooBig[]
    = u"%1 = %2: фиксированных линий должно быть меньше, чем %3 (%4)";
inline constexpr char16_t kFixedLine[] = u"%1 = %2: линия фиксирована (%3 = %4)";
inline constexpr char16_t kNoSuchLine[] = u"%1 = %2: нет такой линии (%3 = %4)";
inline constexpr char16_t kNoSuchIndex[] = u"%1[%2]: нет такой линии (%3 = %4)";
inline constexpr char16_t kNoSuchCell[] = u"%1[%2, %3]: нет такой ячейки (%4 x %5)";

// Reads up to the terminating zero, so the argument must be a terminated literal like those above;
// the places are still unfilled in the result.
inline QString text(const char16_t *message)
{
    return QString::fromUtf16(message);
}

} // namespace kiv::gridmsg
