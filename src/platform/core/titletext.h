#pragma once

#include <QString>

namespace kiv {

// A title of several lines (a label of a list's multi-level titles, padded with line breaks to
// line the grid's title rows up) as one line: the lines (split at CR LF, CR or LF) joined by one
// blank; empty lines add none, and no blank is left at either end.
QString TitleOnOneLine(const QString &text);

// The same, reading the title as its lines are written: a hyphen that ends a line joins the word
// it breaks ("Дейст-", "вует": "Действует").
QString JoinedTitle(const QString &text);

} // namespace kiv
