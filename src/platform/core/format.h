#pragma once

#include "platform/core/constarg.h"

#include <QString>

#include <initializer_list>
#include <span>

namespace kiv {

struct TFormatSettings;

// "%" [index ":"] ["-"] [width] ["." precision] type, with "*" for index, width or precision
// taken from the next argument; "%%" writes "%". Types: d (integers; precision = minimum
// digits), u (unsigned), x (upper-case hexadecimal), s (texts; precision = maximum length),
// f (fixed, 2 decimals by default), e (scientific, 15 digits by default), g (general),
// n (fixed with thousand separators), m (money with the settings' currency), p (pointer).
// Variants convert to what the type needs. A missing or incompatible argument or an unknown
// type raises EConvertError naming the pattern.
QString Format(const QString &pattern, std::initializer_list<ConstArg> args);
QString Format(const QString &pattern, std::span<const ConstArg> args);
QString Format(
    const QString &pattern, std::initializer_list<ConstArg> args, const TFormatSettings &settings);
QString Format(
    const QString &pattern, std::span<const ConstArg> args, const TFormatSettings &settings);

} // namespace kiv
