#pragma once

#include "env/scriptstartup.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kiv {

// One step of the ordered start-up: what it sets up, and how to undo that (empty: nothing).
struct TStartupStep
{
    QString name;
    std::function<void()> start;
    std::function<void()> stop;
};

// The ordered start-up and shut-down of the process, as a list of steps. Start runs the steps in
// the order they were added; a step that raises stops the start-up: it is undone itself (an undo
// must bear a start that failed half-way), then the steps before it in reverse order, and the
// exception goes on to the caller. Shut-down undoes every started step in reverse order. Each
// runs once: starting a started list or stopping a stopped one does nothing. The program builds
// one list: the application object first, then the headless steps (AddCoreStartupSteps), then
// its own widget steps.
class TStartup
{
public:
    TStartup() = default;
    // Shuts down what is still started.
    ~TStartup();
    TStartup(const TStartup &) = delete;
    TStartup &operator=(const TStartup &) = delete;

    // Adds a step at the end; a list that is started takes no more steps (EInvalidOperation).
    void add(TStartupStep step);
    void start();
    // An undo that raises is reported as a warning and the shut-down goes on.
    void stop() noexcept;

    bool started() const { return m_started > 0; }
    QStringList stepNames() const;

private:
    std::vector<TStartupStep> m_steps;
    // How many steps, from the first, are started.
    std::size_t m_started = 0;
};

// What the layers above the headless cores hand to their start-up.
struct TCoreStartupConfig
{
    // Native class registrations (streaming, creation by name) of the layers above, after the
    // platform's own.
    std::vector<void (*)()> classRegistrations;
    // The script libraries, registered last.
    TScriptLibraryRegistrations scriptLibraries;
};

// Adds the headless steps of the system in their order: "parameters" (the command line and the
// settings file), "log" (the debug texts when the command line asks for them; unanswered boxes
// recorded), "classes" (native class registrations), "environment" (the root environment, with
// the parameters in its IrParams slot), "declarations" (the script declaration model: the root
// class as script host, base types, built-ins, the parameters as script constants; then the
// compiler that the model's compile operations make), "data" (the
// data layer's process-wide objects: the progress stack; at shut-down also the connection
// descriptors, alias list references, settings data sets and completed connection texts), "scripts"
// (the script libraries).
void AddCoreStartupSteps(TStartup &startup, const TCoreStartupConfig &config = {});

} // namespace kiv
