/*
 * Passes each change notification on to OnChange, with the object as sender.
 */
#include "platform/forms/graphics/tgraphicsobject.h"

namespace kiv {

void TGraphicsObject::Changed()
{
    OnChange(this);
}

} // namespace kiv
