/*
 * Declares a floating-point field and a money field built on it. TCurrencyField adds no reading or
 * writing of its own: its constructor changes the data type and turns the Currency flag on, and
 * the inherited methods choose their exact branches by the store kind.
 */
#pragma once

#include "platform/db/tnumericfield.h"

namespace kiv {

// Floating-point numbers. Without formats the text is FloatToStrF general with Precision digits,
// or money with the settings' currency decimals when Currency is set.
class TFloatField : public TNumericField
{
    KIV_CLASS(TFloatField, TNumericField)

public:
    static void describe(ClassBuilder<TFloatField> &c);

    // Affects the text GetText builds, not how the value is stored.
    bool Currency() const { return m_currency; }
    void SetCurrency(bool currency);
    int Precision() const { return m_precision; }
    void SetPrecision(int precision);
    double MinValue() const { return m_minValue; }
    // Takes effect at the next write; a value already stored is not checked again.
    void SetMinValue(double value) { m_minValue = value; }
    double MaxValue() const { return m_maxValue; }
    void SetMaxValue(double value) { m_maxValue = value; }

    QString GetAsString() const override;
    void SetAsString(const QString &value) override;
    // Rounded half to even.
    std::int32_t GetAsInteger() const override;
    // Every 32-bit integer fits a double exactly, and this route includes the range check.
    void SetAsInteger(std::int32_t value) override { SetAsFloat(value); }
    std::int64_t GetAsLargeInt() const override;
    // A double is exact for whole numbers up to 2^53; larger ones may be rounded to a neighbour.
    void SetAsLargeInt(std::int64_t value) override { SetAsFloat(double(value)); }
    double GetAsFloat() const override;
    void SetAsFloat(double value) override;
    kiv::Currency GetAsCurrency() const override;
    void SetAsCurrency(kiv::Currency value) override;
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant &value) override;
    void GetText(QString &text, bool displayText) const override;
    bool IsValidChar(QChar c) const override;

protected:
    explicit TFloatField(TComponent *owner);

private:
    void checkRange(double value) const;
    double storedValue(const TRowView &view) const;

    bool m_currency = false;
    // Equal to the default in describe and to the upper limit in SetPrecision.
    int m_precision = 15;
    // Both limits at 0 switch the range check off.
    double m_minValue = 0;
    double m_maxValue = 0;
};

// Money kept exactly (Currency), shown with the currency format.
class TCurrencyField : public TFloatField
{
    KIV_CLASS(TCurrencyField, TFloatField)

public:
    static void describe(ClassBuilder<TCurrencyField> &c)
    {
        // Replaces the inherited default of false, to agree with the constructor below.
        c.inheritedProp(QStringLiteral("Currency")).defaultValue(true);
    }

protected:
    explicit TCurrencyField(TComponent *owner)
        : TFloatField(owner)
    {
        // Runs after the base constructor and so replaces the ftFloat set there.
        SetDataType(ftCurrency);
        SetCurrency(true);
    }
};

} // namespace kiv
