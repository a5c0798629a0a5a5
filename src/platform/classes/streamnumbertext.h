#pragma once

#include "platform/classes/extendedfloat.h"

#include <QString>

#include <cstdint>

namespace kiv {

// Numbers of the text form as every reader of it understands them: "." as the decimal point, an
// exponent as "E" with its sign only when negative, no type letter, and always a point or an
// exponent so that the number reads as a float. Each text is the shortest that reads back to the
// same value of its type.
QString doubleStreamText(double value);
// Read back as a double and then stored in a single, it gives the same single.
QString singleStreamText(float value);
// The exact amount: "12.3456", "-5.0".
QString currencyStreamText(std::int64_t raw);
// An extended that is a double as that double; one that is a currency amount as that amount;
// any other as the double nearest to it.
QString extendedStreamText(const ExtendedBytes &bytes);

} // namespace kiv
