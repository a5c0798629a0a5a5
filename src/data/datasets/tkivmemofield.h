#pragma once

#include "platform/db/tblobfield.h"

namespace kiv {

// Shows its whole text instead of a tag.
class TKIVMemoField : public TMemoField
{
    KIV_CLASS(TKIVMemoField, TMemoField)

public:
    void GetText(QString &text, bool displayText) const override;

protected:
    using TMemoField::TMemoField;
};

} // namespace kiv
