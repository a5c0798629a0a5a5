#pragma once

namespace kiv {

class TStartup;

// Adds the widget steps of the program's start-up, after the headless ones (AddCoreStartupSteps)
// and once the QApplication exists: "forms" (the forms layer: application object, screen,
// classes, translation), "data-aware controls", "grids", "data forms" (the data layer's
// widget-bound classes, for stored forms and scripts), "script forms" (the script engine's
// actions, messages and tyDS), "access" (the access registry's control hook
// and caption container classes) and "controls" (the system's own controls, for stored forms and,
// with the script host installed, for scripts), then "report window" (report runs show their
// messages in the run window), "report progress" and "report dialogs" (report dialogs are shown
// in their windows). It
// also hands the script host's widget libraries (Controls, ExtCtrls, StdCtrls) into the
// standard-library record, so that the core's "scripts" step registers them in their places.
// Installing the widget message presenter stays with main, so tests never wait on a box.
void AddWidgetStartupSteps(TStartup &startup);

} // namespace kiv
