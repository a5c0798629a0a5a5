#pragma once

namespace kiv {

// The program, from the command line to its exit code: the ordered start-up (the headless
// steps, the widget steps, the shell's classes), the application's data modules and its main
// window, the event loop, and the shut-down in reverse. A QApplication that exists already is
// used as it is and keeps its message presenter (the offscreen tests); otherwise one is made from
// the arguments, with the program's palette and font, and message boxes are shown as Qt dialogs.
// A failure while the main window is created is shown in the attention box and ends the program
// with 0.
int RunKivb(int argc, char **argv);

} // namespace kiv
