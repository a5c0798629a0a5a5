// The field half of kivlib: nil-safe reads, comparisons and the assign-only-if-it-differs writes,
// field set-up, tagged parameter names and the field forms of numbers in words.

#include "foundation/foundationmessages.h"
#include "foundation/kivlib.h"
#include "foundation/kivlibmore.h"
#include "foundation/kivsys.h"
#include "platform/classes/propinfo.h"
#include "platform/classes/rtti.h"
#include "platform/core/constarg.h"
#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/core/fieldtypetraits.h"
#include "platform/core/numbertext.h"
#include "platform/core/strutils.h"
#include "platform/db/sqlparamparser.h"
#include "platform/db/tblobfield.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tdatetimefield.h"
#include "platform/db/tfield.h"
#include "platform/db/tnumericfield.h"
#include "platform/db/tparam.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

const QString kBlankAmountLine = QString(40, u'_');

bool isEditing(const TDataSet *dataSet)
{
    const TDataSetState state = dataSet->State();
    return state == dsEdit || state == dsInsert || state == dsSetKey || state == dsCalcFields;
}

bool isNumeric(const TField *field)
{
    return field->InheritsFrom(TNumericField::classInfo());
}

bool holdsDayNumber(const TField *field)
{
    return isIntegerFieldType(field->DataType());
}

TDateTime dayNumberOf(const TField *field)
{
    return TDateTime(std::llabs(field->AsLargeInt()));
}

// The assign-only-if-it-differs rule around the type's own comparison and assignment.
template<class Differs, class Assign>
bool assignIfDiffers(TField *field, Differs differs, Assign assign)
{
    if (!field || !(differs() || FieldRequiredNull(field)))
        return false;
    EnsureEditMode(field->DataSet());
    assign();
    return true;
}

bool variantsEqual(const Variant &a, const Variant &b)
{
    try {
        return VarSameValue(a, b);
    } catch (const EVariantError &) {
        return false;
    }
}

std::optional<bool> boolOfChar(QChar c)
{
    switch (c.unicode()) {
    case u'+':
    case u'1':
    case u'T':
    case u't':
    case u'Y':
    case u'y':
    case u'Д':
    case u'д':
        return true;
    case u'-':
    case u'0':
    case u'F':
    case u'f':
    case u'N':
    case u'n':
    case u'Н':
    case u'н':
        return false;
    default:
        return std::nullopt;
    }
}

// The published object property of the component when it takes `value` (nil: any object
// property of that name); else nil.
const PropInfo *objectPropFor(TComponent *component, const QString &name, const TObject *value)
{
    const PropInfo *prop = component->ClassType()->findProperty(name);
    if (!prop || prop->kind() != tkClass || !prop->isWritable())
        return nullptr;
    const ClassInfo *declared = prop->typeInfo()->classType();
    return !value || (declared && value->InheritsFrom(declared)) ? prop : nullptr;
}

int assignByTag(TComponent *root, std::intptr_t tag, const QString &property, TObject *value)
{
    int assigned = 0;
    const int count = root ? root->ComponentCount() : 0;
    for (int index = 0; index < count; ++index) {
        TComponent *component = root->Components(index);
        if (component->Tag() != tag)
            continue;
        if (const PropInfo *prop = objectPropFor(component, property, value)) {
            SetObjectProp(component, prop, value);
            ++assigned;
        }
    }
    return assigned;
}

// "-"? followed by ASCII digits: the names TagParamToFieldName reads as tags.
bool isTagNumber(const QString &name)
{
    const qsizetype first = name.startsWith(u'-') ? 1 : 0;
    if (name.size() <= first)
        return false;
    for (qsizetype at = first; at < name.size(); ++at) {
        if (!isAsciiDigit(name.at(at)))
            return false;
    }
    return true;
}

bool isPlainParamName(const QString &name)
{
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), IsSqlParamNameChar);
}

} // namespace

QString FieldAmountToWords(TField *field)
{
    if (!field || !isNumeric(field))
        return kBlankAmountLine;
    return NumberToWords({}, {}, {}, {}, {}, false, field->AsFloat(), gkMale);
}

QString FieldRoublesToWords(TField *field)
{
    if (!field || !isNumeric(field))
        return kBlankAmountLine;
    return AmountToWords(false, field->AsFloat());
}

// ---- Data-set state ---------------------------------------------------------------------------

void EnsureEditMode(TDataSet *dataSet)
{
    if (dataSet && !isEditing(dataSet))
        dataSet->Edit();
}

