#pragma once

namespace kiv {

struct TStdScriptLibraries;

// Fills the widget libraries this library builds into the record: Controls, ExtCtrls and
// StdCtrls. Forms, Dialogs and DBCtrls stay as they are.
void FillWidgetScriptLibraries(TStdScriptLibraries &libraries);

} // namespace kiv
