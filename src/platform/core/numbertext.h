#pragma once

#include <QString>

#include <cstdint>

namespace kiv {

// Integer texts and float-to-integer rounding.

QString IntToStr(std::int64_t value);
// Upper-case hexadecimal, at least `digits` digits (0: no leading zeros). Negative values are
// written in two's complement of their width (8 digits for 32-bit, 16 for 64-bit).
QString IntToHex(std::int32_t value, int digits);
QString IntToHex(std::int64_t value, int digits);
QString IntToHex(std::uint64_t value, int digits);

// Decimal with an optional sign, or hexadecimal after "$" or "0x" (a full-width hexadecimal value
// wraps into the negative range, "$FFFFFFFF" is -1). Leading blanks are accepted, trailing ones
// are not. Out of range or malformed text raises EConvertError naming the text.
std::int32_t StrToInt(const QString &text);
std::int64_t StrToInt64(const QString &text);
std::int32_t StrToIntDef(const QString &text, std::int32_t defaultValue);
std::int64_t StrToInt64Def(const QString &text, std::int64_t defaultValue);
bool TryStrToInt(const QString &text, std::int32_t &value);
bool TryStrToInt64(const QString &text, std::int64_t &value);

// Reads a number the way the language's Val does: code is 0 on success, else the position
// (from 1) of the first character that does not fit; floats always use ".".
void Val(const QString &text, std::int32_t &value, int &code);
void Val(const QString &text, std::int64_t &value, int &code);
void Val(const QString &text, double &value, int &code);

// Half to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2); NaN, infinities and values beyond the int64
// range raise EInvalidOp.
std::int64_t Round(double value);
// Toward zero; raises like Round.
std::int64_t Trunc(double value);
double Int(double value);
double Frac(double value);

namespace detail {
// Half-to-even rounding kept as a double (no range check).
double roundHalfEven(double value);
bool fitsInt64(double value);

struct NumberScan
{
    bool ok = false;
    int errorIndex = 0; // index of the first character that does not fit
};

enum class Blanks { Leading, Around };

// Integers of the given width (32 or 64) in the syntax of StrToInt.
NumberScan scanInteger(QStringView text, int bits, Blanks blanks, std::int64_t &value);
// [sign] digits [separator digits] [E [sign] digits]; thousand separators are refused.
NumberScan scanFloat(QStringView text, QChar decimalSeparator, Blanks blanks, double &value);
} // namespace detail

} // namespace kiv
