#pragma once

#include <QString>

namespace kiv {

// The SysUtils routines: integer and float texts, case, comparison and trimming, Val, dates and
// times, formats and the silent abort. Their texts are the reference run-time library's.
void RegisterSysUtilsScriptLib();

// Val's reader: the longest number the text begins with (blanks before it, a sign, digits, a
// decimal point, an exponent). `code` receives the 1-based position of the first character that
// does not belong, 0 when the whole text was read; the value is 0 then.
double ValFloat(const QString &text, int &code);

} // namespace kiv
