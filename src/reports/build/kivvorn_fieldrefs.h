#pragma once

// The format-string commands that read the running report: field references "*" (a field of a
// data set's current record, of a record found by key, or a report column's cell text) and
// captions CAP. They read the build's current state (VornBuildState).

#include "platform/core/codepage.h"
#include "platform/core/variant.h"

#include <string_view>

namespace kiv {

class TFormatCommands;
class TVornData;
struct TFieldRef;

// A single letter from A to the letter of the part's last data set: that data set of the part
// (true); otherwise the data set the report opened under that alias (upper case), or none (false).
bool FindDataByName(std::string_view name, TVornData *&data);

// How a keyed lookup ended.
enum class TKeyedFind { None = 0, Positioned = 1, Cached = 2 };
// Without a cache: a scan from the first record comparing the key field's text exactly, leaving
// the data set on the record found (or at its end). With a cache: the cached key field searched
// by halving when the cache is ordered by it (the data set does not move), else in order; value
// and index then hold the reference field's cached value and its cache position.
TKeyedFind FindKeyedRecord(
    TFormatCommands &commands, TVornData &data, const TFieldRef &ref, Variant &value, int &index);

// "[prefix~][FORMAT:][alias.]field[?key=value]". Errors 22 (field) and 25 (alias) end the run.
AnsiString EvalFieldRef(TFormatCommands &commands, const TFieldRef &ref, bool intMode = false);
// intMode: the integer text of the value, for a nested width (0 without a value).
AnsiString EvalFieldRefNested(
    TFormatCommands &commands, const AnsiString &text, bool intMode = false);
// "alias.field" (alias A without a point): the report column's caption.
AnsiString EvalCaption(TFormatCommands &commands, const AnsiString &text);

// Makes the format-string compiler evaluate "*" and CAP through the routines above.
void InstallFieldRefResolver();

} // namespace kiv
