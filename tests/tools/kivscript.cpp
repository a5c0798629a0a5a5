// kivscript: runs a script text through the headless system and prints its value (test tool).
#include "platform/classes/decodetext.h"
#include "platform/core/environment.h"
#include "scriptharness.h"

#include <QCoreApplication>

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
    QCoreApplication app(argc, argv);
    QStringList arguments;
    bool wantsInput = false;
    for (int i = 1; i < argc; ++i) {
        // Raw bytes: a text that is not UTF-8 is read as the system's single-byte code page.
        arguments.append(kiv::utf8OrAnsi(QByteArrayView(argv[i])));
        wantsInput = wantsInput || arguments.back() == QStringLiteral("-");
    }
    // The harness's own options are no program parameters of the system.
    kiv::setProgramArguments({QString::fromLocal8Bit(argv[0])});
    kiv::scriptharness::Outcome outcome;
    {
        kiv::scriptharness::System system;
        outcome
            = kiv::scriptharness::Run(arguments, wantsInput ? readStandardInput() : QByteArray());
    }
    std::fwrite(outcome.output.constData(), 1, std::size_t(outcome.output.size()), stdout);
    std::fflush(stdout);
    return outcome.exitCode;
}
