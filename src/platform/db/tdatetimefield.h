#pragma once

#include "platform/db/tfield.h"

namespace kiv {

// Dates and times (TDateTime). The shown text uses DisplayFormat (FormatDateTime) when set;
// otherwise, as the edit text, the settings' date, time or date-and-time form. Date-time fields
// have no EditFormat: an edit pattern for them is an EditMask.
class TDateTimeField : public TField
{
    KIV_CLASS(TDateTimeField, TField)

public:
    static void describe(ClassBuilder<TDateTimeField> &c);

    const QString &DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format);

    QString GetAsString() const override;
    void SetAsString(const QString &value) override;
    TDateTime GetAsDateTime() const override;
    // A date field keeps the date only, a time field the time of day only.
    void SetAsDateTime(TDateTime value) override;
    double GetAsFloat() const override { return GetAsDateTime(); }
    void SetAsFloat(double value) override { SetAsDateTime(value); }
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant &value) override;
    void GetText(QString &text, bool displayText) const override;

protected:
    explicit TDateTimeField(TComponent *owner);
    int defaultDisplayWidth() const override { return DataType() == ftDateTime ? 18 : 10; }

private:
    QString m_displayFormat;
};

class TDateField : public TDateTimeField
{
    KIV_CLASS(TDateField, TDateTimeField)

protected:
    explicit TDateField(TComponent *owner)
        : TDateTimeField(owner)
    {
        SetDataType(ftDate);
    }
};

class TTimeField : public TDateTimeField
{
    KIV_CLASS(TTimeField, TDateTimeField)

protected:
    explicit TTimeField(TComponent *owner)
        : TDateTimeField(owner)
    {
        SetDataType(ftTime);
    }
};

} // namespace kiv
