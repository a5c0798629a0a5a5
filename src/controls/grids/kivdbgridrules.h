#pragma once

#include "platform/ui/tcolor.h"

#include <QString>

namespace kiv {

// The widget-free rules of the data-aware grid, kept apart so that they run without a window.

// The field map never holds more entries than this (hexadecimal 0FFFFFFF).
inline constexpr int kFieldMapCapacityLimit = 0x0FFFFFFF;

// The capacity the field map needs before it appends entry number `count`: unchanged while there
// is room; when full, 8 from 0, else doubled, at least count + 1 and at most the limit. Raises
// EFirstInvalidGridOperation "Too many columns" when the count already exceeds the limit less one.
int FieldMapCapacityFor(int capacity, int count);

// What the "FASTSCROLL" setting makes of a fast-scroll interval: `current` when the setting is
// "N" or "0" (off); otherwise `given` when it is below 1 or the setting's number is below 2, else
// that number. A setting starting with a digit is its leading number, anything else counts as 1.
int FastScrollIntervalFor(const QString &setting, int given, int current);
// Whether the setting switches fast scrolling off.
bool FastScrollOff(const QString &setting);

// A record's text colour from its colour field's integer: unchanged at 16 and above or at -1,
// otherwise entry |v| mod 16 of the sixteen-colour table.
TColor DBGridRowColor(int value);

// The colour of negative numbers when SummaRedColor is set.
inline constexpr TColor kSummaRedColor = 0x0000FF;

} // namespace kiv
