#include "platform/forms/tgraphicsobject.h"

namespace kiv {

void TGraphicsObject::Changed()
{
    OnChange(this);
}

} // namespace kiv
