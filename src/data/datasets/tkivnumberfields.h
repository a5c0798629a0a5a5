#pragma once

#include "platform/db/tfloatfield.h"
#include "platform/db/tintegerfield.h"
#include "platform/db/tlargeintfield.h"

namespace kiv {

// Numbers read as Booleans: true when not zero; true and false write 1 and 0.
class TKIVIntegerField : public TIntegerField
{
    KIV_CLASS(TKIVIntegerField, TIntegerField)

public:
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool value) override;

protected:
    using TIntegerField::TIntegerField;
};

class TKIVLargeIntField : public TLargeintField
{
    KIV_CLASS(TKIVLargeIntField, TLargeintField)

public:
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool value) override;

protected:
    using TLargeintField::TLargeintField;
};

// Also takes the texts "NaN", "INF" and "-INF" (any case); a NaN reads as true.
class TKIVFloatField : public TFloatField
{
    KIV_CLASS(TKIVFloatField, TFloatField)

public:
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool value) override;
    void SetAsString(const QString &value) override;
    void SetText(const QString &text) override { SetAsString(text); }
    // The edit format when the edit text is asked for and one is set, else the display format;
    // without a format fixed (edit) or currency (shown) notation for a currency field, else
    // general notation with the field's precision.
    void GetText(QString &text, bool displayText) const override;

protected:
    using TFloatField::TFloatField;
};

} // namespace kiv
