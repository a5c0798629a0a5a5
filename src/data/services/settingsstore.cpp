/*
 * Reads and writes typed settings kept as rows keyed by ROOTID. A read finds the first registered
 * data set that holds the key, leaves it standing on that row and takes the value from the column
 * of the wanted type. A write gets its row from EditSettingField, assigns the value and calls
 * PostSettings, cancelling the row if either step fails. With nothing registered, reads fall back
 * on the current root's values data set, whereas writes raise. The registry is one static list of
 * weak references, so a data set freed elsewhere drops out of the answers.
 */
#include "data/services/settingsstore.h"

#include "data/connections/tkivaliasestable.h"
#include "data/datamessages.h"
#include "data/datasets/tkivzeosqlocation.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivlib.h"
#include "platform/classes/classinfo.h"
#include "platform/classes/treader.h"
#include "platform/classes/weakref.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/sql/tzabstractconnection.h"

#include <algorithm>
#include <cmath>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// The list is built on first use, so it exists whenever the first data set is registered.
std::vector<WeakRef<TDataSet>> &registered()
{
    static std::vector<WeakRef<TDataSet>> list;
    return list;
}

// The root's values data set when no settings data set is registered.
TDataSet *rootValuesDataSet()
{
    IrApp *app = RootService<IrApp>();
    IrAppRoot *root = app ? app->GetCurrentRoot() : nullptr;
    return root ? root->GetValuesDataSet() : nullptr;
}

// Moves the data set's cursor as well as answering: on success the callers read or edit the row it
// now stands on.
bool locateKey(TDataSet *dataSet, const QString &key)
{
    if (!dataSet->Active())
        dataSet->Open();
    return dataSet->Locate(u"ROOTID"_s, Variant(key), {loCaseInsensitive});
}

TField *column(const QString &key, const char16_t *name)
{
    return SettingField(key, QString::fromUtf16(name));
}

// A null or missing value gives the default.
template<class T, class Read>
T readSetting(const QString &key, const char16_t *name, T def, Read read)
{
    TField *field = column(key, name);
    // A stored 0 or false is a value and is returned; only a null column or a missing row gives
    // def.
    return field && !field->IsNull() ? read(field) : def;
}

// What a refused write tells: for a login without the right, the right, the table and the login
// in front of the server's words.
[[noreturn]] void raiseRefusedWrite(TDataSet *dataSet, bool inserting, const Exception &e)
{
    auto *location = dynamic_cast<TKIVZeosQLocation *>(dataSet);
    // Call this only from a catch block: the bare throw passes the caught exception on unchanged
    // when the data set is of another kind or the error is not about rights.
    if (!location || !IsPermissionDenied(e))
        throw;
    const TZAbstractConnection *connection = location->Connection();
    const QString text = QString::fromUtf16(datamsg::kSettingsNoWriteRight)
                             .arg(inserting ? u"INSERT"_s : u"UPDATE"_s,
                                 location->ListControl()->QualifyObjectName(u"VALLIST"_s),
                                 connection ? connection->User() : QString());
    throw EDatabaseError(text + u'\n' + e.message());
}

template<class T, class Write>
T writeSetting(const QString &key, const char16_t *name, const T &value, Write write)
{
    // This stands before the try because the handler needs the data set, which is known only from
    // the field answered here.
    TField *field = EditSettingField(key, QString::fromUtf16(name));
    TDataSet *dataSet = field->DataSet();
    // Noted before the write, because Cancel ends the insert or edit state that the message has to
    // name.
    const bool inserting = dataSet->State() == dsInsert;
    try {
        write(field, value);
        PostSettings();
    } catch (const Exception &e) {
        // The refused value stays nowhere: left in the row, it would be read as the setting
        // and every later read or write would meet the refused row first.
        if (dataSet->State() == dsEdit || dataSet->State() == dsInsert)
            dataSet->Cancel();
        raiseRefusedWrite(dataSet, inserting, e);
    }
    return value;
}

} // namespace

std::vector<TDataSet *> SettingsDataSets()
{
    std::vector<TDataSet *> alive;
    // An entry whose data set has died is passed over here, not erased.
    for (const WeakRef<TDataSet> &dataSet : registered()) {
        if (dataSet)
            alive.push_back(dataSet.get());
    }
    return alive;
}

// Null is ignored. A data set added twice is listed twice, and RemoveSettingsDataSet takes out
// both entries.
void AddSettingsDataSet(TDataSet *dataSet)
{
    if (dataSet)
        registered().emplace_back(dataSet);
}

