#pragma once

#include "platform/core/variant.h"

#include <QString>

namespace kiv {

class TDataSet;
class TDataSource;
class TField;

// Services for the parameters of stored-procedure data sets: setting a parameter with the
// conversions the server needs, wiring a master source by property name, the primary key, and
// the description of a procedure parameter read from the database.

// Sets the parameter of the data set's published "Params" list. On an Oracle-type server a
// Boolean goes as 1 or 0 and a non-empty text for type code 11 (date-time) as a date-time. The
// type switches to ValueFieldType(value, type) when that is known and differs. A missing name (or
// a data set without parameters) raises "Parameter "%s" not found" for the data set.
void SetDataSetParam(TDataSet *dataSet, const QString &name, const Variant &value, int typeCode);

enum class MasterFields { Keep, Clear };
// "MasterFields" emptied when asked; then "DataSource", else "MasterSource", takes the source.
// Nothing fails when the data set has neither.
void SetMasterSource(TDataSet *dataSet, TDataSource *source, MasterFields masterFields);

// Through IPrimaryKeyControl: Null and "" without it.
Variant GetPrimaryKeyValues(TDataSet *dataSet);
QString GetPrimaryKeyFields(TDataSet *dataSet);

// The description of parameter `tag` of the procedure whose call the field holds, read through a
// procedure list on "поле_по_тэгу": ":" + tag + "   " + FIELDNAME + ", параметр № " + tag + " - "
// + PARMNAME ("?" for an empty PARMNAME); "" when no row comes back or no list can be made.
void GetParamDescription(
    QString &description, TField *callField, const Variant &rootID, int tag, int number);

// The process-wide parameter-description hook the record grid calls; nil until the start-up
// installs GetParamDescription.
using TParamDescriptionHook = void (*)(QString &, TField *, const Variant &, int, int);
void SetParamDescriptionHook(TParamDescriptionHook hook);
TParamDescriptionHook ParamDescriptionHook();

// Kept for the scripts that call it: there are no temporary lists to refresh.
void RefreshTempLists();

} // namespace kiv
