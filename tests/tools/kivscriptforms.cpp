// kivscript-forms: kivscript's offscreen twin; runs a script text through the system with its
// widget steps and prints its value (test tool; run with QT_QPA_PLATFORM=offscreen).
#include "formsharness.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const kiv::scriptharness::CommandLine line = kiv::scriptharness::ReadCommandLine(argc, argv);
    kiv::scriptharness::Outcome outcome;
    {
        kiv::scriptharness::FormsSystem system;
        outcome = kiv::scriptharness::Run(line.arguments, line.input);
    }
    return kiv::scriptharness::WriteOutcome(outcome);
}
