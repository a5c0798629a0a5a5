#pragma once

#include <QString>

namespace kiv {

class TDataSet;
class TField;
class TParam;

// Fills a statement parameter its caller could not fill otherwise; the name decides:
// "_KEY": the setting KEY (GetSettingValue), else (or while the data set's owner is being
// designed) the script expression "Result := KEY;" run through "RunFormula" of the script host;
// a blank answer makes the parameter Null. An error of the script goes to the caller.
// ".NAME" or a field tag (digits, "-" and digits for the "OLD_" field): FindMasterField; "+NAME":
// the master's field NAME (at most 100 characters). The answer tells whether the parameter was
// filled; any other name is left alone and answers false.
bool FillParamValue(TDataSet *dataSet, TParam *param);
// The field of the master data source's data set: each leading "." goes one master further up; a
// leading digit is a field tag (a negative tag names the "OLD_" field). Nil without a master or
// a field.
TField *FindMasterField(TDataSet *dataSet, const QString &name);
// The field of that name in the data set `level` masters up (1: the direct master).
TField *FindMasterFieldAtLevel(TDataSet *dataSet, const QString &name, int level);
// Type, value, size and scale from the field; a blob's content (Null when empty).
void SetParamFromField(TParam *param, TField *field);
// An index at or past the field count moves the field last; a negative index changes nothing.
void SetFieldIndexClamped(TField *field, int index);

} // namespace kiv
