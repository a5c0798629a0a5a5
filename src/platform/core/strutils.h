#pragma once

#include <QString>

namespace kiv {

// Case rules. Two families for program text:
// - Unicode (simple case folding; Cyrillic and "Ё"/"ё" fold): component, class, field, parameter,
//   list and script names, case-insensitive string lists, INI sections and keys, Locate.
// - ASCII only (Cyrillic unchanged): upper-casing of property names, keyword tables, CompareText.
// Comparisons answer -1, 0 or +1.

int AnsiCompareText(const QString &a, const QString &b);
bool AnsiSameText(const QString &a, const QString &b);
int AnsiCompareStr(const QString &a, const QString &b);
QString AnsiUpperCase(const QString &s);
QString AnsiLowerCase(const QString &s);

int CompareText(const QString &a, const QString &b);
bool SameText(const QString &a, const QString &b);
int CompareStr(const QString &a, const QString &b);
QString UpperCase(const QString &s);
QString LowerCase(const QString &s);

} // namespace kiv
