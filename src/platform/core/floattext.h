#pragma once

#include <QString>

namespace kiv {

struct TFormatSettings;

enum TFloatFormat : int { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General format with 15 significant digits: shortest form, no trailing zeros, exponent form
// when the decimal exponent is >= 15 or < -4 ("1E15", "1E-5"). NaN and infinities give "NAN",
// "INF" and "-INF".
QString FloatToStr(double value);
QString FloatToStr(double value, const TFormatSettings &settings);

// precision: significant digits (1..17). digits: ffGeneral and ffExponent the minimum exponent
// digits (0..4), ffFixed, ffNumber and ffCurrency the decimals (0..18). Decimals round half away
// from zero on the decimal representation.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
QString FloatToStrF(
    double value, TFloatFormat format, int precision, int digits, const TFormatSettings &settings);

// FloatToStr and StrToFloat with "." whatever the settings (script literals, markup output).
QString FloatToStrPoint(double value);
double StrToFloatPoint(const QString &text);

// Pattern language: "0" digit, "#" optional digit, "." decimal point, "," in the integer part
// turns digit grouping on, "E+" "E-" "e+" "e-" exponent, up to three sections "positive;negative;
// zero", literals in '...' or "...", every other character literal. Digits round half away from
// zero on the 15-digit decimal representation (0.125 with "0.00" gives "0,13"). A value that
// rounds to zero takes the zero section, or the first section without a sign.
QString FormatFloat(const QString &pattern, double value);
QString FormatFloat(const QString &pattern, double value, const TFormatSettings &settings);

// The settings' decimal separator; blanks around are allowed; thousand separators are refused.
// StrToFloat raises EConvertError naming the text.
double StrToFloat(const QString &text);
double StrToFloat(const QString &text, const TFormatSettings &settings);
bool TryStrToFloat(const QString &text, double &value);
bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &settings);

} // namespace kiv
