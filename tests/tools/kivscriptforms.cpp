// kivscript-forms: kivscript's offscreen twin; runs a script text through the system with its
// widget steps and prints its value (test tool; run with QT_QPA_PLATFORM=offscreen). When no
// argument reads standard input and it is no terminal, its lines answer the run's dialogs in
// order, as "-a" does ("Yes", a text, "Cancel").
#include "formsharness.h"

#include <QApplication>

#include <unistd.h>

namespace {

QStringList standardInputAnswers()
{
    QByteArray text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, got);
    }
    QStringList answers;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            answers << QStringLiteral("-a") << QString::fromUtf8(line);
    }
    return answers;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    kiv::scriptharness::CommandLine line = kiv::scriptharness::ReadCommandLine(argc, argv);
    if (!line.arguments.contains(QStringLiteral("-")) && !::isatty(STDIN_FILENO))
        line.arguments = standardInputAnswers() + line.arguments;
    kiv::scriptharness::Outcome outcome;
    {
        kiv::scriptharness::FormsSystem system;
        outcome = kiv::scriptharness::Run(line.arguments, line.input);
    }
    return kiv::scriptharness::WriteOutcome(outcome);
}