void PostIfEditing(TDataSet *dataSet)
{
    if (dataSet && isEditing(dataSet))
        dataSet->Post();
}

void CloseIfActive(TDataSet *dataSet)
{
    if (dataSet && dataSet->Active())
        dataSet->Close();
}

bool AllFieldsNull(TDataSet *dataSet)
{
    if (!dataSet)
        return true;
    for (int index = 0; index < dataSet->FieldCount(); ++index) {
        if (!dataSet->Fields(index)->IsNull())
            return false;
    }
    return true;
}

// ---- Reading ----------------------------------------------------------------------------------

QString FieldAsString(TField *field)
{
    return FieldAsStringDef(field, QString());
}

QString FieldAsStringDef(TField *field, const QString &defaultText)
{
    return field ? field->AsString() : defaultText;
}

double FieldAsFloat(TField *field, double defaultValue)
{
    return field && !field->IsNull() ? field->AsFloat() : defaultValue;
}

std::int32_t FieldAsInt(TField *field, std::int32_t defaultValue)
{
    return field && !field->IsNull() ? field->AsInteger() : defaultValue;
}

std::int64_t FieldAsLargeInt(TField *field, std::int64_t defaultValue)
{
    return field && !field->IsNull() ? field->AsLargeInt() : defaultValue;
}

bool FieldAsBool(TField *field, bool defaultValue)
{
    if (!field)
        return defaultValue;
    if (field->DataType() == ftFloat || field->DataType() == ftCurrency)
        return field->AsInteger() != 0;
    return field->AsBoolean();
}

TDateTime FieldAsDateTime(TField *field, TDateTime defaultValue)
{
    if (!field)
        return defaultValue;
    return holdsDayNumber(field) ? dayNumberOf(field) : field->AsDateTime();
}

TField *FieldCoalesce(TField *a, TField *b)
{
    return a ? a : b;
}

void *PtrCoalesce(void *a, void *b)
{
    return a ? a : b;
}

// ---- Comparing --------------------------------------------------------------------------------

bool FieldStrEquals(TField *field, const QString &value)
{
    return field && field->AsString() == value;
}

bool FieldIntEquals(TField *field, std::int32_t value)
{
    return field && field->AsInteger() == value;
}

bool FieldLargeIntEquals(TField *field, std::int64_t value)
{
    return field && field->AsLargeInt() == value;
}

bool FieldBoolEquals(TField *field, bool value)
{
    return field && field->AsBoolean() == value;
}

bool FieldFloatEquals(TField *field, double value)
{
    return field && FloatCompare(field->AsFloat(), value) == 0;
}

bool FieldDateTimeEquals(TField *field, TDateTime value)
{
    return field && field->AsDateTime() == value;
}

bool FieldVarEquals(TField *field, const Variant &value)
{
    return field && variantsEqual(field->Value(), value);
}

// ---- Writing ----------------------------------------------------------------------------------

bool SetFieldStr(TField *field, const QString &value)
{
    return assignIfDiffers(
        field, [&] { return field->AsString() != value; }, [&] { field->SetAsString(value); });
}

bool SetFieldInt(TField *field, std::int32_t value)
{
    return assignIfDiffers(
        field, [&] { return field->AsInteger() != value; }, [&] { field->SetAsInteger(value); });
}

bool SetFieldLargeInt(TField *field, std::int64_t value)
{
    return assignIfDiffers(
        field, [&] { return field->AsLargeInt() != value; }, [&] { field->SetAsLargeInt(value); });
}

bool SetFieldBool(TField *field, bool value)
{
    return assignIfDiffers(
        field, [&] { return field->AsBoolean() != value; }, [&] { field->SetAsBoolean(value); });
}

bool SetFieldDateTime(TField *field, TDateTime value)
{
    return assignIfDiffers(
        field, [&] { return field->AsDateTime() != value; }, [&] { field->SetAsDateTime(value); });
}

bool SetFieldVar(TField *field, const Variant &value)
{
    return assignIfDiffers(
        field, [&] { return !variantsEqual(field->Value(), value); },
        [&] { field->SetValue(value); });
}

bool SetFieldFloat(TField *field, double value)
{
    return assignIfDiffers(
        field, [&] { return FloatCompare(field->AsFloat(), value) != 0; },
        [&] {
            if (FloatCompare(value, 0) == 0 && !field->Required())
                field->Clear();
            else
                field->SetAsFloat(value);
        });
}

