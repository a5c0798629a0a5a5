#pragma once

#include "foundation/kivlib.h"

#include <QString>

#include <cstdint>

namespace kiv {

class ConstArg;
class TComponent;
class TDataSet;
class TDataSource;
class TField;
class TParam;
class TStream;

// The toolbox's helpers that few callers need, apart from kivlib.h so that its many includers
// do not compile them. The same rules hold: nil fields and data sets answer the default or do
// nothing; positions are 1-based. Main thread only.

// ---- Fields -----------------------------------------------------------------------------------

// The field's date as "yyyymmdd" (a key that sorts as the dates do); an integer field holds a day
// number, read without its sign; "" for a nil or null field.
QString FieldDateKey(TField *field);
// A memo field's whole text, any other field its display text; "" for nil.
QString FieldText(TField *field);
// Closes and opens the data set with its controls disabled, so that they redraw once; they are
// enabled again also when opening raises.
void ReopenDataSet(TDataSet *dataSet);

// The writing helpers on the data set's field of that name (FieldByName: a missing field raises
// the data layer's error); false for a nil data set.
bool SetFieldStrByName(TDataSet *dataSet, const QString &fieldName, const QString &value);
bool SetFieldIntByName(TDataSet *dataSet, const QString &fieldName, std::int32_t value);
bool SetFieldLargeIntByName(TDataSet *dataSet, const QString &fieldName, std::int64_t value);
bool SetFieldBoolByName(TDataSet *dataSet, const QString &fieldName, bool value);
bool SetFieldDateTimeByName(TDataSet *dataSet, const QString &fieldName, TDateTime value);
bool SetFieldVarByName(TDataSet *dataSet, const QString &fieldName, const Variant &value);
bool SetFieldFloatByName(TDataSet *dataSet, const QString &fieldName, double value);
bool ClearFieldValueByName(TDataSet *dataSet, const QString &fieldName);

// When one of the fields NAME and SNAME is empty (or null) and the other is not, the empty one
// takes the other's text (SetFieldStr); true when it wrote. Nothing without both fields.
bool FillNameOrSName(TDataSet *dataSet);

// Every component the root owns whose tag is `tag` and whose published "DataSet" (or
// "DataSource") property takes the object's class gets it; nil clears them. Others are left
// alone. The number of components assigned.
int AssignDataSetByTag(TComponent *root, std::intptr_t tag, TDataSet *dataSet);
int AssignDataSourceByTag(TComponent *root, std::intptr_t tag, TDataSource *dataSource);

// The first of the ";"-separated names that names a component the root owns; nil when none does.
TComponent *FindComponentOfList(TComponent *root, const QString &names);

// ---- Parameters -------------------------------------------------------------------------------

// Every parameter reference of the SQL text whose name is an integer (":3", :"-3") is written as
// the field name TagParamToFieldName gives for it, when a field of the data set has that tag; a
// reference no field answers stays as it is. Literals, quoted names, comments and casts are left
// alone (the parameter parser's rules), and a field name that is not a plain name is written in
// the quoted form, so that a name never becomes SQL text.
QString TagParamsToFieldNames(TDataSet *dataSet, const QString &sql);
// The parameter takes the entry's value in the entry's type: integers, 64-bit integers, Booleans,
// floats, currency, characters and texts, and variants as they are. Objects, classes, pointers
// and interfaces raise ParamValueError. Nothing for a nil parameter.
void SetParamFromEntry(TParam *param, const ConstArg &entry);

// ---- Numbers, dates and texts ----------------------------------------------------------------

// StrToFloat that also reads "NaN", "INF" and "-INF" (any case, blanks around). The single
// precision form refuses a finite value beyond its range. Other texts raise EConvertError.
double TextToFloat(const QString &text);
float TextToSingle(const QString &text);
// The text with every "," turned into "." (a decimal comma typed into a number for SQL or a
// script).
QString CommaToPoint(const QString &text);

// year × 12 + month - 1 of the date; MonthIndexToDate gives the first day of that month back (an
// index below that of year 1 raises EConvertError).
int MonthIndex(TDateTime date);
TDateTime MonthIndexToDate(int index);

// The text from the position to its end: the whole text for a position below 1, "" past its end.
QString TextFrom(const QString &text, int position);
// The text before its last ".", or the whole text without one.
QString TextBeforeLastDot(const QString &text);
// The whole stream from its start, decoded as text files are (a byte-order mark, else UTF-8, else
// code page 1251); the stream is left at its end. "" for nil.
QString StreamText(TStream *stream);
// The first `count` characters of a and b compared without regard to case (the shorter text's
// end counts as lower): -1, 0 or 1.
int CompareTextStart(const QString &a, const QString &b, int count);

// Whether an argument of the command line is the switch written "/name" or "-name", case
// ignored. An empty name is never a switch.
bool HasCommandLineSwitch(const QString &name);
// The running program's path without its file name's extension (a "." in a folder's name does not
// count).
QString ProgramPathNoExt();

// A history record of the role codes (TTtlRoleType); declared for the users of this unit, which
// give it their fields.
struct TTtlHistoryRecord;

} // namespace kiv
