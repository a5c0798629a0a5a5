/*
 * Implements the concrete holders: how each kind of value becomes a variant or a float and how it
 * is written to or compared with a database field. Each field operation first checks the field's
 * type against a list of accepted types and falls back to the TYR version, which raises, for the
 * rest. The object and reference holders keep weak handles and pass the request on to what they
 * point to, as long as it is alive.
 */
#include "script/args/tyrholders.h"

#include "foundation/kivco.h"
#include "foundation/kivlib.h"
#include "foundation/kivsys.h"
#include "platform/classes/classinfo.h"
#include "platform/core/floattext.h"
#include "platform/db/tfield.h"

#include <initializer_list>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

bool typeIn(const TField *field, std::initializer_list<TFieldType> types)
{
    // No field matches no type, so callers end in the raising base method instead of reading
    // through nil.
    if (!field)
        return false;
    const TFieldType type = field->DataType();
    for (TFieldType accepted : types)
        if (accepted == type)
            return true;
    return false;
}

constexpr std::initializer_list<TFieldType> kDateTypes = {ftDate, ftTime, ftDateTime};
// Unlike the integer list below, this one takes ftTime, where a fraction of a day has a meaning,
// but not ftLargeint.
constexpr std::initializer_list<TFieldType> kFloatTypes
    = {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftDate, ftTime, ftDateTime};
// The same types that the integer IsEqualField methods cover through their separate groups, so
// whatever can be assigned can also be compared. ftTime is left out.
constexpr std::initializer_list<TFieldType> kIntegerTargets
    = {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftDate, ftDateTime, ftLargeint};
// Overlaps kDayTypes in ftDate and ftDateTime, so code that treats days differently must test
// kDayTypes first.
constexpr std::initializer_list<TFieldType> kWholeTypes
    = {ftSmallint, ftInteger, ftWord, ftDate, ftDateTime};
constexpr std::initializer_list<TFieldType> kFractionTypes = {ftFloat, ftCurrency, ftBCD};
constexpr std::initializer_list<TFieldType> kVariantTypes = {ftString, ftSmallint, ftInteger,
    ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftTime, ftDateTime};

constexpr std::initializer_list<TFieldType> kDayTypes = {ftDate, ftDateTime};

// Date fields take no integer access: a whole number goes in as a day number.
bool writeDayNumber(TField *field, double day)
{
    // False means nothing was written and the caller still has to store the value another way.
    if (!typeIn(field, kDayTypes))
        return false;
    SetFieldDateTime(field, day);
    return true;
}

} // namespace

// ---- tyrBoolean

void tyrBoolean::describe(ClassBuilder<tyrBoolean> &c)
{
    c.prop(u"Value"_s, &tyrBoolean::Value);
}

void tyrBoolean::AssignToField(TField *field)
{
    // The base method raises, so the write below is reached only for an accepted type. The other
    // AssignToField methods here use the same pattern.
    if (!typeIn(field, {ftBoolean}))
        TYR::AssignToField(field);
    SetFieldBool(field, m_value);
}

bool tyrBoolean::IsEqualField(TField *field)
{
    if (!typeIn(field, {ftBoolean}))
        return TYR::IsEqualField(field);
    return FieldBoolEquals(field, m_value);
}

// ---- tyrChar, tyrClass, tyrPointer

void tyrChar::describe(ClassBuilder<tyrChar> &c)
{
    c.prop(u"Value"_s, &tyrChar::Value);
}

void tyrClass::describe(ClassBuilder<tyrClass> &c)
{
    c.prop(u"Value"_s, &tyrClass::ValueName);
}

QString tyrClass::ValueName() const
{
    // Without a class the name is empty rather than an error.
    return m_value ? m_value->name() : QString();
}

void tyrPointer::describe(ClassBuilder<tyrPointer> &c)
{
    c.prop(u"Value"_s, &tyrPointer::Value, &tyrPointer::SetValue);
}

void tyrPointer::SetAddress(const void *address)
{
    // The address is looked up among live objects instead of being cast, so a stale or foreign
    // address stores nil.
    m_value = aliveObjectAt(address);
}

