/*
 * Holds one statement parameter: a Variant value with its type, size and a mark telling whether it
 * is bound. Values come from SetValue, from setTyped, from a field or from a stream, and each of
 * these routes sets the mark. The getters convert the Variant on request and answer Null with
 * zero, false or an empty result. The data type decides how GetDataSize measures the value.
 */
#include "platform/db/tparam.h"

#include "platform/core/fieldtypetraits.h"
#include "platform/core/stream.h"
#include "platform/core/varfieldtypes.h"
#include "platform/db/tfield.h"
#include "platform/db/tfmtbcdfield.h"

namespace kiv {

void TParam::describe(ClassBuilder<TParam> &c)
{
    c.prop(QStringLiteral("Name"), &TParam::Name, &TParam::SetName);
    c.prop(QStringLiteral("DataType"), &TParam::DataType, &TParam::SetDataType)
        .defaultValue(ftUnknown);
    c.prop(QStringLiteral("ParamType"), &TParam::ParamType, &TParam::SetParamType)
        .defaultValue(ptUnknown);
    c.prop(QStringLiteral("Size"), &TParam::Size, &TParam::SetSize).defaultValue(0);
    c.prop(QStringLiteral("Precision"), &TParam::Precision, &TParam::SetPrecision).defaultValue(0);
    c.prop(QStringLiteral("NumericScale"), &TParam::NumericScale, &TParam::SetNumericScale)
        .defaultValue(0);
    c.prop(QStringLiteral("Value"), &TParam::Value, &TParam::SetValue);
    // Not stored, since setting Value marks the parameter as bound anyway.
    c.prop(QStringLiteral("Bound"), &TParam::Bound, &TParam::SetBound).stored(false);
}

TFieldType VarTypeToDataType(const Variant &value)
{
    // The mask removes the array flag and leaves the element type. Byte arrays become blobs;
    // arrays of other elements have no matching field type.
    if (value.isArray())
        return (VarType(value) & varTypeMask) == varByte ? ftBlob : ftUnknown;
    const TFieldType type = varFieldTypes(VarType(value)).param;
    // A method travels as a string Variant but is no text.
    return type == ftString && !value.isText() ? ftUnknown : type;
}

void TParam::SetDataType(TFieldType type)
{
    m_dataType = type;
}

void TParam::SetValue(const Variant &value)
{
    // The type is derived only while it is unknown, so a type set earlier, or derived from an
    // earlier value, outlasts later values of another kind.
    if (m_dataType == ftUnknown)
        m_dataType = VarTypeToDataType(value);
    m_value = value;
    m_bound = true;
}

// Unlike SetValue, replaces the type even when one is already set.
void TParam::setTyped(TFieldType type, const Variant &value)
{
    m_dataType = type;
    m_value = value;
    m_bound = true;
}

QString TParam::AsString() const
{
    if (IsNull())
        return {};
    if (m_value.isArray())
        return QString::fromLatin1(VarArrayToBytes(m_value));
    return m_value.toString();
}

std::int32_t TParam::AsInteger() const
{
    return IsNull() ? 0 : m_value.toInt();
}

std::int64_t TParam::AsLargeInt() const
{
    return IsNull() ? 0 : m_value.toInt64();
}

double TParam::AsFloat() const
{
    return IsNull() ? 0.0 : m_value.toDouble();
}

Currency TParam::AsCurrency() const
{
    return IsNull() ? Currency() : m_value.toCurrency();
}

bool TParam::AsBoolean() const
{
    return !IsNull() && m_value.toBool();
}

TDateTime TParam::AsDateTime() const
{
    return IsNull() ? 0.0 : m_value.toDateTime();
}

QByteArray TParam::AsBlob() const
{
    if (IsNull())
        return {};
    // Text is encoded as UTF-8, so the result can be longer than the text: "é" gives two bytes.
    return m_value.isArray() ? VarArrayToBytes(m_value) : m_value.toString().toUtf8();
}

void TParam::AssignField(const TField *field)
{
    if (!field)
        return;
    m_name = field->FieldName();
    // Goes through ParamValueOf, so a wide decimal arrives as its exact text. Callers of
    // AssignFieldValue choose the value themselves and keep the parameter's name.
    AssignFieldValue(field, ParamValueOf(field));
}

void TParam::AssignFieldValue(const TField *field, const Variant &value)
{
    if (!field)
        return;
    // A parameter carries an auto-increment value as an ordinary integer.
    m_dataType = field->DataType() == ftAutoInc ? ftInteger : field->DataType();
    m_size = field->Size();
    m_value = value;
    m_bound = true;
}

void TParam::LoadFromStream(TStream *stream, TFieldType blobType)
{
    // Rewinds first, so the blob starts at the beginning of the stream wherever the caller left
    // the position.
    stream->SetPosition(0);
    setTyped(blobType, VarArrayFromBytes(stream->ReadBytes()));
}

int TParam::GetDataSize() const
{
    const TFieldTypeTraits &traits = fieldTypeTraits(m_dataType);
    // A type without a category has no width of its own, so the length of the value's text is
    // reported.
    if (traits.category == TFieldCategory::None)
        return int(AsString().size());
    switch (traits.store) {
    case TStoreKind::Bool: // a 16-bit Boolean, as the parameter buffer keeps it
    case TStoreKind::Int16:
    case TStoreKind::UInt16:
        return 2;
    case TStoreKind::Int32:
        return 4;
    case TStoreKind::Int64:
    case TStoreKind::Double:
    case TStoreKind::Currency:
    case TStoreKind::DateTime:
        return 8;
    case TStoreKind::Bytes:
        // Measured on the bytes AsBlob gives, so a text value counts in UTF-8 bytes.
        return int(AsBlob().size());
    case TStoreKind::Text:
    // These kinds have no fixed width and use the text length below, counted in UTF-16 units:
    // "abc" gives 3.
    case TStoreKind::Variant:
        break;
    }
    return int(AsString().size());
}

void TParam::Assign(TPersistent *source)
{
    if (source && source->InheritsFrom(TParam::classInfo())) {
        // Members are copied directly and not through the setters, so an unbound source gives an
        // unbound copy and no type is derived from the value.
        const auto *other = static_cast<const TParam *>(source);
        m_name = other->m_name;
        m_dataType = other->m_dataType;
        m_paramType = other->m_paramType;
        m_size = other->m_size;
        m_precision = other->m_precision;
        m_numericScale = other->m_numericScale;
        m_value = other->m_value;
        m_bound = other->m_bound;
        return;
    }
    if (source && source->InheritsFrom(TField::classInfo())) {
        AssignField(static_cast<const TField *>(source));
        return;
    }
    TCollectionItem::Assign(source);
}

bool TParam::IsEqual(const TParam *other) const
{
    // Size, precision and scale are left out of the comparison. Past this test both values are
    // Null or neither is.
    if (!other || m_name != other->m_name || m_dataType != other->m_dataType
        || m_paramType != other->m_paramType || m_bound != other->m_bound
        || IsNull() != other->IsNull())
        return false;
    // Two Nulls are equal here without a call to VarCompareValue.
    if (IsNull())
        return true;
    try {
        return VarCompareValue(m_value, other->m_value) == vrEqual;
    } catch (const Exception &) {
        // Values that cannot be compared count as different, and the error goes no further.
        return false;
    }
}

} // namespace kiv
