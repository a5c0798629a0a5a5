#pragma once

#include "scriptharness.h"

#include <QByteArray>
#include <QStringList>

// The report harness: key texts parsed (and, to come, run) headless in the system started as
// the script harness starts it, printing what they give. The kivreport program and the tests
// share it; it is test infrastructure, not part of the system.
namespace kiv::reportharness {

enum ExitCode : int {
    ExitParsed = 0,
    ExitParseFailed = 1, // an included file missing, unreadable or including itself
    ExitUsage = 64, // the usage line printed
};

// "--tokens SOURCE": parses the key text and prints one line per token, "index kind path text"
// (the path of the token's key and sub-keys by row names joined by ".", "-" for an unknown word;
// the text processed, with "\\", "\r", "\n" and "\xNN" for the backslash and control bytes, and
// code page 1251 shown as UTF-8), then one line per recorded error, "error CODE at POSITION:
// TEXT". SOURCE is a file (relative PARAMFILE names are read from its folder), "-e TEXT" or "-"
// (standard input, given as `input`).
scriptharness::Outcome Run(const QStringList &arguments, const QByteArray &input = {});

} // namespace kiv::reportharness
