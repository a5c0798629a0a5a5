#pragma once

namespace kiv {

struct TStdScriptLibraries;

// Fills the widget libraries this library builds into the record: Controls, DBCtrls, Dialogs,
// ExtCtrls, Forms and StdCtrls.
void FillWidgetScriptLibraries(TStdScriptLibraries &libraries);

} // namespace kiv