// ---- tyrDateTime

void tyrDateTime::describe(ClassBuilder<tyrDateTime> &c)
{
    // The date-time type is given explicitly; tyrFloat registers its Value with the same kind of
    // accessors and no type.
    c.prop(u"Value"_s, &tyrDateTime::Value, &tyrDateTime::SetValue).type(TypeInfoOfDateTime());
}

void tyrDateTime::AsVariant(Variant &value)
{
    value = Variant::fromDateTime(m_value);
}

void tyrDateTime::AssignToField(TField *field)
{
    if (!typeIn(field, kDateTypes))
        TYR::AssignToField(field);
    SetFieldDateTime(field, m_value);
}

bool tyrDateTime::IsEqualField(TField *field)
{
    if (!typeIn(field, kDateTypes))
        return TYR::IsEqualField(field);
    return FieldDateTimeEquals(field, m_value);
}

// ---- tyrFloat

void tyrFloat::describe(ClassBuilder<tyrFloat> &c)
{
    c.prop(u"Value"_s, &tyrFloat::Value, &tyrFloat::SetValue);
}

void tyrFloat::AsVariant(Variant &value)
{
    value = Variant(m_value);
}

void tyrFloat::AssignToField(TField *field)
{
    if (!typeIn(field, kFloatTypes))
        TYR::AssignToField(field);
    // Date fields go through the float write as well, so 1.5 keeps its half day; the integer
    // holders send whole days through writeDayNumber.
    SetFieldFloat(field, m_value);
}

bool tyrFloat::IsEqualField(TField *field)
{
    if (!typeIn(field, kFloatTypes))
        return TYR::IsEqualField(field);
    return FieldFloatEquals(field, m_value);
}

// ---- tyrInteger

void tyrInteger::describe(ClassBuilder<tyrInteger> &c)
{
    c.prop(u"Value"_s, &tyrInteger::Value);
}

void tyrInteger::AsVariant(Variant &value)
{
    value = Variant(m_value);
}

void tyrInteger::AssignToField(TField *field)
{
    if (!typeIn(field, kIntegerTargets))
        TYR::AssignToField(field);
    // A large-integer field takes no 32-bit write: the value goes in widened.
    if (field->DataType() == ftLargeint)
        SetFieldLargeInt(field, m_value);
    else if (!writeDayNumber(field, m_value))
        SetFieldInt(field, m_value);
}

bool tyrInteger::IsEqualField(TField *field)
{
    // Must come before the kWholeTypes test, which also accepts ftDate and ftDateTime and would
    // compare them as integers.
    if (typeIn(field, kDayTypes))
        return FieldDateTimeEquals(field, m_value);
    if (typeIn(field, kWholeTypes))
        return FieldIntEquals(field, m_value);
    if (typeIn(field, {ftLargeint}))
        return FieldLargeIntEquals(field, m_value);
    // The 32-bit value converts to double exactly, so the comparison loses nothing.
    if (typeIn(field, kFractionTypes))
        return FieldFloatEquals(field, m_value);
    // Reached for ftTime, text, boolean and other types, and for no field; it raises rather than
    // answering false.
    return TYR::IsEqualField(field);
}

// ---- tyrInt64

void tyrInt64::describe(ClassBuilder<tyrInt64> &c)
{
    c.prop(u"Value"_s, &tyrInt64::Value);
}

void tyrInt64::AsVariant(Variant &value)
{
    value = Variant(static_cast<long long>(m_value));
}

void tyrInt64::AssignToField(TField *field)
{
    if (!typeIn(field, kIntegerTargets))
        TYR::AssignToField(field);
    // Day fields take the value as a double; every other accepted type, even ftSmallint, gets the
    // 64-bit write, so nothing is narrowed here.
    if (!writeDayNumber(field, double(m_value)))
        SetFieldLargeInt(field, m_value);
}

