#pragma once

#include "scriptharness.h"

// The script harness's offscreen twin: the same runs with the program's widget steps on a
// QApplication (run with QT_QPA_PLATFORM=offscreen), so the widget libraries of the script host
// are registered. Test infrastructure, not part of the system.
namespace kiv::scriptharness {

// The system as the twin runs it: the core steps, the program's widget steps, the harness's own
// routines, and two for canvases: "FillCanvas(C, Left, Top, Right, Bottom, Color)" (a rectangle
// filled with the colour, right and bottom edges excluded) and "CanvasPixel(C, X, Y)" (the colour
// of a pixel); "OnClickRun(Control, Text)" makes the control's OnClick run the script text.
// "ActivateForm(F)" shows a form and makes it the active window. "OnTimerRun(Timer, Text)" makes
// the timer's OnTimer run the script text (one statement), "OnTimerModalResult(Timer, Form, R)"
// set the form's ModalResult to R; "Screen" is the screen object; the script class
// "TStoredFixtureForm" reads its components from a stored form (a label "StoredLabel" and a
// button "StoredButton"). "-f FILE" reads a form text (a
// TForm with its controls): the form, named "Fixture", and each component it owns become constants
// of their names and classes.
class FormsSystem
{
public:
    FormsSystem();
    FormsSystem(const FormsSystem &) = delete;
    FormsSystem &operator=(const FormsSystem &) = delete;

private:
    System m_system;
};

} // namespace kiv::scriptharness
