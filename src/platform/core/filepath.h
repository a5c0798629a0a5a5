#pragma once

#include <QString>

namespace kiv {

// Path routines. Paths from users and report texts may use "\" as well as "/": both count as
// separators here and are kept as written, except where a routine says it converts.

// Up to and including the last separator; "" when there is none.
QString ExtractFilePath(const QString &fileName);
// As ExtractFilePath without the final separator, except for the root "/".
QString ExtractFileDir(const QString &fileName);
QString ExtractFileName(const QString &fileName);
// From the last "." of the name part, the dot included; "" when the name has no dot.
QString ExtractFileExt(const QString &fileName);
// Replaces the extension (or appends one); an empty extension removes it.
QString ChangeFileExt(const QString &fileName, const QString &extension);
QString IncludeTrailingPathDelimiter(const QString &path);
QString ExcludeTrailingPathDelimiter(const QString &path);
// Every "\" becomes "/".
QString SetDirSeparators(const QString &path);
// Absolute, with "/" separators and "." and ".." resolved (symbolic links are not); a final
// separator is kept.
QString ExpandFileName(const QString &fileName);

} // namespace kiv
