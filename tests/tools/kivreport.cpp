// kivreport: parses a key text through the headless system and prints its tokens (test tool).
#include "reportharness.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const kiv::scriptharness::CommandLine line = kiv::scriptharness::ReadCommandLine(argc, argv);
    kiv::scriptharness::Outcome outcome;
    {
        kiv::scriptharness::System system;
        outcome = kiv::reportharness::Run(line.arguments, line.input);
    }
    return kiv::scriptharness::WriteOutcome(outcome);
}
