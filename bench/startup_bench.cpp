// The program's start-up to the login panel's first paint, against a minimal Qt Widgets program
// to its window's first paint. Each side runs in a child process of this program (offscreen),
// interleaved, and is timed from the start of the child to the line it prints at its first paint;
// the medians and their ratio are printed.
#include "app/forms/runkivb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Reports the first paint of any widget (the window's first paint, whichever of its widgets Qt
// paints first) and ends the process at once: nothing after it is timed.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            std::puts("painted");
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }
};

int runYardstick(int argc, char **argv)
{
    QApplication application(argc, argv);
    FirstPaint paint;
    application.installEventFilter(&paint);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Пользователь:")));
    layout->addWidget(new QLineEdit);
    layout->addWidget(new QLabel(QStringLiteral("Пароль:")));
    auto *password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(password);
    window.resize(400, 320);
    window.show();
    return QApplication::exec();
}

int runProgram(int argc, char **argv)
{
    QApplication application(argc, argv);
    FirstPaint paint;
    application.installEventFilter(&paint);
    char name[] = "kivb";
    char *programArgv[] {name};
    return kiv::RunKivb(1, programArgv);
}

// Milliseconds from starting the child to its first paint; -1 when it never painted.
double timeChild(const QString &side)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), side});
    while (child.waitForReadyRead(30000)) {
        if (child.readAll().contains("painted")) {
            const double elapsed = double(timer.nsecsElapsed()) / 1e6;
            child.waitForFinished(30000);
            return elapsed;
        }
    }
    child.kill();
    child.waitForFinished();
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        return std::strcmp(argv[2], "program") == 0 ? runProgram(1, argv) : runYardstick(1, argv);
    }
    QCoreApplication application(argc, argv);
    constexpr int kRuns = 15;
    std::vector<double> yardstick;
    std::vector<double> program;
    for (int i = 0; i < kRuns; ++i) {
        yardstick.push_back(timeChild(QStringLiteral("yardstick")));
        program.push_back(timeChild(QStringLiteral("program")));
        if (yardstick.back() < 0 || program.back() < 0) {
            std::fprintf(stderr, "startup_bench: a child never painted\n");
            return 1;
        }
    }
    const double plain = median(yardstick);
    const double kivb = median(program);
    std::printf("Minimal Qt Widgets window to first paint: %.1f ms (median of %d)\n", plain, kRuns);
    std::printf("RunKivb to the login panel's first paint: %.1f ms (median of %d)\n", kivb, kRuns);
    std::printf("Ratio: %.2f (target: at most 1.50)\n", kivb / plain);
    return 0;
}
