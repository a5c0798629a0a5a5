/*
 * Answers a memo's full content for display and editing alike; null reads as empty.
 */
#include "data/datasets/tkivmemofield.h"

namespace kiv {

void TKIVMemoField::GetText(QString &text, bool) const
{
    text = IsNull() ? QString() : GetAsString();
}

} // namespace kiv
