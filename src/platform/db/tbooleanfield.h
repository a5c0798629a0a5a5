#pragma once

#include "platform/db/tfield.h"

namespace kiv {

// True or false. The texts are DisplayValues "true text;false text" (default "True;False");
// assigning a text accepts either of them, or the start of one, ignoring case.
class TBooleanField : public TField
{
    KIV_CLASS(TBooleanField, TField)

public:
    static void describe(ClassBuilder<TBooleanField> &c);

    const QString &DisplayValues() const { return m_displayValues; }
    void SetDisplayValues(const QString &values);

    QString GetAsString() const override;
    void SetAsString(const QString &value) override;
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool value) override;
    // 1 or 0.
    std::int32_t GetAsInteger() const override { return GetAsBoolean() ? 1 : 0; }
    void SetAsInteger(std::int32_t value) override { SetAsBoolean(value != 0); }
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant &value) override;
    void GetText(QString &text, bool displayText) const override;

protected:
    explicit TBooleanField(TComponent *owner);
    int defaultDisplayWidth() const override;

private:
    QString m_displayValues = QStringLiteral("True;False");
    QString m_trueText = QStringLiteral("True");
    QString m_falseText = QStringLiteral("False");
};

} // namespace kiv