bool ClearFieldValue(TField *field)
{
    if (!field || field->IsNull() || field->Required())
        return false;
    EnsureEditMode(field->DataSet());
    field->Clear();
    return true;
}

bool FieldRequiredNull(TField *field)
{
    return field && field->Required() && field->IsNull();
}

bool CopyFieldValue(TField *target, TField *source)
{
    if (!source)
        return false;
    switch (source->DataType()) {
    case ftDate:
    case ftTime:
    case ftDateTime:
        return SetFieldDateTime(target, source->AsDateTime());
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return SetFieldFloat(target, source->AsFloat());
    default:
        return SetFieldStr(target, source->AsString());
    }
}

bool SetFieldBoolChar(TField *field, std::optional<QChar> c)
{
    if (!field)
        return false;
    if (!c) {
        if (field->Required())
            field->SetAsBoolean(false);
        else
            field->Clear();
        return true;
    }
    const std::optional<bool> value = boolOfChar(*c);
    if (!value)
        return false;
    field->SetAsBoolean(*value);
    return true;
}

// ---- Setting up and formatting fields ---------------------------------------------------------

QString FieldDateText(TField *field)
{
    if (!field || field->IsNull())
        return {};
    return DateText(holdsDayNumber(field) ? dayNumberOf(field) : field->AsDateTime());
}

void SetupField(TField *field, const QString &label, int width, bool visible)
{
    if (!field)
        return;
    field->SetDisplayLabel(label);
    field->SetDisplayWidth(width);
    field->SetVisible(visible);
}

void SetupFloatField(TField *field, const QString &label, int width, bool visible)
{
    SetupField(field, label, width, visible);
    if (auto *numeric = AsClassOrNil<TNumericField>(field)) {
        numeric->SetDisplayFormat(u",0.00"_s);
        numeric->SetEditFormat(u"0.00"_s);
    }
}

void SetupDateField(TField *field, const QString &label, bool visible)
{
    if (!field)
        return;
    field->SetDisplayLabel(label);
    field->SetVisible(visible);
    if (auto *dateTime = AsClassOrNil<TDateTimeField>(field))
        dateTime->SetDisplayFormat(u"dd.mm.yyyy"_s);
}

// ---- Parameters -------------------------------------------------------------------------------

QString TagParamToFieldName(TDataSet *dataSet, const QString &name)
{
    std::int32_t tag = 0;
    if (!TryStrToInt(name, tag))
        return name;
    if (tag == 0)
        return {};
    const QString prefix = tag < 0 ? u"OLD_"_s : QString();
    const std::intptr_t wanted = std::abs(std::intptr_t(tag));
    const int count = dataSet ? dataSet->FieldCount() : 0;
    for (int index = 0; index < count; ++index) {
        const TField *field = dataSet->Fields(index);
        if (field->Tag() == -wanted)
            return field->FieldName();
        if (field->Tag() == wanted)
            return prefix + field->FieldName();
    }
    return prefix;
}

void ParamValueError(TParam *param)
{
    throw EDatabaseError(QString::fromUtf16(foundationmsg::kInvalidParamValue)
                             .arg(param ? param->Name() : QString()));
}

// ---- Further field helpers ---------------------------------------------------------------------

QString FieldDateKey(TField *field)
{
    if (!field || field->IsNull())
        return {};
    return FormatDateTime(
        u"yyyymmdd"_s, holdsDayNumber(field) ? dayNumberOf(field) : field->AsDateTime());
}

QString FieldText(TField *field)
{
    if (!field)
        return {};
    return field->InheritsFrom(TMemoField::classInfo()) ? field->AsString() : field->DisplayText();
}

