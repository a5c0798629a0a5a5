#pragma once

#include "platform/ui/keyboard.h"

#include <QString>
#include <QStringList>

// The grid's clipboard text, apart from the grid: how cells are written and how pasted text is
// cut up.
namespace kiv {

// The no-break space: the digit-group separator of the numeric display format, and the mark
// that keeps a long digit string text in a spreadsheet.
inline constexpr char16_t kGroupSpace = u'\u00A0';

// A numeric cell as copied: without its group separators, "." replaced by the separator.
QString ClipNumericText(const QString &painted, QChar decimalSeparator);
// A string cell as copied: 12 or more digits (and nothing else) get a trailing no-break space.
QString ClipStringText(const QString &painted);
// A title line as copied: a hyphen before a line break joins the word, other breaks go.
QString ClipTitleLine(const QString &line);

enum class TPasteKind { SingleValue, Fill, Append };
// Shift with Ctrl: one value; Alt with Ctrl without Shift: a fill; else lines when the text has
// a line break.
TPasteKind PasteKindOf(TShiftState mode, const QString &text);
// The lines between CR LF, or between LF in a text without CR LF (other programs' plain
// text); the rest after the last break only when it is not empty. A lone LF in a text with
// CR LF stays in its cell, as the grid copies a multi-line value.
QStringList SplitPastedLines(const QString &text);
// The line's cells between tabs, padded with empty cells or cut to the count.
QStringList PastedCells(const QString &line, int count);
// A pasted number: every blank (the no-break space too) removed.
QString PastedNumber(const QString &cell);
// Whether the pasted line is the grid's own title line, with or without its last tab.
bool IsPastedTitleLine(const QString &line, const QString &titleLine);

} // namespace kiv
