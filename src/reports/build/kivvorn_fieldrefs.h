#pragma once

// The format-string commands that read the running report: field references "*" (a field of a
// data set's current record, of a record found by key, or a report column's cell text) and
// captions CAP. They read the build's current state (VornBuildState).

#include "platform/core/codepage.h"
#include "platform/core/variant.h"
#include "reports/language/kivvornargparsers.h"

#include <memory>
#include <string_view>

namespace kiv {

class TCol;
class TFormatCommands;
class TRF;
class TVornData;

// What a literal reference or caption names, resolved once by the string's BindFields. The
// objects are referenced, not owned: one that was freed since (its life expired), or a field
// no longer at its place (a query opened anew), is looked up by name again.
struct TFieldBinding
{
    TFieldRef Ref; // split once
    TVornData *Dataset = nullptr; // none for a column alias
    std::weak_ptr<const void> DatasetLife;
    bool NamedAlias = false;
    int Field = -1; // places in the data set's fields
    int KeyField = -1;
    TCol *Column = nullptr; // the column of the reference (never a cross body column)
    std::weak_ptr<const void> ColumnLife;

    TVornData *LiveDataset() const { return DatasetLife.expired() ? nullptr : Dataset; }
    TCol *LiveColumn() const { return ColumnLife.expired() ? nullptr : Column; }
};

// A literal "*": the data set by alias (none: error 25 with alias and field), its field and key
// field (none: error 22 with the name), and for a column alias or a part letter the part's
// first column of that alias and field.
std::shared_ptr<const TFieldBinding> BindFieldRef(TFormatCommands &commands, const TFieldRef &ref);
// A literal CAP "alias.field" naming a column alias or a part letter: the first such column.
std::shared_ptr<const TFieldBinding> BindCaption(const AnsiString &text);
// Binds every string the run's registry holds (the prepare stage, once the part's data sets
// and columns exist).
void BindRunFormatStrings(TRF &run);
// The prepare stage's step: the run's strings bound with the part's columns and data sets
// current (the state before is put back).
class TReportPart;
void BindPartFormatStrings(TRF &run, TReportPart &part);

// A single letter from A to the letter of the part's last data set: that data set of the part
// (true); otherwise the data set the report opened under that alias (upper case), or none (false).
bool FindDataByName(std::string_view name, TVornData *&data);

// How a keyed lookup ended.
enum class TKeyedFind { None = 0, Positioned = 1, Cached = 2 };
// Without a cache: a scan from the first record comparing the key field's text exactly, leaving
// the data set on the record found (or at its end). With a cache: the cached key field searched
// by halving when the cache is ordered by it (the data set does not move), else in order; value
// and index then hold the reference field's cached value and its cache position.
TKeyedFind FindKeyedRecord(TFormatCommands &commands, TVornData &data, const TFieldRef &ref,
    Variant &value, int &index, const TFieldBinding *binding = nullptr);

// "[prefix~][FORMAT:][alias.]field[?key=value]". Errors 22 (field) and 25 (alias) end the run.
// A binding stands for the look-ups by name.
AnsiString EvalFieldRef(TFormatCommands &commands, const TFieldRef &ref, bool intMode = false,
    const TFieldBinding *binding = nullptr);
// intMode: the integer text of the value, for a nested width (0 without a value).
AnsiString EvalFieldRefNested(
    TFormatCommands &commands, const AnsiString &text, bool intMode = false);
// "alias.field" (alias A without a point): the report column's caption.
AnsiString EvalCaption(
    TFormatCommands &commands, const AnsiString &text, const TFieldBinding *binding = nullptr);

// Makes the format-string compiler bind and evaluate "*" and CAP through the routines above,
// and the prepare stage bind the run's strings (BindPartFormatStrings).
void InstallFieldRefResolver();

} // namespace kiv
