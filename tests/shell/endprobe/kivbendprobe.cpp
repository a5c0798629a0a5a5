// The program as the binary runs it (RunKivb makes its own application, message boxes and all),
// with one piece of work under way once its event loop runs: the first argument names the work,
// the rest are the program's. "ready" on the standard output says the work is waiting, for a
// test that then ends the program with SIGTERM; what the work saw and "ended" follow.
#include "app/forms/runkivb.h"
#include "foundation/kivmsg.h"
#include "platform/core/exceptions.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/sql/sqlwaitwatch.h"
#include "script/code/runpoll.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace kiv;

std::string g_work;

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Once the loop that the work starts runs.
void sayReadyInsideTheNextLoop()
{
    QTimer::singleShot(0, [] { say("ready"); });
}

void doWork()
{
    if (g_work == "login") {
        say("ready");
    } else if (g_work == "question") {
        sayReadyInsideTheNextLoop();
        std::printf("answer %d\n", AskYesNo(QStringLiteral("Удалить элемент?")));
        // A question put after the end is not shown.
        std::printf("answer %d\n", AskYesNo(QStringLiteral("Закрыть все окна?")));
    } else if (g_work == "modal") {
        TForm *form = TCustomForm::CreateNew<TForm>(Application());
        sayReadyInsideTheNextLoop();
        std::printf("modal result %d\n", form->ShowModal());
    } else if (g_work == "wait") {
        // As a statement waits for its server: the watcher is asked after every tick.
        SqlWaitWatcher *watcher = sqlWaitWatcher();
        say("ready");
        while (!watcher->stillWaiting()) { }
        watcher->waitEnded();
        say("wait broken");
    } else if (g_work == "script") {
        // As a script that loops without end polls.
        const TScriptRunPolling polling = SetScriptRunPoll({});
        SetScriptRunPoll(polling);
        say("ready");
        try {
            for (std::int64_t turns = polling.Period;; turns += polling.Period)
                polling.Poll(turns);
        } catch (const EAbort &) {
            say("script stopped");
        }
    }
    std::fflush(stdout);
}

// Started once the program's main window shows, in the program's own loop.
void startWorkWhenShown()
{
    QTimer::singleShot(0, [] {
        const TApplication *application = Application();
        if (application && application->MainForm() && application->MainForm()->Visible())
            doWork();
        else
            startWorkWhenShown();
    });
}

Q_COREAPP_STARTUP_FUNCTION(startWorkWhenShown)

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kivb-endprobe WORK [kivb arguments]\n");
        return 2;
    }
    g_work = argv[1];
    std::vector<char *> arguments {argv[0]};
    for (int i = 2; i < argc; ++i)
        arguments.push_back(argv[i]);
    const int code = kiv::RunKivb(int(arguments.size()), arguments.data());
    say("ended");
    return code;
}
