#pragma once

#include "platform/core/datetime.h"
#include "platform/core/variant.h"

#include <QString>

#include <vector>

namespace kiv {

class TDataSet;
class TField;
class TPersistent;
class TReader;

// Settings rows: the key in ROOTID (compared ignoring case), the value in one of the typed columns
// VSTRING, VFLOAT, VINTEGER, VDATE, VTIME and VBOOLEAN. They are searched in the registered
// settings data sets in order; with none registered, in the values data set of the current root
// of the application object.

// The registered settings data sets (not owned), in order.
std::vector<TDataSet *> SettingsDataSets();
void AddSettingsDataSet(TDataSet *dataSet);
void RemoveSettingsDataSet(TDataSet *dataSet);
// Shut-down: forgets every registered data set.
void ClearSettingsDataSets();

// The data set holding the key, positioned on its row (opened when closed); nil when none.
TDataSet *FindSettingsDataSet(const QString &key);
// The column of the key's row; nil without a row. A missing column raises the field-not-found
// error.
TField *SettingField(const QString &key, const QString &column);

// Typed reads: the default when no row holds the key or the column is null (the text reader
// answers "" for an existing null column). A missing column raises the field-not-found error.
QString GetSettingStr(const QString &key);
QString GetSettingStrDef(const QString &key, const QString &defaultValue);
double GetSettingFloat(const QString &key);
double GetSettingFloatDef(const QString &key, double defaultValue);
std::int32_t GetSettingInt(const QString &key);
std::int32_t GetSettingIntDef(const QString &key, std::int32_t defaultValue);
// Today's date without a value.
TDateTime GetSettingDate(const QString &key);
TDateTime GetSettingDateDef(const QString &key, TDateTime defaultValue);
// The current time without a value.
TDateTime GetSettingTime(const QString &key);
TDateTime GetSettingTimeDef(const QString &key, TDateTime defaultValue);
bool GetSettingBool(const QString &key);
bool GetSettingBoolDef(const QString &key, bool defaultValue);

// The first of VSTRING, VINTEGER, VDATE, VTIME, VBOOLEAN, VFLOAT that exists and is not null;
// Null without a row or a value. Missing columns are skipped.
Variant GetSettingValue(const QString &key);
// The text of the first non-null of VDATE, VINTEGER and VSTRING: searched in `dataSet` first
// when one is given, else (or without the key there) in the settings; the default otherwise.
QString GetSettingText(TDataSet *dataSet, const QString &key, const QString &defaultValue);

// Puts the key's row into editing and answers its column: the row in the first registered data
// set that holds the key, else a new row appended to the last one; the database's settings tables
// are read again first. Raises when no settings data set is registered (the value would have
// nowhere to go).
TField *EditSettingField(const QString &key, const QString &column);
// Posts every registered data set that is editing or inserting.
void PostSettings();
void CloseSettings();

// Each writes the column of the key's row, posts and answers the value.
QString SetSettingStr(const QString &key, const QString &value);
double SetSettingFloat(const QString &key, double value);
std::int32_t SetSettingInt(const QString &key, std::int32_t value);
TDateTime SetSettingDate(const QString &key, TDateTime value);
TDateTime SetSettingTime(const QString &key, TDateTime value);
bool SetSettingBool(const QString &key, bool value);

// For components whose stored form may hold properties of a delegate (called from their
// DefineProperties while reading): when the target publishes the property the reader is about to
// read, reads it into the target, counts the entry as read and answers true.
bool ReadDelegatedProperty(TReader *reader, TPersistent *target);

// What writing a setting raises while no settings data set is registered.
inline constexpr char16_t kNoSettingsTable[] = u"Не найдена таблица настроек для записи \"%1\"";

} // namespace kiv
