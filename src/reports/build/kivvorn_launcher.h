#pragma once

// Running a report text from program code and from scripts (the script function "Vorn").

#include "platform/core/codepage.h"
#include "reports/language/kivvornmain.h"

namespace kiv {

class Variant;
class TObject;

// RunReportByKey, the report list freed.
bool RunReportText(const AnsiString &text, const TVornMessageProc &onMessage);
// Without a message callback, the report list freed. While a report runs, a second run (a formula
// or a dialog script of the running report calling "Vorn") is refused: false, and the refusal is
// written to the running report's log.
bool RunReportNoCallback(const AnsiString &text);
// The script function "Vorn" (one argument by value): the argument's text run as a report.
void ScriptVorn(Variant &result, TObject *instance, Variant *args, int high);
// Registers "Vorn" with the script engine.
void RegisterVornFunction();
// Every family of key procedures the engine has (run control, variables, flow, files, output,
// dialogs, data, totals), installed once per process; nothing when a table is installed already.
void InstallReportKeys();
// The program's start-up step of the report engine: the key procedures, the run's build state,
// "Vorn", the one-shot expansion of key arguments and the field references of format strings.
void InstallReportEngine();
void RemoveReportEngine();

} // namespace kiv
