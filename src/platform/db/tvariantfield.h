/*
 * Declares a field that holds a Variant of whatever type it was given. Each typed setter wraps its
 * argument in a Variant and passes it to SetVarValue, so there is a single path to the row.
 */
#pragma once

#include "platform/db/tfield.h"

namespace kiv {

// Any Variant; the typed accessors convert as Variants do.
class TVariantField : public TField
{
    KIV_CLASS(TVariantField, TField)

public:
    QString GetAsString() const override { return VarToStr(GetAsVariant()); }
    void SetAsString(const QString &value) override { SetVarValue(value); }
    std::int32_t GetAsInteger() const override;
    void SetAsInteger(std::int32_t value) override { SetVarValue(value); }
    std::int64_t GetAsLargeInt() const override;
    // The cast names one integer type for the Variant, since std::int64_t is long on some
    // platforms and long long on others.
    void SetAsLargeInt(std::int64_t value) override { SetVarValue(static_cast<long long>(value)); }
    double GetAsFloat() const override;
    void SetAsFloat(double value) override { SetVarValue(value); }
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool value) override { SetVarValue(value); }
    TDateTime GetAsDateTime() const override;
    void SetAsDateTime(TDateTime value) override { SetVarValue(Variant::fromDateTime(value)); }
    void SetVarValue(const Variant &value) override;

protected:
    explicit TVariantField(TComponent *owner)
        : TField(owner)
    {
        SetDataType(ftVariant);
    }
};

} // namespace kiv
