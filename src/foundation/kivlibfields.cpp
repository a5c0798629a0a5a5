// The field half of kivlib: nil-safe reads, comparisons and the assign-only-if-it-differs writes,
// field set-up, tagged parameter names and the field forms of numbers in words.

#include "foundation/foundationmessages.h"
#include "foundation/kivlib.h"
#include "foundation/kivsys.h"
#include "platform/core/exceptions.h"
#include "platform/core/fieldtypetraits.h"
#include "platform/core/numbertext.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatetimefield.h"
#include "platform/db/tfield.h"
#include "platform/db/tnumericfield.h"
#include "platform/db/tparam.h"

#include <cstdlib>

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

} // namespace kiv
