#pragma once

#include "scriptharness.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The report harness: key texts parsed and run headless in the system started as
// the script harness starts it, printing what they give. The kivreport program and the tests
// share it; it is test infrastructure, not part of the system.
namespace kiv::reportharness {

// The current folder for the time of a parse or a run.
class FolderKept
{
public:
    explicit FolderKept(const QString &folder);
    ~FolderKept();
    FolderKept(const FolderKept &) = delete;
    FolderKept &operator=(const FolderKept &) = delete;

private:
    QString m_saved;
};

enum ExitCode : int {
    ExitParsed = 0,
    ExitParseFailed = 1, // an included file missing, unreadable or including itself
    ExitRunFailed = 1, // the run was stopped or raised a report error
    ExitUsage = 64, // the usage line printed
};

struct ReportOutcome
{
    int exitCode = ExitParsed;
    QByteArray output; // standard output
    QByteArray errors; // standard error: the run's messages
};

// "--tokens SOURCE": parses the key text and prints one line per token, "index kind path text"
// (the path of the token's key and sub-keys by row names joined by ".", "-" for an unknown word;
// the text processed, with "\\", "\r", "\n" and "\xNN" for the backslash and control bytes, and
// code page 1251 shown as UTF-8), then one line per recorded error, "error CODE at POSITION:
// TEXT". SOURCE is a file (relative PARAMFILE names are read from its folder), "-e TEXT" or "-"
// (standard input, given as `input`).
scriptharness::Outcome Run(const QStringList &arguments, const QByteArray &input = {});

// "[-c CONNECTION] [-p] (-e TEXT | FILE | -)": runs the key text through the report launcher with
// the batch view (never visible: pauses return at once, STOP closes as a person would). Every
// message of the run is a line of standard error; the files of the report list are lines of
// standard output, each followed by its content with -p. Exit 0 when the launcher answers true,
// 1 otherwise, 64 on bad usage. --dump-layout prints after them the current part's page
// settings, grouping levels and style rules and the flags of the keys run, as the run left them. -c
// makes the program's connection of the connection text first.
// "--tokens ..." is Run's mode. The run-control keys are installed on the first run, and an
// expander that passes texts without format commands and refuses the others stands in until the
// output library installs the real one.
ReportOutcome RunReport(const QStringList &arguments, const QByteArray &input = {});

} // namespace kiv::reportharness
