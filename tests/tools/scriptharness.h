#pragma once

#include "app/tstartup.h"
#include "platform/core/variant.h"

#include <QByteArray>
#include <QStringList>

namespace kiv {
class TComponent;
}

// The script harness: runs script texts headless through the system's own start-up and prints
// what they give. The kivscript program and the tests share it; it is test infrastructure, not
// part of the system.
namespace kiv::scriptharness {

enum ExitCode : int {
    ExitValue = 0, // the value printed
    ExitCompileError = 1, // the compile message printed
    ExitRunError = 2, // the exception message (with its trace) printed
    ExitUsage = 64, // the usage line printed
};

struct Outcome
{
    int exitCode = ExitValue;
    // Standard output, byte for byte: lines printed by the script, then the value or message,
    // then "\n".
    QByteArray output;
};

// A value as the harness prints it ("." for decimals whatever the format settings say).
QString ValueText(const Variant &value);
// The kind printed before the value with -t: the type code's name ("Integer", "String", ...),
// "Array" for arrays.
QString KindName(const Variant &value);

// Runs one command line (without the program name) in a started system; `input` stands for
// standard input ("-e -", "-r -", "-p -", "-m -"). "-p FILE" (repeatable) compiles a package
// script as the system does (CompileProgram) before the rest; a failing one prints its compile
// text and ends the run (exit 1). "-m FILE" compiles a whole program and runs its main block,
// printing only what the program prints. "-f FILE" reads a component text (a data module with its
// data sets and fields) into a component named "Fixture"; it and each component it owns become
// global object constants of their names and classes ("Goods:TMemDataSet") for the run. "-c TEXT"
// publishes the program's connection of the connection text as "Connection" (its query classes
// creatable by CreateComponent). Message boxes shown during the run print as "box: text" lines;
// "-a ANSWER" (repeatable) answers the run's dialogs in order: a message dialog's button name
// ("Yes"; its buttons then print as "buttons: Yes No"), an input box's text, a file dialog's names
// ("a;b"), or "Cancel".
// "Halt" ends the run with its code as the exit code; the silent abort ("Abort") ends it with
// nothing printed.
Outcome Run(const QStringList &arguments, const QByteArray &input = {});

// A harness program's command line: the arguments (raw bytes as UTF-8, else the system's
// single-byte code page) and, when one of them is "-", standard input. The program's own
// parameters become its name alone: the harness's options are none of the system's.
struct CommandLine
{
    QStringList arguments;
    QByteArray input;
};
CommandLine ReadCommandLine(int argc, char **argv);
// Writes the outcome's output to standard output; answers its exit code.
int WriteOutcome(const Outcome &outcome);

// The system as the harness runs it: the ordered headless start-up, then the harness's own
// routines: "Echo(V)" (V's value text as a line of output; also under its old name "Print" while
// no library registers one), "NullValue" (Null), "TextLength(V)" (the number of characters of V's
// text), "Clock" (the process's processor time in seconds), "NewObject(ClassName)" (a new object
// of a script class created without owner, "TObjectList" among them) and "FreeObject(O)" (frees
// an object the script made).
// Shut down when it goes.
class System
{
public:
    System();
    // The offscreen twin's system: `moreSteps` adds its steps after the core's (the widget steps),
    // and `readFixture` makes the -f fixture from its text (a form) in place of a component
    // named "Fixture".
    System(void (*moreSteps)(TStartup &), TComponent *(*readFixture)(const QByteArray &text));
    ~System();
    System(const System &) = delete;
    System &operator=(const System &) = delete;

private:
    TStartup m_startup;
};

} // namespace kiv::scriptharness