bool tyrInt64::IsEqualField(TField *field)
{
    if (typeIn(field, kDayTypes))
        return FieldDateTimeEquals(field, double(m_value));
    // Small integer fields are compared at 64 bits: cutting the value to 32 bits first would make
    // 4294967297 equal to a field holding 1.
    if (typeIn(field, kWholeTypes) || typeIn(field, {ftLargeint}))
        return FieldLargeIntEquals(field, m_value);
    // A double holds whole numbers exactly up to 2^53; larger values are rounded before the
    // comparison.
    if (typeIn(field, kFractionTypes))
        return FieldFloatEquals(field, double(m_value));
    return TYR::IsEqualField(field);
}

// ---- tyrString

void tyrString::describe(ClassBuilder<tyrString> &c)
{
    c.prop(u"Value"_s, &tyrString::Value, &tyrString::SetValue);
}

double tyrString::AsFloat()
{
    // Parsed anew on each call, as the holder keeps only the text.
    return StrToFloat(m_value);
}

void tyrString::AsVariant(Variant &value)
{
    value = Variant(m_value);
}

void tyrString::AssignToField(TField *field)
{
    if (!typeIn(field, {ftString}))
        TYR::AssignToField(field);
    SetFieldStr(field, m_value);
}

bool tyrString::IsEqualField(TField *field)
{
    if (!typeIn(field, {ftString}))
        return TYR::IsEqualField(field);
    return FieldStrEquals(field, m_value);
}

// ---- tyrVariant

void tyrVariant::describe(ClassBuilder<tyrVariant> &c)
{
    c.prop(u"Value"_s, &tyrVariant::Value);
}

double tyrVariant::AsFloat()
{
    return m_value.toDouble();
}

void tyrVariant::AsVariant(Variant &value)
{
    value = m_value;
}

void tyrVariant::AssignToField(TField *field)
{
    if (!typeIn(field, kVariantTypes))
        TYR::AssignToField(field);
    // The variant goes in as it is, and its conversion to the field's type is left to SetFieldVar.
    SetFieldVar(field, m_value);
}

bool tyrVariant::IsEqualField(TField *field)
{
    if (!typeIn(field, kVariantTypes))
        return TYR::IsEqualField(field);
    return FieldVarEquals(field, m_value);
}

// ---- tyrObject

void tyrObject::describe(ClassBuilder<tyrObject> &c)
{
    c.prop(u"Value"_s, &tyrObject::Value);
}

double tyrObject::AsFloat()
{
    // A freed object reads as nil here, matches neither class below and ends in the raising base
    // method.
    TObject *object = m_value.get();
    // The inner holder does the conversion: one with integer 5 gives 5.0. An inner tyrRef raises,
    // because it overrides GetValue but not AsFloat.
    if (auto *holder = AsClassOrNil<TYR>(object))
        return holder->AsFloat();
    if (auto *field = AsClassOrNil<TField>(object))
        return field->AsFloat();
    return TYR::AsFloat();
}

void tyrObject::AsVariant(Variant &value)
{
    TObject *object = m_value.get();
    if (auto *holder = AsClassOrNil<TYR>(object))
        return holder->AsVariant(value);
    if (auto *field = AsClassOrNil<TField>(object)) {
        // Takes the field's value in its own type, without passing through a double.
        value = field->Value();
        return;
    }
    TYR::AsVariant(value);
}

void tyrObject::AssignToField(TField *field)
{
    TObject *object = m_value.get();
    // An object freed since it was stored counts as nil too, so the field is cleared in that case
    // as well.
    if (field && !object) {
        ClearFieldValue(field);
        return;
    }
    // Both must be present; with no field, or an object that is not persistent, control drops to
    // the raising base method.
    if (auto *persistent = AsClassOrNil<TPersistent>(object); field && persistent) {
        field->Assign(persistent);
        return;
    }
    TYR::AssignToField(field);
}

// ---- tyrRef

void tyrRef::describe(ClassBuilder<tyrRef> &c)
{
    c.prop(u"Value"_s, &tyrRef::Value);
}

TYR *tyrRef::GetValue()
{
    TYR *value = m_value.get();
    // Follows a chain to its end: a reference to a reference to an integer holder answers the
    // integer holder. A dead link anywhere gives nil, so callers must check the result. The
    // conversions are not forwarded, so they have to be called on the holder returned here.
    return value ? value->GetValue() : nullptr;
}

} // namespace kiv
