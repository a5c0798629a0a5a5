#pragma once

#include "platform/core/datetime.h"

#include <QString>

#include <functional>

namespace kiv {

class IrParams;

// The diagnostic log: one text file per day of the month, "KIVLog" + two-digit day + ".Log",
// in the user's own cache folder. The name is fixed at the first write of the process; a file
// last modified 5 days or more before that write is started afresh, otherwise appended to, so
// the processes of one day share it. The file is opened and closed for every record, created
// owner-only and never through a symbolic link. A day file that is a link, not a regular file or
// another user's is refused: from then on the records go to standard error, after one line that
// says why. Passwords are masked before a record is written.
class DiagnosticLog
{
public:
    // folder is asked once, at the first write; an empty answer or an exception means this log
    // never writes.
    explicit DiagnosticLog(std::function<QString()> folder);

    // One record line; failures are swallowed: logging never disturbs the caller.
    void writeRecord(const QString &text, const QString &caption, int flags, int answer) noexcept;
    // " " until the first write, then the file's name ("" when there is no folder).
    const QString &fileName() const { return m_fileName; }

    // "#pid. dd.mm.yyyy hh:nn:ss.zzz : caption : text (flags -> answer)", passwords masked.
    static QString recordLine(const QString &text, const QString &caption, int flags, int answer);

    // The installed log, or the process's log in the user's cache folder.
    static DiagnosticLog &current();
    // Not owned; nullptr restores the process's log.
    static void setCurrent(DiagnosticLog *log);

private:
    void fixFileName();
    void append(const QString &line);
    // With a reason, switches the log to standard error; without one, drops the line.
    void refuse(const char16_t *reason, const QString &line);
    static void writeStandardError(const QString &line);

    std::function<QString()> m_folder;
    QString m_fileName = QStringLiteral(" ");
    TDateTime m_firstWrite = 0;
    bool m_toStandardError = false;
};

// Installs a log for the lifetime of the object and restores the previous one after.
class ScopedDiagnosticLog
{
public:
    explicit ScopedDiagnosticLog(DiagnosticLog &log);
    ~ScopedDiagnosticLog();
    ScopedDiagnosticLog(const ScopedDiagnosticLog &) = delete;
    ScopedDiagnosticLog &operator=(const ScopedDiagnosticLog &) = delete;

private:
    DiagnosticLog *m_previous;
};

// The process's log folder: the user's cache folder of the program.
QString logFolder();

// The text with the values of password entries ("Password=…", "PWD=…") and the quoted SQL
// literals that follow a password word (PASSWORD 'x', SP_CHANGEPASSWORD 'a', 'b') replaced by
// "***".
QString MaskPasswords(const QString &text);

void WriteLogRecord(const QString &text, const QString &caption, int flags, int answer) noexcept;
// A record with flags and answer 0.
void WriteLogText(const QString &text, const QString &caption);

// The debug text hook: the data layer sends its statements with their durations here. It starts
// as NoDebug; LogDebug writes each text with the caption "Debug".
using TDebugProc = void (*)(const QString &text);
void NoDebug(const QString &text);
void LogDebug(const QString &text);
void DebugHook(const QString &text);
void setDebugHook(TDebugProc hook);
bool IsDebugLogging();
// Installs LogDebug when the command line says DEBUG=Y.
void applyDebugParameter(IrParams &params);

} // namespace kiv
