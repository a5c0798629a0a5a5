#pragma once

#include "platform/classes/tcollectionitem.h"
#include "platform/core/currency.h"
#include "platform/core/datetime.h"
#include "platform/core/variant.h"
#include "platform/db/dbtypes.h"

#include <QByteArray>
#include <QString>

namespace kiv {

class TField;
class TStream;

// A named value bound to a statement, Null until set. Each typed setter also sets DataType; setting
// Value on a parameter of unknown type takes the type from the Variant. Any assignment makes it
// Bound.
class TParam : public TCollectionItem
{
    KIV_CLASS(TParam, TCollectionItem)

public:
    static void describe(ClassBuilder<TParam> &c);

    const QString &Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    TFieldType DataType() const { return m_dataType; }
    void SetDataType(TFieldType type);
    TParamType ParamType() const { return m_paramType; }
    void SetParamType(TParamType type) { m_paramType = type; }
    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }
    int Precision() const { return m_precision; }
    void SetPrecision(int precision) { m_precision = precision; }
    int NumericScale() const { return m_numericScale; }
    void SetNumericScale(int scale) { m_numericScale = scale; }
    bool Bound() const { return m_bound; }
    void SetBound(bool bound) { m_bound = bound; }

    const Variant &Value() const { return m_value; }
    void SetValue(const Variant &value);
    bool IsNull() const { return m_value.isNull() || m_value.isEmpty(); }
    // Null; the type and Bound stay.
    void Clear() { m_value = Null(); }

    // Null reads as "", 0, false.
    QString AsString() const;
    void SetAsString(const QString &value) { setTyped(ftString, value); }
    QString Text() const { return AsString(); }
    void SetText(const QString &value) { SetValue(value); }
    std::int32_t AsInteger() const;
    void SetAsInteger(std::int32_t value) { setTyped(ftInteger, value); }
    std::int64_t AsLargeInt() const;
    void SetAsLargeInt(std::int64_t value) { setTyped(ftLargeint, static_cast<long long>(value)); }
    std::int32_t AsSmallInt() const { return AsInteger(); }
    void SetAsSmallInt(std::int16_t value) { setTyped(ftSmallint, std::int32_t(value)); }
    std::int32_t AsWord() const { return AsInteger(); }
    void SetAsWord(std::uint16_t value) { setTyped(ftWord, std::int32_t(value)); }
    double AsFloat() const;
    void SetAsFloat(double value) { setTyped(ftFloat, value); }
    Currency AsCurrency() const;
    void SetAsCurrency(Currency value) { setTyped(ftCurrency, value); }
    Currency AsBCD() const { return AsCurrency(); }
    void SetAsBCD(Currency value) { setTyped(ftBCD, value); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value) { setTyped(ftBoolean, value); }
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value) { setTyped(ftDateTime, Variant::fromDateTime(value)); }
    TDateTime AsDate() const { return AsDateTime(); }
    void SetAsDate(TDateTime value) { setTyped(ftDate, Variant::fromDateTime(value)); }
    TDateTime AsTime() const { return AsDateTime(); }
    void SetAsTime(TDateTime value) { setTyped(ftTime, Variant::fromDateTime(value)); }
    QString AsMemo() const { return AsString(); }
    void SetAsMemo(const QString &value) { setTyped(ftMemo, value); }
    // Bytes, kept as a Variant array of bytes.
    QByteArray AsBlob() const;
    void SetAsBlob(const QByteArray &value) { setTyped(ftBlob, VarArrayFromBytes(value)); }

    // Name, type and value of a field.
    void AssignField(const TField *field);
    // The field's type with the given value.
    void AssignFieldValue(const TField *field, const Variant &value);
    // The whole stream as bytes, with the given blob type.
    void LoadFromStream(TStream *stream, TFieldType blobType);
    // Bytes of the value in its type (the length for texts and bytes).
    int GetDataSize() const;
    // Name, types, sizes, value and Bound of another parameter.
    void Assign(TPersistent *source) override;
    bool IsEqual(const TParam *other) const;

    QString GetDisplayName() const override { return m_name; }

protected:
    explicit TParam(TCollection *collection)
        : TCollectionItem(collection)
    { }

private:
    void setTyped(TFieldType type, const Variant &value);

    QString m_name;
    TFieldType m_dataType = ftUnknown;
    TParamType m_paramType = ptUnknown;
    int m_size = 0;
    int m_precision = 0;
    int m_numericScale = 0;
    bool m_bound = false;
    Variant m_value = Null();
};

// The field type a Variant's value suggests (ftUnknown for Null, arrays of other than bytes, and
// references).
TFieldType VarTypeToDataType(const Variant &value);

} // namespace kiv