void RemoveSettingsDataSet(TDataSet *dataSet)
{
    auto &list = registered();
    list.erase(std::remove(list.begin(), list.end(), WeakRef<TDataSet>(dataSet)), list.end());
}

void ClearSettingsDataSets()
{
    registered().clear();
}

// Registration order decides between data sets that hold the same key: the one added first wins
// and hides the row in the others.
TDataSet *FindSettingsDataSet(const QString &key)
{
    const std::vector<TDataSet *> dataSets = SettingsDataSets();
    for (TDataSet *dataSet : dataSets) {
        if (locateKey(dataSet, key))
            return dataSet;
    }
    // The root's values are a substitute for an empty registry only, so a key that the registered
    // data sets lack is not looked for there.
    if (!dataSets.empty())
        return nullptr;
    TDataSet *values = rootValuesDataSet();
    if (!values)
        return nullptr;
    if (values->Active())
        values->First();
    return locateKey(values, key) ? values : nullptr;
}

TField *SettingField(const QString &key, const QString &columnName)
{
    TDataSet *dataSet = FindSettingsDataSet(key);
    return dataSet ? dataSet->FieldByName(columnName) : nullptr;
}

QString GetSettingStr(const QString &key)
{
    return GetSettingStrDef(key, QString());
}

QString GetSettingStrDef(const QString &key, const QString &defaultValue)
{
    // This bypasses readSetting, whose null test would give the default; here the default serves
    // only when no row holds the key.
    TField *field = column(key, u"VSTRING");
    return field ? field->AsString() : defaultValue;
}

double GetSettingFloat(const QString &key)
{
    return GetSettingFloatDef(key, 0);
}

double GetSettingFloatDef(const QString &key, double defaultValue)
{
    return readSetting(key, u"VFLOAT", defaultValue, [](TField *f) { return FieldAsFloat(f); });
}

std::int32_t GetSettingInt(const QString &key)
{
    return GetSettingIntDef(key, 0);
}

std::int32_t GetSettingIntDef(const QString &key, std::int32_t defaultValue)
{
    return readSetting(key, u"VINTEGER", defaultValue, [](TField *f) { return FieldAsInt(f); });
}

TDateTime GetSettingDate(const QString &key)
{
    // The fallback is worked out at each call, so without a stored value the answer changes from
    // day to day.
    return GetSettingDateDef(key, Date());
}

TDateTime GetSettingDateDef(const QString &key, TDateTime defaultValue)
{
    return readSetting(key, u"VDATE", defaultValue, [](TField *f) { return FieldAsDateTime(f); });
}

TDateTime GetSettingTime(const QString &key)
{
    return GetSettingTimeDef(key, Time());
}

TDateTime GetSettingTimeDef(const QString &key, TDateTime defaultValue)
{
    return readSetting(key, u"VTIME", defaultValue, [](TField *f) { return FieldAsDateTime(f); });
}

bool GetSettingBool(const QString &key)
{
    return GetSettingBoolDef(key, false);
}

bool GetSettingBoolDef(const QString &key, bool defaultValue)
{
    return readSetting(key, u"VBOOLEAN", defaultValue, [](TField *f) { return FieldAsBool(f); });
}

Variant GetSettingValue(const QString &key)
{
    TDataSet *dataSet = FindSettingsDataSet(key);
    if (!dataSet)
        return Null();
    const char16_t *const order[]
        = {u"VSTRING", u"VINTEGER", u"VDATE", u"VTIME", u"VBOOLEAN", u"VFLOAT"};
    // The order settles which value counts when several are filled: with VSTRING null, VINTEGER 5
    // and VFLOAT 2.5 the answer is 5.
    for (const char16_t *name : order) {
        TField *field = dataSet->FindField(QString::fromUtf16(name));
        if (!field || field->IsNull())
            continue;
        // The column's actual type picks the conversion, not its name: a VBOOLEAN kept as an
        // integer takes the default branch and comes back as its plain Value().
        switch (field->DataType()) {
        case ftString:
        case ftWideString:
        case ftFixedChar:
        case ftMemo:
            return field->AsString();
        case ftBoolean:
            return field->AsBoolean();
        case ftDate:
        case ftTime:
        case ftDateTime:
            return Variant::fromDateTime(field->AsDateTime());
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
            return field->AsFloat();
        default:
            return field->Value();
        }
    }
    return Null();
}

