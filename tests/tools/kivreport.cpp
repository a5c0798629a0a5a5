// kivreport: runs a key text through the headless system, or prints its tokens (test tool).
#include "reportharness.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const kiv::scriptharness::CommandLine line = kiv::scriptharness::ReadCommandLine(argc, argv);
    kiv::reportharness::ReportOutcome outcome;
    {
        kiv::scriptharness::System system;
        outcome = kiv::reportharness::RunReport(line.arguments, line.input);
    }
    std::fwrite(outcome.errors.constData(), 1, std::size_t(outcome.errors.size()), stderr);
    std::fwrite(outcome.output.constData(), 1, std::size_t(outcome.output.size()), stdout);
    std::fflush(stdout);
    return outcome.exitCode;
}
