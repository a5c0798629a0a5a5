#pragma once

#include "platform/db/tdatetimefield.h"

namespace kiv {

// A date-time without a display format shows its date only ("dd.mm.yyyy"); the format's ":" and
// "." stand for the settings' time and date separators.
class TKIVDateTimeField : public TDateTimeField
{
    KIV_CLASS(TKIVDateTimeField, TDateTimeField)

public:
    void GetText(QString &text, bool displayText) const override;

protected:
    using TDateTimeField::TDateTimeField;
};

} // namespace kiv
