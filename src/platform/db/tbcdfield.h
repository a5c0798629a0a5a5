#pragma once

#include "platform/db/tnumericfield.h"

namespace kiv {

// Decimals of up to 18 digits with at most four after the point, kept exactly as Currency.
// Size is the number of decimals, Precision the number of digits.
class TBCDField : public TNumericField
{
    KIV_CLASS(TBCDField, TNumericField)

public:
    static void describe(ClassBuilder<TBCDField> &c);

    bool Currency() const { return m_currency; }
    void SetCurrency(bool currency);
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
    explicit TBCDField(TComponent *owner);
    int defaultDisplayWidth() const override { return m_precision > 0 ? m_precision + 2 : 20; }

private:
    bool m_currency = false;
    int m_precision = 0;
};

} // namespace kiv