void ReopenDataSet(TDataSet *dataSet)
{
    if (!dataSet)
        return;
    dataSet->DisableControls();
    try {
        dataSet->Close();
        dataSet->Open();
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
}

bool SetFieldStrByName(TDataSet *dataSet, const QString &fieldName, const QString &value)
{
    return dataSet && SetFieldStr(dataSet->FieldByName(fieldName), value);
}

bool SetFieldIntByName(TDataSet *dataSet, const QString &fieldName, std::int32_t value)
{
    return dataSet && SetFieldInt(dataSet->FieldByName(fieldName), value);
}

bool SetFieldLargeIntByName(TDataSet *dataSet, const QString &fieldName, std::int64_t value)
{
    return dataSet && SetFieldLargeInt(dataSet->FieldByName(fieldName), value);
}

bool SetFieldBoolByName(TDataSet *dataSet, const QString &fieldName, bool value)
{
    return dataSet && SetFieldBool(dataSet->FieldByName(fieldName), value);
}

bool SetFieldDateTimeByName(TDataSet *dataSet, const QString &fieldName, TDateTime value)
{
    return dataSet && SetFieldDateTime(dataSet->FieldByName(fieldName), value);
}

bool SetFieldVarByName(TDataSet *dataSet, const QString &fieldName, const Variant &value)
{
    return dataSet && SetFieldVar(dataSet->FieldByName(fieldName), value);
}

bool SetFieldFloatByName(TDataSet *dataSet, const QString &fieldName, double value)
{
    return dataSet && SetFieldFloat(dataSet->FieldByName(fieldName), value);
}

bool ClearFieldValueByName(TDataSet *dataSet, const QString &fieldName)
{
    return dataSet && ClearFieldValue(dataSet->FieldByName(fieldName));
}

bool FillNameOrSName(TDataSet *dataSet)
{
    TField *name = dataSet ? dataSet->FindField(u"NAME"_s) : nullptr;
    TField *shortName = dataSet ? dataSet->FindField(u"SNAME"_s) : nullptr;
    if (!name || !shortName)
        return false;
    const QString nameText = name->AsString();
    const QString shortText = shortName->AsString();
    if (nameText.isEmpty() && !shortText.isEmpty())
        return SetFieldStr(name, shortText);
    if (shortText.isEmpty() && !nameText.isEmpty())
        return SetFieldStr(shortName, nameText);
    return false;
}

int AssignDataSetByTag(TComponent *root, std::intptr_t tag, TDataSet *dataSet)
{
    return assignByTag(root, tag, u"DataSet"_s, dataSet);
}

int AssignDataSourceByTag(TComponent *root, std::intptr_t tag, TDataSource *dataSource)
{
    return assignByTag(root, tag, u"DataSource"_s, dataSource);
}

QString TagParamsToFieldNames(TDataSet *dataSet, const QString &sql)
{
    QString result;
    qsizetype copied = 0;
    for (const TSqlParamMarker &marker : ParseSQLParams(sql)) {
        if (!isTagNumber(marker.name))
            continue;
        const QString fieldName = TagParamToFieldName(dataSet, marker.name);
        // "" (tag 0) and the bare prefix mean that no field has the tag; a number too large for a
        // tag comes back as it is.
        if (fieldName.isEmpty() || fieldName == u"OLD_"_s || fieldName == marker.name)
            continue;
        const qsizetype end = marker.position + marker.length;
        // A "$" after the marker opens a dollar-quoted body only when no name character is before
        // it: before one the new form must end as the old one did (a name character or a quote),
        // and a plain marker whose field name needs quotes stays as it is.
        const bool dollarAfter = end < sql.size() && sql.at(end) == u'$';
        const bool wasQuoted = sql.at(marker.position + 1) == u'"';
        // A plain name must not run into a name character that follows the marker.
        const bool plain = isPlainParamName(fieldName)
            && !(end < sql.size() && IsSqlParamNameChar(sql.at(end)))
            && !(dollarAfter && wasQuoted);
        if (dollarAfter && !wasQuoted && !plain)
            continue;
        result += QStringView(sql).mid(copied, marker.position - copied);
        result += plain ? u':' + fieldName : u':' + AnsiQuotedStr(fieldName, u'"');
        // A quote right after the quoted form would read as a doubled quote of its name.
        if (!plain && end < sql.size() && sql.at(end) == u'"')
            result += u' ';
        copied = end;
    }
    result += QStringView(sql).mid(copied);
    return result;
}

void SetParamFromEntry(TParam *param, const ConstArg &entry)
{
    if (!param)
        return;
    const Variant &value = entry.value();
    switch (entry.kind()) {
    case vtInteger:
        param->SetAsInteger(std::int32_t(value.toInt64()));
        return;
    case vtInt64:
        param->SetAsLargeInt(value.toInt64());
        return;
    case vtQWord:
        if (value.toUInt64() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            ParamValueError(param);
        param->SetAsLargeInt(std::int64_t(value.toUInt64()));
        return;
    case vtBoolean:
        param->SetAsBoolean(value.toBool());
        return;
    case vtExtended:
        param->SetAsFloat(value.toDouble());
        return;
    case vtCurrency:
        param->SetAsCurrency(value.toCurrency());
        return;
    case vtVariant:
        param->SetValue(value);
        return;
    default:
        if (!entry.isText())
            ParamValueError(param);
        param->SetAsString(value.toString());
    }
}

} // namespace kiv
