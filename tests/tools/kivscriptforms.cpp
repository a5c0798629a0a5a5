// kivscript-forms: kivscript's offscreen twin; runs a script text through the system with its
// widget steps and prints its value (test tool; run with QT_QPA_PLATFORM=offscreen).
#include "formsharness.h"
#include "platform/classes/decodetext.h"
#include "platform/core/environment.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

namespace {

QByteArray readStandardInput()
{
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0)
            break;
        bytes.append(buffer, got);
    }
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList arguments;
    bool wantsInput = false;
    for (int i = 1; i < argc; ++i) {
        arguments.append(kiv::utf8OrAnsi(QByteArrayView(argv[i])));
        wantsInput = wantsInput || arguments.back() == QStringLiteral("-");
    }
    kiv::setProgramArguments({QString::fromLocal8Bit(argv[0])});
    kiv::scriptharness::Outcome outcome;
    {
        kiv::scriptharness::FormsSystem system;
        outcome
            = kiv::scriptharness::Run(arguments, wantsInput ? readStandardInput() : QByteArray());
    }
    std::fwrite(outcome.output.constData(), 1, std::size_t(outcome.output.size()), stdout);
    std::fflush(stdout);
    return outcome.exitCode;
}
