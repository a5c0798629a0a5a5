/*
 * Declares the field for whole numbers that may not fit 32 bits. The 32-bit setter and the float
 * getter are thin wrappers around the 64-bit accessors, so Null reads as 0.0 through the latter.
 */
#pragma once

#include "platform/db/tnumericfield.h"

namespace kiv {

// 64-bit integers.
class TLargeintField : public TNumericField
{
    KIV_CLASS(TLargeintField, TNumericField)

public:
    QString GetAsString() const override;
    void SetAsString(const QString &value) override;
    // Values beyond 32 bits raise.
    std::int32_t GetAsInteger() const override;
    void SetAsInteger(std::int32_t value) override { SetAsLargeInt(value); }
    std::int64_t GetAsLargeInt() const override;
    void SetAsLargeInt(std::int64_t value) override;
    // Exact up to 2^53; beyond that neighbours merge, and 9007199254740993 reads as
    // 9007199254740992.
    double GetAsFloat() const override { return double(GetAsLargeInt()); }
    void SetAsFloat(double value) override;
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant &value) override;
    void GetText(QString &text, bool displayText) const override;

protected:
    explicit TLargeintField(TComponent *owner);
    // Less than the longest value needs, which is 20 characters with the sign.
    int defaultDisplayWidth() const override { return 15; }
};

} // namespace kiv