QString GetSettingText(TDataSet *dataSet, const QString &key, const QString &defaultValue)
{
    // Once the given data set holds the key, the settings are not asked, even if all three columns
    // are null in its row; the default is the answer then.
    TDataSet *holder = dataSet && locateKey(dataSet, key) ? dataSet : FindSettingsDataSet(key);
    if (!holder)
        return defaultValue;
    // VSTRING comes last here but first in GetSettingValue: a row with VSTRING "a" and VINTEGER 5
    // gives "5" here and "a" there.
    for (const char16_t *name : {u"VDATE", u"VINTEGER", u"VSTRING"}) {
        TField *field = holder->FindField(QString::fromUtf16(name));
        if (field && !field->IsNull())
            return field->AsString();
    }
    return defaultValue;
}

TField *EditSettingField(const QString &key, const QString &columnName)
{
    const std::vector<TDataSet *> dataSets = SettingsDataSets();
    if (dataSets.empty())
        throw EDatabaseError(QString::fromUtf16(kNoSettingsTable).arg(key));
    // Another session may have added or deleted the key since the rows were read: an update of a
    // row gone stored nothing without a word, an insert of a key added was refused.
    for (TDataSet *dataSet : dataSets) {
        // Only open tables in browse state are refreshed: one in the middle of an edit keeps its
        // pending row, and a closed one is opened by locateKey below.
        if (dynamic_cast<TKIVZeosQLocation *>(dataSet) && dataSet->Active()
            && dataSet->State() == dsBrowse)
            dataSet->Refresh();
    }
    // Every data set is searched before a row is added, so a key held only by a later one is
    // edited there and not added a second time.
    for (TDataSet *dataSet : dataSets) {
        if (locateKey(dataSet, key)) {
            // Looking the column up before Edit means that a missing one raises while the data set
            // is not yet editing; the append below keeps the same order.
            TField *field = dataSet->FieldByName(columnName);
            dataSet->Edit();
            return field;
        }
    }
    TDataSet *last = dataSets.back();
    TField *field = last->FieldByName(columnName);
    last->Append();
    // Only the key is filled in here. The caller sets the value through the returned field and
    // then posts.
    last->FieldByName(u"ROOTID"_s)->SetAsString(key);
    return field;
}

void PostSettings()
{
    // This covers each registered data set with a pending row, including one that another caller
    // put into editing through EditSettingField.
    for (TDataSet *dataSet : SettingsDataSets()) {
        if (dataSet->State() == dsEdit || dataSet->State() == dsInsert)
            dataSet->Post();
    }
}

// The data sets stay registered, and the next search for a key opens them again through locateKey.
void CloseSettings()
{
    for (TDataSet *dataSet : SettingsDataSets())
        dataSet->Close();
}

QString SetSettingStr(const QString &key, const QString &value)
{
    return writeSetting(
        key, u"VSTRING", value, [](TField *f, const QString &v) { f->SetAsString(v); });
}

double SetSettingFloat(const QString &key, double value)
{
    return writeSetting(key, u"VFLOAT", value, [](TField *f, double v) { f->SetAsFloat(v); });
}

// Only VINTEGER changes; the row's other typed columns keep their values. Writing 5 to a row whose
// VSTRING is "a" makes GetSettingInt answer 5, while GetSettingValue still answers "a".
std::int32_t SetSettingInt(const QString &key, std::int32_t value)
{
    return writeSetting(
        key, u"VINTEGER", value, [](TField *f, std::int32_t v) { f->SetAsInteger(v); });
}

TDateTime SetSettingDate(const QString &key, TDateTime value)
{
    return writeSetting(key, u"VDATE", value, [](TField *f, TDateTime v) { f->SetAsDateTime(v); });
}

TDateTime SetSettingTime(const QString &key, TDateTime value)
{
    return writeSetting(key, u"VTIME", value, [](TField *f, TDateTime v) { f->SetAsDateTime(v); });
}

bool SetSettingBool(const QString &key, bool value)
{
    return writeSetting(key, u"VBOOLEAN", value, [](TField *f, bool v) { f->SetAsBoolean(v); });
}

bool ReadDelegatedProperty(TReader *reader, TPersistent *target)
{
    // With a null target or a name it does not publish, the reader is left untouched, so the
    // caller can still offer the entry elsewhere.
    const PropInfo *prop = target ? target->ClassType()->findProperty(reader->PropName()) : nullptr;
    if (!prop)
        return false;
    // Declared to the reader, so that it counts the entry as read and looks no further.
    bool read = false;
    // The callback holds a reference to the local flag, so the answer is true only if the reader
    // runs it during this call. The empty writer and the false fit a path that only reads.
    reader->DefineProperty(
        reader->PropName(),
        [&read, target, prop](TReader *r) {
            r->ReadPropValue(target, prop);
            read = true;
        },
        {}, false);
    return read;
}

} // namespace kiv
