#pragma once

#include "platform/db/tfield.h"

namespace kiv {

// The base of number fields: right-aligned; DisplayText uses DisplayFormat and Text uses
// EditFormat (FormatFloat patterns) when they are set.
class TNumericField : public TField
{
    KIV_CLASS(TNumericField, TField)

public:
    static void describe(ClassBuilder<TNumericField> &c);

    const QString &DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format);
    const QString &EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString &format);
    // Digits and signs (the float kinds add their separator and exponent letters).
    bool IsValidChar(QChar c) const override;

protected:
    explicit TNumericField(TComponent *owner);

    // The pattern for the text asked for; empty when the default form applies.
    const QString &formatFor(bool displayText) const
    {
        return displayText ? m_displayFormat : m_editFormat;
    }
    // The integer fields' text: decimal, or the pattern when one is set.
    QString integerText(std::int64_t value, bool displayText) const;
    // Assigning a text or a Variant to an integer field: empty text clears, a text that is not a
    // whole number is refused, everything else goes to SetAsLargeInt.
    void assignIntegerText(const QString &value);
    void assignIntegerVariant(const Variant &value);
    // Refuses a typed number with more decimals than the column's scale, which the server would
    // round without a word. A text with an exponent is left to the server.
    void checkDecimals(const QString &text, int scale) const;

private:
    QString m_displayFormat;
    QString m_editFormat;
};

} // namespace kiv
