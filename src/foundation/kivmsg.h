#pragma once

#include "platform/core/exceptions.h"
#include "platform/ui/messagebox.h"

#include <QString>

namespace kiv {

// Every question the system asks and every error it shows: the application message box, then a
// log record of the text, caption, flags and answer.

inline constexpr int kAskYesNoCancelFlags = MB_YESNOCANCEL | MB_ICONQUESTION; // 35
inline constexpr int kAskYesNoFlags = MB_YESNO | MB_ICONQUESTION; // 36
inline constexpr int kAttentionFlags = MB_OK | MB_ICONWARNING; // 48

// Answers IDOK, IDCANCEL, IDYES or IDNO. Exceptions of the box itself are not caught.
int LoggedMessageBox(const QString &text, const QString &caption, int flags);
int AskYesNoCancel(const QString &text);
int AskYesNo(const QString &text);
int ShowAttention(const QString &text);
int ShowWarning(const QString &text);
// Nothing and 0 without an exception. Otherwise the debug texts go to the log from now on, and
// ExceptionText is shown as an attention box.
int ShowExceptionAttention(const QString &text, const Exception *e);
// Nothing and 0 for an empty error text; otherwise as ShowExceptionAttention with
// TranslateDbError(text, errorText).
int ShowErrorAttention(const QString &text, const QString &errorText);
// TranslateDbError of the text and the exception's message as a person reads it: without the
// name of the data set or query in front, and a server's error led by the short Russian text of
// its SQLSTATE (SqlStateLead) or db-library message number (SqlServerLead) on a line of its own.
// The text alone without an exception.
QString ExceptionText(const QString &text, const Exception *e);
// What a server's SQLSTATE means, in a few words; empty for a code without a text of its own.
QString SqlStateLead(const QString &sqlState);
// The same for a SQL Server message number; the message's text tells a check constraint from a
// foreign key apart (both are number 547).
QString SqlServerLead(int number, const QString &serverMessage);
// The text joined with a driver message (after the text's first ":" and the character after
// it, or on a new line when it has none), with known driver phrases put into Russian.
QString TranslateDbError(const QString &text, const QString &driverMessage);
// Replaces the first occurrence; nothing when absent.
void ReplaceFirst(QString &s, const QString &oldText, const QString &newText);

// The message dialog of that kind and buttons, logged with its caption and flags 0; answers the
// modal result.
int AskDialog(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons);
int AskYesNoCancelDialog(const QString &text);
int AskYesNoDialog(const QString &text);
// Asks whether to go on after an error ("Прерывание!"); the answer No ends the application's
// event loop. Answers IDYES or IDNO.
int AskContinue(const QString &text, const Exception *e);

// Makes the logged attention box the application's handler of exceptions that reach an entry
// point from Qt.
void installApplicationExceptionHandler();

} // namespace kiv
