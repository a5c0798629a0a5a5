#pragma once

#include "platform/classes/propinfo.h"
#include "platform/classes/typeinfo.h"
#include "platform/core/interface.h"
#include "platform/core/objectref.h"
#include "platform/core/variant.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace kiv {

class ClassInfo;
class TObject;

// Published properties by name. A name may be a path through class-typed properties
// ("Font.Style"). An unknown name raises EPropertyError; so does an access the property's kind
// does not allow, a read-only property written, or a step of a path that holds nil.

const PropInfo *GetPropInfo(const ClassInfo *cls, const QString &name);
const PropInfo *GetPropInfo(const TObject *instance, const QString &name);
// Ancestors first, each class's properties in declaration order.
const std::vector<const PropInfo *> &GetPropInfos(const ClassInfo *cls);
bool IsPublishedProp(const ClassInfo *cls, const QString &name);
bool IsPublishedProp(const TObject *instance, const QString &name);
bool PropIsType(const TObject *instance, const QString &name, TTypeKind kind);
TTypeKind PropType(const TObject *instance, const QString &name);
bool IsStoredProp(TObject *instance, const PropInfo *prop);
// Whether the property holds its default: an ordinal its declared default, a string "", a float
// 0, an event or object nil. An ordinal without a default is never at its default.
bool IsDefaultPropValue(TObject *instance, const PropInfo *prop);

// The object that holds the last property of a path, and that property.
struct PropLocation
{
    TObject *instance = nullptr;
    const PropInfo *prop = nullptr;
};
PropLocation FindPropPath(TObject *instance, const QString &path);

// Ordinals: integer, char, wide char, enumeration, Boolean, set, int64 and qword kinds. Reading
// also accepts class and interface kinds (the address); writing them this way is refused.
std::int64_t GetOrdProp(TObject *instance, const PropInfo *prop);
std::int64_t GetOrdProp(TObject *instance, const QString &name);
void SetOrdProp(TObject *instance, const PropInfo *prop, std::int64_t value);
void SetOrdProp(TObject *instance, const QString &name, std::int64_t value);
std::int64_t GetInt64Prop(TObject *instance, const QString &name);
void SetInt64Prop(TObject *instance, const QString &name, std::int64_t value);

// Floats, Currency included (exact through GetPropValue).
double GetFloatProp(TObject *instance, const PropInfo *prop);
double GetFloatProp(TObject *instance, const QString &name);
void SetFloatProp(TObject *instance, const PropInfo *prop, double value);
void SetFloatProp(TObject *instance, const QString &name, double value);

QString GetStrProp(TObject *instance, const PropInfo *prop);
QString GetStrProp(TObject *instance, const QString &name);
void SetStrProp(TObject *instance, const PropInfo *prop, const QString &value);
void SetStrProp(TObject *instance, const QString &name, const QString &value);

// Objects: writing checks the class of a non-nil value; nil is allowed.
TObject *GetObjectProp(TObject *instance, const PropInfo *prop);
TObject *GetObjectProp(TObject *instance, const QString &name);
void SetObjectProp(TObject *instance, const PropInfo *prop, TObject *value);
void SetObjectProp(TObject *instance, const QString &name, TObject *value);

TMethod GetMethodProp(TObject *instance, const PropInfo *prop);
TMethod GetMethodProp(TObject *instance, const QString &name);
void SetMethodProp(TObject *instance, const PropInfo *prop, const TMethod &value);
void SetMethodProp(TObject *instance, const QString &name, const TMethod &value);

IInterfacePtr GetInterfaceProp(TObject *instance, const PropInfo *prop);
IInterfacePtr GetInterfaceProp(TObject *instance, const QString &name);
void SetInterfaceProp(TObject *instance, const PropInfo *prop, const IInterfacePtr &value);
void SetInterfaceProp(TObject *instance, const QString &name, const IInterfacePtr &value);

// Enumerations and Booleans by member name (case ignored when written); integers as decimal
// text. An unknown member raises EPropertyConvertError.
QString GetEnumProp(TObject *instance, const PropInfo *prop);
QString GetEnumProp(TObject *instance, const QString &name);
void SetEnumProp(TObject *instance, const PropInfo *prop, const QString &value);
void SetEnumProp(TObject *instance, const QString &name, const QString &value);

// Sets as text: "[fsBold,fsItalic]".
QString GetSetProp(TObject *instance, const PropInfo *prop, bool brackets = true);
QString GetSetProp(TObject *instance, const QString &name, bool brackets = true);
void SetSetProp(TObject *instance, const PropInfo *prop, const QString &value);
void SetSetProp(TObject *instance, const QString &name, const QString &value);

// Variant properties.
Variant GetVariantProp(TObject *instance, const PropInfo *prop);
Variant GetVariantProp(TObject *instance, const QString &name);
void SetVariantProp(TObject *instance, const PropInfo *prop, const Variant &value);
void SetVariantProp(TObject *instance, const QString &name, const Variant &value);

// Any property as a Variant: integers as numbers, Booleans as Booleans, enumerations and sets as
// their names (or ordinals when preferStrings is false), characters as one-character texts,
// floats as doubles (Currency as Currency, date-time types as dates), objects as weak object
// references, events as methods, interfaces as interface values.
Variant GetPropValue(TObject *instance, const PropInfo *prop, bool preferStrings = true);
Variant GetPropValue(TObject *instance, const QString &name, bool preferStrings = true);
// The reverse. Text written to a number is read as a number (decimal or "$" hexadecimal for
// integers, the format settings for floats) and raises EConvertError when it is none; text
// written to an enumeration, Boolean or set is read as member names; an object property takes an
// object reference, Unassigned or Null (nil) and refuses other values with EPropertyError.
void SetPropValue(TObject *instance, const PropInfo *prop, const Variant &value);
void SetPropValue(TObject *instance, const QString &name, const Variant &value);

} // namespace kiv
