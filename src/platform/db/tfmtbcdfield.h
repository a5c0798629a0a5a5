#pragma once

#include "platform/db/tnumericfield.h"

namespace kiv {

// Decimals too wide for Currency. The exact text is kept (with "." inside; AsString shows the
// settings' decimal separator); AsFloat and Value are its double, AsCurrency its rounding.
class TFMTBCDField : public TNumericField
{
    KIV_CLASS(TFMTBCDField, TNumericField)

public:
    static void describe(ClassBuilder<TFMTBCDField> &c);

    int Precision() const { return m_precision; }
    void SetPrecision(int precision) { m_precision = precision; }

    QString GetAsString() const override;
    void SetAsString(const QString &value) override;
    std::int32_t GetAsInteger() const override;
    void SetAsInteger(std::int32_t value) override;
    std::int64_t GetAsLargeInt() const override;
    void SetAsLargeInt(std::int64_t value) override;
    double GetAsFloat() const override;
    void SetAsFloat(double value) override;
    kiv::Currency GetAsCurrency() const override;
    void SetAsCurrency(kiv::Currency value) override;
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant &value) override;
    void GetText(QString &text, bool displayText) const override;
    bool IsValidChar(QChar c) const override;

protected:
    explicit TFMTBCDField(TComponent *owner);
    int defaultDisplayWidth() const override { return m_precision > 0 ? m_precision + 2 : 20; }

private:
    // The kept text ("-123.45"); empty for Null.
    QString exactText() const;
    void storeExact(const QString &text);

    int m_precision = 0;

    friend Variant ParamValueOf(const TField *field);
};

// The value a statement's parameter takes from a field: a wide decimal's exact text ("-123.45"),
// which its double Value would cut to 17 digits; any other field's Value.
Variant ParamValueOf(const TField *field);

} // namespace kiv
