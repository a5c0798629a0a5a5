/*
 * Declares the 32-bit integer field and the kinds derived from it, which change the data type and,
 * for the 16-bit ones, the display width. The derived classes hold no conversion code of their
 * own: the base class asks for the store kind whenever it checks, reads or writes a value.
 */
#pragma once

#include "platform/db/tnumericfield.h"

namespace kiv {

// 32-bit integers (and the 16-bit kinds below). Values outside the kind's range, or outside
// MinValue..MaxValue when either is set, are refused.
class TIntegerField : public TNumericField
{
    KIV_CLASS(TIntegerField, TNumericField)

public:
    static void describe(ClassBuilder<TIntegerField> &c);

    std::int32_t MinValue() const { return m_minValue; }
    // Only records the limit. Values already stored are not checked again; the limit applies from
    // the next assignment.
    void SetMinValue(std::int32_t value) { m_minValue = value; }
    std::int32_t MaxValue() const { return m_maxValue; }
    void SetMaxValue(std::int32_t value) { m_maxValue = value; }

    QString GetAsString() const override;
    void SetAsString(const QString &value) override;
    std::int32_t GetAsInteger() const override;
    void SetAsInteger(std::int32_t value) override;
    std::int64_t GetAsLargeInt() const override;
    void SetAsLargeInt(std::int64_t value) override;
    double GetAsFloat() const override;
    // Rounded half to even.
    void SetAsFloat(double value) override;
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant &value) override;
    void GetText(QString &text, bool displayText) const override;

protected:
    explicit TIntegerField(TComponent *owner);
    // Fits the longest value, -2147483648, with its sign.
    int defaultDisplayWidth() const override { return 11; }

private:
    void checkRange(std::int64_t value) const;
    std::int64_t storedValue(const TRowView &view) const;

    // Zero in both limits means that only the store kind's own range applies.
    std::int32_t m_minValue = 0;
    std::int32_t m_maxValue = 0;
};

class TSmallintField : public TIntegerField
{
    KIV_CLASS(TSmallintField, TIntegerField)

protected:
    explicit TSmallintField(TComponent *owner)
        : TIntegerField(owner)
    {
        // Runs after the base constructor and replaces the ftInteger set there.
        SetDataType(ftSmallint);
    }
    // Fits -32768 with its sign.
    int defaultDisplayWidth() const override { return 6; }
};

class TWordField : public TIntegerField
{
    KIV_CLASS(TWordField, TIntegerField)

protected:
    explicit TWordField(TComponent *owner)
        : TIntegerField(owner)
    {
        SetDataType(ftWord);
    }
    int defaultDisplayWidth() const override { return 6; }
};

// Takes range, width and conversions from the base class unchanged. The data type is what
// TMemDataSet looks for when it numbers an inserted row.
class TAutoIncField : public TIntegerField
{
    KIV_CLASS(TAutoIncField, TIntegerField)

protected:
    explicit TAutoIncField(TComponent *owner)
        : TIntegerField(owner)
    {
        SetDataType(ftAutoInc);
    }
};

} // namespace kiv
